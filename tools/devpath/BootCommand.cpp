// SPDX-License-Identifier: MIT
// boot: changes to the boot entries of an efivarfs directory. Each
// subcommand takes the store's lock, works out its list of variable changes
// from what the store holds under the lock, then prints it (--dry-run, which
// takes no lock) or applies it, undoing what it wrote when a step fails.
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/LoadOptionInput.h"
#include "tools/devpath/boot/BootChanges.h"
#include "tools/devpath/boot/VariableNames.h"
#include "tools/varstore/EfivarfsStore.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace devpath {

namespace {

using Plan = std::function<bool(varstore::Store &, ChangeList *, std::string *)>;

struct BootState {
  std::string Directory = varstore::DefaultEfivarfsDirectory;
  bool DryRun = false;
  bool Force = false;
  bool Clear = false;
  bool First = false, Last = false, Next = false;
  std::string Before;
  std::string Entry;   // NNNN: the entry of delete, next, activate, deactivate, set-path
  std::string Seconds; // timeout's value
  std::string Order;   // order's list, NNNN,NNNN,...
  LoadOptionArgs Option;
  PathArgs Paths; // set-path's
};

bool Number(const std::string &Text, std::uint16_t *Out, std::string *Error) {
  if (auto N = ParseNumber(Text)) {
    *Out = *N;
    return true;
  }
  *Error = "not a boot entry number: " + Text + " (one to four hex digits, as in 0003)";
  return false;
}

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

bool NumberList(const std::string &Text, std::vector<std::uint16_t> *Out, std::string *Error) {
  std::size_t At = 0;
  do {
    std::size_t Comma = Text.find(',', At);
    std::uint16_t N;
    if (!Number(Text.substr(At, Comma == std::string::npos ? Comma : Comma - At), &N, Error))
      return false;
    Out->push_back(N);
    At = Comma == std::string::npos ? Comma : Comma + 1;
  } while (At != std::string::npos);
  return true;
}

Plan CreatePlan(const BootState &S) {
  return [&S](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
    CreateRequest Request;
    auto Data = BuildLoadOption(S.Option, Error);
    if (!Data)
      return false;
    Request.LoadOption = std::move(*Data);
    Request.Place = S.Last ? OrderPlace::Last : OrderPlace::First;
    if (!S.Before.empty()) {
      Request.Place = OrderPlace::Before;
      if (!Number(S.Before, &Request.Before, Error))
        return false;
    }
    Request.Next = S.Next;
    std::uint16_t Created;
    return PlanCreate(Files, Request, Changes, &Created, Error);
  };
}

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
  Sub->callback([Sub, What, Value, Clear] {
    if ((Value->count() > 0) == (Clear->count() > 0))
      throw CLI::ValidationError(Sub->get_name() + ": give either " + What + " or --clear");
  });
}

// The value, or nothing for --clear.
bool ValueOrClear(const BootState &S, const std::string &Text,
                  bool (*Parse)(const std::string &, std::uint16_t *, std::string *),
                  std::optional<std::uint16_t> *Value, std::string *Error) {
  std::uint16_t N = 0;
  if (S.Clear)
    return true;
  if (!Parse(Text, &N, Error))
    return false;
  *Value = N;
  return true;
}

CLI::App *AddBootSub(CLI::App *Boot, BootState &S, const char *Name, const char *Help) {
  CLI::App *Sub = Boot->add_subcommand(Name, Help);
  Sub->add_option("--efivarfs", S.Directory, "efivarfs directory")->capture_default_str();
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
  const double Seconds = Text != nullptr ? std::strtod(Text, &End) : -1;
  if (Text == nullptr || End == Text || *End != '\0' || !(Seconds >= 0 && Seconds < 86400))
    return varstore::DefaultLockWait;
  return std::chrono::milliseconds(static_cast<long>(Seconds * 1000));
}

int Run(const BootState &S, const Plan &Make) {
  varstore::EfivarfsStore Store(S.Directory);
  varstore::StoreError LockError;
  if (!S.DryRun && !Store.Lock(LockWait(), &LockError))
    return tool::Fail(Tool, LockError.Errno == EWOULDBLOCK ? LockError.Text + "; nothing changed"
                                                           : LockError.Text);
  ChangeList Changes;
  std::string Error;
  if (!Make(Store, &Changes, &Error))
    return tool::Fail(Tool, Error);
  for (const VariableChange &C : Changes)
    if (C.After)
      if (const std::string W = LargeVariableWarning(C.Variable, C.After->Data.size()); !W.empty())
        tool::Warn(Tool, W);
  std::ostringstream Out;
  if (Changes.empty()) {
    Out << "nothing to change\n";
  } else if (S.DryRun) {
    devpath::PrintChanges(Changes, Out);
  } else if (!ApplyChanges(Store, Changes, Out, &Error)) {
    // What was done and undone goes out first, then why it failed.
    const int Status = tool::Finish(Tool, Out.str(), tool::ExitFailure);
    tool::Fail(Tool, Error);
    return Status;
  }
  return tool::Finish(Tool, Out.str(), tool::ExitSuccess);
}

} // namespace

Command AddBootCommand(CLI::App &App) {
  auto S = std::make_shared<BootState>();
  CLI::App *Boot = App.add_subcommand(
      "boot", "change the boot entries of an efivarfs directory (see --dry-run)");
  Boot->require_subcommand(1);
  std::vector<std::pair<CLI::App *, Plan>> Subs;
  const BootState &St = *S;

  CLI::App *Create = AddBootSub(
      Boot, *S, "create", "a new Boot#### entry under the lowest free number, put in BootOrder");
  AddLoadOptionArgs(Create, S->Option, "--label");
  CLI::Option *First = Create->add_flag("--first", S->First, "first in BootOrder (the default)");
  CLI::Option *Last = Create->add_flag("--last", S->Last, "last in BootOrder");
  CLI::Option *Before =
      Create->add_option("--before", S->Before, "in BootOrder in front of entry NNNN");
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
  Subs.emplace_back(Order, [&St](varstore::Store &Files, ChangeList *Changes, std::string *Error) {
    std::vector<std::uint16_t> List;
    return NumberList(St.Order, &List, Error) && PlanOrder(Files, List, St.Force, Changes, Error);
  });

  CLI::App *Next =
      AddBootSub(Boot, *S, "next", "set BootNext, the entry for the next boot only, or --clear it");
  RequireValueOrClear(Next, "NNNN", Next->add_option("number", S->Entry, "the entry, NNNN"),
                      Next->add_flag("--clear", S->Clear, "remove BootNext"));
  Next->add_flag("--force", S->Force, "name an entry that does not exist");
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
                      return ValueOrClear(St, St.Seconds, Seconds, &N, Error) &&
                             PlanTimeout(Files, N, Changes, Error);
                    });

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
  AddPathArgs(SetPath, S->Paths);
  Subs.emplace_back(SetPath, NumberPlan(St, [&St](varstore::Store &Files, std::uint16_t N,
                                                  ChangeList *Changes, std::string *Error) {
                      auto List = FilePathListOf(St.Paths, Error);
                      return List && PlanSetPath(Files, N, *List, Changes, Error);
                    }));

  return {Boot, [S, Subs] {
            for (const auto &[Sub, Make] : Subs)
              if (Sub->parsed())
                return Run(*S, Make);
            return tool::ExitUsage; // require_subcommand makes this unreachable
          }};
}

} // namespace devpath
