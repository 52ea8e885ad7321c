#!/usr/bin/env python3
"""Turns data/attributes.tsv into the setup layer's table of attribute names and units."""
import os

import arguments


def main():
    args = arguments.read()
    rows = {}
    with open(args.data, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3 or not fields[0].isdigit() or not fields[1] or '"' in line or "\\" in line:
                raise SystemExit(f"{args.data}:{number}: bad row: {line}")
            key = int(fields[0])
            if key in rows:
                raise SystemExit(f"{args.data}:{number}: attribute {key} named twice")
            rows[key] = (fields[1], "" if fields[2] == "-" else fields[2])
    name = args.name
    with open(os.path.join(args.out_dir, name + ".h"), "w", encoding="utf-8") as f:
        f.write("#pragma once\n// Generated from data/attributes.tsv by tools/gen/attributes.py.\n")
        f.write('#include "framework/pal/tTypes.h"\n\nnamespace nQVMHST100 {\n')
        f.write("struct tAttributeName {\n  u32 id;\n  const char* name;\n  const char* unit;  // \"\" for none\n};\n")
        f.write(f"inline constexpr u32 {name}Count = {len(rows)};\n")
        f.write(f"// In order of the ID.\nextern const tAttributeName {name}[{name}Count];\n}}\n")
    with open(os.path.join(args.out_dir, name + ".cpp"), "w", encoding="utf-8") as f:
        f.write("// Generated from data/attributes.tsv by tools/gen/attributes.py.\n")
        f.write(f'#include "{name}.h"\n\nnamespace nQVMHST100 {{\nconst tAttributeName {name}[{name}Count] = {{\n')
        for key in sorted(rows):
            label, unit = rows[key]
            f.write(f'    {{{key}, "{label}", "{unit}"}},\n')
        f.write("};\n}\n")


if __name__ == "__main__":
    main()
