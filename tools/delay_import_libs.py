#!/usr/bin/env python3
"""Writes import libraries that LLVM's linker can delay-load, one per system DLL.

The MinGW import libraries are archives of ordinary objects, which a linker can
only bind at load time. The same exports, read from them, are written again by
llvm-dlltool in the short import format, which lets ld.lld turn the DLL into a
delay-loaded one.

Usage: delay_import_libs.py MACHINE OUT_DIR NAME...   (MACHINE: i686 or x86_64;
NAME: user32, gdi32, ...)
Writes OUT_DIR/libNAME.a (and NAME.def beside it).
"""
import pathlib
import re
import subprocess
import sys

# Per machine: the MinGW triplet, llvm-dlltool's machine and options, and the
# import symbol of one export in nm's listing. 32-bit C names carry a leading
# "_" ("__imp__MessageBoxW@16"); 64-bit ones do not ("__imp_MessageBoxW").
MACHINES = {
    # -k: the stdcall exports are named without their "@N" in the DLL.
    "i686": ("i686-w64-mingw32", ["-m", "i386", "-k"], re.compile(r"^\S+ I __imp__(\S+)$")),
    "x86_64": ("x86_64-w64-mingw32", ["-m", "i386:x86-64"], re.compile(r"^\S+ I __imp_(\S+)$")),
}


def exports(triplet, import_symbol, name):
    library = pathlib.Path("/usr") / triplet / "lib" / f"lib{name}.a"
    listing = subprocess.run([f"{triplet}-nm", "-g", str(library)],
                             check=True, capture_output=True, text=True).stdout
    found = {m.group(1) for m in map(import_symbol.match, listing.splitlines()) if m}
    if not found:
        sys.exit(f"delay_import_libs: no exports found in {library}")
    return sorted(found)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in MACHINES:
        sys.exit(f"usage: delay_import_libs.py {{{','.join(MACHINES)}}} OUT_DIR NAME...")
    triplet, dlltool_options, import_symbol = MACHINES[sys.argv[1]]
    out_dir = pathlib.Path(sys.argv[2])
    out_dir.mkdir(parents=True, exist_ok=True)
    for name in sys.argv[3:]:
        definition = out_dir / f"{name}.def"
        definition.write_text(f"LIBRARY {name}.dll\nEXPORTS\n"
                              + "".join(f"{e}\n" for e in exports(triplet, import_symbol, name)))
        subprocess.run(["llvm-dlltool", *dlltool_options, "-d", str(definition),
                        "-l", str(out_dir / f"lib{name}.a")], check=True)


if __name__ == "__main__":
    main()
