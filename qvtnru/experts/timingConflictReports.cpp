/*
 * Builds the description of a conflict entry by entry and raises it with the caller's code, source
 * and line. The report functions fill a local description through the addConflict helpers and
 * finish in raiseConflict. Refresh errors never reach the caller's status, so a report still goes
 * out when an attribute cannot be refreshed.
 */
#include "qvtnru/experts/timingConflictReports.h"

#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
// The attribute refreshed and its ID, on a status of the report's own.
template <class T>
u32 refreshedID(nQVMEL200::tAttribute<T>& attribute) {
  nQVMDBG100::tStatus2 own;
  attribute._invokeRetrievalStrategy(own);
  return attribute.getID(own);
}
}  // namespace

void addConflictEntry(tConflictingAttributesStatusDescription& description, nQVMEL200::tAttribute<f64>& attribute) {
  // The refresh needs a statement of its own: inside the call below, the value could be read
  // before it, as C++ leaves the order of arguments open.
  const u32 id = refreshedID(attribute);
  description.addDoubleAttribute(id, attribute.getCurrentValue());
}

void addConflictEntry(tConflictingAttributesStatusDescription& description, nQVMEL200::tAttribute<u32>& attribute) {
  const u32 id = refreshedID(attribute);
  description.addU32Attribute(id, attribute.getCurrentValue());
}

void addConflictEntry(tConflictingAttributesStatusDescription& description,
                      nQVMEL200::tAttribute<nQVMEL200::tWideString>& attribute) {
  const u32 id = refreshedID(attribute);
  description.addStringAttribute(id, attribute.getCurrentValue());
}

// iAttribute is the untyped base, so the caller supplies the text and no value is read.
void addConflictText(tConflictingAttributesStatusDescription& description, nQVMEL200::iAttribute& attribute,
                     const nQVPAL100::tWString& text) {
  nQVMDBG100::tStatus2 own;
  attribute._invokeRetrievalStrategy(own);
  description.addStringAttribute(attribute.getID(own), text);
}

void reportRateConflict(nQVMEL200::tAttribute<f64>& first, nQVMEL200::tAttribute<f64>& second,
                        nQVMEL200::iAttribute& divisor, i32 code, const char* source, i32 line,
                        nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTVXS100::tCaseInsensitiveBasicString* hyphen = terminalName(eTerminalName::kHyphen, status);
  // Without the hyphen text no conflict is raised here; the lookup had the caller's status to
  // report to.
  if (!hyphen) return;
  tConflictingAttributesStatusDescription description;
  addConflictEntry(description, first);
  addConflictEntry(description, second);
  addConflictText(description, divisor, *hyphen);
  raiseConflict(description, code, source, line, status);
}

void raiseConflict(const tConflictingAttributesStatusDescription& description, i32 code, const char* source,
                   i32 line, nQVMDBG100::tStatus2& status) {
  // An error already in the status is kept and the conflict dropped.
  if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, code, source, line, &description);
}
}  // namespace nQVTNX100
