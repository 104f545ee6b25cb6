// SPDX-License-Identifier: MIT
// U-Boot's variable file reader on any bytes, twice: as given, and with the
// header's length and CRC-32 made to match, so that the record checks
// behind them are reached. A file it accepts must be written back to a file
// it reads to the same variables, of the size UBootFileSize gives.
#include "base/ByteOrder.h"
#include "fuzz/targets/FuzzSupport.h"
#include "base/Crc32.h"
#include "tools/varstore/UBootVariableFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool Same(const std::vector<varstore::UBootVariable> &A,
          const std::vector<varstore::UBootVariable> &B) {
  if (A.size() != B.size())
    return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (A[I].Name != B[I].Name || !GuidEquals(A[I].Guid, B[I].Guid) ||
        A[I].Attributes != B[I].Attributes || A[I].Time != B[I].Time || A[I].Data != B[I].Data)
      return false;
  return true;
}

void Check(const std::uint8_t *Data, std::size_t Size) {
  std::vector<varstore::UBootVariable> Vars;
  std::string Error;
  if (!varstore::ParseUBootFile(Data, Size, &Vars, &Error)) {
    if (Error.empty())
      fuzz::Fail("a refusal without a reason");
    return;
  }
  const auto Written = varstore::SerializeUBootFile(Vars);
  if (Written.size() != varstore::UBootFileSize(Vars))
    fuzz::Fail("written size differs from UBootFileSize");
  std::vector<varstore::UBootVariable> Back;
  if (!varstore::ParseUBootFile(Written.data(), Written.size(), &Back, &Error) || !Same(Vars, Back))
    fuzz::Fail("a written file does not read back to its variables");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  Check(Data, Size);
  if (Size >= varstore::UBootFileHeaderBytes) {
    std::vector<std::uint8_t> Fixed(Data, Data + Size);
    WriteUnaligned32(Fixed.data() + 16, static_cast<std::uint32_t>(Size));
    WriteUnaligned32(Fixed.data() + 20, Crc32(Fixed.data() + varstore::UBootFileHeaderBytes,
                                                    Size - varstore::UBootFileHeaderBytes));
    Check(Fixed.data(), Fixed.size());
  }
  return 0;
}
