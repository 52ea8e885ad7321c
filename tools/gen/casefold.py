#!/usr/bin/env python3
"""Turns data/caseFolding.txt into the fold tables of the folded ranges.

The same data serves the library (kCaseFoldRanges) and the framework's own case-insensitive
comparison (kTravexCaseFoldRanges); the output name picks the namespace.
"""
import os

import arguments

NAMESPACES = {"kCaseFoldRanges": "nQVTNR100", "kTravexCaseFoldRanges": "nQVTVXS100"}


def fail(message):
    raise SystemExit(f"caseFolding data: {message}")


def read(path):
    ranges = []
    foldings = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            if line[0] == "range":
                if len(line) != 4:
                    fail(f"line {number}: range FIRST LAST UNITS")
                first, last, units = int(line[1], 16), int(line[2], 16), int(line[3])
                if not (0 <= first <= last <= 0xFFFF) or units not in (1, 2, 3):
                    fail(f"line {number}: bad range")
                if ranges and first <= ranges[-1][1]:
                    fail(f"line {number}: ranges must rise and not overlap")
                ranges.append((first, last, units))
                continue
            code = int(line[0], 16)
            units = [int(u, 16) for u in line[1:]]
            if not units or any(not (0 < u <= 0xFFFF) for u in units):
                fail(f"line {number}: a folding is one to three non-zero UTF-16 units")
            if code in foldings:
                fail(f"line {number}: {code:04X} folds twice")
            foldings[code] = units
    for code, units in foldings.items():
        owner = [r for r in ranges if r[0] <= code <= r[1]]
        if not owner:
            fail(f"{code:04X} lies outside every range")
        if len(units) > owner[0][2]:
            fail(f"{code:04X} folds to more units than its range holds")
    return ranges, foldings


def main():
    args = arguments.read()
    if args.name not in NAMESPACES:
        fail(f"no namespace for {args.name}")
    ns = NAMESPACES[args.name]
    ranges, foldings = read(args.data)
    note = "// Generated from data/caseFolding.txt by tools/gen/casefold.py.\n"
    with open(os.path.join(args.out_dir, args.name + ".h"), "w", encoding="utf-8") as f:
        f.write("#pragma once\n" + note)
        f.write('#include "framework/pal/tTypes.h"\n\n')
        f.write(f"namespace {ns} {{\n")
        f.write("// Code units first..last; each has unitsPerEntry entries: its folding, padded with 0.\n")
        f.write("struct tCaseFoldRange {\n  char16_t first;\n  char16_t last;\n  u32 unitsPerEntry;\n"
                "  const char16_t* entries;\n};\n")
        f.write(f"inline constexpr u32 {args.name}Count = {len(ranges)};\n")
        f.write(f"extern const tCaseFoldRange {args.name}[{args.name}Count];\n}}\n")
    with open(os.path.join(args.out_dir, args.name + ".cpp"), "w", encoding="utf-8") as f:
        f.write(note + f'#include "{args.name}.h"\n\n')
        f.write(f"namespace {ns} {{\nnamespace {{\n")
        for index, (first, last, units) in enumerate(ranges):
            f.write(f"const char16_t kEntries{index}[] = {{\n")
            for code in range(first, last + 1):
                folded = foldings.get(code, [code])
                folded = folded + [0] * (units - len(folded))
                f.write("    " + ", ".join(f"0x{u:04X}" for u in folded) + f",  // {code:04X}\n")
            f.write("};\n")
        f.write("}  // namespace\n\n")
        f.write(f"const tCaseFoldRange {args.name}[{args.name}Count] = {{\n")
        for index, (first, last, units) in enumerate(ranges):
            f.write(f"    {{0x{first:04X}, 0x{last:04X}, {units}, kEntries{index}}},\n")
        f.write(f"}};\n}}  // namespace {ns}\n")


if __name__ == "__main__":
    main()
