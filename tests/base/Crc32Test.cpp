// SPDX-License-Identifier: MIT
// The CRC-32 against its published check value and the values Python's
// zlib.crc32 gives for the same bytes.
#include "base/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Crc32, KnownValues) {
  const struct {
    std::string Bytes;
    UINT32 Crc;
  } Cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},
      {std::string(1, '\0'), 0xD202EF8Du},
      {"UbEfiVa", 0xB6B1936Au},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(Crc32(reinterpret_cast<const UINT8 *>(C.Bytes.data()), C.Bytes.size()), C.Crc)
        << C.Bytes;
}

} // namespace
