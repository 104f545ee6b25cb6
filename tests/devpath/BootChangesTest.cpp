// SPDX-License-Identifier: MIT
// The boot-entry commands on a temporary efivarfs-style directory: each
// command's resulting files byte for byte, dry runs that change nothing, a
// fault injected at every step leaving the directory as it was, and an undo
// that leaves alone what another program wrote.
#include "tools/devpath/boot/BootChanges.h"
#include "tests/devpath/BootFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tools/common/HexText.h"
#include "tools/devpath/boot/VariableChange.h"
#include "tools/varstore/EfivarfsStore.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

using namespace devpath_test;
using devpath::ChangeList;
using varstore::Store;
using varstore::StoreError;
using varstore::Variable;
using varstore::VariableName;

using Command = std::function<bool(Store &, ChangeList *, std::string *)>;

// Plans boot variable changes against a store, applies them, and compares the whole directory with
// the bytes expected. A Command wraps one planning call, so the same request can be planned for a
// dry run, then planned again and applied. FaultyStore stands between the command and the real
// store and counts operations; a clean run gives the counts, and later runs fail at one index
// each. The directory must be emptied and a new store opened before each such run, since the runs
// share the fixture's Dir.
const char *const Shim = TypicalEntries()[0].Path;
const char *const Pxe = TypicalEntries()[1].Path;
const char *const Usb = TypicalEntries()[3].Path;
const char *const Windows = TypicalEntries()[4].Path;
const char *const Http = TypicalEntries()[2].Path;

// Each number takes two bytes, low byte first, so {0, 1} becomes 00 00 01 00.
Bytes Numbers(std::initializer_list<std::uint16_t> List) {
  return devpath::EncodeNumbers(List);
}

// The kinds count different things: WriteFails counts writes and removals together, LandsThenFails
// writes alone, ReadBackDiffers the first read after a write, and ReadFails every read. A step
// index means something only together with its kind.
enum class Fault {
  None,
  WriteFails,      // the write or removal fails with EIO, changing nothing
  LandsThenFails,  // the write goes through, then ENOSPC is reported (the
                   // directory's flush after the rename failed)
  ReadBackDiffers, // the read after a write returns other bytes
  // The reads made while planning count too, so a command can fail before it has changed anything.
  ReadFails,       // a read fails with EIO
  // Ignores the step index, so an undo would be refused as well; the first change must fail with
  // nothing yet to put back.
  ReadOnly,        // every write and removal fails with EROFS
};

// Passes each operation to the real store, except the one chosen to fail.
class FaultyStore : public Store {
public:
  // Keeps a reference to Real, so the real store must outlive this one.
  FaultyStore(Store &Real, Fault Kind, int At) : Real(Real), Kind(Kind), At(At) {}

  // Listing has no fault and no counter, so a failure here can't be injected.
  bool List(std::vector<VariableName> *Names, StoreError *Error) override {
    return Real.List(Names, Error);
  }
  // Counts the read first, then decides whether to fail it, alter it or pass it on.
  bool Read(const VariableName &Name, Variable *Out, StoreError *Error) override {
    int Index = Reads++;
    // A read counts as a read-back if no other read or removal came between it and the last write.
    // Other reads get -1, which matches no step of the fault loop, as that starts at 0.
    int BackIndex = LastWasWrite ? ReadBacks++ : -1;
    LastWasWrite = false;
    // Fails before the real store is asked, so Out is left as the caller passed it.
    if (Kind == Fault::ReadFails && Index == At)
      return Fail(EIO, Error);
    if (!Real.Read(Name, Out, Error))
      return false;
    // Alters the caller's copy and not the file. A later read that doesn't follow a write sees the
    // true bytes, so an undo can still recognise the value this command wrote.
    if (Kind == Fault::ReadBackDiffers && BackIndex == At)
      Out->Data.push_back(0xFF);
    return true;
  }
  // Both counters advance before any check, so a step index fires once. The writes of an undo come
  // later, have higher indexes and go through, except under ReadOnly.
  bool Write(const VariableName &Name, const Variable &In, StoreError *Error) override {
    int Index = Changes++, WriteIndex = Writes++;
    LastWasWrite = true;
    if (Kind == Fault::ReadOnly)
      return Fail(EROFS, Error);
    if (Kind == Fault::WriteFails && Index == At)
      return Fail(EIO, Error);
    // The file has changed although the caller is told of a failure. Undoing just the steps that
    // reported success would leave this one behind, which is what this fault is there to catch.
    if (Kind == Fault::LandsThenFails && WriteIndex == At) {
      Real.Write(Name, In, Error);
      // Overwrites whatever the real write put into Error.
      return Fail(ENOSPC, Error);
    }
    return Real.Write(Name, In, Error);
  }
  // Shares the Changes counter with Write, so WriteFails can hit a removal, but leaves Writes
  // alone, so LandsThenFails can't.
  bool Remove(const VariableName &Name, StoreError *Error) override {
    int Index = Changes++;
    // A read after a removal is no read-back: there are no written bytes to compare.
    LastWasWrite = false;
    if (Kind == Fault::ReadOnly)
      return Fail(EROFS, Error);
    if (Kind == Fault::WriteFails && Index == At)
      return Fail(EIO, Error);
    return Real.Remove(Name, Error);
  }
  // Locking goes to the real store unchanged, so the runs through this class take the same lock as
  // a plain store.
  bool Lock(std::chrono::milliseconds Wait, StoreError *Error) override {
    return Real.Lock(Wait, Error);
  }
  std::string Describe(const VariableName &Name) const override { return Real.Describe(Name); }

  // Operations seen, to know how many steps a clean run takes.
  int Reads = 0, ReadBacks = 0, Changes = 0, Writes = 0;

protected:
  // Fills in both the code and the text, as a real failure would. The strerror part is what the
  // fault table looks for, such as "Input/output error" for EIO. Always returns false, so callers
  // can return its result directly.
  static bool Fail(int Code, StoreError *Error) {
    Error->Errno = Code;
    Error->Text = std::string("injected: ") + std::strerror(Code);
    return false;
  }
  // Protected so that a derived store can write to the directory without passing through the
  // counters.
  Store &Real;

private:
  Fault Kind;
  // The step that fails, counted from 0; -1 goes with Fault::None.
  int At;
  // Set by each Write, even one that fails, and cleared by the next Read or Remove.
  bool LastWasWrite = false;
};

// Holds the starting directory and the factories for commands. The factories capture their
// arguments by value, so a Command built from temporaries stays valid and can be run any number of
// times, on different stores.
class BootChanges : public BootDirectory {
protected:
  // A machine with three entries, a BootOrder naming one that is gone, and
  // BootNext and Timeout (the latter with other attributes, which a change
  // must keep).
  Variables Machine() {
    // Boot0003 exists but is inactive and not in BootOrder, 5 is in BootOrder without an entry,
    // and BootNext names 1, which is also first in the order. The delete, create and order cases
    // each rely on one of these.
    return {
        {"Boot0000", Var(Option(1, u"debian", {Shim}))},
        {"Boot0001", Var(Option(1, u"PXE", {Pxe}))},
        {"Boot0003", Var(Option(0, u"Windows Boot Manager", {Windows}, WindowsOptionalData()))},
        {"BootOrder", Var(Numbers({1, 0, 5}))},
        {"BootNext", Var(Numbers({1}))},
        {"Timeout", Var(Numbers({5}), 3)},
    };
  }

  // Plans and applies Run; the log names every variable changed.
  bool Apply(Store &Files, const Command &Run, std::string *Error) {
    // Plans afresh on the given store rather than taking a finished list, so the reads of planning
    // pass through a FaultyStore too.
    ChangeList Changes;
    if (!Run(Files, &Changes, Error))
      return false;
    std::ostringstream Log;
    // The log is checked after a success only, since a failed run may stop before it has reached
    // every change.
    bool Ok = devpath::ApplyChanges(Files, Changes, Log, Error);
    for (const auto &C : Changes)
      if (Ok) {
        EXPECT_NE(Log.str().find(C.Variable), std::string::npos) << Log.str();
      }
    return Ok;
  }

  // Before matters with OrderPlace::Before; other callers pass 0 to reach the last parameter. The
  // number chosen is dropped here, and DryRunShowsHexAndDecoded checks it instead.
  static Command Create(const Bytes &Data, devpath::OrderPlace Place = devpath::OrderPlace::First,
                        std::uint16_t Before = 0, bool Next = false) {
    return [=](Store &F, ChangeList *C, std::string *E) {
      std::uint16_t Number;
      return devpath::PlanCreate(F, {Data, Place, Before, Next}, C, &Number, E);
    };
  }
  static Command SetPath(std::uint16_t N, const devpath::DevicePaths &List) {
    return [=](Store &F, ChangeList *C, std::string *E) {
      return devpath::PlanSetPath(F, N, List, C, E);
    };
  }
  static Command Delete(std::uint16_t N) {
    return [=](Store &F, ChangeList *C, std::string *E) { return devpath::PlanDelete(F, N, C, E); };
  }
  // Force lets through duplicates and numbers without an entry, which are refused otherwise.
  static Command Order(std::vector<std::uint16_t> List, bool Force = false) {
    return [=](Store &F, ChangeList *C, std::string *E) {
      return devpath::PlanOrder(F, List, Force, C, E);
    };
  }
  // No value means BootNext is to be removed.
  static Command Next(std::optional<std::uint16_t> N, bool Force = false) {
    return [=](Store &F, ChangeList *C, std::string *E) {
      return devpath::PlanNext(F, N, Force, C, E);
    };
  }
  static Command Timeout(std::optional<std::uint16_t> S) {
    return
        [=](Store &F, ChangeList *C, std::string *E) { return devpath::PlanTimeout(F, S, C, E); };
  }
  static Command Active(std::uint16_t N, bool On) {
    return [=](Store &F, ChangeList *C, std::string *E) {
      return devpath::PlanActive(F, N, On, C, E);
    };
  }
};

// One row gives the directory before, the command, and either the changes it makes or the error it
// stops with. An empty Changed without an Error means that the command succeeds and plans nothing.
struct CommandCase {
  std::string Name;
  Variables Before;
  Command Run;
  Variables Changed; // variables written; an empty value means removed
  // Null when planning must succeed; otherwise a part of the error text, and the row ends after
  // the dry run.
  const char *Error = nullptr;
  std::vector<std::string> Sequence = {}; // the order of the changes, where it matters
};

TEST_F(BootChanges, EachCommandsFiles) {
  const Bytes Http0 = Option(1, u"HTTP", {Http});
  const Variables M = Machine();
  // Works on its own copy of Base, laying the changed files over it and erasing those whose value
  // is empty. Files a row doesn't mention must therefore come out byte for byte as they went in.
  auto With = [&](Variables Base, const Variables &Changed) {
    for (const auto &[Name, File] : Changed)
      if (File.empty())
        Base.erase(Name);
      else
        Base[Name] = File;
    return Base;
  };
  using devpath::OrderPlace;
  // Deleting goes from the references to the entry: BootOrder first, then BootNext, then Boot0001,
  // so no step in between leaves a reference to an entry this command has removed. Creating runs
  // the other way, entry first. When the last number leaves BootOrder the variable is removed
  // rather than written empty. A Timeout file of one byte can't hold the four attribute bytes, so
  // the new one gets the default attributes, while the Timeout of Machine keeps its 3.
  const std::vector<CommandCase> Cases = {
      // 0000, 0001 and 0003 exist and 0005 is in BootOrder: 0002 is free.
      {"create first",
       M,
       Create(Http0),
       {{"Boot0002", Var(Http0)}, {"BootOrder", Var(Numbers({2, 1, 0, 5}))}}},
      {"create last",
       M,
       Create(Http0, OrderPlace::Last),
       {{"Boot0002", Var(Http0)}, {"BootOrder", Var(Numbers({1, 0, 5, 2}))}}},
      {"create before",
       M,
       Create(Http0, OrderPlace::Before, 0),
       {{"Boot0002", Var(Http0)}, {"BootOrder", Var(Numbers({1, 2, 0, 5}))}}},
      {"create next",
       M,
       Create(Http0, OrderPlace::First, 0, true),
       {{"Boot0002", Var(Http0)},
        {"BootOrder", Var(Numbers({2, 1, 0, 5}))},
        {"BootNext", Var(Numbers({2}))}},
       nullptr,
       {"Boot0002", "BootOrder", "BootNext"}},
      {"create before an entry not in BootOrder",
       M,
       Create(Http0, OrderPlace::Before, 3),
       {},
       "Boot0003 is not in BootOrder"},
      {"create on an empty directory",
       {},
       Create(Http0),
       {{"Boot0000", Var(Http0)}, {"BootOrder", Var(Numbers({0}))}}},
      {"delete the BootNext entry",
       M,
       Delete(1),
       {{"BootOrder", Var(Numbers({0, 5}))}, {"BootNext", {}}, {"Boot0001", {}}},
       nullptr,
       {"BootOrder", "BootNext", "Boot0001"}},
      {"delete a number only in BootOrder", M, Delete(5), {{"BootOrder", Var(Numbers({1, 0}))}}},
      {"delete an entry not in BootOrder", M, Delete(3), {{"Boot0003", {}}}},
      {"delete what is nowhere", M, Delete(7), {}, "Boot0007 does not exist"},
      {"delete the last entry",
       {{"Boot0000", M.at("Boot0000")}, {"BootOrder", Var(Numbers({0}))}},
       Delete(0),
       {{"Boot0000", {}}, {"BootOrder", {}}}},
      {"order", M, Order({3, 0, 1}), {{"BootOrder", Var(Numbers({3, 0, 1}))}}},
      {"order unchanged", M, Order({1, 0, 5}, true), {}},
      {"order with a duplicate", M, Order({0, 0}), {}, "0000 appears more than once"},
      {"order with a duplicate, forced",
       M,
       Order({0, 0}, true),
       {{"BootOrder", Var(Numbers({0, 0}))}}},
      {"order with a missing entry", M, Order({0, 7}), {}, "Boot0007 does not exist"},
      {"order with a missing entry, forced",
       M,
       Order({0, 7}, true),
       {{"BootOrder", Var(Numbers({0, 7}))}}},
      {"next", M, Next(3), {{"BootNext", Var(Numbers({3}))}}},
      {"next to a missing entry", M, Next(7), {}, "Boot0007 does not exist"},
      {"next cleared", M, Next(std::nullopt), {{"BootNext", {}}}},
      {"next cleared when there is none", {}, Next(std::nullopt), {}},
      {"timeout keeps the variable's attributes",
       M,
       Timeout(10),
       {{"Timeout", Var(Numbers({10}), 3)}}},
      {"timeout new", {}, Timeout(0), {{"Timeout", Var(Numbers({0}))}}},
      {"timeout cleared", M, Timeout(std::nullopt), {{"Timeout", {}}}},
      // A plain directory can hold a file shorter than its attributes.
      {"timeout over a file too short",
       {{"Timeout", {1}}},
       Timeout(5),
       {{"Timeout", Var(Numbers({5}))}}},
      {"next cleared over a file too short",
       {{"BootNext", {1, 0}}},
       Next(std::nullopt),
       {{"BootNext", {}}}},
      {"activate",
       M,
       Active(3, true),
       {{"Boot0003", Var(Option(1, u"Windows Boot Manager", {Windows}, WindowsOptionalData()))}}},
      {"deactivate", M, Active(0, false), {{"Boot0000", Var(Option(0, u"debian", {Shim}))}}},
      {"activate an active entry", M, Active(0, true), {}},
      {"activate a missing entry", M, Active(5, true), {}, "Boot0005 does not exist"},
      {"set-path keeps the rest",
       M,
       SetPath(3, PathList({Usb, Shim})),
       {{"Boot0003", Var(Option(0, u"Windows Boot Manager", {Usb, Shim}, WindowsOptionalData()))}}},
      // An unpaired surrogate decodes to U+FFFD; the stored units stay.
      {"set-path keeps a description UTF-8 cannot carry",
       {{"Boot0000", Var(Option(1, std::u16string(u"a") + char16_t(0xD800) + u"b", {Shim}))}},
       SetPath(0, PathList({Usb})),
       {{"Boot0000", Var(Option(1, std::u16string(u"a") + char16_t(0xD800) + u"b", {Usb}))}}},
      {"set-path of a missing entry",
       M,
       SetPath(2, PathList({Usb})),
       {},
       "Boot0002 does not exist"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Starts each row from an empty directory, so nothing a former row wrote can satisfy or spoil
    // this one.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
    Write(C.Before);
    varstore::EfivarfsStore Files(Dir.string());

    // The dry run: the same changes, printed, and the directory untouched.
    ChangeList Changes;
    std::string Error;
    bool Planned = C.Run(Files, &Changes, &Error);
    std::ostringstream Printed;
    devpath::PrintChanges(Changes, Printed);
    // Checked before looking at the result, so a refused request must leave the directory
    // untouched as well.
    EXPECT_EQ(Read(), AsFiles(C.Before));
    if (C.Error != nullptr) {
      EXPECT_FALSE(Planned);
      EXPECT_NE(Error.find(C.Error), std::string::npos) << Error;
      continue;
    }
    ASSERT_TRUE(Planned) << Error;
    // Catches a plan that rewrites a variable with the value it already has, which the comparison
    // of files alone would miss.
    EXPECT_EQ(Changes.size(), C.Changed.size());
    if (!C.Sequence.empty()) {
      std::vector<std::string> Sequence;
      for (const auto &Change : Changes)
        Sequence.push_back(Change.Variable);
      EXPECT_EQ(Sequence, C.Sequence);
    }
    for (const auto &Change : Changes)
      EXPECT_NE(Printed.str().find(devpath::GlobalVariableFile(Change.Variable)), std::string::npos)
          << Printed.str();

    // Plans a second time on the same directory; this gives the same changes because the dry run
    // wrote nothing.
    EXPECT_TRUE(Apply(Files, C.Run, &Error)) << Error;
    EXPECT_EQ(Read(), AsFiles(With(C.Before, C.Changed)));
  }
}

TEST_F(BootChanges, DryRunShowsHexAndDecoded) {
  Write({{"Boot0000", Var(Option(1, u"debian", {Shim}))}, {"BootOrder", Var(Numbers({0}))}});
  varstore::EfivarfsStore Files(Dir.string());
  ChangeList Changes;
  std::string Error;
  std::uint16_t Number = 0;
  Bytes Data = Option(1, u"USB", {Usb});
  ASSERT_TRUE(devpath::PlanCreate(Files, {Data, devpath::OrderPlace::Last, 0, true}, &Changes,
                                  &Number, &Error))
      << Error;
  // 0000 is taken by the entry written above, so 1 is the lowest number free.
  EXPECT_EQ(Number, 1);
  std::ostringstream Out;
  devpath::PrintChanges(Changes, Out);
  const std::string Guid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";
  // The sizes include the four attribute bytes, printed first as 07000000: BootOrder is 4 + 2 * 2
  // = 8 bytes and BootNext 4 + 2 = 6. The "was" line appears for the replaced variable and not for
  // the created ones.
  EXPECT_EQ(Out.str(), "would create Boot0001" + Guid + " (" + std::to_string(Data.size() + 4) +
                           " bytes)\n"
                           "  hex:     07000000" +
                           tool::ToHex(Data) +
                           "\n"
                           "  decoded: * USB\t" +
                           Usb +
                           "\n"
                           "would replace BootOrder" +
                           Guid +
                           " (8 bytes)\n"
                           "  hex:     0700000000000100\n"
                           "  decoded: 0000,0001\n"
                           "  was:     0000\n"
                           "would create BootNext" +
                           Guid +
                           " (6 bytes)\n"
                           "  hex:     070000000100\n"
                           "  decoded: 0001\n");
}

// Every step of a command, failed in each way, leaves every file as it was.
TEST_F(BootChanges, FailureAtEveryStepChangesNothing) {
  // Chosen for their mix of steps: create adds variables and replaces others, set-path and order
  // replace a single one, and delete both rewrites and removes.
  const struct {
    const char *Name;
    Command Run;
  } Commands[] = {
      {"create", Create(Option(1, u"HTTP", {Http}), devpath::OrderPlace::First, 0, true)},
      {"set-path", SetPath(3, PathList({Usb}))},
      {"delete", Delete(1)},
      {"order", Order({3, 1, 0})},
  };
  const struct {
    Fault Kind;
    const char *Message;
  } Faults[] = {
      {Fault::WriteFails, "Input/output error"},
      {Fault::LandsThenFails, "No space left on device"},
      {Fault::ReadBackDiffers, "differs from what was written"},
      {Fault::ReadFails, "Input/output error"},
      {Fault::ReadOnly, "Read-only file system"},
  };
  const Variables M = Machine();
  for (const auto &C : Commands) {
    // A clean run, counting its steps.
    Write(M);
    // This run succeeds and changes the directory; what matters is the counters it leaves in
    // Counter.
    varstore::EfivarfsStore Real(Dir.string());
    FaultyStore Counter(Real, Fault::None, -1);
    std::string Error;
    ASSERT_TRUE(Apply(Counter, C.Run, &Error)) << C.Name << ": " << Error;
    for (const auto &F : Faults) {
      // Picks the counter that the fault's index is compared with, so each step the clean run took
      // is failed once. Taking the number from the run keeps the loop complete when a command
      // gains or loses a step. ReadOnly fails at any index, so one run is enough.
      int Steps = F.Kind == Fault::ReadFails         ? Counter.Reads
                  : F.Kind == Fault::ReadBackDiffers ? Counter.ReadBacks
                  : F.Kind == Fault::LandsThenFails  ? Counter.Writes
                  : F.Kind == Fault::ReadOnly        ? 1
                                                     : Counter.Changes;
      for (int At = 0; At < Steps; ++At) {
        SCOPED_TRACE(std::string(C.Name) + ", " + F.Message + ", step " + std::to_string(At));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directory(Dir);
        Write(M);
        varstore::EfivarfsStore Fresh(Dir.string()); // the store holds the directory open
        FaultyStore Files(Fresh, F.Kind, At);
        Error.clear();
        EXPECT_FALSE(Apply(Files, C.Run, &Error));
        EXPECT_NE(Error.find(F.Message), std::string::npos) << Error;
        // The undo has to succeed too: an error that also reports a failed undo would mean files
        // left changed.
        EXPECT_EQ(Error.find("could not undo"), std::string::npos) << Error;
        EXPECT_EQ(Read(), AsFiles(M));
      }
    }
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
  }
}

// A file system that turns read-only after the first write: the undo fails
// too, and the error says what is left.
TEST_F(BootChanges, FailedUndoIsReported) {
  // Lets the first write through and refuses each later write and every removal. Create writes
  // Boot0002, fails on BootOrder, and then can't remove Boot0002 again.
  struct ReadOnlyAfterOneWrite : FaultyStore {
    using FaultyStore::FaultyStore;
    bool Write(const VariableName &Name, const Variable &In, StoreError *Error) override {
      // Done counts attempts, refused ones included, so once the limit is reached no later write
      // gets through.
      if (Done++ > 0)
        return Fail(EROFS, Error);
      return FaultyStore::Write(Name, In, Error);
    }
    bool Remove(const VariableName &, StoreError *Error) override { return Fail(EROFS, Error); }
    int Done = 0;
  };
  Write(Machine());
  varstore::EfivarfsStore Real(Dir.string());
  ReadOnlyAfterOneWrite Files(Real, Fault::None, -1);
  std::string Error;
  EXPECT_FALSE(Apply(Files, Create(Option(1, u"HTTP", {Http})), &Error));
  // The message starts with the failure that stopped the command, then names the variable left
  // behind and why.
  EXPECT_NE(Error.find("Read-only file system; could not undo Boot0002: "), std::string::npos)
      << Error;
}

// Another program (one that takes no lock) writes a variable this command
// already changed, then this command's last step fails: the undo puts back
// what still holds this command's value and leaves the other program's.
TEST_F(BootChanges, UndoLeavesWhatAnotherProgramWrote) {
  // Uses the write of BootNext as its moment to act, as that is the last of create's three
  // changes: Boot0002 and BootOrder already hold this command's values.
  struct AnotherWriterThenFailure : FaultyStore {
    AnotherWriterThenFailure(Store &Real, std::string Variable, Bytes Data)
        : FaultyStore(Real, Fault::None, -1), Variable(std::move(Variable)), Data(std::move(Data)) {
    }
    bool Write(const VariableName &Name, const Variable &In, StoreError *Error) override {
      if (Name.Utf8Name != "BootNext")
        return FaultyStore::Write(Name, In, Error);
      StoreError Ignored;
      // Goes straight to Real, so the foreign write leaves no trace in the counters and appears to
      // the command as a change from outside.
      EXPECT_TRUE(Real.Write(varstore::GlobalName(Variable), {7, Data}, &Ignored)) << Ignored.Text;
      // BootNext itself is never written, so it keeps the value it had in Machine.
      return Fail(EIO, Error);
    }
    std::string Variable;
    Bytes Data;
  };
  const Variables M = Machine();
  const Bytes Http0 = Option(1, u"HTTP", {Http});
  // In both rows the other variable must be back as it was. When the foreign write hits BootOrder,
  // Boot0002 is gone again; when it hits Boot0002, BootOrder is 1, 0, 5 again.
  const struct {
    const char *Other; // what the other program writes
    Bytes Data;
    Variables After; // what the directory holds afterwards
  } Cases[] = {
      {"BootOrder", Numbers({3}),
       [&] {
         Variables V = M;
         V["BootOrder"] = Var(Numbers({3}));
         return V;
       }()},
      {"Boot0002", Option(1, u"theirs", {Usb}),
       [&] {
         Variables V = M;
         V["Boot0002"] = Var(Option(1, u"theirs", {Usb}));
         return V;
       }()},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Other);
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
    Write(M);
    varstore::EfivarfsStore Real(Dir.string());
    AnotherWriterThenFailure Files(Real, C.Other, C.Data);
    std::string Error;
    EXPECT_FALSE(Apply(Files, Create(Http0, devpath::OrderPlace::First, 0, true), &Error));
    // The skipped variable is reported, so the user learns that the directory isn't quite what it
    // was before.
    EXPECT_NE(Error.find(std::string("could not undo ") + C.Other +
                         ": changed by another program since, left as it is"),
              std::string::npos)
        << Error;
    EXPECT_EQ(Read(), AsFiles(C.After));
  }
}

} // namespace
