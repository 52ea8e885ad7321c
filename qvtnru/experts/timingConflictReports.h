#pragma once
// Conflicting-attributes reports of the timing experts. Each entry's attribute is refreshed and its
// ID read on a status of the report's own, whose errors are dropped; the code is raised with the
// description only into a status without an error.
#include "framework/mel/iAttribute.h"
#include "framework/mel/tAttribute.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"

namespace nQVTNX100 {
using nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription;

void addConflictEntry(tConflictingAttributesStatusDescription& description, nQVMEL200::tAttribute<f64>& attribute);
void addConflictEntry(tConflictingAttributesStatusDescription& description, nQVMEL200::tAttribute<u32>& attribute);
void addConflictEntry(tConflictingAttributesStatusDescription& description,
                      nQVMEL200::tAttribute<nQVMEL200::tWideString>& attribute);
// The attribute with a text in place of its value.
void addConflictText(tConflictingAttributesStatusDescription& description, nQVMEL200::iAttribute& attribute,
                     const nQVPAL100::tWString& text);

// Two entries, in order, then `code`.
template <class A, class B>
void reportConflict(A& first, B& second, i32 code, const char* source, i32 line, nQVMDBG100::tStatus2& status);

// Two rates and a divisor given as "-" (the divisor is unknown because a rate is): `code`.
void reportRateConflict(nQVMEL200::tAttribute<f64>& first, nQVMEL200::tAttribute<f64>& second,
                        nQVMEL200::iAttribute& divisor, i32 code, const char* source, i32 line,
                        nQVMDBG100::tStatus2& status);

void raiseConflict(const tConflictingAttributesStatusDescription& description, i32 code, const char* source,
                   i32 line, nQVMDBG100::tStatus2& status);

template <class A, class B>
void reportConflict(A& first, B& second, i32 code, const char* source, i32 line, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tConflictingAttributesStatusDescription description;
  addConflictEntry(description, first);
  addConflictEntry(description, second);
  raiseConflict(description, code, source, line, status);
}
}  // namespace nQVTNX100
