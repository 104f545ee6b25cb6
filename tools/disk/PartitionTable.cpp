// SPDX-License-Identifier: MIT
#include "tools/disk/PartitionTable.h"

#include "base/ByteOrder.h"
#include "base/Crc32.h"
#include "base/GuidField.h"
#include "tools/common/GuidText.h"

#include <blkid/blkid.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace disk {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The MBR: 446 bytes of boot code with the disk signature at 440, four
// 16-byte entries, the boot signature 55 AA.
constexpr std::size_t MbrSize = 512;
constexpr std::size_t MbrDiskSignature = 440;
constexpr std::size_t MbrEntries = 446;
constexpr std::size_t MbrEntrySize = 16;
constexpr std::uint32_t MbrPrimaryCount = 4;
constexpr std::size_t MbrEntryType = 4;
constexpr std::size_t MbrEntryStart = 8;
constexpr std::size_t MbrEntryCount = 12;
constexpr std::uint8_t ProtectiveType = 0xEE;
// Entries of these types contain logical partitions; Checked refuses them when one is asked for.
constexpr std::uint8_t ExtendedTypes[] = {0x05, 0x0F, 0x85};

// The GPT header, at logical block 1 and (the backup) at the last block.
constexpr char GptSignature[] = "EFI PART";
// The last field read, the entry array CRC at 88, is 4 bytes long, so 92 bytes cover all the
// fields used here.
constexpr std::size_t GptHeaderMinSize = 92;
constexpr std::size_t GptHeaderSizeField = 12;
constexpr std::size_t GptHeaderCrcField = 16;
constexpr std::size_t GptMyLba = 24;
constexpr std::size_t GptAlternateLba = 32;
constexpr std::size_t GptFirstUsable = 40;
constexpr std::size_t GptLastUsable = 48;
constexpr std::size_t GptEntryLba = 72;
constexpr std::size_t GptEntryCountField = 80;
constexpr std::size_t GptEntrySizeField = 84;
constexpr std::size_t GptEntryCrcField = 88;
// Each entry: type GUID, unique GUID, first and last LBA (inclusive).
constexpr std::size_t GptEntryType = 0;
constexpr std::size_t GptEntryUnique = 16;
constexpr std::size_t GptEntryFirst = 32;
constexpr std::size_t GptEntryLast = 40;
constexpr std::size_t GptEntryMinSize = 128;
// Far above any real table (128 entries of 128 bytes is 16 KiB), so a
// damaged count cannot make the reader take the whole disk.
constexpr std::uint64_t GptEntryArrayLimit = 1u << 20;

// One form for both table kinds: the GPT's inclusive last block is turned into a count, while an
// MBR entry stores a count already.
struct Entry {
  std::uint32_t Number = 0;
  std::uint64_t First = 0, Count = 0; // logical blocks
  EFI_GUID Type{}, Unique{};
  std::uint8_t MbrType = 0;
  // The last block is inclusive: First 2048 with Count 1024 gives 3071. ExamineMbr leaves out
  // entries with a Count of 0, for which First + Count - 1 would lie before the start.
  std::uint64_t Last() const { return First + Count - 1; }
};

struct Table {
  TableFormat Format = TableFormat::Gpt;
  std::vector<Entry> Entries; // the used ones
  std::uint64_t FirstUsable = 0, LastUsable = 0;
  std::uint32_t MbrSignature = 0;
  std::uint32_t Slots = 0; // how many entries the table has room for
};

bool IsZero(const EFI_GUID &G) {
  EFI_GUID Zero{};
  return std::memcmp(&G, &Zero, sizeof G) == 0;
}

bool SameGuid(const EFI_GUID &A, const EFI_GUID &B) {
  return std::memcmp(&A, &B, sizeof A) == 0;
}

std::string Lba(std::uint64_t First, std::uint64_t Last) {
  return "blocks " + std::to_string(First) + " to " + std::to_string(Last);
}

// Fault decides whether the rest may be used: a header that fails a late check already has some of
// its fields filled in.
struct Header {
  bool Signed = false; // "EFI PART" is there
  std::string Fault;   // empty when the header and its entry array are whole
  std::uint64_t Alternate = 0, FirstUsable = 0, LastUsable = 0, EntryLba = 0;
  std::uint32_t Count = 0, EntrySize = 0;
  Bytes Entries;
};

// Reads and checks the header at block At, for the primary and the backup alike. The checks are
// ordered so that each one makes the next possible: the size bounds the CRC, the CRC vouches for
// the fields, and the fields bound the read of the entry array.
Header ReadHeader(const DiskFile &Disk, std::uint64_t At) {
  Header H;
  Bytes B;
  std::string Error;
  const std::uint32_t Block = Disk.BlockSize();
  // Comparing At with the block count first means the byte offset is computed only for a block
  // within the disk.
  if (At >= Disk.Blocks() || !Disk.ReadAt(At * Block, Block, &B, &Error)) {
    H.Fault = "no block " + std::to_string(At);
    return H;
  }
  H.Signed = std::memcmp(B.data(), GptSignature, 8) == 0;
  if (!H.Signed) {
    H.Fault = "no GPT header signature";
    return H;
  }
  // The upper limit matters for memory as well: B holds one block, and the CRC below runs over
  // Size bytes of it.
  const std::uint32_t Size = ReadUnaligned32(&B[GptHeaderSizeField]);
  if (Size < GptHeaderMinSize || Size > Block) {
    H.Fault = "header size " + std::to_string(Size) + " is not within 92 to the block size";
    return H;
  }
  const std::uint32_t Stored = ReadUnaligned32(&B[GptHeaderCrcField]);
  // The header's CRC is defined with its own field set to zero, so the stored value is saved first
  // and the field cleared in the buffer.
  WriteUnaligned32(&B[GptHeaderCrcField], 0);
  if (Crc32(B.data(), Size) != Stored) {
    H.Fault = "header CRC is wrong";
    return H;
  }
  // A header names the block it was written for, so a primary header copied unchanged to the last
  // block has a correct CRC but fails here.
  if (ReadUnaligned64(&B[GptMyLba]) != At) {
    H.Fault = "header says it is at block " + std::to_string(ReadUnaligned64(&B[GptMyLba]));
    return H;
  }
  H.Alternate = ReadUnaligned64(&B[GptAlternateLba]);
  H.FirstUsable = ReadUnaligned64(&B[GptFirstUsable]);
  H.LastUsable = ReadUnaligned64(&B[GptLastUsable]);
  H.EntryLba = ReadUnaligned64(&B[GptEntryLba]);
  H.Count = ReadUnaligned32(&B[GptEntryCountField]);
  H.EntrySize = ReadUnaligned32(&B[GptEntrySizeField]);
  const std::uint32_t EntryCrc = ReadUnaligned32(&B[GptEntryCrcField]);
  // With at least 128 bytes for each entry, all the entry fields, which end at byte 48, lie inside
  // the entry's own slot.
  if (H.EntrySize < GptEntryMinSize || H.EntrySize % GptEntryMinSize != 0) {
    H.Fault = "entry size " + std::to_string(H.EntrySize) + " is not a multiple of 128";
    return H;
  }
  // Widened to 64 bits before multiplying, so two large 32-bit values cannot wrap round to a small
  // size; 128 entries of 128 bytes give 16384.
  const std::uint64_t ArrayBytes = std::uint64_t{H.Count} * H.EntrySize;
  if (ArrayBytes > GptEntryArrayLimit) {
    H.Fault = std::to_string(H.Count) + " entries are more than a GPT holds";
    return H;
  }
  // EntryLba is compared first because the unsigned subtraction after it would wrap for a start
  // beyond the disk.
  if (H.EntryLba > Disk.Blocks() ||
      ArrayBytes > (Disk.Blocks() - H.EntryLba) * std::uint64_t{Block}) {
    H.Fault = "its entry array (at block " + std::to_string(H.EntryLba) +
              ") runs past the end of the disk";
    return H;
  }
  if (!Disk.ReadAt(H.EntryLba * Block, ArrayBytes, &H.Entries, &Error)) {
    H.Fault = Error;
    return H;
  }
  // The CRC covers the whole array, unused slots included, so it is checked over all the bytes
  // that were read.
  if (Crc32(H.Entries.data(), H.Entries.size()) != EntryCrc) {
    H.Fault = "entry array CRC is wrong";
    return H;
  }
  return H;
}

// Builds a Table from the primary GPT only. The backup is read just to tell a repairable disk from
// one without a usable GPT, and both cases end in an error.
std::optional<Table> ExamineGpt(const DiskFile &Disk, bool Protective, std::string *Error) {
  const std::string &Name = Disk.Path();
  Header Primary = ReadHeader(Disk, 1);
  if (!Protective) {
    *Error = Name + " has a GPT header but no protective MBR (an MBR entry of type 0xEE): " +
             "firmware does not take the GPT without it";
    return std::nullopt;
  }
  if (!Primary.Fault.empty()) {
    const std::uint64_t Last = Disk.Blocks() == 0 ? 0 : Disk.Blocks() - 1;
    const Header Backup = ReadHeader(Disk, Last);
    if (Backup.Fault.empty()) {
      *Error = "the primary GPT of " + Name + " is damaged (" + Primary.Fault +
               "), the backup at block " + std::to_string(Last) +
               " is intact: repair the table (for instance with sgdisk or fdisk) before "
               "making a boot entry for it";
    } else {
      *Error = "no usable GPT on " + Name + ": the primary (block 1): " + Primary.Fault +
               "; the backup (block " + std::to_string(Last) + "): " + Backup.Fault;
      // A table written for the other sector size.
      const std::uint32_t Other = Disk.BlockSize() == 512 ? 4096 : 512;
      // The header is at block 1, so its byte offset equals the sector size: a table written for
      // 4096-byte sectors has it at byte 4096 even when the image is read with 512. The hint is
      // given for images, not for devices.
      Bytes B;
      std::string Ignored;
      if (!Disk.IsDevice() && Disk.ReadAt(Other, 8, &B, &Ignored) &&
          std::memcmp(B.data(), GptSignature, 8) == 0)
        *Error += " (a GPT header is at byte " + std::to_string(Other) + ": try --sector-size " +
                  std::to_string(Other) + ")";
    }
    return std::nullopt;
  }
  // Both values are block indexes, so the larger plus one is the size the table expects: an
  // alternate header at block 2047 means 2048 blocks, and an image of 1000 blocks is refused.
  if (Primary.Alternate >= Disk.Blocks() || Primary.LastUsable >= Disk.Blocks()) {
    *Error = Name + " holds " + std::to_string(Disk.Blocks()) + " blocks of " +
             std::to_string(Disk.BlockSize()) + " bytes, but its GPT describes a disk of " +
             std::to_string(std::max(Primary.Alternate, Primary.LastUsable) + 1) +
             " blocks: the image is cut short (or its sector size is not " +
             std::to_string(Disk.BlockSize()) + ")";
    return std::nullopt;
  }
  Table T;
  T.Format = TableFormat::Gpt;
  T.FirstUsable = Primary.FirstUsable;
  T.LastUsable = Primary.LastUsable;
  T.Slots = Primary.Count;
  for (std::uint32_t I = 0; I < Primary.Count; ++I) {
    // The step is the entry size from the header, not 128, as a table may use larger entries.
    const std::uint8_t *E = &Primary.Entries[std::size_t{I} * Primary.EntrySize];
    Entry P;
    // The number is the slot's position counted from 1, and unused slots still count: with only
    // slots 1 and 3 in use, the partitions are 1 and 3.
    P.Number = I + 1;
    P.Type = ReadGuid(E + GptEntryType);
    // A type GUID of all zeros marks an unused slot; its other fields are not looked at.
    if (IsZero(P.Type))
      continue;
    P.Unique = ReadGuid(E + GptEntryUnique);
    P.First = ReadUnaligned64(E + GptEntryFirst);
    const std::uint64_t LastLba = ReadUnaligned64(E + GptEntryLast);
    // Checked before the subtraction below, which is unsigned and would turn a reversed range into
    // a huge count.
    if (LastLba < P.First) {
      *Error = "partition " + std::to_string(P.Number) + " of " + Name + " ends (block " +
               std::to_string(LastLba) + ") before it starts (block " + std::to_string(P.First) +
               ")";
      return std::nullopt;
    }
    // Both ends belong to the partition, so blocks 2048 to 4095 are 2048 blocks.
    P.Count = LastLba - P.First + 1;
    T.Entries.push_back(P);
  }
  return T;
}

std::optional<Table> ExamineMbr(const DiskFile &Disk, const Bytes &Mbr, std::string *Error) {
  (void)Error;
  Table T;
  T.Format = TableFormat::Mbr;
  T.MbrSignature = ReadUnaligned32(&Mbr[MbrDiskSignature]);
  // An MBR has no usable range of its own, so one is made up: everything after block 0, which
  // holds the MBR, up to the last block of the disk.
  T.FirstUsable = 1;
  T.LastUsable = Disk.Blocks() == 0 ? 0 : Disk.Blocks() - 1;
  T.Slots = MbrPrimaryCount;
  for (std::uint32_t I = 0; I < MbrPrimaryCount; ++I) {
    const std::uint8_t *E = &Mbr[MbrEntries + I * MbrEntrySize];
    Entry P;
    P.Number = I + 1;
    P.MbrType = E[MbrEntryType];
    P.First = ReadUnaligned32(E + MbrEntryStart);
    P.Count = ReadUnaligned32(E + MbrEntryCount);
    // An entry with type 0 or no blocks is an unused slot. The others keep their slot number even
    // when there are gaps.
    if (P.MbrType != 0 && P.Count != 0)
      T.Entries.push_back(P);
  }
  return T;
}

// Decides which kind of table the disk has. Any sign of a GPT goes to ExamineGpt, even without a
// protective MBR, so that such a disk gets that function's precise error and is not read as a
// plain MBR.
std::optional<Table> ExamineTable(const DiskFile &Disk, std::string *Error) {
  Bytes Mbr;
  if (!Disk.ReadAt(0, MbrSize, &Mbr, Error)) {
    *Error = Disk.Path() + " is too short to hold a partition table (" +
             std::to_string(Disk.Bytes()) + " bytes)";
    return std::nullopt;
  }
  const bool Signed = Mbr[510] == 0x55 && Mbr[511] == 0xAA;
  bool Protective = false;
  for (std::uint32_t I = 0; I < MbrPrimaryCount; ++I)
    Protective = Protective || Mbr[MbrEntries + I * MbrEntrySize + MbrEntryType] == ProtectiveType;
  // A type byte of 0xEE counts only in a sector that ends in 55 AA; otherwise it may be just any
  // data.
  Protective = Protective && Signed;
  Bytes Second;
  // A failed read of block 1 only means that no GPT is there, so its message must not reach the
  // caller's Error.
  std::string Ignored;
  const bool GptThere = Disk.ReadAt(Disk.BlockSize(), 8, &Second, &Ignored) &&
                        std::memcmp(Second.data(), GptSignature, 8) == 0;
  if (Protective || GptThere)
    return ExamineGpt(Disk, Protective, Error);
  if (Signed)
    return ExamineMbr(Disk, Mbr, Error);
  *Error = "no partition table on " + Disk.Path() + " (neither a GPT nor an MBR)";
  return std::nullopt;
}

// What libblkid makes of the same disk: its partitions of the top-level
// table, start and size in bytes.
struct Listed {
  int Number;
  std::uint64_t StartByte, SizeBytes;
  std::string Uuid, TypeString;
  int Type;
};

// Holds copies of the strings, because those libblkid returns belong to the probe, which is freed
// when ListWithBlkid returns.
struct BlkidList {
  std::string TableType, TableId;
  std::vector<Listed> Partitions;
};

std::optional<BlkidList> ListWithBlkid(const DiskFile &Disk, std::string *Error) {
  std::unique_ptr<blkid_struct_probe, void (*)(blkid_probe)> Probe(blkid_new_probe(),
                                                                   blkid_free_probe);
  if (!Probe || blkid_probe_set_device(Probe.get(), Disk.Descriptor(), 0,
                                       static_cast<blkid_loff_t>(Disk.Bytes())) != 0) {
    *Error = "libblkid cannot read " + Disk.Path();
    return std::nullopt;
  }
  // The sector size decides where libblkid looks for the GPT header, so it is set before the
  // partitions are read.
  blkid_probe_set_sectorsize(Probe.get(), Disk.BlockSize());
  blkid_probe_enable_superblocks(Probe.get(), 0);
  blkid_probe_enable_partitions(Probe.get(), 1);
  blkid_probe_set_partitions_flags(Probe.get(), BLKID_PARTS_ENTRY_DETAILS);
  blkid_partlist List = blkid_probe_get_partitions(Probe.get());
  blkid_parttable Root = List ? blkid_partlist_get_table(List) : nullptr;
  if (Root == nullptr) {
    *Error = "libblkid finds no partition table on " + Disk.Path();
    return std::nullopt;
  }
  BlkidList Out;
  // libblkid may return null for a string, and a std::string must not be built from null; the same
  // care is taken with the id, UUID and type below.
  Out.TableType = blkid_parttable_get_type(Root) ? blkid_parttable_get_type(Root) : "";
  Out.TableId = blkid_parttable_get_id(Root) ? blkid_parttable_get_id(Root) : "";
  const int N = blkid_partlist_numof_partitions(List);
  for (int I = 0; I < N; ++I) {
    blkid_partition P = blkid_partlist_get_partition(List, I);
    blkid_parttable Of = blkid_partition_get_table(P);
    // Tables nested in a partition (a BSD label) are not firmware's; MBR
    // logical partitions sit in the root table's extended partition.
    if (Of != Root && !(Of && blkid_parttable_get_parent(Of) &&
                        blkid_partition_get_table(blkid_parttable_get_parent(Of)) == Root &&
                        Out.TableType == "dos"))
      continue;
    const char *Uuid = blkid_partition_get_uuid(P);
    const char *Type = blkid_partition_get_type_string(P);
    // Sectors become bytes so that Checked can compare them with the table whatever the block
    // size: start sector 2048 is byte 1048576.
    Out.Partitions.push_back({blkid_partition_get_partno(P),
                              static_cast<std::uint64_t>(blkid_partition_get_start(P)) * 512,
                              static_cast<std::uint64_t>(blkid_partition_get_size(P)) * 512,
                              Uuid ? Uuid : "", Type ? Type : "", blkid_partition_get_type(P)});
  }
  return Out;
}

// Applied to hexadecimal text from both sides before comparing, so that a difference in letter
// case does not count as a mismatch.
std::string Lower(std::string S) {
  for (char &C : S)
    if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  return S;
}

std::string Hex8(std::uint32_t V) {
  // Eight digits and the terminating null; leading zeros are kept, so 0x1a2b becomes "00001a2b".
  char Text[9];
  std::snprintf(Text, sizeof Text, "%08x", V);
  return Text;
}

// The table's entry Number, checked against libblkid's reading and against
// the other entries and the disk's size.
std::optional<Partition> Checked(const DiskFile &Disk, const Table &T, const Entry &E,
                                 const BlkidList &Blkid, std::string *Error) {
  const std::string Name = Disk.Path();
  const std::string Which = "partition " + std::to_string(E.Number) + " of " + Name;
  const std::uint64_t Block = Disk.BlockSize();
  if (T.Format == TableFormat::Mbr && std::find(std::begin(ExtendedTypes), std::end(ExtendedTypes),
                                                E.MbrType) != std::end(ExtendedTypes)) {
    *Error = Which + " is an extended partition: it holds logical partitions, not a filesystem";
    return std::nullopt;
  }
  // Both bounds are inclusive. PastEnd only chooses the wording: beyond the disk itself, or on the
  // disk but outside the range the table allows.
  if (E.First < T.FirstUsable || E.Last() > T.LastUsable) {
    const bool PastEnd = E.Last() >= Disk.Blocks();
    *Error =
        Which + " (" + Lba(E.First, E.Last()) + ") " +
        (PastEnd ? "runs past the end of the disk (" + std::to_string(Disk.Blocks()) + " blocks)"
                 : "lies outside the table's usable " + Lba(T.FirstUsable, T.LastUsable));
    return std::nullopt;
  }
  // Two inclusive ranges overlap when each starts no later than the other ends: 2048 to 4095 and
  // 4096 to 8191 only touch, while a start at 4095 would share a block.
  for (const Entry &O : T.Entries)
    if (O.Number != E.Number && O.First <= E.Last() && E.First <= O.Last()) {
      *Error = Which + " (" + Lba(E.First, E.Last()) + ") overlaps partition " +
               std::to_string(O.Number) + " (" + Lba(O.First, O.Last()) + ")";
      return std::nullopt;
    }

  // These are libblkid's names for the two table kinds; "dos" is the MBR.
  const char *Expected = T.Format == TableFormat::Gpt ? "gpt" : "dos";
  if (Blkid.TableType != Expected) {
    *Error = "libblkid reads a " + Blkid.TableType + " table on " + Name + ", not " +
             (T.Format == TableFormat::Gpt ? "the GPT" : "the MBR") + " it holds";
    return std::nullopt;
  }
  // The cast to int cannot overflow: the entry array limit of 1 MiB and the 128-byte minimum allow
  // at most 8192 entries.
  const auto Found = std::find_if(Blkid.Partitions.begin(), Blkid.Partitions.end(),
                                  [&](const Listed &L) { return L.Number == int(E.Number); });
  if (Found == Blkid.Partitions.end()) {
    *Error = "libblkid does not list " + Which;
    return std::nullopt;
  }
  // libblkid counts in 512-byte sectors whatever the disk's block size; the
  // table counts in logical blocks.
  if (Found->StartByte != E.First * Block || Found->SizeBytes != E.Count * Block) {
    *Error = "libblkid reads " + Which + " at bytes " + std::to_string(Found->StartByte) + "+" +
             std::to_string(Found->SizeBytes) + ", the table at " +
             std::to_string(E.First * Block) + "+" + std::to_string(E.Count * Block) +
             " (logical blocks of " + std::to_string(Block) + " bytes)";
    return std::nullopt;
  }
  // Filled in only after position and size agree with libblkid; Start and Size are in logical
  // blocks, so they need BlockSize to become bytes.
  Partition P;
  P.Number = E.Number;
  P.Start = E.First;
  P.Size = E.Count;
  P.BlockSize = Disk.BlockSize();
  P.Format = T.Format;
  if (T.Format == TableFormat::Gpt) {
    if (Lower(Found->Uuid) != Lower(tool::GuidText(E.Unique))) {
      *Error = "libblkid gives " + Which + " the GUID " + Found->Uuid + ", the table " +
               tool::GuidText(E.Unique);
      return std::nullopt;
    }
    // The signature takes the unique GUID for a GPT, but only the 32-bit disk signature for an
    // MBR, so a reader must look at Format first.
    WriteGuid(P.Signature.data(), E.Unique);
    P.TypeGuid = E.Type;
    P.Esp = SameGuid(E.Type, EspTypeGuid);
  } else {
    // The id is accepted with or without a leading "0x", since only the digits matter for the
    // comparison.
    if (Lower(Blkid.TableId) != Hex8(T.MbrSignature) &&
        Lower(Blkid.TableId) != "0x" + Hex8(T.MbrSignature)) {
      *Error = "libblkid gives " + Name + " the disk signature " + Blkid.TableId + ", the MBR 0x" +
               Hex8(T.MbrSignature);
      return std::nullopt;
    }
    WriteUnaligned32(P.Signature.data(), T.MbrSignature);
    P.MbrType = E.MbrType;
    P.Esp = E.MbrType == EspMbrType;
  }
  return P;
}

std::optional<Partition> Pick(const DiskFile &Disk,
                              const std::function<bool(const Entry &)> &Wanted,
                              const std::string &Missing, bool *LogicalAsked, std::string *Error) {
  // The disk is read twice, by the code here and by libblkid, and both readings must succeed
  // before an entry is looked for.
  auto T = ExamineTable(Disk, Error);
  if (!T)
    return std::nullopt;
  auto Blkid = ListWithBlkid(Disk, Error);
  if (!Blkid)
    return std::nullopt;
  // The first entry that fits decides the result. If Checked refuses it, its error stands and
  // LogicalAsked is left untouched.
  for (const Entry &E : T->Entries)
    if (Wanted(E))
      return Checked(Disk, *T, E, *Blkid, Error);
  *LogicalAsked = T->Format == TableFormat::Mbr;
  std::string Numbers;
  for (const Entry &E : T->Entries)
    Numbers += (Numbers.empty() ? "" : ", ") + std::to_string(E.Number);
  *Error = Missing + " (the " + (T->Format == TableFormat::Gpt ? "GPT" : "MBR") + " has " +
           std::to_string(T->Slots) + " entries; used: " + (Numbers.empty() ? "none" : Numbers) +
           ")";
  return std::nullopt;
}

} // namespace

std::optional<Partition> ReadPartition(const DiskFile &Disk, std::uint32_t Number,
                                       std::string *Error) {
  // Entry numbers start at 1, so 0 could match nothing; it gets its own message before the disk is
  // read.
  if (Number == 0) {
    *Error = "partitions are numbered from 1";
    return std::nullopt;
  }
  bool Mbr = false;
  auto P = Pick(
      Disk, [Number](const Entry &E) { return E.Number == Number; },
      "no partition " + std::to_string(Number) + " on " + Disk.Path(), &Mbr, Error);
  // Mbr is true only when the table was read and no entry fitted, so errors of other kinds are not
  // reworded. Asking for partition 5 of an MBR disk lands here, and the earlier message is kept in
  // the parentheses.
  if (!P && Mbr && Number > MbrPrimaryCount)
    *Error = "partition " + std::to_string(Number) + " of " + Disk.Path() +
             " is past the MBR's four primary entries: HD() numbers only those, so a logical "
             "partition cannot be named (" +
             *Error + ")";
  return P;
}

// Finds a partition by its place instead of its number. The comparison is in bytes, so the block
// size matters: first block 2048 is byte 1048576 with 512-byte blocks and 8388608 with 4096-byte
// ones.
std::optional<Partition> PartitionStartingAt(const DiskFile &Disk, std::uint64_t StartByte,
                                             std::string *Error) {
  bool Mbr = false;
  auto P = Pick(
      Disk, [&](const Entry &E) { return E.First * Disk.BlockSize() == StartByte; },
      "no primary partition of " + Disk.Path() + " starts at byte " + std::to_string(StartByte) +
          " (an MBR logical partition has no HD() number)",
      &Mbr, Error);
  return P;
}

} // namespace disk
