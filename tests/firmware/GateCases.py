# SPDX-License-Identifier: MIT
"""The gate's cases under U-Boot: the variables each boot sets and what the
driver must return and install.

U-Boot's "SecureBoot" is a read-only variable that the shell cannot set
(case "secure_boot_read_only" checks that this still holds). On x86-64 it
stays 00, so CASES run with Secure Boot off there and on AArch64 alike. The
AArch64 build of U-Boot turns Secure Boot on once PK is enrolled; the
SECURE_BOOT_CASES enrol test keys (db, KEK, then PK) and run signed images.
A 2-byte "SecureBoot" cannot be made on either, so that row is covered by the
simulator tests only.

Variables are written as a fill byte over their whole size plus a few bytes
at given offsets. The Setup fill makes a read of a neighbouring byte change
the outcome: a fill of 2 around a 0 at 0xC44 closes the gate if the wrong
first byte is read, a fill of 1 around a 0 at 0xC4B opens it if the wrong
second byte is read.
"""

from dataclasses import dataclass

EFI_SUCCESS = 0x0000000000000000
EFI_UNSUPPORTED = 0x8000000000000003
EFI_NOT_FOUND = 0x800000000000000E
EFI_SECURITY_VIOLATION = 0x800000000000001A

SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
NETWORK_STACK_GUID = "d1405d16-7afc-4695-bb12-41459d3695a2"
SETUP_SIZE = 4800
SETUP_PERMIT_IF_ZERO = 0xC44
SETUP_PERMIT_IF_ONE = 0xC4B


@dataclass(frozen=True)
class Variable:
    size: int
    fill: int
    at: tuple = ()  # (offset, value) pairs written over the fill


def setup(permit_if_zero, permit_if_one, fill, size=SETUP_SIZE):
    return Variable(size, fill, ((SETUP_PERMIT_IF_ZERO, permit_if_zero),
                                 (SETUP_PERMIT_IF_ONE, permit_if_one)))


def network_stack(first, rest=0, size=8):
    return Variable(size, rest, ((0, first),))


@dataclass(frozen=True)
class Outcome:
    status: int
    installs: bool


@dataclass(frozen=True)
class Case:
    name: str
    setup: Variable  # None: "Setup" absent
    network_stack: Variable  # None: "NetworkStackVar" absent
    status: int  # what every start of the driver returns
    installs: bool  # whether every start adds one handle with the marker
    starts: int = 1
    try_secure_boot_on: bool = False
    # Keys enrolled before the starts above, so that they run with Secure
    # Boot on. BEFORE_PK: one start of the driver once db and KEK are
    # enrolled (Secure Boot still off) and what it must give.
    secure_boot: bool = False
    before_pk: Outcome = None
    # Unsigned and wrongly signed images and key writes refused under Secure
    # Boot before the signed driver starts.
    refusals: bool = False


CASES = [
    # 0xC44 zero: "NetworkStackVar" byte 0 alone decides.
    Case("setup_open_by_zero_stack_1", setup(0, 2, fill=2), network_stack(1, rest=0xAA),
         EFI_SUCCESS, True),
    Case("setup_open_by_zero_stack_0", setup(0, 2, fill=2), network_stack(0, rest=1),
         EFI_UNSUPPORTED, False),
    Case("setup_open_by_zero_stack_2", setup(0, 2, fill=2), network_stack(2),
         EFI_UNSUPPORTED, False),
    # 0xC44 non-zero and 0xC4B one: the same.
    Case("setup_open_by_one_stack_1", setup(0x5A, 1, fill=2), network_stack(1),
         EFI_SUCCESS, True),
    Case("setup_open_by_one_stack_0", setup(0x5A, 1, fill=2), network_stack(0, rest=1),
         EFI_UNSUPPORTED, False),
    # 0xC44 non-zero, 0xC4B not one: closed with the Setup read's status.
    Case("setup_closed_by_0", setup(1, 0, fill=1), network_stack(1),
         EFI_SUCCESS, False),
    Case("setup_closed_by_2", setup(0xFF, 2, fill=1), network_stack(1),
         EFI_SUCCESS, False),
    # A 1-byte "NetworkStackVar" reads as its one byte.
    Case("stack_var_one_byte", setup(0, 0, fill=0), network_stack(1, size=1),
         EFI_SUCCESS, True),
    Case("stack_var_missing", setup(0, 0, fill=0), None,
         EFI_UNSUPPORTED, False),
    # A failed "Setup" read is examined as zeros, so "NetworkStackVar"
    # decides, whatever bytes a 4801-byte "Setup" holds.
    Case("setup_missing", None, network_stack(1),
         EFI_SUCCESS, True),
    Case("setup_4801_bytes", setup(1, 0, fill=1, size=SETUP_SIZE + 1), network_stack(1),
         EFI_SUCCESS, True),
    # Every start evaluates afresh and installs on a new handle.
    Case("two_starts_two_handles", setup(0, 0, fill=0), network_stack(1),
         EFI_SUCCESS, True, starts=2),
    # The shell refuses to set "SecureBoot"; the gate then sees Secure Boot
    # off, so a closing Setup keeps it closed.
    Case("secure_boot_read_only", setup(1, 0, fill=1), network_stack(1),
         EFI_SUCCESS, False, try_secure_boot_on=True),
]

# Secure Boot on (AArch64 only). The Setup bytes close the gate: with Secure
# Boot off the driver returns EFI_SUCCESS and installs nothing, so a driver
# that took the Setup path would show it. Setup does not matter once PK is
# enrolled: the same boot, the same variables, the marker installed.
CLOSING_SETUP = setup(1, 0, fill=1)
SECURE_BOOT_CASES = [
    Case("secure_boot_setup_closed_stack_1", CLOSING_SETUP, network_stack(1, rest=0xAA),
         EFI_SUCCESS, True, secure_boot=True, before_pk=Outcome(EFI_SUCCESS, False)),
    Case("secure_boot_setup_closed_stack_0", CLOSING_SETUP, network_stack(0, rest=1),
         EFI_UNSUPPORTED, False, secure_boot=True, before_pk=Outcome(EFI_SUCCESS, False)),
    Case("secure_boot_setup_closed_stack_2", CLOSING_SETUP, network_stack(2),
         EFI_UNSUPPORTED, False, secure_boot=True),
    Case("secure_boot_setup_missing", None, network_stack(1),
         EFI_SUCCESS, True, secure_boot=True),
    Case("secure_boot_unsigned_refused", CLOSING_SETUP, network_stack(1),
         EFI_SUCCESS, True, secure_boot=True, refusals=True),
]


def cases_for(arch):
    return CASES + (SECURE_BOOT_CASES if arch == "aa64" else [])


CASES_BY_NAME = {case.name: case for case in CASES + SECURE_BOOT_CASES}
assert len(CASES_BY_NAME) == len(CASES) + len(SECURE_BOOT_CASES), "case names must be unique"
