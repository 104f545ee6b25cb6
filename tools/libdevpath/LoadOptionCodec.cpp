// SPDX-License-Identifier: MIT
// EFI_LOAD_OPTION records: UINT32 Attributes, UINT16 FilePathListLength, a
// NUL-terminated 16-bit Description, FilePathListLength bytes of device
// paths one after another (each closed by its end-of-path node), and the
// optional data to the end.
#include "base/ByteOrder.h"
#include "devicepath/PathToText.h"
#include "platform/ServiceTables.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"
#include "tools/libdevpath/PathCheck.h"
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
};

void FreeRecord(OptionRecord *R) {
  if (R == nullptr)
    return;
  for (std::size_t I = 0; I < R->Public.path_count; ++I)
    Release(const_cast<char *>(R->Paths[I].text));
  Release(R->Paths);
  Release(R->Data);
  Release(R->Description);
  Release(R);
}

bool AppendPath(OptionRecord *R, const nsgdp_path &Path) {
  if (R->Public.path_count == R->Capacity) {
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

// Checks the device path at Path[0 .. Size) and returns its length up to and
// including the end-of-path node, with its text in *Text when Text is not
// NULL. Offsets in the error are relative to Base.
nsgdp_status WalkPath(const std::uint8_t *Path, std::size_t Size, std::size_t Base, char **Text,
                      std::size_t *Length, nsgdp_error *Error) {
  PathToTextResult W = DevicePathToText(Path, Size, false, false);
  if (W.Fault == PathToTextMissingEnd) {
    gBS->FreePool(W.Text);
    return Fail(Error, NSGDP_ERR_MISSING_END, Base + W.Consumed, "%s at byte %zu",
                PathToTextFaultText(W.Fault), Base + static_cast<std::size_t>(W.Consumed));
  }
  if (W.Fault != PathToTextOk)
    return Fail(Error, StatusOf(W.Fault), Base + W.FaultOffset, "%s at byte %zu",
                PathToTextFaultText(W.Fault), Base + static_cast<std::size_t>(W.FaultOffset));
  *Length = W.Consumed;
  if (Text == nullptr) {
    gBS->FreePool(W.Text);
    return NSGDP_OK;
  }
  *Text = Ucs2ToUtf8(W.Text, W.Length);
  gBS->FreePool(W.Text);
  if (*Text == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  return NSGDP_OK;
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
                "description has no terminating NUL at byte %zu", FixedPart);
  // The description's units, copied out: the record's bytes may sit at an
  // odd address.
  const std::size_t Units = (At - FixedPart) / 2;
  auto *Wide = static_cast<CHAR16 *>(Allocate((Units + 1) * sizeof(CHAR16)));
  if (Wide == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  for (std::size_t I = 0; I < Units; ++I)
    Wide[I] = ReadUnaligned16(D + FixedPart + 2 * I);
  R->Description = Ucs2ToUtf8(Wide, Units);
  Release(Wide);
  if (R->Description == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  R->Public.description = R->Description;
  At += 2;

  if (PathLength > Size - At)
    return Fail(Error, NSGDP_ERR_OPTION_PATH_LENGTH, 4,
                "FilePathListLength %zu exceeds the %zu bytes left at byte %zu", PathLength,
                Size - At, At);
  if (PathLength == 0)
    return Fail(Error, NSGDP_ERR_OPTION_NO_PATH, At, "empty FilePathList at byte %zu", At);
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

nsgdp_status Encode(std::uint32_t Attributes, const char *Description, const nsgdp_path *Paths,
                    std::size_t Count, std::size_t *Lengths, const void *OptionalData,
                    std::size_t OptionalSize, void **Data, std::size_t *Size, nsgdp_error *Error) {
  std::size_t PathList = 0;
  for (std::size_t I = 0; I < Count; ++I) {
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
    PathList += Lengths[I];
  }
  if (PathList > MaxPathList)
    return Fail(Error, NSGDP_ERR_OPTION_TOO_LARGE, 0,
                "%zu bytes of device paths exceed FilePathListLength's 65535", PathList);

  std::size_t Units = 0;
  tool::Utf8Fault Bad;
  CHAR16 *Wide = Utf8ToUcs2(Description, tool::AboveFFFF::Pairs, &Units, &Bad);
  if (Wide == nullptr) {
    if (Bad.Reason == nullptr)
      return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
    return Fail(Error, NSGDP_ERR_BAD_UTF8, Bad.Character, "description: %s at byte %zu", Bad.Reason,
                Bad.Byte);
  }
  const std::size_t Total = FixedPart + (Units + 1) * 2 + PathList + OptionalSize;
  auto *Out = static_cast<std::uint8_t *>(Allocate(Total));
  if (Out == nullptr) {
    Release(Wide);
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  }
  WriteUnaligned32(Out, Attributes);
  WriteUnaligned16(Out + 4, static_cast<std::uint16_t>(PathList));
  std::size_t At = FixedPart;
  for (std::size_t I = 0; I <= Units; ++I, At += 2)
    WriteUnaligned16(Out + At, Wide[I]);
  Release(Wide);
  for (std::size_t I = 0; I < Count; ++I) {
    std::memcpy(Out + At, Paths[I].bytes, Lengths[I]);
    At += Lengths[I];
  }
  if (OptionalSize != 0)
    std::memcpy(Out + At, OptionalData, OptionalSize);
  *Data = Out;
  *Size = Total;
  return Succeed(Error);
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
  if (data != nullptr)
    *data = nullptr;
  if (size != nullptr)
    *size = 0;
  if (description == nullptr || (paths == nullptr && path_count != 0) || data == nullptr ||
      size == nullptr || (optional_data == nullptr && optional_data_size != 0))
    return Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0,
                "description, paths, optional data, data and size pointers are required");
  if (path_count == 0)
    return Fail(error, NSGDP_ERR_OPTION_NO_PATH, 0, "a load option needs a device path");

  // Each path checked and measured up to its end-of-path node.
  auto *Lengths = static_cast<std::size_t *>(Allocate(path_count * sizeof(std::size_t)));
  if (Lengths == nullptr)
    return Fail(error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  nsgdp_status S = Encode(attributes, description, paths, path_count, Lengths, optional_data,
                          optional_data_size, data, size, error);
  Release(Lengths);
  return S;
}

} // extern "C"
