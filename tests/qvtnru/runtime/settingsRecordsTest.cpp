// What all 18 settings records do alike: round trip, kinds read back, status handling, cloning
// through the broker, and inputs that are short, corrupt or cannot be stored.
#include <algorithm>

#include "tests/qvtnru/runtime/settingsRecordTable.h"

namespace settingsTest {
namespace {
// The tests rely on the sign: work goes on under a positive code and must leave it in place, while
// a negative code on entry must stop everything.
constexpr i32 kWarning = 200013;
constexpr i32 kSomeError = -50004;

// Replays recorded values to a record's reader and notes every read whose kind differs from the
// kind the value was written with.
class tReplayReader final : public nQVORB100::iObjectReader {
 public:
  struct tMismatch {
    std::size_t index;
    nQVORB100::eValueKind written;
    nQVORB100::eValueKind read;
    // Lets a test compare a whole vector of mismatches with the expected one in a single check.
    bool operator==(const tMismatch&) const = default;
  };
  // Keeps a reference, so the recorded values must outlive the reader.
  explicit tReplayReader(const nQVPAL100::tVector<nQVORB100::tRecordedValue>& values) : values_(values) {}
  // Each integer reader names its own kind and cuts the stored 64 bits back to its width. A
  // negative value held sign-extended comes back unchanged.
  i8 readI8(tStatus2& s) override { return static_cast<i8>(next(nQVORB100::eValueKind::kI8, s)); }
  u8 readU8(tStatus2& s) override { return static_cast<u8>(next(nQVORB100::eValueKind::kU8, s)); }
  i16 readI16(tStatus2& s) override { return static_cast<i16>(next(nQVORB100::eValueKind::kI16, s)); }
  u16 readU16(tStatus2& s) override { return static_cast<u16>(next(nQVORB100::eValueKind::kU16, s)); }
  i32 readI32(tStatus2& s) override { return static_cast<i32>(next(nQVORB100::eValueKind::kI32, s)); }
  u32 readU32(tStatus2& s) override { return static_cast<u32>(next(nQVORB100::eValueKind::kU32, s)); }
  u64 read64(tStatus2& s) override { return next(nQVORB100::eValueKind::k64, s); }
  f64 readF64(tStatus2& s) override { return static_cast<f64>(next(nQVORB100::eValueKind::kF64, s)); }
  // Counts unread values by their size on the wire, as a byte reader would. The records weigh a
  // list count against the input that is left, so a wrong total here could make them refuse a good
  // list.
  u64 remaining() const override {
    u64 n = 0;
    for (std::size_t i = at_; i < values_.size(); ++i) n += nQVORB100::wireSize(values_[i].kind);
    return n;
  }
  std::vector<tMismatch> mismatches;
  bool done() const { return at_ == values_.size(); }

 private:
  u64 next(nQVORB100::eValueKind kind, tStatus2& s) {
    // After an error nothing is consumed, so done() stays false if a record stops early.
    if (s.isFatal()) return 0;
    if (at_ == values_.size()) {
      s.setCode(nQVORB100::kStatusEndOfInput);
      return 0;
    }
    const auto& v = values_[at_];
    // A mismatch is noted but the value is still handed over, so one run collects all the
    // mismatches of a record.
    if (v.kind != kind) mismatches.push_back({at_, v.kind, kind});
    ++at_;
    return v.value;
  }
  const nQVPAL100::tVector<nQVORB100::tRecordedValue>& values_;
  std::size_t at_ = 0;
};

// A class registered in a record's place whose objects are something else.
class tStray : public virtual nQVORB100::tObject {
 public:
  QV_CLASS(tStray)
  tStray() { ++live; }
  ~tStray() override { --live; }
  // Goes up and down with the objects themselves, so a value other than 0 after a clone means a
  // stray was leaked.
  static inline int live = 0;
  // Raised by destroyStray alone, which tells a deletion through the class from a plain delete.
  static inline int destroyedThroughClass = 0;
};
nQVORB100::tObject* createStray(i32& status) { return status < 0 ? nullptr : new tStray; }
// Gives no object and leaves the status alone, so the clone has to notice the null by itself.
nQVORB100::tObject* createNothing(i32&) { return nullptr; }
void destroyStray(nQVORB100::tObject* o, i32& status) {
  if (status < 0 || !o) return;
  ++tStray::destroyedThroughClass;
  delete o;
}

template <class R>
class SettingsRecord : public ::testing::Test {
 protected:
  static R filled(u32 seed) {
    R r;
    fill(r, seed);
    return r;
  }
  static void destroy(nQVORB100::iCloneable* copy) {
    if (!copy) return;
    i32 code = 0;
    // A clone is created through its class, so it is given back through that class and not with a
    // plain delete.
    copy->getClass()->deleteInstance(copy, code);
  }
  // GoogleTest builds a new fixture for each test, so a class withdrawn by one test is registered
  // again for the next.
  tRecordRegistrations registrations_;
};
TYPED_TEST_SUITE(SettingsRecord, tAllRecords, tRecordNames);

TYPED_TEST(SettingsRecord, RoundTripRestoresEveryFieldOverOlderContents) {
  const TypeParam a = this->filled(1);
  // Old values that the read fails to replace, or list items left behind, would show up in the
  // comparison below.
  TypeParam b = this->filled(2);  // longer lists, more scan entries
  const std::vector<u8> bytes = bytesOf(a);
  nQVORB100::tBufferObjectReader reader(bytes.data(), bytes.size());
  tStatus2 st;
  // A warning set beforehand must neither stop the read nor be overwritten by it.
  st.setCode(kWarning);
  b.readExternal(reader, st);
  EXPECT_EQ(st.getCode(), kWarning);
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(firstDifference(a, b), -1);
}

TYPED_TEST(SettingsRecord, ReadsEveryValueWithTheKindItWasWritten) {
  const TypeParam a = this->filled(1);
  nQVORB100::tRecordingObjectWriter rec;
  tStatus2 st;
  a.writeExternal(rec, st);
  tReplayReader replay(rec.values());
  TypeParam b;
  b.readExternal(replay, st);
  EXPECT_EQ(st.getCode(), 0);
  // Together with the status check this shows that the record read exactly as many values as it
  // wrote.
  EXPECT_TRUE(replay.done());
  EXPECT_EQ(firstDifference(a, b), -1);
  std::vector<tReplayReader::tMismatch> expected;
  if constexpr (std::is_same_v<TypeParam, tAIWFNSCSettings>) {
    using K = nQVORB100::eValueKind;
    // This record writes its first two values as I32 and reads them as U32. Both kinds are four
    // bytes wide, so the bits survive and the field comparison above still passes.
    expected = {{0, K::kI32, K::kU32}, {1, K::kI32, K::kU32}};
  }
  EXPECT_EQ(replay.mismatches, expected);
}

TYPED_TEST(SettingsRecord, ErrorOnEntryWritesReadsAndClonesNothing) {
  const TypeParam a = this->filled(1);
  const std::vector<u8> bytes = bytesOf(a);
  tStatus2 st;
  // The same status serves every call below and is never reset, so the last check shows that none
  // of them replaced the first error.
  st.setCode(kSomeError);

  nQVORB100::tRecordingObjectWriter rec;
  a.writeExternal(rec, st);
  EXPECT_EQ(rec.values().size(), 0u);

  TypeParam b = this->filled(2);
  nQVORB100::tBufferObjectReader reader(bytes.data(), bytes.size());
  b.readExternal(reader, st);
  EXPECT_EQ(reader.remaining(), bytes.size());
  // The same seed gives the same contents, so a new record stands in for a copy made before the
  // failed read.
  EXPECT_EQ(firstDifference(b, this->filled(2)), -1);

  EXPECT_EQ(a.clone(st), nullptr);
  // The comparison covers the primitive ID as well, so it would catch a change from 0x70000002 to
  // 1.
  b.setRuntimePrimitiveID(1, st);
  EXPECT_EQ(firstDifference(b, this->filled(2)), -1);
  EXPECT_EQ(st.getCode(), kSomeError);
}

TYPED_TEST(SettingsRecord, CloneKeepsAWarningAndCopiesEveryField) {
  TypeParam a = this->filled(1);
  // The cast to const selects copy assignment. A copy that emptied its own lists before reading
  // the source would lose them here.
  a = static_cast<const TypeParam&>(a);  // assignment to itself changes nothing
  EXPECT_EQ(firstDifference(a, this->filled(1)), -1);

  tStatus2 st;
  st.setCode(kWarning);
  nQVORB100::iCloneable* copy = a.clone(st);
  EXPECT_EQ(st.getCode(), kWarning);
  auto* record = nQVORB100::castTo<TypeParam>(copy);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(firstDifference(a, *record), -1);
  // The copy must report the record's own class, not merely be convertible to the record type.
  EXPECT_STREQ(record->getClass()->getName(), TypeParam::___classID.name);
  this->destroy(copy);
}

TYPED_TEST(SettingsRecord, CloneThroughAClassOfOtherObjectsGivesWrongClass) {
  nQVORB100::tClassImplementation strayClass(nQVPAL100::tString("tStray"), &createStray, &destroyStray,
                                             &tStray::___classID);
  // The first creator returns a wrong object and the second returns none. Both must end in the
  // same status.
  for (auto create : {&createStray, &createNothing}) {
    // Found both by the record's name and by its class ID.
    nQVORB100::tClassImplementation impostor(nQVPAL100::tString(TypeParam::___classID.name), create, &destroyStray,
                                             &TypeParam::___classID);
    tStray::destroyedThroughClass = 0;
    const TypeParam a = this->filled(1);
    tStatus2 st;
    EXPECT_EQ(a.clone(st), nullptr);
    EXPECT_EQ(st.getCode(), nQVORB100::kStatusWrongClass);
    // The rejected stray must be gone, and the next check requires that its class destroyed it.
    // With createNothing there is nothing to destroy, so the count stays 0.
    EXPECT_EQ(tStray::live, 0);
    EXPECT_EQ(tStray::destroyedThroughClass, create == &createStray ? 1 : 0);
  }
}

TYPED_TEST(SettingsRecord, CloneWithoutItsClassGivesNothing) {
  // The fixture has registered the class by now, so this takes away that one record's class and
  // leaves the others.
  withdrawClassAt(tRecordRegistrations::indexOf(TypeParam::___classID.name));
  const TypeParam a = this->filled(1);
  tStatus2 st;
  EXPECT_EQ(a.clone(st), nullptr);
  // Classes cloned by name pass on the broker's answer.
  EXPECT_EQ(st.getCode(), TypeParam::kCloneClass == eCloneClass::kByName ? nQVORB100::kStatusClassNotFound
                                                                          : nQVORB100::kStatusWrongClass);
}

TYPED_TEST(SettingsRecord, CloneThatCannotCopyWholeReportsMemoryFull) {
  const TypeParam a = this->filled(1);
  bool sawShortCopy = false;
  // Moves the failing allocation one further each round until the clone succeeds, so each
  // allocation of the clone gets its turn to fail.
  for (u64 n = 1;; ++n) {
    // Ends the test if the clone never succeeds; the loop has no other limit.
    ASSERT_LT(n, 1000u);
    tStatus2 st;
    nQVPAL100::memFailAfter(n);
    nQVORB100::iCloneable* copy = a.clone(st);
    // Lifted before the checks, so that these and the clean-up run with working allocation.
    nQVPAL100::memClearFault();
    if (st.getCode() == 0) {
      auto* record = nQVORB100::castTo<TypeParam>(copy);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(firstDifference(a, *record), -1);
      this->destroy(copy);
      break;
    }
    EXPECT_EQ(st.getCode(), nQVPAL100::kStatusMemoryFull) << n;
    // A clone that runs out of memory may still hand back a partly copied record along with the
    // error. The caller owns it, so it is destroyed below, and the test requires that this case
    // occurs at least once.
    sawShortCopy |= copy != nullptr;
    this->destroy(copy);
  }
  EXPECT_TRUE(sawShortCopy);
}

TYPED_TEST(SettingsRecord, ReadThatCannotStoreStopsWithMemoryFull) {
  const TypeParam a = this->filled(1);
  const std::vector<u8> bytes = bytesOf(a);
  for (u64 n = 1;; ++n) {
    ASSERT_LT(n, 1000u);
    TypeParam b;
    nQVORB100::tBufferObjectReader reader(bytes.data(), bytes.size());
    tStatus2 st;
    nQVPAL100::memFailAfter(n);
    b.readExternal(reader, st);
    nQVPAL100::memClearFault();
    if (st.getCode() == 0) {
      EXPECT_EQ(firstDifference(a, b), -1);
      // Success at n = 1 would mean that the read allocated nothing and the failure path was never
      // tried.
      EXPECT_GT(n, 1u);  // every record has something to store
      break;
    }
    EXPECT_EQ(st.getCode(), nQVPAL100::kStatusMemoryFull) << n;
    // The base part is last on the wire, so an ID that is still unset shows that reading stopped
    // at the failure.
    EXPECT_EQ(b.getRuntimePrimitiveID(st), nQVMRL100::kNoPrimitiveID) << "read on after the failure, n=" << n;
  }
}

TYPED_TEST(SettingsRecord, TruncatedInputFailsWithEndOfInput) {
  const std::vector<u8> bytes = bytesOf(this->filled(1));
  // The full length is left out, because that input is valid.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    auto prefix = std::make_unique<u8[]>(n);  // exactly n bytes: a read past them is caught
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), prefix.get());
    nQVORB100::tBufferObjectReader reader(prefix.get(), n);
    TypeParam b;
    tStatus2 st;
    b.readExternal(reader, st);
    ASSERT_EQ(st.getCode(), nQVORB100::kStatusEndOfInput) << n;
  }
}

TYPED_TEST(SettingsRecord, CorruptedInputFailsCleanlyOrReadsBackConsistently) {
  const std::vector<u8> bytes = bytesOf(this->filled(1));
  // Each byte is replaced in turn, once with all bits set and once with just the top bit, which
  // turns small counts into very large ones.
  for (u8 bad : {u8{0xFF}, u8{0x80}}) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      auto input = std::make_unique<u8[]>(bytes.size());
      std::copy(bytes.begin(), bytes.end(), input.get());
      input[i] = bad;
      nQVORB100::tBufferObjectReader reader(input.get(), bytes.size());
      // Starts from other contents, so anything the read left untouched would appear in the bytes
      // written back.
      TypeParam b = this->filled(2);
      tStatus2 st;
      b.readExternal(reader, st);
      // Any error is an acceptable answer to a corrupt byte; the checks below are for input that
      // was accepted.
      if (st.isFatal()) continue;
      // What was read whole writes back as exactly the bytes it came from.
      const std::vector<u8> again = bytesOf(b);
      // Compared with the bytes consumed and not with the whole input, so unread input at the end
      // is allowed.
      ASSERT_EQ(again.size(), reader.position()) << i;
      EXPECT_TRUE(std::equal(again.begin(), again.end(), input.get())) << i;
    }
  }
}
}  // namespace
}  // namespace settingsTest
