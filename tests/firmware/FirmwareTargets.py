# SPDX-License-Identifier: MIT
"""The two machines the firmware tests boot: U-Boot on x86-64 and on AArch64
(QEMU's virt board), with where each keeps its ROM and which low memory the
harness may write.

Memory the harness writes (variable bytes, key files, images) lies well above
U-Boot's load area and well below the UEFI pool and page allocations, which
U-Boot takes from the top of RAM.
"""

import os
import shutil
from dataclasses import dataclass


@dataclass(frozen=True)
class Target:
    name: str
    qemu: str
    qemu_package: str
    rom: str
    machine: tuple  # QEMU options besides the common ones
    scratch: int  # start of the memory the harness writes
    qemu_variable: str  # environment variables that point the harness elsewhere
    rom_variable: str
    # QEMU's -nic value for runs that want a network card: user networking
    # without a way out, on a card U-Boot has a driver for.
    nic: str = "user,model=virtio-net-pci,restrict=on"

    # Offsets from the scratch base; each slot holds at most 1 MiB, images 16 MiB.
    @property
    def parameters_at(self):
        return self.scratch

    @property
    def setup_at(self):
        return self.scratch + 0x100000

    @property
    def network_stack_at(self):
        return self.scratch + 0x200000

    @property
    def secure_boot_at(self):
        return self.scratch + 0x300000

    @property
    def keys_at(self):
        return self.scratch + 0x400000

    @property
    def driver_at(self):
        return self.scratch + 0x1000000

    @property
    def application_at(self):
        return self.scratch + 0x2000000

    def default_qemu(self):
        return os.environ.get(self.qemu_variable, self.qemu)

    def default_rom(self):
        return os.environ.get(self.rom_variable, self.rom)


TARGETS = {
    "x64": Target("x64", "qemu-system-x86_64", "qemu-system-x86",
                  "/usr/lib/u-boot/qemu-x86_64/u-boot.rom", (), 0x1000000,
                  "NSG_QEMU", "NSG_UBOOT_ROM"),
    # RAM starts at 0x40000000 on the virt board.
    "aa64": Target("aa64", "qemu-system-aarch64", "qemu-system-arm",
                   "/usr/lib/u-boot/qemu_arm64/u-boot.bin",
                   ("-machine", "virt", "-cpu", "cortex-a57"), 0x44000000,
                   "NSG_QEMU_AA64", "NSG_UBOOT_ROM_AA64"),
}


def find_tool(name):
    return shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin")


def missing_prerequisites(target, qemu, rom):
    missing = []
    if not find_tool(qemu):
        missing.append("%s not found (apt package %s)" % (qemu, target.qemu_package))
    if not os.path.isfile(rom):
        missing.append("%s not found (apt package u-boot-qemu)" % rom)
    if not find_tool("mkfs.vfat"):
        missing.append("mkfs.vfat not found (apt package dosfstools)")
    if not find_tool("mcopy"):
        missing.append("mcopy not found (apt package mtools)")
    return missing


# CTest's SKIP_RETURN_CODE for the firmware cases.
SKIP = 77


def refuse_missing(missing):
    """None when nothing is missing; otherwise the exit status of a case that
    cannot run: a failure under CI, where the firmware tests must run, and
    a skip with the reason elsewhere."""
    if not missing:
        return None
    if os.environ.get("CI") == "true":
        print("FAIL: firmware tests must run in CI: " + "; ".join(missing))
        return 1
    print("SKIPPED: " + "; ".join(missing))
    return SKIP
