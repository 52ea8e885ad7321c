#pragma once
// The clause runtime of the generated capability tables and range initializers. A clause looks an
// attribute up by ID; when the provider has it, both state words become 0 and the default,
// user-desired and current values the clause's default; a ranged clause then stores its static
// descriptor in the attribute and the range the factory makes from it. A missing attribute is
// skipped silently; nothing happens under an error.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iAttributeProvider.h"
#include "framework/mel/tAttribute.h"
#include "framework/mel/tRangeFlyweight.h"

namespace nQVTNR100 {
using nQVMEL200::tAttributeBase;

// The operations return the attribute, or null. The argument after the default is not read.
tAttributeBase* initU32Attribute(nQVMEL200::iAttributeProvider* provider, u32 id, u32 value, u32,
                                 nQVMDBG100::tStatus2& status);
tAttributeBase* initU64Attribute(nQVMEL200::iAttributeProvider* provider, u32 id, u64 value, u32,
                                 nQVMDBG100::tStatus2& status);
tAttributeBase* initStringAttribute(nQVMEL200::iAttributeProvider* provider, u32 id, const char16_t* value, u32,
                                    nQVMDBG100::tStatus2& status);
tAttributeBase* initStringListAttribute(nQVMEL200::iAttributeProvider* provider, u32 id, u32, u32,
                                        nQVMDBG100::tStatus2& status);
tAttributeBase* initU32ContinuousAttribute(nQVMEL200::iAttributeProvider* provider, u32 id, u32 value, u32,
                                           const nQVMEL200::tContinuousRangeFlyweight<u32>* flyweight,
                                           nQVMDBG100::tStatus2& status);
tAttributeBase* initF64ContinuousAttribute(nQVMEL200::iAttributeProvider* provider, u32 id, f64 value, u32,
                                           const nQVMEL200::tContinuousRangeFlyweight<f64>* flyweight,
                                           nQVMDBG100::tStatus2& status);
tAttributeBase* initI32DiscreteAttribute(nQVMEL200::iAttributeProvider* provider, u32 id, i32 value, u32,
                                         const nQVMEL200::tDiscreteRangeFlyweight<i32>* flyweight,
                                         nQVMDBG100::tStatus2& status);
tAttributeBase* initU32DiscreteAttribute(nQVMEL200::iAttributeProvider* provider, u32 id, u32 value, u32,
                                         const nQVMEL200::tDiscreteRangeFlyweight<u32>* flyweight,
                                         nQVMDBG100::tStatus2& status);

// Default setters of a wide-string or string-list attribute (null: nothing). -50352 when the value
// cannot be built; the default is then left as it was.
void setStringDefault(tAttributeBase* attribute, const char16_t* text, nQVMDBG100::tStatus2& status);
// The list of one empty string.
void setStringListDefault(tAttributeBase* attribute, u32, nQVMDBG100::tStatus2& status);
// "PFI0", through initializeValues.
void setDefaultPFI0(tAttributeBase* attribute, u32, nQVMDBG100::tStatus2& status);

// Building blocks of the clauses above, for clause kinds the tables write inline. A 32-bit value
// lands in a tAttribute<u32> or tAttribute<i32> alike (the same bits); any other mismatch of value
// kind and attribute is -89000.
void applyDefault(tAttributeBase* attribute, u32 value, nQVMDBG100::tStatus2& status);
void applyDefault(tAttributeBase* attribute, i32 value, nQVMDBG100::tStatus2& status);
void applyDefault(tAttributeBase* attribute, u64 value, nQVMDBG100::tStatus2& status);
void applyDefault(tAttributeBase* attribute, f64 value, nQVMDBG100::tStatus2& status);
void applyDefault(tAttributeBase* attribute, const char16_t* value, nQVMDBG100::tStatus2& status);
// Stores the descriptor, then the factory's range (also when the factory fails).
void installRange(tAttributeBase* attribute, const nQVMEL200::tContinuousRangeFlyweight<u32>* flyweight, nQVMDBG100::tStatus2& status);
void installRange(tAttributeBase* attribute, const nQVMEL200::tContinuousRangeFlyweight<u64>* flyweight, nQVMDBG100::tStatus2& status);
void installRange(tAttributeBase* attribute, const nQVMEL200::tContinuousRangeFlyweight<f64>* flyweight, nQVMDBG100::tStatus2& status);
void installRange(tAttributeBase* attribute, const nQVMEL200::tDiscreteRangeFlyweight<i32>* flyweight, nQVMDBG100::tStatus2& status);
void installRange(tAttributeBase* attribute, const nQVMEL200::tDiscreteRangeFlyweight<u32>* flyweight, nQVMDBG100::tStatus2& status);
void installRange(tAttributeBase* attribute, const nQVMEL200::tDiscreteRangeFlyweight<f64>* flyweight, nQVMDBG100::tStatus2& status);
void installRange(tAttributeBase* attribute, const nQVMEL200::tDiscreteRangeFlyweight<const char16_t*>* flyweight,
                  nQVMDBG100::tStatus2& status);
// Steps 1 to 3 of a clause: the attribute, or null (missing, or an error).
tAttributeBase* lookUpClauseAttribute(nQVMEL200::iAttributeProvider* provider, u32 id, nQVMDBG100::tStatus2& status);

// The value kind of a clause.
enum class eClauseType : u8 { i32, u32, u64, f64, wstring, list };

// Clauses held as constant data, walked by applyClauseList. A clause's default and range are indices
// into the pools of its list, so that the lists need no relocation.
enum class eClauseRange : u8 { none, discreteI32, discreteF64, discreteWide, continuousF64, openF64 };
struct tClauseData {
  u32 attribute;
  eClauseType type;    // i32, u32, f64 or wstring
  eClauseRange range;
  u16 rangeIndex;      // into the pool array of the range's kind
  u32 value;           // i32 and u32: the value's bits; f64: index into f64Values; wstring: into wideValues
};
struct tClausePools {
  const f64* f64Values;
  const char16_t* const* wideValues;
  const nQVMEL200::tDiscreteRangeFlyweight<i32>* discreteI32;
  const nQVMEL200::tDiscreteRangeFlyweight<f64>* discreteF64;
  const nQVMEL200::tDiscreteRangeFlyweight<const char16_t*>* discreteWide;
  const nQVMEL200::tContinuousRangeFlyweight<f64>* continuousF64;
  // The writable descriptor `index` of an open-ended range.
  const nQVMEL200::tContinuousRangeFlyweight<f64>* (*openF64)(u32 index);
};
// The descriptor a clause names, or null for none.
const void* clauseDescriptor(const tClausePools& pools, const tClauseData& clause);
// Applies the clauses in order by the clause rule; stops at the first error.
void applyClauseList(const tClausePools& pools, const tClauseData* clauses, u32 count,
                     nQVMEL200::iAttributeProvider* provider, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
