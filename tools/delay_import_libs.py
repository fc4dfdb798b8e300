#!/usr/bin/env python3
"""Writes import libraries that LLVM's linker can delay-load, one per system DLL.

The MinGW import libraries are archives of ordinary objects, which a linker can
only bind at load time. The same exports, read from them, are written again by
llvm-dlltool in the short import format, which lets ld.lld turn the DLL into a
delay-loaded one.

Usage: delay_import_libs.py OUT_DIR NAME...   (NAME: user32, gdi32, ...)
Writes OUT_DIR/libNAME.a (and NAME.def beside it).
"""
import pathlib
import re
import subprocess
import sys

MINGW_LIB_DIR = pathlib.Path("/usr/i686-w64-mingw32/lib")
# "00000000 I __imp__MessageBoxW@16": the import symbol of one export.
IMPORT_SYMBOL = re.compile(r"^\S+ I __imp__(\S+)$")


def exports(name):
    listing = subprocess.run(["i686-w64-mingw32-nm", "-g", str(MINGW_LIB_DIR / f"lib{name}.a")],
                             check=True, capture_output=True, text=True).stdout
    found = {m.group(1) for m in map(IMPORT_SYMBOL.match, listing.splitlines()) if m}
    if not found:
        sys.exit(f"delay_import_libs: no exports found in lib{name}.a")
    return sorted(found)


def main():
    out_dir = pathlib.Path(sys.argv[1])
    out_dir.mkdir(parents=True, exist_ok=True)
    for name in sys.argv[2:]:
        definition = out_dir / f"{name}.def"
        definition.write_text(f"LIBRARY {name}.dll\nEXPORTS\n" + "".join(f"{e}\n" for e in exports(name)))
        # -k: the stdcall exports are named without their "@N" in the DLL.
        subprocess.run(["llvm-dlltool", "-m", "i386", "-k", "-d", str(definition),
                        "-l", str(out_dir / f"lib{name}.a")], check=True)


if __name__ == "__main__":
    main()
