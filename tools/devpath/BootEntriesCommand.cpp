// SPDX-License-Identifier: MIT
// boot-entries: the load options of an efivarfs directory, listed with the
// variables around them (BootCurrent, BootNext, Timeout, the Order) and
// warnings about what firmware would ignore.
#include "tools/common/JsonText.h"
#include "tools/common/TextCodec.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/BootEntries.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/LoadOptionOutput.h"
#include "tools/devpath/StoreOptions.h"
#include "tools/varstore/EfivarfsStore.h"

#include <memory>

namespace devpath {

namespace {

// The version of the JSON shape; it changes when a key changes meaning or goes.
constexpr int ListingSchema = 1;

// CLI11 writes the parsed options straight into these fields, and Run reads them afterwards.
// Without --kind, the first entry of OptionKinds applies.
struct BootEntriesState {
  StoreChoice Store;
  std::string Kind = OptionKinds[0].Name;
  bool Json = false;
};

// Null stands for a variable that is absent or could not be used; Errors tells the two apart. A
// number goes out as text, in the form the variable names use.
nlohmann::json NumberOrNull(const std::optional<std::uint16_t> &N) {
  return N ? nlohmann::json(NumberText(*N)) : nlohmann::json(nullptr);
}

std::string JsonListing(const BootListing &Listing) {
  nlohmann::json Out;
  Out["schema"] = ListingSchema;
  Out["kind"] = Listing.Kind->Name;
  // Depends on the kind, not on the values: a boot listing has all three keys, null where there is
  // no value, and other kinds have none of them. Timeout is a JSON number because it is a count,
  // not an option number.
  if (std::string(Listing.Kind->Prefix) == "Boot") {
    Out["BootCurrent"] = NumberOrNull(Listing.BootCurrent);
    Out["BootNext"] = NumberOrNull(Listing.BootNext);
    Out["Timeout"] = Listing.Timeout ? nlohmann::json(*Listing.Timeout) : nlohmann::json(nullptr);
  }
  if (Listing.Kind->Order != nullptr) {
    nlohmann::json Order = nlohmann::json::array();
    for (std::uint16_t N : Listing.Order)
      Order.push_back(NumberText(N));
    // Null means no Order was read; an empty array means one was read and held no numbers.
    Out[Listing.Kind->Order] = Listing.HasOrder ? Order : nlohmann::json(nullptr);
  }
  nlohmann::json Entries = nlohmann::json::array();
  for (const auto &E : Listing.Entries) {
    // The decoded fields come first and the listing's own keys are set over them. An entry without
    // an Option starts as an empty object, so it still carries its number and marks, plus the
    // error.
    nlohmann::json J = E.Option ? LoadOptionJson(*E.Option) : nlohmann::json::object();
    J["variable"] = Listing.Kind->Prefix + NumberText(E.Number);
    J["number"] = NumberText(E.Number);
    J["in_order"] = E.InOrder;
    J["current"] = E.Current;
    J["next"] = E.Next;
    if (!E.Option)
      J["error"] = E.Error;
    Entries.push_back(J);
  }
  Out["entries"] = Entries;
  Out["warnings"] = Listing.Warnings;
  Out["errors"] = Listing.Errors;
  return tool::JsonText(Out);
}

// Unlike the JSON form, this leaves out absent variables, and it holds no warnings or errors from
// the listing: Run reports those separately.
std::string TextListing(const BootListing &Listing) {
  std::string Out;
  if (Listing.BootCurrent)
    Out += "BootCurrent: " + NumberText(*Listing.BootCurrent) + "\n";
  if (Listing.BootNext)
    Out += "BootNext: " + NumberText(*Listing.BootNext) + "\n";
  if (Listing.Timeout)
    Out += "Timeout: " + std::to_string(*Listing.Timeout) + " seconds\n";
  if (Listing.Kind->Order != nullptr) {
    Out += std::string(Listing.Kind->Order) + ": " +
           (Listing.HasOrder ? NumbersText(Listing.Order) : "(none)") +
           (Listing.OddOrder ? " (and an odd last byte)" : "") + "\n";
  }
  // For a kind without an Order the mark is empty; otherwise every one of its entries would be
  // flagged, as InOrder is false for them all.
  const std::string NotInOrder =
      Listing.Kind->Order ? std::string(" [not in ") + Listing.Kind->Order + "]" : "";
  for (const auto &E : Listing.Entries) {
    const std::string Name = Listing.Kind->Prefix + NumberText(E.Number);
    const std::string Marks = std::string(E.Current ? " [current]" : "") +
                              (E.Next ? " [next]" : "") + (E.InOrder ? "" : NotInOrder);
    if (!E.Option) {
      // The error text is escaped so that control characters in it do not reach the terminal.
      Out += Name + "  <unreadable: " + tool::EscapeControls(E.Error) + ">" + Marks + "\n";
      continue;
    }
    // Bit 0 is the active flag of a UEFI load option: attributes 0x9 give a star, 0x8 gives two
    // spaces, which keeps the columns aligned.
    const bool Active = E.Option->Attributes & 1;
    Out += Name + (Active ? "* " : "  ") + LoadOptionLine(*E.Option) + Marks + "\n";
    const std::string Optional = OptionalDataLine(*E.Option);
    if (!Optional.empty())
      Out += "    optional data: " + Optional + "\n";
  }
  return Out;
}

int Run(const BootEntriesState &S) {
  // The check on --kind admits only names from this table, so the loop finds a match and this
  // first value is just a starting point.
  const OptionKind *Kind = &OptionKinds[0];
  for (const OptionKind &K : OptionKinds)
    if (S.Kind == K.Name)
      Kind = &K;
  std::string Error;
  std::unique_ptr<varstore::Store> Store = OpenChosenStore(S.Store, false, &Error);
  if (!Store)
    return tool::Fail(Tool, Error);
  const auto Listing = ListBootEntries(*Store, &Error, *Kind);
  if (!Listing)
    return tool::Fail(Tool, Error);
  // Every problem is reported, and the listing still shows all it could read.
  int Status = tool::ExitSuccess;
  // Warnings leave the exit status alone. An error, or an entry without an Option, changes it, yet
  // the loops run on so that each problem is reported.
  for (const std::string &W : Listing->Warnings)
    tool::Warn(Tool, W);
  for (const std::string &E : Listing->Errors)
    Status = tool::Fail(Tool, E);
  for (const auto &E : Listing->Entries)
    if (!E.Option)
      Status = tool::Fail(Tool, Kind->Prefix + NumberText(E.Number) + ": " + E.Error);
  // The listing is written even after failures, and Status carries them to the exit code.
  return tool::Finish(Tool, S.Json ? JsonListing(*Listing) : TextListing(*Listing), Status);
}

} // namespace

// The options are bound to fields of the shared state, and the returned function holds a reference
// to it, so the state lives on after this call until parsing and Run need it.
Command AddBootEntriesCommand(CLI::App &App) {
  auto S = std::make_shared<BootEntriesState>();
  CLI::App *Sub = App.add_subcommand("boot-entries",
                                     "list the load options (Boot#### by default) in their Order");
  AddStoreOptions(Sub, S->Store);
  std::vector<std::string> Kinds;
  // The accepted names come from the same table that Run searches.
  for (const OptionKind &K : OptionKinds)
    Kinds.push_back(K.Name);
  Sub->add_option("--kind", S->Kind, "boot, driver, sysprep or platform-recovery")
      ->check(CLI::IsMember(Kinds))
      ->capture_default_str();
  Sub->add_flag("--json", S->Json, "one JSON object (schema 1): the variables and the entries");
  return {Sub, [S] { return Run(*S); }};
}

} // namespace devpath
