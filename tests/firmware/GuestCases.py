# SPDX-License-Identifier: MIT
"""The cases run in the Linux guest (GuestBoot.py), one function each, and
what each checks.

- read_entries: boot entries, BootOrder, BootNext and Timeout set at the
  U-Boot prompt, then listed in the guest by `devpath boot-entries` (text
  and --json, every kind) from the efivarfs U-Boot's runtime services
  serve: compared with what was set; nothing else the firmware holds draws
  a complaint.
- read_only: that efivarfs is mounted read-only (U-Boot does not offer
  SetVariable at run time); every changing `devpath boot` command fails
  with exit 1, says that the firmware does not take variable writes while
  the system runs and names --varstore (the firmware is U-Boot), and no
  variable changes.
- gate_<row>: for three rows of GateCases.py (the gate open, closed, and
  NetworkStackVar missing), Setup and NetworkStackVar set at the U-Boot
  prompt as that row's firmware case sets them, then in the guest gate-run
  runs NetworkStackGate-aa64.efi natively in the simulator, first on its
  embedded default store, then on the firmware's efivarfs: its status and
  whether it installed the marker must be the row's, which
  firmware.aa64.gate.<row> checks the same image returns under U-Boot.
- varstore_reboot: boot entries written in Linux into U-Boot's variable
  file (devpath boot ... --varstore /efi/ubootefi.var), then booted by
  U-Boot's boot manager after the reboot: create (the new entry boots, with
  its label, LoadOptions and BootCurrent), set-path (it boots the other
  file), order (moved to second: the first boots), delete (the next one
  boots). devpath derives each entry's path from the file in the guest
  (--file /efi/EFI/NSG/<file>); the loaded image path U-Boot gives must be
  the short form HD(...)/\\EFI\\NSG\\<file> the harness builds from the
  disk image's own GPT. On AArch64 each Linux
  boot after the first also lists the entries as the firmware serves them
  through efivarfs; on x86-64 (no runtime services) it lists the file.
- installed_package (not a CTest case: the packaging checks run it on the
  arm64 .debs they build): the tools of the unpacked package, with the
  libraries of what it depends on, run on AArch64 Linux from their installed
  places.
"""

import json
import os
import re
from dataclasses import dataclass

from BootManagerCases import LOAD_OPTION_ACTIVE
from GateCases import CASES_BY_NAME as GATE_ROWS
from GateCases import NETWORK_STACK_GUID, SETUP_GUID
from DiskImages import gpt_partition
from GuestBoot import EFIVARS, ESP_MOUNT
from GuestEntries import END_OF_PATH, BootEntry, file_node, hd_node, set_boot_variables, uint16s
from InventoryRecords import Options, PathRecord, read_run
from ShellSteps import set_variable, stored_value

GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
NV_BS_RT = 0x7

# Every variable file of efivarfs, one line each: the name and the file's
# bytes in hex (attributes, then data).
SNAPSHOT = ["sh", "-c", "cd %s && for f in *; do echo \"$f $(od -An -tx1 -v \"$f\" | "
            "tr -d ' \\n')\"; done" % EFIVARS]

ENTRIES = (
    BootEntry(1, "Guest entry one", "\\EFI\\NSG\\PathInventory.efi", "entry 0001"),
    BootEntry(2, "Guest entry two (inactive)", "\\EFI\\NSG\\Other.efi", "entry 0002",
              attributes=0),
)
ORDER = (2, 1)
NEXT = 1
TIMEOUT = 7


def snapshot(result):
    """{file name: hex} of a SNAPSHOT step."""
    return dict(line.split(" ", 1) for line in result.out.splitlines() if " " in line)


def file_hex(attributes, data):
    return (attributes.to_bytes(4, "little") + data).hex()


@dataclass(frozen=True)
class Case:
    name: str
    run: object  # run(guest): the boots and checks


def read_entries(guest):
    kinds = ("boot", "driver", "sysprep", "platform-recovery")
    steps = [("text", ["devpath", "boot-entries"]),
             ("json", ["devpath", "boot-entries", "--json"])]
    steps += [("kind_" + kind.replace("-", "_"), ["devpath", "boot-entries", "--json", "--kind",
                                                  kind]) for kind in kinds[1:]]
    steps.append(("snapshot", SNAPSHOT))
    mib, check = guest.mib, guest.check

    def prompt(boot):
        set_boot_variables(boot, mib, ENTRIES, ORDER, NEXT, TIMEOUT)

    results = guest.boot("set at the prompt, listed in Linux", steps, prompt)
    files = snapshot(results["snapshot"])
    # What the kernel shows is what was set: the baseline for the rest.
    expected_files = {"%s-%s" % (e.variable, GLOBAL): file_hex(NV_BS_RT, e.data(mib))
                      for e in ENTRIES}
    expected_files.update({"BootOrder-" + GLOBAL: file_hex(NV_BS_RT, uint16s(ORDER)),
                           "BootNext-" + GLOBAL: file_hex(NV_BS_RT, uint16s([NEXT])),
                           "Timeout-" + GLOBAL: file_hex(NV_BS_RT, uint16s([TIMEOUT]))})
    check.equal("efivarfs files of the variables set at the prompt",
                {name: files.get(name) for name in expected_files}, expected_files)
    others = sorted(name.split("-", 1)[0] for name in files if name not in expected_files)
    check.equal("the firmware's own variables are there too",
                [name for name in ("PlatformLang", "SecureBoot", "SetupMode") if name in others],
                ["PlatformLang", "SecureBoot", "SetupMode"])

    text = results["text"]
    check.equal("boot-entries: exit status, standard error", (text.status, text.err), (0, ""))
    expected_lines = ["BootNext: %04X" % NEXT, "Timeout: %d seconds" % TIMEOUT,
                      "BootOrder: %s" % ",".join("%04X" % n for n in ORDER)]
    for entry in ENTRIES:
        mark = "*" if entry.attributes & LOAD_OPTION_ACTIVE else " "
        expected_lines.append("%s%s %s" % (entry.variable, mark, entry.description))
    check.equal("boot-entries lines (number, active mark, description)",
                [line for line in expected_lines
                 if not any(seen.startswith(line) for seen in text.out.splitlines())], [])

    listed = results["json"]
    check.equal("boot-entries --json: exit status, standard error", (listed.status, listed.err),
                (0, ""))
    try:
        document = json.loads(listed.out)
    except ValueError as error:
        check.equal("boot-entries --json is JSON", str(error), "")
        return
    check.equal("BootOrder, BootNext, Timeout, BootCurrent",
                (document.get("BootOrder"), document.get("BootNext"), document.get("Timeout"),
                 document.get("BootCurrent")),
                (["%04X" % n for n in ORDER], "%04X" % NEXT, TIMEOUT, None))
    seen = {entry.get("variable"): entry for entry in document.get("entries", [])}
    for entry in ENTRIES:
        got = seen.get(entry.variable, {})
        check.equal("%s as listed: attributes, description, path, path bytes, optional data, "
                    "in order, next" % entry.variable,
                    (got.get("attributes"), got.get("description"), got.get("device_path"),
                     got.get("device_path_hex"), got.get("optional_data_hex"),
                     got.get("in_order"), got.get("next")),
                    (entry.attributes, entry.description, entry.path_text(mib),
                     entry.path(mib).hex().upper(),
                     (entry.optional_text + "\0").encode("utf-16-le").hex().upper(), True,
                     entry.number == NEXT))
    check.equal("warnings and errors", (document.get("warnings"), document.get("errors")),
                ([], []))
    for kind in kinds[1:]:
        result = results["kind_" + kind.replace("-", "_")]
        listing = json.loads(result.out) if result.status == 0 else {}
        check.equal("boot-entries --kind %s: exit status, standard error, entries, warnings" %
                    kind, (result.status, result.err, listing.get("entries"),
                           listing.get("warnings")), (0, "", [], []))


# Every changing command, with arguments that would change something on a
# writable directory holding ENTRIES.
CHANGES = (
    ("create", ["boot", "create", "--label", "New", "--path",
                "HD(1,GPT,4E534731-0000-4000-8000-0000000000E5,0x800,0x1000)/\\EFI\\x.efi"]),
    ("delete", ["boot", "delete", "0002"]),
    ("order", ["boot", "order", "0001,0002"]),
    ("next", ["boot", "next", "0002"]),
    ("next_clear", ["boot", "next", "--clear"]),
    ("timeout", ["boot", "timeout", "3"]),
    ("timeout_clear", ["boot", "timeout", "--clear"]),
    ("activate", ["boot", "activate", "0002"]),
    ("deactivate", ["boot", "deactivate", "0001"]),
    ("set_path", ["boot", "set-path", "0001", "--path",
                  "HD(1,GPT,4E534731-0000-4000-8000-0000000000E5,0x800,0x1000)/\\EFI\\y.efi"]),
)
READ_ONLY_SAYS = "the firmware does not take variable writes while the system runs"


def read_only(guest):
    mib, check = guest.mib, guest.check
    steps = [("mounts", ["cat", "/proc/mounts"]), ("before", SNAPSHOT)]
    steps += [(name, ["devpath"] + argv) for name, argv in CHANGES]
    steps.append(("after", SNAPSHOT))

    def prompt(boot):
        set_boot_variables(boot, mib, ENTRIES, ORDER, NEXT, TIMEOUT)

    results = guest.boot("changes refused on a read-only efivarfs", steps, prompt)
    mount = [line.split()[3].split(",")[0] for line in results["mounts"].out.splitlines()
             if line.split()[1:3] == [EFIVARS, "efivarfs"]]
    check.equal("efivarfs mounted read-only", mount, ["ro"])
    for name, argv in CHANGES:
        result = results[name]
        check.equal("%s: exit status, standard output, the reason, --varstore named" % name,
                    (result.status, result.out, READ_ONLY_SAYS in result.err,
                     "--varstore" in result.err), (1, "", True, True))
    before, after = snapshot(results["before"]), snapshot(results["after"])
    check.equal("variables after the refused commands (files changed)",
                sorted(name for name in set(before) | set(after)
                       if before.get(name) != after.get(name)), [])
    check.equal("variables seen before", len(before) > len(ENTRIES), True)


GATE_IMAGE = "/efi/EFI/NSG/NetworkStackGate-aa64.efi"


def gate_result(check, what, result):
    """(status name, installed) of a gate-run --json step; None when it failed."""
    check.equal("gate-run %s: exit status, standard error" % what, (result.status, result.err),
                (0, ""))
    try:
        report = json.loads(result.out)
    except ValueError:
        return None
    return report.get("status"), report.get("installed")


def gate_case(row_name):
    row = GATE_ROWS[row_name]

    def run(guest):
        check = guest.check
        steps = [("default", ["gate-run", "--json", "--image", GATE_IMAGE]),
                 ("efivarfs", ["gate-run", "--json", "--image", GATE_IMAGE, "--efivarfs",
                               EFIVARS])]

        def prompt(boot):
            target = boot.target
            set_variable(boot.session, check, SETUP_GUID, "Setup", target.setup_at, row.setup)
            set_variable(boot.session, check, NETWORK_STACK_GUID, "NetworkStackVar",
                         target.network_stack_at, row.network_stack)

        results = guest.boot("gate-run on the firmware's variables (%s)" % row_name, steps,
                             prompt)
        check.equal("gate-run on its default store (AArch64 image in the simulator): status, "
                    "installed", gate_result(check, "default", results["default"]),
                    ("0x%016X" % 0, True))
        check.equal("gate-run --efivarfs: status, installed (as U-Boot gives in %s)" % row_name,
                    gate_result(check, "--efivarfs", results["efivarfs"]),
                    ("0x%016X" % row.status, row.installs))

    return Case("gate_" + row_name, run)


def no_runtime(guest):
    check = guest.check
    steps = [("mounts", ["cat", "/proc/mounts"]),
             ("entries", ["devpath", "boot-entries"]),
             ("create", ["devpath"] + CHANGES[0][1])]

    def prompt(boot):
        set_boot_variables(boot, guest.mib, ENTRIES, ORDER)

    results = guest.boot("efi=noruntime", steps, prompt)
    check.equal("no efivarfs mounted without runtime services",
                [line for line in results["mounts"].out.splitlines() if "efivarfs" in line], [])
    for name in ("entries", "create"):
        result = results[name]
        check.equal("devpath %s: exit status, says the variables are not available, names "
                    "--varstore" % name,
                    (result.status, "the firmware's variables are not available" in result.err,
                     "--varstore" in result.err), (1, True, True))


VARSTORE = ESP_MOUNT + "/ubootefi.var"
WRITTEN = "Written in Linux"
WRITTEN_OPTIONAL = "written 0000"
FIRMWARE_ENTRIES = (
    BootEntry(1, "Firmware entry one", "", "entry 0001"),
    BootEntry(2, "Firmware entry two", "", "entry 0002"),
)


def varstore_reboot(guest):
    check, mib = guest.check, guest.mib
    inventory = guest.file_named("PathInventory")
    app = "\\EFI\\NSG\\" + os.path.basename(inventory)
    copy = "\\EFI\\NSG\\Copy.efi"
    with open(inventory, "rb") as image:
        guest.disk.put(image.read(), "EFI/NSG/Copy.efi")
    first, sectors, unique = gpt_partition(guest.disk.image, 1)

    def path(file):
        return hd_node(mib, first, sectors, unique) + file_node(file) + END_OF_PATH

    firmware = [BootEntry(e.number, e.description, app, e.optional_text)
                for e in FIRMWARE_ENTRIES]
    descriptions = {e.number: (e.description, e.optional_text) for e in firmware}
    descriptions[0] = (WRITTEN, WRITTEN_OPTIONAL)
    on_file = ["--varstore", VARSTORE]
    efivarfs = guest.target.name == "aa64"
    listing = ["devpath", "boot-entries", "--json"] + ([] if efivarfs else on_file)

    def boots(boot, what, number, file):
        """bootefi bootmgr must start entry NUMBER from FILE."""
        description, optional_text = descriptions[number]
        output, status = boot.run("bootefi bootmgr")
        lines = [line.rstrip("\r") for line in output.split("\n")]
        run = read_run(output)
        loaded = [r.hex for r in run if isinstance(r, PathRecord) and
                  r.origin == "loaded-image-device-path"]
        check.equal("%s: U-Boot boots Boot%04X: status, \"Booting: %s\", LoadOptions, loaded "
                    "image path" % (what, number, description),
                    (status, "Booting: " + description in lines,
                     [r.data for r in run if isinstance(r, Options)], loaded),
                    (0, True, [(optional_text + "\0").encode("utf-16-le")],
                     [path(file).hex().upper()]))
        check.equal("%s: BootCurrent" % what,
                    stored_value(boot.session, GLOBAL, "BootCurrent"), uint16s([number]),
                    show=lambda v: "absent" if v is None else v.hex())

    def listed(results, what, order, current):
        """The listing step: the entries as the firmware serves them."""
        result = results["listed"]
        document = json.loads(result.out) if result.status == 0 else {}
        entries = {e.get("variable"): e for e in document.get("entries", [])}
        written = entries.get("Boot0000", {})
        check.equal("%s: boot-entries%s: status, BootOrder, BootCurrent, Boot0000's label and "
                    "optional data" % (what, "" if efivarfs else " --varstore"),
                    (result.status, document.get("BootOrder"), document.get("BootCurrent"),
                     written.get("description"), written.get("optional_data_text")),
                    (0, order, current if efivarfs else None, WRITTEN, WRITTEN_OPTIONAL))

    def changed(results, name):
        result = results[name]
        check.equal("devpath boot %s --varstore in Linux: exit status, standard error" % name,
                    (result.status, result.err), (0, ""))

    # Entries set at the prompt; in Linux, a new one created first in BootOrder.
    def on_esp(file):
        return ESP_MOUNT + file.replace("\\", "/")

    create = ["devpath", "boot", "create", "--label", WRITTEN, "--file", on_esp(app),
              "--optional-data-text", WRITTEN_OPTIONAL] + on_file
    results = guest.boot("1: entries set at the prompt, one created in Linux", [
        ("create", create)], lambda boot: set_boot_variables(boot, mib, firmware, (1, 2)))
    changed(results, "create")

    # Each later boot: the entry U-Boot must start (number, file), then in
    # Linux the listing (BootOrder, BootCurrent) and the next change.
    rounds = (
        ("create", 0, app, ["0000", "0001", "0002"], "0000",
         ("set-path", ["set-path", "0000", "--file", on_esp(copy)])),
        ("set-path", 0, copy, ["0000", "0001", "0002"], "0000",
         ("order", ["order", "0001,0000,0002"])),
        ("order", 1, app, ["0001", "0000", "0002"], "0001", ("delete", ["delete", "0001"])),
    )
    for count, (after, number, file, order, current, (change, argv)) in enumerate(rounds, 2):
        what = "after " + after
        results = guest.boot("%d: Boot%04X boots; %s in Linux" % (count, number, change),
                             [("listed", listing), (change, ["devpath", "boot"] + argv + on_file)],
                             lambda boot: boots(boot, what, number, file))
        listed(results, what, order, current)
        changed(results, change)

    guest.boot("5: the next entry boots", [], lambda boot: boots(boot, "after delete", 0, copy),
               linux=False)


INSTALLED_IMAGE = "/usr/lib/networkstackgate/NetworkStackGate-aa64.efi"
INSTALLED_ROW = "setup_closed_by_0"


def installed_package(guest):
    """The arm64 packages' own files (RunGuestCase.py --installed) in use on
    AArch64 Linux: the tools start with the shared libraries of the packages
    they depend on, gate-run finds the AArch64 image where the package put
    it and decides from the firmware's variables as U-Boot does, devpath
    lists the entries set at the prompt."""
    mib, check = guest.mib, guest.check
    row = GATE_ROWS[INSTALLED_ROW]
    steps = [("devpath_version", ["devpath", "--version"]),
             ("gate_run_version", ["gate-run", "--version"]),
             ("from_text", ["devpath", "from-text", "PciRoot(0x0)/Pci(0x1F,0x2)"]),
             ("gate_default", ["gate-run", "--json"]),
             ("gate_efivarfs", ["gate-run", "--json", "--efivarfs", EFIVARS]),
             ("entries", ["devpath", "boot-entries", "--json"])]

    def prompt(boot):
        set_boot_variables(boot, mib, ENTRIES, ORDER, NEXT, TIMEOUT)
        target = boot.target
        set_variable(boot.session, check, SETUP_GUID, "Setup", target.setup_at, row.setup)
        set_variable(boot.session, check, NETWORK_STACK_GUID, "NetworkStackVar",
                     target.network_stack_at, row.network_stack)

    results = guest.boot("the installed arm64 package", steps, prompt)
    for tool in ("devpath", "gate_run"):
        result = results[tool + "_version"]
        check.equal("installed %s --version" % tool, (result.status, result.out, result.err),
                    (0, "%s %s\n" % (tool.replace("_", "-"), guest.installed_version), ""))
    result = results["from_text"]
    check.equal("installed devpath from-text", (result.status, result.out.strip(), result.err),
                (0, "02010C00D041030A0000000001010600021F7FFF0400", ""))
    default = results["gate_default"]
    report = json.loads(default.out) if default.status == 0 else {}
    check.equal("installed gate-run: the image it found, status, installed",
                (report.get("image"), gate_result(check, "default", default)),
                (INSTALLED_IMAGE, ("0x%016X" % 0, True)))
    check.equal("installed gate-run --efivarfs (as U-Boot gives in %s)" % INSTALLED_ROW,
                gate_result(check, "--efivarfs", results["gate_efivarfs"]),
                ("0x%016X" % row.status, row.installs))
    listed = results["entries"]
    document = json.loads(listed.out) if listed.status == 0 else {}
    check.equal("installed devpath boot-entries --json: status, BootOrder, entries",
                (listed.status, document.get("BootOrder"),
                 sorted(entry.get("description") for entry in document.get("entries", []))),
                (0, ["%04X" % n for n in ORDER], sorted(entry.description for entry in ENTRIES)))


# By machine: AArch64 has U-Boot's runtime services; x86-64 boots with
# efi=noruntime (GuestBoot.BOOTARGS).
CASES = {
    "aa64": (Case("read_entries", read_entries), Case("read_only", read_only)) + tuple(
        gate_case(row) for row in ("setup_open_by_zero_stack_1", "setup_closed_by_0",
                                   "stack_var_missing")) + (
        Case("varstore_reboot", varstore_reboot),),
    "x64": (Case("no_runtime", no_runtime), Case("varstore_reboot", varstore_reboot)),
}


# Run on the packages RunGuestCase.py --installed names, by machine.
PACKAGE_CASES = {"aa64": Case("installed_package", installed_package)}


def cases_for(arch):
    return CASES[arch]
CASES_BY_NAME = {case.name: case for cases in CASES.values() for case in cases}
