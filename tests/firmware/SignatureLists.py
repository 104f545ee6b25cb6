# SPDX-License-Identifier: MIT
"""Byte layouts of the Secure Boot key variables, written from the public
UEFI layouts: EFI_SIGNATURE_LIST with one X.509 certificate, and the
EFI_VARIABLE_AUTHENTICATION_2 header that a time-based authenticated write of
PK, KEK or db carries in front of the variable's data.

The PKCS#7 signature itself comes from elsewhere (SecureBootKeys.py runs the
openssl command line); this module only says which bytes are signed and how
the signature is wrapped.
"""

import struct
import uuid

EFI_GLOBAL_VARIABLE = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
EFI_IMAGE_SECURITY_DATABASE = "d719b2cb-3d3a-4596-a3bc-dad00e67656f"
EFI_CERT_X509 = "a5c059a1-94e4-4aa7-87b5-ab155c2bf072"
EFI_CERT_TYPE_PKCS7 = "4aafd29d-68df-49ee-8aa9-347d375665a7"

EFI_VARIABLE_NON_VOLATILE = 0x01
EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x02
EFI_VARIABLE_RUNTIME_ACCESS = 0x04
EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS = 0x20
# What `setenv -e -nv -bs -rt -at` asks for; the signature covers this value.
KEY_VARIABLE_ATTRIBUTES = (EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                           EFI_VARIABLE_RUNTIME_ACCESS |
                           EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS)

# WIN_CERTIFICATE header: dwLength, wRevision, wCertificateType.
WIN_CERT_REVISION_2_0 = 0x0200
WIN_CERT_TYPE_EFI_GUID = 0x0EF1
_WIN_CERTIFICATE = struct.Struct("<IHH")
# EFI_SIGNATURE_LIST after its type GUID: list size, header size, size of
# each EFI_SIGNATURE_DATA (owner GUID plus the signature bytes).
_SIGNATURE_LIST_SIZES = struct.Struct("<III")
GUID_SIZE = 16


def guid_bytes(text):
    """EFI_GUID layout: Data1, Data2 and Data3 little-endian, then Data4."""
    return uuid.UUID(text).bytes_le


def efi_time_bytes(year, month, day, hour=0, minute=0, second=0):
    """EFI_TIME as an authenticated write wants it: Pad1, Nanosecond,
    TimeZone, Daylight and Pad2 all zero."""
    return struct.pack("<HBBBBBBIhBB", year, month, day, hour, minute, second, 0, 0, 0, 0, 0)


def x509_signature_list(certificate_der, owner):
    """One EFI_SIGNATURE_LIST of type EFI_CERT_X509_GUID holding one
    certificate (DER) owned by the GUID OWNER."""
    signature = guid_bytes(owner) + certificate_der
    header = guid_bytes(EFI_CERT_X509) + _SIGNATURE_LIST_SIZES.pack(
        GUID_SIZE + _SIGNATURE_LIST_SIZES.size + len(signature), 0, len(signature))
    return header + signature


def signed_portion(name, vendor, attributes, timestamp, data):
    """The bytes the PKCS#7 signature of a time-based authenticated write
    covers: the variable name without its terminating NUL (UCS-2), the vendor
    GUID, the attributes (UINT32), the timestamp and the new data."""
    return (name.encode("utf-16-le") + guid_bytes(vendor) + struct.pack("<I", attributes) +
            timestamp + data)


def authenticated_write(timestamp, pkcs7_der, data):
    """EFI_VARIABLE_AUTHENTICATION_2 (timestamp, then WIN_CERTIFICATE_UEFI_GUID
    with the PKCS#7 SignedData) followed by the variable's data: what
    SetVariable receives."""
    certificate = _WIN_CERTIFICATE.pack(_WIN_CERTIFICATE.size + GUID_SIZE + len(pkcs7_der),
                                        WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_EFI_GUID)
    return timestamp + certificate + guid_bytes(EFI_CERT_TYPE_PKCS7) + pkcs7_der + data
