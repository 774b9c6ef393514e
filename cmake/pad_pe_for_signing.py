#!/usr/bin/env python3
"""Pads a PE image with zero bytes to a multiple of 8 and rewrites its header checksum.

usage: pad_pe_for_signing.py IMAGE

An Authenticode signature starts on an 8-byte boundary, so a signer pads a file whose length
is not a multiple of 8 before it appends the signature, and removing the signature keeps the
padding. objcopy --add-gnu-debuglink leaves the file ending in the COFF string table that holds
the section's long name, at any length. Padded here, the file that ships unsigned is exactly
the part of the signed file before its signature, and removing a signature gives it back byte
for byte. The checksum (the PE optional header's CheckSum, which the length is part of) is
computed as the linker and the signers compute it.

Exit status 0 with the file padded (or left as it was when already aligned); 1 with the file
untouched when it is not a PE image.
"""
import struct
import sys


def pe_checksum(data, checksum_offset):
    """The PE image checksum: 16-bit one's-complement sum of the file without its CheckSum
    field, plus the file's length."""
    total = 0
    padded = data + b"\0" * (len(data) % 2)
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    # The CheckSum field's two words take no part.
    total -= sum(struct.unpack_from("<HH", padded, checksum_offset))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def main(argv):
    if len(argv) != 2:
        print(__doc__.splitlines()[2], file=sys.stderr)
        return 2
    path = argv[1]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if len(data) < 0x40 or data[:2] != b"MZ":
        print(f"{path}: not a PE image (no MZ header)", file=sys.stderr)
        return 1
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    # PE signature, file header (20 bytes), then the optional header; CheckSum at 64 in both
    # PE32 and PE32+.
    checksum_offset = pe + 4 + 20 + 64
    if pe + 4 > len(data) or data[pe:pe + 4] != b"PE\0\0" or checksum_offset + 4 > len(data):
        print(f"{path}: not a PE image (no PE header)", file=sys.stderr)
        return 1
    data += b"\0" * (-len(data) % 8)
    struct.pack_into("<I", data, checksum_offset, pe_checksum(bytes(data), checksum_offset))
    with open(path, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
