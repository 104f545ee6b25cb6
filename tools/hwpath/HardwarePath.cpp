// SPDX-License-Identifier: MIT
#include "tools/hwpath/HardwarePath.h"

#include "devicepath/DevicePathNodes.h"
#include "tools/common/FileInput.h"
#include "tools/hwpath/NvmeIdentify.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace hwpath {

namespace {

namespace fs = std::filesystem;

// Prints upper-case digits without padding: 31 gives "0x1F" and 0 gives "0x0". The longest result,
// 18 characters and a terminator, fits the buffer.
std::string Hex(unsigned long long V) {
  char B[24];
  std::snprintf(B, sizeof B, "0x%llX", V);
  return B;
}

// A one-line attribute without its line end, or nothing.
std::optional<std::string> Attribute(const fs::path &P) {
  tool::FileRead R = tool::ReadRegularFile(P.string(), 4096);
  if (!R.Bytes)
    return std::nullopt;
  std::string T(R.Bytes->begin(), R.Bytes->end());
  while (!T.empty() && (T.back() == '\n' || T.back() == ' ' || T.back() == '\0'))
    T.pop_back();
  return T;
}

// Gives nothing for a missing, empty or partly numeric attribute, so callers can tell "no number"
// from 0.
std::optional<unsigned long long> Number(const fs::path &P, int Base = 10) {
  auto T = Attribute(P);
  // Empty text has to be caught here, since strtoull would read it as 0. At most 18 decimal digits
  // stay below 10^18, so the conversion cannot overflow.
  if (!T || T->empty() || T->size() > 18)
    return std::nullopt;
  char *End = nullptr;
  const unsigned long long V = std::strtoull(T->c_str(), &End, Base);
  if (*End != '\0')
    return std::nullopt;
  return V;
}

bool Exists(const fs::path &P) {
  std::error_code Ec;
  // The status is that of the link itself, so a link whose target is gone still counts as present.
  // A failed lookup counts as absent.
  return fs::exists(fs::symlink_status(P, Ec));
}

// Follows all links and needs the target to exist. Error is written only on failure and must not
// be null.
std::optional<fs::path> Resolved(const fs::path &P, std::string *Error) {
  std::error_code Ec;
  fs::path R = fs::canonical(P, Ec);
  if (Ec) {
    *Error = P.string() + ": " + Ec.message();
    return std::nullopt;
  }
  return R;
}

// The trees as absolute paths, so that resolved links compare with them.
Host Absolute(const Host &H) {
  // A tree that cannot be resolved keeps its given path, and the lookups that follow then report
  // what is missing.
  Host A = H;
  std::error_code Ec;
  if (fs::path P = fs::canonical(H.Sys, Ec); !Ec)
    A.Sys = P.string();
  if (fs::path P = fs::canonical(H.Proc, Ec); !Ec)
    A.Proc = P.string();
  return A;
}

const std::string ShortFormAdvice = "give the short form (HD() and the file) instead of --full";

// The directories below <sys>/devices from the top down.
std::vector<std::string> Components(const Host &H, const fs::path &Dir) {
  const fs::path Devices = fs::path(H.Sys) / "devices";
  std::vector<std::string> Out;
  // Works on the text alone, so both paths must already be resolved.
  // <sys>/devices/pci0000:00/0000:00:1f.2 gives "pci0000:00" and "0000:00:1f.2". A path outside
  // the tree starts with "..", which PciPrefix() refuses.
  for (const auto &C : Dir.lexically_relative(Devices))
    Out.push_back(C.string());
  return Out;
}

// PciRoot(UID) from the host bridge's ACPI companion, then Pci(dev,fn) per
// PCI function on the way. Returns how many components were read, or
// nothing (the reason in Error).
std::optional<std::size_t> PciPrefix(const Host &H, const std::vector<std::string> &C,
                                     HardwarePath &Out, std::string *Error) {
  static const std::regex Root("pci([0-9a-f]{4}):([0-9a-f]{2})");
  static const std::regex Function("[0-9a-f]{4}:[0-9a-f]{2}:([0-9a-f]{2})\\.([0-7])");
  std::smatch M;
  // The first component has to be the host bridge itself. Empty C is tested first because C[0] is
  // read right after.
  if (C.empty() || !std::regex_match(C[0], M, Root)) {
    *Error = "the device is not below a PCI host bridge (it is under /sys/devices/" +
             (C.empty() ? std::string() : C[0]) + "), which no firmware path names";
    return std::nullopt;
  }
  const fs::path RootDir = fs::path(H.Sys) / "devices" / C[0];
  const fs::path Companion = RootDir / "firmware_node";
  if (!Exists(Companion)) {
    *Error = "the PCI host bridge " + C[0] + " has no ACPI companion (no firmware_node: a " +
             "device-tree host bridge), so firmware's PciRoot() for it is not known";
    return std::nullopt;
  }
  const auto Hid = Attribute(Companion / "hid");
  if (!Hid || (*Hid != "PNP0A03" && *Hid != "PNP0A08")) {
    *Error = "the host bridge " + C[0] + " is ACPI device " + Hid.value_or("(no hid)") +
             ", not a PCI root (PNP0A03 or PNP0A08)";
    return std::nullopt;
  }
  // No _UID reads as 0. PNP0A08 (PCI Express) is written in PNP0A03's form,
  // as firmware writes its root bridges.
  unsigned long long Uid = 0;
  // A missing uid and an unreadable one differ: the first is written as 0 with a note, the second
  // refuses the path.
  if (Exists(Companion / "uid")) {
    auto U = Number(Companion / "uid");
    if (!U) {
      *Error = "the host bridge " + C[0] + " has a _UID that is not a number (" +
               Attribute(Companion / "uid").value_or("") + ")";
      return std::nullopt;
    }
    Uid = *U;
  } else {
    Out.Notes.push_back("the PCI root " + C[0] + " has no _UID: written as 0");
  }
  Out.Nodes.push_back("PciRoot(" + Hex(Uid) + ")");
  // C[0] was the host bridge, so the count starts at 1. Bridges on the way match as well and get
  // their own Pci() node: "0000:00:1f.2" becomes Pci(0x1F,0x2).
  std::size_t I = 1;
  for (; I < C.size() && std::regex_match(C[I], M, Function); ++I)
    Out.Nodes.push_back("Pci(" + Hex(std::stoul(M[1], nullptr, 16)) + "," +
                        Hex(std::stoul(M[2], nullptr, 16)) + ")");
  // Without this test a bare PciRoot() would pass as a path to a device.
  if (I == 1) {
    *Error = "no PCI function below the host bridge " + C[0];
    return std::nullopt;
  }
  // This is also the index of the first component that is no PCI function, where the callers go
  // on.
  return I;
}

// "H:C:T:L" of a SCSI device directory.
struct ScsiAddress {
  unsigned long Host, Channel, Target, Lun;
};
// Takes the first component at or after From that is four numbers in full. A "target0:0:1"
// directory has only three and a prefix, so it is passed over.
std::optional<ScsiAddress> ScsiOf(const std::vector<std::string> &C, std::size_t From) {
  static const std::regex Hctl("([0-9]+):([0-9]+):([0-9]+):([0-9]+)");
  std::smatch M;
  for (std::size_t I = From; I < C.size(); ++I)
    if (std::regex_match(C[I], M, Hctl))
      return ScsiAddress{std::stoul(M[1]), std::stoul(M[2]), std::stoul(M[3]), std::stoul(M[4])};
  return std::nullopt;
}

// Sata(port, multiplier port or 0xFFFF, LUN), or Ata(channel, drive, LUN)
// when the link is no SATA link.
bool AtaNodes(const fs::path &AtaDir, const std::string &AtaName, const std::vector<std::string> &C,
              std::size_t From, HardwarePath &Out, std::string *Error) {
  auto Port = Number(AtaDir / "ata_port" / AtaName / "port_no");
  auto Scsi = ScsiOf(C, From);
  // Port numbers count from 1 here and from 0 in the node, so a port of 0 would wrap around in the
  // subtraction below.
  if (!Port || *Port == 0 || !Scsi) {
    *Error = "the ATA port " + AtaName + " has no port number or SCSI address in sysfs";
    return false;
  }
  // Cuts "ata" off, so "ata3" gives "3". From here on the name Number hides the function Number()
  // in this scope.
  const std::string Number = AtaName.substr(3);
  // A port multiplier shows links ataN/linkN.P; libata then gives each
  // multiplier port as the SCSI channel.
  bool Multiplier = false;
  std::error_code Ec;
  // The dot after the number marks a multiplier link: "link3.0" matches, plain "link3" does not. A
  // directory that cannot be opened counts as having none.
  for (const auto &E : fs::directory_iterator(AtaDir, Ec))
    if (E.path().filename().string().rfind("link" + Number + ".", 0) == 0)
      Multiplier = true;
  const auto Speed =
      Attribute(AtaDir / ("link" + Number) / "ata_link" / ("link" + Number) / "sata_spd");
  // An unknown speed is taken as a parallel ATA link only if there is no multiplier, whose links
  // show the SATA case by themselves.
  if (Speed && *Speed == "<unknown>" && !Multiplier) {
    Out.Nodes.push_back("Ata(" + Hex(*Port - 1) + "," + Hex(Scsi->Target) + "," + Hex(Scsi->Lun) +
                        ")");
    return true;
  }
  // With port_no 1, no multiplier and LUN 0 this gives Sata(0x0,0xFFFF,0x0).
  Out.Nodes.push_back("Sata(" + Hex(*Port - 1) + "," +
                      (Multiplier ? Hex(Scsi->Channel) : "0xFFFF") + "," + Hex(Scsi->Lun) + ")");
  return true;
}

// USB(port,interface) per hop from the topology name "1-2.3:1.0": ports
// count from 1 in Linux and from 0 in firmware; hubs on the way are their
// interface 0.
bool UsbNodes(const fs::path &Dir, const std::vector<std::string> &C, std::size_t From,
              HardwarePath &Out, std::string *Error) {
  static const std::regex Interface("([0-9]+)-([0-9.]+):([0-9]+)\\.([0-9]+)");
  std::smatch M;
  std::size_t I = From;
  // Looks for the first USB interface, a name with a colon in it. Hub and device directories such
  // as "1-2" have none and are skipped, as their ports are repeated in the interface's name.
  while (I < C.size() && !std::regex_match(C[I], M, Interface))
    ++I;
  if (I == C.size()) {
    *Error = "no USB interface on the way to the device";
    return false;
  }
  // For "1-2.3:1.0" these are bus "1", ports "2.3" and interface "0". The number before the last
  // dot is the configuration, which the node does not carry.
  const std::string Bus = M[1], Ports = M[2], Iface = M[4];
  fs::path RootHub = Dir;
  for (std::size_t K = From; K < C.size() && C[K] != "usb" + Bus; ++K)
    RootHub /= C[K];
  RootHub /= "usb" + Bus;
  // The speed is in Mbit/s, so 5000 is where SuperSpeed begins. A root hub with no readable speed
  // is let through.
  if (auto Speed = Number(RootHub / "speed"); Speed && *Speed >= 5000) {
    *Error = "the device is on a SuperSpeed root hub (usb" + Bus + "), whose ports firmware " +
             "numbers after the controller's other ports; that numbering is not in sysfs";
    return false;
  }
  std::size_t At = 0;
  std::vector<unsigned long> Hops;
  // "2.3" gives the hops 2 and 3. After the last one At is one past the size, which ends the loop.
  while (At <= Ports.size()) {
    std::size_t Dot = Ports.find('.', At);
    if (Dot == std::string::npos)
      Dot = Ports.size();
    Hops.push_back(std::stoul(Ports.substr(At, Dot - At)));
    At = Dot + 1;
  }
  for (std::size_t K = 0; K < Hops.size(); ++K) {
    // Ports are lowered by one below, so a 0 would wrap around to a huge number.
    if (Hops[K] == 0) {
      *Error = "USB port 0 in " + C[I];
      return false;
    }
    // Only the last hop is the device and gets its real interface: "1-2.3:1.0" becomes
    // USB(0x1,0x0)/USB(0x2,0x0).
    Out.Nodes.push_back("USB(" + Hex(Hops[K] - 1) + "," +
                        (K + 1 == Hops.size() ? Hex(std::stoul(Iface)) : "0x0") + ")");
  }
  return true;
}

// NVMe(NSID,EUI-64): the EUI-64 from sysfs, else from the controller's
// Identify Namespace data, else zero with a note.
bool NvmeNode(const Host &H, const fs::path &Namespace, const std::string &Controller,
              HardwarePath &Out, std::string *Error) {
  // The namespace identifier is required, unlike the EUI-64, which may fall back to zero.
  auto Nsid = Number(Namespace / "nsid");
  if (!Nsid) {
    *Error = Namespace.string() + " gives no namespace identifier (nsid)";
    return false;
  }
  // Starts as zeros, which is what gets written if neither source gives a value.
  std::array<std::uint8_t, 8> Eui{};
  std::string Why;
  bool Found = false;
  // If sysfs has the attribute but its text is malformed, the controller is not asked: the value
  // stays zero and the note quotes the text.
  if (auto Text = Attribute(Namespace / "eui")) {
    std::string Digits;
    for (char Ch : *Text)
      if (Ch != ' ')
        Digits += Ch;
    // Exactly 16 hex digits once the spaces are gone, so the two-digit conversions below can
    // neither throw nor run past the end.
    if (Digits.size() == 16 &&
        Digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      for (std::size_t I = 0; I < 8; ++I)
        Eui[I] = static_cast<std::uint8_t>(std::stoul(Digits.substr(2 * I, 2), nullptr, 16));
      Found = true;
    } else {
      Why = "sysfs gives the EUI-64 as '" + *Text + "'";
    }
  } else if (H.AskDevices) {
    auto Read = IdentifyNamespaceEui(H, Controller, static_cast<std::uint32_t>(*Nsid), &Why);
    if (Read) {
      Eui = *Read;
      Found = true;
    }
  } else {
    Why = "sysfs has no eui and the controller is not asked for a sysfs tree";
  }
  if (!Found)
    Out.Notes.push_back("the EUI-64 of namespace " + std::to_string(*Nsid) + " on " + Controller +
                        " could not be read (" + Why + "): written as zero");
  // The text writes the last stored byte first (the Identify data's order
  // is the stored order).
  std::string Text;
  // Stored bytes 01 02 03 04 05 06 07 08 are written as 08-07-06-05-04-03-02-01.
  for (int I = 7; I >= 0; --I) {
    char B[4];
    std::snprintf(B, sizeof B, "%02x", Eui[I]);
    Text += B;
    if (I != 0)
      Text += '-';
  }
  Out.Nodes.push_back("NVMe(" + Hex(*Nsid) + "," + Text + ")");
  return true;
}

// The nodes below the PCI function the disk hangs from.
bool StorageNodes(const Host &H, const fs::path &Disk, const std::vector<std::string> &C,
                  std::size_t From, HardwarePath &Out, std::string *Error) {
  // Rebuilds the directory of the last PCI function from the components before From. It differs
  // from Disk's own parents when an NVMe namespace is reached through its subsystem.
  fs::path Dir = fs::path(H.Sys) / "devices";
  for (std::size_t I = 0; I < From; ++I)
    Dir /= C[I];
  if (From == C.size()) {
    *Error = "the disk is a PCI function itself";
    return false;
  }
  // The name of the first directory below the PCI function decides the bus. Each branch either
  // returns or falls to the refusal at the end.
  const std::string &Next = C[From];
  static const std::regex Virtio("virtio[0-9]+"), Ata("ata[0-9]+"), Usb("usb[0-9]+"),
      Host_("host[0-9]+");
  if (std::regex_match(Next, Virtio)) {
    if (From + 1 < C.size() && C[From + 1] == "block")
      return true; // virtio-blk: the PCI path alone, as firmware's virtio driver gives it
    // For virtio-scsi, "0:0:1:0" is target 1 and LUN 0 and gives Scsi(0x1,0x0). Host and channel
    // have no place in the node.
    if (auto S = ScsiOf(C, From)) {
      Out.Nodes.push_back("Scsi(" + Hex(S->Target) + "," + Hex(S->Lun) + ")");
      return true;
    }
  } else if (Next == "nvme" && From + 2 < C.size()) {
    // C[From + 1] is the controller, such as "nvme0". The size test above keeps that index valid.
    return NvmeNode(H, Disk, C[From + 1], Out, Error);
  } else if (std::regex_match(Next, Ata)) {
    return AtaNodes(Dir / Next, Next, C, From, Out, Error);
  } else if (std::regex_match(Next, Usb)) {
    return UsbNodes(Dir, C, From, Out, Error);
  } else if (Next == "mmc_host" && From + 2 < C.size()) {
    // eMMC(slot) or SD(slot): the slot is the host's place among the PCI
    // function's MMC hosts.
    std::vector<std::string> Hosts;
    std::error_code Ec;
    for (const auto &E : fs::directory_iterator(Dir / "mmc_host", Ec))
      Hosts.push_back(E.path().filename().string());
    // Directory order is not fixed, so the names are sorted to give the same slot on each run.
    // With mmc0 and mmc1 present, a card on mmc1 gets slot 1.
    std::sort(Hosts.begin(), Hosts.end());
    const auto Slot = std::find(Hosts.begin(), Hosts.end(), C[From + 1]) - Hosts.begin();
    const auto Type = Attribute(Dir / "mmc_host" / C[From + 1] / C[From + 2] / "type");
    if (Type && (*Type == "SD" || *Type == "MMC")) {
      Out.Nodes.push_back((*Type == "SD" ? "SD(" : "eMMC(") + Hex(Slot) + ")");
      return true;
    }
    *Error = "the MMC card " + C[From + 2] + " is of type " + Type.value_or("(none)") +
             ", neither SD nor MMC";
    return false;
  } else if (std::regex_match(Next, Host_)) {
    // SAS disks also have an H:C:T:L address, so they must be refused before ScsiOf() would turn
    // it into a plain Scsi() node.
    for (std::size_t I = From; I < C.size(); ++I)
      if (C[I].rfind("port-", 0) == 0 || C[I].rfind("end_device-", 0) == 0) {
        *Error = "the disk is on a SAS transport (" + C[I] + "), whose SAS() node is not " +
                 "derived here";
        return false;
      }
    if (auto S = ScsiOf(C, From)) {
      Out.Nodes.push_back("Scsi(" + Hex(S->Target) + "," + Hex(S->Lun) + ")");
      return true;
    }
  }
  *Error = "the disk hangs from " + Next + " below the PCI function, a bus firmware paths are " +
           "not derived for";
  return false;
}

} // namespace

std::string HardwarePath::Text() const {
  std::string T;
  for (const std::string &N : Nodes)
    T += (T.empty() ? "" : "/") + N;
  return T;
}

// On success only Value is set; on refusal Value stays empty and Error says why. Nodes are
// gathered in a local path first, so a half-built one never reaches the caller.
Result<HardwarePath> BlockDevicePath(const Host &Given, unsigned Major, unsigned Minor) {
  const Host H = Absolute(Given);
  Result<HardwarePath> R;
  const std::string Numbers = std::to_string(Major) + ":" + std::to_string(Minor);
  auto Dir = Resolved(fs::path(H.Sys) / "dev" / "block" / Numbers, &R.Error);
  if (!Dir) {
    R.Error = "block device " + Numbers + " is not in sysfs (" + R.Error + ")";
    return R;
  }
  // A partition's directory lies inside its disk's. The step up has to come first, because the
  // loop, md and dm checks and the storage attributes belong to the disk.
  if (Exists(*Dir / "partition"))
    Dir = Dir->parent_path();
  const std::string Name = Dir->filename().string();
  // Sets the error in R and returns a copy of it, so each use must be returned by the caller to
  // stop the search.
  auto Refuse = [&](const std::string &What) {
    R.Error = Name + " (" + Numbers + ") " + What + ": " + ShortFormAdvice;
    return R;
  };
  constexpr unsigned LoopMajor = 7; // a loop device with no file attached has no loop/
  if (Exists(*Dir / "loop") || Major == LoopMajor)
    return Refuse("is a loop device, backed by a file, not hardware firmware can name");
  if (Exists(*Dir / "md"))
    return Refuse("is an md RAID array, which firmware does not read");
  if (Exists(*Dir / "dm"))
    return Refuse("is a device-mapper volume (LVM, dm-crypt), which firmware does not read");
  std::vector<std::string> C = Components(H, *Dir);
  HardwarePath Out;
  // Stays at the disk's own directory even if C is replaced below, because nsid and eui are read
  // from there.
  fs::path Namespace = *Dir;
  std::string Controller;
  if (C.size() >= 4 && C[0] == "virtual" && C[1] == "nvme-subsystem") {
    // A namespace shared through an NVMe subsystem: the path of a controller
    // of the subsystem (the first by name; the others are noted).
    std::vector<std::string> Controllers;
    std::error_code Ec;
    static const std::regex Ctrl("nvme[0-9]+");
    // The pattern has to match the whole name, so namespaces such as "nvme0n1" are left out, and
    // only links count as controllers.
    for (const auto &E : fs::directory_iterator(Dir->parent_path(), Ec))
      if (std::regex_match(E.path().filename().string(), Ctrl) && fs::is_symlink(E.path(), Ec))
        Controllers.push_back(E.path().filename().string());
    std::sort(Controllers.begin(), Controllers.end());
    if (Controllers.empty())
      return Refuse("is a namespace of NVMe subsystem " + C[2] + " with no controller in sysfs");
    auto CtrlDir = Resolved(Dir->parent_path() / Controllers[0], &R.Error);
    if (!CtrlDir)
      return R;
    for (std::size_t I = 1; I < Controllers.size(); ++I)
      Out.Notes.push_back("namespace " + Name + " is also reached through controller " +
                          Controllers[I] + "; the path is through " + Controllers[0]);
    C = Components(H, *CtrlDir);
    // Puts the namespace back below its controller, so C looks like that of an unshared one:
    // "nvme", "nvme0", "nvme0n1". StorageNodes() needs those three components.
    C.push_back(Name);
  } else if (!C.empty() && C[0] == "virtual") {
    return Refuse("is a virtual device (" + Dir->string().substr(H.Sys.size()) +
                  "), not on a bus firmware can name");
  }
  // Must run before StorageNodes(): it writes the leading nodes into Out and tells where the
  // storage part of C begins.
  auto Read = PciPrefix(H, C, Out, &R.Error);
  if (!Read) {
    R.Error = Name + ": " + R.Error + "; " + ShortFormAdvice;
    return R;
  }
  if (!StorageNodes(H, Namespace, C, *Read, Out, &R.Error)) {
    R.Error = Name + ": " + R.Error + "; " + ShortFormAdvice;
    return R;
  }
  R.Value = std::move(Out);
  return R;
}

// Finds the card's PCI function and adds the MAC, optional Vlan and IP nodes in that order. Any
// failure leaves Value empty with the reason in Error.
Result<HardwarePath> NetworkPath(const Host &Given, const std::string &Interface, IpVersion Ip) {
  const Host H = Absolute(Given);
  Result<HardwarePath> R;
  const fs::path Class = fs::path(H.Sys) / "class" / "net";
  // The name becomes part of a path, so a slash, "." or ".." would lead out of the interface's own
  // directory, and an empty name would mean the class directory itself.
  if (Interface.empty() || Interface.find('/') != std::string::npos || Interface == "." ||
      Interface == ".." || !Exists(Class / Interface)) {
    R.Error = "no network interface " + Interface + " (" + (Class / Interface).string() + ")";
    return R;
  }
  fs::path Card = Class / Interface;
  std::optional<unsigned long long> Vlan;
  // A card has a "device" link. An interface without one is accepted only as a VLAN on top of a
  // card.
  if (!Exists(Card / "device")) {
    // A VLAN interface: the card below it and the VLAN's identifier.
    std::error_code Ec;
    std::vector<fs::path> Lower;
    for (const auto &E : fs::directory_iterator(Card, Ec))
      if (E.path().filename().string().rfind("lower_", 0) == 0)
        Lower.push_back(E.path());
    auto Config = Attribute(fs::path(H.Proc) / "net" / "vlan" / Interface);
    // Both are needed: exactly one interface below, and a VLAN entry in procfs. A bridge or bond
    // has no such entry and is refused below.
    if (Lower.size() == 1 && Config) {
      static const std::regex Vid("VID: ([0-9]+)");
      std::smatch M;
      if (std::regex_search(*Config, M, Vid))
        Vlan = std::stoull(M[1]);
    }
    // Vlan is set only when Lower holds one entry, so testing it first keeps Lower[0] valid. A
    // VLAN over another virtual interface is refused too, as its lower one has no device link.
    if (!Vlan || !Exists(Lower[0] / "device")) {
      auto Where = Resolved(Card, &R.Error);
      R.Error = Interface + " has no hardware device (sysfs gives it no device link" +
                (Where ? "; it is " + Where->string().substr(H.Sys.size()) : std::string()) +
                ": a loopback, ifb, bridge, veth or other virtual interface), so no firmware " +
                "can boot from it";
      return R;
    }
    // From here on the path, address and type are those of the card. The VLAN adds only its own
    // node.
    Card = Lower[0];
  }
  auto Dev = Resolved(Card / "device", &R.Error);
  if (!Dev)
    return R;
  // The card's PCI function: the device itself, or (virtio) its parent.
  fs::path Pci = *Dev;
  static const std::regex Virtio("virtio[0-9]+");
  // A virtio card's device link leads to "virtio0" or the like, one level below the PCI function.
  if (std::regex_match(Pci.filename().string(), Virtio))
    Pci = Pci.parent_path();
  HardwarePath Out;
  std::vector<std::string> C = Components(H, Pci);
  auto Read = PciPrefix(H, C, Out, &R.Error);
  if (!Read) {
    R.Error = Interface + ": " + R.Error;
    return R;
  }
  // Every component must have been a PCI node. One left over means another bus in between, as with
  // a USB network adapter.
  if (*Read != C.size()) {
    R.Error = Interface + ": the card is " + C[*Read] + " below a PCI function, a bus firmware " +
              "paths are not derived for";
    return R;
  }
  auto Address = Attribute(Card / "address");
  auto Type = Number(Card / "type");
  // The interface type is a single byte in the MAC node, so a larger number cannot be written.
  if (!Address || !Type || *Type > 0xFF) {
    R.Error = Interface + ": sysfs gives no address or type";
    return R;
  }
  std::string Mac;
  // The node text has no separators: "00:1a:2b" becomes "001a2b".
  for (char Ch : *Address)
    if (Ch != ':')
      Mac += Ch;
  Out.Nodes.push_back("MAC(" + Mac + "," + Hex(*Type) + ")");
  if (Vlan)
    Out.Nodes.push_back("Vlan(" + Hex(*Vlan) + ")");
  // Addresses are left as zero because DHCP supplies them at boot.
  Out.Nodes.push_back(Ip == IpVersion::V4 ? "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)"
                                          : "IPv6(::,0x0,StatefulAutoConfigure,::,0x0,::)");
  R.Value = std::move(Out);
  return R;
}

std::optional<std::vector<std::uint8_t>> UriNode(const std::string &Url) {
  // The node's length field has 16 bits and counts the header as well, so the URL may take only
  // what the header leaves.
  if (Url.size() > 0xFFFF - NodeHeaderSize)
    return std::nullopt;
  std::vector<std::uint8_t> N(NodeHeaderSize + Url.size());
  N[0] = MESSAGING_DEVICE_PATH;
  N[1] = MSG_URI_DP;
  // The length covers header and URL together. No terminator is added, so this field alone marks
  // where the URL ends.
  WriteUnaligned16(&N[2], static_cast<UINT16>(N.size()));
  std::copy(Url.begin(), Url.end(), N.begin() + NodeHeaderSize);
  return N;
}

} // namespace hwpath
