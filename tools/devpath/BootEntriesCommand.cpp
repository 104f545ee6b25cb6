// boot-entries: the Boot#### entries of an efivarfs directory, listed.
#include "tools/common/Efivarfs.h"
#include "tools/common/JsonText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/BootEntries.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/LoadOptionOutput.h"

#include <memory>

namespace devpath {

namespace {

struct BootEntriesState {
  std::string Directory = tool::DefaultEfivarfsDirectory;
  bool Json = false;
};

std::string JsonListing(const BootListing &Listing) {
  nlohmann::json Entries = nlohmann::json::array();
  for (const auto &E : Listing.Entries) {
    nlohmann::json J = E.Option ? LoadOptionJson(*E.Option) : nlohmann::json::object();
    J["number"] = Hex16(E.Number);
    J["in_boot_order"] = E.InBootOrder;
    J["current"] = E.Current;
    J["next"] = E.Next;
    if (!E.Option)
      J["error"] = E.Error;
    Entries.push_back(J);
  }
  return tool::JsonText(Entries);
}

std::string TextListing(const BootListing &Listing) {
  std::string Out;
  if (Listing.BootCurrent)
    Out += "BootCurrent: " + Hex16(*Listing.BootCurrent) + "\n";
  if (Listing.BootNext)
    Out += "BootNext: " + Hex16(*Listing.BootNext) + "\n";
  std::string Order;
  for (std::uint16_t N : Listing.BootOrder)
    Order += (Order.empty() ? "" : ",") + Hex16(N);
  Out += "BootOrder: " + Order + "\n";
  for (const auto &E : Listing.Entries) {
    const std::string Marks = std::string(E.Current ? " [current]" : "") +
                              (E.Next ? " [next]" : "") +
                              (E.InBootOrder ? "" : " [not in BootOrder]");
    if (!E.Option) {
      Out += "Boot" + Hex16(E.Number) + "  <unreadable: " + E.Error + ">" + Marks + "\n";
      continue;
    }
    const bool Active = E.Option->Attributes & 1;
    Out += "Boot" + Hex16(E.Number) + (Active ? "* " : "  ") + LoadOptionLine(*E.Option) + Marks +
           "\n";
  }
  return Out;
}

int Run(const BootEntriesState &S) {
  std::string Error;
  const auto Listing = ListBootEntries(S.Directory, &Error);
  if (!Listing)
    return tool::Fail(Tool, Error);
  // Every problem is reported, and the listing still shows all it could read.
  int Status = tool::ExitSuccess;
  for (const std::string &E : Listing->Errors)
    Status = tool::Fail(Tool, E);
  for (const auto &E : Listing->Entries)
    if (!E.Option)
      Status = tool::Fail(Tool, "Boot" + Hex16(E.Number) + ": " + E.Error);
  return tool::Finish(Tool, S.Json ? JsonListing(*Listing) : TextListing(*Listing), Status);
}

} // namespace

Command AddBootEntriesCommand(CLI::App &App) {
  auto S = std::make_shared<BootEntriesState>();
  CLI::App *Sub = App.add_subcommand("boot-entries", "list Boot#### entries in BootOrder order");
  Sub->add_option("--efivarfs", S->Directory, "efivarfs directory")->capture_default_str();
  Sub->add_flag("--json", S->Json, "a JSON array, one object per entry");
  return {Sub, [S] { return Run(*S); }};
}

} // namespace devpath
