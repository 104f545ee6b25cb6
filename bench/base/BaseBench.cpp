// SPDX-License-Identifier: MIT
// The base routines side by side with what a C programmer would call instead:
// CopyBytes/ZeroBytes against memcpy/memset, the numeric converters against
// strtoull, the address converters against inet_pton and TextToGuid against
// libuuid's uuid_parse. Each pair runs on the same input in the same run.
#include "base/AddressText.h"
#include "base/Memory.h"
#include "base/NumericText.h"

#include <benchmark/benchmark.h>
#include <uuid/uuid.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// --- Copy and fill --------------------------------------------------------

void CopyArgs(benchmark::internal::Benchmark *B) {
  for (int Size : {16, 256, 4096, 1 << 20})
    B->Arg(Size);
}

// Source and destination sit in one page-aligned block, the destination
// half a page (2 KiB) past a page boundary from the source. Two heap blocks
// land wherever malloc puts them; when the destination starts a few bytes
// after the source modulo 4 KiB, the CPU takes each load as possibly
// depending on a store just made to the same low address bits (4 KiB
// aliasing) and glibc's "rep movsb" for 4 KiB copies ran at a tenth of its
// speed in some runs. A fixed offset of 2 KiB plus whole pages keeps every
// run on the same, alias-free layout, for both sides.
constexpr std::size_t CopyPage = 4096;
constexpr std::size_t DestinationOffset = CopyPage / 2;

template <typename Copy>
void RunCopy(benchmark::State &State, Copy Fn) {
  const auto Size = static_cast<std::size_t>(State.range(0));
  const std::size_t Span = (Size + CopyPage - 1) / CopyPage * CopyPage;
  UINT8 *const Block = static_cast<UINT8 *>(std::aligned_alloc(CopyPage, 2 * Span + CopyPage));
  UINT8 *const Source = Block;
  UINT8 *const Destination = Block + Span + DestinationOffset;
  std::memset(Source, 0x5A, Size);
  std::memset(Destination, 0, Size);
  for (auto _ : State) {
    benchmark::DoNotOptimize(Fn(Destination, Source, Size));
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Size));
  std::free(Block);
}

template <typename Fill>
void RunFill(benchmark::State &State, Fill Fn) {
  const auto Size = static_cast<std::size_t>(State.range(0));
  std::vector<UINT8> Buffer(Size, 0x5A);
  for (auto _ : State) {
    benchmark::DoNotOptimize(Fn(Buffer.data(), Size));
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Size));
}

void BM_CopyBytes(benchmark::State &State) {
  RunCopy(State, CopyBytes);
}
void BM_memcpy(benchmark::State &State) {
  RunCopy(State, [](void *D, const void *S, std::size_t N) { return std::memcpy(D, S, N); });
}
void BM_ZeroBytes(benchmark::State &State) {
  RunFill(State, ZeroBytes);
}
void BM_memset(benchmark::State &State) {
  RunFill(State, [](void *B, std::size_t N) { return std::memset(B, 0, N); });
}
BENCHMARK(BM_CopyBytes)->Apply(CopyArgs);
BENCHMARK(BM_memcpy)->Apply(CopyArgs);
BENCHMARK(BM_ZeroBytes)->Apply(CopyArgs);
BENCHMARK(BM_memset)->Apply(CopyArgs);

// --- Numeric text ---------------------------------------------------------

// Inputs as the converters see them (CHAR16) and as the C library does.
struct Texts {
  std::u16string Wide;
  std::string Narrow;
};
Texts Make(const char *Text) {
  Texts T;
  for (const char *P = Text; *P != 0; ++P) {
    T.Wide.push_back(static_cast<char16_t>(*P));
    T.Narrow.push_back(*P);
  }
  return T;
}

const Texts DecimalShort = Make("4096");
const Texts DecimalLong = Make("18446744073709551615");
const Texts HexShort = Make("0x1F");
const Texts HexLong = Make("0xFEDCBA9876543210");

void DecimalOurs(benchmark::State &State, const Texts *T) {
  for (auto _ : State) {
    CHAR16 *End;
    UINTN Value;
    benchmark::DoNotOptimize(DecimalTextToUintn(T->Wide.c_str(), &End, &Value));
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(End);
  }
}
void DecimalStrtoull(benchmark::State &State, const Texts *T) {
  for (auto _ : State) {
    char *End;
    benchmark::DoNotOptimize(std::strtoull(T->Narrow.c_str(), &End, 10));
    benchmark::DoNotOptimize(End);
  }
}
void HexOurs(benchmark::State &State, const Texts *T) {
  for (auto _ : State) {
    CHAR16 *End;
    UINTN Value;
    benchmark::DoNotOptimize(HexTextToUintn(T->Wide.c_str(), &End, &Value));
    benchmark::DoNotOptimize(Value);
    benchmark::DoNotOptimize(End);
  }
}
void HexStrtoull(benchmark::State &State, const Texts *T) {
  for (auto _ : State) {
    char *End;
    benchmark::DoNotOptimize(std::strtoull(T->Narrow.c_str(), &End, 16));
    benchmark::DoNotOptimize(End);
  }
}
BENCHMARK_CAPTURE(DecimalOurs, short, &DecimalShort);
BENCHMARK_CAPTURE(DecimalStrtoull, short, &DecimalShort);
BENCHMARK_CAPTURE(DecimalOurs, long, &DecimalLong);
BENCHMARK_CAPTURE(DecimalStrtoull, long, &DecimalLong);
BENCHMARK_CAPTURE(HexOurs, short, &HexShort);
BENCHMARK_CAPTURE(HexStrtoull, short, &HexShort);
BENCHMARK_CAPTURE(HexOurs, long, &HexLong);
BENCHMARK_CAPTURE(HexStrtoull, long, &HexLong);

// --- Addresses and GUIDs --------------------------------------------------

const Texts Ipv4 = Make("192.168.100.200");
const Texts Ipv6Full = Make("2001:0db8:85a3:0000:0000:8a2e:0370:7334");
const Texts Ipv6Short = Make("fe80::1234:5678");
const Texts Guid = Make("12345678-9abc-def0-1234-56789abcdef0");

void Ipv4Ours(benchmark::State &State, const Texts *T) {
  EFI_IPv4_ADDRESS Address;
  for (auto _ : State) {
    benchmark::DoNotOptimize(TextToIpv4Address(T->Wide.c_str(), &Address));
    benchmark::DoNotOptimize(Address);
  }
}
void Ipv4InetPton(benchmark::State &State, const Texts *T) {
  in_addr Address;
  for (auto _ : State) {
    benchmark::DoNotOptimize(inet_pton(AF_INET, T->Narrow.c_str(), &Address));
    benchmark::DoNotOptimize(Address);
  }
}
void Ipv6Ours(benchmark::State &State, const Texts *T) {
  EFI_IPv6_ADDRESS Address;
  for (auto _ : State) {
    benchmark::DoNotOptimize(TextToIpv6Address(T->Wide.c_str(), &Address));
    benchmark::DoNotOptimize(Address);
  }
}
void Ipv6InetPton(benchmark::State &State, const Texts *T) {
  in6_addr Address;
  for (auto _ : State) {
    benchmark::DoNotOptimize(inet_pton(AF_INET6, T->Narrow.c_str(), &Address));
    benchmark::DoNotOptimize(Address);
  }
}
void GuidOurs(benchmark::State &State, const Texts *T) {
  EFI_GUID Value;
  for (auto _ : State) {
    benchmark::DoNotOptimize(TextToGuid(T->Wide.c_str(), &Value));
    benchmark::DoNotOptimize(Value);
  }
}
void GuidUuidParse(benchmark::State &State, const Texts *T) {
  uuid_t Value;
  for (auto _ : State) {
    benchmark::DoNotOptimize(uuid_parse(T->Narrow.c_str(), Value));
    benchmark::DoNotOptimize(Value);
  }
}
BENCHMARK_CAPTURE(Ipv4Ours, dotted, &Ipv4);
BENCHMARK_CAPTURE(Ipv4InetPton, dotted, &Ipv4);
BENCHMARK_CAPTURE(Ipv6Ours, full, &Ipv6Full);
BENCHMARK_CAPTURE(Ipv6InetPton, full, &Ipv6Full);
BENCHMARK_CAPTURE(Ipv6Ours, compressed, &Ipv6Short);
BENCHMARK_CAPTURE(Ipv6InetPton, compressed, &Ipv6Short);
BENCHMARK_CAPTURE(GuidOurs, text, &Guid);
BENCHMARK_CAPTURE(GuidUuidParse, text, &Guid);

} // namespace

BENCHMARK_MAIN();
