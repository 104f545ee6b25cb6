// SPDX-License-Identifier: MIT
// The boot-entry commands as lists of variable changes, worked out from what
// the store holds now. Nothing here writes: ApplyChanges or
// PrintChanges takes the result.
#pragma once

#include "tools/devpath/LoadOption.h"
#include "tools/devpath/boot/VariableChange.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devpath {

enum class OrderPlace { First, Last, Before };

struct CreateRequest {
  std::vector<std::uint8_t> LoadOption; // the EFI_LOAD_OPTION bytes
  OrderPlace Place = OrderPlace::First;
  std::uint16_t Before = 0; // with OrderPlace::Before: the entry to go in front of
  bool Next = false;        // also make it BootNext
};

// A new Boot#### under the lowest number that neither has a variable nor is
// listed in BootOrder, then BootOrder with it, then BootNext.
bool PlanCreate(varstore::Store &Store, const CreateRequest &Request, ChangeList *Changes,
                std::uint16_t *Number, std::string *Error);

// The number out of BootOrder first, BootNext cleared if it names the entry,
// the variable last.
bool PlanDelete(varstore::Store &Store, std::uint16_t Number, ChangeList *Changes,
                std::string *Error);

// A new BootOrder. Duplicates and numbers without a Boot#### are refused
// unless Force.
bool PlanOrder(varstore::Store &Store, const std::vector<std::uint16_t> &Order, bool Force,
               ChangeList *Changes, std::string *Error);

// BootNext set (to an existing entry unless Force) or, with no number, removed.
bool PlanNext(varstore::Store &Store, std::optional<std::uint16_t> Number, bool Force,
              ChangeList *Changes, std::string *Error);

// Timeout set, or with no value removed.
bool PlanTimeout(varstore::Store &Store, std::optional<std::uint16_t> Seconds, ChangeList *Changes,
                 std::string *Error);

// LOAD_OPTION_ACTIVE set or cleared, every other byte kept.
bool PlanActive(varstore::Store &Store, std::uint16_t Number, bool Active, ChangeList *Changes,
                std::string *Error);

// The entry's FilePathList replaced; attributes, description and optional
// data kept byte for byte.
bool PlanSetPath(varstore::Store &Store, std::uint16_t Number, const DevicePaths &Paths,
                 ChangeList *Changes, std::string *Error);

// boot create --ensure: when an entry's first device path names the same
// loader as the new option's (SameLoader), that entry is reused: its
// description, optional data and attribute flags (active, hidden,
// category) become the new option's where they differ, its device paths
// stay; it moves in BootOrder only when Place was given (or when it is not
// in BootOrder); BootNext as asked. Else the entry is created. *Reused says
// which entry was taken, if one was.
bool PlanEnsure(varstore::Store &Store, const CreateRequest &Request, bool PlaceGiven,
                ChangeList *Changes, std::uint16_t *Number, bool *Reused, std::string *Error);

// Entries that repeat an earlier one byte for byte (in BootOrder's order,
// then the others by number) removed: their numbers out of BootOrder first,
// BootNext moved to the entry kept when it names a removed one, the
// variables last. *Removed lists each removed entry with the one kept.
bool PlanDedupe(varstore::Store &Store, ChangeList *Changes,
                std::vector<std::pair<std::uint16_t, std::uint16_t>> *Removed, std::string *Error);

// The entry's description replaced (UCS-2 units), every other byte kept.
bool PlanSetLabel(varstore::Store &Store, std::uint16_t Number, const std::u16string &Description,
                  ChangeList *Changes, std::string *Error);

// The entry's optional data replaced (empty: none), every other byte kept.
bool PlanSetOptionalData(varstore::Store &Store, std::uint16_t Number,
                         const std::vector<std::uint8_t> &Data, ChangeList *Changes,
                         std::string *Error);

} // namespace devpath
