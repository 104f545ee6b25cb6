# SPDX-License-Identifier: MIT
"""One U-Boot boot with the devices whose paths the firmware tests read: a
GPT disk with a FAT EFI system partition (virtio 0, partition 1), an MBR disk
with a FAT partition (virtio 1, partition 1), a network card, and blank
disks on other buses (NVMe, AHCI, USB mass storage behind EHCI, IDE where the
machine has it), so that the firmware makes paths of more kinds than its
virtio ones.

The disk images are made fresh in the work directory, and the firmware's
writes go to them (U-Boot keeps its non-volatile variables in ubootefi.var on
the system partition), so they can be read once QEMU has ended.
"""

import os
import time
import uuid

from DiskImages import make_gpt_disk, make_mbr_disk, read_file
from FirmwareTargets import find_tool
from ShellSteps import load_file, run_ok
from UBootConsole import UBootSession
from UBootVariableFile import write_variables

# Fixed identifiers, so the firmware's paths are the same on every run.
GPT_DISK_GUID = uuid.UUID("4e534731-0000-4000-8000-000000000001")
ESP_GUID = uuid.UUID("4e534731-0000-4000-8000-0000000000e5")
MBR_SIGNATURE = 0x4E534721

ESP_DEVICE = "virtio 0:1"
MBR_DEVICE = "virtio 1:1"

# Blank disks on other buses: the image's name, QEMU options (DISK stands
# for the image), the U-Boot command that finds the disk, and the machines
# that have the bus. The NVMe namespace has an EUI-64 so that its byte order
# shows in the path; the IDE disk is the primary channel's slave.
OTHER_DISKS = (
    ("nvme.img", ("-drive", "file=DISK,format=raw,if=none,id=nvmedisk", "-device",
                  "nvme,id=nvmectl,serial=4e5347", "-device",
                  "nvme-ns,drive=nvmedisk,bus=nvmectl,nsid=3,eui64=0x0102030405060708"),
     "nvme scan", ("x64", "aa64")),
    ("sata.img", ("-drive", "file=DISK,format=raw,if=none,id=satadisk", "-device", "ahci,id=ahci",
                  "-device", "ide-hd,drive=satadisk,bus=ahci.0"), "scsi scan", ("x64", "aa64")),
    ("usb.img", ("-drive", "file=DISK,format=raw,if=none,id=usbdisk", "-device", "usb-ehci,id=ehci",
                 "-device", "usb-storage,drive=usbdisk,bus=ehci.0"), "usb start", ("x64", "aa64")),
    ("ide.img", ("-drive", "file=DISK,format=raw,if=ide,index=1",), "ide reset", ("x64",)),
)


class PathsBoot:
    """Makes the disks (FILES go on the system partition, each a path or a
    (path, "DIR/NAME") pair, and a ubootefi.var holding the SEED variables
    when there are any) and starts QEMU."""

    def __init__(self, target, qemu, rom, work, files, timeout, seed=()):
        os.makedirs(work, exist_ok=True)
        self.target = target
        self.work = work
        files = list(files)
        if seed:
            seeded = os.path.join(work, "seed", "ubootefi.var")
            os.makedirs(os.path.dirname(seeded), exist_ok=True)
            with open(seeded, "wb") as out:
                out.write(write_variables(seed))
            files.append(seeded)
        self.esp = make_gpt_disk(os.path.join(work, "gpt.img"), files, GPT_DISK_GUID, ESP_GUID)
        self.mbr = make_mbr_disk(os.path.join(work, "mbr.img"), [], MBR_SIGNATURE)
        self.other_disks = [disk for disk in OTHER_DISKS if target.name in disk[3]]
        devices = []
        for name, options, _, _ in self.other_disks:
            image = os.path.join(work, name)
            with open(image, "wb") as blank:
                blank.truncate(1 << 20)
            devices += [option.replace("DISK", image) for option in options]
        self.began = time.monotonic()
        self.session = UBootSession(find_tool(qemu), rom, [self.esp.image, self.mbr.image],
                                    self.began + timeout,
                                    extra_args=tuple(target.machine) + tuple(devices),
                                    nic=target.nic, keep_writes=True)

    def start(self):
        self.session.stop_autoboot()
        for command in ["virtio scan"] + [scan for _, _, scan, _ in self.other_disks]:
            run_ok(self.session, command)

    def boot_from_memory(self, image):
        """bootefi ADDR:SIZE: U-Boot starts the image under a MemoryMapped
        path and gives it no file path."""
        load_file(self.session, image, self.target.application_at, ESP_DEVICE)
        return run_ok(self.session, "bootefi 0x%x:${filesize}" % self.target.application_at)

    def boot_from_disk(self, image):
        """bootefi ADDR right after `load`: U-Boot starts the image under the
        partition's path and the file's name. This U-Boot then reports 1
        although the image returned EFI_SUCCESS, so the status is returned,
        not judged."""
        load_file(self.session, image, self.target.application_at, ESP_DEVICE)
        return self.session.run("bootefi 0x%x" % self.target.application_at)

    def boot_manager(self):
        """bootefi bootmgr: U-Boot starts the first entry of BootOrder it can
        load; returns (output, exit status)."""
        return self.session.run("bootefi bootmgr")

    def end(self):
        """Resets (QEMU ends) and keeps the transcript."""
        try:
            self.session.reset()
        finally:
            self.close()

    def close(self):
        self.session.close()
        with open(os.path.join(self.work, "transcript.log"), "w") as transcript:
            transcript.write(self.session.transcript)

    def esp_file(self, name):
        """Bytes of NAME in the system partition's root after the run; None
        when the firmware did not write it."""
        out = os.path.join(self.work, name)
        if os.path.exists(out):
            os.remove(out)
        if not read_file(self.esp, name, out):
            return None
        with open(out, "rb") as copied:
            return copied.read()


def write_bytes(session, address, data):
    """Puts DATA at ADDRESS with mw.l (little-endian words, the last one
    padded with zero bytes), a dozen words to a command line."""
    padded = bytes(data) + b"\0" * (-len(data) % 4)
    words = ["mw.l 0x%x 0x%08x" % (address + offset, int.from_bytes(padded[offset:offset + 4],
                                                                       "little"))
             for offset in range(0, len(padded), 4)]
    for start in range(0, len(words), 12):
        run_ok(session, "; ".join(words[start:start + 12]))


def set_variable_bytes(session, guid, name, address, data, non_volatile):
    write_bytes(session, address, data)
    run_ok(session, "setenv -e%s -bs -rt -guid %s -i 0x%x:0x%x %s" %
           (" -nv" if non_volatile else "", guid, address, len(data), name))
