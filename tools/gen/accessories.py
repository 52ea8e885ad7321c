#!/usr/bin/env python3
"""Turns data/accessories/ into kAccessoryTables: the registered attribute range initializer classes
with their constant clause lists, kAccessoryDescriptorTable and the two KCM module tables.

The clause files are in the notation of data/capabilities/ and are read by capabilities.py's Slot;
the differences (only i32, f64 and wide-string clauses, a content may end its list early, the
positive ranges [1e-07, +inf]) are described in the header of data/accessories/initializers.tsv.
Ranges become shared constant descriptors through capabilities.py's Emitter. Unlike the capability
rows, a class's clauses are data: one array of clause records for all classes (classes with the same
list share it), walked by applyClauseList of qvtnru/support/attributeClauses.h; defaults, descriptors,
names and lists are indices into constant pools, so that nothing but the descriptors' own value
pointers needs a relocation.
"""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import capabilities  # noqa: E402  (the clause notation, its reader and the descriptor emitter)
from capabilities import DataError, parse_int, parse_range, parse_string, read_sections  # noqa: E402

# Clause files by stem, with their clause counts.
CLAUSE_FILES = {
    "terminalChannels": 4, "terminalSensors": 4, "kcm68Sensor": 9, "moduleChannels": 19, "moduleOutputs": 5,
    "thermocoupleSensor": 1, "thermistorSensor": 10, "rtdSensor": 2, "currentSensor": 3, "strainSensors": 3,
}
TABLE_FILES = ("initializers.tsv", "accessories.tsv", "modules.tsv", "classes.tsv")
CLAUSE_TYPES = ("i32", "f64", "wstring")
POSITIVE_MINIMUM = 1e-07
NO_DATA = "kNoAccessoryData"
ACCESSORY_COUNT = 37
MODULE_COUNT = 33
MODULE_RANGE_COUNT = 28
CLASS_NAME = re.compile(r"nQVTNX100::(?:[A-Za-z][A-Za-z0-9_]*::)*([A-Za-z][A-Za-z0-9_]*)$")


class ClauseFile(capabilities.Slot):
    may_end = True

    def __init__(self, stem, path):
        super().__init__(stem, stem, stem, CLAUSE_FILES[stem], path)

    def check(self, c):
        if c.type not in CLAUSE_TYPES:
            raise DataError(f"position {c.position}: {c.type} clauses are not held here ({', '.join(CLAUSE_TYPES)})")
        if c.via != "-":
            raise DataError(f"position {c.position}: via is - here")
        if is_open(c) and c.range.values[0] != POSITIVE_MINIMUM:
            raise DataError(f"position {c.position}: +inf only in [1e-07, +inf]")


def is_open(c):
    return c.range.kind == "continuous" and c.range.values[1] == float("inf")


# -- reading ---------------------------------------------------------------------------------------
def read_plain(path):
    """[(line number, cells)] of a table file without sections."""
    out = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                out.append((n, line.split("\t")))
    return out


def read_concrete_classes(path):
    names = set()
    for _, cells in read_plain(path):
        if len(cells) >= 2 and cells[1] == "concrete":
            names.add(cells[0])
    return names


def read_initializers(path, files, concrete):
    """[(full name, short name, clause file stem)] in file order."""
    out, seen = [], set()
    for n, cells in read_plain(path):
        where = f"initializers.tsv:{n}"
        if len(cells) != 2:
            raise DataError(f"{where}: 2 cells: class file")
        name, stem = cells
        m = CLASS_NAME.match(name)
        if not m:
            raise DataError(f"{where}: {name!r} is not a class name of nQVTNX100")
        if name not in concrete:
            raise DataError(f"{where}: {name} is not a concrete class of classes.tsv")
        if name in seen:
            raise DataError(f"{where}: {name} given twice")
        if stem not in files:
            raise DataError(f"{where}: no clause file {stem}")
        if m.group(1) not in files[stem].contents:
            raise DataError(f"{where}: {stem}.tsv has no [content {m.group(1)}]")
        seen.add(name)
        out.append((name, m.group(1), stem))
    for stem, f in files.items():
        unused = set(f.contents) - {short for _, short, s in out if s == stem}
        if unused:
            raise DataError(f"{stem}.tsv: no class takes [content {sorted(unused)[0]}]")
    return out


def quoted(text, where):
    try:
        return parse_string(text)
    except DataError as e:
        raise DataError(f"{where}: {e}") from None


def flag(text, where, name):
    if text not in ("0", "1"):
        raise DataError(f"{where}: {name} is 0 or 1")
    return int(text)


def read_accessories(path, initializers):
    rows, maps, lists = [], {}, {}
    for title, lines in read_sections(path):
        if title == "descriptors":
            for n, cells in lines:
                rows.append(accessory_row(f"accessories.tsv:{n}", cells))
        elif title.startswith("groundPinMap "):
            name = new_section(title, maps)
            pins = []
            for n, cells in lines:
                if len(cells) != 1:
                    raise DataError(f"accessories.tsv:{n}: comma-separated pins")
                pins += [parse_int(t.strip(), "i32") for t in cells[0].split(",")]
            if not pins:
                raise DataError(f"accessories.tsv: [groundPinMap {name}] is empty")
            maps[name] = pins
        elif title.startswith("channelARIs "):
            name = new_section(title, lists)
            entries = []
            for n, cells in lines:
                where = f"accessories.tsv:{n}"
                if len(cells) != 3:
                    raise DataError(f"{where}: 3 cells: channel channelARIClass sensorARIClass")
                channel, ari, sensor = (quoted(c, where) for c in cells)
                if (channel == "") != (not entries):
                    raise DataError(f"{where}: the first entry's channel is \"\", and no other's")
                check_initializer(ari, initializers, where)
                if sensor:
                    check_initializer(sensor, initializers, where)
                entries.append((channel, ari, sensor))
            if not entries:
                raise DataError(f"accessories.tsv: [channelARIs {name}] is empty")
            lists[name] = entries
        else:
            raise DataError(f"accessories.tsv: unknown section [{title}]")
    if len(rows) != ACCESSORY_COUNT:
        raise DataError(f"accessories.tsv: {len(rows)} rows, not {ACCESSORY_COUNT}")
    for kind, named, used in (("groundPinMap", maps, {r["map"] for r in rows}),
                              ("channelARIs", lists, {r["list"] for r in rows})):
        missing = used - set(named) - {None}
        if missing:
            raise DataError(f"accessories.tsv: no [{kind} {sorted(missing)[0]}]")
        unused = set(named) - used
        if unused:
            raise DataError(f"accessories.tsv: no row names [{kind} {sorted(unused)[0]}]")
    return rows, maps, lists


def new_section(title, seen):
    """The NAME of a [KIND NAME] section, which `seen` must not hold yet."""
    name = title.split(" ", 1)[1]
    if name in seen:
        raise DataError(f"accessories.tsv: [{title}] given twice")
    return name


def accessory_row(where, cells):
    if len(cells) != 9:
        raise DataError(f"{where}: 9 cells: productID model connectorKind hasConnectionInfo pinCount "
                        "groundPinMap hasAccessoryExpert channelOffset channelARIs")
    pid, model, kind, info, pins, pin_map, expert, offset, ari_list = cells
    if not re.fullmatch(r"0x[0-9A-F]{4}", pid):
        raise DataError(f"{where}: product ID {pid!r}: 0x and four upper-case hexadecimal digits")
    row = {"productID": int(pid, 16), "model": quoted(model, where), "connectorKind": parse_int(kind, "u32"),
           "hasConnectionInfo": flag(info, where, "hasConnectionInfo"), "pinCount": parse_int(pins, "u32"),
           "map": None if pin_map == "-" else pin_map, "hasAccessoryExpert": flag(expert, where, "hasAccessoryExpert"),
           "channelOffset": parse_int(offset, "u32"), "list": None if ari_list == "-" else ari_list}
    if row["connectorKind"] > 3:
        raise DataError(f"{where}: connector kinds are 0 to 3")
    if row["hasAccessoryExpert"] != (row["list"] is not None):
        raise DataError(f"{where}: a row has channel initializers exactly when it has an accessory expert")
    return row


def check_initializer(name, initializers, where):
    if name not in initializers:
        raise DataError(f"{where}: {name!r} is not a class of initializers.tsv")


def read_modules(path, initializers):
    modules, limits = [], []
    for title, lines in read_sections(path):
        if title == "modules":
            for n, cells in lines:
                where = f"modules.tsv:{n}"
                if len(cells) != 7:
                    raise DataError(f"{where}: 7 cells: type, then channel, channel and sensor initializer per row")
                names = [quoted(c, where) for c in cells[1:]]
                rows = [names[0:3], names[3:6]]
                for channel, ari, sensor in rows:
                    check_initializer(ari, initializers, where)
                    if sensor:
                        check_initializer(sensor, initializers, where)
                if not rows[0][0]:
                    raise DataError(f"{where}: row 0 names a channel")
                modules.append((parse_int(cells[0], "u32"), rows))
        elif title == "limits":
            for n, cells in lines:
                where = f"modules.tsv:{n}"
                if len(cells) != 5:
                    raise DataError(f"{where}: 5 cells: type, then attributes and interval per row")
                rows = []
                for ids, interval in (cells[1:3], cells[3:5]):
                    if (ids, interval) == ("-", "-"):
                        rows.append(None)
                        continue
                    r = parse_range(interval, "f64")
                    if r.kind != "continuous" or any(r.codes):
                        raise DataError(f"{where}: {interval!r}: an interval [min, max]")
                    attributes = [parse_int(t.strip(), "u32") for t in ids.split(",")]
                    if 0 in attributes:
                        raise DataError(f"{where}: attribute 0 ends a list")
                    rows.append([(a, r.values[0], r.values[1]) for a in attributes])
                limits.append((parse_int(cells[0], "u32"), rows))
        else:
            raise DataError(f"modules.tsv: unknown section [{title}]")
    types = [t for t, _ in modules]
    if len(set(types)) != len(types) or len(types) != MODULE_COUNT:
        raise DataError(f"modules.tsv: {MODULE_COUNT} module types, each once")
    limit_types = [t for t, _ in limits]
    if len(set(limit_types)) != len(limit_types) or len(limit_types) != MODULE_RANGE_COUNT:
        raise DataError(f"modules.tsv: {MODULE_RANGE_COUNT} limit entries, one per type at most")
    unknown = set(limit_types) - set(types)
    if unknown or 0xFFFFFFFF in types:
        raise DataError(f"modules.tsv: limits of a type without a module entry, or the end type")
    return modules, limits


# -- C++ -------------------------------------------------------------------------------------------
class Text:
    """The NUL-separated text pool; offsets fit 16 bits."""

    def __init__(self):
        self.items, self.at, self.size = [], {}, 0

    def offset(self, s):
        if s not in self.at:
            self.at[s] = self.size
            self.items.append(s)
            self.size += len(s) + 1
            if self.size >= 0xFFFF:
                raise DataError("the text pool outgrows 16-bit offsets")
        return f"{self.at[s]}u"


RANGE_KINDS = {("discrete", "i32"): "discreteI32", ("discrete", "f64"): "discreteF64",
               ("discrete", "wstring"): "discreteWide", ("continuous", "f64"): "continuousF64"}


class ClauseEmitter(capabilities.Emitter):
    def __init__(self):
        super().__init__("Accessory")
        self.records = []  # C++ initializers of the clause array
        self.list_at = {}  # clause list key -> first record
        self.open = []  # (owner short name, attribute, default, code)

    def pool(self, vtype, values):
        """The offset of the values in the flat pool: the first run equal to them, else appended."""
        key = [struct.pack("<d", v) if vtype == "f64" else v for v in values]
        flat = [struct.pack("<d", v) if vtype == "f64" else v for v in self.pools[vtype]]
        for at in range(len(flat) - len(key) + 1):
            if flat[at:at + len(key)] == key:
                return at
        self.pools[vtype].extend(values)
        return len(flat)

    def clause_list(self, owner, clauses):
        """The first record of the class's clauses (shared with an equal list)."""
        cells, notes = [], []
        for c in clauses:
            if c.type == "i32":
                value = f"{c.default & 0xFFFFFFFF}u"
            else:
                value = f"{self.pool(c.type, [c.default])}u"
            if c.range.kind is None:
                kind, index = "none", 0
            elif is_open(c):
                kind, index = "openF64", len(self.open)
                self.open.append((owner, c.attribute, c.default, c.range.codes[0]))
            else:
                kind = RANGE_KINDS[(c.range.kind, c.type)]
                index = self.descriptor_at(c)[1]
            cells.append(f"{{{c.attribute}u, eClauseType::{c.type}, eClauseRange::{kind}, {index}u, {value}}}")
            notes.append(f"{c.attribute} {capabilities.value_text(c.default, c.type)} {c.range.text(c.type)}")
        key = tuple(cells)  # a list with a positive range is its class's own: its index differs
        if key not in self.list_at:
            self.list_at[key] = len(self.records)
            self.records += [f"{cell},  // {owner} {note}" for cell, note in zip(cells, notes)]
        return self.list_at[key]


def generate(files, initializers, accessories, modules, name):
    em = ClauseEmitter()
    classes = []  # (full, short, stem, first, count)
    for full, short, stem in initializers:
        clauses = files[stem].resolve(short)
        classes.append((full, short, stem, em.clause_list(short, clauses), len(clauses)))

    text = Text()
    pins, pin_at = [], {}
    for map_name, values in accessories[1].items():
        pin_at[map_name] = len(pins)
        pins += values
    entries, list_at = [], {}
    for list_name, items in accessories[2].items():
        list_at[list_name] = len(entries)
        for channel, ari, sensor in items:
            entries.append(f"{{{text.offset(channel)}, {text.offset(ari)}, {text.offset(sensor)}}},")
        entries.append(f"{{{NO_DATA}, {NO_DATA}, {NO_DATA}}},  // end of {list_name}")
    descriptors = []
    for i, r in enumerate(accessories[0]):
        count = len(accessories[1][r["map"]]) if r["map"] else 0
        pin_map = f"{pin_at[r['map']]}u" if r["map"] else NO_DATA
        ari_list = f"{list_at[r['list']]}u" if r["list"] else NO_DATA
        descriptors.append(
            f"    {{0x{r['productID']:04X}u, {text.offset(r['model'])}, {r['connectorKind']}u, {r['hasConnectionInfo']}u, "
            f"{r['pinCount']}u, {pin_map}, {count}u, {r['hasAccessoryExpert']}u, {r['channelOffset']}u, {ari_list}}},"
            f"  // {i} {r['model']}")
    module_rows = []
    for t, rows in modules[0]:
        cells = ", ".join("{" + ", ".join(text.offset(s) for s in row) + "}" for row in rows)
        module_rows.append(f"    {{{t}u, {{{cells}}}}},")
    empty = text.offset("")
    module_rows.append(f"    {{kKCMModuleTypeEnd, {{{{{empty}, {empty}, {empty}}}, {{{empty}, {empty}, {empty}}}}}}},")
    limit_records, limit_at, range_rows = [], {}, []
    for t, rows in modules[1]:
        cells = []
        for row in rows:
            if row is None:
                cells.append(NO_DATA)
                continue
            key = tuple(row)
            if key not in limit_at:
                limit_at[key] = len(limit_records)
                limit_records += [f"{{{a}u, {capabilities.c_f64(lo)}, {capabilities.c_f64(hi)}}},  // {lo}, {hi}"
                                  for a, lo, hi in row] + ["{0u, 0.0, 0.0},"]
            cells.append(f"{limit_at[key]}u")
        range_rows.append(f"    {{{t}u, {{{', '.join(cells)}}}}},")
    range_rows.append(f"    {{kKCMModuleTypeEnd, {{{NO_DATA}, {NO_DATA}}}}},")

    header = [
        "#pragma once",
        "// Generated from data/accessories/ by tools/gen/accessories.py.",
        '#include "qvtnru/accessories/kKCMModuleTable.h"',
        '#include "qvtnru/accessories/tAttributeRangeInitializer.h"',
        '#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"',
        '#include "qvtnru/support/attributeClauses.h"',
        "",
        "namespace nQVTNX100 {",
    ]
    for full, short, *_ in classes:
        nested = full.split("::")[1:-1]
        line = f"QVTNX_ATTRIBUTE_RANGE_INITIALIZER({short}, {full})"
        header.append(" ".join([f"namespace {n} {{" for n in nested] + [line] + ["}"] * len(nested)))
    header += ["}  // namespace nQVTNX100", "",
               "// The registrations of the initializer classes, for the library's table of implementations.",
               "#define QVTNX_ATTRIBUTE_RANGE_INITIALIZER_CLASSES \\"]
    header += [f'  QVTNR_CONCRETE_CLASS("{full}", {full}),' + (" \\" if i + 1 < len(classes) else "")
               for i, (full, *_) in enumerate(classes)]
    header += [
        "",
        "namespace nQVTNR100 {",
        "// The clause records of every initializer (classes with equal lists share theirs) and their pools.",
        f"inline constexpr u32 kAccessoryClauseRecordCount = {len(em.records)};",
        "extern const tClauseData kAccessoryClauses[kAccessoryClauseRecordCount];",
        "extern const tClausePools kAccessoryClausePools;",
    ]
    header += em.range_declarations()
    header += ["", "// Each initializer's clauses, and the IDs and types of its file's clauses (a fixture's attributes),",
               "// for tests and the host program.", "namespace nAccessoryClauses {"]
    for stem, f in files.items():
        ident = stem[0].upper() + stem[1:]
        header.append(f"inline constexpr u32 k{ident}IDs[{f.count}] = {{" + ", ".join(f"{c.attribute}u" for c in f.clauses) + "};")
        header.append(f"inline constexpr eClauseType k{ident}Types[{f.count}] = {{"
                      + ", ".join(capabilities.ENUM_TYPE[c.type] for c in f.clauses) + "};")
    header += [
        "struct tInitializerClauses {",
        "  const char* name;   // the registered full class name",
        "  const char* file;   // the stem of its clause file in data/accessories/",
        "  tSlotClauses shape;  // its file's clauses",
        "  u32 first;          // its clauses: kAccessoryClauses[first, first + count)",
        "  u32 count;",
        "};",
        f"inline constexpr u32 kInitializerCount = {len(classes)};",
        "inline constexpr tInitializerClauses kInitializers[kInitializerCount] = {",
    ]
    for full, short, stem, first, count in classes:
        ident = stem[0].upper() + stem[1:]
        header.append(f'    {{"{full}", "{stem}", {{"{stem}", {files[stem].count}u, k{ident}IDs, k{ident}Types}}, '
                      f"{first}u, {count}u}},")
    header += [
        "};",
        "// The clauses with a positive range, in order: each uses the writable accessory range of its index",
        "// (kOpenUpperBounds after the board entries).",
        "struct tOpenRangeUse {",
        "  const char* owner;  // the initializer's short class name",
        "  u32 attributeID;",
        "  f64 defaultValue;",
        "  u32 code;",
        "};",
        f"inline constexpr u32 kOpenRangeUseCount = {len(em.open)};",
        "inline constexpr tOpenRangeUse kOpenRangeUses[kOpenRangeUseCount] = {",
    ]
    header += [f'    {{"{o}", {a}u, {capabilities.c_f64(d)}, {code}u}},' for o, a, d, code in em.open]
    header += ["};", "}  // namespace nAccessoryClauses", "}  // namespace nQVTNR100", ""]

    cpp = [
        "// Generated from data/accessories/ by tools/gen/accessories.py.",
        f'#include "{name}.h"',
        "",
        '#include "qvtnru/module/kOpenUpperBounds.h"',
        "",
        "namespace nQVTNR100 {",
        "namespace {",
    ]
    cpp += em.pool_definitions()
    cpp += [
        "const nQVMEL200::tContinuousRangeFlyweight<f64>* openAccessoryRange(u32 index) {",
        "  return kOpenUpperBounds[kBoardOpenUpperBoundCount + index].range;",
        "}",
        "}  // namespace",
        "",
    ]
    cpp += em.range_definitions()
    cpp += ["", "constexpr tClauseData kAccessoryClauses[kAccessoryClauseRecordCount] = {"]
    cpp += [f"    {r}" for r in em.records]
    pools = ["kAccessoryF64Values" if em.pools["f64"] else "nullptr",
             "kAccessoryWideValues" if em.pools["wstring"] else "nullptr"]
    pools += [em.name(a) for a in ("kDiscreteI32Ranges", "kDiscreteF64Ranges", "kDiscreteWideRanges", "kContinuousF64Ranges")]
    cpp += ["};", f"constexpr tClausePools kAccessoryClausePools = {{{', '.join(pools)}, &openAccessoryRange}};",
            "}  // namespace nQVTNR100", "", "namespace nQVTNX100 {"]
    for full, short, stem, first, count in classes:
        qualified = "::".join(full.split("::")[1:])
        cpp += [f"void {qualified}::initialize(nQVMEL200::iAttributeProvider* provider, nQVMDBG100::tStatus2& status) {{",
                f"  nQVTNR100::applyClauseList(nQVTNR100::kAccessoryClausePools, nQVTNR100::kAccessoryClauses + {first}, "
                f"{count}u, provider, status);",
                "}"]
    cpp += ["", "const char16_t kAccessoryText[] ="]
    cpp += [f'    u"{s}\\0"' for s in text.items]
    cpp[-1] += ";"
    cpp += ["constexpr i32 kAccessoryGroundPins[] = {" + ", ".join(str(p) for p in pins) + "};",
            "constexpr tAccessoryChannelARIEntry kAccessoryChannelARIEntries[] = {"]
    cpp += [f"    {e}" for e in entries]
    cpp += ["};", "constexpr tAccessoryDescriptor kAccessoryDescriptorTable[kAccessoryDescriptorCount] = {"]
    cpp += descriptors
    cpp += ["};", "constexpr tKCMModuleEntry kKCMModuleTable[kKCMModuleCount + 1] = {"]
    cpp += module_rows
    cpp += ["};", "constexpr tKCMAttributeLimit kKCMAttributeLimits[] = {"]
    cpp += [f"    {r}" for r in limit_records]
    cpp += ["};", "constexpr tKCMModuleRangeEntry kKCMModuleRangeTable[kKCMModuleRangeCount + 1] = {"]
    cpp += range_rows
    cpp += ["};", "}  // namespace nQVTNX100", ""]
    return "\n".join(header), "\n".join(cpp)


def build(by_name, name):
    files = {stem: ClauseFile(stem, by_name[f"{stem}.tsv"]) for stem in CLAUSE_FILES}
    initializers = read_initializers(by_name["initializers.tsv"], files, read_concrete_classes(by_name["classes.tsv"]))
    names = {full for full, _, _ in initializers}
    accessories = read_accessories(by_name["accessories.tsv"], names)
    modules = read_modules(by_name["modules.tsv"], names)
    return generate(files, initializers, accessories, modules, name)


def main():
    expected = list(TABLE_FILES) + [f"{stem}.tsv" for stem in CLAUSE_FILES]
    capabilities.generator_main("accessories.py", "data/accessories/*.tsv and data/classes.tsv", expected, build)


if __name__ == "__main__":
    main()
