// SPDX-License-Identifier: MIT
// boot: changes to the boot entries of an efivarfs directory. Each
// subcommand takes the store's lock, works out its list of variable changes
// from what the store holds under the lock, then prints it (--dry-run, which
// takes no lock) or applies it, undoing what it wrote when a step fails.
#include "tools/common/JsonText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/BootEntries.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/HardwareSelector.h"
#include "tools/devpath/LoadOptionInput.h"
#include "tools/devpath/LoadOptionOutput.h"
#include "tools/devpath/PartitionSelector.h"
#include "tools/devpath/PathConversion.h"
#include "tools/devpath/StoreOptions.h"
#include "tools/devpath/boot/BootChanges.h"
#include "tools/devpath/boot/EntryMatch.h"
#include "tools/devpath/boot/VariableNames.h"
#include "tools/varstore/EfivarfsStore.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace devpath {

namespace {

using Plan = std::function<bool(varstore::Store &, ChangeList *, std::string *)>;

// The parsed command line of every boot subcommand in one object. The options write straight into
// these fields, and the plans, made before the command line is parsed, hold a reference and read
// the fields only when they run. Subcommands share fields such as Entry, Text and Clear; that
// works because exactly one subcommand is accepted per run. Plans see the state as const, so Note
// is mutable: it is the one field they write, and Run prints it ahead of the changes.
struct BootState {
  StoreChoice Store;
  bool DryRun = false;
  bool Force = false;
  bool Clear = false;
  bool First = false, Last = false, Next = false;
  std::string Before;
  std::string Entry;   // NNNN: the entry of delete, next, activate, deactivate, set-path
  std::string Seconds; // timeout's value
  std::string Order;   // order's list, NNNN,NNNN,...
  LoadOptionArgs Option;
  PathArgs Paths;           // set-path's and find's
  PartitionSelector Select; // create's, set-path's and find's --file, --disk, --partition, --loader
  HardwareSelector Hw;      // create's --netdev, --ipv4, --ipv6, --uri
  bool Ensure = false;      // create --ensure
  std::string Text;         // set-label's TEXT, set-optional-data's --text
  std::string Hex;          // set-optional-data's --hex
  std::string Label;        // find --label
  bool Json = false;        // find --json
  mutable std::string Note; // what the plan tells besides its changes
};

// The FilePathList the selector names (create and set-path), the
// derivation's warnings said.
std::optional<std::vector<std::uint8_t>> SelectedPath(const BootState &S, std::string *Error) {
  bool Usage = false;
  auto D = DerivePath(S.Select, true, &Usage, Error);
  if (!D)
    return std::nullopt;
  // Warnings go to standard error as soon as the path is derived, so they appear in a dry run too,
  // and even when a later step of the plan fails.
  for (const std::string &W : D->Warnings)
    tool::Warn(Tool, W);
  return D->Bytes;
}

// Has the same signature as Seconds, so that ValueOrClear can take either as its parser. On
// failure *Out is left alone and *Error names the text refused.
bool Number(const std::string &Text, std::uint16_t *Out, std::string *Error) {
  if (auto N = ParseNumber(Text)) {
    *Out = *N;
    return true;
  }
  *Error = "not a boot entry number: " + Text + " (one to four hex digits, as in 0003)";
  return false;
}

// Decimal digits only, so a sign, a space or a fraction is refused. The limit of five characters
// is checked before std::stoul runs, which therefore cannot overflow or throw: "65535" passes,
// "65536" converts but fails the range test, and "000030" is refused for its length.
bool Seconds(const std::string &Text, std::uint16_t *Out, std::string *Error) {
  unsigned long Value = 0;
  bool Digits = !Text.empty() && Text.size() <= 5 &&
                Text.find_first_not_of("0123456789") == std::string::npos;
  if (Digits)
    Value = std::stoul(Text);
  if (!Digits || Value > 0xFFFF) {
    *Error = "not a timeout: " + Text + " (whole seconds, 0 to 65535)";
    return false;
  }
  *Out = static_cast<std::uint16_t>(Value);
  return true;
}

// Splits at commas and hands each piece to Number, stopping at the first one refused; the numbers
// before it are then already in *Out, so callers must not use the list after a failure.
// "0003,0001" gives 3 and 1 in that order. The loop body runs at least once and an empty piece is
// not skipped: an empty text, a doubled comma or a trailing comma passes "" to Number.
bool NumberList(const std::string &Text, std::vector<std::uint16_t> *Out, std::string *Error) {
  std::size_t At = 0;
  do {
    std::size_t Comma = Text.find(',', At);
    std::uint16_t N;
    if (!Number(Text.substr(At, Comma == std::string::npos ? Comma : Comma - At), &N, Error))
      return false;
    Out->push_back(N);
    // npos marks the last piece as done. After a trailing comma At equals Text.size(), which
    // substr still accepts, returning an empty piece.
    At = Comma == std::string::npos ? Comma : Comma + 1;
  } while (At != std::string::npos);
  return true;
}

// Called while the options are being registered, when S still holds its defaults. The lambda
// therefore captures S by reference and reads it when Run calls it; a copy taken here would miss
// everything the user typed.
Plan CreatePlan(const BootState &S) {
  return [&S](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
    CreateRequest Request;
    // A copy, because S is const here and the path derived below has to be put into the option
    // before it is built. With neither a selector nor a network card, the option keeps the path
    // arguments it was parsed with.
    LoadOptionArgs Option = S.Option;
    if (S.Select.Given()) {
      Option.FilePathList = SelectedPath(S, Error);
      if (!Option.FilePathList)
        return false;
    } else if (S.Hw.Given()) {
      bool Usage = false;
      auto Card = DeriveHardwarePath(S.Hw, &Usage, Error);
      if (!Card)
        return false;
      for (const std::string &N : Card->Notes)
        tool::Warn(Tool, N);
      Option.FilePathList = std::move(Card->Bytes);
    }
    auto Data = BuildLoadOption(Option, Error);
    if (!Data)
      return false;
    Request.LoadOption = std::move(*Data);
    // First is the default, so S.First is not looked at here; --before overrides the place below.
    // The command line allows just one of the three flags.
    Request.Place = S.Last ? OrderPlace::Last : OrderPlace::First;
    if (!S.Before.empty()) {
      Request.Place = OrderPlace::Before;
      if (!Number(S.Before, &Request.Before, Error))
        return false;
    }
    Request.Next = S.Next;
    std::uint16_t Created;
    if (!S.Ensure)
      return PlanCreate(Files, Request, Changes, &Created, Error);
    bool Reused = false;
    // The third argument tells PlanEnsure whether a place in BootOrder was asked for.
    // Request.Place alone cannot, since it reads First both for --first and for no flag at all.
    if (!PlanEnsure(Files, Request, S.First || S.Last || !S.Before.empty(), Changes, &Created,
                    &Reused, Error))
      return false;
    // An empty change list means that the reused entry already matched the request; otherwise the
    // note says that it was changed. Run prints the note before the changes, or before "nothing to
    // change".
    if (Reused)
      S.Note = "Boot" + NumberText(Created) + " names the same loader: kept" +
               (Changes->empty() ? " as it is" : ", changed where it differs") + "\n";
    return true;
  };
}

// Wraps a planner that works on one entry: S.Entry is parsed first, and With runs only if it is a
// valid number. With is copied into the plan, as the function object passed in may be a temporary,
// while S stays a reference so that Entry is read after parsing.
Plan NumberPlan(
    const BootState &S,
    std::function<bool(varstore::Store &, std::uint16_t, ChangeList *, std::string *)> With) {
  return [&S, With](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
    std::uint16_t N;
    return Number(S.Entry, &N, Error) && With(Files, N, Changes, Error);
  };
}

// "boot next 0003" or "boot next --clear", likewise timeout: exactly one of
// the two, else a usage error while the command line is read.
void RequireValueOrClear(CLI::App *Sub, const char *What, CLI::Option *Value, CLI::Option *Clear) {
  // The callback runs while CLI11 parses, so the exception reaches ParseCommandLine as a
  // ParseError and ends the run with ExitUsage before a store is opened. Equal truth values mean
  // that both or neither were given.
  Sub->callback([Sub, What, Value, Clear] {
    if ((Value->count() > 0) == (Clear->count() > 0))
      throw CLI::ValidationError(Sub->get_name() + ": give either " + What + " or --clear");
  });
}

// The value, or nothing for --clear.
bool ValueOrClear(const BootState &S, const std::string &Text,
                  bool (*Parse)(const std::string &, std::uint16_t *, std::string *),
                  std::optional<std::uint16_t> *Value, std::string *Error) {
  // With --clear the function succeeds without touching *Value, so the caller's empty optional
  // goes on to the planner as the request to remove the variable. Text is not parsed in that case.
  std::uint16_t N = 0;
  if (S.Clear)
    return true;
  if (!Parse(Text, &N, Error))
    return false;
  *Value = N;
  return true;
}

// Sets up what the changing subcommands have in common. Each call binds the store options and
// --dry-run to the same fields of S, so Run reads them without knowing which subcommand was given.
CLI::App *AddBootSub(CLI::App *Boot, BootState &S, const char *Name, const char *Help) {
  CLI::App *Sub = Boot->add_subcommand(Name, Help);
  AddStoreOptions(Sub, S.Store);
  Sub->add_flag("--dry-run", S.DryRun,
                "print each variable that would be written (hex and decoded) or removed, and "
                "change nothing");
  Sub->footer(tool::ExitStatusHelp);
  return Sub;
}

// How long a changing command waits for another to finish: the default, or
// DEVPATH_LOCK_WAIT seconds (tests shorten it).
std::chrono::milliseconds LockWait() {
  const char *Text = std::getenv("DEVPATH_LOCK_WAIT");
  char *End = nullptr;
  // The -1 stands for an unset variable and is outside the accepted range.
  const double Seconds = Text != nullptr ? std::strtod(Text, &End) : -1;
  // The whole text must be a number: "2.5" gives 2500 ms, while "5s" stops at the s and falls back
  // to the default. The range test is written as a negation so that NaN, for which both
  // comparisons are false, falls back as well. The upper bound also keeps the conversion to long
  // in range.
  if (Text == nullptr || End == Text || *End != '\0' || !(Seconds >= 0 && Seconds < 86400))
    return varstore::DefaultLockWait;
  return std::chrono::milliseconds(static_cast<long>(Seconds * 1000));
}

// The common path of the changing subcommands: open the store, lock it, let Make fill the change
// list, then print or apply the list. Make only plans and the writing is left to ApplyChanges,
// which is why --dry-run can run the same plan and stop before that step.
int Run(const BootState &S, const Plan &Make) {
  std::string Error;
  std::unique_ptr<varstore::Store> Chosen = OpenChosenStore(S.Store, !S.DryRun, &Error);
  if (!Chosen)
    return tool::Fail(Tool, Error);
  varstore::Store &Store = *Chosen;
  varstore::StoreError LockError;
  // The lock must be held before Make reads the store; otherwise another command could change
  // BootOrder or take the free number between planning and writing. EWOULDBLOCK means that the
  // other holder did not finish within the wait, and the message then adds that nothing was
  // changed.
  if (!S.DryRun && !Store.Lock(LockWait(), &LockError))
    return tool::Fail(Tool, LockError.Errno == EWOULDBLOCK ? LockError.Text + "; nothing changed"
                                                           : LockError.Text);
  ChangeList Changes;
  if (!Make(Store, &Changes, &Error))
    return tool::Fail(Tool, Error);
  // Size warnings come before anything is applied, and in a dry run too. A change without After
  // has no new data to measure.
  for (const VariableChange &C : Changes)
    if (C.After)
      if (const std::string W = LargeVariableWarning(C.Variable, C.After->Data.size()); !W.empty())
        tool::Warn(Tool, W);
  std::ostringstream Out;
  Out << S.Note;
  if (Changes.empty()) {
    Out << "nothing to change\n";
  } else if (S.DryRun) {
    devpath::PrintChanges(Changes, Out);
  } else if (!ApplyChanges(Store, Changes, Out, &Error)) {
    // What was done and undone goes out first, then why it failed.
    const int Status = tool::Finish(Tool, Out.str(), tool::ExitFailure);
    // Error goes out after the report of the steps done and undone. Status is ExitFailure whether
    // or not that report could be written.
    tool::Fail(Tool, Error);
    return Status;
  }
  return tool::Finish(Tool, Out.str(), tool::ExitSuccess);
}

// boot find: the entries whose first device path names the loader given,
// or whose description is the label given.
int RunFind(const BootState &S) {
  // Stays empty when only a label is given, which switches the loader test off in the loop below.
  std::optional<std::vector<std::uint8_t>> Wanted;
  std::string Error;
  if (S.Paths.Given()) {
    const auto Paths = FilePathListOf(S.Paths, &Error);
    if (!Paths)
      return tool::Fail(Tool, Error);
    Wanted = Paths->front(); // the loader is named by the first path
  } else if (S.Select.Given()) {
    Wanted = SelectedPath(S, &Error);
    if (!Wanted)
      return tool::Fail(Tool, Error);
  }
  // Reading only: the store is opened with false, as for a dry run, and no lock is taken.
  std::unique_ptr<varstore::Store> Store = OpenChosenStore(S.Store, false, &Error);
  if (!Store)
    return tool::Fail(Tool, Error);
  const auto Listing = ListBootEntries(*Store, &Error);
  if (!Listing)
    return tool::Fail(Tool, Error);
  std::string Text;
  nlohmann::json Found = nlohmann::json::array();
  for (const BootEntry &E : Listing->Entries) {
    // Skips entries that have no Option, so the code below can dereference it. Each criterion
    // counts only when it was given; with neither, every entry with an Option would match, so
    // AddBootCommand refuses that before calling. The label must match the whole description
    // exactly, including case.
    if (!E.Option || (Wanted && !SameLoader(E.Option->Paths.front().Bytes, *Wanted)) ||
        (!S.Label.empty() && E.Option->Description != S.Label))
      continue;
    const std::string Name = "Boot" + NumberText(E.Number);
    // The star marks an entry with bit 0 of Attributes set (LOAD_OPTION_ACTIVE); two spaces in the
    // other case keep the lines aligned.
    Text += Name + ((E.Option->Attributes & 1) ? "* " : "  ") + LoadOptionLine(*E.Option) + "\n";
    nlohmann::json J = LoadOptionJson(*E.Option);
    J["variable"] = Name;
    J["number"] = NumberText(E.Number);
    J["in_order"] = E.InOrder;
    Found.push_back(J);
  }
  // Finding nothing is not an error: the text is empty, or the JSON holds an empty "entries"
  // array, and the status is ExitSuccess.
  return tool::Finish(Tool, S.Json ? tool::JsonText({{"entries", Found}}) : Text,
                      tool::ExitSuccess);
}

} // namespace

// Registers the subcommands and returns the boot command with the action to run after parsing. The
// options keep pointers into *S and the plans keep references to it, so S has to outlive both: the
// returned action holds a shared_ptr to it and must be kept until parsing and the run are over.
// Subs pairs each changing subcommand with its plan, and the action looks up the one that was
// parsed.
Command AddBootCommand(CLI::App &App) {
  auto S = std::make_shared<BootState>();
  CLI::App *Boot = App.add_subcommand(
      "boot", "change the boot entries of an efivarfs directory (see --dry-run)");
  // Exactly one subcommand per run, which is what lets them share the fields of BootState.
  Boot->require_subcommand(1);
  std::vector<std::pair<CLI::App *, Plan>> Subs;
  const BootState &St = *S;

  CLI::App *Create = AddBootSub(
      Boot, *S, "create", "a new Boot#### entry under the lowest free number, put in BootOrder");
  const std::vector<CLI::Option *> CreatePath =
      AddLoadOptionArgs(Create, S->Option, "--label", false);
  // A path and a file or partition selector cannot both be given. Exclusion does not demand that
  // one is present; PathGiven checks that after parsing.
  for (CLI::Option *O : AddPartitionSelector(Create, S->Select, "--file"))
    for (CLI::Option *P : CreatePath)
      P->excludes(O);
  AddHardwareSelector(Create, S->Hw, false);
  Create->add_flag("--ensure", S->Ensure,
                   "reuse an entry for the same loader (its description, optional data and "
                   "flags made as asked) instead of making a second one");
  CLI::Option *First = Create->add_flag("--first", S->First, "first in BootOrder (the default)");
  CLI::Option *Last = Create->add_flag("--last", S->Last, "last in BootOrder");
  CLI::Option *Before =
      Create->add_option("--before", S->Before, "in BootOrder in front of entry NNNN");
  // excludes returns the option it was called on, so this line bars --first with --last and with
  // --before. The next line covers the remaining pair, --last with --before.
  First->excludes(Last)->excludes(Before);
  Last->excludes(Before);
  Create->add_flag("--next", S->Next, "also make it BootNext, for the next boot only");
  Subs.emplace_back(Create, CreatePlan(St));

  CLI::App *Delete =
      AddBootSub(Boot, *S, "delete", "remove an entry: out of BootOrder first, then its variable");
  Delete->add_option("number", S->Entry, "the entry, NNNN")->required();
  Subs.emplace_back(Delete, NumberPlan(St, PlanDelete));

  CLI::App *Order = AddBootSub(Boot, *S, "order", "write BootOrder");
  Order->add_option("numbers", S->Order, "NNNN,NNNN,...")->required();
  Order->add_flag("--force", S->Force, "write duplicates and numbers without an entry too");
  // The list is parsed completely before PlanOrder sees it, so one bad number stops the command.
  // --force does not loosen the parsing; it is only passed on to PlanOrder.
  Subs.emplace_back(Order, [&St](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
    std::vector<std::uint16_t> List;
    return NumberList(St.Order, &List, Error) && PlanOrder(Files, List, St.Force, Changes, Error);
  });

  CLI::App *Next =
      AddBootSub(Boot, *S, "next", "set BootNext, the entry for the next boot only, or --clear it");
  RequireValueOrClear(Next, "NNNN", Next->add_option("number", S->Entry, "the entry, NNNN"),
                      Next->add_flag("--clear", S->Clear, "remove BootNext"));
  Next->add_flag("--force", S->Force, "name an entry that does not exist");
  // N stays empty for --clear, and PlanNext then gets no number to set.
  Subs.emplace_back(Next, [&St](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
    std::optional<std::uint16_t> N;
    return ValueOrClear(St, St.Entry, Number, &N, Error) &&
           PlanNext(Files, N, St.Force, Changes, Error);
  });

  CLI::App *Timeout =
      AddBootSub(Boot, *S, "timeout",
                 "set Timeout, the seconds the firmware's boot menu waits, or --clear it");
  RequireValueOrClear(Timeout, "SECONDS",
                      Timeout->add_option("seconds", S->Seconds, "whole seconds"),
                      Timeout->add_flag("--clear", S->Clear, "remove Timeout"));
  Subs.emplace_back(Timeout,
                    [&St](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
                      std::optional<std::uint16_t> N;
                      // Seconds here is the parsing function above, while St.Seconds is the text
                      // the user typed.
                      return ValueOrClear(St, St.Seconds, Seconds, &N, Error) &&
                             PlanTimeout(Files, N, Changes, Error);
                    });

  // One pass for each of the two subcommands. The plan captures Active by value, since the loop
  // variable is gone by the time the plan runs.
  for (bool Active : {true, false}) {
    CLI::App *Sub = AddBootSub(Boot, *S, Active ? "activate" : "deactivate",
                               Active ? "set LOAD_OPTION_ACTIVE of an entry"
                                      : "clear LOAD_OPTION_ACTIVE of an entry (firmware skips it)");
    Sub->add_option("number", S->Entry, "the entry, NNNN")->required();
    Subs.emplace_back(Sub, NumberPlan(St, [Active](varstore::Store &Files, std::uint16_t N,
                                                   ChangeList *Changes, std::string *Error) {
                        return PlanActive(Files, N, Active, Changes, Error);
                      }));
  }

  CLI::App *SetPath =
      AddBootSub(Boot, *S, "set-path", "replace an entry's device paths, keeping the rest of it");
  SetPath->add_option("number", S->Entry, "the entry, NNNN")->required();
  const std::vector<CLI::Option *> SetPathPath = AddPathArgs(SetPath, S->Paths, false);
  for (CLI::Option *O : AddPartitionSelector(SetPath, S->Select, "--file"))
    for (CLI::Option *P : SetPathPath)
      P->excludes(O);
  Subs.emplace_back(SetPath, NumberPlan(St, [&St](varstore::Store &Files, std::uint16_t N,
                                                  ChangeList *Changes, std::string *Error) {
                      std::optional<DevicePaths> List;
                      // PathGiven has already made sure that either a path or a selector was
                      // given, so without a selector the path arguments are there to use. A
                      // selector yields a single path, wrapped as a list of one; the path
                      // arguments may yield several. If either source fails, List stays empty,
                      // *Error is set by the callee and PlanSetPath is not called.
                      if (!St.Select.Given())
                        List = FilePathListOf(St.Paths, Error);
                      else if (auto Path = SelectedPath(St, Error))
                        List = DevicePaths{*Path};
                      return List && PlanSetPath(Files, N, *List, Changes, Error);
                    }));

  CLI::App *SetLabel =
      AddBootSub(Boot, *S, "set-label", "replace an entry's description, keeping every other byte");
  SetLabel->add_option("number", S->Entry, "the entry, NNNN")->required();
  SetLabel->add_option("text", S->Text, "the new description")->required();
  Subs.emplace_back(SetLabel, NumberPlan(St, [&St](varstore::Store &Files, std::uint16_t N,
                                                   ChangeList *Changes, std::string *Error) {
                      std::string Why;
                      // The text is converted before the entry is touched. Why is collected apart
                      // from *Error so that the message can say which argument was refused.
                      auto Units = DescriptionUnits(St.Text, &Why);
                      if (!Units)
                        *Error = "description: " + Why;
                      return Units && PlanSetLabel(Files, N, *Units, Changes, Error);
                    }));

  CLI::App *SetData =
      AddBootSub(Boot, *S, "set-optional-data",
                 "replace or --clear an entry's optional data, keeping every other byte");
  SetData->add_option("number", S->Entry, "the entry, NNNN")->required();
  CLI::Option *Hex = SetData->add_option("--hex", S->Hex, "the optional data as hex bytes");
  CLI::Option *Text = SetData->add_option(
      "--text", S->Text, "the optional data as a UCS-2 string with its terminating NUL");
  CLI::Option *Clear = SetData->add_flag("--clear", S->Clear, "no optional data");
  Hex->excludes(Text)->excludes(Clear);
  Text->excludes(Clear);
  Subs.emplace_back(SetData, NumberPlan(St, [&St](varstore::Store &Files, std::uint16_t N,
                                                  ChangeList *Changes, std::string *Error) {
                      // Starts as an engaged but empty vector, so --clear skips the conversions
                      // and passes zero bytes on as a valid value. An empty optional, in contrast,
                      // means that a conversion failed.
                      std::optional<std::vector<std::uint8_t>> Data = std::vector<std::uint8_t>{};
                      std::string Why;
                      if (!St.Clear)
                        Data = St.Text.empty() ? OptionalDataFromHex(St.Hex, &Why)
                                               : OptionalDataFromText(St.Text, &Why);
                      if (!Data)
                        *Error = (St.Text.empty() ? "--hex: " : "--text: ") + Why;
                      return Data && PlanSetOptionalData(Files, N, *Data, Changes, Error);
                    }));

  CLI::App *Dedupe =
      AddBootSub(Boot, *S, "dedupe",
                 "remove entries that repeat an earlier one byte for byte, and their numbers from "
                 "BootOrder");
  Subs.emplace_back(Dedupe, [&St](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Removed;
    if (!PlanDedupe(Files, Changes, &Removed, Error))
      return false;
    // One line for each removed entry, for instance "Boot0005 repeats Boot0002: removed" for the
    // pair (5, 2). The lines go into Note because a plan has no output of its own; Run prints
    // them, in a dry run as well.
    for (const auto &[Gone, Kept] : Removed)
      St.Note += "Boot" + NumberText(Gone) + " repeats Boot" + NumberText(Kept) + ": removed\n";
    return true;
  });

  // Added without AddBootSub, as it changes nothing and needs no --dry-run. It has no entry in
  // Subs either, so the action below handles it separately.
  CLI::App *Find = Boot->add_subcommand(
      "find", "the entries whose device path names a loader, or whose description is a label");
  AddStoreOptions(Find, S->Store);
  const std::vector<CLI::Option *> FindPath = AddPathArgs(Find, S->Paths, false);
  CLI::Option *FindLabel =
      Find->add_option("--label", S->Label, "the description, exactly as stored");
  // Together with the loop after it, this makes path, selector and label exclude one another, so a
  // search uses one kind of criterion.
  for (CLI::Option *O : AddPartitionSelector(Find, S->Select, "--file")) {
    for (CLI::Option *P : FindPath)
      P->excludes(O);
    FindLabel->excludes(O);
  }
  for (CLI::Option *P : FindPath)
    P->excludes(FindLabel);
  Find->add_flag("--json", S->Json, "the entries as JSON, as boot-entries writes them");
  Find->footer(tool::ExitStatusHelp);

  // Where the path comes from: --path or a file or partition, one of them.
  // (create: or the network card with --netdev).
  auto PathGiven = [S](const char *Sub, const PathArgs &Paths, bool Card) -> std::optional<int> {
    const HardwareSelector &Hw = S->Hw;
    // The address, URI, sysfs and procfs options only refine a network card. Without one they
    // would be silently ignored, so they are a usage error. This comes before the count below, so
    // that its more specific message is the one shown.
    if (!Card && (Hw.V4 || Hw.V6 || !Hw.Uri.empty() || !Hw.Sys.empty() || !Hw.Proc.empty())) {
      tool::Fail(Tool, std::string(Sub) +
                           ": --ipv4, --ipv6, --uri, --sysfs and --procfs go with --netdev");
      return tool::ExitUsage;
    }
    // Exactly one source must be given. Nothing at all sums to 0, and --path together with
    // --netdev sums to 2; both end in the usage message.
    if (int(Paths.Given()) + int(S->Select.Given()) + int(Card) == 1)
      return std::nullopt;
    tool::Fail(
        Tool,
        std::string(Sub) +
            ": give the path with --path TEXT or --path-file FILE, or the loader with --file FILE, "
            "--disk DISK --part N --loader PATH, --partition DEV --loader PATH or "
            "--loader PATH (on the mounted ESP)" +
            (std::string(Sub) == "create" ? ", or the network card with --netdev IFACE" : ""));
    return tool::ExitUsage;
  };

  // Runs after parsing. The checks that depend on several options come first and return ExitUsage
  // before any store is opened; only then is the plan run. The captured copies of S and Subs keep
  // the state and the plans alive after AddBootCommand has returned.
  return {Boot, [S, Subs, Find, Create, SetPath, SetData, PathGiven] {
            if (Find->parsed()) {
              if (!S->Paths.Given() && !S->Select.Given() && S->Label.empty()) {
                tool::Fail(Tool, "find: give --path TEXT, --path-file FILE, --label TEXT, --file "
                                 "FILE, --disk DISK --part N or --partition DEV");
                return tool::ExitUsage;
              }
              return RunFind(*S);
            }
            // create keeps its path arguments inside Option, set-path in Paths, and only create
            // can name a network card. An empty Status means that the check passed, and control
            // goes on to the lookup in Subs.
            for (CLI::App *Sub : {Create, SetPath})
              if (Sub->parsed())
                if (auto Status = PathGiven(Sub->get_name().c_str(),
                                            Sub == Create ? S->Option.Paths : S->Paths,
                                            Sub == Create && S->Hw.Given()))
                  return *Status;
            // --clear is checked as well because it is a full request by itself: it leaves both
            // texts empty.
            if (SetData->parsed() && S->Hex.empty() && S->Text.empty() && !S->Clear) {
              tool::Fail(Tool, "set-optional-data: give --hex HEX, --text TEXT or --clear");
              return tool::ExitUsage;
            }
            // Finds the plan by the subcommand that was parsed. A subcommand added above without
            // an entry in Subs would fall through to the return below.
            for (const auto &[Sub, Make] : Subs)
              if (Sub->parsed())
                return Run(*S, Make);
            return tool::ExitUsage; // require_subcommand makes this unreachable
          }};
}

} // namespace devpath
