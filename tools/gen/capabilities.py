#!/usr/bin/env python3
"""Turns data/capabilities/ into the capability tables' C++: kBoardRangeInitializerTable (per board
the six slot initializers), kTerminalRangeInitializerTable (the seven analog-input terminal kinds),
the static range descriptors and, for tests and the host program, each slot's attribute IDs and
types.

The notation of the data files is described in the header of data/capabilities/rows.tsv. Every text
is parsed and written back in canonical form; a cell that does not read back unchanged is refused,
so the data keeps one notation.

Each distinct content of a slot becomes one straight-line function: one provider look-up per clause
and one range-factory call per ranged clause, through qvtnru/support/attributeClauses.h. Rows that
name the same content share its function, except that a content with the open-ended range of 6124
takes the row's own descriptor (boardBridgeRange) from a small function per row.

The file kinds are fixed below (SLOTS, TERMINAL); another set of initializers in the same notation
(a clause file with its contents, and a table naming contents) reuses Slot, parse_range and Emitter
and adds its own table to generate().
"""
import argparse
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402  (the catalogue's readers: boards.tsv and channels.ini)

# (file stem, table field, host-program name, clause count)
SLOTS = [
    ("aiDevice", "aiDeviceRanges", "ai-device", 13),
    ("aiTiming", "aiTimingRanges", "ai-timing", 81),
    ("aiChannel", "aiChannelRanges", "ai-channel", 42),
    ("aoDevice", "aoDeviceRanges", "ao-device", 5),
    ("aoTiming", "aoTimingRanges", "ao-timing", 50),
    ("aoChannel", "aoChannelRanges", "ao-channel", 25),
]
AO_SLOTS = {"aoDevice", "aoTiming", "aoChannel"}
TERMINAL = ("terminalKinds", "aiTerminalKindRanges", "ai-terminal-kind", 8)
TERMINAL_KIND_COUNT = 7
BOARD_COUNT = catalogue.BOARD_COUNT

TYPES = ("i32", "u32", "u64", "f64", "wstring", "list")
ENUM_TYPE = {"i32": "eClauseType::i32", "u32": "eClauseType::u32", "u64": "eClauseType::u64",
             "f64": "eClauseType::f64", "wstring": "eClauseType::wstring", "list": "eClauseType::list"}
INT_LIMITS = {"i32": (-2**31, 2**31 - 1), "u32": (0, 2**32 - 1), "u64": (0, 2**64 - 1)}
DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min
WORDS = {"-max": -DBL_MAX, "+max": DBL_MAX, "minpos": DBL_MIN, "+inf": float("inf")}

# The open-ended range: only on this attribute of this slot, and only as this range.
OPEN_SLOT, OPEN_ATTRIBUTE, OPEN_RANGE = "aiChannel", 6124, "[1e-07, +inf]"

# Descriptor kinds: (C++ element type, array name) by (discrete?, value type).
DISCRETE = {"i32": ("i32", "kDiscreteI32Ranges"), "u32": ("u32", "kDiscreteU32Ranges"),
            "f64": ("f64", "kDiscreteF64Ranges"), "wstring": ("const char16_t*", "kDiscreteWideRanges")}
CONTINUOUS = {"u32": ("u32", "kContinuousU32Ranges"), "u64": ("u64", "kContinuousU64Ranges"),
              "f64": ("f64", "kContinuousF64Ranges")}
RANGE_ARRAYS = [DISCRETE["i32"], DISCRETE["u32"], DISCRETE["f64"], DISCRETE["wstring"],
                CONTINUOUS["u32"], CONTINUOUS["u64"], CONTINUOUS["f64"]]

# via -> (types it takes, range kinds it takes: None, "discrete", "continuous")
HELPERS = {
    "initU32Attribute": ({"u32"}, {None}),
    "initU64Attribute": ({"u64"}, {None}),
    "initStringAttribute": ({"wstring"}, {None}),
    "initStringListAttribute": ({"list"}, {None}),
    "initU32ContinuousAttribute": ({"u32"}, {"continuous"}),
    "initF64ContinuousAttribute": ({"f64"}, {"continuous"}),
    "initI32DiscreteAttribute": ({"i32"}, {"discrete"}),
    "initU32DiscreteAttribute": ({"u32"}, {"discrete"}),
    "setDefaultPFI0": ({"wstring"}, {None, "discrete"}),
}
PFI0 = "PFI0"
NAME = re.compile(r"[A-Za-z][A-Za-z0-9_]*$")


class DataError(Exception):
    pass


# -- values ----------------------------------------------------------------------------------------
def parse_int(text, kind):
    if not re.fullmatch(r"-?(0|[1-9][0-9]*)", text) or text == "-0":
        raise DataError(f"{text!r} is not a decimal {kind}")
    v = int(text)
    lo, hi = INT_LIMITS[kind]
    if not lo <= v <= hi:
        raise DataError(f"{text} does not fit {kind}")
    return v


def f64_text(v):
    for word, w in WORDS.items():
        if v == w:
            return word
    return repr(v)


def parse_f64(text, in_range):
    """A double in its shortest form; the bound words only in ranges."""
    if text in WORDS:
        if not in_range:
            raise DataError(f"{text} is a range bound, not a default")
        return WORDS[text]
    try:
        v = float(text)
    except ValueError:
        raise DataError(f"{text!r} is not a double") from None
    if v != v or v in (float("inf"), float("-inf")) or repr(v) != text:
        raise DataError(f"{text!r} is not a double in its shortest form (write {repr(v)})")
    if in_range and v in WORDS.values():
        raise DataError(f"write {f64_text(v)} for {text}")
    return v


def parse_string(text):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise DataError(f"{text!r} is not a quoted string")
    body = text[1:-1]
    if any(c in '"\\\t' or not (" " <= c <= "~") for c in body):
        raise DataError(f"{text!r}: only printable ASCII without quotes or backslashes")
    return body


def parse_value(text, kind, in_range=False):
    if kind in INT_LIMITS:
        return parse_int(text, kind)
    if kind == "f64":
        return parse_f64(text, in_range)
    if kind == "wstring":
        return parse_string(text)
    raise DataError(f"no {kind} value here")


def value_text(v, kind):
    if kind == "f64":
        return f64_text(v)
    if kind == "wstring":
        return f'"{v}"'
    return str(v)


def parse_default(text, kind):
    if kind == "list":
        if text != '[""]':
            raise DataError(f'a list default is [""], not {text!r}')
        return [""]
    return parse_value(text, kind)


def split_items(text):
    """Comma-separated items; quoted strings keep their commas."""
    items, cur, quoted = [], "", False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == "," and not quoted:
            items.append(cur.strip())
            cur = ""
        else:
            cur += c
    items.append(cur.strip())
    return items


class Range:
    """kind None (no range), "discrete" (values, codes) or "continuous" (values = [min, max])."""

    def __init__(self, kind, values=(), codes=(0, 0, 0)):
        self.kind, self.values, self.codes = kind, list(values), tuple(codes)

    def text(self, vtype):
        if self.kind is None:
            return "none"
        body = ", ".join(value_text(v, vtype) for v in self.values)
        if any(self.codes):
            body += "; " + ", ".join(str(c) for c in self.codes)
        return f"[{body}]" if self.kind == "continuous" else "{" + body + "}"


def parse_range(text, vtype):
    if text == "none":
        return Range(None)
    if vtype == "list":
        raise DataError("a list clause has no range")
    if text.startswith("{") and text.endswith("}"):
        if vtype not in DISCRETE:
            raise DataError(f"{vtype} has no discrete range")
        body, sep, codes = text[1:-1].partition(";")
        values = [parse_value(t, vtype, True) for t in split_items(body)]
        words = [parse_int(t, "u32") for t in split_items(codes)] if sep else [0, 0, 0]
        if len(words) != 3:
            raise DataError(f"{text}: three code words")
        if vtype == "f64" and any(v in WORDS.values() for v in values):
            raise DataError(f"{text}: bound words only in continuous ranges")
        r = Range("discrete", values, words)
    elif text.startswith("[") and text.endswith("]"):
        if vtype not in CONTINUOUS:
            raise DataError(f"{vtype} has no continuous range")
        body, sep, code = text[1:-1].partition(";")
        values = [parse_value(t, vtype, True) for t in split_items(body)]
        if len(values) != 2:
            raise DataError(f"{text}: a continuous range is [min, max] or [min, max; code]")
        if values[0] > values[1]:
            raise DataError(f"{text}: minimum above maximum")
        if float("inf") in values[:1]:
            raise DataError(f"{text}: +inf only as a maximum")
        r = Range("continuous", values, [parse_int(code.strip(), "u32")] if sep else [0])
    else:
        raise DataError(f"{text!r} is not a range")
    if r.text(vtype) != text:
        raise DataError(f"{text!r}: write {r.text(vtype)}")
    return r


# -- slot files ------------------------------------------------------------------------------------
class Clause:
    def __init__(self, position, attribute, vtype, default, rng, via, varies):
        self.position, self.attribute, self.type = position, attribute, vtype
        self.default, self.range, self.via, self.varies = default, rng, via, varies


def read_sections(path):
    """[(title, [(line number, cells)])] of a tab-separated file with [section] lines."""
    sections = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("["):
                if not line.endswith("]"):
                    raise DataError(f"{path}:{n}: bad section line")
                sections.append((line[1:-1], []))
                continue
            if not sections:
                raise DataError(f"{path}:{n}: line outside a section")
            cells = line.split("\t")
            if any(not c or c != c.strip() for c in cells):
                raise DataError(f"{path}:{n}: empty cell or blanks around a cell")
            sections[-1][1].append((n, cells))
    return sections


class Slot:
    def __init__(self, stem, field, host_name, count, path):
        self.stem, self.field, self.host_name, self.count, self.path = stem, field, host_name, count, path
        self.clauses = []
        self.contents = {}  # name -> {position: (default text, range text)}
        self.kinds = []
        self.read()

    def where(self, n):
        return f"{os.path.basename(self.path)}:{n}"

    def read(self):
        seen_clauses = False
        for title, lines in read_sections(self.path):
            if title == "clauses":
                if seen_clauses:
                    raise DataError(f"{self.path}: [clauses] given twice")
                seen_clauses = True
                for n, cells in lines:
                    self.clause_line(n, cells)
            elif title.startswith("content "):
                name = title[len("content "):]
                if not NAME.match(name) or name in self.contents or name in ("pending",):
                    raise DataError(f"{self.path}: bad or repeated content name {name!r}")
                self.contents[name] = {}
                for n, cells in lines:
                    self.content_line(name, n, cells)
            elif title == "kinds" and self.stem == TERMINAL[0]:
                self.kinds = lines
            else:
                raise DataError(f"{self.path}: unknown section [{title}]")
        if len(self.clauses) != self.count:
            raise DataError(f"{self.path}: {len(self.clauses)} clauses, not {self.count}")
        if len({c.attribute for c in self.clauses}) != self.count:
            raise DataError(f"{self.path}: an attribute occurs twice")

    def clause_line(self, n, cells):
        try:
            if len(cells) != 7:
                raise DataError("7 cells: position attribute type default range via varies")
            pos, attribute, vtype, default, rng, via, varies = cells
            if pos != str(len(self.clauses) + 1):
                raise DataError(f"position {pos}, expected {len(self.clauses) + 1}")
            attribute = parse_int(attribute, "u32")
            if vtype not in TYPES:
                raise DataError(f"type {vtype!r} is not one of {', '.join(TYPES)}")
            if varies not in ("varies", "-"):
                raise DataError(f"{varies!r}: varies or -")
            if via != "-" and via not in HELPERS:
                raise DataError(f"{via!r} is no helper")
            varies = varies == "varies"
            if not varies and "*" in (default, rng):
                raise DataError("* only on a varies clause")
            clause = Clause(int(pos), attribute, vtype, None if default == "*" else parse_default(default, vtype),
                            None if rng == "*" else parse_range(rng, vtype), via, varies)
            if clause.default is not None and clause.range is not None:
                self.check(clause)
            self.clauses.append(clause)
        except DataError as e:
            raise DataError(f"{self.where(n)}: {e}") from None

    def content_line(self, name, n, cells):
        try:
            if len(cells) != 3:
                raise DataError("3 cells: position default range")
            pos = parse_int(cells[0], "u32")
            if not 1 <= pos <= len(self.clauses):
                raise DataError(f"no position {pos}")
            if not self.clauses[pos - 1].varies:
                raise DataError(f"position {pos} is not marked varies")
            if pos in self.contents[name]:
                raise DataError(f"position {pos} given twice")
            self.contents[name][pos] = (cells[1], cells[2])
        except DataError as e:
            raise DataError(f"{self.where(n)}: [content {name}] {e}") from None

    def resolve(self, name):
        """The content's clauses: the [clauses] lines with its positions applied, checked whole."""
        out = []
        given = self.contents[name]
        for c in self.clauses:
            d, r = given.get(c.position, ("=", "="))
            try:
                if self.may_end and (d, r) == ("end", "end"):
                    if any(p > c.position for p in given):
                        raise DataError(f"ends before position {c.position} but gives a later one")
                    break
                default = c.default if d == "=" else parse_default(d, c.type)
                rng = c.range if r == "=" else parse_range(r, c.type)
                if default is None or rng is None:
                    raise DataError(f"leaves position {c.position} open")
                clause = Clause(c.position, c.attribute, c.type, default, rng, c.via, c.varies)
                self.check(clause)
            except DataError as e:
                raise DataError(f"{os.path.basename(self.path)}: [content {name}] {e}") from None
            out.append(clause)
        return out

    # A content may end its list early ("end end" at a varies position) where a subclass allows it.
    may_end = False

    def check(self, clause):
        check_clause(self.stem, clause)


def check_clause(stem, c):
    if c.type == "wstring" and (c.default == PFI0) != (c.via == "setDefaultPFI0"):
        raise DataError(f'position {c.position}: the default "PFI0" goes through setDefaultPFI0, and only it')
    if c.via in HELPERS:
        types, kinds = HELPERS[c.via]
        if c.type not in types or c.range.kind not in kinds:
            raise DataError(f"position {c.position}: {c.via} does not take a {c.type} clause with this range")
    opened = c.range.kind == "continuous" and c.range.values[1] == float("inf")
    if opened and (stem, c.attribute, c.range.text(c.type)) != (OPEN_SLOT, OPEN_ATTRIBUTE, OPEN_RANGE):
        raise DataError(f"position {c.position}: +inf only in {OPEN_RANGE} of {OPEN_ATTRIBUTE} in {OPEN_SLOT}")


# -- rows ------------------------------------------------------------------------------------------
def read_rows(path, slots, boards, channel_sections):
    gen = catalogue.Generator(channel_sections, boards)
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = [(n, l.rstrip("\n")) for n, l in enumerate(f, 1) if l.strip() and not l.startswith("#")]
    if len(lines) != BOARD_COUNT:
        raise DataError(f"rows.tsv: {len(lines)} rows, not {BOARD_COUNT}")
    for index, ((n, line), board) in enumerate(zip(lines, boards)):
        cells = line.split("\t")
        where = f"rows.tsv:{n}"
        if len(cells) != 1 + len(SLOTS):
            raise DataError(f"{where}: the model and {len(SLOTS)} slot cells")
        if cells[0] != board["model"]:
            raise DataError(f"{where}: row {index + 1} is {board['model']} in the catalogue, not {cells[0]}")
        channels = board["channels"]
        has_ao = board["ao"] != "-" and channels != "-" and catalogue.parse_int(gen.resolved("channels", channels)["ao"])
        row = {}
        for (stem, field, _, _), cell in zip(SLOTS, cells[1:]):
            if cell == "pending":
                raise DataError(f"{where}: {stem} is pending; every slot of every row is built")
            if cell == "-":
                if stem not in AO_SLOTS:
                    raise DataError(f"{where}: {stem} is an AI slot; every row has it")
                if has_ao:
                    raise DataError(f"{where}: {board['model']} has analog output; {stem} cannot be -")
            elif stem in AO_SLOTS and not has_ao:
                raise DataError(f"{where}: {board['model']} has no analog output; {stem} must be -")
            elif cell not in slots[stem].contents:
                raise DataError(f"{where}: {stem} has no [content {cell}]")
            row[stem] = None if cell == "-" else cell
        rows.append({"model": board["model"], "productID": catalogue.parse_int(board["productID"]), "cells": row})
    return rows


def read_kinds(slot, exported):
    kinds = []
    for n, cells in slot.kinds:
        where = slot.where(n)
        if len(cells) != 8:
            raise DataError(f"{where}: 8 cells: kind terminalConfigurations usages sensorKind sensorName "
                            "channelFlags rangeInitializerClass content")
        kind, tc, usages, sensor_kind, sensor_name, flags, cls, content = cells
        try:
            if kind != str(len(kinds) + 1):
                raise DataError(f"kind {kind}, expected {len(kinds) + 1}")
            for lst in (tc, usages):
                if lst not in exported:
                    raise DataError(f"{lst} is not a list the catalogue exports")
            if content not in slot.contents:
                raise DataError(f"no [content {content}]")
            kinds.append({"tc": tc, "usages": usages, "sensorKind": parse_int(sensor_kind, "u32"),
                          "sensorName": parse_string(sensor_name), "flags": parse_int(flags, "u32"),
                          "class": parse_string(cls), "content": content})
        except DataError as e:
            raise DataError(f"{where}: {e}") from None
    if len(kinds) != TERMINAL_KIND_COUNT:
        raise DataError(f"{os.path.basename(slot.path)}: {len(kinds)} kinds, not {TERMINAL_KIND_COUNT}")
    keys = [tuple(k[f] for f in ("tc", "usages", "sensorKind", "sensorName", "flags", "class")) for k in kinds]
    if len(set(keys)) != len(keys):
        raise DataError(f"{os.path.basename(slot.path)}: two kinds have the same key")
    return kinds


# -- C++ -------------------------------------------------------------------------------------------
def c_f64(v):
    if v == float("inf"):
        raise DataError("+inf has no literal")
    mantissa, exponent = v.hex().split("p")
    mantissa = mantissa.rstrip("0").rstrip(".")
    return f"{mantissa}p{exponent}"


def c_value(v, vtype):
    if vtype == "i32":
        return f"i32{{{v}}}"
    if vtype == "u32":
        return f"u32{{{v}u}}"
    if vtype == "u64":
        return f"u64{{{v}u}}"
    if vtype == "f64":
        return c_f64(v)
    if vtype == "wstring":
        return f'u"{v}"'
    raise DataError(f"no literal for {vtype}")


class Emitter:
    """Pooled values and shared range descriptors, and the functions built on them. Arrays are named
    k<prefix>I32Values, k<prefix>DiscreteI32Ranges, ... so that two generated tables can live side by
    side."""

    POOLS = {"i32": ("i32", "kI32Values"), "u32": ("u32", "kU32Values"), "f64": ("f64", "kF64Values"),
             "wstring": ("const char16_t*", "kWideValues")}

    def __init__(self, prefix=""):
        self.prefix = prefix
        self.pools = {"i32": [], "u32": [], "f64": [], "wstring": []}  # flat value arrays
        self.pool_at = {}  # (type, values) -> offset
        self.ranges = {name: [] for _, name in RANGE_ARRAYS}  # array -> [initializer text]
        self.range_at = {}  # (attribute, type, range text) -> (array, index)
        self.functions = []  # C++ text

    def name(self, array):
        """The emitted name of an array of RANGE_ARRAYS or POOLS."""
        return f"k{self.prefix}{array[1:]}"

    def pool(self, vtype, values):
        key = (vtype, tuple(struct.pack("<d", v) if vtype == "f64" else v for v in values))
        if key not in self.pool_at:
            self.pool_at[key] = len(self.pools[vtype])
            self.pools[vtype].extend(values)
        return self.pool_at[key]

    def descriptor_at(self, c):
        """(array of RANGE_ARRAYS, index) of the clause's range descriptor, made on first use."""
        key = (c.attribute, c.type, c.range.text(c.type))
        if key in self.range_at:
            return self.range_at[key]
        if c.range.kind == "discrete":
            _, array = DISCRETE[c.type]
            offset = self.pool(c.type, c.range.values)
            a, b, d = c.range.codes
            text = f"{{{self.name(self.POOLS[c.type][1])} + {offset}, {len(c.range.values)}u, {a}u, {b}u, {d}u}}"
        else:
            _, array = CONTINUOUS[c.type]
            lo, hi = (c_value(v, c.type) for v in c.range.values)
            text = f"{{{lo}, {hi}, {c.range.codes[0]}u}}"
        self.ranges[array].append(f"{text},  // {c.attribute}: {c.range.text(c.type)}")
        self.range_at[key] = (array, len(self.ranges[array]) - 1)
        return self.range_at[key]

    def descriptor(self, c):
        array, index = self.descriptor_at(c)
        return f"&{self.name(array)}[{index}]"

    def range_declarations(self):
        out = []
        for ctype, array in RANGE_ARRAYS:
            flyweight = "tDiscreteRangeFlyweight" if array.startswith("kDiscrete") else "tContinuousRangeFlyweight"
            count = len(self.ranges[array])
            out.append(f"inline constexpr u32 {self.name(array)[:-1]}Count = {count};  // the array has at least one entry")
            out.append(f"extern const nQVMEL200::{flyweight}<{ctype}> {self.name(array)}[{max(count, 1)}];")
        return out

    def pool_definitions(self):
        out = []
        for vtype, (ctype, ident) in self.POOLS.items():
            values = self.pools[vtype]
            if values:
                items = (c_value(v, vtype) if vtype in ("f64", "wstring") else f"{v}{'u' if vtype == 'u32' else ''}"
                         for v in values)
                out.append(f"constexpr {ctype} {self.name(ident)}[] = {{" + ", ".join(items) + "};")
        return out

    def range_definitions(self):
        out = []
        for ctype, array in RANGE_ARRAYS:
            flyweight = "tDiscreteRangeFlyweight" if array.startswith("kDiscrete") else "tContinuousRangeFlyweight"
            lines = self.ranges[array] or ["{},  // none of this kind"]
            out.append(f"constexpr nQVMEL200::{flyweight}<{ctype}> {self.name(array)}[{len(lines)}] = {{")
            out += [f"    {line}" for line in lines]
            out.append("};")
        return out

    def clause(self, c):
        """The statements of one clause."""
        rng = None
        if c.range.kind is not None:
            opened = c.range.kind == "continuous" and c.range.values[1] == float("inf")
            rng = "&bridge" if opened else self.descriptor(c)
        value = None if c.type == "list" else c_value(c.default, c.type)
        note = f"  // {value_text(c.default, c.type)}" if c.type == "f64" else ""
        if c.via in HELPERS and c.via != "setDefaultPFI0":
            if c.type == "list":
                return [f"{c.via}(p, {c.attribute}u, 0u, 0u, s);"]
            args = f"p, {c.attribute}u, {value}, 0u" + (f", {rng}" if rng else "")
            return [f"{c.via}({args}, s);{note}"]
        out = [f"a = lookUpClauseAttribute(p, {c.attribute}u, s);"]
        if c.type == "list":
            out.append("setStringListDefault(a, 0u, s);")
        elif c.via == "setDefaultPFI0":
            out.append("setDefaultPFI0(a, 0u, s);")
        elif c.type == "wstring":
            out.append(f"setStringDefault(a, {value}, s);")
        else:
            out.append(f"applyDefault(a, {value}, s);{note}")
        if rng:
            out.append(f"installRange(a, {rng}, s);")
        return out

    def function(self, name, clauses, bridge):
        params = "iAttributeProvider* p, tStatus2& s" + (", const tF64Range& bridge" if bridge else "")
        body = []
        for c in clauses:
            body += [f"  {line}" for line in self.clause(c)]
        if any("a = " in line for line in body):
            body.insert(0, "  tAttributeBase* a = nullptr;")
        self.functions.append(f"void {name}({params}) {{\n" + "\n".join(body) + "\n}\n")


def needs_bridge(clauses):
    return any(c.range.kind == "continuous" and c.range.values[1] == float("inf") for c in clauses)


def generate(slots, terminal, rows, kinds, name):
    em = Emitter()
    bodies = {}  # (stem, content) -> (function name, takes bridge)
    for stem, field, _, _ in SLOTS:
        slot = slots[stem]
        used = {r["cells"][stem] for r in rows} - {None}
        unused = set(slot.contents) - used
        if unused:
            raise DataError(f"{stem}.tsv: no row names [content {sorted(unused)[0]}]")
        for content in slot.contents:
            clauses = slot.resolve(content)
            fname = f"{field}_{content}"
            bridge = needs_bridge(clauses)
            em.function(fname, clauses, bridge)
            bodies[(stem, content)] = (fname, bridge)
    unused = set(terminal.contents) - {k["content"] for k in kinds}
    if unused:
        raise DataError(f"terminalKinds.tsv: no kind names [content {sorted(unused)[0]}]")
    for i, k in enumerate(kinds, 1):
        clauses = terminal.resolve(k["content"])
        if needs_bridge(clauses):
            raise DataError("terminalKinds.tsv: no open-ended range here")
        em.function(f"{TERMINAL[1]}{i}", clauses, False)

    table = []
    for index, row in enumerate(rows):
        cells = []
        for stem, field, _, _ in SLOTS:
            content = row["cells"][stem]
            if content is None:
                cells.append("nullptr")
                continue
            fname, bridge = bodies[(stem, content)]
            if bridge:
                wrapper = f"{field}_row{index + 1}"
                em.functions.append(f"void {wrapper}(iAttributeProvider* p, tStatus2& s) "
                                    f"{{ {fname}(p, s, boardBridgeRange({index}u)); }}\n")
                fname = wrapper
            cells.append(f"&{fname}")
        table.append(f"    {{0x{row['productID']:04X}u, {', '.join(cells)}}},  // {index + 1} {row['model']}")
    kind_rows = [f'    {{{k["tc"]}, {k["usages"]}, {k["sensorKind"]}u, u"{k["sensorName"]}", {k["flags"]}u, '
                 f'"{k["class"]}", &{TERMINAL[1]}{i}}},' for i, k in enumerate(kinds, 1)]

    header = [
        "#pragma once",
        "// Generated from data/capabilities/ by tools/gen/capabilities.py.",
        '#include "framework/mel/tRangeFlyweight.h"',
        '#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"',
        '#include "qvtnru/capabilities/kTerminalRangeInitializerTable.h"',
        "",
        "namespace nQVTNR100 {",
        "// The static range descriptors of every clause, one array per kind (one descriptor per attribute",
        "// and range), so that a descriptor's kind shows in which array holds it (kind, then entries).",
    ]
    header += em.range_declarations()
    header += ["", "// Each slot's attribute IDs and types in clause order, for tests and the host program.",
               "namespace nCapabilityClauses {"]
    slot_entries = []
    for stem, field, host, count in SLOTS + [TERMINAL]:
        clauses = slots[stem].clauses if stem in slots else terminal.clauses
        ident = stem[0].upper() + stem[1:]
        header.append(f"inline constexpr u32 k{ident}IDs[{count}] = {{"
                      + ", ".join(f"{c.attribute}u" for c in clauses) + "};")
        header.append(f"inline constexpr eClauseType k{ident}Types[{count}] = {{"
                      + ", ".join(ENUM_TYPE[c.type] for c in clauses) + "};")
        slot_entries.append(f'{{"{host}", {count}u, k{ident}IDs, k{ident}Types}}')
    header.append(f"inline constexpr tSlotClauses kBoardSlotClauses[kBoardSlotCount] = {{"
                  + ", ".join(slot_entries[:-1]) + "};")
    header.append(f"inline constexpr tSlotClauses kTerminalKindClauses = {slot_entries[-1]};")
    header += ["}  // namespace nCapabilityClauses", "}  // namespace nQVTNR100", ""]

    cpp = [
        "// Generated from data/capabilities/ by tools/gen/capabilities.py.",
        f'#include "{name}.h"',
        "",
        '#include "qvtnru/module/kOpenUpperBounds.h"',
        '#include "qvtnru/support/attributeClauses.h"',
        "",
        "namespace nQVTNR100 {",
        "namespace {",
        "using nQVMDBG100::tStatus2;",
        "using nQVMEL200::iAttributeProvider;",
        "using tF64Range = nQVMEL200::tContinuousRangeFlyweight<f64>;",
        "",
    ]
    cpp += em.pool_definitions()
    cpp += ["}  // namespace", ""]
    cpp += em.range_definitions()
    cpp += ["", "namespace {"] + em.functions + ["}  // namespace", ""]
    cpp.append("const tBoardRangeInitializerEntry kBoardRangeInitializerTable[kBoardCount] = {")
    cpp += table
    cpp += ["};", "", "const tTerminalRangeInitializerEntry kTerminalRangeInitializerTable[kTerminalKindCount] = {"]
    cpp += kind_rows
    cpp += ["};", "}  // namespace nQVTNR100", ""]
    return "\n".join(header), "\n".join(cpp)


def generator_main(tool, help_text, expected, build, errors=(DataError,)):
    """The command line of the generators that take their data files by name: --out-dir, --name and
    exactly the files `expected` (file names), each once; build(paths by file name, name) gives the
    header and the source, or raises one of `errors`."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("--name", required=True)
    ap.add_argument("data", nargs="+", help=help_text)
    args = ap.parse_args()
    by_name = {}
    for p in args.data:
        key = os.path.basename(p)
        if key in by_name:
            sys.exit(f"{tool}: {key} given twice")
        by_name[key] = p
    try:
        if sorted(by_name) != sorted(expected):
            raise DataError(f"expected the files {', '.join(expected)}")
        header, cpp = build(by_name, args.name)
    except errors as e:
        sys.exit(f"{tool}: {e}")
    for ext, text in ((".h", header), (".cpp", cpp)):
        with open(os.path.join(args.out_dir, args.name + ext), "w", encoding="utf-8") as f:
            f.write(text)


def build(by_name, name):
    boards = catalogue.read_boards(by_name["boards.tsv"])
    channel_sections = catalogue.read_sections([by_name["channels.ini"]])
    exported = {sec["export"] for (kind, _), sec in channel_sections.items() if kind == "u32list" and "export" in sec}
    slots = {s[0]: Slot(*s, by_name[s[0] + ".tsv"]) for s in SLOTS}
    terminal = Slot(*TERMINAL, by_name[TERMINAL[0] + ".tsv"])
    for stem, slot in slots.items():
        if slot.kinds:
            raise DataError(f"{stem}.tsv: [kinds] only in terminalKinds.tsv")
    kinds = read_kinds(terminal, exported)
    rows = read_rows(by_name["rows.tsv"], slots, boards, channel_sections)
    return generate(slots, terminal, rows, kinds, name)


def main():
    expected = ["rows.tsv", "boards.tsv", "channels.ini"] + [s[0] + ".tsv" for s in SLOTS + [TERMINAL]]
    generator_main("capabilities.py", "data/capabilities/*.tsv, data/catalogue/boards.tsv and channels.ini", expected,
                   build, (DataError, catalogue.DataError))


if __name__ == "__main__":
    main()
