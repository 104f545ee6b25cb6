# SPDX-License-Identifier: MIT
"""Secure Boot at the U-Boot shell: the files a case needs, key enrolment,
the mode variables, and key writes the firmware must refuse.

Enrolment loads each .auth file and sets it with
`setenv -e -nv -bs -rt -at -guid GUID -i ADDR:${filesize} NAME`; the firmware
checks the EFI_VARIABLE_AUTHENTICATION_2 header and stores the data behind
it, so the stored bytes must be exactly our signature list.
"""

import hashlib
import os

from SecureBootKeys import TestKeySet
from ShellSteps import describe, load_file, stored_value
from SignatureLists import EFI_GLOBAL_VARIABLE, EFI_IMAGE_SECURITY_DATABASE


class SecureBootFiles:
    """Fresh keys in DIRECTORY, and the images of a case signed with the db
    key ("-signed") and with the stranger's key ("-stranger")."""

    def __init__(self, directory, driver, launcher, probe):
        self.keys = TestKeySet(directory)
        self.unsigned_driver = driver
        self.unsigned_probe = probe
        self.driver = self._sign(directory, self.keys.image, driver, "signed")
        self.launcher = self._sign(directory, self.keys.image, launcher, "signed")
        self.probe = self._sign(directory, self.keys.image, probe, "signed")
        self.stranger_driver = self._sign(directory, self.keys.stranger, driver, "stranger")
        self.stranger_probe = self._sign(directory, self.keys.stranger, probe, "stranger")
        self.revocation_by_platform = self.keys.revocation(self.keys.platform)
        self.revocation_by_stranger = self.keys.revocation(self.keys.stranger)

    @staticmethod
    def _sign(directory, key, image, tag):
        stem, extension = os.path.splitext(os.path.basename(image))
        return key.sign_image(image, os.path.join(directory, "%s-%s%s" % (stem, tag, extension)))

    def disk_files(self):
        return [self.unsigned_driver, self.unsigned_probe, self.driver, self.launcher,
                self.probe, self.stranger_driver, self.stranger_probe,
                self.revocation_by_platform, self.revocation_by_stranger] + [
                    path for _, _, path, _ in self.keys.enrolment]


def describe_key_data(value):
    if value is None:
        return "absent"
    return "%d bytes, sha256 %s" % (len(value), hashlib.sha256(value).hexdigest()[:16])


def set_key_variable(session, target, name, vendor, path):
    """Sets NAME from the .auth file PATH; returns (output, exit status)."""
    load_file(session, path, target.keys_at)
    return session.run("setenv -e -nv -bs -rt -at -guid %s -i 0x%x:${filesize} %s" %
                       (vendor, target.keys_at, name))


def check_modes(session, check, secure_boot, when):
    """"SecureBoot" and "SetupMode" as the shell reads them."""
    seen = (stored_value(session, EFI_GLOBAL_VARIABLE, "SecureBoot"),
            stored_value(session, EFI_GLOBAL_VARIABLE, "SetupMode"))
    expected = (bytes([1 if secure_boot else 0]), bytes([0 if secure_boot else 1]))
    check.equal('"SecureBoot", "SetupMode" %s' % when, seen, expected,
                show=lambda pair: ", ".join(describe(value) for value in pair))


def enrol(session, check, target, files, names):
    for name, vendor, path, data in files.keys.enrolment:
        if name not in names:
            continue
        output, status = set_key_variable(session, target, name, vendor, path)
        check.equal("%s enrolment: exit status" % name, status, 0)
        if status != 0:
            print(output)
        check.equal('"%s" as stored, our signature list' % name,
                    stored_value(session, vendor, name), data, show=describe_key_data)


def check_key_write_refusal(session, check, target, files):
    """With PK enrolled, a dbx write signed by a key outside PK and KEK is
    refused and a first write signed by the platform key is taken: the
    firmware checks our signatures, so the enrolment above proves them."""
    _, status = set_key_variable(session, target, "dbx", EFI_IMAGE_SECURITY_DATABASE,
                                 files.revocation_by_stranger)
    check.equal("dbx signed by the stranger: exit status, dbx",
                (status, describe_key_data(stored_value(session, EFI_IMAGE_SECURITY_DATABASE,
                                                        "dbx"))), (1, "absent"))
    _, status = set_key_variable(session, target, "dbx", EFI_IMAGE_SECURITY_DATABASE,
                                 files.revocation_by_platform)
    check.equal("dbx signed by the platform key: exit status, dbx as stored",
                (status, describe_key_data(stored_value(session, EFI_IMAGE_SECURITY_DATABASE,
                                                        "dbx"))),
                (0, describe_key_data(files.keys.stranger.signature_list())))
