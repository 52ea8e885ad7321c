// The attribute template: value copies and state words, user-desired values under a range, the
// owner's freeze and committal strategies, storage checks, casts and the wire form.
#include "framework/mel/tAttribute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/tRangeFactory.h"

using nQVMDBG100::tStatus2;
using namespace nQVMEL200;

namespace {
// Stands in for the object an attribute asks before a change: the tests switch the two fields to
// freeze the values or to take the control state away.
class tOwner : public iAttributeOwner {
 public:
  bool areValuesFrozen(const tAttributeBase&, tStatus2&) override { return frozen; }
  u32 getControlState(tStatus2&) override { return controlState; }
  bool frozen = false;
  u32 controlState = 1;
};

// Commits by answering `answer` or failing with `failure`; records the values it saw.
class tCommitter : public iAttributeCommittalStrategy {
 public:
  u32 commit(tAttributeBase& attribute, tStatus2& status) override {
    ++calls;
    // The state is read during the call, which shows whether the new value was already in place
    // when the commit ran.
    sawState = attribute.getState();
    // A failure does not alter the answer: with the default answer the method still returns
    // kChangeApplied, so the caller has to look at status as well.
    if (failure) status._allocateImplementationObject(failure, "test", "commit", 1);
    return answer;
  }
  i32 failure = 0;
  u32 answer = kChangeApplied;
  int calls = 0;
  u32 sawState = 0;
};

class tRefresher : public iAttributeRetrievalStrategy {
 public:
  void retrieve(tAttributeBase& attribute, tStatus2& status) override {
    // The cast is valid for an f64 attribute only. Storing through setValue replaces the current
    // value and leaves the user-desired one alone.
    static_cast<tAttribute<f64>&>(attribute).setValue(fresh, status);
  }
  f64 fresh = 0.0;
};

// Long enough not to fit a string's inline buffer, so that copying it allocates.
const char16_t* const kLongName = u"Dev1/SomeRatherLongTerminalName";

// The call's parentheses keep the commas of a braced list from splitting the arguments of the
// EXPECT macros.
tF64List list(std::initializer_list<f64> v) { return tF64List(v); }

// The i32 base matters: an attribute of this enum is stored as, and can be cast to, a
// tAttribute<i32>.
enum class eMode : i32 { finite = 10178, continuous = 10123 };

// Little-endian bytes for the wire-form tests.
class tBytes : public nQVORB100::iObjectWriter, public nQVORB100::iObjectReader {
 public:
  void writeI8(i8 v, tStatus2&) override { put(&v, 1); }
  void writeU8(u8 v, tStatus2&) override { put(&v, 1); }
  void writeI16(i16 v, tStatus2&) override { put(&v, 2); }
  void writeU16(u16 v, tStatus2&) override { put(&v, 2); }
  void writeI32(i32 v, tStatus2&) override { put(&v, 4); }
  void writeU32(u32 v, tStatus2&) override { put(&v, 4); }
  void write64(u64 v, tStatus2&) override { put(&v, 8); }
  void writeF64(f64 v, tStatus2&) override { put(&v, 8); }
  i8 readI8(tStatus2& s) override { return get<i8>(s); }
  u8 readU8(tStatus2& s) override { return get<u8>(s); }
  i16 readI16(tStatus2& s) override { return get<i16>(s); }
  u16 readU16(tStatus2& s) override { return get<u16>(s); }
  i32 readI32(tStatus2& s) override { return get<i32>(s); }
  u32 readU32(tStatus2& s) override { return get<u32>(s); }
  u64 read64(tStatus2& s) override { return get<u64>(s); }
  f64 readF64(tStatus2& s) override { return get<f64>(s); }
  // What is left to read, not what was written: writing appends at the end while reading advances
  // at, so one object can take an export and then feed an import.
  u64 remaining() const override { return bytes.size() - at; }
  std::vector<u8> bytes;
  std::size_t at = 0;

 private:
  // Appends the n bytes as they lie in memory, with no padding or alignment between values.
  void put(const void* p, std::size_t n) {
    const u8* b = static_cast<const u8*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  template <class V>
  V get(tStatus2& s) {
    // Input that is too short gives a zero value and -50003, and the read position stays where it
    // was.
    V v{};
    if (remaining() < sizeof(V)) {
      s.setCode(-50003);
      return v;
    }
    // Copied rather than read through a cast pointer, because a value may start at an odd offset.
    std::memcpy(&v, bytes.data() + at, sizeof(V));
    at += sizeof(V);
    return v;
  }
};
}  // namespace

TEST(Attribute, ConstructionAndDefaults) {
  tStatus2 status;
  tAttribute<tWideString> name(4488, status);
  EXPECT_EQ(name.getID(), 4488u);
  EXPECT_EQ(name.getState(), kStateConstructed);
  EXPECT_EQ(name.getFlag(), 0u);
  EXPECT_TRUE(name.getCurrentValue().empty());
  EXPECT_EQ(name.getRange(), nullptr);
  EXPECT_EQ(name.getOwner(), nullptr);

  // State and flag are moved away from their first values so that the reset done by
  // setDefaultValue can be seen.
  name.setState(kStateUserDesired);
  name.setFlag(1);
  // One call fills the default, the user-desired and the current value, and puts the state to
  // default and the flag to 0.
  name.setDefaultValue(tWideString(u"PFI0"), status);
  EXPECT_EQ(name.getState(), kStateDefault);
  EXPECT_EQ(name.getFlag(), 0u);
  EXPECT_TRUE(name.getDefaultValue().view() == u"PFI0");
  EXPECT_TRUE(name.getUserDesiredValue().view() == u"PFI0");
  EXPECT_TRUE(name.getCurrentValue().view() == u"PFI0");

  // setDefaultValue does nothing under an error; initializeValues works regardless.
  tStatus2 failed;
  failed.setCode(-50004);
  name.setDefaultValue(tWideString(u"RTSI0"), failed);
  EXPECT_TRUE(name.getCurrentValue().view() == u"PFI0");
  // The incoming -50004 neither stops this call nor is cleared by it.
  name.initializeValues(tWideString(u"RTSI0"), failed);
  EXPECT_TRUE(name.getCurrentValue().view() == u"RTSI0");
  EXPECT_EQ(failed.getCode(), -50004);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(Attribute, StringSetValueIgnoresCase) {
  tStatus2 status;
  tAttribute<tWideString> channel(6112);
  channel.setDefaultValue(tWideString(u"AI0"), status);
  // Only the state word is moved here, so the user-desired value is still the default "AI0" in the
  // checks below.
  channel.setState(kStateUserDesired);
  // A difference in case is no change: the call answers false and the stored spelling stays "AI0".
  EXPECT_FALSE(channel.setValue(tWideString(u"ai0"), status));
  EXPECT_TRUE(channel.getCurrentValue().view() == u"AI0");
  // A real change replaces the current value and nothing else; the user-desired value and the
  // state keep what they had.
  EXPECT_TRUE(channel.setValue(tWideString(u"ai1"), status));
  EXPECT_TRUE(channel.getCurrentValue().view() == u"ai1");
  EXPECT_TRUE(channel.getUserDesiredValue().view() == u"AI0");
  EXPECT_EQ(channel.getState(), kStateUserDesired);
}

TEST(Attribute, GetRunsTheRetrievalStrategy) {
  tStatus2 status;
  tAttribute<f64> rate(4932);
  tRefresher refresher;
  refresher.fresh = 250.0;
  // With no strategy set, get returns the stored value, here the 0.0 of a new attribute. With one,
  // retrieve runs first and its value is what get returns.
  EXPECT_EQ(rate.get(status), 0.0);
  rate.setRetrievalStrategy(&refresher);
  EXPECT_EQ(rate.get(status), 250.0);
}

TEST(Attribute, UserDesiredDoubleIsCoercedByItsRange) {
  static const f64 highs[] = {0.1, 1.0, 5.0, 10.0};
  // Of the two code words the first gives the direction to move in, and the second takes over
  // where the list has no entry that way. With up and then down, 3 becomes 5 and 12 would become
  // 10.
  static const tDiscreteRangeFlyweight<f64> highLimits{highs, 4, 0, kCoerceUp, kCoerceDown};
  tStatus2 status;
  tAttribute<f64> high(6165);
  high.setDefaultValue(10.0, status);

  // The present value at state 0 still counts as a user setting; the same again does not.
  EXPECT_TRUE(high.setUserDesiredValue(10.0, status));
  EXPECT_EQ(high.getState(), kStateUserDesired);
  EXPECT_FALSE(high.setUserDesiredValue(10.0, status));

  high.setFlyweight(&highLimits);
  high.setRange(tRangeFactory::getRangeInstancePtr(highLimits, status));
  // A non-zero flag, so that the next successful setting can be seen to clear it.
  high.setFlag(1);
  // The request and the result are kept apart: the user-desired value stays 3.0 as asked, while
  // the current value is the coerced 5.0.
  EXPECT_TRUE(high.setUserDesiredValue(3.0, status));
  EXPECT_EQ(high.getUserDesiredValue(), 3.0);
  EXPECT_EQ(high.getCurrentValue(), 5.0);
  EXPECT_EQ(high.getDefaultValue(), 10.0);
  EXPECT_EQ(high.getFlag(), 0u);

  static const f64 only[] = {1.0};
  // Both code words are 0, so a value that is not listed is refused instead of moved.
  static const tDiscreteRangeFlyweight<f64> fixed{only, 1, 0, 0, 0};
  high.setRange(tRangeFactory::getRangeInstancePtr(fixed, status));
  EXPECT_FALSE(high.setUserDesiredValue(2.0, status));
  EXPECT_EQ(status.getCode(), kStatusValueOutOfRange);
  // A refusal leaves both values as the earlier setting made them.
  EXPECT_EQ(high.getUserDesiredValue(), 3.0);
  EXPECT_EQ(high.getCurrentValue(), 5.0);
}

TEST(Attribute, FrozenValuesNeedACommittalStrategy) {
  tOwner owner;
  owner.frozen = true;
  tAttribute<f64> rate(4932);
  rate.setOwner(&owner);
  tStatus2 status;
  rate.setDefaultValue(1000.0, status);

  // Frozen and without a strategy, the setting is refused before anything is stored: value and
  // state remain those of the default.
  EXPECT_FALSE(rate.setUserDesiredValue(2000.0, status));
  EXPECT_EQ(status.getCode(), kStatusValuesFrozen);
  EXPECT_STREQ(status.getComponent(), kComponentName);
  EXPECT_EQ(rate.getCurrentValue(), 1000.0);
  EXPECT_EQ(rate.getState(), kStateDefault);

  tCommitter committer;
  rate.setCommittalStrategy(&committer);
  // A fresh status is needed, since the old one still carries the frozen error and the calls below
  // would start under it.
  tStatus2 running;
  // The values are still frozen, yet a strategy that can carry the change to the running side lets
  // it through.
  EXPECT_TRUE(rate.set(2000.0, running));
  EXPECT_EQ(running.getCode(), 0);
  EXPECT_EQ(committer.calls, 1);
  // The state was already user-desired when commit ran, so the new setting is stored first and
  // taken back afterwards if the commit does not apply it.
  EXPECT_EQ(committer.sawState, kStateUserDesired);
  EXPECT_EQ(rate.getCurrentValue(), 2000.0);

  // An answer of 1 (not applied) takes the earlier values back, without an error.
  committer.answer = 1;
  // Set to 1 so that taking the values back can be seen to restore the flag too.
  rate.setFlag(1);
  EXPECT_FALSE(rate.set(4000.0, running));
  EXPECT_EQ(running.getCode(), 0);
  EXPECT_EQ(committer.calls, 2);
  EXPECT_EQ(rate.getUserDesiredValue(), 2000.0);
  EXPECT_EQ(rate.getCurrentValue(), 2000.0);
  EXPECT_EQ(rate.getFlag(), 1u);

  // No control state: the value is only stored, for the next commit.
  owner.controlState = 0;
  EXPECT_TRUE(rate.set(3000.0, running));
  EXPECT_EQ(running.getCode(), 0);
  // The count stays at 2: with control state 0 the strategy is not called, even though the owner
  // still reports its values frozen.
  EXPECT_EQ(committer.calls, 2);
  EXPECT_EQ(rate.getUserDesiredValue(), 3000.0);
  EXPECT_EQ(rate.getCurrentValue(), 3000.0);
}

TEST(Attribute, VectorSetRestoresTheOldValuesWhenTheCommitFails) {
  tStatus2 status;
  tAttribute<tF64List> coefficients(6448, status);
  coefficients.setDefaultValue(list({0.0, 1.0}), status);
  // Gives the attribute a user-set state and values that differ from the default, so that a
  // restore to the default would be noticed.
  ASSERT_TRUE(coefficients.setUserDesiredValue(list({0.5, 2.0}), status));
  coefficients.setFlag(1);

  tCommitter committer;
  // The committer still answers kChangeApplied here, so it is the error in status that makes set
  // take the new list back.
  committer.failure = -200324;
  coefficients.setCommittalStrategy(&committer);
  // The new list is longer than the old one, so the restore has to bring back the length as well
  // as the elements.
  EXPECT_FALSE(coefficients.set(list({0.25, 4.0, 8.0}), status));
  // The committer's own code reaches the caller and is not replaced during the restore.
  EXPECT_EQ(status.getCode(), -200324);
  EXPECT_EQ(committer.calls, 1);
  EXPECT_TRUE(coefficients.getUserDesiredValue() == list({0.5, 2.0}));
  EXPECT_TRUE(coefficients.getCurrentValue() == list({0.5, 2.0}));
  EXPECT_EQ(coefficients.getState(), kStateUserDesired);
  EXPECT_EQ(coefficients.getFlag(), 1u);

  // A commit that answers "not applied" without an error gives the old values back as well.
  tStatus2 clean;
  committer.failure = 0;
  committer.answer = kChangeNotApplied;
  // The reason is left to the return value: false with status at 0 means that the change was not
  // applied.
  EXPECT_FALSE(coefficients.set(list({0.25, 4.0, 8.0}), clean));
  EXPECT_EQ(clean.getCode(), 0);
  EXPECT_TRUE(coefficients.getUserDesiredValue() == list({0.5, 2.0}));
  EXPECT_TRUE(coefficients.getCurrentValue() == list({0.5, 2.0}));
  EXPECT_EQ(coefficients.getFlag(), 1u);

  // A commit that applies the change keeps the new values.
  committer.answer = kChangeApplied;
  EXPECT_TRUE(coefficients.set(list({0.25, 4.0}), clean));
  EXPECT_EQ(clean.getCode(), 0);
  EXPECT_TRUE(coefficients.getCurrentValue() == list({0.25, 4.0}));
  // An applied change clears the flag, whereas the two restores above kept it at 1.
  EXPECT_EQ(coefficients.getFlag(), 0u);

  // Without a strategy set is setUserDesiredValue: the same list in state 2 changes nothing.
  coefficients.setCommittalStrategy(nullptr);
  EXPECT_FALSE(coefficients.set(list({0.25, 4.0}), clean));
  EXPECT_TRUE(coefficients.set(list({0.25}), clean));
  // Three commits in all: the failed one, the one not applied and the applied one. The last two
  // settings ran without a strategy.
  EXPECT_EQ(committer.calls, 3);
}

TEST(Attribute, StorageFailuresAreMinus50352) {
  tStatus2 status;
  tAttribute<tWideString> name(4488);
  name.setDefaultValue(tWideString(u"PFI0"), status);
  // The long text is built before the fault is armed, so that the allocation which fails is the
  // one for the attribute's own copy.
  const tWideString longName(kLongName);
  nQVPAL100::memFailAfter(1);
  name.setDefaultValue(longName, status);
  nQVPAL100::memClearFault();
  // The error names a component, file and line of its own; these are fixed values in the status
  // and have nothing to do with where this test stands.
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_STREQ(status.getComponent(), kInlineComponentName);
  EXPECT_STREQ(status.getFile(), "includes/qvmel/tAttribute");
  EXPECT_EQ(status.getLine(), 445);

  tStatus2 check;
  // The failed copy left its mark on the stored value, so a later check with a clean status finds
  // the same error again.
  name.checkValueStorage(check);
  EXPECT_EQ(check.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(check.getLine(), 445);

  // A list whose element failed is caught as a string; a list that failed itself as a list.
  tWideStringList names;
  names.push_back(tWideString(u"a"));
  // The list itself is sound and one element is marked, so the check has to go through the
  // elements and not stop at the list.
  names[0].setFailed();
  tStatus2 listCheck;
  checkStringVectorAllocation(names, listCheck);
  EXPECT_EQ(listCheck.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(listCheck.getLine(), 445);
  tF64List values;
  values.setFailed();
  tStatus2 valuesCheck;
  checkVectorAllocation(values, valuesCheck);
  EXPECT_STREQ(valuesCheck.getFile(), "includes/qvmel/tAttribute");
  EXPECT_EQ(valuesCheck.getLine(), 503);
}

TEST(Attribute, CastsByClassID) {
  tAttributeEnum<eMode> mode(5999);
  tAttribute<u32> count(5200);
  // The pointers are to the common base, so the casts below must be settled by class ID at run
  // time and not by the compiler.
  nQVORB100::tObject* m = &mode;
  nQVORB100::tObject* c = &count;
  EXPECT_EQ(nQVORB100::castTo<tAttribute<i32>>(m), &mode);
  EXPECT_EQ(nQVORB100::castTo<tAttributeBase>(m), &mode);
  // i32 and u32 have the same size but different class IDs, so this cast gives null instead of a
  // reinterpreted attribute.
  EXPECT_EQ(nQVORB100::castTo<tAttribute<u32>>(m), nullptr);
  EXPECT_EQ(nQVORB100::castTo<tAttribute<u32>>(c), &count);
  EXPECT_EQ(nQVORB100::castTo<tAttribute<f64>>(c), nullptr);

  tStatus2 status;
  EXPECT_TRUE(mode.setUserDesiredEnum(eMode::continuous, status));
  EXPECT_EQ(mode.getEnum(status), eMode::continuous);
  // The enum is stored as its plain number: eMode::continuous is 10123.
  EXPECT_EQ(mode.getCurrentValue(), 10123);
}

TEST(Attribute, WireFormCarriesTheUserDesiredValue) {
  tStatus2 status;
  tAttribute<tWideStringList> lines(8600, status);
  tWideStringList value;
  value.push_back(tWideString(u"port0/line0"));
  // An empty string keeps its place in the list and still costs a length word on the wire.
  value.push_back(tWideString(u""));
  ASSERT_TRUE(lines.setUserDesiredValue(value, status));
  tBytes bytes;
  lines.exportUserDesiredValue(bytes, status);
  // A count of 4 bytes, then a 4-byte length with 11 characters of 2 bytes, then a 4-byte length
  // of 0: 34 bytes together.
  EXPECT_EQ(bytes.bytes.size(), 4u + 4u + 2u * 11u + 4u);

  tAttribute<tWideStringList> copy(8600);
  // Reading starts at the first byte, because writing has not moved the read position.
  copy.importUserDesiredValue(bytes, status);
  EXPECT_EQ(status.getCode(), 0);
  // An imported value is marked kStateUserSet, whatever state the exporting attribute was in.
  EXPECT_EQ(copy.getState(), kStateUserSet);
  ASSERT_EQ(copy.getCurrentValue().size(), 2u);
  EXPECT_TRUE(copy.getCurrentValue()[0].view() == u"port0/line0");

  // A count the input cannot hold is refused before anything is allocated.
  tBytes bad;
  // The count claims 1,073,741,824 doubles, 8 GiB of data, with no byte following it.
  bad.writeU32(0x40000000u, status);
  tAttribute<tF64List> target(6448);
  target.importUserDesiredValue(bad, status);
  EXPECT_EQ(status.getCode(), -50175);
  // The refused import leaves the attribute as it was constructed.
  EXPECT_EQ(target.getState(), kStateConstructed);
}
