// SPDX-License-Identifier: MIT
// EFI_LOAD_OPTION records: UINT32 Attributes, UINT16 FilePathListLength, a
// NUL-terminated 16-bit Description, FilePathListLength bytes of device
// paths one after another (each closed by its end-of-path node), and the
// optional data to the end.
#include "base/ByteOrder.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "tools/common/CheckedSize.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"
#include "tools/libdevpath/Utf8Text.h"

#include <nsg/devpath.h>

#include <cstdint>
#include <cstring>

namespace nsgdp {

namespace {

constexpr std::size_t FixedPart = 6; // Attributes, FilePathListLength
constexpr std::size_t MaxPathList = 0xFFFF;

// The record behind the caller's nsgdp_load_option (its first member), with
// the buffers it points into.
struct OptionRecord {
  nsgdp_load_option Public;
  nsgdp_path *Paths;
  std::size_t Capacity;
  std::uint8_t *Data;
  char *Description;
  CHAR16 *Units; // the description as stored, NUL-terminated
};

void FreeRecord(OptionRecord *R) {
  if (R == nullptr)
    return;
  for (std::size_t I = 0; I < R->Public.path_count; ++I)
    Release(const_cast<char *>(R->Paths[I].text));
  Release(R->Paths);
  Release(R->Data);
  Release(R->Description);
  Release(R->Units);
  Release(R);
}

bool AppendPath(OptionRecord *R, const nsgdp_path &Path) {
  if (R->Public.path_count == R->Capacity) {
    // At most one path in 4 bytes of a 16-bit list: neither product wraps.
    std::size_t Capacity = R->Capacity == 0 ? 4 : R->Capacity * 2;
    auto *Grown = static_cast<nsgdp_path *>(Allocate(Capacity * sizeof(nsgdp_path)));
    if (Grown == nullptr)
      return false;
    if (R->Public.path_count != 0)
      std::memcpy(Grown, R->Paths, R->Public.path_count * sizeof(nsgdp_path));
    Release(R->Paths);
    R->Paths = Grown;
    R->Capacity = Capacity;
  }
  R->Paths[R->Public.path_count++] = Path;
  R->Public.paths = R->Paths;
  return true;
}

// The walker ends a path at its end-of-path node whatever that node's
// Length says. In a record the next path follows, so an end node whose
// Length reaches past the Length bytes walked would take in the next path's
// bytes when the record is decoded: refused. (Every header before it was
// checked by the walk.)
nsgdp_status CheckEndNode(const std::uint8_t *Path, std::size_t Length, std::size_t Base,
                          nsgdp_error *Error) {
  std::size_t At = 0;
  while (Path[At] != END_DEVICE_PATH_TYPE || Path[At + 1] != END_ENTIRE_DEVICE_PATH_SUBTYPE)
    At += ReadUnaligned16(Path + At + 2);
  if (ReadUnaligned16(Path + At + 2) > Length - At)
    return FailToText(Error, PathToTextLengthPastEnd, Base + At);
  return NSGDP_OK;
}

// Checks the device path at Path[0 .. Size) (its end node with
// CheckEndNode) and returns its length up to and including the end-of-path
// node, with its text in *Text when Text is not NULL. Offsets in the error
// are relative to Base.
nsgdp_status WalkPath(const std::uint8_t *Path, std::size_t Size, std::size_t Base, char **Text,
                      std::size_t *Length, nsgdp_error *Error) {
  PathToTextResult W = DevicePathToText(Path, Size, false, false);
  if (W.Fault != PathToTextOk) {
    gBS->FreePool(W.Text);
    return FailToText(Error, W.Fault,
                      Base + (W.Fault == PathToTextMissingEnd ? W.Consumed : W.FaultOffset));
  }
  *Length = W.Consumed;
  nsgdp_status S = CheckEndNode(Path, W.Consumed, Base, Error);
  if (S == NSGDP_OK && Text != nullptr)
    S = Ucs2ToUtf8(W.Text, W.Length, Text, Error);
  gBS->FreePool(W.Text);
  return S;
}

nsgdp_status Decode(const std::uint8_t *In, std::size_t Size, OptionRecord *R, nsgdp_error *Error) {
  if (Size < FixedPart)
    return Fail(Error, NSGDP_ERR_OPTION_TOO_SHORT, Size,
                "load option of %zu bytes is shorter than its 6-byte fixed part", Size);
  R->Data = static_cast<std::uint8_t *>(Allocate(Size));
  if (R->Data == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  std::memcpy(R->Data, In, Size);
  const std::uint8_t *D = R->Data;
  R->Public.attributes = ReadUnaligned32(D);
  const std::size_t PathLength = ReadUnaligned16(D + 4);

  std::size_t At = FixedPart;
  while (At + 1 < Size && (D[At] | D[At + 1]) != 0)
    At += 2;
  if (At + 1 >= Size)
    return Fail(Error, NSGDP_ERR_OPTION_DESCRIPTION, FixedPart,
                "description has no terminating NUL at byte offset %zu", FixedPart);
  // The description's units, copied out: the record's bytes may sit at an
  // odd address.
  // (At < Size: no product below wraps.)
  const std::size_t Units = (At - FixedPart) / 2;
  R->Units = static_cast<CHAR16 *>(Allocate((Units + 1) * sizeof(CHAR16)));
  if (R->Units == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  for (std::size_t I = 0; I <= Units; ++I)
    R->Units[I] = ReadUnaligned16(D + FixedPart + 2 * I);
  if (nsgdp_status S = Ucs2ToUtf8(R->Units, Units, &R->Description, Error); S != NSGDP_OK)
    return S;
  R->Public.description = R->Description;
  R->Public.description_units = reinterpret_cast<const std::uint16_t *>(R->Units);
  R->Public.description_length = Units;
  At += 2;

  if (PathLength > Size - At)
    return Fail(Error, NSGDP_ERR_OPTION_PATH_LENGTH, 4,
                "FilePathListLength %zu exceeds the %zu bytes left at byte offset %zu", PathLength,
                Size - At, At);
  if (PathLength == 0)
    return Fail(Error, NSGDP_ERR_OPTION_NO_PATH, At, "empty FilePathList at byte offset %zu", At);
  for (std::size_t Walked = 0; Walked < PathLength;) {
    nsgdp_path Path{D + At + Walked, 0, nullptr};
    char *Text = nullptr;
    nsgdp_status S =
        WalkPath(Path.bytes, PathLength - Walked, At + Walked, &Text, &Path.size, Error);
    if (S != NSGDP_OK)
      return S;
    Path.text = Text;
    if (!AppendPath(R, Path)) {
      Release(Text);
      return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
    }
    Walked += Path.size;
  }
  R->Public.optional_data = D + At + PathLength;
  R->Public.optional_data_size = Size - At - PathLength;
  return Succeed(Error);
}

} // namespace

} // namespace nsgdp

namespace nsgdp {

namespace {

// The load option of Units[0 .. Count) as the description: the paths are
// checked and measured first, each up to its end-of-path node, then every
// size is summed checked.
nsgdp_status Encode(std::uint32_t Attributes, const CHAR16 *Units, std::size_t Count,
                    const nsgdp_path *Paths, std::size_t PathCount, std::size_t *Lengths,
                    const void *OptionalData, std::size_t OptionalSize, void **Data,
                    std::size_t *Size, nsgdp_error *Error) {
  std::size_t DescriptionBytes, Total;
  if (!tool::AddSizes(Count, 1, &DescriptionBytes) ||
      !tool::MultiplySizes(DescriptionBytes, sizeof(CHAR16), &DescriptionBytes))
    return FailTooLarge(Error, "description");
  for (std::size_t I = 0; I < Count; ++I)
    if (Units[I] == 0)
      return Fail(Error, NSGDP_ERR_OPTION_DESCRIPTION, I, "description: a NUL at unit %zu", I);
  std::size_t PathList = 0;
  for (std::size_t I = 0; I < PathCount; ++I) {
    if (Paths[I].bytes == nullptr)
      return Fail(Error, NSGDP_ERR_NULL_ARGUMENT, 0, "path %zu has no bytes", I);
    nsgdp_status S = WalkPath(Paths[I].bytes, Paths[I].size, 0, nullptr, &Lengths[I], Error);
    if (S != NSGDP_OK) {
      if (Error != nullptr) {
        char Detail[sizeof(Error->reason)];
        std::memcpy(Detail, Error->reason, sizeof(Detail));
        Fail(Error, S, Error->offset, "path %zu: %s", I, Detail);
      }
      return S;
    }
    // Checked before it is added to, so the sum stays within 16 bits.
    if (Lengths[I] > MaxPathList - PathList)
      return Fail(Error, NSGDP_ERR_OPTION_TOO_LARGE, 0,
                  "more than 65535 bytes of device paths (FilePathListLength) at path %zu", I);
    PathList += Lengths[I];
  }
  if (!tool::AddSizes(FixedPart + PathList, DescriptionBytes, &Total) ||
      !tool::AddSizes(Total, OptionalSize, &Total))
    return FailTooLarge(Error, "load option (description, paths and optional data)");
  auto *Out = static_cast<std::uint8_t *>(Allocate(Total));
  if (Out == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  WriteUnaligned32(Out, Attributes);
  WriteUnaligned16(Out + 4, static_cast<std::uint16_t>(PathList));
  std::size_t At = FixedPart;
  for (std::size_t I = 0; I < Count; ++I, At += 2)
    WriteUnaligned16(Out + At, Units[I]);
  WriteUnaligned16(Out + At, 0);
  At += 2;
  for (std::size_t I = 0; I < PathCount; ++I) {
    std::memcpy(Out + At, Paths[I].bytes, Lengths[I]);
    At += Lengths[I];
  }
  if (OptionalSize != 0)
    std::memcpy(Out + At, OptionalData, OptionalSize);
  *Data = Out;
  *Size = Total;
  return Succeed(Error);
}

// The checks both encoders start with, then Encode with a buffer for the
// path lengths.
nsgdp_status EncodeChecked(std::uint32_t Attributes, const CHAR16 *Units, std::size_t Count,
                           const nsgdp_path *Paths, std::size_t PathCount, const void *OptionalData,
                           std::size_t OptionalSize, void **Data, std::size_t *Size,
                           nsgdp_error *Error) {
  if (PathCount == 0)
    return Fail(Error, NSGDP_ERR_OPTION_NO_PATH, 0, "a load option needs a device path");
  std::size_t LengthBytes;
  if (!tool::MultiplySizes(PathCount, sizeof(std::size_t), &LengthBytes))
    return FailTooLarge(Error, "path count");
  auto *Lengths = static_cast<std::size_t *>(Allocate(LengthBytes));
  if (Lengths == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  nsgdp_status S = Encode(Attributes, Units, Count, Paths, PathCount, Lengths, OptionalData,
                          OptionalSize, Data, Size, Error);
  Release(Lengths);
  return S;
}

// Clears the outputs and checks the pointers every encoder takes.
bool EncodeArguments(const nsgdp_path *Paths, std::size_t PathCount, const void *OptionalData,
                     std::size_t OptionalSize, void **Data, std::size_t *Size) {
  if (Data != nullptr)
    *Data = nullptr;
  if (Size != nullptr)
    *Size = 0;
  return (Paths != nullptr || PathCount == 0) && Data != nullptr && Size != nullptr &&
         (OptionalData != nullptr || OptionalSize == 0);
}

} // namespace

} // namespace nsgdp

extern "C" {

nsgdp_status nsgdp_load_option_decode(const void *data, size_t size, nsgdp_load_option **option,
                                      nsgdp_error *error) {
  using namespace nsgdp;
  StartCall();
  if (option != nullptr)
    *option = nullptr;
  if (data == nullptr || option == nullptr)
    return Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "data and option pointers are required");
  auto *R = static_cast<OptionRecord *>(Allocate(sizeof(OptionRecord)));
  if (R == nullptr)
    return Fail(error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  *R = OptionRecord{};
  nsgdp_status S = Decode(static_cast<const std::uint8_t *>(data), size, R, error);
  if (S != NSGDP_OK) {
    FreeRecord(R);
    return S;
  }
  *option = &R->Public;
  return S;
}

void nsgdp_load_option_free(nsgdp_load_option *option) {
  nsgdp::FreeRecord(reinterpret_cast<nsgdp::OptionRecord *>(option));
}

nsgdp_status nsgdp_load_option_encode(uint32_t attributes, const char *description,
                                      const nsgdp_path *paths, size_t path_count,
                                      const void *optional_data, size_t optional_data_size,
                                      void **data, size_t *size, nsgdp_error *error) {
  using namespace nsgdp;
  StartCall();
  if (!EncodeArguments(paths, path_count, optional_data, optional_data_size, data, size) ||
      description == nullptr)
    return Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0,
                "description, paths, optional data, data and size pointers are required");
  CHAR16 *Units = nullptr;
  std::size_t Count = 0;
  nsgdp_status S = Utf8ToUcs2(description, "description: ", &Units, &Count, error);
  if (S != NSGDP_OK)
    return S;
  S = EncodeChecked(attributes, Units, Count, paths, path_count, optional_data, optional_data_size,
                    data, size, error);
  Release(Units);
  return S;
}

nsgdp_status nsgdp_load_option_encode_units(uint32_t attributes, const uint16_t *description,
                                            size_t description_units, const nsgdp_path *paths,
                                            size_t path_count, const void *optional_data,
                                            size_t optional_data_size, void **data, size_t *size,
                                            nsgdp_error *error) {
  using namespace nsgdp;
  StartCall();
  if (!EncodeArguments(paths, path_count, optional_data, optional_data_size, data, size) ||
      (description == nullptr && description_units != 0))
    return Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0,
                "description, paths, optional data, data and size pointers are required");
  static_assert(sizeof(CHAR16) == sizeof(std::uint16_t), "16-bit units either way");
  return EncodeChecked(attributes, reinterpret_cast<const CHAR16 *>(description), description_units,
                       paths, path_count, optional_data, optional_data_size, data, size, error);
}

} // extern "C"
