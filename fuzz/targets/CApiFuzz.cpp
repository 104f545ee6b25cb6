// SPDX-License-Identifier: MIT
// Every C entry point of libnsgdevpath (<nsg/devpath.h>) with random bytes,
// sizes and flags. Byte 0 picks the entry point, byte 1 the flags (byte 2's
// top bit adds 0x80000000), byte 2 how the sizes are taken and whether an
// allocation fails, byte 3 the amount a size is cut by, wraps by or the
// allocations before the failing one; the rest is the entry point's input
// (below; the path-of entry points read it as a disk image file). A size is
// the input's own, shorter, zero, or one whose sum or product with the
// others does not fit a size_t: the library must then refuse with
// NSGDP_ERR_TOO_LARGE before it reads a byte (every buffer is exactly sized,
// so a read through a wrapped size is an ASan report).
// Checked for every call: the status is one the header lists and the error
// record agrees with it; outputs are NULL after a failure; texts are valid
// UTF-8; a path from text, or derived from an image, is well formed; a
// decoded option encodes back to its own bytes and an encoded one decodes to
// its parts; an efivarfs write that succeeded left the file it promised.
#include <nsg/devpath-testing.h>
#include <nsg/devpath.h>

#include "fuzz/targets/FuzzChecks.h"
#include "fuzz/targets/ScratchDirectory.h"
#include "tools/common/Utf8Codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using fuzz::Require;

enum class SizeMode { Own, Shorter, Zero, Wrapping };

// The input after the 4 header bytes, read front to back.
struct Reader {
  const std::uint8_t *At;
  std::size_t Left;

  std::uint8_t Byte() {
    if (Left == 0)
      return 0;
    --Left;
    return *At++;
  }
  // Up to Count bytes, as an exactly sized buffer.
  Bytes Take(std::size_t Count) {
    const std::size_t N = Count < Left ? Count : Left;
    Bytes Out(At, At + N);
    At += N;
    Left -= N;
    return Out;
  }
  Bytes Rest() { return Take(Left); }
};

struct Call {
  unsigned Flags;
  SizeMode Main, Second, Count;
  bool FailAllocation;
  std::uint8_t Amount;
  Reader In;
};

// An exactly sized heap copy, so that one byte past it is an ASan report.
std::unique_ptr<std::uint8_t[]> Exact(const Bytes &B) {
  std::unique_ptr<std::uint8_t[]> Copy(new std::uint8_t[B.size() == 0 ? 1 : B.size()]);
  if (!B.empty())
    std::memcpy(Copy.get(), B.data(), B.size());
  return Copy;
}

std::size_t SizeOf(SizeMode Mode, std::size_t Own, std::uint8_t Amount, std::size_t Wrapping) {
  switch (Mode) {
  case SizeMode::Own:
    return Own;
  case SizeMode::Shorter:
    return Own > Amount ? Own - Amount : 0;
  case SizeMode::Zero:
    return 0;
  case SizeMode::Wrapping:
    break;
  }
  return Wrapping;
}

bool ValidUtf8(const char *Text) {
  const std::string_view View(Text);
  std::vector<char16_t> Units(View.size() + 1);
  std::size_t N = 0;
  tool::Utf8Fault Fault{};
  return tool::DecodeUtf8(View, tool::AboveFFFF::Pairs, Units.data(), &N, &Fault);
}

// What every call's result must be, with error the record it filled.
void CheckStatus(nsgdp_status S, const nsgdp_error &E, bool MayWarn) {
  Require(S >= NSGDP_OK && S <= NSGDP_ERR_TOO_LARGE, "status the header does not list");
  Require(std::strcmp(nsgdp_status_text(S), "unknown status") != 0, "status without a text");
  Require(std::memchr(E.reason, '\0', sizeof(E.reason)) != nullptr, "reason not terminated");
  Require(ValidUtf8(E.reason), "reason not UTF-8");
  Require(E.os_error == 0 || S == NSGDP_ERR_VARIABLE_IO, "os_error without a system call");
  if (S != NSGDP_OK) {
    Require(E.status == S, "error record and status differ");
    Require(E.reason[0] != '\0', "failure without a reason");
  } else if (MayWarn && E.status == NSGDP_ERR_MISSING_END) {
    Require(E.reason[0] != '\0', "warning without a reason");
  } else {
    Require(E.status == NSGDP_OK && E.reason[0] == '\0', "success with an error record");
  }
}

// Sets the allocation hook for one call and clears it after.
struct AllocationFault {
  explicit AllocationFault(const Call &C) {
    if (C.FailAllocation)
      nsgdp_fail_allocation_after(C.Amount % 16);
  }
  ~AllocationFault() { nsgdp_fail_allocation_after(-1); }
};

// The size of a buffer an entry point reads through: its own, shorter or
// zero (a wrapping one would only be a caller's lie about the buffer).
std::size_t ReadSize(const Call &C, std::size_t Own) {
  return SizeOf(C.Main == SizeMode::Wrapping ? SizeMode::Own : C.Main, Own, C.Amount, 0);
}

void ToText(Call &C, bool Node) {
  const Bytes Path = C.In.Rest();
  const auto Copy = Exact(Path);
  const std::size_t Size = ReadSize(C, Path.size());
  char *Text = nullptr;
  nsgdp_error E{};
  nsgdp_status S;
  {
    AllocationFault Hook(C);
    S = Node ? nsgdp_node_to_text(Copy.get(), Size, C.Flags, &Text, &E)
             : nsgdp_path_to_text(Copy.get(), Size, C.Flags, &Text, &E);
  }
  CheckStatus(S, E, !Node && (C.Flags & NSGDP_END_OPTIONAL) != 0);
  const unsigned Known = NSGDP_DISPLAY_ONLY | NSGDP_SHORTCUTS | (Node ? 0u : NSGDP_END_OPTIONAL);
  Require(((C.Flags & ~Known) != 0) == (S == NSGDP_ERR_BAD_FLAGS), "flags judged wrongly");
  Require((S == NSGDP_OK) == (Text != nullptr), "text and status disagree");
  if (Text != nullptr)
    Require(ValidUtf8(Text), "text not UTF-8");
  nsgdp_free(Text);
}

void FromText(Call &C, bool Node) {
  Bytes Text = C.In.Rest();
  Text.push_back(0);
  const auto Copy = Exact(Text);
  void *Out = nullptr;
  std::size_t Size = 0;
  nsgdp_error E{};
  nsgdp_status S;
  {
    AllocationFault Hook(C);
    const char *T = reinterpret_cast<const char *>(Copy.get());
    S = Node ? nsgdp_node_from_text(T, C.Flags, &Out, &Size, &E)
             : nsgdp_path_from_text(T, C.Flags, &Out, &Size, &E);
  }
  CheckStatus(S, E, false);
  Require(((C.Flags & ~NSGDP_LENIENT) != 0) == (S == NSGDP_ERR_BAD_FLAGS), "flags judged wrongly");
  Require((S == NSGDP_OK) == (Out != nullptr) && (Out != nullptr || Size == 0),
          "bytes and status disagree");
  if (Out != nullptr) {
    // What the parser made is walked whole by the binary-to-text side.
    char *Back = nullptr;
    nsgdp_error B{};
    const nsgdp_status W = Node ? nsgdp_node_to_text(Out, Size, 0, &Back, &B)
                                : nsgdp_path_to_text(Out, Size, 0, &Back, &B);
    Require(W == NSGDP_OK || W == NSGDP_ERR_NO_MEMORY, "parsed bytes are no well-formed path");
    nsgdp_free(Back);
  }
  nsgdp_free(Out);
}

// The option in Data encoded again from its decoded parts.
void CheckReencodes(const std::uint8_t *Data, std::size_t Size, const nsgdp_load_option &O) {
  void *Again = nullptr;
  std::size_t AgainSize = 0;
  nsgdp_error E{};
  const nsgdp_status S = nsgdp_load_option_encode_units(
      O.attributes, O.description_units, O.description_length, O.paths, O.path_count,
      O.optional_data, O.optional_data_size, &Again, &AgainSize, &E);
  Require(S == NSGDP_OK, "a decoded option does not encode");
  Require(AgainSize == Size && std::memcmp(Again, Data, Size) == 0,
          "a decoded option encodes to other bytes");
  nsgdp_free(Again);
}

void Decode(Call &C) {
  const Bytes Option = C.In.Rest();
  const auto Copy = Exact(Option);
  const std::size_t Size = ReadSize(C, Option.size());
  nsgdp_load_option *O = nullptr;
  nsgdp_error E{};
  nsgdp_status S;
  {
    AllocationFault Hook(C);
    S = nsgdp_load_option_decode(Copy.get(), Size, &O, &E);
  }
  CheckStatus(S, E, false);
  Require((S == NSGDP_OK) == (O != nullptr), "option and status disagree");
  if (O == nullptr)
    return;
  Require(O->path_count >= 1, "an option of no path");
  Require(ValidUtf8(O->description), "description not UTF-8");
  Require(O->description_units[O->description_length] == 0, "units not terminated");
  for (std::size_t I = 0; I < O->path_count; ++I)
    Require(ValidUtf8(O->paths[I].text), "path text not UTF-8");
  CheckReencodes(Copy.get(), Size, *O);
  nsgdp_load_option_free(O);
}

// The inputs of an encoder: a description of a length byte's bytes, up to 4
// paths of a length byte's bytes each, and the optional data to the end.
struct EncodeInput {
  Bytes Description;
  std::vector<Bytes> Paths;
  Bytes Optional;
};

EncodeInput ReadEncodeInput(Reader &In) {
  EncodeInput Out;
  Out.Description = In.Take(In.Byte());
  const unsigned Count = In.Byte() % 5;
  for (unsigned I = 0; I < Count; ++I)
    Out.Paths.push_back(In.Take(In.Byte()));
  Out.Optional = In.Rest();
  return Out;
}

void Encode(Call &C, bool Units) {
  EncodeInput In = ReadEncodeInput(C.In);
  std::vector<std::unique_ptr<std::uint8_t[]>> Copies;
  std::vector<nsgdp_path> Paths;
  for (const Bytes &P : In.Paths) {
    Copies.push_back(Exact(P));
    Paths.push_back({Copies.back().get(), P.size(), nullptr});
  }
  const auto Optional = Exact(In.Optional);
  const std::size_t Description = In.Description.size() / 2;
  std::unique_ptr<std::uint16_t[]> UnitCopy(new std::uint16_t[Description + 1]);
  for (std::size_t I = 0; I < Description; ++I)
    UnitCopy[I] =
        static_cast<std::uint16_t>(In.Description[2 * I] | (In.Description[2 * I + 1] << 8));
  In.Description.push_back(0);
  const auto Utf8 = Exact(In.Description);

  // A wrapping optional size passes SIZE_MAX less than the smallest record
  // (12 bytes); wrapping units are at least SIZE_MAX / 2; a wrapping count
  // makes count * sizeof(size_t) past SIZE_MAX.
  const std::size_t OptionalSize =
      SizeOf(C.Main, In.Optional.size(), C.Amount, SIZE_MAX - C.Amount % 12);
  const std::size_t UnitCount = SizeOf(C.Second, Description, C.Amount, SIZE_MAX / 2 + C.Amount);
  const std::size_t PathCount = SizeOf(C.Count, Paths.size(), 1, SIZE_MAX / 8 + 1 + C.Amount);
  const bool Wraps = C.Main == SizeMode::Wrapping || (Units && C.Second == SizeMode::Wrapping) ||
                     C.Count == SizeMode::Wrapping;

  void *Data = nullptr;
  std::size_t Size = 0;
  nsgdp_error E{};
  nsgdp_status S;
  const nsgdp_path *PathList = Paths.empty() ? nullptr : Paths.data();
  if (PathList == nullptr && C.Count == SizeMode::Wrapping)
    return; // a count with no array behind it says nothing about sizes
  {
    AllocationFault Hook(C);
    S = Units ? nsgdp_load_option_encode_units(0x01020304u, UnitCopy.get(), UnitCount, PathList,
                                               PathCount, Optional.get(), OptionalSize, &Data,
                                               &Size, &E)
              : nsgdp_load_option_encode(0x01020304u, reinterpret_cast<const char *>(Utf8.get()),
                                         PathList, PathCount, Optional.get(), OptionalSize, &Data,
                                         &Size, &E);
  }
  CheckStatus(S, E, false);
  Require((S == NSGDP_OK) == (Data != nullptr), "data and status disagree");
  // A wrapping size is refused before anything is allocated for it: out of
  // memory only when the hook failed an earlier allocation.
  const bool Hooked = C.FailAllocation && S == NSGDP_ERR_NO_MEMORY;
  if (Wraps)
    Require(S != NSGDP_OK && (S != NSGDP_ERR_NO_MEMORY || Hooked), "a wrapping size was used");
  if (Units && C.Second == SizeMode::Wrapping && C.Count != SizeMode::Wrapping && PathCount != 0)
    Require(S == NSGDP_ERR_TOO_LARGE || Hooked, "wrapping units not too large");
  if (Data == nullptr)
    return;
  nsgdp_load_option *O = nullptr;
  nsgdp_error D{};
  Require(nsgdp_load_option_decode(Data, Size, &O, &D) == NSGDP_OK, "encoded option not decoded");
  Require(O->attributes == 0x01020304u && O->path_count == PathCount, "parts not decoded back");
  Require(
      O->optional_data_size == OptionalSize &&
          (OptionalSize == 0 || std::memcmp(O->optional_data, Optional.get(), OptionalSize) == 0),
      "optional data not decoded back");
  if (Units)
    Require(O->description_length == UnitCount &&
                std::memcmp(O->description_units, UnitCopy.get(), 2 * UnitCount) == 0,
            "description units not decoded back");
  else
    Require(std::strcmp(O->description, reinterpret_cast<const char *>(Utf8.get())) == 0,
            "description not decoded back");
  for (std::size_t I = 0; I < O->path_count; ++I)
    Require(O->paths[I].size <= Paths[I].size &&
                std::memcmp(O->paths[I].bytes, Paths[I].bytes, O->paths[I].size) == 0,
            "path not decoded back");
  CheckReencodes(static_cast<const std::uint8_t *>(Data), Size, *O);
  nsgdp_load_option_free(O);
  nsgdp_free(Data);
}

const std::filesystem::path &Scratch() {
  static const std::filesystem::path Dir = fuzz::MakeScratchDirectory("nsg-fuzz-c-api");
  return Dir;
}

// The variable's name: a valid one, or the bytes of a length byte.
void EfivarfsWrite(Call &C) {
  const std::uint8_t Pick = C.In.Byte();
  std::string Name = "Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c";
  if ((Pick & 1) != 0) {
    const Bytes Raw = C.In.Take(Pick >> 1);
    Name.assign(Raw.begin(), Raw.end());
    Name = Name.substr(0, Name.find('\0'));
  }
  const std::uint32_t Attributes = C.In.Byte() | (C.In.Byte() << 8);
  const Bytes Data = C.In.Rest();
  const auto Copy = Exact(Data);
  const std::size_t Size = SizeOf(C.Main, Data.size(), C.Amount, SIZE_MAX - 4 - C.Amount % 4 + 1);
  nsgdp_error E{};
  nsgdp_status S;
  {
    AllocationFault Hook(C);
    S = nsgdp_efivarfs_write(Scratch().c_str(), Name.c_str(), Attributes, Copy.get(), Size, &E);
  }
  CheckStatus(S, E, false);
  if (C.Main == SizeMode::Wrapping)
    Require(S == NSGDP_ERR_TOO_LARGE || S == NSGDP_ERR_VARIABLE_NAME, "wrapping size written");
  const std::filesystem::path File = Scratch() / Name;
  if (S == NSGDP_OK) {
    std::ifstream In(File, std::ios::binary);
    const Bytes Written((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    Bytes Expected = {static_cast<std::uint8_t>(Attributes),
                      static_cast<std::uint8_t>(Attributes >> 8), 0, 0};
    Expected.insert(Expected.end(), Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(Size));
    Require(Written == Expected, "variable file differs from what was written");
  }
  std::error_code Ignored;
  if (S != NSGDP_ERR_VARIABLE_NAME && !Name.empty())
    std::filesystem::remove(File, Ignored);
}

// A disk image of the input's bytes in the scratch directory: its partition
// (a byte), block size (a byte: 0, 512, 4096 or any other) and loader (a
// length byte, then the text; none for length 0) given to
// nsgdp_path_of_partition; or (OfFile) the image file itself given to
// nsgdp_path_of_file, which lies on no disk's partition.
void PathOf(Call &C, bool OfFile) {
  const std::uint8_t Partition = C.In.Byte();
  static const std::uint32_t BlockSizes[] = {0, 512, 4096, 1024};
  const std::uint32_t BlockSize = BlockSizes[C.In.Byte() % 4];
  Bytes Loader = C.In.Take(C.In.Byte());
  const bool HasLoader = !Loader.empty();
  Loader.push_back(0);
  const Bytes Image = C.In.Rest();
  const std::filesystem::path File = Scratch() / "disk.img";
  std::ofstream(File, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(Image.data()),
             static_cast<std::streamsize>(Image.size()));
  void *Path = nullptr;
  std::size_t Size = 0;
  nsgdp_error E{};
  nsgdp_status S;
  {
    AllocationFault Hook(C);
    S = OfFile ? nsgdp_path_of_file(File.c_str(), &Path, &Size, &E)
               : nsgdp_path_of_partition(File.c_str(), Partition, BlockSize,
                                         HasLoader ? reinterpret_cast<const char *>(Loader.data())
                                                   : nullptr,
                                         &Path, &Size, &E);
  }
  CheckStatus(S, E, false);
  Require((S == NSGDP_OK) == (Path != nullptr), "path and status disagree");
  if (BlockSize == 1024)
    Require(S == NSGDP_ERR_BAD_FLAGS || OfFile, "a block size of 1024 taken");
  if (Path != nullptr) {
    char *Text = nullptr;
    nsgdp_error T{};
    Require(nsgdp_path_to_text(Path, Size, 0, &Text, &T) == NSGDP_OK,
            "a derived path is no well-formed path");
    nsgdp_free(Text);
  }
  nsgdp_free(Path);
}

} // namespace

// The entry points of no input: a status text for every value the enum
// can hold (0 to 31; others are no value of it in C++), and the version,
// whose string is its numbers.
void CheckInfo(std::uint8_t Byte) {
  const auto Status = static_cast<nsgdp_status>(Byte % 32);
  const char *Text = nsgdp_status_text(Status);
  Require(Text != nullptr && Text[0] != '\0', "status without a sentence");
  // The statuses are the values from NSGDP_OK up: every value below the
  // first one called unknown has a sentence, every value above it has none.
  const bool Unknown = std::strcmp(Text, "unknown status") == 0;
  if (Status > NSGDP_OK) {
    const bool BelowUnknown = std::strcmp(nsgdp_status_text(static_cast<nsgdp_status>(Status - 1)),
                                          "unknown status") == 0;
    Require(!BelowUnknown || Unknown, "a listed status past one called unknown");
  }
  Require(Status != NSGDP_OK || !Unknown, "NSGDP_OK called unknown");
  char Version[64];
  std::snprintf(Version, sizeof(Version), "%u.%u.%u", nsgdp_version_major(), nsgdp_version_minor(),
                nsgdp_version_patch());
  Require(std::strcmp(Version, nsgdp_version_string()) == 0, "version string and numbers differ");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 4)
    return 0;
  CheckInfo(Data[3]);
  Call C;
  C.Flags = Data[1] | ((Data[2] & 0x80) != 0 ? 0x80000000u : 0u);
  C.Main = static_cast<SizeMode>(Data[2] & 3);
  C.Second = static_cast<SizeMode>((Data[2] >> 2) & 3);
  C.Count = static_cast<SizeMode>((Data[2] >> 4) & 3);
  C.FailAllocation = (Data[2] & 0x40) != 0;
  C.Amount = Data[3];
  C.In = {Data + 4, Size - 4};
  switch (Data[0] % 10) {
  case 0:
    ToText(C, false);
    break;
  case 1:
    ToText(C, true);
    break;
  case 2:
    FromText(C, false);
    break;
  case 3:
    FromText(C, true);
    break;
  case 4:
    Decode(C);
    break;
  case 5:
    Encode(C, false);
    break;
  case 6:
    Encode(C, true);
    break;
  case 7:
    EfivarfsWrite(C);
    break;
  case 8:
    PathOf(C, false);
    break;
  case 9:
    PathOf(C, true);
    break;
  }
  return 0;
}
