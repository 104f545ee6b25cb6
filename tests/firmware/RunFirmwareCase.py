#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs one gate case on the real driver image under U-Boot in QEMU.

The driver file is loaded into memory with U-Boot's `load`; its address and
size go to the launcher through the volatile variable "GateLauncherImage"
(two little-endian UINT64 written with mw.q). The case's variables are built
in memory with mw.b and set with `setenv -e ... -i ADDR:SIZE`. The launcher
prints the exact statuses of LoadImage and StartImage; the probe prints what
the handle database holds of the marker protocol and what "SecureBoot" reads.

With --arch aa64 the same runs on U-Boot for AArch64. A Secure Boot case
there makes test keys in the work directory (SecureBootKeys.py), signs the
three images, enrols db, KEK and then PK from the shell and starts the signed
driver with Secure Boot on.

Every check and the verdict are printed; the serial transcript is kept in the
work directory. Exit status: 0 pass, 1 fail, 77 skipped (QEMU, the ROM, the
disk tools or, for Secure Boot, openssl or osslsigncode missing; under
CI=true that is a failure instead).
"""

import argparse
import os
import sys
import time

# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from FirmwareTargets import (TARGETS, find_tool, missing_prerequisites,  # noqa: E402
                             refuse_missing)
from GateCases import (CASES_BY_NAME, EFI_NOT_FOUND, EFI_SECURITY_VIOLATION,  # noqa: E402
                       EFI_SUCCESS, NETWORK_STACK_GUID, SETUP_GUID, Outcome, cases_for)
from SecureBootKeys import KeyToolError, missing_tools  # noqa: E402
from SecureBootSteps import (SecureBootFiles, check_key_write_refusal,  # noqa: E402
                             check_modes, enrol)
from ShellSteps import (STATUS, CaseFailure, Checker, boot_application, field,  # noqa: E402
                        load_file, make_disk, run_ok, set_variable)
from UBootConsole import ConsoleError, UBootSession  # noqa: E402

LAUNCHER_GUID = "6f1c2a94-58d3-4e07-9b4a-21c73e85d06b"
EFI_GLOBAL_VARIABLE = "8be4df61-93ca-11d2-aa0d-00e098032b8c"


class GateRun:
    """One boot of a case: the images it runs and the marker handles the
    probe must find so far."""

    def __init__(self, session, check, target, driver, launcher, probe):
        self.session = session
        self.check = check
        self.target = target
        self.driver = driver
        self.launcher = launcher
        self.probe_image = probe
        self.handles = 0
        self._pointed = None

    def boot(self, path):
        output, status = boot_application(self.session, path, self.target.application_at)
        if status != 0:
            raise CaseFailure("bootefi of %s failed with %d:\n%s" %
                              (os.path.basename(path), status, output))
        return output

    def point_launcher(self, driver):
        """Loads DRIVER into memory and names its buffer in "GateLauncherImage"."""
        at = self.target.parameters_at
        load_file(self.session, driver, self.target.driver_at)
        run_ok(self.session, "mw.q 0x%x 0x%x; mw.q 0x%x ${filesize}" %
               (at, self.target.driver_at, at + 8))
        run_ok(self.session, "setenv -e -guid %s -bs -rt -i 0x%x:0x10 GateLauncherImage" %
               (LAUNCHER_GUID, at))
        self._pointed = driver

    def probe(self, secure_boot, when):
        check = self.check
        output = self.boot(self.probe_image)
        status, interface = field(r"GateProbe: LocateProtocol %s interface %s" %
                                  (STATUS, STATUS), output, "LocateProtocol")
        check.status("LocateProtocol %s" % when, int(status, 16),
                     EFI_SUCCESS if self.handles else EFI_NOT_FOUND)
        check.equal("marker interface %s" % when, int(interface, 16), 0)
        status, count = field(r"GateProbe: LocateHandleBuffer %s handles (\d+)" % STATUS,
                              output, "LocateHandleBuffer")
        check.status("LocateHandleBuffer %s" % when, int(status, 16),
                     EFI_SUCCESS if self.handles else EFI_NOT_FOUND)
        check.equal("handles with the marker %s" % when, int(count), self.handles)
        status, size, value = field(r"GateProbe: SecureBoot %s size (\d+) value (0x[0-9A-F]{2})"
                                    % STATUS, output, "SecureBoot")
        check.equal('"SecureBoot" read %s: status, size, byte' % when,
                    (int(status, 16), int(size), value),
                    (EFI_SUCCESS, 1, "0x01" if secure_boot else "0x00"))

    def _launch(self):
        output, _ = boot_application(self.session, self.launcher, self.target.application_at)
        address, size = field(r"GateLauncher: image at %s size (\d+)" % STATUS, output, "image")
        self.check.equal("driver buffer the launcher reads: address, size",
                         "0x%X, %d" % (int(address, 16), int(size)),
                         "0x%X, %d" % (self.target.driver_at, os.path.getsize(self._pointed)))
        (status,) = field(r"GateLauncher: LoadImage %s" % STATUS, output, "LoadImage")
        return output, int(status, 16)

    def start_driver(self, outcome, when):
        output, status = self._launch()
        self.check.status("LoadImage of the driver", status, EFI_SUCCESS)
        (status,) = field(r"GateLauncher: StartImage %s" % STATUS, output, "StartImage")
        self.check.status("driver status, %s" % when, int(status, 16), outcome.status)
        if outcome.installs:
            self.handles += 1

    def refused_start(self, driver, what):
        self.point_launcher(driver)
        output, status = self._launch()
        self.check.equal("LoadImage of the %s: status, started" % what,
                         ("0x%016X" % status, "GateLauncher: StartImage" in output),
                         ("0x%016X" % EFI_SECURITY_VIOLATION, False))

    def refused_application(self, path, what):
        output, status = boot_application(self.session, path, self.target.application_at)
        self.check.equal("bootefi of the %s: exit status, ran" % what,
                         (status, "GateProbe:" in output), (1, False))


def try_secure_boot_on(run):
    at = run.target.secure_boot_at
    run.session.run("mw.b 0x%x 1 1" % at)
    output, status = run.session.run("setenv -e -guid %s -bs -rt -i 0x%x:1 SecureBoot" %
                                     (EFI_GLOBAL_VARIABLE, at))
    run.check.equal('shell refuses to set "SecureBoot" to 01: exit status, "read only"',
                    (status, "read only" in output), (1, True))


def check_refusals(run, files):
    """Images outside db refused, then key writes checked (the stranger's
    certificate ends up in dbx, so the image refusals come first)."""
    run.refused_application(files.unsigned_probe, "unsigned probe")
    run.refused_application(files.stranger_probe, "probe signed by a key outside db")
    run.refused_start(files.unsigned_driver, "unsigned driver")
    run.refused_start(files.stranger_driver, "driver signed by a key outside db")
    check_key_write_refusal(run.session, run.check, run.target, files)
    run.point_launcher(run.driver)
    run.probe(True, "after the refusals")


def run_case(case, run, files):
    session, check = run.session, run.check
    session.stop_autoboot()
    run_ok(session, "virtio scan")
    run.point_launcher(run.driver)
    if case.try_secure_boot_on:
        try_secure_boot_on(run)
    set_variable(session, check, SETUP_GUID, "Setup", run.target.setup_at, case.setup)
    set_variable(session, check, NETWORK_STACK_GUID, "NetworkStackVar",
                 run.target.network_stack_at, case.network_stack)
    run.probe(False, "before the driver")
    if case.secure_boot:
        check_modes(session, check, False, "before enrolment")
        enrol(session, check, run.target, files, ("db", "KEK"))
        check_modes(session, check, False, "with db and KEK")
        if case.before_pk:
            run.start_driver(case.before_pk, "Secure Boot off, before PK")
            run.probe(False, "after that start")
        enrol(session, check, run.target, files, ("PK",))
        check_modes(session, check, True, "with PK")
        if case.refusals:
            check_refusals(run, files)
    for start in range(1, case.starts + 1):
        run.start_driver(Outcome(case.status, case.installs), "start %d" % start)
        run.probe(case.secure_boot, "after start %d" % start)
    session.reset()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("--arch", choices=sorted(TARGETS), default="x64")
    parser.add_argument("--case")
    parser.add_argument("--driver")
    parser.add_argument("--launcher")
    parser.add_argument("--probe")
    parser.add_argument("--work", help="directory for the disk image and transcript")
    parser.add_argument("--qemu", help="QEMU for the architecture (default: $NSG_QEMU or"
                        " qemu-system-x86_64; $NSG_QEMU_AA64 or qemu-system-aarch64)")
    parser.add_argument("--rom", help="U-Boot ROM (default: $NSG_UBOOT_ROM or"
                        " $NSG_UBOOT_ROM_AA64, else the u-boot-qemu package's)")
    parser.add_argument("--timeout", type=float, default=40.0, help="seconds for the case")
    args = parser.parse_args()
    target = TARGETS[args.arch]
    qemu = args.qemu or target.default_qemu()
    rom = args.rom or target.default_rom()

    if args.list:
        print(";".join(case.name for case in cases_for(args.arch)))
        return 0
    case = CASES_BY_NAME.get(args.case)
    if case is None or case not in cases_for(args.arch) or not (
            args.driver and args.launcher and args.probe and args.work):
        parser.error("--case NAME (one of --list), --driver, --launcher, --probe and --work"
                     " are required")

    missing = missing_prerequisites(target, qemu, rom)
    if case.secure_boot:
        missing += missing_tools()
    refused = refuse_missing(missing)
    if refused is not None:
        return refused
    for image in (args.driver, args.launcher, args.probe):
        if not os.path.isfile(image):
            print("FAIL: image %s not built" % image)
            return 1

    os.makedirs(args.work, exist_ok=True)
    began = time.monotonic()
    files = None
    images = [args.driver, args.launcher, args.probe]
    if case.secure_boot:
        try:
            files = SecureBootFiles(os.path.join(args.work, "keys"), *images)
        except KeyToolError as failure:
            print("  FAIL  %s" % failure)
            print("VERDICT %s: FAIL (test keys)" % case.name)
            return 1
        images = [files.driver, files.launcher, files.probe]
        print("case %s on %s (Secure Boot on once PK is enrolled; keys made in %.1f s)" %
              (case.name, args.arch, time.monotonic() - began))
    else:
        print("case %s on %s (Secure Boot off: U-Boot's \"SecureBoot\" is a read-only 00)" %
              (case.name, args.arch))
    disk = make_disk(args.work, files.disk_files() if files else images)
    transcript_path = os.path.join(args.work, "transcript.log")
    check = Checker()
    session = UBootSession(find_tool(qemu), rom, disk, time.monotonic() + args.timeout,
                           extra_args=target.machine)
    run = GateRun(session, check, target, *images)
    error = None
    try:
        run_case(case, run, files)
    except (CaseFailure, ConsoleError) as failure:
        error = str(failure)
    finally:
        session.close()
        with open(transcript_path, "w") as transcript:
            transcript.write(session.transcript)
    elapsed = time.monotonic() - began
    passed = error is None and check.failures == 0 and check.checks > 0
    if error:
        print("  FAIL  %s" % error)
    if not passed:
        print("--- end of the serial transcript (all of it in %s) ---" % transcript_path)
        print(session.transcript[-6000:])
    print("VERDICT %s%s: %s (%d checks, %d failed, %.1f s)" %
          ("" if args.arch == "x64" else args.arch + ".", case.name,
           "PASS" if passed else "FAIL", check.checks, check.failures, elapsed))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
