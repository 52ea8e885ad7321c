#pragma once
// What the routing library builds from an inflated topography image: the terminals by id (from 1),
// their names in case-insensitive order, the edges leaving and reaching each terminal, the selectors
// with their inputs, the bus lines and buses, and the code and terminal-set name tables that came with
// the image. The decompressor builds it in one block; nothing in it changes afterwards.
#include <string_view>

#include "framework/pal/tTypes.h"

namespace nQVMRU210 {
struct tTerminalRecord {
  u32 flags;
  u32 resource;       // index into the code table
  u32 canonicalName;  // index into the names
  u32 busKind;        // index into the code table
  u32 busSubkind;     // index into the code table
  i32 line;           // bus line number; -1 for a terminal that is no bus line
  i32 setMask;        // bit i: member of terminal set i; -1: every set
};

struct tNameRecord {
  const char* text;  // not terminated
  u32 length;
  u32 terminal;
  std::string_view view() const { return {text, length}; }
};

// One edge seen from one end: `terminal` is the other end (the destination in the forward lists, the
// source in the reverse ones).
struct tEdge {
  u16 terminal;
  u16 value;
  u16 selector;
};
struct tEdgeIndex {
  u32 first;  // into the edge array
  u32 count;
};
struct tEdgeList {
  const tEdge* first;
  u32 count;
  const tEdge* begin() const { return first; }
  const tEdge* end() const { return first + count; }
};

struct tSelectorInput {
  u32 source;
  u32 inverted;
};
struct tSelectorRecord {
  u32 index;
  u32 group;
  u32 destination;
  u32 hasExtra;
  u32 extra;  // 0 unless hasExtra
  u32 inputCount;
  u32 firstInput;  // into the selector inputs
};

struct tBusLine {
  u32 terminal;
  u32 line;
};
struct tBus {
  const char* name;  // not terminated
  u32 nameLength;
  u32 firstLine;  // into the bus lines
  u32 lineCount;
};

struct QV_FRAMEWORK_API tTopographyInformation {
  u32 version;
  u32 groupCount;
  const u32* groupStarts;
  u32 nameCount;
  const tNameRecord* names;
  u32 terminalLimit;  // terminal count + 1: ids run from 1 to terminalLimit - 1
  const tTerminalRecord* terminals;  // by id; entry 0 is empty
  u32 edgeCount;      // in each direction
  const tEdge* forwardEdges;
  const tEdgeIndex* forwardIndex;  // by source id
  const tEdge* reverseEdges;
  const tEdgeIndex* reverseIndex;  // by destination id
  u32 selectorCount;
  const tSelectorRecord* selectors;
  u32 selectorInputCount;
  const tSelectorInput* selectorInputs;
  u32 busLineCount;
  const tBusLine* busLines;
  u32 busCount;
  const tBus* buses;
  u32 codeCount;  // also the number of terminal-set names
  const u32* codes;
  const char* const* setNames;

  u32 terminalCount() const { return terminalLimit - 1; }
  bool isTerminal(u32 id) const { return id != 0 && id < terminalLimit; }
  // The terminal a name denotes, canonical name or alias, letters without regard to case; 0 when none.
  u32 findTerminal(std::string_view name) const;
  u32 findTerminal(std::u16string_view name) const;
  std::string_view canonicalName(u32 terminal) const { return names[terminals[terminal].canonicalName].view(); }
  tEdgeList edgesFrom(u32 terminal) const {
    return {forwardEdges + forwardIndex[terminal].first, forwardIndex[terminal].count};
  }
  tEdgeList edgesInto(u32 terminal) const {
    return {reverseEdges + reverseIndex[terminal].first, reverseIndex[terminal].count};
  }
  const tSelectorInput* inputsOf(u32 selector) const { return selectorInputs + selectors[selector].firstInput; }
};

// The order of the names: bytes compared with ASCII capitals taken as small letters. A UTF-16 unit
// beyond ASCII sorts after every byte.
QV_FRAMEWORK_API int compareTerminalNames(std::string_view a, std::string_view b);
}  // namespace nQVMRU210
