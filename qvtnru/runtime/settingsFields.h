#pragma once
// The shared code of the settings records, included by each record's source file next to its
// field list: the visitors that write, read and check the fields, and the member operations built
// on them. The raising helpers take the location of the field list line that calls them.
#include <type_traits>

#include "framework/orb/streamValues.h"
#include "framework/orb/tClass.h"
#include "qvtnru/runtime/settingsRecord.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
#define QVTNR_CALLER_LOCATION const char *file = __builtin_FILE(), i32 line = static_cast<i32>(__builtin_LINE())

// Walks values(...) one by one, taking exact values apart into mantissa, exponent and unit.
template <class Derived>
class tFieldVisitor {
 public:
  template <class... T>
  void values(T&... v) {
    (one(v), ...);
  }

 private:
  template <class T>
  void one(T& v) {
    using U = std::remove_const_t<T>;
    if constexpr (std::is_same_v<U, tExactValue>)
      values(v.mantissa, v.exponent, v.unit);
    else if constexpr (std::is_same_v<U, tExactInterval>)
      values(v.low, v.high);
    else
      static_cast<Derived*>(this)->scalar(v);
  }
};

// Owned entries (the scan list): allocated on the platform allocator, released with the list.
template <class E>
void releaseEntries(nQVPAL100::tVector<E*>& list) {
  for (E* e : list) {
    e->~E();
    nQVPAL100::memFree(e);
  }
  list.clear();
}

// True when a copy lost storage: an identifier or a list that could not be copied whole.
class tShortCopyCheck : public tFieldVisitor<tShortCopyCheck> {
 public:
  bool isShort = false;
  template <class T>
  void scalar(const T&) {}
  void scalar(const nQVMRL100::tGeneralIdentifier& id) { isShort |= id.failed(); }
  void scalar(const nQVPAL100::tString& text) { isShort |= text.failed(); }
  void valueReadAsU32(const i32&) {}
  void list(const nQVPAL100::tVector<u32>& v, tListRule, QVTNR_CALLER_LOCATION) {
    (void)file, (void)line;
    isShort |= v.failed();
  }
  template <class E>
  void entries(const nQVPAL100::tVector<E*>& list, QVTNR_CALLER_LOCATION) {
    (void)file, (void)line;
    isShort |= list.failed();
    for (const E* e : list) E::visitFields(*e, *this);
  }
};

template <class R>
bool isShortCopy(const R& record) {
  tShortCopyCheck check;
  R::visitFields(record, check);
  return check.isShort;
}

// Appends an owned copy of `entry`. A list that cannot grow or a copy that cannot be made whole
// sets the list's failure flag and stores -50352; nothing is added then.
template <class E>
void addEntryCopy(nQVPAL100::tVector<E*>& list, const E& entry, nQVMDBG100::tStatus2& status, const char* file,
                  i32 line) {
  if (status.isFatal()) return;
  if (list.failed() ||
      (list.size() == list.capacity() && !list.reserve(list.size() < 4 ? 4 : 2 * list.size()))) {
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, file, line);
    return;
  }
  void* mem = nQVPAL100::memAllocate(sizeof(E), nullptr);
  E* copy = mem ? ::new (mem) E(entry) : nullptr;
  tShortCopyCheck check;
  if (copy) E::visitFields(*copy, check);
  if (!copy || check.isShort) {
    if (copy) copy->~E();
    nQVPAL100::memFree(mem);
    list.setFailed();
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, file, line);
    return;
  }
  list.push_back(copy);
}

// Appends one value to a list; -50352 when the list cannot grow.
inline void appendToList(nQVPAL100::tVector<u32>& list, u32 value, nQVMDBG100::tStatus2& status,
                         QVTNR_CALLER_LOCATION) {
  if (status.isFatal()) return;
  if (!list.push_back(value)) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, file, line);
}

// Failure flags that stop a write (or a read) before anything crosses the wire.
class tFailureFlagCheck : public tFieldVisitor<tFailureFlagCheck> {
 public:
  tFailureFlagCheck(nQVMDBG100::tStatus2& status, bool reading) : status_(status), reading_(reading) {}
  template <class T>
  void scalar(const T&) {}
  void valueReadAsU32(const i32&) {}
  void list(const nQVPAL100::tVector<u32>& v, tListRule rule, QVTNR_CALLER_LOCATION) {
    if (!reading_ && rule.checkBeforeWrite && v.failed()) raiseAtLine(status_, nQVPAL100::kStatusMemoryFull, file, line);
  }
  template <class E>
  void entries(const nQVPAL100::tVector<E*>& list, QVTNR_CALLER_LOCATION) {
    if (list.failed()) raiseAtLine(status_, nQVPAL100::kStatusMemoryFull, file, line);
  }

 private:
  nQVMDBG100::tStatus2& status_;
  bool reading_;
};

class tFieldWriter : public tFieldVisitor<tFieldWriter> {
 public:
  tFieldWriter(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) : w_(writer), s_(status) {}
  void scalar(const u32& v) { w_.writeU32(v, s_); }
  void scalar(const i32& v) { w_.writeI32(v, s_); }
  void scalar(const u16& v) { w_.writeU16(v, s_); }
  void scalar(const i16& v) { w_.writeI16(v, s_); }
  void scalar(const u64& v) { w_.write64(v, s_); }
  void scalar(const nQVMRL100::tGeneralIdentifier& id) { id.writeExternal(w_, s_); }
  void scalar(const nQVORB100::tGUID& g) { nQVORB100::writeGUID(w_, g, s_); }
  void scalar(const nQVPAL100::tString& text) { nQVORB100::writeNarrowText(w_, text, s_); }
  // Four words, most significant first.
  void scalar(const tTime64x64& t) {
    w_.writeU32(static_cast<u32>(t.high >> 32), s_);
    w_.writeU32(static_cast<u32>(t.high), s_);
    w_.writeU32(static_cast<u32>(t.low >> 32), s_);
    w_.writeU32(static_cast<u32>(t.low), s_);
  }
  void valueReadAsU32(const i32& v) { w_.writeI32(v, s_); }
  void list(const nQVPAL100::tVector<u32>& v, tListRule rule, QVTNR_CALLER_LOCATION) {
    if (s_.isFatal()) return;
    if (rule.limitCount && v.size() > 0xFFFFFFFFu) {
      raiseAtLine(s_, kStatusValueTooLarge, file, line);
      return;
    }
    w_.writeU32(static_cast<u32>(v.size()), s_);
    for (std::size_t i = 0; i < v.size() && s_.isNotFatal(); ++i) w_.writeU32(v[i], s_);
  }
  template <class E>
  void entries(const nQVPAL100::tVector<E*>& list, QVTNR_CALLER_LOCATION) {
    (void)file, (void)line;
    w_.writeU32(static_cast<u32>(list.size()), s_);
    for (std::size_t i = 0; i < list.size() && s_.isNotFatal(); ++i) E::visitFields(*list[i], *this);
  }

 private:
  nQVORB100::iObjectWriter& w_;
  nQVMDBG100::tStatus2& s_;
};

// Reads each value with the kind it was written with and stores it only when it was read.
class tFieldReader : public tFieldVisitor<tFieldReader> {
 public:
  tFieldReader(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) : r_(reader), s_(status) {}
  void scalar(u32& v) { store(v, r_.readU32(s_)); }
  void scalar(i32& v) { store(v, r_.readI32(s_)); }
  void scalar(u16& v) { store(v, r_.readU16(s_)); }
  void scalar(i16& v) { store(v, r_.readI16(s_)); }
  void scalar(u64& v) { store(v, r_.read64(s_)); }
  void scalar(nQVMRL100::tGeneralIdentifier& id) { id.readExternal(r_, s_); }
  void scalar(nQVORB100::tGUID& g) { store(g, nQVORB100::readGUID(r_, s_)); }
  void scalar(nQVPAL100::tString& text) { nQVORB100::readNarrowText(r_, text, s_); }
  void scalar(tTime64x64& t) {
    u32 w[4] = {};
    values(w[0], w[1], w[2], w[3]);
    if (s_.isFatal()) return;
    t.high = (static_cast<u64>(w[0]) << 32) | w[1];
    t.low = (static_cast<u64>(w[2]) << 32) | w[3];
  }
  void valueReadAsU32(i32& v) { store(v, static_cast<i32>(r_.readU32(s_))); }
  // Empties the list, then reads the count and the elements. A count the rest of the input cannot
  // hold gives -50003 before anything is allocated.
  void list(nQVPAL100::tVector<u32>& v, tListRule rule, QVTNR_CALLER_LOCATION) {
    if (s_.isFatal()) return;
    v.clear();
    const u32 n = r_.readU32(s_);
    if (s_.isFatal()) return;
    if (!r_.canHold(n, nQVORB100::eValueKind::kU32)) {
      raiseAtLine(s_, nQVORB100::kStatusEndOfInput, file, line);
      return;
    }
    if (rule.reserve && !v.reserve(n)) {
      raiseAtLine(s_, nQVPAL100::kStatusMemoryFull, file, line);
      return;
    }
    for (u32 i = 0; i < n; ++i) {
      const u32 x = r_.readU32(s_);
      if (s_.isFatal()) return;
      if (!v.push_back(x)) {
        raiseAtLine(s_, nQVPAL100::kStatusMemoryFull, file, line);
        return;
      }
    }
  }
  // Releases the entries held, then reads each entry into a default one and adds a copy of it.
  template <class E>
  void entries(nQVPAL100::tVector<E*>& list, QVTNR_CALLER_LOCATION) {
    if (s_.isFatal()) return;
    releaseEntries(list);
    const u32 n = r_.readU32(s_);
    for (u32 i = 0; i < n && s_.isNotFatal(); ++i) {
      E entry;
      E::visitFields(entry, *this);
      addEntryCopy(list, entry, s_, file, line);
    }
  }

 private:
  template <class T>
  void store(T& field, T value) {
    if (s_.isNotFatal()) field = value;
  }
  nQVORB100::iObjectReader& r_;
  nQVMDBG100::tStatus2& s_;
};

// The status a record's writer and reader work on (see eStatusStyle).
class tRecordStatus {
 public:
  tRecordStatus(eStatusStyle style, nQVMDBG100::tStatus2& caller, const char* file, i32 line)
      : caller_(caller), scoped_(style == eStatusStyle::kScoped) {
    if (scoped_ && caller.isWarning()) raiseAtLine(local_, caller.getCode(), file, line);
  }
  ~tRecordStatus() {
    if (scoped_) caller_.merge(local_);
  }
  tRecordStatus(const tRecordStatus&) = delete;
  tRecordStatus& operator=(const tRecordStatus&) = delete;
  nQVMDBG100::tStatus2& get() { return scoped_ ? local_ : caller_; }

 private:
  nQVMDBG100::tStatus2& caller_;
  nQVMDBG100::tStatus2 local_;
  bool scoped_;
};

// writeExternal (R const, S a writer) and readExternal (S a reader), mirror images: the failure
// flags that stop them, the fields in order, then the base part.
template <class R, class S>
void transferRecord(R& record, S& stream, nQVMDBG100::tStatus2& status, const char* file, i32 line) {
  using tRecord = std::remove_const_t<R>;
  constexpr bool reading = !std::is_const_v<R>;
  if (status.isFatal()) return;
  tRecordStatus scope(tRecord::kStatusStyle, status, file, line);
  nQVMDBG100::tStatus2& s = scope.get();
  tFailureFlagCheck check(s, reading);
  tRecord::visitFields(record, check);
  std::conditional_t<reading, tFieldReader, tFieldWriter> fields(stream, s);
  tRecord::visitFields(record, fields);
  if constexpr (reading)
    record.nQVMRL100::tPrimitiveSettings::readExternal(stream, s);
  else
    record.nQVMRL100::tPrimitiveSettings::writeExternal(stream, s);
}

// clone: a new instance of the record's class, assigned from the record. A copy that lost storage
// is still returned, with -50352.
template <class R>
nQVORB100::iCloneable* cloneRecord(const R& record, nQVMDBG100::tStatus2& status, const char* file, i32 line) {
  if (status.isFatal()) return nullptr;
  const nQVORB100::tClass* cls = nullptr;
  if constexpr (R::kCloneClass == eCloneClass::kByName) {
    i32 code = 0;
    cls = nQVORB100::tClass::forName(R::___classID.name, code);
    if (!cls) {
      status.setCode(code);
      return nullptr;
    }
  } else {
    cls = nQVORB100::tClass::forID(&R::___classID);
  }
  // -89000 for a missing instance or one of another class; a stray one is deleted through its class.
  R* copy = cls ? newInstanceAs<R>(*cls, status) : nullptr;
  if (!copy) {
    raiseAtLine(status, nQVORB100::kStatusWrongClass, file, line);
    return nullptr;
  }
  *copy = record;
  if (isShortCopy(*copy)) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, file, line);
  return copy;
}
}  // namespace nQVTNR100
#undef QVTNR_CALLER_LOCATION

// In a record's source file, after its visitFields: the member operations built on it.
#define QVTNR_SETTINGS_RECORD_DEFINITIONS(T)                                                                \
  ::nQVORB100::iCloneable* T::clone(::nQVMDBG100::tStatus2& status) const {                                 \
    return ::nQVTNR100::cloneRecord(*this, status, __FILE__, __LINE__);                                      \
  }                                                                                                         \
  void T::writeExternal(::nQVORB100::iObjectWriter& writer, ::nQVMDBG100::tStatus2& status) const {         \
    ::nQVTNR100::transferRecord(*this, writer, status, __FILE__, __LINE__);                                     \
  }                                                                                                         \
  void T::readExternal(::nQVORB100::iObjectReader& reader, ::nQVMDBG100::tStatus2& status) {                \
    ::nQVTNR100::transferRecord(*this, reader, status, __FILE__, __LINE__);                                      \
  }
