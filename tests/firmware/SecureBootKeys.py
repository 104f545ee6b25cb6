#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Test keys for Secure Boot under U-Boot, made afresh for every run.

Self-signed RSA certificates come from `openssl req`; the authenticated writes
of PK, KEK and db are built by SignatureLists.py around a detached PKCS#7
signature from `openssl smime -sign`; images are signed with
`osslsigncode sign`. Nothing here is kept in the source tree: every file goes
to the directory given.

Roles: the "platform" key is PK and KEK and signs every key variable; the
"image" certificate is db and signs the images that may run; the "stranger"
key is enrolled nowhere and signs what must be refused.
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from SignatureLists import (EFI_GLOBAL_VARIABLE, EFI_IMAGE_SECURITY_DATABASE,  # noqa: E402
                            KEY_VARIABLE_ATTRIBUTES, authenticated_write, efi_time_bytes,
                            signed_portion, x509_signature_list)

# Owner GUID of our signature list entries.
TEST_KEY_OWNER = "5b8a1e37-c94d-4f02-a6e3-0d71c2b94f58"
# The firmware checks that a write's timestamp is not older than the stored
# one; every write here is a first write, so one fixed time serves.
TIMESTAMP = efi_time_bytes(2025, 1, 1)
TOOLS = {"openssl": "openssl", "osslsigncode": "osslsigncode"}


class KeyToolError(Exception):
    pass


def missing_tools():
    return ["%s not found (apt package %s)" % (tool, package)
            for tool, package in TOOLS.items() if not shutil.which(tool)]


def _run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise KeyToolError("`%s` failed with %d:\n%s" %
                           (" ".join(command), done.returncode, done.stdout))


class TestKey:
    """A self-signed certificate and its private key, in DIRECTORY."""

    def __init__(self, directory, role):
        self.role = role
        self.certificate = os.path.join(directory, role + ".crt")
        self.private_key = os.path.join(directory, role + ".key")
        _run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256",
              "-days", "2", "-subj", "/CN=NetworkStackGate test %s key" % role,
              "-keyout", self.private_key, "-out", self.certificate])
        der = os.path.join(directory, role + ".der")
        _run(["openssl", "x509", "-in", self.certificate, "-outform", "DER", "-out", der])
        with open(der, "rb") as file:
            self.der = file.read()

    def signature_list(self):
        return x509_signature_list(self.der, TEST_KEY_OWNER)

    def sign_variable(self, name, vendor, data, output):
        """Writes to OUTPUT the authenticated write of DATA to NAME signed by
        this key."""
        portion = output + ".signed-portion"
        signature = output + ".p7"
        with open(portion, "wb") as file:
            file.write(signed_portion(name, vendor, KEY_VARIABLE_ATTRIBUTES, TIMESTAMP, data))
        _run(["openssl", "smime", "-sign", "-binary", "-noattr", "-md", "sha256",
              "-outform", "DER", "-signer", self.certificate, "-inkey", self.private_key,
              "-in", portion, "-out", signature])
        with open(signature, "rb") as file:
            pkcs7 = file.read()
        with open(output, "wb") as file:
            file.write(authenticated_write(TIMESTAMP, pkcs7, data))
        return output

    def sign_image(self, image, output):
        if os.path.exists(output):
            os.remove(output)
        _run(["osslsigncode", "sign", "-certs", self.certificate, "-key", self.private_key,
              "-h", "sha256", "-in", image, "-out", output])
        return output


class TestKeySet:
    """The platform, image and stranger keys and the files enrolment needs:
    db.auth, KEK.auth and PK.auth, in that order of enrolment (with PK
    enrolled the firmware leaves setup mode and checks every later write)."""

    def __init__(self, directory):
        os.makedirs(directory, exist_ok=True)
        self.directory = directory
        self.platform = TestKey(directory, "platform")
        self.image = TestKey(directory, "image")
        self.stranger = TestKey(directory, "stranger")
        # (name, vendor GUID, .auth file, the data the firmware must store)
        self.enrolment = [
            self._enrolment("db", EFI_IMAGE_SECURITY_DATABASE, self.image),
            self._enrolment("KEK", EFI_GLOBAL_VARIABLE, self.platform),
            self._enrolment("PK", EFI_GLOBAL_VARIABLE, self.platform),
        ]

    def _enrolment(self, name, vendor, enrolled):
        return (name, vendor, self._auth(self.platform, name, vendor, enrolled),
                enrolled.signature_list())

    def _auth(self, signer, name, vendor, enrolled, suffix=""):
        return signer.sign_variable(name, vendor, enrolled.signature_list(),
                                    os.path.join(self.directory, name + suffix + ".auth"))

    def revocation(self, signer):
        """A first write of dbx, listing the stranger's certificate, signed by
        SIGNER: with PK enrolled the firmware must take it when the platform
        key signs it and refuse it when the stranger does."""
        return self._auth(signer, "dbx", EFI_IMAGE_SECURITY_DATABASE, self.stranger,
                          suffix="-by-" + signer.role)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="directory for the keys and .auth files")
    parser.add_argument("images", nargs="*", help="images to sign with the image key")
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        print("; ".join(missing), file=sys.stderr)
        return 1
    try:
        keys = TestKeySet(args.out)
        for signer in (keys.platform, keys.stranger):
            print("dbx %s %s" % (EFI_IMAGE_SECURITY_DATABASE, keys.revocation(signer)))
        for image in args.images:
            name, extension = os.path.splitext(os.path.basename(image))
            print(keys.image.sign_image(image, os.path.join(args.out,
                                                            name + "-signed" + extension)))
    except KeyToolError as error:
        print(error, file=sys.stderr)
        return 1
    for name, vendor, path, _ in keys.enrolment:
        print("%s %s %s" % (name, vendor, path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
