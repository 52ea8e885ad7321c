#!/usr/bin/env python3
"""Turns data/classes.tsv into the table of registered class names."""
import os

import arguments

GROUPS = ["registrationsA", "registrationsB", "expertInterfaces", "registrationsC", "registrationsE",
          "topography", "registrationsF"]


def main():
    args = arguments.read()
    rows = []
    with open(args.data, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, kind, group = line.split("\t")
            if kind not in ("concrete", "abstract") or group not in GROUPS:
                raise SystemExit(f"bad row: {line}")
            rows.append((name, kind == "abstract", GROUPS.index(group)))
    h = os.path.join(args.out_dir, args.name + ".h")
    cpp = os.path.join(args.out_dir, args.name + ".cpp")
    with open(h, "w", encoding="utf-8") as f:
        f.write("#pragma once\n// Generated from data/classes.tsv by tools/gen/classes.py.\n")
        f.write('#include "framework/pal/tTypes.h"\n\nnamespace nQVTNR100 {\n')
        f.write("enum class eRegistrationGroup : u8 {\n")
        for g in GROUPS:
            f.write(f"  {g},\n")
        # The names sit in one text, each entry holding its offset, so that the table needs no
        # relocation when the library loads.
        offsets, text = [], ""
        for name, _, _ in rows:
            offsets.append(len(text))
            text += name + "\\0"
        f.write("};\n")
        f.write("inline constexpr char kRegisteredClassText[] =\n")
        f.write("".join(f'    "{name}\\0"\n' for name, _, _ in rows) + "    ;\n")
        f.write("// A name in kRegisteredClassText, used as its const char*.\n"
                "struct tRegisteredClassText {\n  u16 offset;\n"
                "  constexpr operator const char*() const { return kRegisteredClassText + offset; }\n};\n"
                "struct tRegisteredClassName {\n  tRegisteredClassText name;\n  bool isAbstract;\n"
                "  eRegistrationGroup group;\n};\n")
        f.write(f"inline constexpr u32 kRegisteredClassCount = {len(rows)};\n")
        # In the header, so that the library can match its implementations to the names at compile
        # time.
        f.write("inline constexpr tRegisteredClassName kRegisteredClassNames[kRegisteredClassCount] = {\n")
        offset = 0
        for name, abstract, group in rows:
            f.write(f'    {{{{{offset}}}, {"true" if abstract else "false"}, eRegistrationGroup::{GROUPS[group]}}},\n')
            offset += len(name) + 1
        if offset > 0xFFFF:
            raise SystemExit("class names exceed 64 KB")
        f.write("};\n}\n")
    with open(cpp, "w", encoding="utf-8") as f:
        f.write(f'// Generated from data/classes.tsv by tools/gen/classes.py: the table is in {args.name}.h.\n')
        f.write(f'#include "{args.name}.h"\n')


if __name__ == "__main__":
    main()
