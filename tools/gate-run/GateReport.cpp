// SPDX-License-Identifier: MIT
// The report of a run: which variables were read, which of their bytes the
// gate examined, the way through the policy those bytes imply, the marker
// and the status.
#include "tools/gate-run/GateReport.h"

#include "gate/GateGuids.h"
#include "gate/GatePolicy.h"
#include "sim/StatusNames.h"
#include "tools/common/GuidText.h"
#include "tools/common/TextCodec.h"
#include "tools/gate-run/VariableStore.h"

#include <cstdio>
#include <sstream>

namespace gaterun {
namespace {

// Turns the simulator's call log and handle database into a RunReport, which the two renderers
// then print without going back to the simulator. DescribeRun collects the reads first, has
// PolicyPath put them into words, looks for the marker, and calls Decide last, because Decide
// needs the reads, Installed and Status. ExaminedOffsets fixes which bytes a read carries and in
// what order; PolicyPath and Decide index them by position, so the three must change together. The
// decision is inferred from names, byte values and the last read. DescribeRun leaves the image
// path, load address and relocation count at their defaults.
std::string Hex(std::uint64_t Value, int Digits = 0) {
  char Text[24];
  // Digits is a minimum width filled with zeros: Hex(5, 2) gives "0x05" and Hex(0x1A) gives
  // "0x1A". The longest result, 16 digits after "0x", fits the buffer.
  std::snprintf(Text, sizeof(Text), "0x%0*llX", Digits, static_cast<unsigned long long>(Value));
  return Text;
}

// The bytes of a variable the gate examines, by name.
std::vector<std::uint32_t> ExaminedOffsets(const std::string &Name) {
  if (Name == "SecureBoot" || Name == "NetworkStackVar")
    return {0};
  // The order is relied on: PolicyPath and Decide take Bytes[0] as the SetupPermitIfZero byte and
  // Bytes[1] as the SetupPermitIfOne byte.
  if (Name == "Setup")
    return {static_cast<std::uint32_t>(SetupPermitIfZero),
            static_cast<std::uint32_t>(SetupPermitIfOne)};
  // A variable without examined bytes shows up in the path with its status alone, and Decide
  // answers "unknown" if it was the last one read.
  return {};
}

// A delivered 1 at offset 0 reads "byte 0x0 = 0x01"; a byte the read did not deliver reads "byte
// 0x0 = 0x00 (zero fill)".
std::string ByteText(const ExaminedByte &B) {
  return "byte " + Hex(B.Offset) + " = " + Hex(B.Value, 2) + (B.FromVariable ? "" : " (zero fill)");
}

// The text ends in a comma and a space because each caller puts ByteText right after it; a
// successful read adds nothing.
std::string ReadOutcome(const VariableRead &R) {
  if (EFI_ERROR(R.Status))
    return "the read failed with " + sim::StatusName(R.Status) + ", ";
  return "";
}

// The way through the policy the examined bytes lead, one step per read.
std::vector<std::string> PolicyPath(const RunReport &Report) {
  std::vector<std::string> Path;
  for (const VariableRead &R : Report.Reads) {
    if (R.Name == "SecureBoot" && !R.Bytes.empty()) {
      // A failed read counts as off, the same as a delivered 0.
      const bool On = !EFI_ERROR(R.Status) && R.Bytes[0].Value != 0;
      Path.push_back("SecureBoot: " + ReadOutcome(R) + ByteText(R.Bytes[0]) + ": Secure Boot " +
                     (On ? "on, Setup is not consulted" : "counts as off, Setup decides"));
    } else if (R.Name == "Setup" && R.Bytes.size() == 2) {
      const ExaminedByte &Zero = R.Bytes[0];
      const ExaminedByte &One = R.Bytes[1];
      std::string Step = "Setup: " + ReadOutcome(R) + ByteText(Zero);
      // The second byte matters just when the first is not 0. Bytes 1 and 1 pass on to the network
      // stack, 1 and 0 close the gate. A failed Setup read leaves both at the zero fill and so
      // takes this first branch.
      if (Zero.Value == 0)
        Step += ": the network stack decides";
      else if (One.Value == 1)
        Step += " (not 0), " + ByteText(One) + ": the network stack decides";
      else
        Step += " (not 0), " + ByteText(One) +
                " (not 1): the gate stays closed and the Setup read's status is returned";
      Path.push_back(Step);
    } else if (R.Name == "NetworkStackVar" && !R.Bytes.empty()) {
      Path.push_back("NetworkStackVar: " + ReadOutcome(R) + ByteText(R.Bytes[0]) +
                     (R.Bytes[0].Value == 1
                          ? ": network stack enabled, the marker protocol is installed"
                          : " (not 1): EFI_UNSUPPORTED, nothing is installed"));
    } else {
      Path.push_back(R.Name + ": " + sim::StatusName(R.Status));
    }
  }
  return Path;
}

// The bounds test comes first, so a read with fewer examined bytes answers false instead of
// reading past the end.
bool Delivered(const VariableRead &R, std::size_t Byte) {
  return Byte < R.Bytes.size() && R.Bytes[Byte].FromVariable;
}

// The decision follows from the last variable read: the gate stops reading
// once it has decided.
Decision Decide(const RunReport &Report) {
  const std::string Status = sim::StatusName(Report.Status);
  // Must come before Last is computed: with no reads, size() - 1 would wrap around to a huge
  // index.
  if (Report.Reads.empty())
    return {"unknown",
            {},
            {},
            "no variable read; marker " +
                std::string(Report.Installed ? "installed" : "not installed") + ", status " +
                Status};
  const std::size_t Last = Report.Reads.size() - 1;
  const VariableRead &R = Report.Reads[Last];
  if (R.Name == "NetworkStackVar" && !R.Bytes.empty()) {
    const ExaminedByte &B = R.Bytes[0];
    // What the handle database shows is tested ahead of the byte, so a marker that is present
    // always gives "installed" here.
    if (Report.Installed)
      return {"installed", Last, B, "marker installed: NetworkStackVar " + ByteText(B)};
    // No marker exists at this point. A delivered 1 means the policy allowed it, so the status is
    // put down to the installation itself.
    if (Delivered(R, 0) && B.Value == 1)
      return {"install-failed", Last, B,
              "marker not installed: NetworkStackVar " + ByteText(B) +
                  " allows it, but installing failed with " + Status};
    // Keeps a variable that could not be read apart from one that was read with another value;
    // both come out as "unsupported".
    const std::string Why = EFI_ERROR(R.Status)
                                ? "could not be read (" + sim::StatusName(R.Status) + ")"
                                : ByteText(B) + " (not 1)";
    return {"unsupported", Last, B, "marker not installed: NetworkStackVar " + Why + ", " + Status};
  }
  // Had Setup let the run go on, NetworkStackVar would have been read after it. Setup in last
  // place therefore means it closed the gate, and its second byte is named as the deciding one.
  if (R.Name == "Setup" && R.Bytes.size() == 2) {
    const ExaminedByte &B = R.Bytes[1];
    return {"closed-by-setup", Last, B,
            "gate closed by Setup " + ByteText(B) + " (not 1, and " + ByteText(R.Bytes[0]) +
                " not 0): nothing installed, status " + Status};
  }
  // Any other last read ends here, SecureBoot included, with the facts stated and no cause
  // claimed.
  return {"unknown",
          Last,
          {},
          "the last read was " + R.Name + "; marker " +
              (Report.Installed ? "installed" : "not installed") + ", status " + Status};
}

} // namespace

RunReport DescribeRun(const sim::Firmware &Fw, EFI_STATUS Status) {
  RunReport Report;
  Report.Status = Status;
  // The log's order is kept, since Decide takes the last entry as the deciding one and the text
  // report numbers the reads by it.
  for (const sim::CallRecord &Call : Fw.Calls()) {
    if (Call.Service != "GetVariable")
      continue;
    VariableRead R;
    R.Name = tool::Ucs2ToUtf8(Call.VariableName);
    R.Guid = Call.Guid;
    R.Status = Call.Status;
    // DataSize is a count of returned bytes just for a successful read. With EFI_BUFFER_TOO_SMALL
    // it is the size the firmware asked for, which goes to SizeNeeded instead.
    R.Size = EFI_ERROR(Call.Status) ? 0 : Call.DataSize;
    if (Call.Status == EFI_BUFFER_TOO_SMALL)
      R.SizeNeeded = Call.DataSize;
    // The gate zero-fills every buffer, so what a read did not deliver is 0.
    for (std::uint32_t Offset : ExaminedOffsets(R.Name)) {
      // Two ways to miss a byte: the read failed, or it succeeded with data too short to reach
      // Offset. Either way the value is recorded as 0 and marked as not from the variable.
      const bool Delivered = !EFI_ERROR(Call.Status) && Offset < Call.Data.size();
      R.Bytes.push_back({Offset, Delivered ? Call.Data[Offset] : std::uint8_t{0}, Delivered});
    }
    Report.Reads.push_back(std::move(R));
  }
  Report.Path = PolicyPath(Report);

  const std::vector<EFI_HANDLE> Marked = Fw.HandlesWithProtocol(NetworkStackGateProtocolGuid);
  Report.Installed = !Marked.empty();
  if (Report.Installed) {
    // If several handles carry the marker, the last one listed is reported, and the number below
    // is looked up for that same handle.
    Report.HandleAddress = reinterpret_cast<std::uint64_t>(Marked.back());
    // Number the handle by its place among all handles, as created.
    const std::vector<EFI_HANDLE> All = Fw.HandlesInOrder();
    // Counts the handles before the marked one, then adds 1: a handle at index 2 becomes number 3.
    std::size_t Number = 0;
    while (Number < All.size() && All[Number] != Marked.back())
      ++Number;
    Number += 1;
    Report.HandleNumber = Number;
  }
  Report.Console = tool::Ucs2ToUtf8(Fw.ConsoleOutput());
  // Has to follow the marker lookup, or Installed would still be false and an installed marker
  // would be judged as missing.
  Report.Outcome = Decide(Report);
  return Report;
}

std::string RenderText(const RunReport &Report, bool Addresses) {
  std::ostringstream Out;
  Out << "verdict: " << Report.Outcome.Verdict << "\n";
  Out << "image:  " << tool::EscapeControls(Report.ImagePath) << " (";
  if (Addresses)
    Out << "loaded at " << Hex(Report.LoadAddress) << ", ";
  Out << Report.Relocations << " relocations applied)\n";
  Out << "reads, in order:\n";
  if (Report.Reads.empty())
    Out << "  (none)\n";
  int N = 0;
  for (const VariableRead &R : Report.Reads) {
    // Names come from what the image asked for, so they are escaped before they reach the
    // terminal.
    Out << "  " << ++N << ". " << tool::EscapeControls(R.Name) << " {" << tool::GuidText(R.Guid)
        << "}: " << sim::StatusName(R.Status);
    if (!EFI_ERROR(R.Status))
      Out << ", size " << R.Size;
    if (R.SizeNeeded)
      Out << ", size needed " << *R.SizeNeeded;
    for (const ExaminedByte &B : R.Bytes)
      Out << "; " << ByteText(B);
    Out << "\n";
  }
  Out << "path:\n";
  for (const std::string &Step : Report.Path)
    Out << "  " << Step << "\n";
  Out << "marker: ";
  // HandleNumber may be dereferenced because DescribeRun sets it whenever it sets Installed.
  if (Report.Installed)
    Out << "NetworkStackGateProtocolGuid installed on handle #" << *Report.HandleNumber
        << (Addresses ? " (" + Hex(Report.HandleAddress) + ")" : "") << "\n";
  else
    Out << "not installed\n";
  if (!Report.Console.empty()) {
    // Line by line (CR LF, as firmware ends its lines, or LF), each escaped:
    // what the image printed cannot act on the terminal either.
    Out << "console:\n";
    // "A\r\nB" gives the lines "A" and "B": the first ends at index 2 and loses its CR, the next
    // starts at 3. A final line feed adds no empty line, because At then equals the size.
    for (std::size_t At = 0; At < Report.Console.size();) {
      std::size_t End = Report.Console.find('\n', At);
      if (End == std::string::npos)
        End = Report.Console.size();
      std::string_view Line(Report.Console.data() + At, End - At);
      if (!Line.empty() && Line.back() == '\r')
        Line.remove_suffix(1);
      Out << tool::EscapeControls(Line) << "\n";
      At = End + 1;
    }
  }
  Out << "status: " << sim::StatusHex(Report.Status) << " " << sim::StatusName(Report.Status)
      << "\n";
  return Out.str();
}

nlohmann::json RenderJson(const RunReport &Report, bool Addresses) {
  nlohmann::json Reads = nlohmann::json::array();
  nlohmann::json Variables = nlohmann::json::array();
  for (const VariableRead &R : Report.Reads) {
    Reads.push_back(R.Name);
    nlohmann::json Bytes = nlohmann::json::array();
    for (const ExaminedByte &B : R.Bytes)
      Bytes.push_back(
          {{"offset", B.Offset}, {"value", B.Value}, {"from_variable", B.FromVariable}});
    Variables.push_back({{"name", R.Name},
                         {"guid", tool::GuidText(R.Guid)},
                         {"status", sim::StatusHex(R.Status)},
                         {"status_name", sim::StatusName(R.Status)},
                         {"size", R.Size},
                         {"size_needed", R.SizeNeeded ? nlohmann::json(*R.SizeNeeded) : nullptr},
                         {"examined", Bytes}});
  }
  const Decision &D = Report.Outcome;
  // Stays null when no variable was read. An "unknown" decision with a last read names the
  // variable but has no offset or value.
  nlohmann::json DecidedBy = nullptr;
  if (D.Read) {
    const VariableRead &R = Report.Reads[*D.Read];
    DecidedBy = {{"name", R.Name}, {"guid", tool::GuidText(R.Guid)}};
    if (D.Byte)
      DecidedBy.update({{"offset", D.Byte->Offset}, {"value", D.Byte->Value}});
  }
  nlohmann::json J = {
      {"schema", ReportSchema},
      {"decision", D.Name},
      {"decided_by", DecidedBy},
      {"verdict", D.Verdict},
      {"image", Report.ImagePath},
      {"relocations", Report.Relocations},
      {"reads", Reads},
      {"variables", Variables},
      {"path", Report.Path},
      {"installed", Report.Installed},
      {"status", sim::StatusHex(Report.Status)},
      {"status_name", sim::StatusName(Report.Status)},
      {"console", Report.Console},
  };
  J["handle"] = Report.Installed ? nlohmann::json(*Report.HandleNumber) : nullptr;
  // Without Addresses these keys are left out altogether, while "handle" is always there and null
  // when no marker was installed.
  if (Addresses) {
    J["load_address"] = Hex(Report.LoadAddress);
    J["handle_address"] = Report.Installed ? nlohmann::json(Hex(Report.HandleAddress)) : nullptr;
  }
  return J;
}

} // namespace gaterun
