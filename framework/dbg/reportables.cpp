/*
 * Implements the report values that name an attribute, its enumeration values or a GUID. Each one
 * renders itself by giving translateValueList a callback that appends a single item, while the
 * translator supplies the wording. Reading goes into locals first, and members are assigned only
 * when the status shows no error, so a failed read leaves the object as it was. The enumeration
 * reportable holds a vector and so also has to check its copies for failed allocation.
 */
#include "framework/dbg/reportables.h"

#include "framework/orb/streamValues.h"

namespace nQVMDBG100 {
namespace {
// The status library's own reportables report as the status library.
void raiseMemoryFull(tStatus2& status) {
  // Raises rather than storing the plain code, so that component and file are recorded. The
  // recorded line is the one in this helper, whichever constructor called it.
  status._allocateImplementationObject(nQVPAL100::kStatusMemoryFull, "qvmdbgu", __FILE__, __LINE__);
}
}  // namespace

tPropertyIDReportable::tPropertyIDReportable(u32 attributeID, tStatus2&) : attributeID_(attributeID) {}

// The bases are default-constructed, so the attribute ID is all that passes from the other object.
tPropertyIDReportable::tPropertyIDReportable(const tPropertyIDReportable& other)
    : nQVORB100::tObject(), nQVORB100::iCloneable(), nQVORB100::iExternalizable(),
      nQVORB100::iCloneableExternalizable(), iVariantReportable(), attributeID_(other.attributeID_) {}

void tPropertyIDReportable::translate(iReportableTranslator& translator, nQVPAL100::tWString& out,
                                      tStatus2& status) const {
  // A single attribute is rendered as a list of one, so the callback ignores its index.
  translateValueList(translator, out, status, 1, [&](std::size_t) { return translator.appendPropertyID(attributeID_, out); });
}

bool tPropertyIDReportable::equals(const iVariantReportable& other, tStatus2&) const {
  const auto* o = nQVORB100::castTo<tPropertyIDReportable>(&other);
  // A null result of the cast makes the two unequal, so an object of another class is an ordinary
  // "no" and raises nothing.
  return o && o->attributeID_ == attributeID_;
}

iVariantReportable* tPropertyIDReportable::cloneReportable() const { return new tPropertyIDReportable(*this); }

void tPropertyIDReportable::writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const {
  if (status.isNotFatal()) writer.writeU32(attributeID_, status);
}

void tPropertyIDReportable::readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 id = reader.readU32(status);
  if (status.isNotFatal()) attributeID_ = id;
}

// Under an incoming error the attribute ID is still set, but the list stays empty.
tEnumPropertyReportable::tEnumPropertyReportable(u32 attributeID, i32 value, tStatus2& status)
    : attributeID_(attributeID) {
  if (status.isFatal()) return;
  if (!values_.push_back(value)) raiseMemoryFull(status);
}

tEnumPropertyReportable::tEnumPropertyReportable(u32 attributeID, const nQVPAL100::tVector<i32>& values,
                                                 tStatus2& status)
    : attributeID_(attributeID), values_(values) {
  // The vector shows a failed copy through failed() or a short size. An incomplete list is
  // emptied, so that a report cannot show just some of the values as if they were all.
  if (values_.failed() || values_.size() != values.size()) {
    values_.clear();
    if (status.isNotFatal()) raiseMemoryFull(status);
  }
}

// There is no status here to report a failed list copy; cloneReportable checks for it afterwards.
tEnumPropertyReportable::tEnumPropertyReportable(const tEnumPropertyReportable& other)
    : nQVORB100::tObject(), nQVORB100::iCloneable(), nQVORB100::iExternalizable(),
      nQVORB100::iCloneableExternalizable(), iVariantReportable(), attributeID_(other.attributeID_),
      values_(other.values_) {}

void tEnumPropertyReportable::translate(iReportableTranslator& translator, nQVPAL100::tWString& out,
                                        tStatus2& status) const {
  // An empty list appends no value; translateValueList then uses the empty-container text if the
  // translator offers one.
  translateValueList(translator, out, status, values_.size(),
                     [&](std::size_t i) { return translator.appendEnumValue(attributeID_, values_[i], out); });
}

bool tEnumPropertyReportable::equals(const iVariantReportable& other, tStatus2&) const {
  const auto* o = nQVORB100::castTo<tEnumPropertyReportable>(&other);
  return o && o->attributeID_ == attributeID_ && o->values_ == values_;
}

iVariantReportable* tEnumPropertyReportable::cloneReportable() const {
  auto* copy = new tEnumPropertyReportable(*this);
  // The clone is complete or null: a copy that lost values is deleted instead of being returned
  // with a shorter list.
  if (copy && (copy->values_.failed() || copy->values_.size() != values_.size())) {
    delete copy;
    copy = nullptr;
  }
  return copy;
}

void tEnumPropertyReportable::writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const {
  if (status.isFatal()) return;
  // The order must match readExternal. At 4 bytes for each number, a list of two values takes 4 +
  // 4 + 2 * 4 = 16 bytes.
  writer.writeU32(attributeID_, status);
  writer.writeU32(static_cast<u32>(values_.size()), status);
  for (i32 v : values_) writer.writeI32(v, status);
}

void tEnumPropertyReportable::readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 id = reader.readU32(status);
  const u32 n = reader.readU32(status);
  if (status.isFatal()) return;
  // Each value takes 4 bytes, so with 10 bytes left a count of 2 passes and 3 is refused. Checking
  // before the resize keeps a corrupt count from requesting a huge allocation, and dividing avoids
  // the overflow that n * 4 could have in 32 bits.
  if (n > reader.remaining() / 4) {
    status.setCode(nQVORB100::kStatusCountBeyondInput);
    return;
  }
  nQVPAL100::tVector<i32> values;
  if (!values.resize(n)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (i32& v : values) v = reader.readI32(status);
  // A read may fail partway through the list, so the ID and the values are replaced together only
  // after this check.
  if (status.isFatal()) return;
  attributeID_ = id;
  values_ = std::move(values);
}

tGUIDReportable::tGUIDReportable(const nQVORB100::tGUID& guid, tStatus2&) : guid_(guid) {}

tGUIDReportable::tGUIDReportable(const tGUIDReportable& other)
    : nQVORB100::tObject(), nQVORB100::iCloneable(), nQVORB100::iExternalizable(),
      nQVORB100::iCloneableExternalizable(), iVariantReportable(), guid_(other.guid_) {}

void tGUIDReportable::translate(iReportableTranslator& translator, nQVPAL100::tWString& out, tStatus2& status) const {
  translateValueList(translator, out, status, 1, [&](std::size_t) { return translator.appendGUID(guid_, out); });
}

bool tGUIDReportable::equals(const iVariantReportable& other, tStatus2&) const {
  const auto* o = nQVORB100::castTo<tGUIDReportable>(&other);
  return o && o->guid_ == guid_;
}

iVariantReportable* tGUIDReportable::cloneReportable() const { return new tGUIDReportable(*this); }

void tGUIDReportable::writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const {
  if (status.isNotFatal()) nQVORB100::writeGUID(writer, guid_, status);
}

void tGUIDReportable::readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVORB100::tGUID g = nQVORB100::readGUID(reader, status);
  // A GUID is read in several parts; the old one stays unless all of them arrived without error.
  if (status.isNotFatal()) guid_ = g;
}
}  // namespace nQVMDBG100
