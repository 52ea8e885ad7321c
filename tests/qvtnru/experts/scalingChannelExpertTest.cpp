// The scaling chain: stages linked across experts that do not scale, the four directions, and the
// range check that reports a range converted into the task's units.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/mel/iChannelTaskFacade.h"
#include "qvtnru/experts/tScalingChannelExpert.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/channelExpertTestSupport.h"

using nChannelExpertTest::link;
using nQVMDBG100::tStatus2;
using nQVMEL200::tAttribute;
using nQVTest::itemTexts;
using Items = std::vector<std::string>;
using tConversion = std::function<f64(f64)>;

namespace {
const nQVTVXS100::tCaseInsensitiveBasicString kChannel(u"Dev1/ai0");

// A stage whose conversions are given; it logs each call (its tag for scaleValue, the tag in lower
// case for unscaleValue) and writes `lowOut` for a low bound (value role 0).
class tStage : public nChannelExpertTest::tProbeExpertOf<nQVTNX100::tScalingChannelExpert> {
 public:
  // The stage keeps a reference to the log, so the string has to outlive it. The status handed to
  // the base class is static because the base is constructed before any ordinary member of the
  // stage exists.
  tStage(char tag, tConversion forward, tConversion backward, nQVMEL200::iChannelExpert* next, std::string& log,
         nQVORB100::tObject* owner = nullptr)
      : tProbeExpertOf(tag, false, 0, kChannel, owner, next, constructed_), forward_(std::move(forward)),
        backward_(std::move(backward)), log_(log) {}

  f64 scaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, tStatus2&) override {
    note(tag(), valueRole, coerce, out);
    return forward_(value);
  }
  f64 unscaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, tStatus2&) override {
    // Turns the capital tag into its small letter, 'B' into 'b', so tags have to be capital
    // letters.
    note(static_cast<char>(tag() - 'A' + 'a'), valueRole, coerce, out);
    return backward_(value);
  }

  u32 lowOut = 0;
  std::vector<u32> roles, coerces;

 private:
  // Writes through `out` only for role 0 and only when a pointer was given. A call with another
  // role, such as 7, leaves the caller's value as it was.
  void note(char t, u32 role, u32 coerce, u32* out) {
    log_ += t;
    roles.push_back(role);
    coerces.push_back(coerce);
    if (out && role == 0) *out = lowOut;
  }
  static inline tStatus2 constructed_;
  tConversion forward_, backward_;
  std::string& log_;
};

tConversion add(f64 d) {
  return [d](f64 v) { return v + d; };
}
tConversion times(f64 f) {
  return [f](f64 v) { return v * f; };
}

// A chain front (A) to back (C): A adds 1, B doubles, C adds 10; unscaling undoes each.
struct tThreeStages {
  // The order of the members matters. The log comes first because the stages refer to it, and the
  // chain is built from the back because each stage takes the address of the next one.
  std::string log;
  tStage c{'C', add(10), add(-10), nullptr, log};
  tStage b{'B', times(2), times(0.5), &c, log};
  tStage a{'A', add(1), add(-1), &b, log};
  tThreeStages() {
    // The constructors set only the links towards the back. These calls add the links towards the
    // front, which scaling from C up to A needs.
    b.setParentExpert(&a);
    c.setParentExpert(&b);
  }
};
}  // namespace

TEST(ScalingChain, ThreeStagesInEveryDirection) {
  struct tCase {
    char start;
    u32 direction;
    f64 expected;
    const char* order;
  };
  // Scaling 5 runs from back to front: 5 + 10 = 15, doubled 30, plus 1 is 31. Unscaling runs from
  // front to back: 5 - 1 = 4, halved 2, minus 10 is -8. Directions 0 and 1 begin at the called
  // stage, so A alone scales to 6 and C alone unscales to -5. Directions 2 and 3 cover the whole
  // chain although they are called at the far end. Direction 4 converts nothing.
  const tCase cases[] = {
      {'C', 0, 31.0, "CBA"}, {'A', 2, 31.0, "CBA"}, {'A', 1, -8.0, "abc"},
      {'C', 3, -8.0, "abc"}, {'A', 0, 6.0, "A"},    {'C', 1, -5.0, "c"},
      {'B', 4, 5.0, ""},     {'A', 4, 5.0, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.start) + " direction " + std::to_string(c.direction));
    tThreeStages chain;
    tStage& start = c.start == 'A' ? chain.a : (c.start == 'B' ? chain.b : chain.c);
    tStatus2 status;
    u32 out = 0;
    EXPECT_DOUBLE_EQ(start.scale(5.0, 7, c.direction, 1, &out, status), c.expected);
    EXPECT_EQ(chain.log, c.order);
    // The value role and the coerce flag have to reach each stage unchanged; a stage that was not
    // called has empty lists and passes.
    for (tStage* s : {&chain.a, &chain.b, &chain.c}) {
      for (u32 role : s->roles) EXPECT_EQ(role, 7u);
      for (u32 coerce : s->coerces) EXPECT_EQ(coerce, 1u);
    }
  }
  tThreeStages chain;
  tStatus2 failed;
  failed.setCode(-200077);
  // Under an error the value comes back unconverted and no stage is called.
  EXPECT_EQ(chain.c.scale(5.0, 0, 0, 0, nullptr, failed), 5.0);
  EXPECT_EQ(chain.log, "");
}

TEST(ScalingChain, StagesLinkAcrossAnExpertThatDoesNotScale) {
  std::string log;
  tStage back('C', add(10), add(-10), nullptr, log);
  nChannelExpertTest::tPlainExpert middle('P');
  link(middle, back);
  tStage front('A', add(1), add(-1), &middle, log);
  middle.setParentExpert(&front);
  // The expert between the two stages is passed over, so the front's next scaler is the back stage
  // and not its direct neighbour.
  EXPECT_EQ(front.getNextScaler(), static_cast<nQVMEL200::iChannelExpertScaler*>(&back));

  tStatus2 status;
  EXPECT_DOUBLE_EQ(back.scale(5.0, 0, 0, 0, nullptr, status), 16.0);
  EXPECT_EQ(back.getParentScaler(), static_cast<nQVMEL200::iChannelExpertScaler*>(&front));
  EXPECT_DOUBLE_EQ(front.scale(5.0, 0, 2, 0, nullptr, status), 16.0);
  // Each of the two calls went through C and then A, 5 + 10 + 1 = 16, whether it was started at
  // the back or at the front.
  EXPECT_EQ(log, "CACA");
  EXPECT_EQ(status.getCode(), 0);

  // Only the scaler class is answered.
  EXPECT_EQ(front.getInterface(nChannelExpertTest::iProbe::staticGetClass(), status), nullptr);
  EXPECT_EQ(front.getInterface(nQVMEL200::iChannelExpert::staticGetClass(), status), nullptr);
}

// ---------------------------------------------------------------------------------------------
// verifyValueInRange

namespace {
// The task's lookup object for the channel: it answers the attributes it holds.
class tTaskLookup : public nChannelExpertTest::tPlainExpert {
 public:
  tTaskLookup() : tPlainExpert('L') {}
  std::vector<nQVMEL200::iAttribute*> attributes;
  // An unknown ID gives null without an error, so it is left to the code under test to report a
  // missing attribute.
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    for (nQVMEL200::iAttribute* a : attributes)
      if (a->getID() == id) return a;
    return nullptr;
  }
};

class tFacade : public nQVMEL200::iChannelTaskFacade {
 public:
  nQVMEL200::iChannelExpert* lookup = nullptr;
  std::string askedFor;
  nQVMEL200::iChannelExpert* getChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                              tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    // Copies the name character by character into a narrow string, which is enough for the plain
    // ASCII channel name used here.
    askedFor.assign(channel.view().begin(), channel.view().end());
    return lookup;
  }
};

// The 1 beside each value marks the bound as set; the last test passes a 0 there to leave the
// lower bound unset.
nQVTNR100::f64kRange range(f64 low, f64 high) { return {{low, 1}, {high, 1}}; }

// Sets the desired and the current value apart from each other, because the range check and its
// explanation read different ones.
void setValues(tAttribute<f64>& a, f64 userDesired, f64 current) {
  tStatus2 status;
  a.setUserDesiredValue(userDesired, status);
  a.setValue(current, status);
}
void setText(tAttribute<nQVMEL200::tWideString>& a, const char16_t* text) {
  tStatus2 status;
  a.setDefaultValue(nQVMEL200::tWideString(text), status);
}

// A checked stage X behind a front stage F whose conversion the test chooses, owned by a facade
// whose lookup object holds the task's attributes 6109 and 6110 and the explanations 6112 and 4488.
struct tRangeBench {
  std::string log;
  tFacade facade;
  tTaskLookup lookup;
  // The attribute being checked and the task's attribute share the ID 6109 but are separate
  // objects. Only the task's one can be found through the lookup.
  tAttribute<f64> checked{6109};
  tAttribute<f64> taskLow{6109}, taskHigh{6110};
  tAttribute<nQVMEL200::tWideString> inputText{6112}, outputText{4488};
  tStage x;
  tStage f;
  explicit tRangeBench(tConversion frontConversion)
      : x('X', add(0), add(0), nullptr, log, &facade), f('F', std::move(frontConversion), add(0), &x, log) {
    x.setParentExpert(&f);
    facade.lookup = &lookup;
    // The lookup and the stages hold pointers to members of this object, so a bench must not be
    // copied or moved.
    lookup.attributes = {&taskLow, &taskHigh, &inputText, &outputText};
  }
  // The current value is fixed at 1.5, inside the range from 1 to 2 that most tests pass, so an
  // error can come only from the desired value. 6110 is the ID to report when the conversion swaps
  // the bounds.
  tStatus2 verify(f64 value, nQVTNR100::f64kRange legal, u32 inputFlag) {
    setValues(checked, value, 1.5);
    tStatus2 status;
    x.verifyValueInRange(checked, legal, status, 6110, inputFlag);
    return status;
  }
};
}  // namespace

TEST(ScalingRangeCheck, ValuesOnOrCloseToABoundPass) {
  // A value 5e-8 outside either bound still passes. The empty log shows that the bounds are
  // converted only once a value has failed the check.
  for (f64 v : {1.0, 2.0, 1.5, 2.0 + 5e-8, 1.0 - 5e-8}) {
    tRangeBench bench(times(-1));
    const tStatus2 status = bench.verify(v, range(1, 2), 1);
    EXPECT_EQ(status.getCode(), 0) << v;
    EXPECT_EQ(bench.log, "") << v;
  }
}

TEST(ScalingRangeCheck, OutOfRangeReportsTheConvertedRange) {
  struct tCase {
    const char* what;
    tConversion front;
    u32 inputFlag;
    f64 taskLowValue;
    i32 code;
    i32 line;
    Items items;
  };
  // The stage F converts the legal range from 1 to 2 before it is reported. Negated, it becomes -1
  // and -2, so the lower bound turns into the maximum and attribute 6110 is named. Times zero,
  // both bounds become 0, which has a code of its own for an input, while an output still gets the
  // ordinary report.
  const tCase cases[] = {
      {"a negating stage swaps the bounds and names the opposite one", times(-1), 1, 0, -200077, 249,
       {"43=attr 6110", "36=f64 7", "115=f64 -1", "116=f64 -2"}},
      {"an identity stage", add(0), 1, 7, -200077, 249, {"43=attr 6109", "36=f64 7", "115=f64 2", "116=f64 1"}},
      {"an input whose bounds convert to one value", times(0), 1, 7, -200357, 182, {}},
      {"an output whose bounds convert to one value", times(0), 0, 7, -200077, 249,
       {"43=attr 6109", "36=f64 7", "115=f64 0", "116=f64 0"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tRangeBench bench(c.front);
    // The task's value 7 lies outside each of the converted ranges, so no explanation takes the
    // place of the range report.
    setValues(bench.taskLow, c.taskLowValue, c.taskLowValue);
    setValues(bench.taskHigh, 7, 7);
    // The second value copy is the one checked: the current value 1.5 is inside.
    const tStatus2 status = bench.verify(3, range(1, 2), c.inputFlag);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_STREQ(status.getFile(), "tScalingChannelExpert");
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(itemTexts(status.getDescription()), c.items);
  }
}

TEST(ScalingRangeCheck, ATaskValueInsideTheConvertedRangeIsExplained) {
  struct tCase {
    const char* what;
    u32 inputFlag;
    const char16_t* inputText;
    const char16_t* outputText;
    f64 taskCurrent;
    u32 lowOut;
    i32 code;
    i32 line;
    Items items;
  };
  // The front stage multiplies by 10, so the range from 1 to 2 becomes 10 to 20 and the task's
  // desired value 15 lies inside it. Items 115 and 116 carry the converted maximum 20 and minimum
  // 10.
  const Items generic = {"43=attr 6109", "83=f64 15"};
  const Items explained = {"43=attr 6109", "36=f64 15", "115=f64 20", "116=f64 10", "145=str scaled by 10"};
  // The current value is compared with the unconverted range: 15 exceeds the maximum 2 and gives
  // -200535, 1.5 does not and gives -200536. When the low bound was reported out, the minimum 1
  // counts instead, so 15 now gives -200536 and 0.5 gives -200535. A text that is not empty goes
  // before both and gives -200537, read from 6112 for an input and from 4488 for an output.
  const tCase cases[] = {
      {"current beyond the maximum", 1, u"", u"", 15, 0, -200535, 127, generic},
      {"current inside the unconverted range", 1, u"", u"", 1.5, 0, -200536, 131, generic},
      {"current above, but the low bound was out", 1, u"", u"", 15, 1, -200536, 131, generic},
      {"current below the minimum with the low bound out", 1, u"", u"", 0.5, 1, -200535, 127, generic},
      {"an input explanation", 1, u"scaled by 10", u"", 15, 0, -200537, 115, explained},
      {"an output reads 4488", 0, u"not read", u"scaled by 10", 15, 0, -200537, 115, explained},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tRangeBench bench(times(10));
    // F hands this flag back when it converts the low bound, and that is what makes the
    // explanation look at the minimum.
    bench.f.lowOut = c.lowOut;
    setValues(bench.taskLow, 15, c.taskCurrent);
    setText(bench.inputText, c.inputText);
    setText(bench.outputText, c.outputText);
    const tStatus2 status = bench.verify(3, range(1, 2), c.inputFlag);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(itemTexts(status.getDescription()), c.items);
    EXPECT_EQ(bench.facade.askedFor, "Dev1/ai0");
  }
}

TEST(ScalingRangeCheck, MissingObjectsAndUnsetBounds) {
  {
    tRangeBench bench(add(0));
    bench.facade.lookup = nullptr;
    const tStatus2 status = bench.verify(3, range(1, 2), 1);
    EXPECT_EQ(status.getCode(), -50004);
    EXPECT_EQ(status.getLine(), 220);
  }
  {
    // An owner that is no channel task facade.
    std::string log;
    nChannelExpertTest::tPlainExpert owner('O');
    tStage x('X', add(0), add(0), nullptr, log, &owner);
    tAttribute<f64> checked(6109);
    setValues(checked, 3, 3);
    tStatus2 status;
    x.verifyValueInRange(checked, range(1, 2), status, 6110, 1);
    EXPECT_EQ(status.getCode(), -89000);
  }
  {
    // The lookup object has no explanation attribute to read.
    tRangeBench bench(times(10));
    // 15 lies inside the converted range from 10 to 20, so the check goes on to the explanation
    // and asks for a text attribute that the shortened list no longer holds.
    setValues(bench.taskLow, 15, 15);
    bench.lookup.attributes = {&bench.taskLow};
    EXPECT_EQ(bench.verify(3, range(1, 2), 1).getCode(), -89000);
  }
  {
    tRangeBench bench(add(0));
    // The lower bound is not set, so the range cannot be converted for the report and the check
    // ends with -213706.
    const tStatus2 status = bench.verify(3, {{0, 0}, {2, 1}}, 1);
    EXPECT_EQ(status.getCode(), -213706);
  }
  tAttribute<f64> attribute(6109);
  tStatus2 status;
  // The value 1 lies within 0 to 2, so an explanation is due, but there is no lookup object to
  // read it from.
  nQVTNX100::explainScaledRangeError(attribute, 1, 0, 2, nullptr, 0, 2, 0, status, 1);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(status.getLine(), 87);

  // A task value outside the converted range leaves the caller's report standing.
  tRangeBench bench(add(0));
  tStatus2 outside;
  nQVTNX100::explainScaledRangeError(attribute, 3, 0, 2, &bench.lookup, 0, 2, 0, outside, 1);
  EXPECT_EQ(outside.getCode(), 0);
}

TEST(ScalingRangeCheck, CastToDoubleAttribute) {
  tAttribute<f64> real(1);
  tAttribute<u32> whole(2);
  i32 code = 0;
  EXPECT_EQ(nQVTNX100::castToDoubleAttribute(&real, code), &real);
  EXPECT_EQ(code, 0);
  // An attribute of another value type and a null pointer are refused with the same code, -89000.
  EXPECT_EQ(nQVTNX100::castToDoubleAttribute(&whole, code), nullptr);
  EXPECT_EQ(code, -89000);
  // Cleared so that the next -89000 is known to come from the null pointer and not from the call
  // before.
  code = 0;
  EXPECT_EQ(nQVTNX100::castToDoubleAttribute(nullptr, code), nullptr);
  EXPECT_EQ(code, -89000);
  // An error already in the code makes even a suitable attribute come back as null, and the code
  // keeps its value.
  code = -5;
  EXPECT_EQ(nQVTNX100::castToDoubleAttribute(&real, code), nullptr);
  EXPECT_EQ(code, -5);
}
