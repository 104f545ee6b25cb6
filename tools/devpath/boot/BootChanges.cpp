// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/BootChanges.h"

#include "base/ByteOrder.h"
#include "tools/devpath/LoadOption.h"
#include "tools/devpath/boot/EntryEdits.h"
#include "tools/devpath/boot/EntryMatch.h"
#include "tools/devpath/boot/VariableNames.h"

#include <nsg/devpath.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace devpath {

namespace {

using Bytes = std::vector<std::uint8_t>;
using varstore::Variable;

// What the store holds now, read as the plans need it.
class Snapshot {
public:
  // Keeps a reference only, so the store must outlive the snapshot. Get, Set and Remove read the
  // store directly and work without Load; Entries and BootOrder stay empty until Load has run.
  explicit Snapshot(varstore::Store &Store) : Store(Store) {}

  // Collects the numbers of the boot entries from the list of names, then reads BootOrder. The
  // entries' contents are not read here, so a damaged entry does not stop a plan that leaves it
  // alone.
  bool Load(std::string *Error) {
    std::vector<varstore::VariableName> Names;
    varstore::StoreError E;
    if (!Store.List(&Names, &E)) {
      *Error = E.Text;
      return false;
    }
    for (const auto &Name : Names)
      if (GuidEquals(Name.Guid, EfiGlobalVariableGuid))
        if (auto Number = OptionNumber("Boot", Name.Utf8Name))
          Entries.insert(*Number);
    VariableChange Order;
    if (!Get("BootOrder", &Order, Error))
      return false;
    // A store without BootOrder is no error; the list just stays empty.
    if (Order.Before)
      BootOrder = DecodeNumbers(Order.Before->Data.data(), Order.Before->Data.size());
    return true;
  }

  // The variable as it is now into C's Before (and its name into C), empty
  // when it does not exist. Something under the name that is not a variable
  // (only a plain directory holds one) is noted, so that a change can
  // replace or remove it.
  bool Get(const std::string &Name, VariableChange *C, std::string *Error) {
    C->Variable = Name;
    varstore::StoreError E;
    if (varstore::ReadIfPresent(Store, varstore::GlobalName(Name), &C->Before, &E))
      return true;
    // EBADMSG marks something that is there but cannot be read as a variable. Any other error ends
    // the plan, since the state before the change would be unknown.
    if (E.Errno != EBADMSG) {
      *Error = E.Text;
      return false;
    }
    C->Unreadable = E.Text;
    return true;
  }

  // A change of the variable to Data; an existing variable keeps its
  // attributes, since efivarfs refuses a write whose attributes differ.
  bool Set(const std::string &Name, const Bytes &Data, ChangeList *Changes, std::string *Error) {
    VariableChange C;
    if (!Get(Name, &C, Error))
      return false;
    C.After = Variable{C.Before ? C.Before->Attributes : BootVariableAttributes, Data};
    // Attributes and data are compared together, and an equal variable adds no change, so planning
    // what already holds gives an empty list. Something unreadable is replaced in any case,
    // because its content cannot be compared.
    if (!C.Unreadable.empty() || C.Before != C.After)
      Changes->push_back(std::move(C));
    return true;
  }

  // After stays empty, which is what marks the change as a removal. A variable that is not there
  // adds nothing and still counts as success.
  bool Remove(const std::string &Name, ChangeList *Changes, std::string *Error) {
    VariableChange C;
    if (!Get(Name, &C, Error))
      return false;
    if (C.Before || !C.Unreadable.empty())
      Changes->push_back(std::move(C));
    return true;
  }

  // BootOrder as given, or removed when empty (a variable cannot be empty).
  // The bytes decide whether it changes: an odd-length BootOrder is
  // rewritten even with the numbers it already lists.
  bool SetOrder(const std::vector<std::uint16_t> &Order, ChangeList *Changes, std::string *Error) {
    return Order.empty() ? Remove("BootOrder", Changes, Error)
                         : Set("BootOrder", EncodeNumbers(Order), Changes, Error);
  }

  // The entry BootNext names, when it exists and holds one number.
  bool NextEntry(std::optional<std::uint16_t> *Number, std::string *Error) {
    VariableChange Next;
    if (!Get("BootNext", &Next, Error))
      return false;
    // Any other length leaves Number empty, as if BootNext were not set, so callers neither follow
    // nor change a malformed one.
    if (Next.Before && Next.Before->Data.size() == 2)
      *Number = ReadUnaligned16(Next.Before->Data.data());
    return true;
  }

  // An existing entry's load option, decoded, with the variable.
  bool Entry(std::uint16_t Number, Variable *Stored, LoadOption *Option, std::string *Error) {
    VariableChange Found;
    if (!Get(OptionVariable("Boot", Number), &Found, Error))
      return false;
    if (!Found.Unreadable.empty()) {
      *Error = Found.Unreadable;
      return false;
    }
    if (!Found.Before) {
      *Error = Found.Variable + " does not exist";
      return false;
    }
    auto Decoded = DecodeLoadOption(Found.Before->Data, Error);
    if (!Decoded) {
      *Error = Found.Variable + ": " + *Error;
      return false;
    }
    *Stored = std::move(*Found.Before);
    *Option = std::move(*Decoded);
    return true;
  }

  std::set<std::uint16_t> Entries; // numbers with a Boot#### variable
  std::vector<std::uint16_t> BootOrder;

private:
  varstore::Store &Store;
};

bool Contains(const std::vector<std::uint16_t> &List, std::uint16_t N) {
  return std::find(List.begin(), List.end(), N) != List.end();
}

// One change: an existing entry's data as Rewrite makes it from the stored
// data and the decoded option.
template <typename Rewrite>
bool ChangeEntry(varstore::Store &Store, std::uint16_t Number, ChangeList *Changes,
                 std::string *Error, Rewrite &&Make) {
  // Load is not called, since only the one entry is read; a damaged BootOrder does not get in the
  // way of editing an entry.
  Snapshot Now(Store);
  Variable Stored;
  LoadOption Option;
  if (!Now.Entry(Number, &Stored, &Option, Error))
    return false;
  // Make returns nothing with Error set when it cannot build the data. It runs only on an entry
  // that has been decoded, so it may rely on the layout of the stored bytes.
  std::optional<Bytes> Data = Make(Stored.Data, Option, Error);
  // Changes are gathered in a local list and handed over at the end, so that a failure leaves the
  // caller's list as it was.
  ChangeList Plan;
  if (!Data || !Now.Set(OptionVariable("Boot", Number), *Data, &Plan, Error))
    return false;
  *Changes = std::move(Plan);
  return true;
}

// The entry Data written under Number, put in BootOrder where Request
// asks when Placed (else BootOrder keeps its order), then BootNext when
// asked.
bool PlanEntry(Snapshot &Now, std::uint16_t Number, const Bytes &Data, const CreateRequest &Request,
               bool Placed, ChangeList *Changes, std::string *Error) {
  std::vector<std::uint16_t> Order = Now.BootOrder;
  if (Placed) {
    // Taken out first so that the number is listed once after the insertion, wherever it stood
    // before. Erasing must also come before At is set, as it would invalidate the iterator.
    Order.erase(std::remove(Order.begin(), Order.end(), Number), Order.end());
    auto At = Order.begin();
    if (Request.Place == OrderPlace::Last) {
      At = Order.end();
    } else if (Request.Place == OrderPlace::Before) {
      // Searched after the erasure, so asking for a place before the entry itself is refused. With
      // the order 0003, 0001, 0002, placing 0002 before 0001 gives 0003, 0002, 0001.
      At = std::find(Order.begin(), Order.end(), Request.Before);
      if (At == Order.end()) {
        *Error = "Boot" + NumberText(Request.Before) + " is not in BootOrder";
        return false;
      }
    }
    Order.insert(At, Number);
  }
  ChangeList Plan;
  // The entry stands ahead of BootOrder and BootNext in the list: applied in this order, neither
  // names an entry that has not been written yet.
  if (!Now.Set(OptionVariable("Boot", Number), Data, &Plan, Error) ||
      !Now.SetOrder(Order, &Plan, Error) ||
      (Request.Next && !Now.Set("BootNext", EncodeNumbers({Number}), &Plan, Error)))
    return false;
  *Changes = std::move(Plan);
  return true;
}

} // namespace

// Takes the lowest free number and plans the entry, its place in BootOrder and, when asked,
// BootNext. Nothing is written to the store.
bool PlanCreate(varstore::Store &Store, const CreateRequest &Request, ChangeList *Changes,
                std::uint16_t *Number, std::string *Error) {
  Snapshot Now(Store);
  if (!Now.Load(Error))
    return false;
  // A number still listed in BootOrder is not free: taking it would revive
  // a stale place in the order.
  std::uint32_t Free = 0;
  // The counter is wider than the number so that it can reach 0x10000 and end the search; 16 bits
  // would wrap to 0 and loop for ever. With the entries 0000 and 0001 and a BootOrder of 0000,
  // 0002, the result is 0003.
  while (Free <= 0xFFFF && (Now.Entries.count(static_cast<std::uint16_t>(Free)) ||
                            Contains(Now.BootOrder, static_cast<std::uint16_t>(Free))))
    ++Free;
  if (Free > 0xFFFF) {
    *Error = "no free Boot#### number left";
    return false;
  }
  *Number = static_cast<std::uint16_t>(Free);

  // A new number is by choice absent from BootOrder, so the entry is always placed.
  return PlanEntry(Now, *Number, Request.LoadOption, Request, true, Changes, Error);
}

bool PlanDelete(varstore::Store &Store, std::uint16_t Number, ChangeList *Changes,
                std::string *Error) {
  // Entry, BootOrder and BootNext are handled together, so that no reference to the deleted number
  // is left behind.
  Snapshot Now(Store);
  if (!Now.Load(Error))
    return false;
  // A name listed with nothing to read behind it (a link to nothing) is no
  // entry to delete.
  VariableChange Entry;
  if (!Now.Get(OptionVariable("Boot", Number), &Entry, Error))
    return false;
  // A number that only BootOrder still lists is accepted, which lets the command clear a stale
  // place in the order. An unreadable entry may be deleted too.
  if (!Entry.Before && Entry.Unreadable.empty() && !Contains(Now.BootOrder, Number)) {
    *Error = "Boot" + NumberText(Number) + " does not exist and is not in BootOrder";
    return false;
  }
  // Drops every occurrence of the number, not the first alone. If nothing remains, SetOrder
  // removes BootOrder itself.
  std::vector<std::uint16_t> Order;
  for (std::uint16_t N : Now.BootOrder)
    if (N != Number)
      Order.push_back(N);
  ChangeList Plan;
  if (!Now.SetOrder(Order, &Plan, Error))
    return false;
  std::optional<std::uint16_t> Next;
  // An empty Next never equals a number, so BootNext is left alone unless it names this very
  // entry.
  if (!Now.NextEntry(&Next, Error) || (Next == Number && !Now.Remove("BootNext", &Plan, Error)))
    return false;
  // Last in the list, the reverse of PlanEntry: references go before the entry they name, so
  // stopping midway leaves an unlisted entry rather than a dangling number.
  if (!Now.Remove(OptionVariable("Boot", Number), &Plan, Error))
    return false;
  *Changes = std::move(Plan);
  return true;
}

bool PlanOrder(varstore::Store &Store, const std::vector<std::uint16_t> &Order, bool Force,
               ChangeList *Changes, std::string *Error) {
  Snapshot Now(Store);
  if (!Now.Load(Error))
    return false;
  // Force skips both tests, for repeated numbers and for missing entries. An empty Order passes
  // either way and removes BootOrder.
  if (!Force) {
    for (std::size_t I = 0; I < Order.size(); ++I) {
      // Looks only at the numbers ahead of position I; finding one there means a repeat. For 0001,
      // 0002, 0001 the third position finds the first and is refused.
      if (std::find(Order.begin(), Order.begin() + I, Order[I]) != Order.begin() + I) {
        *Error = NumberText(Order[I]) + " appears more than once (--force writes it anyway)";
        return false;
      }
      if (!Now.Entries.count(Order[I])) {
        *Error = "Boot" + NumberText(Order[I]) + " does not exist (--force writes it anyway)";
        return false;
      }
    }
  }
  ChangeList Plan;
  if (!Now.SetOrder(Order, &Plan, Error))
    return false;
  *Changes = std::move(Plan);
  return true;
}

bool PlanNext(varstore::Store &Store, std::optional<std::uint16_t> Number, bool Force,
              ChangeList *Changes, std::string *Error) {
  Snapshot Now(Store);
  if (!Now.Load(Error))
    return false;
  ChangeList Plan;
  // No number means that BootNext is to be cleared, which succeeds even when it is not set.
  if (!Number) {
    if (!Now.Remove("BootNext", &Plan, Error))
      return false;
  } else {
    // Entries holds names only, so an entry that exists but does not decode passes this test.
    if (!Force && !Now.Entries.count(*Number)) {
      *Error = "Boot" + NumberText(*Number) + " does not exist (--force writes it anyway)";
      return false;
    }
    if (!Now.Set("BootNext", EncodeNumbers({*Number}), &Plan, Error))
      return false;
  }
  *Changes = std::move(Plan);
  return true;
}

bool PlanTimeout(varstore::Store &Store, std::optional<std::uint16_t> Seconds, ChangeList *Changes,
                 std::string *Error) {
  // The snapshot is used without Load, because Timeout depends on neither the entries nor
  // BootOrder. Without Seconds the variable is removed, which is not the same as setting it to 0.
  Snapshot Now(Store);
  ChangeList Plan;
  bool Ok = Seconds ? Now.Set("Timeout", EncodeNumbers({*Seconds}), &Plan, Error)
                    : Now.Remove("Timeout", &Plan, Error);
  if (!Ok)
    return false;
  *Changes = std::move(Plan);
  return true;
}

bool PlanActive(varstore::Store &Store, std::uint16_t Number, bool Active, ChangeList *Changes,
                std::string *Error) {
  return ChangeEntry(Store, Number, Changes, Error,
                     [Active](const Bytes &Stored, const LoadOption &Option, std::string *) {
                       // Works on a copy of the stored bytes and overwrites the first four, the
                       // attributes, so description, paths and optional data stay as they are byte
                       // for byte. An entry already in the asked state comes out equal and adds no
                       // change.
                       Bytes Data = Stored;
                       WriteUnaligned32(Data.data(),
                                        Active ? Option.Attributes | NSGDP_LOAD_OPTION_ACTIVE
                                               : Option.Attributes & ~NSGDP_LOAD_OPTION_ACTIVE);
                       return std::optional<Bytes>(std::move(Data));
                     });
}

bool PlanSetPath(varstore::Store &Store, std::uint16_t Number, const DevicePaths &Paths,
                 ChangeList *Changes, std::string *Error) {
  // Unlike the other edits, this one encodes the option anew from its decoded parts, with Paths in
  // place of the stored path list; attributes and optional data are carried over.
  return ChangeEntry(Store, Number, Changes, Error,
                     [&Paths](const Bytes &, const LoadOption &Option, std::string *Error) {
                       // The description's units as stored (the decoded text
                       // may have replaced some).
                       return EncodeLoadOption(Option.Attributes, Option.DescriptionUnits, Paths,
                                               Option.OptionalData, Error);
                     });
}

namespace {

// The entries in the order that decides which is earlier: BootOrder (each
// number once), then those not in it by number. Entries that cannot be
// read or decoded are left out.
std::vector<std::pair<std::uint16_t, Variable>> EntriesInOrder(Snapshot &Now) {
  // A BootOrder of 0002, 0005, 0002 with the entries 0001, 0002 and 0003 gives 0002, 0001, 0003:
  // the repeat and the missing 0005 drop out, and the set yields the rest in ascending order.
  std::vector<std::uint16_t> Numbers;
  for (std::uint16_t N : Now.BootOrder)
    if (Now.Entries.count(N) && !Contains(Numbers, N))
      Numbers.push_back(N);
  for (std::uint16_t N : Now.Entries)
    if (!Contains(Numbers, N))
      Numbers.push_back(N);
  std::vector<std::pair<std::uint16_t, Variable>> Out;
  for (std::uint16_t N : Numbers) {
    Variable Stored;
    LoadOption Option;
    std::string Ignored;
    // The error is dropped on purpose: one damaged entry should not keep the others from being
    // compared.
    if (Now.Entry(N, &Stored, &Option, &Ignored))
      Out.emplace_back(N, std::move(Stored));
  }
  return Out;
}

// The attribute bits that a request decides when an entry is reused; all other bits keep their
// stored values.
constexpr std::uint32_t EnsuredFlags =
    NSGDP_LOAD_OPTION_ACTIVE | NSGDP_LOAD_OPTION_HIDDEN | NSGDP_LOAD_OPTION_CATEGORY;

} // namespace

bool PlanEnsure(varstore::Store &Store, const CreateRequest &Request, bool PlaceGiven,
                ChangeList *Changes, std::uint16_t *Number, bool *Reused, std::string *Error) {
  *Reused = false;
  // The request is decoded before the store is read, so a malformed one fails early. Its parts are
  // needed below for the comparison and for the edit.
  auto Wanted = DecodeLoadOption(Request.LoadOption, Error);
  if (!Wanted)
    return false;
  Snapshot Now(Store);
  if (!Now.Load(Error))
    return false;
  std::optional<std::pair<std::uint16_t, Variable>> Found;
  // The earliest match in EntriesInOrder wins, so of several entries for one loader, the one that
  // comes first in BootOrder is reused.
  for (auto &[N, Stored] : EntriesInOrder(Now)) {
    std::string Ignored;
    auto Option = DecodeLoadOption(Stored.Data, &Ignored);
    // Only the first path of each option is compared. Description, flags and optional data do not
    // count, since a match has them brought in line afterwards.
    if (Option && SameLoader(Option->Paths.front().Bytes, Wanted->Paths.front().Bytes)) {
      Found.emplace(N, std::move(Stored));
      break;
    }
  }
  if (!Found)
    return PlanCreate(Store, Request, Changes, Number, Error);
  *Reused = true;
  *Number = Found->first;

  // The stored option with the asked description, optional data and flags.
  const Bytes &Stored = Found->second.Data;
  // Decoded once more for its attributes, because the search kept only the stored bytes.
  auto Data = DecodeLoadOption(Stored, Error);
  if (!Data)
    return false;
  std::u16string Description;
  // The description has no length field of its own, so its end is found by taking the two parts
  // behind it off the total size.
  const std::size_t DescriptionEnd =
      Request.LoadOption.size() - Wanted->FilePathList.size() - Wanted->OptionalData.size();
  // Starts after four bytes of attributes and two of path list length, and stops short of the
  // closing NUL. For "AB" the end is 12: the units at 6 and 8 are taken and the NUL at 10 is not.
  // The units are copied raw, so none is lost to a text conversion.
  for (std::size_t I = 6; I + 2 < DescriptionEnd; I += 2)
    Description += static_cast<char16_t>(ReadUnaligned16(&Request.LoadOption[I]));
  // The edits are chained, each working on the result of the one before; the flags are written
  // last, into the final bytes.
  auto Edited = WithDescription(Stored, Description, Error);
  if (Edited)
    Edited = WithOptionalData(*Edited, Wanted->OptionalData, Error);
  if (!Edited)
    return false;
  // Clears the ensured bits of the stored attributes and fills them from the request, so a bit
  // that is unset there is cleared in the entry too.
  WriteUnaligned32(Edited->data(),
                   (Data->Attributes & ~EnsuredFlags) | (Wanted->Attributes & EnsuredFlags));

  // A reused entry keeps its place in BootOrder unless a place was asked for; one missing from
  // BootOrder is placed in any case, as it would otherwise not be listed.
  return PlanEntry(Now, *Number, *Edited, Request, PlaceGiven || !Contains(Now.BootOrder, *Number),
                   Changes, Error);
}

bool PlanDedupe(varstore::Store &Store, ChangeList *Changes,
                std::vector<std::pair<std::uint16_t, std::uint16_t>> *Removed, std::string *Error) {
  Snapshot Now(Store);
  if (!Now.Load(Error))
    return false;
  // The order of this list decides which entry of a group counts as the earlier one, so it must
  // come from EntriesInOrder and not from the set of numbers.
  std::vector<std::pair<std::uint16_t, OptionBytes>> Entries;
  for (auto &[N, Stored] : EntriesInOrder(Now))
    Entries.emplace_back(N, std::move(Stored.Data));
  const std::vector<Duplicate> Found = FindDuplicates(Entries);
  Removed->clear();
  // BootOrder is filtered from the original list, so numbers without an entry and repeats of kept
  // ones stay where they are; only the duplicates' numbers go.
  std::vector<std::uint16_t> Order;
  for (std::uint16_t N : Now.BootOrder)
    if (std::none_of(Found.begin(), Found.end(), [N](const Duplicate &D) { return D.Number == N; }))
      Order.push_back(N);
  ChangeList Plan;
  if (!Now.SetOrder(Order, &Plan, Error))
    return false;
  std::optional<std::uint16_t> Next;
  if (!Now.NextEntry(&Next, Error))
    return false;
  for (const Duplicate &D : Found) {
    Removed->emplace_back(D.Number, D.Kept);
    // A pending one-time boot of a duplicate is moved to the entry that was kept rather than
    // dropped, as both start the same thing.
    if (Next == D.Number && !Now.Set("BootNext", EncodeNumbers({D.Kept}), &Plan, Error))
      return false;
  }
  // A loop of its own, so that all removals stand behind the changes to BootOrder and BootNext
  // that take the numbers out of use.
  for (const Duplicate &D : Found)
    if (!Now.Remove(OptionVariable("Boot", D.Number), &Plan, Error))
      return false;
  *Changes = std::move(Plan);
  return true;
}

bool PlanSetLabel(varstore::Store &Store, std::uint16_t Number, const std::u16string &Description,
                  ChangeList *Changes, std::string *Error) {
  // Starts from the stored bytes and leaves the edit to WithDescription, whose error goes straight
  // to the caller. BootOrder and BootNext are not touched, as the number stays the same.
  return ChangeEntry(Store, Number, Changes, Error,
                     [&Description](const Bytes &Stored, const LoadOption &, std::string *Error) {
                       return WithDescription(Stored, Description, Error);
                     });
}

bool PlanSetOptionalData(varstore::Store &Store, std::uint16_t Number,
                         const std::vector<std::uint8_t> &Data, ChangeList *Changes,
                         std::string *Error) {
  // The same way as PlanSetLabel, with the optional data as the part replaced; Data is captured by
  // reference, which is enough since ChangeEntry calls the lambda before it returns.
  return ChangeEntry(Store, Number, Changes, Error,
                     [&Data](const Bytes &Stored, const LoadOption &, std::string *Error) {
                       return WithOptionalData(Stored, Data, Error);
                     });
}

} // namespace devpath
