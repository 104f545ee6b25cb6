// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/EntryMatch.h"

#include "devicepath/DevicePathNodes.h"

#include <algorithm>
#include <string>

namespace devpath {

namespace {

struct Node {
  const std::uint8_t *Bytes;
  std::size_t Length;
  bool Is(UINT8 Type, UINT8 SubType) const { return Bytes[0] == Type && Bytes[1] == SubType; }
};

// The nodes before the end node; a malformed header ends the list there
// (the paths compared are ones the listing decoded).
std::vector<Node> Nodes(const std::uint8_t *P, std::size_t Size) {
  std::vector<Node> Out;
  std::size_t At = 0;
  while (Size - At >= NodeHeaderSize) {
    const std::size_t Length = ReadUnaligned16(P + At + 2);
    if (Length < NodeHeaderSize || Length > Size - At || P[At] == END_DEVICE_PATH_TYPE)
      break;
    Out.push_back({P + At, Length});
    At += Length;
  }
  return Out;
}

bool SameBytes(const Node &A, const Node &B) {
  return A.Length == B.Length && std::equal(A.Bytes, A.Bytes + A.Length, B.Bytes);
}

bool SamePartition(const Node &A, const Node &B) {
  using namespace HardDriveNode;
  if (A.Length < Size || B.Length < Size || A.Bytes[SignatureType] != B.Bytes[SignatureType] ||
      A.Bytes[MBRType] != B.Bytes[MBRType] ||
      !std::equal(A.Bytes + Signature, A.Bytes + Signature + SignatureSize, B.Bytes + Signature))
    return false;
  // An MBR signature is the disk's: the number tells its partitions apart.
  return A.Bytes[SignatureType] != MbrSignature ||
         ReadUnaligned32(A.Bytes + PartitionNumber) == ReadUnaligned32(B.Bytes + PartitionNumber);
}

// The file path nodes from Nodes[At] on, joined, upper-cased (ASCII), up to
// the first node of another kind; At moves past them.
std::u16string FileText(const std::vector<Node> &Nodes, std::size_t *At) {
  std::u16string Text;
  for (; *At < Nodes.size() && Nodes[*At].Is(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP); ++*At)
    for (std::size_t I = FilePathNode::PathName; I + 1 < Nodes[*At].Length; I += 2) {
      char16_t C = ReadUnaligned16(Nodes[*At].Bytes + I);
      if (C == 0)
        break;
      Text += C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - u'a' + u'A') : C;
    }
  return Text;
}

std::size_t HardDrive(const std::vector<Node> &Nodes) {
  for (std::size_t I = 0; I < Nodes.size(); ++I)
    if (Nodes[I].Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP))
      return I;
  return Nodes.size();
}

} // namespace

bool SameLoader(const std::uint8_t *A, std::size_t ASize, const std::uint8_t *B,
                std::size_t BSize) {
  const std::vector<Node> NA = Nodes(A, ASize), NB = Nodes(B, BSize);
  std::size_t I = HardDrive(NA), J = HardDrive(NB);
  if (I == NA.size() || J == NB.size())
    return ASize == BSize && std::equal(A, A + ASize, B);
  if (!SamePartition(NA[I++], NB[J++]))
    return false;
  while (I < NA.size() && J < NB.size()) {
    if (NA[I].Is(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP) ||
        NB[J].Is(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP)) {
      if (FileText(NA, &I) != FileText(NB, &J))
        return false;
      continue;
    }
    if (!SameBytes(NA[I++], NB[J++]))
      return false;
  }
  return I == NA.size() && J == NB.size();
}

bool SameLoader(const std::vector<std::uint8_t> &A, const std::vector<std::uint8_t> &B) {
  return SameLoader(A.data(), A.size(), B.data(), B.size());
}

} // namespace devpath
