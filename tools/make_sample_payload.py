#!/usr/bin/env python3
"""Writes the sample payload data files into resources/sample-payload/.

The payload of a real build is the client's own folder. This sample lets the
installer build and run out of the box: one small file per payload table
entry, except entry 4 (which has no resource) and the entries built from
samples/ as real programs. Contents are deterministic; binary entries hold
every byte value, so byte-exact copies are really checked. Run it again after
changing the payload table; the files are committed.
"""
import io
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "manifest" / "payload_table.def"
OUT = ROOT / "resources" / "sample-payload"
# Entries that the build makes from samples/ instead of taking a file from here.
BUILT = {line.strip() for line in (ROOT / "samples" / "built_entries.txt").read_text().splitlines()
         if line.strip() and not line.startswith("#")}


def entries():
    for m in re.finditer(r'^KELVOR_PAYLOAD(_ABSENT)?\("([^"]+)"\)', TABLE.read_text(), re.M):
        yield m.group(2), bool(m.group(1))


def content(index, name):
    suffix = pathlib.PurePosixPath(name).suffix.lower()
    if suffix in (".bin", ".cat", ".key", ".crt"):
        head = f"kelvor sample payload {index}: {name}\r\n".encode()
        return head + bytes(range(256)) + bytes((index * 7 + k) % 256 for k in range(64))
    if suffix == ".png":
        from PIL import Image
        picture = Image.new("RGBA", (16, 16), (40, 170, 90, 255))
        data = io.BytesIO()
        picture.save(data, "PNG", optimize=True)
        return data.getvalue()
    if suffix in (".exe", ".dll"):
        return f"kelvor sample payload {index}: placeholder for {name}\r\n".encode()
    text = f"; kelvor sample payload {index}: {name}\r\n; 凯沃 sample data\r\nentry={index}\r\n"
    return text.encode("gbk")


def main():
    count = 0
    for index, (name, absent) in enumerate(entries()):
        target = OUT / name
        if absent or name in BUILT:
            target.unlink(missing_ok=True)
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(content(index, name))
        count += 1
    print(f"{count} sample payload files in {OUT.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
