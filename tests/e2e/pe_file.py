"""A reader of the parts of a Windows program file that tests look at: its
import tables, its resources and its version resource. 32-bit and 64-bit."""
import pathlib
import struct


class PeFile:
    def __init__(self, path):
        self.data = pathlib.Path(path).read_bytes()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        self.machine, self.section_count = struct.unpack_from("<HH", self.data, pe + 4)
        optional_size = struct.unpack_from("<H", self.data, pe + 20)[0]
        # The data directories follow 96 bytes of a PE32 optional header, 112 of a PE32+ one.
        magic = struct.unpack_from("<H", self.data, pe + 24)[0]
        self.directories = pe + 24 + {0x10B: 96, 0x20B: 112}[magic]
        self.section_table = pe + 24 + optional_size

    def directory(self, index):
        """(address, size) of data directory index."""
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset(self, rva):
        for k in range(self.section_count):
            size, address, _, raw = struct.unpack_from("<4I", self.data, self.section_table + 40 * k + 8)
            if address <= rva < address + size:
                return rva - address + raw
        raise AssertionError(f"RVA {rva:#x} is in no section")

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode()

    def imported_dll_names(self):
        """(load-time imports, delay-loaded imports), lower case."""
        def names(directory, entry_size, name_field):
            rva = self.directory(directory)[0]
            found = []
            while rva:
                entry = self.data[self.offset(rva):self.offset(rva) + entry_size]
                if not any(entry):
                    break
                found.append(self.c_string(struct.unpack_from("<I", entry, name_field)[0]).lower())
                rva += entry_size
            return found
        return names(1, 20, 12), names(13, 32, 4)

    def resource(self, kind, name):
        """The bytes of resource (kind, name) in its first language; kind and
        name are numbers or strings (case as stored)."""
        start, size = self.resource_span(kind, name)
        return self.data[start:start + size]

    def resource_span(self, kind, name):
        """(file offset, size) of resource (kind, name) in its first language."""
        base = self.offset(self.directory(2)[0])

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for k in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * k)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        def child(table, key):
            for found, target in entries(table):
                if found == key:
                    return target
            raise KeyError(f"no resource {kind}/{name}")

        level = child(child(0, kind) & 0x7FFFFFFF, name) & 0x7FFFFFFF
        leaf = next(entries(level))[1]
        address, size = struct.unpack_from("<II", self.data, base + leaf)
        return self.offset(address), size

    def version(self):
        """The file version of the version resource (four numbers) and its
        string values by name."""
        block = self.resource(16, 1)
        _, fixed, children = _version_node(block, 0)
        ms, ls = struct.unpack_from("<II", fixed, 8)
        numbers = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        strings = {}
        for key, _, tables in children:
            if key == "StringFileInfo":
                for _, _, pairs in tables:
                    strings.update((name, value) for name, value, _ in pairs)
        return numbers, strings


def _version_node(block, at):
    """(key, value, children) of the version resource node at offset at: a
    length, a value length (characters for text, bytes otherwise), a type, the
    key, then the value and the children, each on a 4-byte boundary."""
    length, value_length, is_text = struct.unpack_from("<HHH", block, at)
    key_end = at + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = 2 * value_length if is_text else value_length
    value = block[value_at:value_at + value_size]
    if is_text:
        value = value.decode("utf-16-le").rstrip("\0")
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < at + length:
        children.append(_version_node(block, child))
        child = (child + struct.unpack_from("<H", block, child)[0] + 3) & ~3
    return key, value, children
