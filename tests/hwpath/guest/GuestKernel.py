# SPDX-License-Identifier: MIT
"""Debian's x86-64 kernel for the hardware-path guest: the package
linux-image-amd64 depends on, fetched with `apt-get download` into a cache
directory and unpacked there with `dpkg-deb -x`, and the modules a list of
drivers needs, in load order (each after the modules it uses, read from
the `depends=` field of each module's .modinfo, since the package ships no
modules.dep).
"""

import fcntl
import glob
import os
import re
import subprocess


class KernelError(Exception):
    pass


def _run(command, cwd=None):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise KernelError(f"{' '.join(command)}: {done.stderr.strip() or done.stdout.strip()}")
    return done.stdout


def _kernel_package():
    out = _run(["apt-cache", "depends", "linux-image-amd64"])
    found = re.findall(r"Depends: (linux-image-[0-9][^\s]*)", out)
    if not found:
        raise KernelError("apt-cache names no kernel package that linux-image-amd64 depends on")
    return found[0]


class Kernel:
    def __init__(self, root):
        self.root = root
        images = glob.glob(os.path.join(root, "boot", "vmlinuz-*"))
        if len(images) != 1:
            raise KernelError(f"{root}: expected one boot/vmlinuz-*, found {len(images)}")
        self.image = images[0]
        self.version = os.path.basename(self.image)[len("vmlinuz-"):]
        self.modules_dir = os.path.join(root, "lib", "modules", self.version)
        self._index = {}
        for path in glob.glob(os.path.join(self.modules_dir, "kernel", "**", "*.ko"),
                              recursive=True):
            self._index[os.path.basename(path)[:-3].replace("-", "_")] = path

    def _depends(self, path):
        with open(path, "rb") as f:
            data = f.read()
        found = re.search(rb"(?:^|\0)depends=([^\0]*)\0", data)
        if not found or not found.group(1):
            return []
        return [d.decode().replace("-", "_") for d in found.group(1).split(b",")]

    def load_order(self, names):
        """The module files for names and everything they use, each after
        what it depends on."""
        order, seen = [], set()

        def visit(name, chain):
            name = name.replace("-", "_")
            if name in seen:
                return
            if name in chain:
                raise KernelError(f"module dependency loop through {name}")
            path = self._index.get(name)
            if path is None:
                raise KernelError(f"no module {name} in {self.modules_dir}")
            for dep in self._depends(path):
                visit(dep, chain + (name,))
            seen.add(name)
            order.append(path)

        for n in names:
            visit(n, ())
        return order


def fetch_kernel(cache):
    """The unpacked kernel package under cache (fetched once; parallel runs
    share it under a lock)."""
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        package = _kernel_package()
        root = os.path.join(cache, package)
        if not os.path.isdir(os.path.join(root, "boot")):
            debs = glob.glob(os.path.join(cache, package + "_*.deb"))
            if not debs:
                _run(["apt-get", "download", package], cwd=cache)
                debs = glob.glob(os.path.join(cache, package + "_*.deb"))
            if not debs:
                raise KernelError(f"apt-get download {package} left no .deb in {cache}")
            tmp = root + ".part"
            _run(["rm", "-rf", tmp])
            _run(["dpkg-deb", "-x", debs[0], tmp])
            os.rename(tmp, root)
        return Kernel(root)
