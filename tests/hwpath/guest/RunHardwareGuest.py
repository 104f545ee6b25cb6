#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Boots Debian's x86-64 kernel in QEMU (q35, QEMU's default BIOS, -kernel and
-initrd; no firmware image) with disks and network cards at fixed addresses,
runs `devpath path-of --block DEV --full` and `path-of --netdev IFACE` on each
in the guest and compares what it printed with the path written below from
the QEMU command line. With --capture DIR it also replaces DIR with the
sysfs entries the tool reads, as the guest's kernel showed them (the
fixtures of tests/hwpath).

The kernel and busybox packages come from the firmware tests' guest harness
(GuestPackages.guest_parts, which fetches them with apt-get download).

Exit status: 0 when every device gave its path, 1 on a mismatch or a failed
boot, 77 (skipped) when QEMU or the packages cannot be had and CI is not
set.
"""

import argparse
import base64
import gzip
import io
import os
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "firmware"))
from DiskImages import make_gpt_disk  # noqa: E402
from GuestPackages import PackageError, guest_parts  # noqa: E402
from ModuleOrder import ModuleError, load_order  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MIB = 1024 * 1024
NVME_EUI = "0x0102030405060708"
SUBSYS_EUI = "0x1112131415161718"
DISK_GUID = uuid.UUID("6e1fd2a8-57a6-4b44-9d5e-0f3b2c1d4e5f")
PART_GUID = uuid.UUID("3f2504e0-4f89-11d3-9a0c-0305e82c3301")
GPT_MIB = 12  # the virtio-blk disk's size; a GPT with one partition from LBA 2048
GPT_SECTORS = GPT_MIB * 2048 - 2 * 2048  # make_gpt_disk leaves 1 MiB at each end

# Each disk: its size (MiB; the guest's disks are told apart by size), the
# QEMU devices it takes, and the path firmware gives it, written from those
# devices' addresses. q35 has its AHCI controller at 00:1f.2.
DISKS = [
    (2, "-device ide-hd,drive={d},bus=ide.2",
     "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x2,0xFFFF,0x0)"),
    (3, "-device nvme,id=nvme0,serial=hw-nvme,bus=pcie.0,addr=0x4 "
        f"-device nvme-ns,drive={{d}},bus=nvme0,nsid=1,eui64={NVME_EUI}",
     "PciRoot(0x0)/Pci(0x4,0x0)/NVMe(0x1,08-07-06-05-04-03-02-01)"),
    (GPT_MIB, "-device virtio-blk-pci,drive={d},bus=pcie.0,addr=0x6", "PciRoot(0x0)/Pci(0x6,0x0)"),
    (5, "-device virtio-scsi-pci,id=scsi0,bus=pcie.0,addr=0x5 "
        "-device scsi-hd,drive={d},bus=scsi0.0,scsi-id=3,lun=0",
     "PciRoot(0x0)/Pci(0x5,0x0)/Scsi(0x3,0x0)"),
    (6, "-device qemu-xhci,id=xhci,bus=pcie.0,addr=0x7 -device usb-hub,bus=xhci.0,port=1 "
        "-device usb-storage,drive={d},bus=xhci.0,port=1.2",
     "PciRoot(0x0)/Pci(0x7,0x0)/USB(0x0,0x0)/USB(0x1,0x0)"),
    # An NVMe subsystem: the controller behind a PCI Express root port, the
    # namespace shared through the subsystem (Linux shows a multipath head).
    (7, "-device pcie-root-port,id=rp0,bus=pcie.0,chassis=1,addr=0x1c "
        "-device nvme-subsys,id=subsys0,nqn=hwpath "
        "-device nvme,id=nvme1,serial=hw-sub,subsys=subsys0,bus=rp0,addr=0x0 "
        f"-device nvme-ns,drive={{d}},bus=nvme1,nsid=2,eui64={SUBSYS_EUI}",
     "PciRoot(0x0)/Pci(0x1C,0x0)/Pci(0x0,0x0)/NVMe(0x2,18-17-16-15-14-13-12-11)"),
    # A second PCI Express root (its bus number 0x20) with a root port.
    (8, "-device pxb-pcie,id=pxb1,bus_nr=0x20,bus=pcie.0,addr=0x9 "
        "-device pcie-root-port,id=rp1,bus=pxb1,chassis=2,addr=0x0 "
        "-device virtio-blk-pci,drive={d},bus=rp1,addr=0x0",
     "PciRoot(0x20)/Pci(0x0,0x0)/Pci(0x0,0x0)"),
    (16, "-device sdhci-pci,id=sdhci,bus=pcie.0,addr=0xa -device sd-card,drive={d}",
     "PciRoot(0x0)/Pci(0xA,0x0)/SD(0x0)"),
]

# The partition of the GPT disk, with --full: the disk's path, then HD().
PARTITION = (GPT_MIB, f"PciRoot(0x0)/Pci(0x6,0x0)/HD(1,GPT,{str(PART_GUID).upper()},0x800,"
                      f"0x{GPT_SECTORS:X})")

# Each card: its MAC address, its device and its path with the DHCP IPv4 node.
IPV4 = "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)"
CARDS = [
    ("52:54:00:12:34:01", "e1000", "0x2", f"PciRoot(0x0)/Pci(0x2,0x0)/MAC(525400123401,0x1)/{IPV4}"),
    ("52:54:00:12:34:02", "virtio-net-pci", "0x3",
     f"PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123402,0x1)/{IPV4}"),
]

# What the guest must refuse, and a part of each message.
REFUSALS = [
    ("loop0", "is a loop device"),
    ("md0", "is an md RAID array"),
    ("lo", "lo has no hardware device"),
    ("ifb0", "ifb0 has no hardware device"),
    ("br0", "it is /devices/virtual/net/br0"),
    ("veth0", "it is /devices/virtual/net/veth0"),
]

MODULES = ["ahci", "sd_mod", "nvme", "virtio_pci", "virtio_blk", "virtio_scsi", "virtio_net",
           "xhci_pci", "usb_storage", "e1000", "sdhci_pci", "mmc_block", "8021q", "veth",
           "bridge", "ifb", "loop", "md_mod", "linear"]


def cpio_entry(name, mode, data, inode):
    header = "070701" + "".join("%08X" % v for v in (
        inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0))
    record = header.encode() + name.encode() + b"\0"
    record += b"\0" * (-len(record) % 4)
    return record + data + b"\0" * (-len(data) % 4)


def make_initramfs(path, busybox, devpath, modules, capture):
    dirs = ["bin", "modules", "proc", "sys", "dev", "tmp"]
    entries = [(d, stat.S_IFDIR | 0o755, b"") for d in dirs]
    with open(os.path.join(HERE, "guest-init.sh"), "rb") as f:
        entries.append(("init", stat.S_IFREG | 0o755, f.read()))
    entries.append(("modules.order", stat.S_IFREG | 0o644,
                    "".join(os.path.basename(m) + "\n" for m in modules).encode()))
    entries.append(("disks.count", stat.S_IFREG | 0o644, b"%d\n" % len(DISKS)))
    if capture:
        entries.append(("capture", stat.S_IFREG | 0o644, b""))
    for source, target, mode in ([(busybox, "bin/busybox", 0o755), (devpath, "bin/devpath", 0o755)]
                                 + [(m, "modules/" + os.path.basename(m), 0o644) for m in modules]):
        with open(source, "rb") as f:
            entries.append((target, stat.S_IFREG | mode, f.read()))
    archive = b"".join(cpio_entry(n, m, d, i) for i, (n, m, d) in enumerate(entries, 1))
    archive += cpio_entry("TRAILER!!!", 0, b"", 0)
    with open(path, "wb") as out:
        out.write(gzip.compress(archive, compresslevel=1))


def qemu_command(qemu, kernel, initrd, work):
    cmd = [qemu, "-M", "q35", "-m", "512", "-smp", "1", "-nodefaults", "-display", "none",
           "-serial", "stdio", "-no-reboot", "-kernel", kernel, "-initrd", initrd,
           "-append", "console=ttyS0 panic=-1 loglevel=4"]
    # TCG: the same speed on every machine (KVM under nested virtualisation
    # here was slower).
    cmd += ["-accel", "tcg"]
    for n, (size, devices, _) in enumerate(DISKS):
        image = os.path.join(work, f"disk{n}.img")
        if size == PARTITION[0]:
            make_gpt_disk(image, [], DISK_GUID, PART_GUID, mib=size)
        else:
            with open(image, "wb") as f:
                f.truncate(size * MIB)
        drive = f"d{n}"
        cmd += ["-drive", f"if=none,id={drive},format=raw,file={image}"]
        cmd += devices.format(d=drive).split()
    for n, (mac, model, addr, _) in enumerate(CARDS):
        cmd += ["-netdev", f"user,id=n{n},restrict=on",
                "-device", f"{model},netdev=n{n},mac={mac},bus=pcie.0,addr={addr}"]
    return cmd


def parse_console(text):
    """The tool's results by device name, and the block devices' sizes and
    the cards' addresses."""
    results, sizes, macs, tar = {}, {}, {}, None
    lines = text.splitlines()
    for i, line in enumerate(lines):
        line = line.rstrip("\r")
        if line.startswith("::block "):
            _, name, size, _ = line.split(" ", 3)
            sizes[name] = int(size) * 512
        elif line.startswith("::net "):
            _, name, mac = line.split(" ", 2)
            macs[name] = mac
        elif line.startswith(("::rc ", "::out ", "::err ")):
            kind, name, rest = (line.split(" ", 2) + [""])[:3]
            r = results.setdefault(name, {"rc": None, "out": [], "err": []})
            if kind == "::rc":
                r["rc"] = int(rest)
            else:
                r[kind[2:]].append(rest)
        elif line.startswith("::tar begin"):
            end = next(j for j in range(i, len(lines)) if lines[j].startswith("::tar end"))
            tar = base64.b64decode("".join(lines[i + 1:end]))
    return results, sizes, macs, tar


def check(results, sizes, macs):
    """Each disk and card by its size or MAC: exit 0 and its path; each
    refusal: exit 1, nothing on standard output, its reason."""
    by_size = {s: n for n, s in sizes.items()}
    by_mac = {m: n for n, m in macs.items() if not n.startswith(("br", "veth")) and "." not in n}
    rows = [(f"disk {size} MiB", by_size.get(size * MIB), 0, expected)
            for size, _, expected in DISKS]
    disk = by_size.get(PARTITION[0] * MIB)
    rows.append(("partition --full", disk and disk + "1", 0, PARTITION[1]))
    rows += [(f"{model} {mac}", by_mac.get(mac), 0, expected) for mac, model, _, expected in CARDS]
    rows += [(f"refusal {name}", name, 1, message) for name, message in REFUSALS]
    failures = []
    for label, name, rc, expected in rows:
        got = results.get(name, {}) if name else {}
        if rc == 0:
            ok = got.get("rc") == 0 and got.get("out") == [expected]
        else:
            ok = got.get("rc") == 1 and not got.get("out") and any(
                expected in e for e in got.get("err", []))
        line = f"{label} ({name}): expected exit {rc} and {expected}, got rc {got.get('rc')} " \
               f"{got.get('out')} {got.get('err')}"
        print(("ok   " if ok else "FAIL ") + line)
        if not ok:
            failures.append(line)
    return failures


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--devpath", required=True, help="devpath linked statically")
    p.add_argument("--cache", required=True, help="where the guest packages are kept")
    p.add_argument("--capture", help="replace this directory with the captured sysfs tree")
    p.add_argument("--console", help="also write the guest's console here")
    a = p.parse_args()
    skip = 1 if os.environ.get("CI") == "true" else 77
    qemu = shutil.which("qemu-system-x86_64")
    if not qemu:
        print("qemu-system-x86_64 missing (apt package qemu-system-x86)", file=sys.stderr)
        return skip
    try:
        parts = guest_parts(a.cache, "x64")
        module_root = os.path.join(os.path.dirname(os.path.dirname(parts.kernel)), "lib",
                                   "modules", parts.kernel_version, "kernel")
        modules = load_order(module_root, MODULES)
    except (PackageError, ModuleError) as e:
        print(f"guest packages: {e}", file=sys.stderr)
        return skip
    with tempfile.TemporaryDirectory(prefix="hwpath-guest-") as work:
        initrd = os.path.join(work, "initrd.gz")
        make_initramfs(initrd, parts.busybox, a.devpath, modules, bool(a.capture))
        cmd = qemu_command(qemu, parts.kernel, initrd, work)
        started = time.monotonic()
        try:
            done = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=90)
        except subprocess.TimeoutExpired as e:
            print(f"the guest did not power off within 90 s:\n{(e.stdout or b'').decode(errors='replace')[-6000:]}")
            return 1
        console = done.stdout.decode(errors="replace")
        print(f"guest ran {time.monotonic() - started:.1f} s, QEMU exit {done.returncode}")
        if a.console:
            with open(a.console, "w") as f:
                f.write(console)
        if "::init done" not in console:
            print(console[-4000:], done.stderr.decode(errors="replace"))
            return 1
        for line in console.splitlines():
            if line.startswith("::init "):
                print(line)
        results, sizes, macs, tar = parse_console(console)
        failures = check(results, sizes, macs)
        if a.capture and not tar:
            print("the guest printed no fixture tree")
            return 1
        if a.capture:
            shutil.rmtree(a.capture, ignore_errors=True)
            os.makedirs(a.capture)
            with tarfile.open(fileobj=io.BytesIO(tar), mode="r:gz") as t:
                t.extractall(a.capture)
            print(f"captured into {a.capture}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
