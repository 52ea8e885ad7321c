#!/usr/bin/env python3
"""Turns data/catalogue/ (boards.tsv, records.ini, channels.ini) into the board catalogue's C++ table.

Every record section becomes one constant object, and so does every distinct helper array, channel
descriptor and channel list: boards that name the same record share it, and equal channel lists are
one object. The record types are declared in qvtnru/catalogue/tBoardDescriptor.h; FIELDS below gives
each record kind's fields in declaration order (the generated designated initializers must follow it).
"""
import argparse
import configparser
import decimal
import os
import re
import sys

BOARD_COUNT = 37

# Field value kinds.
U32, I32, U16, U64, F64, TAG, TEXT, WIDE, VOID = "u32", "i32", "u16", "u64", "f64", "tag", "text", "wide", "void"
TEXTLIST, WIDELIST, U32LIST0, F64ARRAY, F64LIST0, F64PTR, U32PTR = (
    "textlist", "widelist", "u32list0", "f64array", "f64list0", "f64ptr", "u32ptr")
INTERVAL, WORDS, BYTES16 = "interval", "words", "bytes16"


def ref(kind):
    return ("ref", kind)


def reflist(kind):
    return ("reflist", kind)


# kind -> (C++ type, [(field, value kind)])
RECORDS = {
    "misc": ("tBoardMiscDescriptor",
             [("miscWord1", U32), ("miscWord2", U32), ("singlePortGroup", U32), ("miscWord4", U32)]),
    "adc": ("tBoardADCDescriptor",
            [("kind", U32), ("resolutionBits", U32), ("specialHandling", U32), ("resolutionBits2", U32),
             ("scanLimitOffset", U32), ("conversionTicks", U32), ("multiConverterPeriod", U32),
             ("inversion", U32), ("overheadTicks", U32)]),
    "multiplexer": ("tAIMultiplexerDescriptor",
                    [("differentialPairs", U32), ("singleEndedChannels", U32), ("scanListDepth", U32),
                     ("differentialOffset", U32)]),
    "frontend": ("tBoardAIFrontEndDescriptor",
                 [("kind", U32), ("multiplexer", ref("multiplexer")), ("namedInputs", VOID),
                  ("filteredConversionRate", F64PTR), ("filterCount", U32), ("filterValues", F64ARRAY),
                  ("defaultInputRange", INTERVAL), ("upperInputLimit", F64), ("lowerInputLimit", F64),
                  ("sortFlag", U32), ("class2Limits", VOID), ("class0Limits", VOID),
                  ("intervals", ref("intervalset")), ("autoZero", I32), ("class1Limits", VOID),
                  ("excitation", VOID), ("rangeLimits", VOID)]),
    "converter": ("tBoardAIConverter",
                  [("adc", ref("adc")), ("frontEnd", ref("frontend")), ("convertPeriodOneChannel", U32),
                   ("convertPeriodSeveralChannels", U32)]),
    "timinglimits": ("tBoardAITimingLimits",
                     [(f, U32) for f in ("minConvertDelay", "maxConvertDelay", "timingWord2",
                                         "minConvertDivisor", "maxConvertDivisor", "minStartTriggerDelay",
                                         "maxStartTriggerDelay", "minSampleDivisor", "maxSampleDivisor",
                                         "timingWord9", "maxPretriggerCount", "minPosttriggerCount",
                                         "maxPosttriggerCount", "timingWord13", "directConvertRateFlag")]),
    "fifostream": ("tBoardAIFIFOStreamRecord",
                   [("streamWord0", U32), ("streamWord1", U32), ("dmaAttribute6", U32)]),
    "fifo": ("tBoardAIFIFODescriptor",
             [("depth", U32), ("transferUnitBytes", U32), ("sampleWidthBytes", U32), ("rightJustified", U32),
              ("stream", ref("fifostream")), ("fifoWord5", U32), ("fifoWord6", U32), ("fifoWord7", U32),
              ("fifoWord8", U32), ("fifoWord9", U32)]),
    "triggerclasses": ("tBoardAnalogTriggerClassNames",
                       [("supervisorClass", TEXT), ("subExpertClass", TEXT), ("chipSubExpertClass", TEXT)]),
    "trigger": ("tBoardAnalogTriggerDescriptor",
                [("calibratedCodes", U32), ("thresholdBits", U32), ("triggerWord2", U32), ("triggerWord3", U32),
                 ("upperLimit", F64), ("lowerLimit", F64), ("terminalNames", TEXTLIST),
                 ("codeOrientation", U32), ("initialInversion", U32), ("sourceRange", U32),
                 ("classNames", ref("triggerclasses"))]),
    "transfers": ("tBoardAITransferDescriptor",
                  [("dmaFlag", U32), ("interruptFlag", U32), ("programmedFlag", U32),
                   ("onDemandTransferFlagDefault", U32), ("onDemandDMAAllowed", U32),
                   ("singlePointDMADefault", U32), ("unbufferedDMASampleWidth", U32),
                   ("fifoThresholdExposed", U32), ("transferRecord", VOID)]),
    "ai": ("tBoardAIDescriptor",
           [("converterCount", U32), ("repeatedChannelCheck", U32), ("converter", ref("converter")),
            ("timingController", ref("timinglimits")), ("fifo", ref("fifo")), ("analogTrigger", ref("trigger")),
            ("capabilityA", U32), ("capabilityB", U32), ("capabilityC", U32), ("capabilityD", U32),
            ("reserved", VOID), ("transfers", ref("transfers")), ("supervisorClasses", ref("textarray")),
            ("flagE", U32), ("flagF", U32), ("flagG", U32)]),
    "aoterminal": ("tAOExternalReferenceTerminal",
                   [("name", TEXT), ("terminalWords", WORDS), ("registrar", TEXT)]),
    "aorecord": ("tBoardAORecord", [("aoRecordWord", U32)]),
    "ao": ("tBoardAODescriptor",
           [("channelCount", U32), ("dacBits", U32), ("aoFIFODepth", U32), ("transferBlockSamples", U32),
            ("dacChannelCount", U32), ("aoWord2", U32), ("onboardBufferInSteps", U32), ("singlePointFIFO", U32),
            ("aoWord5", U32), ("unipolarFlag", U32), ("unipolarHigh", F64), ("unipolarLow", F64),
            ("bipolarFlag", U32), ("bipolarHigh", F64), ("bipolarLow", F64), ("secondRangeHigh", F64),
            ("secondRangeLow", F64), ("aoWord6", U32), ("reservedAOPointer1", VOID), ("lowLimitFixed", U32),
            ("rangeMagnitudeCount", U32), ("rangeMagnitudes", F64ARRAY), ("externalReferenceFlag", U32),
            ("rangeOffsetCount", U32), ("rangeOffsets", F64ARRAY), ("externalReferenceHigh", F64),
            ("externalReferenceLow", F64), ("externalReferenceTerminal", ref("aoterminal")),
            ("referenceSourceNames", TEXTLIST), ("offsetSourceNames", TEXTLIST), ("codeLimitMode", U32),
            ("aoWord9", U32), ("pairRecord", VOID), ("aoWord10", U64), ("aoWord16", U32), ("aoWord17", U32),
            ("aoWord18", U32), ("aoWord19", U32), ("aoWord20", U32), ("consecutiveChannelsRequired", U32),
            ("minUpdateDivisor", U32), ("updateCountBlockLimit", U32), ("minUpdateCount", U32),
            ("updateCountBlock", U32), ("minStartDelayTicks", U32), ("maxStartDelayTicks", U32),
            ("transferWord", U32), ("minimumUpdatePeriod", U32), ("updatePeriod2", U32),
            ("largestUpdateDivisor", U32), ("alternativeUpdatePeriod", U32), ("groundReferenceFlag", U32),
            ("aoWord11", U32), ("memoryMappedWriteCapable", U32), ("interruptTransferDefault", U32),
            ("aoWord14", U32), ("supervisorClasses", ref("textarray")), ("aoRecord", ref("aorecord")),
            ("reservedAOPointer3", VOID), ("aoWord15", U32), ("updateClockFlag", U32)]),
    "port": ("tBoardPortHardware",
             [("portNumber", U32), ("lineCount", U32), ("portWord2", U32), ("portText", TEXT),
              ("usageSupported", U32), ("identifier", BYTES16)]),
    "digitalrecord": ("tBoardDigitalRecord", [("digitalRecordWord", U32)]),
    "digital": ("tBoardDigitalDescriptor",
                [("digitalFlag", U32), ("ports", reflist("port")), ("record", ref("digitalrecord")),
                 ("digitalFlag2", U32)]),
    "eeprom": ("tBoardEEPROMDescriptor",
               [("layoutKind", U32), ("supervisorClass", TEXT), ("reservedEEPROMPointer1", VOID),
                ("runtimeManagerClass", TEXT), ("eepromWord", U32), ("reservedEEPROMPointer2", VOID),
                ("reservedEEPROMPointer3", VOID)]),
    "referencepair": ("tCalibrationReferencePair", [("upper", F64), ("lower", F64)]),
    "referencerange": ("tCalibrationReferenceRange", [("pair", ref("referencepair"))]),
    "calibration": ("tBoardCalibrationDescriptor",
                    [("calibratorClass", TEXT), ("aiCalibrationDataRetrieverClass", TEXT),
                     ("aoCalibrationDataRetrieverClass", TEXT), ("analogTriggerCalibrationDataRetrieverClass", TEXT),
                     ("calibrationText5", TEXT), ("calibrationText6", TEXT), ("calibrationText7", TEXT),
                     ("reservedCalibrationPointer", VOID), ("referenceRange", ref("referencerange")),
                     ("calibrationManagerClass", TEXT), ("calibrationManagerCode", U32),
                     ("reservedCalibrationWord1", U64), ("calibrationDescriptorWord", U32),
                     ("reservedCalibrationWord2", U64), ("temperatureSensorKind", U32), ("calibrationWord16", U32),
                     ("calibrationWord17", U32), ("externalCalibrationFlag", U32), ("selfCalibrationFlag", U32),
                     ("calibrationWord20", U32), ("calibrationWord21", U64)]),
    "auxrates": ("tBoardAuxiliaryRates",
                 [("rates", F64LIST0), ("auxiliaryValue", F64), ("auxiliaryWord1", U32), ("auxiliaryWord2", U32)]),
    "auxdigital": ("tBoardAuxiliaryDigital",
                   [("firstWord", U32), ("secondWord", U32), ("thirdWord", U32), ("fourthWord", U32),
                    ("firstValue", F64), ("secondValue", F64)]),
    "auxiliary": ("tBoardAuxiliaryDescriptor",
                  [("first", ref("auxrates")), ("second", F64PTR), ("third", F64PTR), ("digital", ref("auxdigital")),
                   ("auxiliaryWord1", U32), ("auxiliaryWord2", U32), ("auxiliaryWord3", U32),
                   ("auxiliaryWord4", U32)]),
    "timebasesubexpert": ("tTimebaseSubExpertRecord", [("className", TEXT)]),
    "timebase": ("tBoardTimebaseDescriptor",
                 [("masterTimebaseRate", F64), ("secondRate", F64), ("divisors", U32LIST0),
                  ("sourceNames", WIDELIST), ("has20MHzTimebase", U32), ("internalNames", WIDELIST),
                  ("hasReferenceClock", U32), ("referenceClockRate", F64), ("timebaseWord1", U32),
                  ("timebaseWord2", U32), ("timebaseWord3", U32), ("timebaseTerminal", WIDE),
                  ("subExpert", ref("timebasesubexpert")), ("timebaseExportFlag", U32),
                  ("masterTimebaseFlag", U32)]),
    "interfacerecord": ("tBoardInterfaceRecord", [("interfaceRecordWord", U32)]),
    "interface": ("tBoardInterfaceDescriptor",
                  [("kind", U32), ("interfaceWord1", U32), ("dmaChannelCount", U32), ("interfaceWord3", U32),
                   ("record", ref("interfacerecord")), ("slotCardWord", U32PTR), ("reportedCount", U32)]),
    "accessoryrecord": ("tBoardAccessoryRecord", [("accessoryRecordWord", U32)]),
}

BOARD_FIELDS = [
    ("modelName", TEXT), ("productID", U32), ("timingChipTag", TAG), ("familyTag", TAG), ("subfamilyTag", TAG),
    ("boardWord1", U32), ("boardWord2", U32), ("pinoutHelpTopic", TEXT), ("miscDescriptor", ref("misc")),
    ("ai", ref("ai")), ("ao", ref("ao")), ("digital", ref("digital")), ("eeprom", ref("eeprom")),
    ("calibration", ref("calibration")), ("channels", ref("channels")), ("reservedA", VOID),
    ("reservedPointer2", VOID), ("auxiliary", ref("auxiliary")), ("timebase", ref("timebase")),
    ("boardWord3", U32), ("interface", ref("interface")), ("reservedPointer3", VOID), ("boardWord4", U32),
    ("secondFamilyTag", TAG), ("boardWord5", U32), ("boardWord6", U32), ("boardWord7", U32),
    ("boardWord8", U32), ("boardWord9", U32), ("boardWord10", U32), ("shortModelName", TEXT),
    ("boardWord11", U32)]

CHANNEL_LIST_KEYS = {
    "base", "routableRegistrar", "channelListWord1", "channelListWord2", "aiCount", "aiStyle", "internal",
    "internal2", "ao", "digital", "counters", "pinTable", "accessoryMap2", "connectorKind", "accessoryByModel",
    "accessoryModel", "channelListWord3", "channelListWord4", "groundSenseFlag"}

# Sections that are not records of their own.
OTHER_KINDS = {"board", "gains", "intervalset", "textarray", "u32list", "rules", "codes", "sensor",
               "internalset", "pins", "channels"}

NO_INPUT = 0xFFFFFFFF


class DataError(Exception):
    pass


def split_list(value):
    """Comma-separated items; double-quoted items keep their commas and are returned as ('s', text)."""
    items, i, v = [], 0, value.strip()
    while i < len(v):
        while i < len(v) and v[i] in " \t\r\n,":
            i += 1
        if i >= len(v):
            break
        if v[i] == '"':
            j = v.index('"', i + 1)
            items.append(("s", v[i + 1:j]))
            i = j + 1
        else:
            j = i
            while j < len(v) and v[j] != ",":
                j += 1
            items.append(("v", v[i:j].strip()))
            i = j
    return items


def unquote(value):
    items = split_list(value)
    if len(items) != 1 or items[0][0] != "s":
        raise DataError(f"expected one quoted text, got {value!r}")
    return items[0][1]


def parse_int(text):
    return int(text, 0)


def c_text(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def c_u32(v):
    if not 0 <= v <= 0xFFFFFFFF:
        raise DataError(f"{v} is not a u32")
    return f"0x{v:X}u" if v > 0x7FFFFFFF else f"{v}u"


def c_f64(v):
    r = repr(float(v))
    return r if ("." in r or "e" in r or "inf" in r or "nan" in r) else r + ".0"


def exact_value(text, unit):
    d = decimal.Decimal(text)
    if d == 0:
        return (0, 0, unit)
    for e in range(6, -16, -3):
        m = d.scaleb(-e)
        if m == m.to_integral_value():
            m = int(m)
            if -2**31 <= m < 2**31:
                return (m, e, unit)
    raise DataError(f"{text} has no exact value")


class Generator:
    def __init__(self, sections, boards):
        self.sections = sections  # (kind, name) -> dict
        self.boards = boards
        self.out = []  # definitions in dependency order
        self.done = {}  # (kind, name) -> C++ identifier
        self.helpers = {}  # content key -> identifier
        self.exported = set()
        self.counter = 0

    # -- helpers -----------------------------------------------------------------------------
    def section(self, kind, name):
        key = (kind, name)
        if key not in self.sections:
            raise DataError(f"no section [{kind} {name}]")
        return self.sections[key]

    def resolved(self, kind, name, seen=()):
        """The section's fields with its base chain applied."""
        sec = self.section(kind, name)
        if (kind, name) in seen:
            raise DataError(f"[{kind} {name}]: circular base")
        fields = {}
        if "base" in sec:
            fields.update(self.resolved(kind, sec["base"], seen + ((kind, name),)))
        fields.update({k: v for k, v in sec.items() if k != "base"})
        return fields

    def ident(self, prefix):
        self.counter += 1
        return f"k{prefix}{self.counter}"

    def helper(self, key, prefix, make, export=None):
        """One object per distinct content key; make(identifier) returns its definition."""
        if key in self.helpers:
            return self.helpers[key]
        name = export or self.ident(prefix)
        self.helpers[key] = name
        self.out.append((export is not None, make(name)))
        if export:
            self.exported.add(export)
        return name

    def f64_ptr(self, value):
        return "&" + self.helper(("f64", value), "Double", lambda n: f"const f64 {n} = {c_f64(value)};")

    def u32_ptr(self, value):
        return "&" + self.helper(("u32", value), "Word", lambda n: f"const u32 {n} = {c_u32(value)};")

    def u32_list(self, values, terminator, export=None):
        body = ", ".join(c_u32(v) for v in values + [terminator])
        return self.helper(("u32list", tuple(values), terminator), "Words",
                           lambda n: f"const u32 {n}[] = {{{body}}};", export)

    def f64_array(self, values, terminated):
        vals = values + ([0.0] if terminated else [])
        body = ", ".join(c_f64(v) for v in vals)
        return self.helper(("f64array", tuple(vals)), "Doubles", lambda n: f"const f64 {n}[] = {{{body}}};")

    def text_list(self, texts):
        body = ", ".join([c_text(t) for t in texts] + ["nullptr"])
        return self.helper(("textlist", tuple(texts)), "Texts", lambda n: f"const char* const {n}[] = {{{body}}};")

    def wide_list(self, texts):
        body = ", ".join(["u" + c_text(t) for t in texts] + ["nullptr"])
        return self.helper(("widelist", tuple(texts)), "WideTexts",
                           lambda n: f"const char16_t* const {n}[] = {{{body}}};")

    def pointer_list(self, ctype, names, export=None):
        body = ", ".join([f"&{n}" for n in names] + ["nullptr"])
        return self.helper(("ptrlist", ctype, tuple(names)), "List",
                           lambda n: f"const {ctype}* const {n}[] = {{{body}}};", export)

    def interval(self, text, unit):
        lo, sep, hi = text.partition(":")
        if not sep:
            raise DataError(f"range {text!r} is not low:high")
        a, b = exact_value(lo, unit), exact_value(hi, unit)
        return self.helper(("interval", a, b), "Interval",
                           lambda n: f"const tExactInterval {n} = {{{{{a[0]}, {a[1]}, {a[2]}}}, "
                                     f"{{{b[0]}, {b[1]}, {b[2]}}}}};")

    # -- values --------------------------------------------------------------------------------
    def value(self, kind, raw, where):
        try:
            return self.value_of(kind, raw)
        except (DataError, ValueError) as e:
            raise DataError(f"{where}: {e}") from None

    def value_of(self, kind, raw):
        null = raw is None or raw.strip() == "-"
        if isinstance(kind, tuple):
            if null:
                return "nullptr"
            if kind[0] == "ref":
                target = self.record(kind[1], raw.strip())
                return target if kind[1] == "textarray" else "&" + target
            ctype = RECORDS[kind[1]][0]
            names = [self.record(kind[1], v) for _, v in split_list(raw)]
            return self.pointer_list(ctype, names)
        if kind == VOID:
            if not null:
                raise DataError("this field is always null")
            return "nullptr"
        if kind in (U32, I32, U16, U64):
            v = parse_int(raw) if raw is not None else 0
            if kind == U32:
                return c_u32(v)
            if kind == U64:
                return f"{v}ull"
            return str(v)
        if kind == F64:
            return c_f64(float(raw) if raw is not None else 0.0)
        if kind == TAG:
            if raw is None or raw.strip() == "0":
                return "0u"
            tag = unquote(raw)
            if len(tag) != 4:
                raise DataError(f"tag {tag!r} is not four characters")
            return f"makeBoardTag({c_text(tag)})"
        if kind == TEXT:
            return "nullptr" if null else c_text(unquote(raw))
        if kind == WIDE:
            return "nullptr" if null else "u" + c_text(unquote(raw))
        if null:
            return "nullptr" if kind not in (WORDS, BYTES16) else "{}"
        if kind == TEXTLIST:
            return self.text_list([t for _, t in split_list(raw)])
        if kind == WIDELIST:
            return self.wide_list([t for _, t in split_list(raw)])
        if kind == U32LIST0:
            return self.u32_list([parse_int(v) for _, v in split_list(raw)], 0)
        if kind in (F64ARRAY, F64LIST0):
            return self.f64_array([float(v) for _, v in split_list(raw)], kind == F64LIST0)
        if kind == F64PTR:
            return self.f64_ptr(float(raw))
        if kind == U32PTR:
            return self.u32_ptr(parse_int(raw))
        if kind == INTERVAL:
            return "&" + self.interval(raw.strip(), 1)
        if kind == WORDS:
            return "{" + ", ".join(c_u32(parse_int(v)) for _, v in split_list(raw)) + "}"
        if kind == BYTES16:
            raise DataError("identifier bytes are not given")
        raise DataError(f"unknown value kind {kind}")

    def struct(self, ctype, name, fields, values, where):
        unknown = set(values) - {f for f, _ in fields}
        if unknown:
            raise DataError(f"{where}: unknown fields {sorted(unknown)}")
        inits = [f"    .{f} = {self.value(k, values.get(f), f'{where} {f}')}," for f, k in fields]
        return f"const {ctype} {name} = {{\n" + "\n".join(inits) + "\n};"

    # -- records -------------------------------------------------------------------------------
    def record(self, kind, name):
        key = (kind, name)
        if key in self.done:
            return self.done[key]
        if kind == "textarray":
            texts = [t for _, t in split_list(self.section(kind, name)["texts"])]
            ident = self.ident("Texts")
            self.done[key] = ident
            self.out.append((False, f"const char* const {ident}[] = {{{', '.join(c_text(t) for t in texts)}}};"))
            return ident
        if kind == "intervalset":
            return self.interval_set(name)
        if kind == "channels":
            return self.channel_list(name)
        if kind not in RECORDS:
            raise DataError(f"no record kind {kind!r}")
        ctype, fields = RECORDS[kind]
        values = self.resolved(kind, name)
        ident = f"k{kind[0].upper()}{kind[1:]}_{re.sub(r'[^A-Za-z0-9]', '_', name)}"
        self.done[key] = ident
        self.out.append((False, self.struct(ctype, ident, fields, values, f"[{kind} {name}]")))
        return ident

    def interval_set(self, name):
        sec = self.resolved("intervalset", name)
        unit = parse_int(sec.get("unit", "1"))
        table = [decimal.Decimal(v) for _, v in split_list(self.section("gains", "calibration")["gains"])]
        ranges = [self.interval(v, unit) for _, v in split_list(sec["ranges"])]
        gains = [decimal.Decimal(v) for _, v in split_list(sec.get("gains", ""))]
        if gains and len(gains) != len(ranges):
            raise DataError(f"[intervalset {name}]: {len(ranges)} ranges but {len(gains)} gains")
        entries = sorted(((table.index(g), r) for g, r in zip(gains, ranges)), key=lambda e: e[0])
        range_list = self.pointer_list("tExactInterval", ranges)
        body = "".join(f"{{&{r}, {i}}}, " for i, r in entries) + "{nullptr, 0}"
        gain_list = self.helper(("gains", tuple(entries)), "GainRanges",
                                lambda n: f"const tAIGainRange {n}[] = {{{body}}};")
        ident = f"kIntervalSet_{name}"
        self.done[("intervalset", name)] = ident
        self.out.append((False, f"const tAIFrontEndIntervalSet {ident} = {{\n    .ranges = {range_list},\n"
                                f"    .gainRanges = {gain_list},\n    .rules = nullptr,\n}};"))
        return ident

    # -- channels ------------------------------------------------------------------------------
    def rule(self, key):
        return self.section("rules", "channels")[key]

    def rule_text(self, key):
        return unquote(self.rule(key))

    def rule_list(self, key):
        sec = self.section("u32list", self.rule(key))
        export = sec.get("export")
        return self.u32_list([parse_int(v) for _, v in split_list(sec["values"])], parse_int(sec["terminator"]),
                             export)

    def channel(self, kind, name, channel_class, terminals, usages, expert, **extra):
        fields = {
            "kind": c_u32(kind), "name": "u" + c_text(name), "channelClass": c_u32(channel_class),
            "terminalConfigurations": terminals, "usages": usages, "deviceExpertClass": c_text(expert),
            "isLine": c_u32(extra.get("isLine", 0)),
            "positiveInputCode": c_u32(extra.get("positive", 0)), "negativeInputCode": c_u32(extra.get("negative", 0)),
            "routingWord": c_u32(extra.get("routing", 0)), "sensor": extra.get("sensor", "nullptr"),
            "channelFlags": c_u32(extra.get("flags", 0)), "rangeInitializerClass": c_text(extra.get("ari", "")),
            "aoChannelIndex": c_u32(extra.get("aoIndex", 0)), "portIndex": c_u32(extra.get("port", 0)),
            "lineIndex": c_u32(extra.get("line", 0)), "terminalName": "nullptr",
            "isPort": c_u32(extra.get("isPort", 0)), "lines": extra.get("lines", "nullptr")}
        body = "".join(f"    .{k} = {v},\n" for k, v in fields.items())
        return self.helper(("channel", tuple(fields.items())), "Channel",
                           lambda n: f"const tChannelDescriptor {n} = {{\n{body}}};")

    def ai_channels(self, count, style):
        expert = self.rule_text("aiExpert")
        out = []
        for n in range(count):
            if style == "hidden":
                out.append(self.channel(2, f"_ai{n}", 1, self.rule_list("hiddenAITerminal"),
                                        self.rule_list("hiddenAIUsages"), expert, positive=n,
                                        negative=n + parse_int(self.rule("hiddenAINegativeOffset")),
                                        routing=NO_INPUT, flags=1))
                continue
            if style not in ("standard", "noRSE"):
                raise DataError(f"unknown aiStyle {style!r}")
            half = "aiLowerHalf" if n % 16 < 8 else "aiUpperHalf"
            terminals = self.rule_list(half + ("NoRSE" if style == "noRSE" else ""))
            routing = parse_int(self.rule("aiRoutingLow" if n < 16 else "aiRoutingHigh"))
            out.append(self.channel(2, f"ai{n}", 0, terminals, self.rule_list("aiUsages"), expert, positive=n,
                                    negative=NO_INPUT, routing=routing, flags=1))
        return out

    def internal_channel(self, name):
        pairs, nodes, named = (self.section("codes", k) for k in ("pairs", "nodes", "named"))
        if name in pairs:
            codes = [parse_int(v) for _, v in split_list(pairs[name])]
        elif "_vs_" in name:
            a, b = name[1:].split("_vs_")
            if a not in nodes or b not in nodes:
                raise DataError(f"internal channel {name}: unknown node")
            codes = [parse_int(nodes[a]), parse_int(nodes[b])]
        elif name in named:
            codes = [parse_int(v) for _, v in split_list(named[name])]
        else:
            raise DataError(f"internal channel {name} has no codes")
        sensor_sec = self.section("sensor", "boardTemperature")
        extra = {}
        if name in [t for _, t in split_list(sensor_sec["channels"])]:
            kind, sname = parse_int(sensor_sec["kind"]), unquote(sensor_sec["name"])
            sensor = self.helper(("sensor", kind, sname), "Sensor",
                                 lambda n: f"const tChannelSensorDescriptor {n} = {{{kind}, u{c_text(sname)}}};")
            extra = {"sensor": "&" + sensor, "ari": unquote(sensor_sec["rangeInitializerClass"])}
        against_ground = codes[1] == parse_int(self.rule("aiGroundCode"))
        terminals = self.rule_list("internalAgainstAIGround" if against_ground else "internalOther")
        return self.channel(2, name, 1 if "_vs_" in name else 2, terminals, self.rule_list("internalUsages"),
                            self.rule_text("aiExpert"), positive=codes[0], negative=codes[1], routing=NO_INPUT,
                            flags=1, **extra)

    def internal_set(self, name):
        if name is None or name.strip() == "-":
            return None
        return [self.internal_channel(t) for _, t in split_list(self.section("internalset", name)["names"])]

    def port_channels(self, prefix, port, expert):
        lines = [self.channel(4, f"{prefix}port{port}/line{k}", 0, self.rule_list("noTerminal"),
                              self.rule_list("digitalUsages"), expert, isLine=1, port=port, line=k)
                 for k in range(8)]
        return lines

    def whole_port(self, name, port, lines):
        return self.channel(4, name, 0, self.rule_list("noTerminal"), self.rule_list("digitalUsages"), "",
                            port=port, isPort=1, lines=self.pointer_list("tChannelDescriptor", lines))

    def digital_channels(self, style):
        if style in ("onePort", "hidden"):
            prefix = "_" if style == "hidden" else ""
            lines = self.port_channels(prefix, 0, self.rule_text("lineExpert"))
            return [self.whole_port(f"{prefix}port0", 0, lines)] + lines, None
        if style != "fourPort":
            raise DataError(f"unknown digital style {style!r}")
        out, lines = [], []
        for port in range(4):
            port_lines = self.port_channels("", port, self.rule_text("fourPortLineExpert"))
            out += [self.whole_port(f"port{port}", port, port_lines)] + port_lines
            lines.append(port_lines)
        out.append(self.whole_port("port0_32", 0, sum(lines, [])))
        out.append(self.whole_port("port1_16", 1, lines[1] + lines[2]))
        return out, self.rule("fourPortExport").strip()

    def counter_channels(self, style):
        prefix = {"standard": "", "hidden": "_"}[style]
        expert, none = self.rule_text("counterExpert"), self.rule_list("noTerminal")
        ctr = [self.channel(3, f"{prefix}ctr{k}", 0, none, self.rule_list("counterUsages"), expert) for k in (0, 1)]
        return ctr + [self.channel(3, f"{prefix}freqout", 0, none, self.rule_list("freqOutUsages"), expert)]

    def pin_table(self, name):
        if name is None or name.strip() == "-":
            return "nullptr"
        keys = []
        for _, item in split_list(self.section("pins", name)["keys"]):
            lo, _, hi = item.partition("-")
            keys += range(parse_int(lo), parse_int(hi or lo) + 1)
        if keys != sorted(keys):
            raise DataError(f"[pins {name}]: keys not sorted")
        entries = self.helper(("pins", tuple(keys)), "Pins",
                              lambda n: f"const tBoardPinEntry {n}[] = {{" +
                                        ", ".join(f"{{{k}, u\"\", 0}}" for k in keys) + "};")
        return "&" + self.helper(("pintable", entries), "PinTable",
                                 lambda n: f"const tBoardPinTable {n} = {{{entries}, {entries} + {len(keys)}}};")

    def channel_list(self, name):
        sec = self.resolved("channels", name)
        unknown = set(sec) - CHANNEL_LIST_KEYS
        if unknown:
            raise DataError(f"[channels {name}]: unknown fields {sorted(unknown)}")

        def lst(descriptors, export=None):
            return "nullptr" if descriptors is None else self.pointer_list("tChannelDescriptor", descriptors, export)

        ai = lst(self.ai_channels(parse_int(sec["aiCount"]), sec["aiStyle"]))
        internal = lst(self.internal_set(sec["internal"]))
        internal2 = lst(self.internal_set(sec.get("internal2")))
        ao = None
        if parse_int(sec["ao"]):
            ao = [self.channel(1, f"ao{k}", 0, self.rule_list("aoTerminal"), self.rule_list("aoUsages"),
                               self.rule_text("aoExpert"), aoIndex=k) for k in (0, 1)]
        digital = lst(*self.digital_channels(sec["digital"]))
        counters = lst(self.counter_channels(sec["counters"]))
        fields = [
            ("routableRegistrar", c_text(unquote(sec["routableRegistrar"]))),
            ("channelListWord1", self.value(U32, sec["channelListWord1"], name)),
            ("channelListWord2", self.value(U32, sec["channelListWord2"], name)),
            ("aiChannels", ai), ("internalAIChannels", internal), ("internalAIChannels2", internal2),
            ("aoChannels", lst(ao)), ("digitalChannels", digital), ("counterChannels", counters),
            ("pinTable", self.pin_table(sec.get("pinTable"))),
            ("accessoryMap2", self.value(ref("accessoryrecord"), sec.get("accessoryMap2"), name)),
            ("connectorKind", self.value(U32, sec["connectorKind"], name)),
            ("accessoryByModel", self.value(U32, sec["accessoryByModel"], name)),
            ("accessoryModel", c_text(unquote(sec["accessoryModel"]))),
            ("channelListWord3", self.value(U32, sec["channelListWord3"], name)),
            ("channelListWord4", self.value(U32, sec["channelListWord4"], name)),
            ("groundSenseFlag", self.value(U32, sec["groundSenseFlag"], name))]
        ident = f"kChannelList_{name}"
        self.done[("channels", name)] = ident
        body = "".join(f"    .{k} = {v},\n" for k, v in fields)
        self.out.append((False, f"const tBoardChannelList {ident} = {{\n{body}}};"))
        return ident

    # -- boards --------------------------------------------------------------------------------
    def board(self, index, row):
        values = dict(self.resolved("board", "defaults"))
        for col in ("ai", "ao", "digital", "eeprom", "calibration", "channels", "auxiliary", "interface"):
            values[col] = row[col]
        values["miscDescriptor"] = row["misc"]
        for col in ("productID", "boardWord1", "boardWord2", "boardWord3", "boardWord4", "boardWord6", "boardWord8"):
            values[col] = row[col]
        model = row["model"]
        topic = row["pinoutHelpTopic"]
        values["modelName"] = f'"{model}"'
        values["pinoutHelpTopic"] = '"' + (topic if "::" in topic else f"Device_Pinouts::{topic}_Pinout.html") + '"'
        values["shortModelName"] = '"' + (model if row["shortModelName"] == "=" else row["shortModelName"]) + '"'
        values["boardWord11"] = row["boardWord3"]  # repeats boardWord3 on every board
        ident = f"kBoard_{index + 1}"
        self.out.append((False, self.struct("tBoardDescriptor", ident, BOARD_FIELDS, values, f"board {model}")))
        return ident

    def run(self):
        names = [self.board(i, row) for i, row in enumerate(self.boards)]
        # Every exported list must exist, even where no board's data reached it.
        for (kind, name), sec in self.sections.items():
            if kind == "u32list" and "export" in sec:
                self.u32_list([parse_int(v) for _, v in split_list(sec["values"])], parse_int(sec["terminator"]),
                              sec["export"])
        return names


DEFINITION = re.compile(r"const (?P<type>.+?) (?P<name>k\w+)(?P<array>\[\])? = (?P<init>.*);", re.S)
LITERAL = r'u?"(?:[^"\\]|\\.)*"'
IMAGE_TOKEN = re.compile(r"(?P<tag>makeBoardTag\(" + LITERAL + r"\))|(?P<text>" + LITERAL + r")"
                         r"|(?P<amp>&?)(?P<name>\bk\w+)(?: \+ (?P<plus>\d+))?")
LIST_TOKEN = re.compile(r"&(?P<name>\bk\w+)\b")


def top_level_count(init):
    """The number of elements of a braced initializer."""
    depth, count, item = 0, 0, False
    for c in re.sub(LITERAL, "s", init):
        if c in "{(":
            depth += 1
            item = item or depth > 1
        elif c in "})":
            depth -= 1
        elif c == "," and depth == 1:
            count, item = count + item, False
        elif not c.isspace() and depth >= 1:
            item = True
    return count + item


def image_layout(definitions):
    """Splits the definitions into the pointer-free image (one struct, one constant object, referenced
    by offset) and the lists of pointers (separate arrays, referenced by index into
    kCatalogueExternals). Returns the C++ text."""
    parsed = []
    for exported, text in definitions:
        m = DEFINITION.fullmatch(text)
        if not m:
            raise DataError(f"cannot lay out {text[:60]!r}")
        standalone = exported or "*" in m["type"]
        parsed.append((exported, standalone, m, text))
    image = {m["name"] for _, standalone, m, _ in parsed if not standalone}
    externals = [m["name"] for _, standalone, m, _ in parsed if standalone]
    external_index = {n: i for i, n in enumerate(externals)}
    texts = {}  # literal -> member name

    def text_member(literal):
        if literal not in texts:
            texts[literal] = f"k{'Wide' if literal.startswith('u') else ''}Text{len(texts) + 1}"
        return texts[literal]

    def image_ref(m):
        if m["tag"]:
            return m["tag"]
        if m["text"]:
            return f"tCatalogueOffset{{offsetof(tCatalogueImage, {text_member(m['text'])})}}"
        name = m["name"]
        if name in image:
            at = f"offsetof(tCatalogueImage, {name})"
            if m["plus"]:
                at += f" + {m['plus']} * sizeof(kCatalogueImage.{name}[0])"
            return f"tCatalogueOffset{{{at}}}"
        if name in external_index and not m["plus"]:
            return f"tCatalogueExternal{{{external_index[name]}}}"
        return m[0]

    members, inits, lists = [], [], []
    for exported, standalone, m, text in parsed:
        if standalone:
            lists.append((exported, LIST_TOKEN.sub(
                lambda t: f"&kCatalogueImage.{t['name']}" if t["name"] in image else t[0], text)))
            continue
        count = f"[{top_level_count(m['init'])}]" if m["array"] else ""
        members.append(f"  {m['type']} {m['name']}{count};")
        inits.append(f"    .{m['name']} = " + IMAGE_TOKEN.sub(image_ref, m["init"]).replace("\n", "\n    ") + ",")
    for literal, name in texts.items():
        char = "char16_t" if literal.startswith("u") else "char"
        members.append(f"  {char} {name}[sizeof({literal}) / sizeof({char})];")
        inits.append(f"    .{name} = {literal},")
    out = ["struct tCatalogueImage {"] + members + ["};", "",
           "constinit const tCatalogueImage kCatalogueImage = {"] + inits + ["};", ""]
    in_anon = False
    for exported, text in lists:
        if exported == in_anon:
            out.append("}  // namespace\n" if in_anon else "namespace {")
            in_anon = not exported
        out.append(text)
    if in_anon:
        out.append("}  // namespace\n")
    out.append("const void* const kCatalogueExternals[] = {" + ", ".join(externals) + "};")
    return "\n".join(out) + "\n"


def read_boards(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
    header = lines[0].split("\t")
    for line in lines[1:]:
        cells = line.split("\t")
        if len(cells) != len(header):
            raise DataError(f"boards.tsv: {len(cells)} columns in {line!r}")
        rows.append(dict(zip(header, cells)))
    if len(rows) != BOARD_COUNT:
        raise DataError(f"boards.tsv holds {len(rows)} boards, not {BOARD_COUNT}")
    ids = [parse_int(r["productID"]) for r in rows]
    if len(set(ids)) != len(ids):
        raise DataError("boards.tsv: a product ID occurs twice")
    for r in rows:
        for k in ("productID", "boardWord1", "boardWord2", "boardWord3", "boardWord4", "boardWord6", "boardWord8"):
            parse_int(r[k])
    return rows


def read_sections(paths):
    sections = {}
    for path in paths:
        cp = configparser.ConfigParser(interpolation=None, comment_prefixes=("#",), inline_comment_prefixes=None,
                                       delimiters=("=",), strict=True, empty_lines_in_values=False)
        cp.optionxform = str
        with open(path, encoding="utf-8") as f:
            cp.read_file(f)
        for title in cp.sections():
            parts = title.split()
            if len(parts) != 2:
                raise DataError(f"{path}: section [{title}] is not [KIND NAME]")
            kind, name = parts
            if kind not in RECORDS and kind not in OTHER_KINDS:
                raise DataError(f"{path}: unknown section kind {kind!r}")
            if (kind, name) in sections:
                raise DataError(f"{path}: section [{title}] given twice")
            sections[(kind, name)] = dict(cp[title])
    return sections


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out-dir", required=True)
    ap.add_argument("--name", required=True)
    ap.add_argument("data", nargs="+", help="boards.tsv, then the .ini files")
    args = ap.parse_args()
    tsv = [p for p in args.data if p.endswith(".tsv")]
    ini = [p for p in args.data if p.endswith(".ini")]
    try:
        if len(tsv) != 1:
            raise DataError("expected one boards .tsv file")
        gen = Generator(read_sections(ini), read_boards(tsv[0]))
        boards = gen.run()
        layout = image_layout(gen.out)
    except DataError as e:
        sys.exit(f"catalogue.py: {e}")

    h = os.path.join(args.out_dir, args.name + ".h")
    cpp = os.path.join(args.out_dir, args.name + ".cpp")
    with open(h, "w", encoding="utf-8") as f:
        f.write("#pragma once\n// Generated from data/catalogue/ by tools/gen/catalogue.py.\n"
                '#include "qvtnru/catalogue/kBoardDescriptorTable.h"\n')
    with open(cpp, "w", encoding="utf-8") as f:
        f.write("// Generated from data/catalogue/ by tools/gen/catalogue.py.\n")
        f.write(f'#include "{args.name}.h"\n\nnamespace nQVTNR100 {{\n')
        f.write(layout)
        f.write("const tBoardDescriptor* const kBoardDescriptorTable[kBoardCount] = {\n")
        f.write("".join(f"    &kCatalogueImage.{b},\n" for b in boards))
        f.write("};\n}  // namespace nQVTNR100\n")


if __name__ == "__main__":
    main()
