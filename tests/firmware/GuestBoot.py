# SPDX-License-Identifier: MIT
"""Debian's arm64 Linux booted by U-Boot's UEFI in QEMU, with our tools in
its initramfs.

The disk is a GPT disk whose one FAT partition is an EFI system partition
(the identifiers of PathsBoot.py), holding the kernel (\\EFI\\linux\\vmlinuz.efi),
the initramfs (\\EFI\\linux\\initrd.img), the steps of the next Linux boot
(\\guest\\steps.sh, GuestInitramfs.py) and the case's other files. U-Boot
keeps its non-volatile variables in \\ubootefi.var there, and the guest
mounts the partition at /efi, so both sides see the same file. The disk
keeps every write across the boots of a case.

At the U-Boot prompt: `load` the kernel, set bootargs (the EFI stub reads
initrd= from the partition the kernel was loaded from), `bootefi`. The
kernel registers efivars on U-Boot's runtime services; /init runs the steps
and reboots, which ends QEMU (-no-reboot).
"""

import os
import re
import subprocess
import time
from dataclasses import dataclass

from DiskImages import make_gpt_disk
from FirmwareTargets import find_tool
from GuestInitramfs import make_initramfs
from PathsBoot import ESP_GUID, GPT_DISK_GUID
from ShellSteps import CaseFailure, run_ok
from UBootConsole import UBootSession

KERNEL = "EFI/linux/vmlinuz.efi"
INITRD = "EFI/linux/initrd.img"
STEPS = "guest/steps.sh"
# The kernel's command line on each machine: its serial console, and on
# x86-64 what Debian's x86-64 U-Boot needs (tests/firmware/README.md): no
# runtime services (the kernel page-faults inside U-Boot's
# SetVirtualAddressMap otherwise), disable_mtrr_trim (without it the kernel
# stops before /init) and acpi=off (U-Boot's ACPI tables describe no PCI
# root bridge, so the kernel would find no virtio disk).
BOOTARGS = {
    "aa64": "initrd=/%s console=ttyAMA0 panic=-1 quiet" % INITRD,
    "x64": "initrd=/%s console=ttyS0 panic=-1 quiet efi=noruntime disable_mtrr_trim acpi=off" % INITRD,
}
# Where the guest mounts things.
EFIVARS = "/sys/firmware/efi/efivars"
ESP_MOUNT = "/efi"


@dataclass(frozen=True)
class StepResult:
    name: str
    out: str
    err: str
    status: int


def shell_quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


def steps_script(steps):
    """The steps file for a boot: STEPS is a list of (name, argv)."""
    lines = ["step %s %s" % (name, " ".join(shell_quote(word) for word in argv))
             for name, argv in steps]
    return "\n".join(lines) + "\n"


def read_steps(transcript):
    """{name: StepResult} of the markers /init printed."""
    text = transcript.replace("\r", "")
    results = {}
    pattern = re.compile(r"^::step (\S+)\n(.*?)^::stderr \1\n(.*?)^::end \1 rc=(\d+)$",
                         re.MULTILINE | re.DOTALL)
    for found in pattern.finditer(text):
        results[found.group(1)] = StepResult(found.group(1), found.group(2), found.group(3),
                                             int(found.group(4)))
    return results


class GuestDisk:
    """The case's disk, made once: the kernel, an initramfs with TOOLS in
    /bin (and TREES laid over its root, see make_initramfs), and FILES
    ((source, "DIR/NAME") pairs) on the system partition."""

    def __init__(self, work, parts, tools, files=(), mib=64, trees=()):
        os.makedirs(work, exist_ok=True)
        self.work = work
        initrd = os.path.join(work, "initrd.img")
        make_initramfs(initrd, parts.busybox, tools, parts.modules, trees)
        steps = os.path.join(work, "steps.sh")
        with open(steps, "w") as out:
            out.write("")
        self.esp = make_gpt_disk(os.path.join(work, "guest.img"),
                                 [(parts.kernel, KERNEL), (initrd, INITRD), (steps, STEPS)] +
                                 list(files), GPT_DISK_GUID, ESP_GUID, mib=mib)

    @property
    def image(self):
        return self.esp.image

    def put(self, data, target):
        """Writes DATA (bytes) to the partition's TARGET ("DIR/NAME"), replacing it."""
        source = os.path.join(self.work, "put-" + os.path.basename(target))
        with open(source, "wb") as out:
            out.write(data)
        subprocess.run([find_tool("mcopy"), "-o", "-i", self.esp.mtools_image, source,
                        "::/" + target], check=True)

    def get(self, target):
        """The bytes of the partition's TARGET; None when it is not there."""
        out = os.path.join(self.work, "got-" + os.path.basename(target))
        if os.path.exists(out):
            os.remove(out)
        done = subprocess.run([find_tool("mcopy"), "-n", "-i", self.esp.mtools_image,
                               "::/" + target, out], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            return None
        with open(out, "rb") as copied:
            return copied.read()


class GuestBoot:
    """One QEMU run: U-Boot's prompt, then (boot_linux) the guest. Each run
    appends its transcript to the case's transcript.log."""

    def __init__(self, target, qemu, rom, disk, deadline, label):
        self.target = target
        self.disk = disk
        self.label = label
        self.began = time.monotonic()
        self.session = UBootSession(find_tool(qemu), rom, disk.image, deadline,
                                    extra_args=tuple(target.machine), keep_writes=True)
        self.linux_at = None

    def start(self):
        self.session.stop_autoboot()
        run_ok(self.session, "virtio scan")

    def run(self, command):
        return self.session.run(command)

    def boot_linux(self, steps):
        """Puts STEPS on the disk (a list of (name, argv)) is done before QEMU
        starts, by the caller; this loads and starts the kernel and waits for
        the guest to end. Returns {name: StepResult}."""
        output = run_ok(self.session, "load virtio 0:1 ${kernel_addr_r} /%s" % KERNEL)
        if not re.search(r"\d+ bytes read", output):
            raise CaseFailure("load of the kernel: %s" % output)
        run_ok(self.session, "setenv bootargs '%s'" % BOOTARGS[self.target.name])
        self.session.send("bootefi ${kernel_addr_r}")
        self.session.expect(r"::init ready")
        self.linux_at = time.monotonic()
        self.session.expect(r"::init done")
        self.session.wait_exit()
        results = read_steps(self.session.transcript)
        missing = [name for name, _ in steps if name not in results]
        if missing:
            raise CaseFailure("the guest printed no result for %s" % ", ".join(missing))
        return results

    def close(self):
        self.session.close()
        with open(os.path.join(self.disk.work, "transcript.log"), "a") as transcript:
            transcript.write("=== %s\n" % self.label)
            transcript.write(self.session.transcript)
            transcript.write("\n")
