#!/usr/bin/env python3
"""Turns data/topographies/ into the routing topographies' images.

Each data file describes one image (data/topographies/README.md gives the format). The script builds
the inflated image byte for byte, checks it against the file's expect line, and writes either the
library's tables (--name kTopographyImages: the compressed images, both sizes, the code tables and the
terminal-set names) or the tests' view of the data (--name kTopographyExpectations).
"""
import argparse
import copy
import os
import struct
import zlib

# The images in the order of the library's topography classes.
CLASSES = ["nNoSYNKTarnSeries::tTopography", "nNoSYNKWithOBRTarnSeries::tTopography",
           "nPCITarnSeries::tTopography", "nPXITarnSeries::tTopography"]
PLACEHOLDER_SET = "MRUThisIsNotATerminalSet"
DEFAULT_FLAGS = 23
# Board part: the resource code whose table index the terminal gets (None: resource 0), set mask.
PARTS = {"AI": (1, 1), "AO": (2, 2), "CTR0": (3, 8), "CTR1": (4, 16), "ATC": (None, 4), "paired": (None, 24),
         "board": (None, -1)}
FIELDS = {"flags", "resource", "bus", "line", "mask"}


class DataError(Exception):
    pass


def number(text):
    return int(text, 0)


class Terminal:
    def __init__(self, name, part, fields, aliases):
        self.name, self.part, self.fields, self.aliases = name, part, fields, aliases


class Selector:
    def __init__(self, group, extra, destination, inputs):
        self.group, self.extra, self.destination, self.inputs = group, extra, destination, inputs


class Image:
    def __init__(self):
        self.cls = None
        self.version = None
        self.codes = []
        self.sets = []
        self.defines = {}
        self.terminals = []
        self.selectors = []
        self.front = 0  # front selectors placed so far by this file
        self.buslines = []
        self.buses = []
        self.expect = {}

    def index(self, name):
        for i, t in enumerate(self.terminals):
            if t.name == name:
                return i
        raise DataError(f"no terminal {name}")


def parse_terminal(tokens):
    if len(tokens) < 2:
        raise DataError("terminal NAME PART ...")
    name, part = tokens[0], tokens[1]
    if part not in PARTS:
        raise DataError(f"unknown part {part}")
    fields, aliases = {}, []
    for t in tokens[2:]:
        if "=" in t:
            key, value = t.split("=", 1)
            if key not in FIELDS:
                raise DataError(f"unknown field {key}")
            fields[key] = value
        else:
            aliases.append(t)
    return Terminal(name, part, fields, aliases)


def parse_selector(image, tokens):
    if len(tokens) < 4:
        raise DataError("selector GROUP [extra] DESTINATION <- INPUT...")
    group = number(tokens[0])
    rest = tokens[1:]
    extra = rest[0] == "extra"
    if extra:
        rest = rest[1:]
    if len(rest) < 3 or rest[1] != "<-":
        raise DataError("selector GROUP [extra] DESTINATION <- INPUT...")
    inputs = []
    for t in rest[2:]:
        inverted = t.startswith("~")
        name = t[1:] if inverted else t
        if name.startswith("$"):
            if name[1:] not in image.defines:
                raise DataError(f"no definition {name}")
            if inverted:
                raise DataError("a definition cannot be inverted")
            inputs.extend((n, False) for n in image.defines[name[1:]])
        else:
            inputs.append((name, inverted))
    return Selector(group, extra, rest[0], inputs)


def load(path):
    image = Image()
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for number_, raw in enumerate(lines, 1):
        tokens = raw.split("#", 1)[0].split()
        if not tokens:
            continue
        word, args = tokens[0], tokens[1:]
        try:
            if word == "base":
                if image.terminals or image.selectors:
                    raise DataError("base comes before terminals and selectors")
                cls = image.cls
                image = copy.deepcopy(load(os.path.join(os.path.dirname(path), args[0])))
                image.cls, image.expect, image.front = cls, {}, 0
            elif word == "image":
                image.cls = args[0]
            elif word == "version":
                image.version = number(args[0])
            elif word == "codes":
                image.codes = [number(a) for a in args]
            elif word == "sets":
                image.sets = [PLACEHOLDER_SET if a == "-" else a for a in args]
            elif word == "define":
                image.defines[args[0]] = args[1:]
            elif word == "terminal":
                image.terminals.append(parse_terminal(args))
            elif word == "insert":
                if len(args) < 2 or args[1] != "terminal":
                    raise DataError("insert ANCHOR terminal ...")
                image.terminals.insert(image.index(args[0]) + 1, parse_terminal(args[2:]))
            elif word == "replace":
                if len(args) < 3 or args[2] != "terminal":
                    raise DataError("replace OLD ANCHOR terminal ...")
                del image.terminals[image.index(args[0])]
                image.terminals.insert(image.index(args[1]) + 1, parse_terminal(args[3:]))
            elif word == "alias":
                image.terminals[image.index(args[0])].aliases.extend(args[1:])
            elif word == "set":
                t = image.terminals[image.index(args[0])]
                t.fields.update(parse_terminal([t.name, t.part] + args[1:]).fields)
            elif word == "selector":
                image.selectors.append(parse_selector(image, args))
            elif word == "groupshift":
                for s in image.selectors:
                    s.group += number(args[0])
            elif word == "front":
                if not args or args[0] != "selector":
                    raise DataError("front selector ...")
                image.selectors.insert(image.front, parse_selector(image, args[1:]))
                image.front += 1
            elif word == "buslines":
                image.buslines = args
            elif word == "bus":
                image.buses.append((args[0], number(args[1]), number(args[2])))
            elif word == "expect":
                image.expect = dict(a.split("=", 1) for a in args)
            else:
                raise DataError(f"unknown line {word}")
        except (DataError, ValueError, IndexError) as e:
            raise SystemExit(f"{path}:{number_}: {e}")
    return image


def ascii_lower(name):
    return name.encode("ascii").lower()


class Built:
    """The inflated image and what the tests compare with it."""

    def __init__(self, image, path):
        self.image = image
        self.path = path
        self.build()

    def fail(self, message):
        raise SystemExit(f"{self.path}: {message}")

    def build(self):
        img = self.image
        if img.cls not in CLASSES:
            self.fail(f"unknown class {img.cls}")
        if img.version not in (3, 4):
            self.fail("version 3 or 4")
        if len(img.sets) != len(img.codes):
            self.fail("the set-name table is as long as the code table")
        ids = {}
        names = []
        for i, t in enumerate(img.terminals, 1):
            for n in [t.name] + t.aliases:
                key = ascii_lower(n)
                if key in ids:
                    self.fail(f"name {n} twice")
                ids[key] = i
                names.append((key, n, i))
        names.sort()
        self.names = names
        position = {n: k for k, (_, n, _) in enumerate(names)}

        def terminal_id(name):
            key = ascii_lower(name)
            if key not in ids:
                self.fail(f"no terminal named {name}")
            return ids[key]

        self.records = []
        for i, t in enumerate(img.terminals, 1):
            code, mask = PARTS[t.part]
            resource = 0 if code is None else img.codes.index(code)
            kind, subkind = (number(v) for v in t.fields.get("bus", "1,2").split(","))
            record = (number(t.fields.get("flags", str(DEFAULT_FLAGS))), number(t.fields.get("resource", str(resource))),
                      position[t.name], kind, subkind, number(t.fields.get("line", "-1")),
                      number(t.fields.get("mask", str(mask))))
            if max(record[1], kind, subkind) >= len(img.codes):
                self.fail(f"{t.name}: code-table index out of range")
            self.records.append(record)

        self.selectors = []
        destinations = set()
        for s in img.selectors:
            dest = terminal_id(s.destination)
            if dest in destinations:
                self.fail(f"two selectors drive {s.destination}")
            destinations.add(dest)
            self.selectors.append((dest, [(terminal_id(n), inv) for n, inv in s.inputs], s.extra, s.group))
        groups = [s[3] for s in self.selectors]
        if groups != sorted(groups) or sorted(set(groups)) != list(range(img.version)):
            self.fail("selectors are stored group by group, one group per version step")
        self.group_starts = [groups.index(g) for g in range(img.version)]

        self.edges = []  # (source, destination, selector)
        for k, (dest, inputs, _, _) in enumerate(self.selectors):
            seen = set()
            for source, _ in inputs:
                if source not in seen:
                    seen.add(source)
                    self.edges.append((source, dest, k))

        self.buslines = [(terminal_id(n), self.records[terminal_id(n) - 1][5]) for n in img.buslines]
        for name, first, count in img.buses:
            if first + count > len(self.buslines):
                self.fail(f"bus {name} beyond the bus lines")
        self.data = self.pack()
        self.check()

    def pack(self):
        out = bytearray()

        def u32(v):
            out.extend(struct.pack("<I", v & 0xFFFFFFFF))

        def u16(v):
            out.extend(struct.pack("<H", v))

        img = self.image
        u32(img.version)
        for g in self.group_starts:
            u32(g)
        u32(len(self.names))
        for _, name, terminal in self.names:
            u32(len(name))
            out.extend(name.encode("ascii"))
            u32(terminal)
        limit = len(self.records) + 1
        u32(limit)
        for record in self.records:
            for v in record:
                u32(v)
        for by_source in (True, False):
            ordered = sorted(self.edges, key=(lambda e: e[0]) if by_source else (lambda e: e[1]))
            u32(3 * len(ordered))
            for source, dest, k in ordered:
                u16(dest if by_source else source)
                u16(dest + 1)
                u16(k)
            u32(limit)
            for terminal in range(limit):
                at = [n for n, e in enumerate(ordered) if (e[0] if by_source else e[1]) == terminal]
                u16(len(at))
                if at:
                    u32(3 * at[0])
        u32(len(self.selectors))
        for _, inputs, _, _ in self.selectors:
            u32(len(inputs))
            for source, inverted in inputs:
                u32(source)
                out.append(1 if inverted else 0)
        first = 0
        for k, (dest, inputs, extra, group) in enumerate(self.selectors):
            u32(k)
            u32(group)
            u32(dest)
            out.append(1 if extra else 0)
            if extra:
                u32(k)
            u32(len(inputs))
            u32(first)
            first += len(inputs)
        u32(len(self.buslines))
        for terminal, line in self.buslines:
            u32(terminal)
            u32(line)
        if self.buslines:
            u32(len(img.buses))
            for name, first_line, count in img.buses:
                u32(len(name))
                out.extend(name.encode("ascii"))
                u32(first_line)
                u32(count)
        u32(0)
        out.append(1)
        return bytes(out)

    def check(self):
        e = self.image.expect
        found = {"terminals": str(len(self.records)), "names": str(len(self.names)),
                 "selectors": str(len(self.selectors)), "edges": str(len(self.edges)),
                 "pool": str(3 * len(self.edges)), "groups": ",".join(str(g) for g in self.group_starts),
                 "buslines": str(len(self.buslines)), "inflated": str(len(self.data))}
        if set(e) != set(found):
            self.fail(f"expect gives {sorted(found)}")
        for key, value in found.items():
            if e[key] != value:
                self.fail(f"{key} is {value}, expected {e[key]}")


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_images(out_dir, name, built):
    header = os.path.join(out_dir, name + ".h")
    source = os.path.join(out_dir, name + ".cpp")
    images = [zlib.compress(b.data, 9) for b in built]
    with open(header, "w", encoding="utf-8") as f:
        f.write("#pragma once\n// Generated from data/topographies/ by tools/gen/topographies.py.\n")
        f.write('#include "framework/pal/tTypes.h"\n\nnamespace nQVTNX100 {\n')
        f.write("// One topography: its compressed image, the code table and the terminal-set names, as offsets\n"
                "// into the arrays below (no pointers, so nothing to relocate at load).\n")
        f.write("struct tTopographyImage {\n  u32 imageOffset;\n  u32 imageSize;\n  u32 inflatedSize;\n"
                "  u32 codeOffset;\n  u32 codeCount;  // also the number of terminal-set names\n"
                "  u32 setNameOffset;  // the first name; each ends with a NUL, the next follows\n};\n")
        f.write(f"inline constexpr u32 kTopographyImageCount = {len(built)};\n")
        f.write(f"inline constexpr u32 kMaxTopographyCodes = {max(len(b.image.codes) for b in built)};\n")
        f.write("// In the order of the topography classes: NoSYNK, NoSYNK with OBR, PCI, PXI.\n")
        f.write("extern const tTopographyImage kTopographyImages[kTopographyImageCount];\n")
        f.write("extern const u8 kTopographyImageBytes[];\nextern const u32 kTopographyCodes[];\n"
                "extern const char kTopographySetNames[];\n}  // namespace nQVTNX100\n")
    with open(source, "w", encoding="utf-8") as f:
        f.write(f'// Generated from data/topographies/ by tools/gen/topographies.py.\n#include "{name}.h"\n\n')
        f.write("namespace nQVTNX100 {\n")
        image_at = code_at = name_at = 0
        f.write("const tTopographyImage kTopographyImages[kTopographyImageCount] = {\n")
        for b, z in zip(built, images):
            f.write(f"    {{{image_at}, {len(z)}, {len(b.data)}, {code_at}, {len(b.image.codes)}, {name_at}}},"
                    f"  // {b.image.cls}\n")
            image_at += len(z)
            code_at += len(b.image.codes)
            name_at += sum(len(s) + 1 for s in b.image.sets)
        f.write("};\n\nconst u8 kTopographyImageBytes[] = {\n")
        blob = b"".join(images)
        for i in range(0, len(blob), 24):
            f.write("    " + ", ".join(f"0x{v:02X}" for v in blob[i:i + 24]) + ",\n")
        f.write("};\n\nconst u32 kTopographyCodes[] = {\n")
        for b in built:
            f.write("    " + ", ".join(f"0x{v:08X}" for v in b.image.codes) + ",\n")
        f.write("};\n\nconst char kTopographySetNames[] =\n")
        for b in built:
            f.write("    " + " ".join(c_string(s + "\0").replace("\0", "\\0") for s in b.image.sets) + "\n")
        f.write("    ;\n}  // namespace nQVTNX100\n")


def write_expectations(out_dir, name, built):
    header = os.path.join(out_dir, name + ".h")
    source = os.path.join(out_dir, name + ".cpp")
    with open(header, "w", encoding="utf-8") as f:
        f.write("#pragma once\n// Generated from data/topographies/ by tools/gen/topographies.py: the data of each\n"
                "// topography as the tests compare it with the decompressed image.\n")
        f.write('#include <string>\n#include <vector>\n\n#include "framework/pal/tTypes.h"\n\n')
        f.write("namespace nTopographyData {\n")
        f.write("struct tTerminal {\n  u32 id;\n  std::vector<std::string> names;  // canonical name first\n"
                "  u32 flags, resource, busKind, busSubkind;\n  i32 line, setMask;\n};\n")
        f.write("struct tInput {\n  u32 source;\n  bool inverted;\n};\n")
        f.write("struct tSelector {\n  u32 destination;\n  std::vector<tInput> inputs;\n  bool hasExtra;\n  u32 group;\n};\n")
        f.write("struct tBusLine {\n  u32 terminal, line;\n};\n")
        f.write("struct tBus {\n  std::string name;\n  u32 firstLine, lineCount;\n};\n")
        f.write("struct tTopography {\n  std::string className;\n  u32 version;\n  std::vector<u32> groupStarts;\n"
                "  std::vector<tTerminal> terminals;  // in id order, from 1\n  std::vector<tSelector> selectors;\n"
                "  std::vector<tBusLine> busLines;\n  std::vector<tBus> buses;\n  std::vector<u32> codes;\n"
                "  std::vector<std::string> setNames;\n  u32 nameCount, edgeCount, inflatedSize;\n};\n")
        f.write("// In the order of the topography classes.\nextern const std::vector<tTopography> kTopographies;\n")
        f.write("}  // namespace nTopographyData\n")
    with open(source, "w", encoding="utf-8") as f:
        f.write(f'// Generated from data/topographies/ by tools/gen/topographies.py.\n#include "{name}.h"\n\n')
        f.write("namespace nTopographyData {\nconst std::vector<tTopography> kTopographies = {\n")
        for b in built:
            img = b.image
            f.write(f"    {{{c_string(img.cls)}, {img.version}, {{{', '.join(map(str, b.group_starts))}}},\n     {{\n")
            for i, (t, r) in enumerate(zip(img.terminals, b.records), 1):
                names = ", ".join(c_string(n) for n in [t.name] + t.aliases)
                f.write(f"         {{{i}, {{{names}}}, {r[0]}, {r[1]}, {r[3]}, {r[4]}, {r[5]}, {r[6]}}},\n")
            f.write("     },\n     {\n")
            for dest, inputs, extra, group in b.selectors:
                ins = ", ".join(f"{{{s}, {'true' if inv else 'false'}}}" for s, inv in inputs)
                f.write(f"         {{{dest}, {{{ins}}}, {'true' if extra else 'false'}, {group}}},\n")
            f.write("     },\n")
            f.write("     {" + ", ".join(f"{{{t}, {line}}}" for t, line in b.buslines) + "},\n")
            f.write("     {" + ", ".join(f"{{{c_string(n)}, {first}, {count}}}" for n, first, count in img.buses) + "},\n")
            f.write("     {" + ", ".join(f"0x{v:X}" for v in img.codes) + "},\n")
            f.write("     {" + ", ".join(c_string(s) for s in img.sets) + "},\n")
            f.write(f"     {len(b.names)}, {len(b.edges)}, {len(b.data)}}},\n")
        f.write("};\n}  // namespace nTopographyData\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("--name", required=True)
    ap.add_argument("data", nargs="+")
    args = ap.parse_args()
    built = {}
    for path in args.data:
        b = Built(load(path), path)
        if b.image.cls in built:
            raise SystemExit(f"{path}: a second image of {b.image.cls}")
        built[b.image.cls] = b
    missing = [c for c in CLASSES if c not in built]
    if missing:
        raise SystemExit(f"no image of {', '.join(missing)}")
    ordered = [built[c] for c in CLASSES]
    if args.name == "kTopographyImages":
        write_images(args.out_dir, args.name, ordered)
    elif args.name == "kTopographyExpectations":
        write_expectations(args.out_dir, args.name, ordered)
    else:
        raise SystemExit(f"nothing to write for {args.name}")


if __name__ == "__main__":
    main()
