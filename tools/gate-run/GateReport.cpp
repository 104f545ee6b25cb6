// The report of a run: which variables were read, which of their bytes the
// gate examined, the way through the policy those bytes imply, the marker
// and the status.
#include "tools/gate-run/GateReport.h"

#include "gate/GateGuids.h"
#include "gate/GatePolicy.h"
#include "host/StatusNames.h"
#include "tools/gate-run/VariableStore.h"

#include <cstdio>
#include <sstream>

namespace gaterun {
namespace {

std::string Hex(std::uint64_t Value, int Digits = 0) {
  char Text[24];
  std::snprintf(Text, sizeof(Text), "0x%0*llX", Digits, static_cast<unsigned long long>(Value));
  return Text;
}

// The bytes of a variable the gate examines, by name.
std::vector<std::uint32_t> ExaminedOffsets(const std::string &Name) {
  if (Name == "SecureBoot" || Name == "NetworkStackVar")
    return {0};
  if (Name == "Setup")
    return {static_cast<std::uint32_t>(SetupPermitIfZero),
            static_cast<std::uint32_t>(SetupPermitIfOne)};
  return {};
}

std::string ByteText(const ExaminedByte &B) {
  return "byte " + Hex(B.Offset) + " = " + Hex(B.Value, 2) + (B.FromVariable ? "" : " (zero fill)");
}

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
      const bool On = !EFI_ERROR(R.Status) && R.Bytes[0].Value != 0;
      Path.push_back("SecureBoot: " + ReadOutcome(R) + ByteText(R.Bytes[0]) + ": Secure Boot " +
                     (On ? "on, Setup is not consulted" : "counts as off, Setup decides"));
    } else if (R.Name == "Setup" && R.Bytes.size() == 2) {
      const ExaminedByte &Zero = R.Bytes[0];
      const ExaminedByte &One = R.Bytes[1];
      std::string Step = "Setup: " + ReadOutcome(R) + ByteText(Zero);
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

} // namespace

RunReport DescribeRun(const sim::Firmware &Fw, EFI_STATUS Status) {
  RunReport Report;
  Report.Status = Status;
  for (const sim::CallRecord &Call : Fw.Calls()) {
    if (Call.Service != "GetVariable")
      continue;
    VariableRead R;
    R.Name = Ucs2ToUtf8(Call.VariableName);
    R.Guid = Call.Guid;
    R.Status = Call.Status;
    R.Size = Call.DataSize;
    // The gate zero-fills every buffer, so what a read did not deliver is 0.
    for (std::uint32_t Offset : ExaminedOffsets(R.Name)) {
      const bool Delivered = !EFI_ERROR(Call.Status) && Offset < Call.Data.size();
      R.Bytes.push_back({Offset, Delivered ? Call.Data[Offset] : std::uint8_t{0}, Delivered});
    }
    Report.Reads.push_back(std::move(R));
  }
  Report.Path = PolicyPath(Report);

  const std::vector<EFI_HANDLE> Marked = Fw.HandlesWithProtocol(NetworkStackGateProtocolGuid);
  Report.Installed = !Marked.empty();
  if (Report.Installed) {
    Report.HandleAddress = reinterpret_cast<std::uint64_t>(Marked.back());
    // Number the handle by its place among all handles, as created.
    const std::vector<EFI_HANDLE> All = Fw.HandlesInOrder();
    std::size_t Number = 0;
    while (Number < All.size() && All[Number] != Marked.back())
      ++Number;
    Number += 1;
    Report.HandleNumber = Number;
  }
  Report.Console = Ucs2ToUtf8(Fw.ConsoleOutput());
  return Report;
}

std::string RenderText(const RunReport &Report) {
  std::ostringstream Out;
  Out << "image:  " << Report.ImagePath << " (loaded at " << Hex(Report.LoadAddress) << ", "
      << Report.Relocations << " relocations applied)\n";
  Out << "reads, in order:\n";
  if (Report.Reads.empty())
    Out << "  (none)\n";
  int N = 0;
  for (const VariableRead &R : Report.Reads) {
    Out << "  " << ++N << ". " << R.Name << " {" << GuidText(R.Guid)
        << "}: " << sim::StatusName(R.Status);
    if (!EFI_ERROR(R.Status) || R.Status == EFI_BUFFER_TOO_SMALL)
      Out << (R.Status == EFI_BUFFER_TOO_SMALL ? ", size needed " : ", size ") << R.Size;
    for (const ExaminedByte &B : R.Bytes)
      Out << "; " << ByteText(B);
    Out << "\n";
  }
  Out << "path:\n";
  for (const std::string &Step : Report.Path)
    Out << "  " << Step << "\n";
  Out << "marker: ";
  if (Report.Installed)
    Out << "NetworkStackGateProtocolGuid installed on handle #" << *Report.HandleNumber << " ("
        << Hex(Report.HandleAddress) << ")\n";
  else
    Out << "not installed\n";
  if (!Report.Console.empty())
    Out << "console:\n" << Report.Console << (Report.Console.back() == '\n' ? "" : "\n");
  Out << "status: " << sim::StatusHex(Report.Status) << " " << sim::StatusName(Report.Status)
      << "\n";
  return Out.str();
}

nlohmann::json RenderJson(const RunReport &Report) {
  nlohmann::json Reads = nlohmann::json::array();
  nlohmann::json Variables = nlohmann::json::array();
  for (const VariableRead &R : Report.Reads) {
    Reads.push_back(R.Name);
    nlohmann::json Bytes = nlohmann::json::array();
    for (const ExaminedByte &B : R.Bytes)
      Bytes.push_back(
          {{"offset", B.Offset}, {"value", B.Value}, {"from_variable", B.FromVariable}});
    Variables.push_back({{"name", R.Name},
                         {"guid", GuidText(R.Guid)},
                         {"status", sim::StatusHex(R.Status)},
                         {"status_name", sim::StatusName(R.Status)},
                         {"size", R.Size},
                         {"examined", Bytes}});
  }
  nlohmann::json J = {
      {"image", Report.ImagePath},
      {"load_address", Hex(Report.LoadAddress)},
      {"relocations", Report.Relocations},
      {"reads", Reads},
      {"variables", Variables},
      {"path", Report.Path},
      {"installed", Report.Installed},
      {"status", sim::StatusHex(Report.Status)},
      {"status_name", sim::StatusName(Report.Status)},
      {"console", Report.Console},
  };
  if (Report.Installed) {
    J["handle"] = *Report.HandleNumber;
    J["handle_address"] = Hex(Report.HandleAddress);
  } else {
    J["handle"] = nullptr;
  }
  return J;
}

} // namespace gaterun
