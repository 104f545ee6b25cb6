// SPDX-License-Identifier: MIT
// Address, GUID and hex byte text conversion. Every output starts filled with
// a marker byte: a success must write exactly the expected bytes, a failure
// none at all. Texts live in exact-size blocks, so a read past the terminator
// is reported under AddressSanitizer.
#include "base/AddressText.h"

#include "base/NumericText.h"
#include "tests/base/ExactText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// No expected result below contains this byte, so an output byte that a conversion failed to write
// cannot pass for a converted one.
constexpr UINT8 Marker = 0xEE;

// N cannot be deduced from the argument, so callers name it, as in Filled<4>(Marker). The result
// serves both as a prefilled output and as the expected content after a failure.
template <std::size_t N>
std::array<UINT8, N> Filled(UINT8 Value) {
  std::array<UINT8, N> A;
  A.fill(Value);
  return A;
}

// Copies the object's bytes in memory order, so the comparison also covers the byte order within
// fields. The size check makes N match the object exactly: a wrong N fails to compile instead of
// reading past the object or leaving bytes uncompared.
template <typename Address, std::size_t N>
std::array<UINT8, N> BytesOf(const Address &A) {
  static_assert(sizeof(Address) == N);
  std::array<UINT8, N> Bytes;
  std::memcpy(Bytes.data(), &A, N);
  return Bytes;
}

// --- IPv4 ---------------------------------------------------------------

struct Ipv4Case {
  const char *Name;
  // The view carries no terminator of its own to the conversion; ExactText adds one when the case
  // runs.
  std::u16string_view Text;
  EFI_STATUS Status;
  std::array<UINT8, 4> Bytes; // ignored unless Status is EFI_SUCCESS
};

const Ipv4Case Ipv4Cases[] = {
    {"plain", u"192.168.0.1", EFI_SUCCESS, {0xC0, 0xA8, 0x00, 0x01}},
    {"prefix", u"192.168.0.1/24", EFI_SUCCESS, {0xC0, 0xA8, 0x00, 0x01}},
    {"largest prefix", u"192.168.0.1/32", EFI_SUCCESS, {0xC0, 0xA8, 0x00, 0x01}},
    {"prefix too long", u"192.168.0.1/33", EFI_UNSUPPORTED, {}},
    {"empty prefix", u"192.168.0.1/", EFI_SUCCESS, {0xC0, 0xA8, 0x00, 0x01}},
    {"non-digit prefix", u"192.168.0.1/x", EFI_SUCCESS, {0xC0, 0xA8, 0x00, 0x01}},
    {"second prefix checked", u"1.2.3.4/24/16", EFI_SUCCESS, {1, 2, 3, 4}},
    {"second prefix too long", u"1.2.3.4/24/33", EFI_UNSUPPORTED, {}},
    {"three octets", u"1.2.3", EFI_UNSUPPORTED, {}},
    {"three octets and a dot", u"1.2.3.", EFI_UNSUPPORTED, {}},
    {"octet too large", u"1.2.3.256", EFI_UNSUPPORTED, {}},
    {"first octet too large", u"256.1.1.1", EFI_UNSUPPORTED, {}},
    {"largest octets", u"255.255.255.255", EFI_SUCCESS, {255, 255, 255, 255}},
    {"leading zeros", u"001.002.003.004", EFI_SUCCESS, {1, 2, 3, 4}},
    {"many leading zeros", u"1.2.3.0000000255", EFI_SUCCESS, {1, 2, 3, 255}},
    {"tail ignored", u"1.2.3.4abc", EFI_SUCCESS, {1, 2, 3, 4}},
    {"trailing dot ignored", u"1.2.3.4.", EFI_SUCCESS, {1, 2, 3, 4}},
    {"overflowing octet", u"1.2.3.99999999999999999999", EFI_UNSUPPORTED, {}},
    {"overflowing prefix", u"1.2.3.4/99999999999999999999", EFI_UNSUPPORTED, {}},
    {"empty", u"", EFI_UNSUPPORTED, {}},
    {"leading blank", u" 1.2.3.4", EFI_UNSUPPORTED, {}},
    {"empty octet", u"1..2.3", EFI_UNSUPPORTED, {}},
    {"wrong separator", u"1,2,3,4", EFI_UNSUPPORTED, {}},
    {"letters", u"a.b.c.d", EFI_UNSUPPORTED, {}},
};

TEST(TextToIpv4Address, Conversions) {
  for (const Ipv4Case &C : Ipv4Cases) {
    SCOPED_TRACE(C.Name);
    ExactText Text(C.Text);
    EFI_IPv4_ADDRESS Address;
    // Filled before the call, so the comparison below can tell untouched bytes from written ones.
    std::memset(&Address, Marker, sizeof(Address));
    EXPECT_EQ(TextToIpv4Address(Text.Get(), &Address), C.Status);
    auto Expected = C.Status == EFI_SUCCESS ? C.Bytes : Filled<4>(Marker);
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ((BytesOf<EFI_IPv4_ADDRESS, 4>(Address)), Expected);
  }
}

// --- IPv6 ---------------------------------------------------------------

struct Ipv6Case {
  const char *Name;
  std::u16string_view Text;
  EFI_STATUS Status;
  std::array<UINT8, 16> Bytes; // ignored unless Status is EFI_SUCCESS
};

// All zero is a real result, distinct from an untouched output, which holds the marker.
constexpr std::array<UINT8, 16> Zero16{};
// The address 1:: in network order: the first group, 0x0001, is stored high byte first as 0, 1.
constexpr std::array<UINT8, 16> OneThenZeros{0, 1};
// Group n is stored as the bytes 0, n, so a swapped byte pair or a misplaced group shows up.
constexpr std::array<UINT8, 16> EightGroups{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};

// A compression fills whatever the written groups leave open: FE80::1:2 has three groups, so five
// zero groups fill bytes 2 to 11, and 1 and 2 end up in bytes 12 to 15. Group length is counted in
// characters, not value, so 00001 is refused although it equals 1, while a 0x in front is allowed.
// The prefix needs at least one digit and a value up to 128, and is refused after an incomplete
// address such as 1/64.
const Ipv6Case Ipv6Cases[] = {
    {"all zero", u"::", EFI_SUCCESS, Zero16},
    {"loopback", u"::1", EFI_SUCCESS, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"compression at the end", u"1::", EFI_SUCCESS, OneThenZeros},
    {"compression in the middle",
     u"FE80::1:2",
     EFI_SUCCESS,
     {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2}},
    {"eight groups", u"1:2:3:4:5:6:7:8", EFI_SUCCESS, EightGroups},
    {"full groups, mixed case",
     u"2001:0dB8:85a3:0000:0000:8A2E:0370:7334",
     EFI_SUCCESS,
     {0x20, 0x01, 0x0D, 0xB8, 0x85, 0xA3, 0, 0, 0, 0, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x34}},
    {"compression stands for one group",
     u"1:2:3:4:5:6::8",
     EFI_SUCCESS,
     {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0, 8}},
    {"group with hex prefix", u"0x1::", EFI_SUCCESS, OneThenZeros},
    {"group with leading zeros", u"0001::", EFI_SUCCESS, OneThenZeros},
    {"eight groups and compression in the middle", u"1:2:3:4::5:6:7:8", EFI_UNSUPPORTED, {}},
    {"eight groups and compression at the start", u"::1:2:3:4:5:6:7:8", EFI_UNSUPPORTED, {}},
    {"seven groups without compression", u"1:2:3:4:5:6:7", EFI_UNSUPPORTED, {}},
    {"two compressions", u"1::2::3", EFI_UNSUPPORTED, {}},
    {"single leading colon", u":1:2:3:4:5:6:7", EFI_UNSUPPORTED, {}},
    {"single colon only", u":", EFI_UNSUPPORTED, {}},
    {"five-digit group", u"12345::", EFI_UNSUPPORTED, {}},
    {"five characters with zeros", u"00001::", EFI_UNSUPPORTED, {}},
    {"empty", u"", EFI_UNSUPPORTED, {}},
    {"not hex", u"g::", EFI_UNSUPPORTED, {}},
    {"prefix", u"1::/64", EFI_SUCCESS, OneThenZeros},
    {"largest prefix", u"1::/128", EFI_SUCCESS, OneThenZeros},
    {"prefix too long", u"1::/129", EFI_UNSUPPORTED, {}},
    {"empty prefix", u"1::/", EFI_UNSUPPORTED, {}},
    {"non-digit prefix", u"1::/a", EFI_UNSUPPORTED, {}},
    {"overflowing prefix", u"1::/99999999999999999999", EFI_UNSUPPORTED, {}},
    {"prefix after all-zero", u"::/0", EFI_SUCCESS, Zero16},
    {"prefix after a group",
     u"1::2/64",
     EFI_SUCCESS,
     {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
    {"prefix after eight groups", u"1:2:3:4:5:6:7:8/64", EFI_SUCCESS, EightGroups},
    {"prefix without compression", u"1/64", EFI_UNSUPPORTED, {}},
    {"prefix after a single colon", u"1:/64", EFI_UNSUPPORTED, {}},
    {"prefix first", u"/64", EFI_UNSUPPORTED, {}},
    {"tail after prefix ignored", u"1::/64abc", EFI_SUCCESS, OneThenZeros},
    {"zone tail ignored",
     u"fe80::1%eth0",
     EFI_SUCCESS,
     {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"dotted tail ends the groups",
     u"1::2:3.4",
     EFI_SUCCESS,
     {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3}},
    // A colon after the eighth group ends the address; what follows is not read.
    {"text after eight groups not consumed", u"1:2:3:4:5:6:7:8::", EFI_SUCCESS, EightGroups},
    {"one colon after eight groups", u"1:2:3:4:5:6:7:8:9", EFI_SUCCESS, EightGroups},
    {"zone after eight groups", u"1:2:3:4:5:6:7:8%eth0", EFI_SUCCESS, EightGroups},
    // Eight groups with a hex prefix in the first or the last.
    {"hex prefix in the first of eight groups", u"0x1:2:3:4:5:6:7:8", EFI_SUCCESS, EightGroups},
    {"hex prefix in the last of eight groups", u"1:2:3:4:5:6:7:0x8", EFI_SUCCESS, EightGroups},
    {"five-digit eighth group", u"1:2:3:4:5:6:7:12345", EFI_UNSUPPORTED, {}},
    {"colon without an eighth group", u"1:2:3:4:5:6:7:", EFI_UNSUPPORTED, {}},
    {"seven groups and a dot", u"1:2:3:4:5:6:7.8", EFI_UNSUPPORTED, {}},
};

// Where a conversion stops: the strict device path reading notes an address
// text not read to its end.
TEST(TextToIpv6Address, EndOfTheAddress) {
  const struct {
    std::u16string_view Text;
    // Code units from the start of the text to the reported end. Eight one-digit groups and seven
    // colons make 15; a 0x adds two, and a /64, which counts as read, adds three. In 1::/64abc the
    // end is 6, just before the ignored letters.
    std::size_t Read;
  } Cases[] = {
      {u"1:2:3:4:5:6:7:8", 15},
      {u"2001:0dB8:85a3:0000:0000:8A2E:0370:7334", 39},
      {u"1:2:3:4:5:6:7:8:9", 15},
      {u"1:2:3:4:5:6:7:8::", 15},
      {u"1:2:3:4:5:6:7:8%eth0", 15},
      {u"0x1:2:3:4:5:6:7:8", 17},
      {u"1:2:3:4:5:6:7:8/64", 18},
      {u"fe80::1%eth0", 7},
      {u"1::/64abc", 6},
  };
  for (const auto &C : Cases) {
    // Narrows each code unit to char for the trace message, which loses nothing because the case
    // texts are plain ASCII.
    SCOPED_TRACE(std::string(C.Text.begin(), C.Text.end()));
    ExactText Text(C.Text);
    EFI_IPv6_ADDRESS Address;
    const CHAR16 *End = nullptr;
    // Fatal on failure, because End may still be null then and the subtraction below would be
    // meaningless. It ends the whole test, so later cases do not run.
    ASSERT_EQ(TextToIpv6Address(Text.Get(), &Address, &End), EFI_SUCCESS);
    // The subtraction needs End to point into the caller's own text block, not into a copy.
    EXPECT_EQ(static_cast<std::size_t>(End - Text.Get()), C.Read);
  }
}

TEST(TextToIpv6Address, Conversions) {
  for (const Ipv6Case &C : Ipv6Cases) {
    SCOPED_TRACE(C.Name);
    ExactText Text(C.Text);
    EFI_IPv6_ADDRESS Address;
    std::memset(&Address, Marker, sizeof(Address));
    // Called without the end pointer, which callers may leave out.
    EXPECT_EQ(TextToIpv6Address(Text.Get(), &Address), C.Status);
    // As for IPv4, a refusal must leave the output untouched, even when good groups came before
    // the fault, as in 1::2::3.
    auto Expected = C.Status == EFI_SUCCESS ? C.Bytes : Filled<16>(Marker);
    EXPECT_EQ((BytesOf<EFI_IPv6_ADDRESS, 16>(Address)), Expected);
  }
}

// Texts around the length limit: the address, then "z" up to the total length.
// Each number is refused when what remains of the text from it is over the
// limit, so the outcome depends on where the first number starts.
TEST(AddressText, LengthLimit) {
  // The totals below are offsets from this constant, so the cases follow it if it changes.
  constexpr std::size_t Limit = StringLengthLimit;
  struct Case {
    const char *Name;
    std::u16string_view Head;
    // Length of the whole text, tail included. In ::1 the number starts at index 2, so a total of
    // Limit + 2 leaves exactly Limit units from there and passes, while Limit + 3 leaves one too
    // many. In ::/64 the prefix digits start at index 3, which moves the edge to Limit + 3. A bare
    // :: has no number to measure, so even Limit + 100 passes.
    std::size_t Total;
    bool Ipv6;
    EFI_STATUS Status;
    // An IPv4 case uses just the first four bytes.
    std::array<UINT8, 16> Bytes;
  } const Cases[] = {
      {"IPv4 at the limit", u"1.2.3.4", Limit, false, EFI_SUCCESS, {1, 2, 3, 4}},
      {"IPv4 over the limit", u"1.2.3.4", Limit + 1, false, EFI_UNSUPPORTED, {}},
      {"IPv6 group first, at the limit", u"1::", Limit, true, EFI_SUCCESS, OneThenZeros},
      {"IPv6 group first, over the limit", u"1::", Limit + 1, true, EFI_UNSUPPORTED, {}},
      {"IPv6 group after ::, over the limit",
       u"::1",
       Limit + 2,
       true,
       EFI_SUCCESS,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"IPv6 group after ::, further over", u"::1", Limit + 3, true, EFI_UNSUPPORTED, {}},
      {"IPv6 no number at all, over the limit", u"::", Limit + 100, true, EFI_SUCCESS, Zero16},
      {"IPv6 prefix after ::, over the limit", u"::/64", Limit + 3, true, EFI_SUCCESS, Zero16},
      {"IPv6 prefix after ::, further over", u"::/64", Limit + 4, true, EFI_UNSUPPORTED, {}},
      {"IPv6 largest prefix, over the limit", u"::/128", Limit + 3, true, EFI_SUCCESS, Zero16},
      {"IPv6 prefix too long, over the limit", u"::/129", Limit + 3, true, EFI_UNSUPPORTED, {}},
      {"IPv6 five-character group, over the limit",
       u"::00001",
       Limit + 2,
       true,
       EFI_UNSUPPORTED,
       {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::u16string Text(C.Head);
    // The letter z is neither a digit, a hex digit nor a separator, so the tail ends the address
    // without changing its value. A total shorter than the head would cut the head off.
    Text.resize(C.Total, u'z');
    ExactText Exact(Text);
    // Sixteen bytes for both kinds of address. An IPv4 conversion may write the first four only,
    // so the other twelve also reveal a write past the end of the address.
    std::array<UINT8, 16> Address = Filled<16>(Marker);
    std::array<UINT8, 16> Expected = Filled<16>(Marker);
    if (C.Ipv6) {
      EXPECT_EQ(
          TextToIpv6Address(Exact.Get(), reinterpret_cast<EFI_IPv6_ADDRESS *>(Address.data())),
          C.Status);
      if (C.Status == EFI_SUCCESS)
        Expected = C.Bytes;
    } else {
      EXPECT_EQ(
          TextToIpv4Address(Exact.Get(), reinterpret_cast<EFI_IPv4_ADDRESS *>(Address.data())),
          C.Status);
      // Only the first four expected bytes change; the other twelve stay at the marker and are
      // compared too.
      if (C.Status == EFI_SUCCESS)
        std::copy(C.Bytes.begin(), C.Bytes.begin() + 4, Expected.begin());
    }
    EXPECT_EQ(Address, Expected);
  }
}

// --- GUID ---------------------------------------------------------------

struct GuidCase {
  // No expected bytes are listed, since every accepted text in the table spells the same GUID,
  // SampleGuidBytes.
  const char *Name;
  std::u16string_view Text;
  EFI_STATUS Status;
};

// The in-memory bytes of 12345678-9abc-def0-1234-56789abcdef0.
constexpr std::array<UINT8, 16> SampleGuidBytes{0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                                0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

// The cases with a misplaced separator shift it by one digit but keep the total length, so a check
// of length or digit count alone would miss them. Text after the last digit is ignored, yet an
// opening brace is refused because the digits must start at once. The short texts end at different
// points, where reading on to the next fixed position would pass the terminator.
const GuidCase GuidCases[] = {
    {"lower case", u"12345678-9abc-def0-1234-56789abcdef0", EFI_SUCCESS},
    {"upper case", u"12345678-9ABC-DEF0-1234-56789ABCDEF0", EFI_SUCCESS},
    {"mixed case", u"12345678-9aBc-DeF0-1234-56789AbCdEf0", EFI_SUCCESS},
    {"tail ignored", u"12345678-9abc-def0-1234-56789abcdef0}xyz", EFI_SUCCESS},
    {"braces", u"{12345678-9abc-def0-1234-56789abcdef0}", EFI_UNSUPPORTED},
    {"first separator early", u"1234567-89abc-def0-1234-56789abcdef0", EFI_UNSUPPORTED},
    {"second separator late", u"12345678-9abcd-ef0-1234-56789abcdef0", EFI_UNSUPPORTED},
    {"third separator early", u"12345678-9abc-def-01234-56789abcdef0", EFI_UNSUPPORTED},
    {"fourth separator late", u"12345678-9abc-def0-12345-6789abcdef0", EFI_UNSUPPORTED},
    {"wrong separator", u"12345678_9abc-def0-1234-56789abcdef0", EFI_UNSUPPORTED},
    {"non-digit in first group", u"1234567g-9abc-def0-1234-56789abcdef0", EFI_UNSUPPORTED},
    {"non-digit in last group", u"12345678-9abc-def0-1234-56789abcdefg", EFI_UNSUPPORTED},
    {"blank inside", u"12345678-9abc-def0-1234- 6789abcdef0", EFI_UNSUPPORTED},
    {"one digit short", u"12345678-9abc-def0-1234-56789abcdef", EFI_UNSUPPORTED},
    {"ends after a group", u"12345678-9abc", EFI_UNSUPPORTED},
    {"ends inside a group", u"12345678-9a", EFI_UNSUPPORTED},
    {"ends at a separator", u"12345678-", EFI_UNSUPPORTED},
    {"no separators", u"123456789abcdef0123456789abcdef0", EFI_UNSUPPORTED},
    {"empty", u"", EFI_UNSUPPORTED},
};

TEST(TextToGuid, Conversions) {
  for (const GuidCase &C : GuidCases) {
    SCOPED_TRACE(C.Name);
    ExactText Text(C.Text);
    EFI_GUID Guid;
    std::memset(&Guid, Marker, sizeof(Guid));
    EXPECT_EQ(TextToGuid(Text.Get(), &Guid), C.Status);
    // The first three fields are integers stored little-endian, so 12345678 becomes 78 56 34 12,
    // while the last eight bytes keep the order of the text. The comparison therefore assumes a
    // little-endian host.
    auto Expected = C.Status == EFI_SUCCESS ? SampleGuidBytes : Filled<16>(Marker);
    EXPECT_EQ((BytesOf<EFI_GUID, 16>(Guid)), Expected);
  }
}

// Compares field values instead of raw bytes, so the first three checks do not depend on the
// host's byte order. The last eight bytes are covered by the comparison with
// EfiGlobalVariableGuid.
TEST(TextToGuid, FieldsHoldTheValuesTheDigitsSpell) {
  ExactText Text(u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
  EFI_GUID Guid{};
  ASSERT_EQ(TextToGuid(Text.Get(), &Guid), EFI_SUCCESS);
  EXPECT_EQ(Guid.Data1, 0x8BE4DF61u);
  EXPECT_EQ(Guid.Data2, 0x93CAu);
  EXPECT_EQ(Guid.Data3, 0x11D2u);
  EXPECT_TRUE(GuidEquals(Guid, EfiGlobalVariableGuid));
}

// --- Hex bytes ----------------------------------------------------------

struct HexBytesCase {
  const char *Name;
  std::u16string_view Text;
  // Counted in code units, two for each output byte, and independent of where the text ends.
  UINTN Length;
  // The size in bytes told to the conversion, not that of the test's real buffer, which always has
  // 12.
  UINTN MaxBufferSize;
  EFI_STATUS Status;
  std::vector<UINT8> Bytes; // the bytes written; the rest keep the marker
};

TEST(HexTextToBytes, Conversions) {
  const HexBytesCase Cases[] = {
      {"two bytes", u"0a1B", 4, 8, EFI_SUCCESS, {0x0A, 0x1B}},
      {"exact buffer", u"0a1B", 4, 2, EFI_SUCCESS, {0x0A, 0x1B}},
      {"first pair only", u"0a1B", 2, 8, EFI_SUCCESS, {0x0A}},
      {"nothing to convert", u"", 0, 0, EFI_SUCCESS, {}},
      {"every digit",
       u"0123456789abcdefABCDEF",
       22,
       11,
       EFI_SUCCESS,
       {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
      {"odd length", u"0a1B", 3, 8, EFI_INVALID_PARAMETER, {}},
      {"odd length wins over small buffer", u"0a1B", 3, 0, EFI_INVALID_PARAMETER, {}},
      {"buffer too small", u"0a1B", 4, 1, EFI_BUFFER_TOO_SMALL, {}},
      {"small buffer wins over bad digit", u"zz", 2, 0, EFI_BUFFER_TOO_SMALL, {}},
      {"length past the terminator", u"0a", 4, 8, EFI_UNSUPPORTED, {}},
      {"bad digit in second pair", u"0a1g", 4, 8, EFI_UNSUPPORTED, {}},
      {"blank", u"0a 1", 4, 8, EFI_UNSUPPORTED, {}},
      {"prefix is not a digit", u"0x1B", 4, 8, EFI_UNSUPPORTED, {}},
      {"wide code unit with a digit's low byte", u"0\u0130", 2, 8, EFI_UNSUPPORTED, {}},
      {"length over the limit", u"00", StringLengthLimit + 2, ~0ULL, EFI_INVALID_PARAMETER, {}},
  };
  for (const HexBytesCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    ExactText Text(C.Text);
    // One byte more than the longest result, 11 bytes, so a write just past an exactly filled
    // buffer still lands where the comparison sees it.
    std::array<UINT8, 12> Buffer = Filled<12>(Marker);
    EXPECT_EQ(HexTextToBytes(Text.Get(), C.Length, Buffer.data(), C.MaxBufferSize), C.Status);
    auto Expected = Filled<12>(Marker);
    // Refused cases list no bytes, so the copy does nothing and the whole buffer is expected to
    // keep the marker.
    std::copy(C.Bytes.begin(), C.Bytes.end(), Expected.begin());
    EXPECT_EQ(Buffer, Expected);
  }
}

TEST(HexTextToBytes, LengthLimit) {
  // A text of exactly the permitted length, whose last digit differs from the rest: the final pair
  // reads fe, not ff.
  ExactText Digits(StringLengthLimit, u'f', u'e');
  // Two digits make one byte, so this is an exact fit and a write beyond it would leave the heap
  // block.
  std::vector<UINT8> Buffer(StringLengthLimit / 2, 0);
  ASSERT_EQ(HexTextToBytes(Digits.Get(), StringLengthLimit, Buffer.data(), Buffer.size()),
            EFI_SUCCESS);
  EXPECT_EQ(Buffer.front(), 0xFF);
  // Only the final pair gives 0xFE, so this shows that the conversion reached the very end of the
  // text.
  EXPECT_EQ(Buffer.back(), 0xFE);
}

// --- NULL arguments -------------------------------------------------------

TEST(AddressText, NullArgumentsRefused) {
  // Each text is valid for its conversion, so the null argument is the only reason for a refusal.
  ExactText Ipv4(u"1.2.3.4"), Ipv6(u"::1"), Guid(u"12345678-9abc-def0-1234-56789abcdef0"),
      Hex(u"00");
  // These outputs stay uninitialized because the test does not read them; Byte alone is checked
  // afterwards.
  EFI_IPv4_ADDRESS V4;
  EFI_IPv6_ADDRESS V6;
  EFI_GUID G;
  UINT8 Byte = Marker;
  EXPECT_EQ(TextToIpv4Address(nullptr, &V4), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToIpv4Address(Ipv4.Get(), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToIpv6Address(nullptr, &V6), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToIpv6Address(Ipv6.Get(), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToGuid(nullptr, &G), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToGuid(Guid.Get(), nullptr), EFI_INVALID_PARAMETER);
  // Length 2 and a one-byte buffer fit together, which rules out a refusal over the sizes.
  EXPECT_EQ(HexTextToBytes(nullptr, 2, &Byte, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(HexTextToBytes(Hex.Get(), 2, nullptr, 1), EFI_INVALID_PARAMETER);
  // The refused call with a null text was given this byte as its output and must not have written
  // it.
  EXPECT_EQ(Byte, Marker);
}

} // namespace
