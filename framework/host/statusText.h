#pragma once
// Statuses in words: the status library's description of the code and the description's report
// items by their names, attribute IDs with theirs.
#include <string>

#include "framework/dbg/tStatus2.h"

namespace nQVMDBG100 {
class iStatus2Description;
}

namespace nQVMHST100 {
// The items, grouped by the attribute each group starts with: "attribute 4880 (samples per
// channel): 1 is outside [2, 33554432]"; groups separated by "; ".
std::string itemsText(const nQVMDBG100::iStatus2Description& description);
// What failed: the code's description and the items ("the value is not supported: attribute ..."),
// or "status CODE" for a code the status library does not describe and a status without items.
std::string statusWords(const nQVMDBG100::tStatus2& status);
// The code, then the component, source and line when raised, then the items, as the demo prints a
// failure: "-200077 qvtnru source/...:2282 attribute 4880 (samples per channel): 1 is outside ...".
std::string statusText(const nQVMDBG100::tStatus2& status);
// A command's failure or warning as its one line: "travex COMMAND: WHAT: WORDS (CODE COMPONENT
// SOURCE:LINE)"; a warning has "warning" for WHAT.
std::string statusLine(const char* command, const std::string& what, const nQVMDBG100::tStatus2& status);
// Prints the line of an error or a warning on standard error (nothing for 0) and gives the exit
// code: 1 for an error, else 0.
int reportStatus(const char* command, const std::string& what, const nQVMDBG100::tStatus2& status);
}  // namespace nQVMHST100
