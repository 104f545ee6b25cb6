// SPDX-License-Identifier: MIT
// devpath on U-Boot's variable file (--varstore): each changing command
// changes only its own variables and keeps every other record byte for
// byte and in its place; a damaged file is refused with its reason and left
// as it was; a file that would outgrow U-Boot's room is refused; the lock.
#include "base/ByteOrder.h"
#include "base/Crc32.h"
#include "tests/devpath/BootCliFixture.h"
#include "tools/varstore/UBootVariableFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace devpath_test {
namespace {

using varstore::UBootVariable;

constexpr EFI_GUID Global = {
    0x8be4df61, 0x93ca, 0x11d2, {0xaa, 0x0d, 0x00, 0xe0, 0x98, 0x03, 0x2b, 0x8c}};
constexpr EFI_GUID Vendor = {
    0x4e534731, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xaa}};
const char PathText[] = "HD(1,GPT,4E534731-0000-4000-8000-0000000000E5,0x800,0x1F000)/\\EFI\\a.efi";

UBootVariable Record(const std::u16string &Name, const EFI_GUID &Guid, const Bytes &Data,
                     std::uint64_t Time = 0, std::uint32_t Attributes = 7) {
  return UBootVariable{Name, Guid, Attributes, Time, Data};
}

Bytes U16s(std::initializer_list<std::uint16_t> Numbers) {
  Bytes Out;
  for (std::uint16_t N : Numbers) {
    Out.push_back(static_cast<std::uint8_t>(N));
    Out.push_back(static_cast<std::uint8_t>(N >> 8));
  }
  return Out;
}

class BootVarStore : public BootCli {
protected:
  void SetUp() override {
    BootCli::SetUp();
    File = (Dir / "ubootefi.var").string();
    // What U-Boot keeps besides the boot entries (a time stamp and a vendor
    // GUID among them), then two entries, BootOrder, BootNext and Timeout.
    Records = {
        Record(u"PlatformLang", Global, {'e', 'n', '-', 'U', 'S', 0}),
        Record(u"VendorThing", Vendor, Bytes(37, 0x5A), 0x0102030405060708ull, 0x27),
        Record(u"Boot0001", Global, Option(1, u"One", {PathText})),
        Record(u"Boot0002", Global, Option(1, u"Two", {PathText})),
        Record(u"BootOrder", Global, U16s({2, 1})),
        Record(u"BootNext", Global, U16s({1})),
        Record(u"Timeout", Global, U16s({5})),
    };
    Put(varstore::SerializeUBootFile(Records));
  }

  void Put(const Bytes &B) {
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char *>(B.data()), static_cast<std::streamsize>(B.size()));
  }
  Bytes Got() const {
    const std::string Text = toolrun::Slurp(File);
    return Bytes(Text.begin(), Text.end());
  }
  std::vector<UBootVariable> Parsed() const {
    const Bytes B = Got();
    std::vector<UBootVariable> Out;
    std::string Error;
    EXPECT_TRUE(varstore::ParseUBootFile(B.data(), B.size(), &Out, &Error)) << Error;
    return Out;
  }
  toolrun::Run OnFile(std::vector<std::string> Args) {
    Args.push_back("--varstore");
    Args.push_back(File);
    return Devpath(Args);
  }
  // The other files of the directory: a failed write leaves no temporary.
  std::vector<std::string> Others() const {
    std::vector<std::string> Names;
    for (const auto &E : std::filesystem::directory_iterator(Dir))
      if (E.path().filename() != "ubootefi.var")
        Names.push_back(E.path().filename().string());
    return Names;
  }

  std::string File;
  std::vector<UBootVariable> Records;
};

bool Same(const UBootVariable &A, const UBootVariable &B) {
  return A.Name == B.Name && GuidEquals(A.Guid, B.Guid) && A.Attributes == B.Attributes &&
         A.Time == B.Time && A.Data == B.Data;
}

TEST_F(BootVarStore, EachChangeKeepsEveryOtherRecordInPlace) {
  const struct {
    const char *Name;
    std::vector<std::string> Args;
    std::vector<std::u16string> Changed; // records written or removed
  } Cases[] = {
      {"create",
       {"boot", "create", "--label", "New", "--path", PathText},
       {u"Boot0000", u"BootOrder"}},
      {"delete", {"boot", "delete", "0002"}, {u"Boot0002", u"BootOrder"}},
      {"order", {"boot", "order", "0001,0002"}, {u"BootOrder"}},
      {"next", {"boot", "next", "0002"}, {u"BootNext"}},
      {"next_clear", {"boot", "next", "--clear"}, {u"BootNext"}},
      {"timeout", {"boot", "timeout", "9"}, {u"Timeout"}},
      {"deactivate", {"boot", "deactivate", "0001"}, {u"Boot0001"}},
      {"set_path",
       {"boot", "set-path", "0002", "--path", PathText, "--path", PathText},
       {u"Boot0002"}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Put(varstore::SerializeUBootFile(Records));
    const toolrun::Run R = OnFile(C.Args);
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const auto After = Parsed();
    // The untouched records, in their order, exactly as they were.
    std::vector<UBootVariable> Kept, KeptAfter;
    auto Untouched = [&](const UBootVariable &V) {
      return std::find(C.Changed.begin(), C.Changed.end(), V.Name) == C.Changed.end();
    };
    std::copy_if(Records.begin(), Records.end(), std::back_inserter(Kept), Untouched);
    std::copy_if(After.begin(), After.end(), std::back_inserter(KeptAfter), Untouched);
    ASSERT_EQ(KeptAfter.size(), Kept.size());
    for (std::size_t I = 0; I < Kept.size(); ++I)
      EXPECT_TRUE(Same(KeptAfter[I], Kept[I])) << I;
    // Every record that stays keeps its place; a new one comes last; a
    // record listed as changed is changed.
    std::vector<std::u16string> Order, OrderAfter;
    for (const UBootVariable &V : Records)
      if (std::any_of(After.begin(), After.end(),
                      [&](const UBootVariable &A) { return A.Name == V.Name; }))
        Order.push_back(V.Name);
    for (const UBootVariable &V : After)
      OrderAfter.push_back(V.Name);
    if (OrderAfter.size() > Order.size())
      Order.push_back(OrderAfter.back()); // the one created
    EXPECT_EQ(OrderAfter, Order);
    for (const UBootVariable &V : Records) {
      for (const UBootVariable &A : After) {
        if (A.Name == V.Name && !Untouched(V)) {
          EXPECT_FALSE(Same(A, V)) << "listed as changed but the same";
        }
      }
    }
    EXPECT_EQ(Others(), std::vector<std::string>{});
    // The listing reads the file it wrote.
    const toolrun::Run Listed = OnFile({"boot-entries"});
    EXPECT_EQ(Listed.Exit, 0) << Listed.Err;
  }
}

// Puts the CRC-32 of the content back, so that the damage behind it is met.
void FixCrc(Bytes &B) {
  WriteUnaligned32(B.data() + 20, Crc32(B.data() + 24, B.size() - 24));
}

TEST_F(BootVarStore, DamagedFileRefusedWithItsReasonAndLeftAsItWas) {
  const struct {
    const char *Name;
    std::function<void(Bytes &)> Damage;
    const char *Says;
  } Cases[] = {
      {"bad CRC", [](Bytes &B) { B[40] ^= 0x80; }, "CRC-32 0x"},
      {"truncated", [](Bytes &B) { B.resize(B.size() - 9); }, "(cut short)"},
      {"record past the end",
       [](Bytes &B) {
         WriteUnaligned32(B.data() + 24, 0x8000); // PlatformLang's data size
         FixCrc(B);
       },
       "data bytes run past the end (record at byte 24)"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes Damaged = varstore::SerializeUBootFile(Records);
    C.Damage(Damaged);
    for (const std::vector<std::string> &Args :
         {std::vector<std::string>{"boot", "create", "--label", "New", "--path", PathText},
          std::vector<std::string>{"boot", "timeout", "3"},
          std::vector<std::string>{"boot-entries"}}) {
      Put(Damaged);
      const toolrun::Run R = OnFile(Args);
      EXPECT_EQ(R.Exit, 1) << R.Err;
      EXPECT_NE(R.Err.find("not a usable U-Boot variable file: "), std::string::npos) << R.Err;
      EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
      EXPECT_EQ(Got(), Damaged);
      EXPECT_EQ(Others(), std::vector<std::string>{});
    }
  }
}

TEST_F(BootVarStore, MissingFileRefused) {
  std::filesystem::remove(File);
  const toolrun::Run R = OnFile({"boot", "timeout", "3"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("does not exist"), std::string::npos) << R.Err;
  EXPECT_FALSE(std::filesystem::exists(File));
}

TEST_F(BootVarStore, GrowthPastUBootsRoomRefused) {
  // A vendor variable that leaves less room than one more entry needs.
  std::vector<UBootVariable> Full = Records;
  const std::size_t Room = varstore::UBootWritableFileBytes - varstore::UBootFileSize(Records);
  Full.push_back(Record(u"Filler", Vendor, Bytes(Room - 32 - 14 - 40, 0xEE)));
  ASSERT_LE(varstore::UBootFileSize(Full), varstore::UBootWritableFileBytes);
  Put(varstore::SerializeUBootFile(Full));
  const Bytes Before = Got();
  const toolrun::Run R = OnFile({"boot", "create", "--label", "New", "--path", PathText});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("would grow to"), std::string::npos) << R.Err;
  EXPECT_EQ(Got(), Before);
  // What fits is still written.
  EXPECT_EQ(OnFile({"boot", "timeout", "3"}).Exit, 0);
}

TEST_F(BootVarStore, BusyWhileAnotherHoldsTheLock) {
  const int DirFd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(DirFd, 0);
  ASSERT_EQ(::flock(DirFd, LOCK_EX), 0);
  ::setenv("DEVPATH_LOCK_WAIT", "0.2", 1);
  const toolrun::Run R = OnFile({"boot", "timeout", "3"});
  ::unsetenv("DEVPATH_LOCK_WAIT");
  ::close(DirFd);
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("busy"), std::string::npos) << R.Err;
  EXPECT_EQ(Parsed().back().Data, U16s({5}));
}

TEST_F(BootVarStore, ChoosingBothStoresIsAUsageError) {
  const toolrun::Run R = Devpath({"boot-entries", "--varstore", File, "--efivarfs", Dir.string()});
  EXPECT_EQ(R.Exit, 2) << R.Err;
}

} // namespace
} // namespace devpath_test
