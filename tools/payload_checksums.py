#!/usr/bin/env python3
"""Writes the payload checksum table that installer.exe carries as resource
"IKVCRC" 1, from the files its payload resources are built from.

    payload_checksums.py payload-sources.txt statistics_reporter.exe output

The table is little-endian 32-bit words: "KCRC", the number of rows, then per
resource its kind (0: "IKV", 1: "EXE"), its number, its size and its CRC-32
(the zlib / IEEE 802.3 polynomial, as zlib computes it). Entries without a
resource have no row. The installer checks every row against its own mapped
resources before it changes anything.
"""
import struct
import sys
import zlib

MAGIC = b"KCRC"
KIND_PAYLOAD, KIND_PROGRAM = 0, 1
PAYLOAD_BASE, REPORTER_NUMBER = 5000, 3001


def checksum(path):
    crc, size = 0, 0
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 20), b""):
            crc = zlib.crc32(block, crc)
            size += len(block)
    if size > 0xFFFFFFFF:
        sys.exit(f"payload file too large for a resource: {path}")
    return size, crc


def main(sources, reporter, output):
    rows = []
    with open(sources, encoding="utf-8") as listing:
        for line in listing:
            if line.startswith("#") or not line.strip():
                continue
            index, _entry, file = line.rstrip("\n").split("\t")
            if file != "-":
                rows.append((KIND_PAYLOAD, PAYLOAD_BASE + int(index), *checksum(file)))
    rows.append((KIND_PROGRAM, REPORTER_NUMBER, *checksum(reporter)))
    table = MAGIC + struct.pack("<I", len(rows)) + b"".join(struct.pack("<4I", *row) for row in rows)
    with open(output, "wb") as out:
        out.write(table)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
