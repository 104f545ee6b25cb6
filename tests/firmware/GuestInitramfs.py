# SPDX-License-Identifier: MIT
"""The guest's initramfs: a gzip-compressed cpio archive (the "newc" format
the kernel unpacks) holding busybox, the tools, the kernel modules and an
/init that mounts proc, sysfs, devtmpfs, efivarfs and the EFI system
partition, runs the case's steps and reboots (QEMU runs with -no-reboot, so
the reboot ends it).

Each step's output is printed between markers the host reads from the serial
transcript:

    ::step NAME
    <standard output>
    ::stderr NAME
    <standard error>
    ::end NAME rc=STATUS

The steps are a shell script of lines `step NAME COMMAND...`, read from the
EFI system partition (`/efi/guest/steps.sh`), so one initramfs serves every
boot of a case, each boot's steps put on the disk by the host.
"""

import gzip
import os
import stat

INIT = r"""#!/bin/busybox sh
/bin/busybox mkdir -p /sbin /usr/bin /usr/sbin /proc /sys /dev /efi /tmp
/bin/busybox mount -t proc proc /proc
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules.order); do
  insmod /modules/$module || echo "::init insmod $module failed"
done
mount -t efivarfs efivarfs /sys/firmware/efi/efivars || echo "::init no efivarfs"
tries=0
while [ ! -b /dev/vda1 ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
if ! mount -t vfat /dev/vda1 /efi; then
  # What the kernel found instead, for the transcript.
  echo "::init no ESP"
  ls /sys/bus/pci/devices /sys/block
  dmesg | tail -n 40
fi

step() {
  name=$1
  shift
  "$@" >/tmp/out 2>/tmp/err
  rc=$?
  echo "::step $name"
  cat /tmp/out
  echo "::stderr $name"
  cat /tmp/err
  echo "::end $name rc=$rc"
}

echo "::init ready"
if [ -f /efi/guest/steps.sh ]; then
  . /efi/guest/steps.sh
else
  echo "::init no steps"
fi
cd /
umount /efi
sync
echo "::init done"
reboot -f
"""


def _entry(name, mode, data, inode):
    header = "070701" + "".join("%08X" % value for value in (
        inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0))
    record = header.encode() + name.encode() + b"\0"
    record += b"\0" * (-len(record) % 4)
    record += data + b"\0" * (-len(data) % 4)
    return record


def _tree_entries(root, taken, names):
    """The archive entries of the folder ROOT (an unpacked package): every
    folder, file and symbolic link under it for which TAKEN(path) holds (all
    when TAKEN is None), by its path from ROOT, skipping the names already
    in NAMES (a folder two packages share)."""
    entries = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders if taken is None or
                               taken(os.path.relpath(os.path.join(folder, name), root)))
        for name in subfolders + sorted(files):
            source = os.path.join(folder, name)
            member = os.path.relpath(source, root)
            if member in names or (taken is not None and not taken(member)):
                continue
            names.add(member)
            status = os.lstat(source)
            if stat.S_ISLNK(status.st_mode):
                entries.append((member, stat.S_IFLNK | 0o777, os.readlink(source).encode()))
            elif stat.S_ISDIR(status.st_mode):
                entries.append((member, stat.S_IFDIR | 0o755, b""))
            else:
                with open(source, "rb") as data:
                    entries.append((member, stat.S_IFREG | stat.S_IMODE(status.st_mode),
                                    data.read()))
    return entries


def make_initramfs(path, busybox, tools, modules, trees=()):
    """Writes the archive to PATH. TOOLS: paths of programs for /bin;
    MODULES: kernel module files, loaded in this order; TREES: (folder,
    TAKEN) pairs, each folder's contents laid over the root (unpacked
    packages; TAKEN as for _tree_entries)."""
    names = [os.path.basename(module) for module in modules]
    entries = [
        ("bin", stat.S_IFDIR | 0o755, b""),
        ("modules", stat.S_IFDIR | 0o755, b""),
        ("init", stat.S_IFREG | 0o755, INIT.encode()),
        ("modules.order", stat.S_IFREG | 0o644, "\n".join(names).encode() + b"\n"),
    ]
    for source, directory, mode in ([(busybox, "bin", 0o755)] +
                                    [(tool, "bin", 0o755) for tool in tools] +
                                    [(module, "modules", 0o644) for module in modules]):
        with open(source, "rb") as data:
            entries.append(("%s/%s" % (directory, os.path.basename(source)),
                            stat.S_IFREG | mode, data.read()))
    named = {name for name, _, _ in entries}
    for tree, wanted in trees:
        entries += _tree_entries(tree, wanted, named)
    archive = b"".join(_entry(name, mode, data, inode)
                       for inode, (name, mode, data) in enumerate(entries, 1))
    archive += _entry("TRAILER!!!", 0, b"", 0)
    with open(path, "wb") as out:
        out.write(gzip.compress(archive, compresslevel=6))
