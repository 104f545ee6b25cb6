#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs one case of GuestCases.py: Debian's Linux booted by U-Boot in QEMU
(arm64 with --arch aa64, amd64 with --arch x64), with devpath and gate-run
(statically linked for that machine) in its initramfs, or (--installed)
the arm64 packages the packaging checks built, unpacked there.

Every check and the verdict are printed; the serial transcripts of the
case's boots are kept in the work directory (transcript.log). Exit status:
0 pass, 1 fail, 77 skipped (QEMU, the ROM, the disk tools, apt-get or the
arm64 packages missing; under CI=true that is a failure instead).
"""

import argparse
import os
import sys
import time

# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from FirmwareTargets import TARGETS, missing_prerequisites, refuse_missing  # noqa: E402
from GuestBoot import STEPS, GuestBoot, GuestDisk, steps_script  # noqa: E402
from GuestCases import CASES_BY_NAME, PACKAGE_CASES, cases_for  # noqa: E402
from GuestPackages import PackageError, deb_field, guest_parts, installed_trees, missing_tools  # noqa: E402
from ShellSteps import CaseFailure, Checker  # noqa: E402
from UBootConsole import ConsoleError  # noqa: E402


class Guest:
    """What a case works with: the disk, the checks, and boot()."""

    def __init__(self, target, qemu, rom, disk, deadline, mib, files):
        self.target = target
        self.files = files
        self.qemu = qemu
        self.rom = rom
        self.disk = disk
        self.deadline = deadline
        self.mib = mib
        self.check = Checker()
        self.boots = []  # (label, seconds from QEMU start to /init, seconds in all)
        self.installed_version = None  # the Version of the --installed packages

    def file_named(self, prefix):
        """The --files path whose base name starts with PREFIX."""
        found = [path for path in self.files if os.path.basename(path).startswith(prefix)]
        if len(found) != 1:
            raise CaseFailure("--files holds %d files named %s*" % (len(found), prefix))
        return found[0]

    def boot(self, label, steps, prompt=None, linux=True):
        """One QEMU run: PROMPT(boot) at U-Boot's prompt, then (LINUX) the
        guest running STEPS; returns {name: StepResult}. Without LINUX the
        firmware is reset after the prompt's work, and nothing is returned."""
        if linux:
            self.disk.put(steps_script(steps).encode(), STEPS)
        boot = GuestBoot(self.target, self.qemu, self.rom, self.disk, self.deadline, label)
        results = None
        try:
            boot.start()
            if prompt:
                prompt(boot)
            if linux:
                results = boot.boot_linux(steps)
            else:
                boot.session.reset()
        finally:
            boot.close()
        self.boots.append((label, boot.linux_at and boot.linux_at - boot.began,
                           time.monotonic() - boot.began))
        return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("--arch", choices=sorted(TARGETS), default="aa64")
    parser.add_argument("--case")
    parser.add_argument("--devpath", help="devpath built for AArch64 Linux")
    parser.add_argument("--gate-run", help="gate-run built for AArch64 Linux")
    parser.add_argument("--installed", nargs="+", metavar="DEB",
                        help="instead of --case, --devpath and --gate-run: run the installed "
                             "package case on these .debs (unpacked into the guest's root with "
                             "the libraries of what they depend on)")
    parser.add_argument("--files", nargs="*", default=[],
                        help="files for \\EFI\\NSG on the system partition")
    parser.add_argument("--cache", help="directory for the downloaded arm64 packages")
    parser.add_argument("--work", help="directory for the disk image and transcript")
    parser.add_argument("--timeout", type=float, default=50.0, help="seconds for the case")
    args = parser.parse_args()
    if args.list:
        print(";".join(case.name for case in cases_for(args.arch)))
        return 0
    if args.installed:
        case = PACKAGE_CASES.get(args.arch)
        if case is None or args.case or args.devpath or args.gate_run or not (args.cache and args.work):
            parser.error("--installed takes --cache and --work, and no --case, --devpath or "
                         "--gate-run (on %s)" % ", ".join(sorted(PACKAGE_CASES)))
        tools = []
    else:
        case = CASES_BY_NAME.get(args.case)
        if case is None or case not in cases_for(args.arch) or not (args.devpath and args.gate_run and args.cache and args.work):
            parser.error("--case NAME (one of --list), --devpath, --gate-run, --cache and --work "
                         "are required")
        tools = [args.devpath, args.gate_run]

    target = TARGETS[args.arch]
    qemu, rom = target.default_qemu(), target.default_rom()
    refused = refuse_missing(missing_prerequisites(target, qemu, rom) + missing_tools())
    if refused is not None:
        return refused
    for tool in tools + (args.installed or []) + args.files:
        if not os.path.isfile(tool):
            print("FAIL: %s not built" % tool)
            return 1

    began = time.monotonic()
    try:
        parts = guest_parts(args.cache, target.name)
        trees = installed_trees(args.cache, target.name, args.installed) if args.installed else []
    except PackageError as error:
        # Without the arm64 packages the guest cannot be made: a skip here,
        # a failure in CI (.ci/run adds the architecture).
        return refuse_missing([str(error)])
    fetched = time.monotonic() - began
    os.makedirs(args.work, exist_ok=True)
    transcript = os.path.join(args.work, "transcript.log")
    if os.path.exists(transcript):
        os.remove(transcript)
    mib = 64
    disk = GuestDisk(args.work, parts, tools,
                     [(path, "EFI/NSG/" + os.path.basename(path)) for path in args.files], mib, trees)
    print("case %s on %s, kernel %s (packages ready in %.1f s)" %
          (case.name, target.name, parts.kernel_version, fetched))
    guest = Guest(target, qemu, rom, disk, time.monotonic() + args.timeout, mib, args.files)
    if args.installed:
        guest.installed_version = deb_field(args.installed[0], "Version")
    error = None
    try:
        case.run(guest)
    except (CaseFailure, ConsoleError) as failure:
        error = str(failure)
    for label, to_init, total in guest.boots:
        print("  boot  %s: %s%.1f s in all" %
              (label, "" if to_init is None else "/init after %.1f s, " % to_init, total))
    check = guest.check
    passed = error is None and check.failures == 0 and check.checks > 0
    if error:
        print("  FAIL  %s" % error)
    if not passed and os.path.exists(transcript):
        with open(transcript) as text:
            print("--- end of the serial transcripts (all of them in %s) ---" % transcript)
            print(text.read()[-6000:])
    print("VERDICT %sguest.%s: %s (%d checks, %d failed, %.1f s)" %
          ("" if args.arch == "x64" else args.arch + ".", case.name, "PASS" if passed else "FAIL", check.checks, check.failures,
           time.monotonic() - began))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
