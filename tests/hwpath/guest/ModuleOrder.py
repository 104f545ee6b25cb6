# SPDX-License-Identifier: MIT
"""The kernel modules a list of drivers needs, in load order (each after the
modules it uses), from an unpacked kernel package: read from the
`depends=` field of each module's .modinfo, since the package ships no
modules.dep. The package itself comes from the firmware tests' guest
harness (tests/firmware/GuestPackages.py).
"""

import glob
import os
import re


class ModuleError(Exception):
    pass


def _depends(path):
    with open(path, "rb") as f:
        found = re.search(rb"(?:^|\0)depends=([^\0]*)\0", f.read())
    if not found or not found.group(1):
        return []
    return [d.decode().replace("-", "_") for d in found.group(1).split(b",")]


def load_order(module_root, names):
    """The module files under MODULE_ROOT (lib/modules/VERSION/kernel) for
    NAMES and everything they use, each after what it depends on."""
    index = {os.path.basename(p)[:-3].replace("-", "_"): p
             for p in glob.glob(os.path.join(module_root, "**", "*.ko"), recursive=True)}
    order, seen = [], set()

    def visit(name, chain):
        name = name.replace("-", "_")
        if name in seen:
            return
        if name in chain:
            raise ModuleError(f"module dependency loop through {name}")
        if name not in index:
            raise ModuleError(f"no module {name} in {module_root}")
        for dep in _depends(index[name]):
            visit(dep, chain + (name,))
        seen.add(name)
        order.append(index[name])

    for n in names:
        visit(n, ())
    return order
