/*
 * Sets the defaults and ranges of attributes found by ID through a provider. The init functions
 * with their typed arguments and applyClauseList with its constant data follow the same order:
 * look the attribute up, set the default, then install a range if the clause has one. The C++ type
 * of the value or descriptor picks an overload, and a checked cast confirms the attribute's type
 * before the write. One status runs through it all; a fatal one turns later steps into no-ops, but
 * a default already set stays when the range fails.
 */
#include "qvtnru/support/attributeClauses.h"

#include "framework/mel/tRangeFactory.h"
#include "framework/orb/tClass.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::iAttributeProvider;
using nQVMEL200::tAttribute;
using nQVMEL200::tWideString;
using nQVMEL200::tWideStringList;

// Null plus kStatusWrongClass when the attribute holds another type. It tests neither for a null
// argument nor for an earlier error, so its callers do both first.
template <class T>
tAttribute<T>* typed(tAttributeBase* attribute, tStatus2& status) {
  tAttribute<T>* a = nQVORB100::castTo<tAttribute<T>>(attribute);
  if (!a) status.setCode(nQVORB100::kStatusWrongClass);
  return a;
}

// Common body for values that fit exactly one attribute type, with no second type to try.
template <class T>
void applyTyped(tAttributeBase* attribute, const T& value, tStatus2& status) {
  if (!attribute || status.isFatal()) return;
  if (tAttribute<T>* a = typed<T>(attribute, status)) a->setDefaultValue(value, status);
}

// T is the attribute's value type and is given by the caller; F is deduced, since a descriptor's
// element type can differ from T.
template <class T, class F>
void installTyped(tAttributeBase* attribute, const F* flyweight, tStatus2& status) {
  if (!attribute || status.isFatal()) return;
  tAttribute<T>* a = typed<T>(attribute, status);
  if (!a) return;
  // The type check came first, so a wrong attribute with a null descriptor reports
  // kStatusWrongClass, not -50004.
  if (!flyweight) {
    status.setCode(-50004);
    return;
  }
  a->setFlyweight(flyweight);
  a->setRange(nQVMEL200::tRangeFactory::getRangeInstancePtr(*flyweight, status));
}

// The attribute comes back even when its default could not be set, so a non-null result does not
// mean success; that is in status.
template <class V>
tAttributeBase* valueClause(iAttributeProvider* provider, u32 id, const V& value, tStatus2& status) {
  tAttributeBase* attribute = lookUpClauseAttribute(provider, id, status);
  if (attribute && status.isNotFatal()) applyDefault(attribute, value, status);
  return attribute;
}

// After a failed default the range step is left out, and the attribute is still returned.
template <class V, class F>
tAttributeBase* rangedClause(iAttributeProvider* provider, u32 id, const V& value, const F* flyweight, tStatus2& status) {
  tAttributeBase* attribute = valueClause(provider, id, value, status);
  if (attribute && status.isNotFatal()) installRange(attribute, flyweight, status);
  return attribute;
}
}  // namespace

// Null with a fatal status is an error; null without one means the provider has no such attribute.
// A null provider counts as an error, not as a missing attribute.
tAttributeBase* lookUpClauseAttribute(iAttributeProvider* provider, u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (!provider) {
    status.setCode(-50004);
    return nullptr;
  }
  return provider->getAttribute(id, status);
}

// The first cast leaves status alone, so kStatusWrongClass appears only when the attribute is
// neither u32 nor i32. The conversion keeps the bits: 0xFFFFFFFF is stored as -1 in an i32
// attribute.
void applyDefault(tAttributeBase* attribute, u32 value, tStatus2& status) {
  if (!attribute || status.isFatal()) return;
  if (auto* u = nQVORB100::castTo<tAttribute<u32>>(attribute))
    u->setDefaultValue(value, status);
  else if (tAttribute<i32>* s = typed<i32>(attribute, status))
    s->setDefaultValue(static_cast<i32>(value), status);
}
// Mirror of the u32 overload with i32 tried first: -1 reaches a u32 attribute as 0xFFFFFFFF.
void applyDefault(tAttributeBase* attribute, i32 value, tStatus2& status) {
  if (!attribute || status.isFatal()) return;
  if (auto* s = nQVORB100::castTo<tAttribute<i32>>(attribute))
    s->setDefaultValue(value, status);
  else if (tAttribute<u32>* u = typed<u32>(attribute, status))
    u->setDefaultValue(static_cast<u32>(value), status);
}
// No second type is tried here: a u64 meant for a u32 attribute is refused, not narrowed.
void applyDefault(tAttributeBase* attribute, u64 value, tStatus2& status) { applyTyped<u64>(attribute, value, status); }
void applyDefault(tAttributeBase* attribute, f64 value, tStatus2& status) { applyTyped<f64>(attribute, value, status); }
void applyDefault(tAttributeBase* attribute, const char16_t* value, tStatus2& status) {
  setStringDefault(attribute, value, status);
}

// Ranges do not cross between u32 and i32 as defaults do. An i32 clause on a u32 attribute
// therefore gets its default set and then fails here with kStatusWrongClass.
void installRange(tAttributeBase* a, const nQVMEL200::tContinuousRangeFlyweight<u32>* f, tStatus2& s) { installTyped<u32>(a, f, s); }
void installRange(tAttributeBase* a, const nQVMEL200::tContinuousRangeFlyweight<u64>* f, tStatus2& s) { installTyped<u64>(a, f, s); }
void installRange(tAttributeBase* a, const nQVMEL200::tContinuousRangeFlyweight<f64>* f, tStatus2& s) { installTyped<f64>(a, f, s); }
void installRange(tAttributeBase* a, const nQVMEL200::tDiscreteRangeFlyweight<i32>* f, tStatus2& s) { installTyped<i32>(a, f, s); }
void installRange(tAttributeBase* a, const nQVMEL200::tDiscreteRangeFlyweight<u32>* f, tStatus2& s) { installTyped<u32>(a, f, s); }
void installRange(tAttributeBase* a, const nQVMEL200::tDiscreteRangeFlyweight<f64>* f, tStatus2& s) { installTyped<f64>(a, f, s); }
// The descriptor lists raw text pointers while the attribute holds tWideString, so the two types
// differ only in this overload.
void installRange(tAttributeBase* a, const nQVMEL200::tDiscreteRangeFlyweight<const char16_t*>* f, tStatus2& s) {
  installTyped<tWideString>(a, f, s);
}

tAttributeBase* initU32Attribute(iAttributeProvider* provider, u32 id, u32 value, u32, tStatus2& status) {
  return valueClause(provider, id, value, status);
}
tAttributeBase* initU64Attribute(iAttributeProvider* provider, u32 id, u64 value, u32, tStatus2& status) {
  return valueClause(provider, id, value, status);
}
tAttributeBase* initStringAttribute(iAttributeProvider* provider, u32 id, const char16_t* value, u32, tStatus2& status) {
  return valueClause(provider, id, value, status);
}
// Does not go through valueClause because no applyDefault overload takes a list.
tAttributeBase* initStringListAttribute(iAttributeProvider* provider, u32 id, u32, u32, tStatus2& status) {
  tAttributeBase* attribute = lookUpClauseAttribute(provider, id, status);
  if (attribute && status.isNotFatal()) setStringListDefault(attribute, 0, status);
  return attribute;
}
// The argument types choose the applyDefault and installRange overloads inside rangedClause; the
// three functions after this one differ from it only in those types.
tAttributeBase* initU32ContinuousAttribute(iAttributeProvider* provider, u32 id, u32 value, u32,
                                           const nQVMEL200::tContinuousRangeFlyweight<u32>* flyweight, tStatus2& status) {
  return rangedClause(provider, id, value, flyweight, status);
}
tAttributeBase* initF64ContinuousAttribute(iAttributeProvider* provider, u32 id, f64 value, u32,
                                           const nQVMEL200::tContinuousRangeFlyweight<f64>* flyweight, tStatus2& status) {
  return rangedClause(provider, id, value, flyweight, status);
}
tAttributeBase* initI32DiscreteAttribute(iAttributeProvider* provider, u32 id, i32 value, u32,
                                         const nQVMEL200::tDiscreteRangeFlyweight<i32>* flyweight, tStatus2& status) {
  return rangedClause(provider, id, value, flyweight, status);
}
tAttributeBase* initU32DiscreteAttribute(iAttributeProvider* provider, u32 id, u32 value, u32,
                                         const nQVMEL200::tDiscreteRangeFlyweight<u32>* flyweight, tStatus2& status) {
  return rangedClause(provider, id, value, flyweight, status);
}

// The result has lost its type, so the caller must cast it back according to the same
// clause.range. rangeIndex has to lie inside the chosen pool, as the pools carry no lengths. A
// discreteF64 clause with rangeIndex 2 yields &discreteF64[2].
const void* clauseDescriptor(const tClausePools& pools, const tClauseData& clause) {
  switch (clause.range) {
    case eClauseRange::none: break;
    case eClauseRange::discreteI32: return &pools.discreteI32[clause.rangeIndex];
    case eClauseRange::discreteF64: return &pools.discreteF64[clause.rangeIndex];
    case eClauseRange::discreteWide: return &pools.discreteWide[clause.rangeIndex];
    case eClauseRange::continuousF64: return &pools.continuousF64[clause.rangeIndex];
    case eClauseRange::openF64: return pools.openF64(clause.rangeIndex);
  }
  return nullptr;
}

// The clause's type decides how value is read, and its range decides the descriptor's pool. For
// example, type f64 with value 3 and range continuousF64 with rangeIndex 1 sets f64Values[3] as
// the default, then installs continuousF64[1].
void applyClauseList(const tClausePools& pools, const tClauseData* clauses, u32 count, iAttributeProvider* provider,
                     tStatus2& status) {
  for (u32 i = 0; i < count && status.isNotFatal(); ++i) {
    const tClauseData& c = clauses[i];
    tAttributeBase* a = lookUpClauseAttribute(provider, c.attribute, status);
    // Skips just this clause when the attribute is missing; after an error the loop condition ends
    // the walk.
    if (!a) continue;
    switch (c.type) {
      // value carries raw bits, so 0xFFFFFFFE becomes -2.
      case eClauseType::i32: applyDefault(a, static_cast<i32>(c.value), status); break;
      case eClauseType::u32: applyDefault(a, c.value, status); break;
      case eClauseType::f64: applyDefault(a, pools.f64Values[c.value], status); break;
      case eClauseType::wstring: setStringDefault(a, pools.wideValues[c.value], status); break;
      case eClauseType::u64:
      case eClauseType::list: status.setCode(-50150); break;  // no list holds these
    }
    // Looked up even after a failed default; installRange then returns before using it.
    const void* descriptor = clauseDescriptor(pools, c);
    switch (c.range) {
      case eClauseRange::none: break;
      case eClauseRange::discreteI32:
        installRange(a, static_cast<const nQVMEL200::tDiscreteRangeFlyweight<i32>*>(descriptor), status);
        break;
      case eClauseRange::discreteF64:
        installRange(a, static_cast<const nQVMEL200::tDiscreteRangeFlyweight<f64>*>(descriptor), status);
        break;
      case eClauseRange::discreteWide:
        installRange(a, static_cast<const nQVMEL200::tDiscreteRangeFlyweight<const char16_t*>*>(descriptor), status);
        break;
      // Both kinds share one descriptor type and differ only in where clauseDescriptor found it.
      case eClauseRange::continuousF64:
      case eClauseRange::openF64:
        installRange(a, static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(descriptor), status);
        break;
    }
  }
}

// Building the string reports failure through failed(), not through status, so it is checked
// before the value is used.
void setStringDefault(tAttributeBase* attribute, const char16_t* text, tStatus2& status) {
  if (!attribute || status.isFatal()) return;
  const tWideString value(text);
  if (value.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  applyTyped<tWideString>(attribute, value, status);
}

void setStringListDefault(tAttributeBase* attribute, u32, tStatus2& status) {
  if (!attribute || status.isFatal()) return;
  tWideStringList list;
  if (!list.push_back(tWideString()))
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  else if (list[0].failed())
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  // Also reached after a failure above, where the fatal status makes applyTyped leave the
  // attribute alone.
  applyTyped<tWideStringList>(attribute, list, status);
}

// Unlike the two setters above, this builds its string before it tests status for an earlier
// error.
void setDefaultPFI0(tAttributeBase* attribute, u32, tStatus2& status) {
  if (!attribute) return;
  const tWideString value(u"PFI0");
  if (value.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  if (status.isFatal()) return;
  if (tAttribute<tWideString>* a = typed<tWideString>(attribute, status)) a->initializeValues(value, status);
}
}  // namespace nQVTNR100
