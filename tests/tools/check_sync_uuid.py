"""Checks `qvlfmt sync-uuid` against the derivation computed here with
hashlib: SHA-256 of "QVL-sync|" and the parts joined with "|", the first 16
bytes marked as a version 5 UUID of the RFC 4122 variant."""
import hashlib
import subprocess
import sys
import uuid

qvlfmt = sys.argv[1]


def expected(parts):
    digest = bytearray(hashlib.sha256(("QVL-sync|" + "|".join(parts)).encode("utf-8")).digest()[:16])
    digest[6] = (digest[6] & 0x0F) | 0x50
    digest[8] = (digest[8] & 0x3F) | 0x80
    return str(uuid.UUID(bytes=bytes(digest))).upper()


cases = [
    ["result-entry", "K", "E", "A|X"],
    ["result-entry", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "0E984725-C51C-4BF4-9960-E1C80E27ABA0", "A|X"],
    ["relay-leg", "0E984725-C51C-4BF4-9960-E1C80E27ABA0", "prelim", "3"],
    ["standard-set", "Fähre", "Y"],
]
for parts in cases:
    got = subprocess.run([qvlfmt, "sync-uuid", *parts], check=True, capture_output=True).stdout.decode().strip()
    assert got == expected(parts), f"{parts}: {got} != {expected(parts)}"
print("ok", len(cases), "UUIDs")
