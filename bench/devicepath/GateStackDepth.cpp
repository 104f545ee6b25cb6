// SPDX-License-Identifier: MIT
// The stack the gate image uses, measured on the host loader. The entry
// point runs on a stack of its own, filled with a pattern beforehand; the
// deepest byte changed afterwards gives the depth of the whole call, the
// simulator's services included. Wrappers around the services the gate
// calls note their frame address, which gives the depth of the image's own
// frames at its deepest service call. Each policy branch is run once.
//
//   gate_stack_depth [NetworkStackGate.efi]
#include "gate/GateGuids.h"
#include "loader/ImageLoader.h"
#include "platform/EfiSystemTable.h"
#include "sim/FirmwareSimulator.h"

#include <ucontext.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t StackSize = 256 * 1024;
constexpr unsigned char Pattern = 0xC3;

struct Run {
  const loader::LoadedImage *Image = nullptr;
  sim::Firmware *Fw = nullptr;
  EFI_STATUS Status = 0;
  std::uintptr_t EntrySp = 0;        // stack pointer just before the entry point is called
  std::uintptr_t DeepestService = 0; // lowest stack pointer at a service call by the image
};

Run *Current = nullptr;
EFI_GET_VARIABLE RealGetVariable = nullptr;
EFI_INSTALL_PROTOCOL_INTERFACE RealInstall = nullptr;
ucontext_t MainContext, GateContext;

// The caller's stack pointer before its call: above this frame's saved
// frame pointer and return address.
#define NOTE_CALLER_SP()                                                                           \
  do {                                                                                             \
    const auto Sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) + 16;             \
    if (Current->DeepestService == 0 || Sp < Current->DeepestService)                              \
      Current->DeepestService = Sp;                                                                \
  } while (0)

EFI_STATUS EFIAPI NoteGetVariable(const CHAR16 *Name, const EFI_GUID *Guid, UINT32 *Attributes,
                                  UINTN *DataSize, VOID *Data) {
  NOTE_CALLER_SP();
  return RealGetVariable(Name, Guid, Attributes, DataSize, Data);
}

EFI_STATUS EFIAPI NoteInstall(EFI_HANDLE *Handle, const EFI_GUID *Protocol, EFI_INTERFACE_TYPE Type,
                              VOID *Interface) {
  NOTE_CALLER_SP();
  return RealInstall(Handle, Protocol, Type, Interface);
}

__attribute__((noinline)) void CallEntry() {
  std::uintptr_t Sp;
  asm volatile("mov %%rsp, %0" : "=r"(Sp));
  Current->EntrySp = Sp;
  const EFI_IMAGE_ENTRY_POINT Entry = Current->Image->EntryPoint();
  Current->Status = Entry(Current->Fw->ImageHandle(), Current->Fw->SystemTable());
}

void GateMain() {
  CallEntry();
}

// Runs the entry point on Stack and returns the offset of the lowest byte
// it changed.
// (Kept in globals: locals of a function that switches contexts may not
// survive the switch.)
unsigned char *GateStack = nullptr;
std::size_t GateStackSize = 0;

__attribute__((noinline)) std::size_t RunOnPatternedStack() {
  std::memset(GateStack, Pattern, GateStackSize);
  getcontext(&GateContext);
  GateContext.uc_stack.ss_sp = GateStack;
  GateContext.uc_stack.ss_size = GateStackSize;
  GateContext.uc_link = &MainContext;
  makecontext(&GateContext, GateMain, 0);
  swapcontext(&MainContext, &GateContext);
  std::size_t Low = 0;
  while (Low < GateStackSize && GateStack[Low] == Pattern)
    ++Low;
  return Low;
}

struct Scenario {
  const char *Name;
  std::optional<std::vector<std::uint8_t>> SecureBoot, Setup, NetworkStack;
};

std::vector<std::uint8_t> SetupBytes(std::uint8_t PermitIfZero, std::uint8_t PermitIfOne) {
  std::vector<std::uint8_t> B(4800, 0);
  B[0xC44] = PermitIfZero;
  B[0xC4B] = PermitIfOne;
  return B;
}

} // namespace

int main(int argc, char **argv) {
  const char *Path = argc > 1 ? argv[1] : NSG_GATE_IMAGE;
  std::optional<loader::LoadedImage> Image;
  try {
    Image.emplace(loader::ReadImageFile(Path));
  } catch (const loader::ImageError &E) {
    std::fprintf(stderr, "gate_stack_depth: %s: %s\n", Path, E.what());
    return 1;
  }

  const std::vector<std::uint8_t> One = {1, 0, 0, 0, 0, 0, 0, 0};
  const Scenario Scenarios[] = {
      {"SecureBoot on, NetworkStackVar 1", std::vector<std::uint8_t>{1}, SetupBytes(1, 0), One},
      {"SecureBoot off, Setup permits, NetworkStackVar 1", std::vector<std::uint8_t>{0},
       SetupBytes(0, 0), One},
      {"SecureBoot off, Setup 0xC4B permits", std::vector<std::uint8_t>{0}, SetupBytes(1, 1), One},
      {"SecureBoot off, Setup refuses", std::vector<std::uint8_t>{0}, SetupBytes(1, 0), One},
      {"no variables", std::nullopt, std::nullopt, std::nullopt},
  };

  std::vector<unsigned char> Stack(StackSize);
  std::size_t WorstTotal = 0, WorstImage = 0;
  std::printf("%-50s %8s %12s %12s\n", "scenario", "status", "image bytes", "total bytes");
  for (const Scenario &S : Scenarios) {
    sim::Firmware Fw;
    if (S.SecureBoot)
      Fw.SetVariable(u"SecureBoot", EfiGlobalVariableGuid, *S.SecureBoot);
    if (S.Setup)
      Fw.SetVariable(u"Setup", SetupVariableGuid, *S.Setup);
    if (S.NetworkStack)
      Fw.SetVariable(u"NetworkStackVar", NetworkStackVarGuid, *S.NetworkStack);
    EFI_SYSTEM_TABLE *St = Fw.SystemTable();
    RealGetVariable = St->RuntimeServices->GetVariable;
    RealInstall = St->BootServices->InstallProtocolInterface;
    St->RuntimeServices->GetVariable = NoteGetVariable;
    St->BootServices->InstallProtocolInterface = NoteInstall;

    Run R;
    R.Image = &*Image;
    R.Fw = &Fw;
    Current = &R;
    GateStack = Stack.data();
    GateStackSize = Stack.size();
    const std::size_t Low = RunOnPatternedStack();
    St->RuntimeServices->GetVariable = RealGetVariable;
    St->BootServices->InstallProtocolInterface = RealInstall;

    const auto Base = reinterpret_cast<std::uintptr_t>(Stack.data());
    const std::size_t Total = R.EntrySp - (Base + Low);
    const std::size_t Own = R.DeepestService == 0 ? 0 : R.EntrySp - R.DeepestService;
    std::printf("%-50s %8llX %12zu %12zu\n", S.Name, static_cast<unsigned long long>(R.Status), Own,
                Total);
    WorstTotal = Total > WorstTotal ? Total : WorstTotal;
    WorstImage = Own > WorstImage ? Own : WorstImage;
  }
  std::printf("deepest: image frames %zu bytes (return address of the entry call included), "
              "with the simulator's services %zu bytes\n",
              WorstImage, WorstTotal);
  return 0;
}
