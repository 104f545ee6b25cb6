# SPDX-License-Identifier: MIT
"""The Debian packages a Linux guest is made of: the kernel (the package
Debian's linux-image-arm64 or linux-image-amd64 depends on; its vmlinuz is
an EFI application) and busybox-static for the shell.

They are fetched with `apt-get download` (for arm64 the build machine needs
the architecture added: `dpkg --add-architecture arm64` and `apt-get
update`, as .ci/run does) into a cache directory under the build tree and
unpacked there with `dpkg-deb -x`; a second case reuses what the first
fetched. Cases run in parallel share the cache under a lock.
"""

import fcntl
import glob
import json
import os
import re
import subprocess
from dataclasses import dataclass

from FirmwareTargets import find_tool

# The kernel modules the guest needs, in load order (each after what it
# uses): the virtio disk on the machine's PCI bus (the virtio core is built
# into the arm64 kernel, a module in the amd64 one), FAT for the EFI system
# partition with the code pages its names use, and efivarfs.
_VIRTIO_PCI = ("drivers/virtio/virtio_pci_legacy_dev.ko", "drivers/virtio/virtio_pci_modern_dev.ko",
               "drivers/virtio/virtio_pci.ko")
_FILES = ("drivers/block/virtio_blk.ko", "fs/fat/fat.ko", "fs/fat/vfat.ko", "fs/nls/nls_cp437.ko",
          "fs/nls/nls_ascii.ko", "fs/nls/nls_iso8859-1.ko", "fs/nls/nls_utf8.ko",
          "fs/efivarfs/efivarfs.ko")


@dataclass(frozen=True)
class GuestArch:
    debian: str  # Debian's name of the architecture
    modules: tuple

    @property
    def kernel_meta(self):
        return "linux-image-%s:%s" % (self.debian, self.debian)

    @property
    def busybox(self):
        return "busybox-static:" + self.debian


# By the firmware harness's target name.
ARCHES = {
    "aa64": GuestArch("arm64", _VIRTIO_PCI + ("drivers/virtio/virtio_mmio.ko",) + _FILES),
    "x64": GuestArch("amd64", ("drivers/virtio/virtio_ring.ko", "drivers/virtio/virtio.ko") +
                     _VIRTIO_PCI + _FILES),
}


class PackageError(Exception):
    """A package could not be found, fetched or unpacked."""


@dataclass(frozen=True)
class GuestParts:
    kernel: str  # the EFI application
    modules: tuple  # paths of the MODULES files, in load order
    busybox: str
    kernel_version: str


def _run(command, cwd=None):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise PackageError("`%s` failed (%d): %s" % (" ".join(command), done.returncode,
                                                      (done.stderr or done.stdout).strip()))
    return done.stdout


def missing_tools():
    return ["%s not found (apt package %s)" % (tool, package)
            for tool, package in (("apt-get", "apt"), ("dpkg-deb", "dpkg"))
            if not find_tool(tool)]


def _kernel_package(arch):
    """The versioned kernel package the metapackage depends on."""
    listed = _run(["apt-cache", "depends", arch.kernel_meta])
    found = re.search(r"Depends: (linux-image-[0-9][^\s:]*-%s)" % arch.debian, listed)
    if not found:
        raise PackageError("%s depends on no linux-image-<version>-%s package "
                           "(is the architecture added and apt-get update run?):\n%s" %
                           (arch.kernel_meta, arch.debian, listed))
    return found.group(1)


def _fetched(cache, package):
    """The .deb of PACKAGE (NAME:ARCH) in CACHE, downloading it when absent;
    a newer version replaces an older one."""
    name, debian = package.split(":")
    version = re.search(r"Candidate: (\S+)", _run(["apt-cache", "policy", package]))
    if not version or version.group(1) == "(none)":
        raise PackageError("no candidate for %s (is the arm64 architecture added and "
                           "apt-get update run?)" % package)
    # apt-get download names the file with the epoch's colon escaped.
    wanted = "%s_%s_%s.deb" % (name, version.group(1).replace(":", "%3a"), debian)
    path = os.path.join(cache, wanted)
    if not os.path.isfile(path):
        for old in glob.glob(os.path.join(cache, "%s_*_%s.deb" % (name, debian))):
            os.remove(old)
        _run(["apt-get", "download", "%s=%s" % (package, version.group(1))], cwd=cache)
        if not os.path.isfile(path):
            raise PackageError("apt-get download %s left no %s" % (package, wanted))
    return path


def _unpacked(deb, cache):
    """The folder (its name in CACHE) the package DEB is unpacked into."""
    root = deb[:-len(".deb")]
    if not os.path.isdir(root):
        partial = root + ".partial"
        _run(["rm", "-rf", partial])
        _run(["dpkg-deb", "-x", deb, partial])
        os.rename(partial, root)
    return os.path.relpath(root, cache)


def guest_parts(cache, target):
    """Fetches (once) and unpacks the kernel and busybox of TARGET ("aa64"
    or "x64") into CACHE. What was fetched is recorded there
    (ready-TARGET.json), and later cases take it without asking apt again;
    removing CACHE fetches the current packages."""
    arch = ARCHES[target]
    cache = os.path.abspath(cache)
    os.makedirs(cache, exist_ok=True)
    record = os.path.join(cache, "ready-%s.json" % target)
    with open(os.path.join(cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isfile(record):
            with open(record) as ready:
                kernel_package, kernel_dir, busybox_dir = json.load(ready)
        else:
            kernel_package = _kernel_package(arch)
            kernel_dir = _unpacked(_fetched(cache, "%s:%s" % (kernel_package, arch.debian)),
                                   cache)
            busybox_dir = _unpacked(_fetched(cache, arch.busybox), cache)
            with open(record + ".partial", "w") as ready:
                json.dump([kernel_package, kernel_dir, busybox_dir], ready)
            os.rename(record + ".partial", record)
    kernel_root = os.path.join(cache, kernel_dir)
    busybox_root = os.path.join(cache, busybox_dir)
    version = kernel_package[len("linux-image-"):]
    kernel = os.path.join(kernel_root, "boot", "vmlinuz-" + version)
    module_root = os.path.join(kernel_root, "lib", "modules", version, "kernel")
    modules = tuple(os.path.join(module_root, module) for module in arch.modules)
    busybox = os.path.join(busybox_root, "bin", "busybox")
    for path in (kernel, busybox) + modules:
        if not os.path.isfile(path):
            raise PackageError("%s is not in the unpacked packages" % path)
    return GuestParts(kernel, modules, busybox, version)


def depends_names(listed):
    """The package names a Depends field's text LISTED names: the first of
    each set of alternatives, without version or architecture qualifier."""
    return [re.split(r"[\s(:]", item.split("|")[0].strip(), maxsplit=1)[0]
            for item in (part.strip() for part in listed.split(",")) if item]


def _depends(deb):
    """The names of the packages DEB's Pre-Depends and Depends name."""
    return [name for field in ("Pre-Depends", "Depends")
            for name in depends_names(deb_field(deb, field))]


def installed_trees(cache, target, debs):
    """What installing the packages DEBS (.deb files for TARGET's machine)
    puts on a system, as folders to lay over the guest's root: DEBS
    unpacked whole, and the shared libraries (lib/, usr/lib/) of every
    package they depend on, directly or through another, fetched from
    Debian's archive into CACHE (the same cache and lock as guest_parts).
    Each is (folder, which of its paths to take: None for all).
    Only what the packages themselves name is fetched, so a missing Depends
    shows in the guest as a program that cannot start."""
    arch = ARCHES[target]
    cache = os.path.abspath(cache)
    os.makedirs(cache, exist_ok=True)
    given = {deb_field(deb, "Package") for deb in debs}
    trees = []
    with open(os.path.join(cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for deb in debs:
            root = os.path.join(cache, "given", os.path.basename(deb)[:-len(".deb")])
            _run(["rm", "-rf", root])
            os.makedirs(root)
            _run(["dpkg-deb", "-x", deb, root])
            trees.append((root, None))
        wanted = [name for deb in debs for name in _depends(deb)]
        seen = set(given)
        while wanted:
            name = wanted.pop(0)
            if name in seen:
                continue
            seen.add(name)
            fetched = _fetched(cache, "%s:%s" % (name, arch.debian))
            wanted += _depends(fetched)
            trees.append((os.path.join(cache, _unpacked(fetched, cache)), shared_libraries))
    return trees


def shared_libraries(member):
    """Whether the path MEMBER of an unpacked package is, or leads to, its
    shared libraries (under lib/ or usr/lib/, without glibc's character-set
    modules)."""
    parts = member.split("/")
    return (parts[0] == "lib" or parts[:2] in (["usr"], ["usr", "lib"])) and "gconv" not in parts


def deb_field(deb, field):
    """The control field FIELD of the package file DEB."""
    return _run(["dpkg-deb", "-f", deb, field]).strip()

