// SPDX-License-Identifier: MIT
// devpath path-of --block --full and --netdev on sysfs trees captured from a
// q35 guest (tests/hwpath/fixtures/q35, made by guest/RunHardwareGuest.py):
// each device gives the path firmware gives it, each device firmware cannot
// name is refused with the reason. The block devices are named by the
// major:minor numbers the guest's /dev listed (dev.list).
#include "tests/support/DiskImages.h"
#include "tests/support/ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string Q35 = NSG_HWPATH_FIXTURES "/q35";

std::map<std::string, std::string> DeviceNumbers(const std::string &Root) {
  std::map<std::string, std::string> Out;
  std::ifstream In(Root + "/dev.list");
  std::string Name, Numbers, Kind;
  while (In >> Name >> Numbers >> Kind)
    if (Kind == "block")
      Out[Name] = Numbers;
  return Out;
}

toolrun::Run PathOf(const std::string &Root, std::vector<std::string> Args) {
  Args.insert(Args.begin(), {"path-of", "--sysfs", Root + "/sys", "--procfs", Root + "/proc"});
  return toolrun::RunProgram(NSG_DEVPATH, Args);
}

struct PathCase {
  const char *Name;
  std::vector<std::string> Args; // after --block MAJ:MIN --full, or alone for --netdev
  const char *Path;
  const char *Note; // a part of the warning, or "" for none
};

class Q35Path : public testing::TestWithParam<PathCase> {};

TEST_P(Q35Path, GivesFirmwarePath) {
  const PathCase &C = GetParam();
  std::vector<std::string> Args = C.Args;
  if (Args.empty()) {
    const auto Numbers = DeviceNumbers(Q35);
    ASSERT_TRUE(Numbers.count(C.Name)) << C.Name << " not in dev.list";
    Args = {"--block", Numbers.at(C.Name), "--full"};
  }
  const toolrun::Run R = PathOf(Q35, Args);
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Out, std::string(C.Path) + "\n");
  if (*C.Note == '\0')
    EXPECT_EQ(R.Err, "");
  else
    EXPECT_NE(R.Err.find(C.Note), std::string::npos) << R.Err;
}

const PathCase Paths[] = {
    {"sda", {}, "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x2,0xFFFF,0x0)", ""},
    {"sdb", {}, "PciRoot(0x0)/Pci(0x5,0x0)/Scsi(0x3,0x0)", ""},
    {"sdc", {}, "PciRoot(0x0)/Pci(0x7,0x0)/USB(0x0,0x0)/USB(0x1,0x0)", ""},
    // This kernel shows no eui for QEMU's namespace; a tree is never asked
    // for it through the controller.
    {"nvme0n1",
     {},
     "PciRoot(0x0)/Pci(0x4,0x0)/NVMe(0x1,00-00-00-00-00-00-00-00)",
     "EUI-64 of namespace 1 on nvme0 could not be read"},
    // A namespace of an NVMe subsystem (a multipath head under
    // /sys/devices/virtual): the path through its controller.
    {"nvme1n1",
     {},
     "PciRoot(0x0)/Pci(0x1C,0x0)/Pci(0x0,0x0)/NVMe(0x2,00-00-00-00-00-00-00-00)",
     "namespace 2 on nvme1"},
    {"vda", {}, "PciRoot(0x0)/Pci(0x6,0x0)", ""},
    // A partition gives its disk's path.
    {"vda1", {}, "PciRoot(0x0)/Pci(0x6,0x0)", ""},
    {"vdb", {}, "PciRoot(0x20)/Pci(0x0,0x0)/Pci(0x0,0x0)", ""},
    {"mmcblk0", {}, "PciRoot(0x0)/Pci(0xA,0x0)/SD(0x0)", ""},
    {"virtio-net",
     {"--netdev", "eth0"},
     "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123402,0x1)/"
     "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
     ""},
    {"e1000",
     {"--netdev", "eth1", "--ipv4"},
     "PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123401,0x1)/"
     "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
     ""},
    {"vlan",
     {"--netdev", "eth0.5"},
     "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123402,0x1)/Vlan(5)/"
     "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,"
     "0.0.0.0)",
     ""},
    {"ipv6",
     {"--netdev", "eth1", "--ipv6"},
     "PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123401,0x1)/IPv6(0000:0000:0000:0000:0000:0000:0000:0000,"
     "0x0,StatefulAutoConfigure,0000:0000:0000:0000:0000:0000:0000:0000,0x0,0000:0000:0000:0000:"
     "0000:0000:0000:0000)",
     ""},
    // The URI kept whole, commas and parentheses too.
    {"http",
     {"--netdev", "eth1", "--uri", "http://192.168.0.1/boot,x(1).efi"},
     "PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123401,0x1)/"
     "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)/"
     "Uri(http://192.168.0.1/boot,x(1).efi)",
     ""},
};
INSTANTIATE_TEST_SUITE_P(Captured, Q35Path, testing::ValuesIn(Paths), [](const auto &I) {
  std::string N = I.param.Name;
  for (char &Ch : N)
    if (!std::isalnum(static_cast<unsigned char>(Ch)))
      Ch = '_';
  return N;
});

// The --block argument as a name in class/block gives what its numbers give.
TEST(Q35Block, NameAndNumbersAgree) {
  const toolrun::Run ByName = PathOf(Q35, {"--block", "/dev/sda", "--full"});
  const toolrun::Run ByNumbers = PathOf(Q35, {"--block", DeviceNumbers(Q35).at("sda"), "--full"});
  EXPECT_EQ(ByName.Exit, 0) << ByName.Err;
  EXPECT_EQ(ByName.Out, ByNumbers.Out);
}

struct RefusalCase {
  const char *Name;
  std::vector<std::string> Args;
  int Exit;
  const char *Message;
};

class Q35Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Q35Refusal, SaysWhy) {
  const RefusalCase &C = GetParam();
  std::vector<std::string> Args = C.Args;
  const auto Numbers = DeviceNumbers(Q35);
  for (std::string &A : Args)
    if (Numbers.count(A))
      A = Numbers.at(A);
  const toolrun::Run R = PathOf(Q35, Args);
  EXPECT_EQ(R.Exit, C.Exit);
  EXPECT_EQ(R.Out, "");
  EXPECT_NE(R.Err.find(C.Message), std::string::npos) << R.Err;
  EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
}

const RefusalCase Refusals[] = {
    {"loop", {"--block", "loop0", "--full"}, 1, "loop0 (7:0) is a loop device"},
    {"md", {"--block", "md0", "--full"}, 1, "md0 (9:0) is an md RAID array"},
    {"loopback", {"--netdev", "lo"}, 1, "lo has no hardware device"},
    {"bridge", {"--netdev", "br0"}, 1, "it is /devices/virtual/net/br0"},
    {"ifb", {"--netdev", "ifb0"}, 1, "it is /devices/virtual/net/ifb0"},
    {"veth", {"--netdev", "veth0"}, 1, "it is /devices/virtual/net/veth0"},
    {"no_interface", {"--netdev", "eth9"}, 1, "no network interface eth9"},
    {"interface_path", {"--netdev", "../net/eth0"}, 1, "no network interface ../net/eth0"},
    {"no_block", {"--block", "250:7", "--full"}, 1, "block device 250:7 is not in sysfs"},
    {"without_full", {"--block", "sda"}, 2, "add --full"},
    {"both", {"--block", "sda", "--full", "--netdev", "eth0"}, 2, "give one of"},
    {"ip_on_block", {"--block", "sda", "--full", "--ipv6"}, 2, "go with --netdev"},
    {"both_ip", {"--netdev", "eth0", "--ipv4", "--ipv6"}, 2, "not both"},
};
INSTANTIATE_TEST_SUITE_P(Captured, Q35Refusal, testing::ValuesIn(Refusals),
                         [](const auto &I) { return std::string(I.param.Name); });

// Trees changed from the captured one where QEMU cannot make the machine:
// each change and what it must give.
class DerivedTree : public testing::Test {
protected:
  void SetUp() override {
    Root =
        fs::temp_directory_path() / ("hwpath-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::copy(Q35, Root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void TearDown() override { fs::remove_all(Root); }
  void Write(const std::string &Path, const std::string &Text) {
    fs::create_directories((Root / Path).parent_path());
    std::ofstream(Root / Path) << Text;
  }
  fs::path Root;
  const std::string Companion = "sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:00";
};

// QEMU gives every q35 root a _UID; firmware reads a missing one as 0.
TEST_F(DerivedTree, RootWithoutUidIsZeroWithNote) {
  fs::remove(Root / Companion / "uid");
  Write("sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:01/uid", "0\n"); // unrelated root
  const toolrun::Run R = PathOf(Root, {"--block", "254:0", "--full"});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Out, "PciRoot(0x0)/Pci(0x6,0x0)\n");
  EXPECT_NE(R.Err.find("has no _UID: written as 0"), std::string::npos) << R.Err;
}

TEST_F(DerivedTree, RootOfOtherKindRefused) {
  Write(Companion + "/hid", "ACPI0016\n");
  const toolrun::Run R = PathOf(Root, {"--block", "254:0", "--full"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("is ACPI device ACPI0016, not a PCI root"), std::string::npos) << R.Err;
}

// A kernel that shows the EUI-64 ("%8ph": bytes in Identify order).
TEST_F(DerivedTree, EuiFromSysfs) {
  Write("sys/devices/pci0000:00/0000:00:04.0/nvme/nvme0/nvme0n1/eui", "01 02 03 04 05 06 07 08\n");
  const toolrun::Run R = PathOf(Root, {"--block", "nvme0n1", "--full"});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Out, "PciRoot(0x0)/Pci(0x4,0x0)/NVMe(0x1,08-07-06-05-04-03-02-01)\n");
  EXPECT_EQ(R.Err, "");
}

// A virtio disk on virtio-mmio (a platform device, no PCI root) and a disk
// below an unknown kind of device under the PCI function.
TEST_F(DerivedTree, UnknownBusesRefused) {
  Write("sys/devices/platform/a000000.virtio_mmio/virtio9/block/vdz/dev", "254:32\n");
  fs::create_symlink("../../devices/platform/a000000.virtio_mmio/virtio9/block/vdz",
                     Root / "sys/dev/block/254:32");
  toolrun::Run R = PathOf(Root, {"--block", "254:32", "--full"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("not below a PCI host bridge (it is under /sys/devices/platform)"),
            std::string::npos)
      << R.Err;
  EXPECT_NE(R.Err.find("give the short form"), std::string::npos) << R.Err;

  Write("sys/devices/pci0000:00/0000:00:06.0/nbd3/block/nbd3/dev", "43:0\n");
  fs::create_symlink("../../devices/pci0000:00/0000:00:06.0/nbd3/block/nbd3",
                     Root / "sys/dev/block/43:0");
  R = PathOf(Root, {"--block", "43:0", "--full"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("hangs from nbd3 below the PCI function"), std::string::npos) << R.Err;
}

} // namespace

namespace {

class ScratchDir : public testing::Test {
protected:
  void SetUp() override {
    Dir =
        fs::temp_directory_path() / ("hwpath-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

// boot create --netdev writes the path path-of --netdev gives; a card it
// refuses leaves the directory as it was.
TEST_F(ScratchDir, BootCreateFromCard) {
  const std::vector<std::string> Card = {"--netdev", "eth1",       "--uri",    "http://h/a,b.efi",
                                         "--sysfs",  Q35 + "/sys", "--procfs", Q35 + "/proc"};
  std::vector<std::string> Create = {"boot", "create", "--efivarfs", Dir.string(), "--label", "L"};
  Create.insert(Create.end(), Card.begin(), Card.end());
  const toolrun::Run Made = toolrun::RunProgram(NSG_DEVPATH, Create);
  ASSERT_EQ(Made.Exit, 0) << Made.Err;
  std::vector<std::string> Path = {"path-of", "--json"};
  Path.insert(Path.end(), Card.begin(), Card.end());
  const toolrun::Run Want = toolrun::RunProgram(NSG_DEVPATH, Path);
  const toolrun::Run Got =
      toolrun::RunProgram(NSG_DEVPATH, {"boot-entries", "--efivarfs", Dir.string(), "--json"});
  ASSERT_EQ(Want.Exit, 0) << Want.Err;
  ASSERT_EQ(Got.Exit, 0) << Got.Err;
  const auto Entries = nlohmann::json::parse(Got.Out)["entries"];
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_EQ(Entries[0]["device_path_hex"], nlohmann::json::parse(Want.Out)["device_path_hex"]);

  const fs::path Empty = Dir / "empty";
  fs::create_directories(Empty);
  const toolrun::Run Refused =
      toolrun::RunProgram(NSG_DEVPATH, {"boot", "create", "--efivarfs", Empty.string(), "--label",
                                        "L", "--netdev", "lo", "--sysfs", Q35 + "/sys"});
  EXPECT_EQ(Refused.Exit, 1);
  EXPECT_NE(Refused.Err.find("lo has no hardware device"), std::string::npos) << Refused.Err;
  EXPECT_TRUE(fs::is_empty(Empty));
}

// --full on an image file: no hardware to name.
TEST_F(ScratchDir, FullOfImageRefused) {
  disk_test::ImageContents S;
  S.Partitions = {{1, 2048, 8192, disk_test::EspType, {}, 0xEF}};
  const std::string Image = (Dir / "disk.img").string();
  disk_test::WriteImage(Image, S);
  const toolrun::Run R = toolrun::RunProgram(
      NSG_DEVPATH, {"path-of", "--disk", Image, "--part", "1", "--no-check-loader", "--full"});
  EXPECT_EQ(R.Exit, 1);
  EXPECT_NE(R.Err.find("--full: " + Image + " is an image file, which has no hardware path"),
            std::string::npos)
      << R.Err;
}

} // namespace
