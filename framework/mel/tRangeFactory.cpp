/*
 * Builds range objects from static descriptors and shares them through one hash table. Each public
 * overload names a range class and a kind and calls instance(), which hashes the descriptor's
 * address, searches that bucket and builds a range only when no node matches. A range copies the
 * descriptor's data, and later lookups compare the descriptor with that copy. One mutex guards the
 * buckets and the count; the ranges themselves are checked without it, as their methods are const
 * and change only the caller's value and status.
 */
#include "framework/mel/tRangeFactory.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "framework/pal/memory.h"
#include "framework/pal/tVector.h"

namespace nQVMEL200 {
namespace {
using nQVMDBG100::tStatus2;
using tWideText = nQVTVXS100::tCaseInsensitiveBasicString;

// Stored in each node to record the concrete range class, which instance() must know before it
// casts the object back.
enum class eKind : u32 { discreteI32, discreteU32, discreteF64, discreteString, continuousF64, continuousU32, continuousU64 };

// A base without a type parameter, so the cache can destroy ranges of any T through one virtual
// destructor.
class tRangeObject {
 public:
  virtual ~tRangeObject() = default;
};

// Descriptors match by their bits: 0.0 and -0.0 are different bounds, and a NaN matches itself.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
class tContinuousRange final : public iRange<T>, public tRangeObject {
 public:
  explicit tContinuousRange(const tContinuousRangeFlyweight<T>& flyweight) : descriptor_(flyweight) {}
  // Nothing is allocated here, but instance() asks this of every range class.
  bool failed() const { return false; }
  bool matches(const tContinuousRangeFlyweight<T>& f) const {
    return sameBits(f.minimum, descriptor_.minimum) && sameBits(f.maximum, descriptor_.maximum) && f.code == descriptor_.code;
  }
  bool contains(const T& value) const override { return value >= descriptor_.minimum && value <= descriptor_.maximum; }
  void coerce(T& value, u32, const void*, tStatus2& status) const override {
    // There is no clamping: with bounds 0 and 10, the value 10 passes, while 10.5 raises the error
    // and stays 10.5.
    if (status.isFatal() || contains(value)) return;
    // description: continuous range error (43 attribute ID, 36 value, 115 maximum, 116 minimum)
    QV_MEL_RAISE(status, kStatusValueOutOfRange);
  }

 private:
  tContinuousRangeFlyweight<T> descriptor_;
};

template <class T>
u32 listedCount(const tDiscreteRangeFlyweight<T>& f) {
  // A null list counts as empty whatever count says. The constructors follow the same rule, so
  // such a descriptor still matches its cached range.
  return f.values ? f.count : 0;
}

template <class T>
class tDiscreteRange final : public iRange<T>, public tRangeObject {
 public:
  explicit tDiscreteRange(const tDiscreteRangeFlyweight<T>& f) : codeA_(f.codeA), codeB_(f.codeB), codeC_(f.codeC) {
    if (f.values) values_.assign(f.values, f.values + f.count);
  }
  bool failed() const { return values_.failed(); }
  bool matches(const tDiscreteRangeFlyweight<T>& f) const {
    // The size test comes first because it keeps the loop below inside the descriptor's array.
    if (listedCount(f) != values_.size() || f.codeA != codeA_ || f.codeB != codeB_ || f.codeC != codeC_) return false;
    for (std::size_t i = 0; i < values_.size(); ++i)
      if (!sameBits(f.values[i], values_[i])) return false;
    return true;
  }
  // Uses ==, not the bit comparison of matches(): a listed 0.0 accepts -0.0, and a NaN is not
  // found even if listed.
  bool contains(const T& value) const override {
    for (const T& x : values_)
      if (x == value) return true;
    return false;
  }
  void coerce(T& value, u32, const void*, tStatus2& status) const override {
    if (status.isFatal() || contains(value)) return;
    // The first code that finds a value wins. With values 1, 5, 10, codeB 1 and codeC 2, 7 becomes
    // 5; 0 has nothing below it, so codeC moves it up to 1.
    for (u32 code : {codeB_, codeC_}) {
      if (const T* pick = nearest(value, code)) {
        value = *pick;
        return;
      }
    }
    // description: discrete range error (43 attribute ID, 36 value, 19 allowed values)
    QV_MEL_RAISE(status, kStatusValueOutOfRange);
  }

 private:
  // Scans the whole list, so the values need not be sorted. Returns null for other codes, when
  // nothing lies on that side, and for a NaN, which fails both comparisons.
  const T* nearest(const T& value, u32 code) const {
    const T* best = nullptr;
    for (const T& x : values_) {
      if (code == kCoerceDown && x < value && (!best || x > *best)) best = &x;
      if (code == kCoerceUp && x > value && (!best || x < *best)) best = &x;
    }
    return best;
  }
  nQVPAL100::tVector<T> values_;
  u32 codeA_, codeB_, codeC_;
};

std::u16string_view textOf(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

class tStringRange final : public iRange<tWideText>, public tRangeObject {
 public:
  explicit tStringRange(const tDiscreteRangeFlyweight<const char16_t*>& f)
      : codeA_(f.codeA), codeB_(f.codeB), codeC_(f.codeC) {
    const u32 n = listedCount(f);
    if (!values_.reserve(n)) return;
    for (u32 i = 0; i < n; ++i) {
      tWideText text(textOf(f.values[i]));
      if (text.failed() || !values_.push_back(std::move(text))) {
        // A text that failed to copy leaves no trace in the vector, so the vector is marked here
        // for failed() to report.
        values_.setFailed();
        return;
      }
    }
  }
  bool failed() const { return values_.failed(); }
  bool matches(const tDiscreteRangeFlyweight<const char16_t*>& f) const {
    if (listedCount(f) != values_.size() || f.codeA != codeA_ || f.codeB != codeB_ || f.codeC != codeC_) return false;
    // Compares exact spelling, unlike find(): descriptors listing "Volts" and "volts" need
    // separate ranges because coerce() hands out the listed spelling.
    for (std::size_t i = 0; i < values_.size(); ++i)
      if (values_[i].view() != textOf(f.values[i])) return false;
    return true;
  }
  bool contains(const tWideText& value) const override { return find(value) != nullptr; }
  void coerce(tWideText& value, u32, const void*, tStatus2& status) const override {
    if (status.isFatal()) return;
    const tWideText* listed = find(value);
    if (!listed) {
      // description: discrete range error (43 attribute ID, 36 value, 19 allowed values)
      QV_MEL_RAISE(status, kStatusValueOutOfRange);
      return;
    }
    // Already spelled as listed, so the assignment and its possible allocation failure are
    // avoided.
    if (listed->view() == value.view()) return;
    value = *listed;
    if (value.failed()) QV_MEL_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }

 private:
  // Equality ignores case and the first match wins, so of two entries differing only in case the
  // earlier one sets the spelling.
  const tWideText* find(const tWideText& value) const {
    for (const tWideText& x : values_)
      if (x == value) return &x;
    return nullptr;
  }
  nQVPAL100::tVector<tWideText> values_;
  u32 codeA_, codeB_, codeC_;
};

// One cached range. Three pointers refer to the same object because its two bases may lie at
// different addresses, and neither need be the start of the allocation.
struct tNode {
  eKind kind;
  const void* key;
  void* storage;          // the range object's allocation
  tRangeObject* object;   // for destruction
  const void* range;      // the iRange<T> part handed out
  tNode* next;
};

constexpr u32 kBucketCount = 512;

class tCache {
 public:
  ~tCache() {
    for (tNode*& bucket : buckets)
      while (tNode* n = bucket) {
        // Unlink before freeing, since next lives in the node's own memory. The destructor is
        // called by hand because the object was placed in memAllocate storage.
        bucket = n->next;
        n->object->~tRangeObject();
        nQVPAL100::memFree(n->storage);
        nQVPAL100::memFree(n);
      }
  }
  std::mutex lock;
  tNode* buckets[kBucketCount] = {};
  u32 count = 0;
};

// A function-local static is built on first use, with initialization that is safe across threads,
// so it also serves calls made during static initialization.
tCache& cache() {
  static tCache c;
  return c;
}

// Drops the low address bits, which alignment tends to make equal, and mixes in higher ones. Key
// 0x1040 gives 520 ^ 1 = 521, which is bucket 9.
u32 bucketOf(const void* key) {
  const auto a = reinterpret_cast<std::uintptr_t>(key);
  return static_cast<u32>((a >> 3) ^ (a >> 12)) % kBucketCount;
}

template <class R, class T, class F>
const iRange<T>* instance(eKind kind, const F& flyweight, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  tCache& c = cache();
  // Held through both search and insertion, so two threads asking for one descriptor get the same
  // object.
  std::lock_guard<std::mutex> guard(c.lock);
  tNode*& bucket = c.buckets[bucketOf(&flyweight)];
  // The kind is tested first because the cast is valid only for that class. If the contents at an
  // address have changed, a new node is added and the old one stays, since its pointer was already
  // handed out.
  for (tNode* n = bucket; n; n = n->next)
    if (n->kind == kind && n->key == &flyweight && static_cast<const R*>(n->object)->matches(flyweight))
      return static_cast<const iRange<T>*>(n->range);

  void* storage = nQVPAL100::memAllocate(sizeof(R), nullptr);
  void* nodeStorage = storage ? nQVPAL100::memAllocate(sizeof(tNode), nullptr) : nullptr;
  R* range = storage ? ::new (storage) R(flyweight) : nullptr;
  // A node allocation implies range storage, so range is not null when failed() is called. A
  // failed range is destroyed and never enters the cache.
  if (!nodeStorage || range->failed()) {
    if (range) range->~R();
    nQVPAL100::memFree(storage);
    nQVPAL100::memFree(nodeStorage);
    QV_MEL_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  // Converted to iRange<T> before being stored as void, because the lookup casts it back to
  // exactly that type.
  const iRange<T>* handed = range;
  bucket = ::new (nodeStorage) tNode{kind, &flyweight, storage, range, handed, bucket};
  ++c.count;
  return handed;
}
}  // namespace

const iRange<i32>* tRangeFactory::getRangeInstancePtr(const tDiscreteRangeFlyweight<i32>& f, tStatus2& status) {
  return instance<tDiscreteRange<i32>, i32>(eKind::discreteI32, f, status);
}
const iRange<u32>* tRangeFactory::getRangeInstancePtr(const tDiscreteRangeFlyweight<u32>& f, tStatus2& status) {
  return instance<tDiscreteRange<u32>, u32>(eKind::discreteU32, f, status);
}
const iRange<f64>* tRangeFactory::getRangeInstancePtr(const tDiscreteRangeFlyweight<f64>& f, tStatus2& status) {
  return instance<tDiscreteRange<f64>, f64>(eKind::discreteF64, f, status);
}
const iRange<tWideText>* tRangeFactory::getRangeInstancePtr(const tDiscreteRangeFlyweight<const char16_t*>& f,
                                                            tStatus2& status) {
  // The descriptor holds raw pointers but the range serves tWideText, so T is named here while F
  // is deduced.
  return instance<tStringRange, tWideText>(eKind::discreteString, f, status);
}
const iRange<f64>* tRangeFactory::getRangeInstancePtr(const tContinuousRangeFlyweight<f64>& f, tStatus2& status) {
  return instance<tContinuousRange<f64>, f64>(eKind::continuousF64, f, status);
}
const iRange<u32>* tRangeFactory::getRangeInstancePtr(const tContinuousRangeFlyweight<u32>& f, tStatus2& status) {
  return instance<tContinuousRange<u32>, u32>(eKind::continuousU32, f, status);
}
const iRange<u64>* tRangeFactory::getRangeInstancePtr(const tContinuousRangeFlyweight<u64>& f, tStatus2& status) {
  return instance<tContinuousRange<u64>, u64>(eKind::continuousU64, f, status);
}

u32 tRangeFactory::getRangeCount() {
  tCache& c = cache();
  // instance() changes the count under this lock, so reading it needs the lock too.
  std::lock_guard<std::mutex> guard(c.lock);
  return c.count;
}
}  // namespace nQVMEL200
