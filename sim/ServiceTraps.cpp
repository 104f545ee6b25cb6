// SPDX-License-Identifier: MIT
// One trap function per service slot, so that an image calling a service the
// simulator does not provide stops with the slot's name instead of jumping to
// NULL or to a wrong service.
#include "sim/SimulatorState.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sim {
namespace {

// Gives each service slot a function of its own that prints the slot's name and aborts. Constant
// arrays pair a slot's byte offset with its name, and templates turn each row into a separate Trap
// function. Fill then writes those functions into a table at the recorded offsets. FillWithTraps
// does this for the three tables and is meant to run before real services are assigned, so
// whatever stays unassigned still traps.
struct TrapSlot {
  std::size_t Offset;
  const char *Name;
};

// Offset and name come from the same member, so they cannot disagree: NSG_BOOT_SLOT(Stall) yields
// the offset of Stall and the text "EFI_BOOT_SERVICES.Stall".
#define NSG_BOOT_SLOT(Member)                                                                      \
  { offsetof(EFI_BOOT_SERVICES, Member), "EFI_BOOT_SERVICES." #Member }
#define NSG_RT_SLOT(Member)                                                                        \
  { offsetof(EFI_RUNTIME_SERVICES, Member), "EFI_RUNTIME_SERVICES." #Member }
#define NSG_TEXT_SLOT(Member)                                                                      \
  { offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, Member), "EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL." #Member }

// Services the simulator does provide are listed too, because their traps are simply overwritten
// afterwards. Row order does not matter to Fill, as each row carries its offset.
constexpr TrapSlot BootSlots[] = {
    NSG_BOOT_SLOT(RaiseTPL),
    NSG_BOOT_SLOT(RestoreTPL),
    NSG_BOOT_SLOT(AllocatePages),
    NSG_BOOT_SLOT(FreePages),
    NSG_BOOT_SLOT(GetMemoryMap),
    NSG_BOOT_SLOT(AllocatePool),
    NSG_BOOT_SLOT(FreePool),
    NSG_BOOT_SLOT(CreateEvent),
    NSG_BOOT_SLOT(SetTimer),
    NSG_BOOT_SLOT(WaitForEvent),
    NSG_BOOT_SLOT(SignalEvent),
    NSG_BOOT_SLOT(CloseEvent),
    NSG_BOOT_SLOT(CheckEvent),
    NSG_BOOT_SLOT(InstallProtocolInterface),
    NSG_BOOT_SLOT(ReinstallProtocolInterface),
    NSG_BOOT_SLOT(UninstallProtocolInterface),
    NSG_BOOT_SLOT(HandleProtocol),
    NSG_BOOT_SLOT(Reserved),
    NSG_BOOT_SLOT(RegisterProtocolNotify),
    NSG_BOOT_SLOT(LocateHandle),
    NSG_BOOT_SLOT(LocateDevicePath),
    NSG_BOOT_SLOT(InstallConfigurationTable),
    NSG_BOOT_SLOT(LoadImage),
    NSG_BOOT_SLOT(StartImage),
    NSG_BOOT_SLOT(Exit),
    NSG_BOOT_SLOT(UnloadImage),
    NSG_BOOT_SLOT(ExitBootServices),
    NSG_BOOT_SLOT(GetNextMonotonicCount),
    NSG_BOOT_SLOT(Stall),
    NSG_BOOT_SLOT(SetWatchdogTimer),
    NSG_BOOT_SLOT(ConnectController),
    NSG_BOOT_SLOT(DisconnectController),
    NSG_BOOT_SLOT(OpenProtocol),
    NSG_BOOT_SLOT(CloseProtocol),
    NSG_BOOT_SLOT(OpenProtocolInformation),
    NSG_BOOT_SLOT(ProtocolsPerHandle),
    NSG_BOOT_SLOT(LocateHandleBuffer),
    NSG_BOOT_SLOT(LocateProtocol),
    NSG_BOOT_SLOT(InstallMultipleProtocolInterfaces),
    NSG_BOOT_SLOT(UninstallMultipleProtocolInterfaces),
    NSG_BOOT_SLOT(CalculateCrc32),
    NSG_BOOT_SLOT(CopyMem),
    NSG_BOOT_SLOT(SetMem),
    NSG_BOOT_SLOT(CreateEventEx),
};
// Past the header the table is counted in pointer-sized slots. With 8-byte pointers the 44 rows
// match 352 bytes, so a member added to the table without a row here stops the build.
static_assert(sizeof(BootSlots) / sizeof(BootSlots[0]) ==
                  (sizeof(EFI_BOOT_SERVICES) - sizeof(EFI_TABLE_HEADER)) / sizeof(VOID *),
              "every boot service slot has a trap");

constexpr TrapSlot RuntimeSlots[] = {
    NSG_RT_SLOT(GetTime),
    NSG_RT_SLOT(SetTime),
    NSG_RT_SLOT(GetWakeupTime),
    NSG_RT_SLOT(SetWakeupTime),
    NSG_RT_SLOT(SetVirtualAddressMap),
    NSG_RT_SLOT(ConvertPointer),
    NSG_RT_SLOT(GetVariable),
    NSG_RT_SLOT(GetNextVariableName),
    NSG_RT_SLOT(SetVariable),
    NSG_RT_SLOT(GetNextHighMonotonicCount),
    NSG_RT_SLOT(ResetSystem),
    NSG_RT_SLOT(UpdateCapsule),
    NSG_RT_SLOT(QueryCapsuleCapabilities),
    NSG_RT_SLOT(QueryVariableInfo),
};
static_assert(sizeof(RuntimeSlots) / sizeof(RuntimeSlots[0]) ==
                  (sizeof(EFI_RUNTIME_SERVICES) - sizeof(EFI_TABLE_HEADER)) / sizeof(VOID *),
              "every runtime service slot has a trap");

// Mode is data, not a service, and stays NULL.
constexpr TrapSlot TextSlots[] = {
    NSG_TEXT_SLOT(Reset),       NSG_TEXT_SLOT(OutputString),      NSG_TEXT_SLOT(TestString),
    NSG_TEXT_SLOT(QueryMode),   NSG_TEXT_SLOT(SetMode),           NSG_TEXT_SLOT(SetAttribute),
    NSG_TEXT_SLOT(ClearScreen), NSG_TEXT_SLOT(SetCursorPosition), NSG_TEXT_SLOT(EnableCursor),
};

#undef NSG_BOOT_SLOT
#undef NSG_RT_SLOT
#undef NSG_TEXT_SLOT

// The slot is a template argument because the call itself carries nothing that tells which slot it
// came through. Trap<BootSlots, 0>, for example, reports RaiseTPL. It never returns, so no status
// reaches the caller.
template <const TrapSlot *Slots, std::size_t Index>
EFI_STATUS EFIAPI Trap() {
  std::fprintf(stderr,
               "firmware simulator: the image called %s, which the simulator does not provide\n",
               Slots[Index].Name);
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

using TrapFunction = EFI_STATUS(EFIAPI *)();

template <const TrapSlot *Slots, std::size_t... Index>
void Fill(void *Table, std::index_sequence<Index...>) {
  // Both arrays expand the same index pack, so Traps[I] and Offsets[I] describe the same row. The
  // loop copies the pointers as bytes because the slots have differing function pointer types.
  const TrapFunction Traps[] = {&Trap<Slots, Index>...};
  const std::size_t Offsets[] = {Slots[Index].Offset...};
  for (std::size_t I = 0; I < sizeof...(Index); ++I)
    std::memcpy(static_cast<char *>(Table) + Offsets[I], &Traps[I], sizeof(TrapFunction));
}

// The unnamed array parameter serves only to deduce Count, which the pointer Slots no longer
// carries. The call below picks the other overload, with indexes 0 to Count - 1.
template <const TrapSlot *Slots, std::size_t Count>
void Fill(void *Table, const TrapSlot (&)[Count]) {
  Fill<Slots>(Table, std::make_index_sequence<Count>());
}

} // namespace

void FillWithTraps(EFI_BOOT_SERVICES &Boot, EFI_RUNTIME_SERVICES &Runtime,
                   EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL &Text) {
  // Each array is passed twice: as the template argument that selects the traps and as the
  // argument that gives the length. Table headers and the Mode field are left as they were.
  Fill<BootSlots>(&Boot, BootSlots);
  Fill<RuntimeSlots>(&Runtime, RuntimeSlots);
  Fill<TextSlots>(&Text, TextSlots);
}

} // namespace sim
