// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/BootChanges.h"

#include "base/ByteOrder.h"
#include "tools/devpath/LoadOption.h"
#include "tools/devpath/LoadOptionAttributes.h"
#include "tools/devpath/LoadOptionEncoder.h"
#include "tools/devpath/boot/VariableNames.h"

#include <algorithm>
#include <cerrno>
#include <set>

namespace devpath {

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the directory holds now, read as the plans need it.
class Snapshot {
public:
  explicit Snapshot(VariableFiles &Files) : Files(Files) {}

  bool Load(std::string *Error) {
    std::vector<std::string> Names;
    FileError E;
    if (!Files.List(&Names, &E)) {
      *Error = E.Text;
      return false;
    }
    for (const auto &Name : Names)
      if (auto Variable = GlobalVariableOf(Name))
        if (auto Number = OptionNumber("Boot", *Variable))
          Entries.insert(*Number);
    std::optional<Bytes> Order;
    if (!Get("BootOrder", &Order, Error))
      return false;
    if (Order && Order->size() > 4)
      BootOrder = DecodeNumbers(Order->data() + 4, Order->size() - 4);
    return true;
  }

  // The file's bytes, or empty when the variable does not exist. A file
  // shorter than its attribute prefix (only a plain directory holds one) is
  // kept as it is, so that a change can replace it and an undo restore it.
  bool Get(const std::string &Variable, std::optional<Bytes> *File, std::string *Error) {
    Bytes Read;
    FileError E;
    if (!Files.Read(GlobalVariableFile(Variable), &Read, &E)) {
      if (E.Errno != ENOENT) {
        *Error = E.Text;
        return false;
      }
      File->reset();
      return true;
    }
    *File = std::move(Read);
    return true;
  }

  // A change of Variable to Data; an existing variable keeps its attributes,
  // since efivarfs refuses a write whose attributes differ.
  bool Set(const std::string &Variable, const Bytes &Data, ChangeList *Changes,
           std::string *Error) {
    VariableChange C{Variable, {}, {}};
    if (!Get(Variable, &C.Before, Error))
      return false;
    std::uint32_t Attributes = C.Before && C.Before->size() >= 4 ? ReadUnaligned32(C.Before->data())
                                                                 : BootVariableAttributes;
    C.After = EfivarfsBytes(Attributes, Data);
    if (C.Before != C.After)
      Changes->push_back(std::move(C));
    return true;
  }

  bool Remove(const std::string &Variable, ChangeList *Changes, std::string *Error) {
    VariableChange C{Variable, {}, {}};
    if (!Get(Variable, &C.Before, Error))
      return false;
    if (C.Before)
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

  // An existing entry's load option, decoded, with its file bytes.
  bool Entry(std::uint16_t Number, Bytes *File, LoadOption *Option, std::string *Error) {
    std::string Variable = OptionVariable("Boot", Number);
    std::optional<Bytes> Found;
    if (!Get(Variable, &Found, Error))
      return false;
    if (!Found) {
      *Error = Variable + " does not exist";
      return false;
    }
    if (Found->size() < 4) {
      *Error = Variable + ": " + std::to_string(Found->size()) +
               " bytes, shorter than the 4-byte attribute prefix";
      return false;
    }
    auto Decoded = DecodeLoadOption(Bytes(Found->begin() + 4, Found->end()), Error);
    if (!Decoded) {
      *Error = Variable + ": " + *Error;
      return false;
    }
    *File = std::move(*Found);
    *Option = std::move(*Decoded);
    return true;
  }

  std::set<std::uint16_t> Entries; // numbers with a Boot#### file
  std::vector<std::uint16_t> BootOrder;

private:
  VariableFiles &Files;
};

bool Contains(const std::vector<std::uint16_t> &List, std::uint16_t N) {
  return std::find(List.begin(), List.end(), N) != List.end();
}

// One change: an existing entry's data as Rewrite makes it from the file's
// bytes and the decoded option.
template <typename Rewrite>
bool ChangeEntry(VariableFiles &Files, std::uint16_t Number, ChangeList *Changes,
                 std::string *Error, Rewrite &&Make) {
  Snapshot Now(Files);
  Bytes File;
  LoadOption Option;
  if (!Now.Entry(Number, &File, &Option, Error))
    return false;
  std::optional<Bytes> Data = Make(File, Option, Error);
  ChangeList Plan;
  if (!Data || !Now.Set(OptionVariable("Boot", Number), *Data, &Plan, Error))
    return false;
  *Changes = std::move(Plan);
  return true;
}

} // namespace

bool PlanCreate(VariableFiles &Files, const CreateRequest &Request, ChangeList *Changes,
                std::uint16_t *Number, std::string *Error) {
  Snapshot Now(Files);
  if (!Now.Load(Error))
    return false;
  // A number still listed in BootOrder is not free: taking it would revive
  // a stale place in the order.
  std::uint32_t Free = 0;
  while (Free <= 0xFFFF && (Now.Entries.count(static_cast<std::uint16_t>(Free)) ||
                            Contains(Now.BootOrder, static_cast<std::uint16_t>(Free))))
    ++Free;
  if (Free > 0xFFFF) {
    *Error = "no free Boot#### number left";
    return false;
  }
  *Number = static_cast<std::uint16_t>(Free);

  std::vector<std::uint16_t> Order = Now.BootOrder;
  auto At = Order.begin();
  if (Request.Place == OrderPlace::Last) {
    At = Order.end();
  } else if (Request.Place == OrderPlace::Before) {
    At = std::find(Order.begin(), Order.end(), Request.Before);
    if (At == Order.end()) {
      *Error = "Boot" + NumberText(Request.Before) + " is not in BootOrder";
      return false;
    }
  }
  Order.insert(At, *Number);

  ChangeList Plan;
  if (!Now.Set(OptionVariable("Boot", *Number), Request.LoadOption, &Plan, Error) ||
      !Now.SetOrder(Order, &Plan, Error) ||
      (Request.Next && !Now.Set("BootNext", EncodeNumbers({*Number}), &Plan, Error)))
    return false;
  *Changes = std::move(Plan);
  return true;
}

bool PlanDelete(VariableFiles &Files, std::uint16_t Number, ChangeList *Changes,
                std::string *Error) {
  Snapshot Now(Files);
  if (!Now.Load(Error))
    return false;
  // Only the file efivarfs would name (lower-case GUID) is the entry; a file
  // under another spelling of the name, or a link to nowhere, is none.
  std::optional<Bytes> Entry;
  if (!Now.Get(OptionVariable("Boot", Number), &Entry, Error))
    return false;
  if (!Entry && !Contains(Now.BootOrder, Number)) {
    *Error = "Boot" + NumberText(Number) + " does not exist and is not in BootOrder";
    return false;
  }
  std::vector<std::uint16_t> Order;
  for (std::uint16_t N : Now.BootOrder)
    if (N != Number)
      Order.push_back(N);
  ChangeList Plan;
  if (!Now.SetOrder(Order, &Plan, Error))
    return false;
  std::optional<Bytes> Next;
  if (!Now.Get("BootNext", &Next, Error))
    return false;
  if (Next && Next->size() == 6 && ReadUnaligned16(Next->data() + 4) == Number &&
      !Now.Remove("BootNext", &Plan, Error))
    return false;
  if (!Now.Remove(OptionVariable("Boot", Number), &Plan, Error))
    return false;
  *Changes = std::move(Plan);
  return true;
}

bool PlanOrder(VariableFiles &Files, const std::vector<std::uint16_t> &Order, bool Force,
               ChangeList *Changes, std::string *Error) {
  Snapshot Now(Files);
  if (!Now.Load(Error))
    return false;
  if (!Force) {
    for (std::size_t I = 0; I < Order.size(); ++I) {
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

bool PlanNext(VariableFiles &Files, std::optional<std::uint16_t> Number, bool Force,
              ChangeList *Changes, std::string *Error) {
  Snapshot Now(Files);
  if (!Now.Load(Error))
    return false;
  ChangeList Plan;
  if (!Number) {
    if (!Now.Remove("BootNext", &Plan, Error))
      return false;
  } else {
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

bool PlanTimeout(VariableFiles &Files, std::optional<std::uint16_t> Seconds, ChangeList *Changes,
                 std::string *Error) {
  Snapshot Now(Files);
  ChangeList Plan;
  bool Ok = Seconds ? Now.Set("Timeout", EncodeNumbers({*Seconds}), &Plan, Error)
                    : Now.Remove("Timeout", &Plan, Error);
  if (!Ok)
    return false;
  *Changes = std::move(Plan);
  return true;
}

bool PlanActive(VariableFiles &Files, std::uint16_t Number, bool Active, ChangeList *Changes,
                std::string *Error) {
  return ChangeEntry(Files, Number, Changes, Error,
                     [Active](const Bytes &File, const LoadOption &Option, std::string *) {
                       Bytes Data(File.begin() + 4, File.end());
                       WriteUnaligned32(Data.data(), Active
                                                         ? Option.Attributes | LOAD_OPTION_ACTIVE
                                                         : Option.Attributes & ~LOAD_OPTION_ACTIVE);
                       return std::optional<Bytes>(std::move(Data));
                     });
}

bool PlanSetPath(VariableFiles &Files, std::uint16_t Number,
                 const std::vector<std::uint8_t> &FilePathList, ChangeList *Changes,
                 std::string *Error) {
  return ChangeEntry(
      Files, Number, Changes, Error,
      [&FilePathList](const Bytes &File, const LoadOption &Option, std::string *Error) {
        // The description's UCS-2 units as stored (the decoded text may have
        // replaced some), between the 6-byte fixed part and the FilePathList.
        std::size_t DescriptionBytes =
            File.size() - 4 - 6 - Option.FilePathList.size() - Option.OptionalData.size();
        std::u16string Description;
        for (std::size_t I = 0; I + 2 < DescriptionBytes; I += 2)
          Description += static_cast<char16_t>(ReadUnaligned16(File.data() + 4 + 6 + I));
        return EncodeLoadOption(Option.Attributes, Description, FilePathList, Option.OptionalData,
                                Error);
      });
}

} // namespace devpath
