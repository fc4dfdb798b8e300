#!/usr/bin/env python3
"""Checks the built programs that run elevated against the binary rules
Microsoft sets for shipped programs, from their headers alone: the PE
headers, the section table, the load configuration, the debug directory and
the import tables. Prints one line per program and rule and exits with 1 when
any rule is not met.

    /usr/bin/python3 tools/check_hardening.py BUILD_DIR

Control Flow Guard is not checked: no compiler, linker and C runtime of
Debian's packages make guard tables for MinGW targets (see the README).
"""
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from pe_file import PeFile  # noqa: E402

# The programs of a build that run elevated, and the rules only one of them has.
PROGRAMS = {"installer.exe": {"run from swap"},
            "sample-programs/uninstall.exe": set(),
            "sample-programs/statistics_reporter.exe": set()}

# File header characteristics.
RELOCS_STRIPPED, REMOVABLE_RUN_FROM_SWAP, NET_RUN_FROM_SWAP = 0x0001, 0x0400, 0x0800
# Optional header DLL characteristics.
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT, NO_SEH, TERMINAL_SERVER_AWARE = 0x20, 0x40, 0x100, 0x400, 0x8000
# Section characteristics.
MEM_EXECUTE, MEM_WRITE, MEM_SHARED = 0x20000000, 0x80000000, 0x10000000
# The debug entry of extended DLL characteristics and its shadow-stack flag.
DEBUG_TYPE_EX_DLLCHARACTERISTICS, EX_DLLCHARACTERISTICS_CET_COMPAT = 20, 0x01
# What the loader replaces with a random security cookie.
DEFAULT_COOKIE = {4: 0xBB40E64E, 8: 0x00002B992DDFA232}

# Microsoft's banned functions (its SDL list) as a program may import them.
BANNED = set("""
strcpy strcpyA strcpyW wcscpy _tcscpy _mbscpy StrCpy StrCpyA StrCpyW lstrcpy lstrcpyA lstrcpyW _ftcscpy
strcat strcatA strcatW wcscat _tcscat _mbscat StrCat StrCatA StrCatW lstrcat lstrcatA lstrcatW StrCatBuff
StrCatBuffA StrCatBuffW StrCatChainW _ftcscat
sprintfW sprintfA wsprintf wsprintfW wsprintfA sprintf swprintf _stprintf wvsprintf wvsprintfA wvsprintfW
vsprintf _vstprintf vswprintf
strncpy wcsncpy _tcsncpy _mbsncpy _mbsnbcpy StrCpyN StrCpyNA StrCpyNW StrNCpy strcpynA StrNCpyA StrNCpyW
lstrcpyn lstrcpynA lstrcpynW
strncat wcsncat _tcsncat _mbsncat _mbsnbcat StrCatN StrCatNA StrCatNW StrNCat StrNCatA StrNCatW lstrncat
lstrcatnA lstrcatnW lstrcatn
gets _getts _gettws
IsBadWritePtr IsBadHugeWritePtr IsBadReadPtr IsBadHugeReadPtr IsBadCodePtr IsBadStringPtr
lstrlen lstrlenA lstrlenW
_itoa _itow _i64toa _i64tow _ui64toa _ui64tot _ui64tow _ultoa _ultot _ultow
""".split())
# Imported by the C runtime's code, not ours, with the reason: the rule holds
# for our sources, and a new import of any other banned function still fails.
RUNTIME_IMPORTS = {"_ultoa": "MinGW's thread library (winpthreads)"}


class Program(PeFile):
    def __init__(self, path):
        super().__init__(path)
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        self.characteristics = struct.unpack_from("<H", self.data, pe + 22)[0]
        self.wide = struct.unpack_from("<H", self.data, pe + 24)[0] == 0x20B
        self.pointer = 8 if self.wide else 4
        self.image_base = struct.unpack_from("<Q" if self.wide else "<I", self.data, pe + 24 + (24 if self.wide else 28))[0]
        self.dll_characteristics = struct.unpack_from("<H", self.data, pe + 24 + 70)[0]
        self.sections = []
        for k in range(self.section_count):
            at = self.section_table + 40 * k
            name = self.data[at:at + 8].rstrip(b"\0").decode()
            size, address, raw_size, raw = struct.unpack_from("<4I", self.data, at + 8)
            flags = struct.unpack_from("<I", self.data, at + 36)[0]
            self.sections.append((name, address, max(size, raw_size), raw, raw_size, flags))

    def word(self, rva):
        return struct.unpack_from("<Q" if self.wide else "<I", self.data, self.offset(rva))[0]

    def relocated_slots(self):
        """RVAs of the pointers the base relocations fix up."""
        rva, size = self.directory(5)
        slots, end = [], rva + size
        while rva < end:
            page, block = struct.unpack_from("<II", self.data, self.offset(rva))
            for k in range((block - 8) // 2):
                entry = struct.unpack_from("<H", self.data, self.offset(rva + 8 + 2 * k))[0]
                if entry >> 12 in (3, 10):  # HIGHLOW, DIR64
                    slots.append(page + (entry & 0xFFF))
            rva += block
        return slots

    def executable_bytes(self):
        for _, address, _, raw, raw_size, flags in self.sections:
            if flags & MEM_EXECUTE:
                yield address, self.data[raw:raw + raw_size]

    def code_references(self, target):
        """How many places in the code load the pointer-sized value at RVA
        target: absolute addresses (relocated, 32-bit) or RIP-relative ones,
        straight or through a pointer slot (64-bit)."""
        relocated = self.relocated_slots()
        if not self.wide:
            code = [(a, a + len(b)) for a, b in self.executable_bytes()]
            return sum(1 for slot in relocated if any(a <= slot < e for a, e in code)
                       and self.word(slot) == self.image_base + target)
        targets = {target} | {slot for slot in relocated if self.word(slot) == self.image_base + target}
        found = 0
        for address, code in self.executable_bytes():
            for k in range(len(code) - 4):
                if address + k + 4 + struct.unpack_from("<i", code, k)[0] in targets:
                    found += 1
        return found

    def load_config(self):
        """(Size field, security cookie RVA or None)."""
        rva, size = self.directory(10)
        if not rva:
            return 0, None
        declared = struct.unpack_from("<I", self.data, self.offset(rva))[0]
        cookie_field = 88 if self.wide else 60
        if declared < cookie_field + self.pointer:
            return declared, None
        cookie = self.word(rva + cookie_field)
        return declared, (cookie - self.image_base) if cookie else None

    def ex_dll_characteristics(self):
        rva, size = self.directory(6)
        for k in range(size // 28):
            kind, data_size, data_rva = struct.unpack_from("<12xIII", self.data, self.offset(rva + 28 * k))
            if kind == DEBUG_TYPE_EX_DLLCHARACTERISTICS and data_size >= 4:
                return struct.unpack_from("<I", self.data, self.offset(data_rva))[0]
        return 0

    def imported_functions(self):
        """(dll, function) of every named load-time and delay-loaded import."""
        found = []
        for directory, entry_size, name_field, table_field in ((1, 20, 12, 0), (13, 32, 4, 16)):
            rva = self.directory(directory)[0]
            while rva:
                entry = self.data[self.offset(rva):self.offset(rva) + entry_size]
                if not any(entry):
                    break
                dll = self.c_string(struct.unpack_from("<I", entry, name_field)[0]).lower()
                thunk = struct.unpack_from("<I", entry, table_field)[0]
                if not thunk and directory == 1:
                    thunk = struct.unpack_from("<I", entry, 16)[0]
                while thunk and self.word(thunk):
                    value = self.word(thunk)
                    if not value >> (63 if self.wide else 31):
                        found.append((dll, self.c_string(value + 2)))
                    thunk += self.pointer
                rva += entry_size
        return found


def rules(program, extra):
    """(rule, met, what was found) of program."""
    p = program
    yield ("ASLR (dynamic base, relocations)", p.dll_characteristics & DYNAMIC_BASE and p.directory(5)[1]
           and not p.characteristics & RELOCS_STRIPPED, f"DllCharacteristics {p.dll_characteristics:#06x}")
    yield "DEP (NX compatible)", p.dll_characteristics & NX_COMPAT, ""
    if p.wide:
        yield "high-entropy ASLR", p.dll_characteristics & HIGH_ENTROPY_VA, ""
    bad = [s[0] for s in p.sections if s[5] & MEM_WRITE and s[5] & (MEM_EXECUTE | MEM_SHARED)]
    yield "no writable and executable or shared section", not bad, ", ".join(bad)
    size, cookie = p.load_config()
    references = p.code_references(cookie) if cookie is not None else 0
    yield ("stack protection (guard is the loader's security cookie)",
           cookie is not None and p.word(cookie) == DEFAULT_COOKIE[p.pointer] and references > 0,
           f"load configuration {size} bytes, cookie {'none' if cookie is None else hex(cookie)}, "
           f"{references} code references")
    functions = p.imported_functions()
    early = [f"{d}!{f}" for d, f in functions if f.startswith("CryptAcquireContext")]
    yield "no guard drawn at start-up through the crypto API", not early, ", ".join(early)
    if not p.wide:
        yield "SafeSEH (no SEH)", p.dll_characteristics & NO_SEH, ""
    else:
        ex = p.ex_dll_characteristics()
        yield "CET shadow-stack compatible", ex & EX_DLLCHARACTERISTICS_CET_COMPAT, f"extended {ex:#x}"
    yield "terminal-server aware", p.dll_characteristics & TERMINAL_SERVER_AWARE, ""
    if "run from swap" in extra:
        both = NET_RUN_FROM_SWAP | REMOVABLE_RUN_FROM_SWAP
        yield "run from swap (network, removable)", p.characteristics & both == both, \
            f"Characteristics {p.characteristics:#06x}"
    imported = {f for _, f in functions if f in BANNED}
    banned = sorted(imported - set(RUNTIME_IMPORTS))
    runtime = [f"{f} by {RUNTIME_IMPORTS[f]}" for f in sorted(imported & set(RUNTIME_IMPORTS))]
    yield "no banned function imported", not banned, "; ".join(banned + [f"runtime: {r}" for r in runtime])


def main():
    build = pathlib.Path(sys.argv[1])
    failed = checked = 0
    for name, extra in PROGRAMS.items():
        program = Program(build / name)
        kind = "64-bit" if program.wide else "32-bit"
        for rule, met, found in rules(program, extra):
            failed += not met
            checked += 1
            print(f"hardening: {'ok  ' if met else 'FAIL'} {kind} {name}: {rule}" + (f" ({found})" if found else ""))
    if failed:
        print(f"hardening: {failed} of {checked} rules not met in {build}")
    else:
        print(f"hardening: all {checked} rules met in {build}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
