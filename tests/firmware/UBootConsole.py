# SPDX-License-Identifier: MIT
"""One QEMU running U-Boot, driven through its serial console.

The console is QEMU's stdio: the harness reads everything U-Boot prints into
a transcript, stops the autoboot when U-Boot offers it, and types one command
per "=> " prompt. Each session owns exactly one QEMU process and kills only
that process; QEMU is also told to die with the harness (PR_SET_PDEATHSIG),
so a harness killed by a CTest timeout leaves no QEMU behind.
"""

import ctypes
import os
import re
import signal
import subprocess
import threading
import time

PROMPT = "=> "
AUTOBOOT_OFFER = "Hit any key to stop autoboot"
# U-Boot's UEFI console asks the terminal for its size (ESC [ 6 n) once and
# gives up within a fraction of a second without an answer. The harness
# leaves it unanswered: a late answer would land in the shell's input.

_PR_SET_PDEATHSIG = 1


class ConsoleError(Exception):
    """The firmware did not answer as expected within the time allowed."""


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class UBootSession:
    def __init__(self, qemu, rom, disks, deadline, extra_args=(), nic="none", keep_writes=False):
        """DISKS: one image path or a list of them, attached as virtio disks
        in that order (virtio 0, 1, ...). The firmware's writes to them are
        discarded unless KEEP_WRITES. NIC: QEMU's -nic value."""
        self._deadline = deadline
        self._text = ""
        self._pos = 0
        self._lock = threading.Condition()
        self._closed = False
        if isinstance(disks, str):
            disks = [disks]
        snapshot = "off" if keep_writes else "on"
        command = [
            qemu, "-nographic", "-bios", rom, "-m", "512", "-nic", nic,
            "-no-reboot", "-monitor", "none", "-serial", "stdio",
        ]
        for disk in disks:
            command += ["-drive", "file=%s,format=raw,if=virtio,snapshot=%s" % (disk, snapshot)]
        command += list(extra_args)
        self._process = subprocess.Popen(
            command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    @property
    def transcript(self):
        with self._lock:
            return self._text

    def _read(self):
        while True:
            chunk = os.read(self._process.stdout.fileno(), 4096)
            if not chunk:
                break
            with self._lock:
                self._text += chunk.decode("utf-8", "replace")
                self._lock.notify_all()
        with self._lock:
            self._closed = True
            self._lock.notify_all()

    def _write(self, data):
        try:
            self._process.stdin.write(data)
            self._process.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass

    def expect(self, pattern):
        """Waits for PATTERN (a regular expression) after the last match and
        returns the text up to and including it."""
        regex = re.compile(pattern)
        with self._lock:
            while True:
                found = regex.search(self._text, self._pos)
                if found:
                    seen = self._text[self._pos:found.end()]
                    self._pos = found.end()
                    return seen
                if self._closed:
                    raise ConsoleError("QEMU ended (with -no-reboot a guest reset, such as a"
                                       " triple fault, ends it) while waiting for %r" % pattern)
                left = self._deadline - time.monotonic()
                if left <= 0:
                    raise ConsoleError("timed out waiting for %r" % pattern)
                self._lock.wait(left)

    def stop_autoboot(self):
        self.expect(re.escape(AUTOBOOT_OFFER))
        self._write(b"\n")
        self.expect(re.escape(PROMPT))

    def run(self, command):
        """Types COMMAND at the prompt, then reports its exit status with
        echo; returns (output, status)."""
        self._write(command.encode() + b"; echo ::rc=$?\n")
        try:
            seen = self.expect(r"::rc=(\d+)\r?\n")
        except ConsoleError as error:
            raise ConsoleError("`%s`: %s" % (command, error)) from None
        status = int(re.search(r"::rc=(\d+)\r?\n$", seen).group(1))
        self.expect(re.escape(PROMPT))
        # Drop the echoed command line.
        output = seen.split("\n", 1)[1] if "\n" in seen else ""
        output = output[:output.rfind("::rc=")]
        return output, status

    def send(self, command):
        """Types COMMAND with no status echo after it, for a command that does
        not come back to the prompt (bootefi of an operating system)."""
        self._write(command.encode() + b"\n")

    def wait_exit(self):
        """Waits for QEMU to end by itself (a guest reset with -no-reboot)."""
        left = max(0.1, self._deadline - time.monotonic())
        try:
            self._process.wait(timeout=left)
        except subprocess.TimeoutExpired:
            raise ConsoleError("QEMU still running at the deadline")
        self._reader.join(timeout=5)

    def reset(self):
        """Ends QEMU the way the firmware can: reset with -no-reboot."""
        self._write(b"reset\n")
        left = max(0.1, self._deadline - time.monotonic())
        try:
            self._process.wait(timeout=left)
        except subprocess.TimeoutExpired:
            raise ConsoleError("QEMU still running after reset")

    def close(self):
        if self._process.poll() is None:
            self._process.kill()
        self._process.wait()
        self._reader.join(timeout=5)
        return self._process.returncode
