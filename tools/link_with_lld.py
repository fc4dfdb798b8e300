#!/usr/bin/env python3
"""Link launcher: runs the MinGW driver's own link line with LLVM's linker.

The MinGW g++ of this system always links with GNU ld, which cannot make a
working delay-load table for 32-bit programs. This launcher asks the driver
for the linker line it would run (-###), keeps every object, library and
option of it, drops only GNU ld's plugin options, puts the delay-load import
libraries first on the search path, and runs ld.lld with the given DLLs
delay-loaded. Delay-loaded system DLLs are loaded on first use, after the
program has limited the DLL search to the system folder, so a DLL planted
beside the program cannot stand in for one of their own imports.

Usage: link_with_lld.py LD_LLD IMPORT_LIB_DIR DLL[,DLL...] <the driver's link command...>
"""
import shlex
import subprocess
import sys


def linker_line(command):
    shown = subprocess.run(command + ["-###"], capture_output=True, text=True)
    if shown.returncode != 0:
        sys.stderr.write(shown.stderr)
        sys.exit(shown.returncode)
    for line in shown.stderr.splitlines():
        words = shlex.split(line)
        if words and words[0].endswith("/collect2"):
            return words[1:]
    sys.exit("link_with_lld: the driver showed no linker line")


def lld_arguments(words, import_lib_dir, dlls):
    kept = []
    skip_next = False
    for word in words:
        if skip_next:
            skip_next = False
        elif word == "-plugin":
            skip_next = True
        elif not word.startswith("-plugin-opt="):
            kept.append(word)
    return [f"-L{import_lib_dir}"] + kept + [f"--delayload={dll}" for dll in dlls]


def main():
    lld, import_lib_dir, dlls, command = sys.argv[1], sys.argv[2], sys.argv[3].split(","), sys.argv[4:]
    arguments = lld_arguments(linker_line(command), import_lib_dir, dlls)
    sys.exit(subprocess.run([lld] + arguments).returncode)


if __name__ == "__main__":
    main()
