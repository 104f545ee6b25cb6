// SPDX-License-Identifier: MIT
// Test application: every device path the firmware hands out, one line each
// (InventoryLines.h): the path of every handle carrying the device path
// protocol, and this image's own paths from its loaded-image protocols.
#include "base/Memory.h"
#include "base/Pool.h"
#include "devicepath/DevicePathNodes.h"
#include "platform/EfiLoadedImage.h"
#include "platform/ServiceTables.h"
#include "tests/firmware/apps/GeneralRegistersOnly.h"
#include "tests/firmware/apps/InventoryLines.h"

// Prints the inventory to the firmware console between a begin and an end line. The entry point
// stores the service tables, looks up the firmware's to-text protocol once and passes it down to
// the handle walk and then to the image's own paths. Raw path pointers come from PathOf, are sized
// by MeasureFirmwarePath and end up in the emitters of InventoryLines.h, with PrintLine as their
// sink. A lookup that fails becomes a note line, so the run goes on to the next path.
NSG_GENERAL_REGISTERS_BEGIN

namespace {

// Has the shape of an InventoryLineSink. The line break is printed here because the emitters hand
// over lines without one.
VOID PrintLine(const CHAR16 *Line, VOID *) {
  gST->ConOut->OutputString(gST->ConOut, Line);
  gST->ConOut->OutputString(gST->ConOut, u"\r\n");
}

// Null when the protocol isn't there; the firmware's two text fields then say so in each path
// line.
const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *FirmwareToText() {
  VOID *Interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EfiDevicePathToTextProtocolGuid, nullptr, &Interface)))
    return nullptr;
  return static_cast<const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *>(Interface);
}

const UINT8 *PathOf(EFI_HANDLE Handle, const EFI_GUID *Protocol) {
  VOID *Interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, Protocol, &Interface)))
    return nullptr;
  return static_cast<const UINT8 *>(Interface);
}

VOID EmitPath(const CHAR16 *Origin, const UINT8 *Path,
              const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware) {
  if (Path == nullptr) {
    EmitInventoryNote(Origin, u"no path", PrintLine, nullptr);
    return;
  }
  EmitInventoryLine(Origin, Path, MeasureFirmwarePath(Path, InventoryPathLimit), Firmware,
                    PrintLine, nullptr);
}

// Handle numbers in the line's origin: "handle 3".
VOID EmitHandlePaths(const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware) {
  UINTN Count = 0;
  EFI_HANDLE *Handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EfiDevicePathProtocolGuid, nullptr, &Count,
                                        &Handles))) {
    EmitInventoryNote(u"handles", u"LocateHandleBuffer failed", PrintLine, nullptr);
    return;
  }
  for (UINTN I = 0; I < Count; ++I) {
    // The array is a fresh, writable copy on each pass, and places 7 to 9 hold the digits. Index
    // 42 gives 42 / 100 % 10 = 0, then 4, then 2: "handle 042".
    CHAR16 Origin[] = u"handle 000";
    Origin[7] = static_cast<CHAR16>(u'0' + I / 100 % 10);
    Origin[8] = static_cast<CHAR16>(u'0' + I / 10 % 10);
    Origin[9] = static_cast<CHAR16>(u'0' + I % 10);
    EmitPath(Origin, PathOf(Handles[I], &EfiDevicePathProtocolGuid), Firmware);
  }
  // LocateHandleBuffer allocates the handle array from pool and leaves it to the caller to free.
  gBS->FreePool(Handles);
}

// DeviceHandle's path without its end node, then FilePath: the whole path
// of the image as a boot entry would name it.
VOID EmitJoinedImagePath(const EFI_LOADED_IMAGE_PROTOCOL *Image,
                         const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware) {
  const UINT8 *Device = PathOf(Image->DeviceHandle, &EfiDevicePathProtocolGuid);
  const UINT8 *File = reinterpret_cast<const UINT8 *>(Image->FilePath);
  if (Device == nullptr || File == nullptr) {
    EmitInventoryNote(u"loaded-image", Device == nullptr ? u"no device path" : u"no file path",
                      PrintLine, nullptr);
    return;
  }
  // Both parts are measured up to the same limit, so Size below is at most twice
  // InventoryPathLimit less one node header.
  const UINTN DeviceSize = MeasureFirmwarePath(Device, InventoryPathLimit);
  const UINTN FileSize = MeasureFirmwarePath(File, InventoryPathLimit);
  // A device path cut short by the measure is not joined: its last bytes are
  // not an end node to drop.
  const UINT8 *End = DeviceSize < NodeHeaderSize ? nullptr : Device + DeviceSize - NodeHeaderSize;
  // The null test comes first, since a measure shorter than one header has no last node to look
  // at.
  if (End == nullptr || End[0] != END_DEVICE_PATH_TYPE ||
      End[1] != END_ENTIRE_DEVICE_PATH_SUBTYPE) {
    EmitInventoryNote(u"loaded-image", u"device path not ended", PrintLine, nullptr);
    return;
  }
  // Only the device path loses its end node; the one that closes FilePath closes the joined path.
  // A device path of 30 bytes and a file path of 50 give 26 + 50 = 76.
  const UINTN Kept = DeviceSize - NodeHeaderSize;
  const UINTN Size = Kept + FileSize;
  UINT8 *Joined = static_cast<UINT8 *>(PoolAllocate(Size));
  if (Joined == nullptr) {
    EmitInventoryNote(u"loaded-image", u"out of memory", PrintLine, nullptr);
    return;
  }
  CopyBytes(Joined, Device, Kept);
  CopyBytes(Joined + Kept, File, FileSize);
  EmitInventoryLine(u"loaded-image", Joined, Size, Firmware, PrintLine, nullptr);
  gBS->FreePool(Joined);
}

// The two protocols are looked up independently, so an image without the loaded-image protocol
// still gets its loaded-image-device-path entry.
VOID EmitImagePaths(EFI_HANDLE ImageHandle, const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware) {
  VOID *Interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(ImageHandle, &EfiLoadedImageProtocolGuid, &Interface))) {
    EmitInventoryNote(u"loaded-image", u"no loaded image protocol", PrintLine, nullptr);
  } else {
    const auto *Image = static_cast<const EFI_LOADED_IMAGE_PROTOCOL *>(Interface);
    EmitInventoryOptions(Image->LoadOptions, Image->LoadOptionsSize, PrintLine, nullptr);
    EmitJoinedImagePath(Image, Firmware);
    EmitPath(u"loaded-image-file", reinterpret_cast<const UINT8 *>(Image->FilePath), Firmware);
  }
  EmitPath(u"loaded-image-device-path", PathOf(ImageHandle, &EfiLoadedImageDevicePathProtocolGuid),
           Firmware);
}

} // namespace

extern "C" EFI_STATUS EFIAPI PathInventoryEntry(EFI_HANDLE ImageHandle,
                                                EFI_SYSTEM_TABLE *SystemTable) {
  // The tables must be stored before the first helper runs: FirmwareToText uses gBS and PrintLine
  // uses gST.
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;
  const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware = FirmwareToText();
  PrintLine(u"PathInventory: begin", nullptr);
  EmitHandlePaths(Firmware);
  EmitImagePaths(ImageHandle, Firmware);
  PrintLine(u"PathInventory: end", nullptr);
  // The status doesn't tell whether lookups failed; that shows in the note lines.
  return EFI_SUCCESS;
}

NSG_GENERAL_REGISTERS_END
