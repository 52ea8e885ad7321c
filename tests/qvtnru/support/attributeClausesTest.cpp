// The clause runtime of the capability tables: defaults, ranges, missing attributes and errors.
#include "qvtnru/support/attributeClauses.h"

#include <gtest/gtest.h>

#include <map>

#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/tRangeFactory.h"

using nQVMDBG100::tStatus2;
using namespace nQVMEL200;
using namespace nQVTNR100;

namespace {
// A provider over a few attributes; counts the lookups.
class tProvider : public iAttributeProvider {
 public:
  // The middle argument is dropped, so both forms look up by identifier alone and add one to the
  // same counter.
  tAttributeBase* getAttribute(u32 id, u32, tStatus2& status) override { return getAttribute(id, status); }
  tAttributeBase* getAttribute(u32 id, tStatus2&) override {
    ++lookups;
    auto it = attributes.find(id);
    // An unknown identifier gives null and leaves the status alone, so any report of a missing
    // attribute would have to come from the clause.
    return it == attributes.end() ? nullptr : it->second;
  }
  // Keeps the address without owning it, so the attribute must stay alive as long as the provider
  // is asked for it.
  void add(tAttributeBase& a) { attributes[a.getID()] = &a; }
  std::map<u32, tAttributeBase*> attributes;
  int lookups = 0;
};

// With a fixed underlying type each i32 is a valid value even without enumerators, which the -1
// default below relies on.
enum class eTerminal : i32 {};

// Callers name T where the literal has another type, as with 2048u for a u64 attribute; deduction
// would otherwise find two types for T and fail.
template <class T>
void expectDefault(const tAttribute<T>& a, const T& value) {
  EXPECT_EQ(a.getState(), kStateDefault);
  EXPECT_EQ(a.getFlag(), 0u);
  EXPECT_TRUE(a.getDefaultValue() == value);
  EXPECT_TRUE(a.getUserDesiredValue() == value);
  EXPECT_TRUE(a.getCurrentValue() == value);
}
}  // namespace

TEST(AttributeClauses, ValueClausesInstallTheDefaultInAllThreeCopies) {
  tAttribute<u32> buffer(8972);
  tAttributeEnum<eTerminal> config(4247);
  tAttribute<u64> samples(8971);
  tAttribute<tWideString> source(4488);
  tProvider provider;
  for (tAttributeBase* a : {static_cast<tAttributeBase*>(&buffer), static_cast<tAttributeBase*>(&config),
                            static_cast<tAttributeBase*>(&samples), static_cast<tAttributeBase*>(&source)}) {
    // Set beforehand so that the zero flag expected later shows that the clause cleared it.
    a->setFlag(1);
    provider.add(*a);
  }
  tStatus2 status;
  // The 7 does not end up in the flag: expectDefault wants 0 there.
  EXPECT_EQ(initU32Attribute(&provider, 8972, 20000, 7, status), &buffer);
  // A 32-bit clause writes the same bits into a signed attribute.
  EXPECT_EQ(initU32Attribute(&provider, 4247, 0xFFFFFFFFu, 0, status), &config);
  EXPECT_EQ(initU64Attribute(&provider, 8971, 2048, 0, status), &samples);
  EXPECT_EQ(initStringAttribute(&provider, 4488, u"/Dev1/ai/StartTrigger", 0, status), &source);
  EXPECT_EQ(status.getCode(), 0);
  expectDefault<u32>(buffer, 20000u);
  expectDefault<i32>(config, -1);
  expectDefault<u64>(samples, 2048u);
  expectDefault(source, tWideString(u"/Dev1/ai/StartTrigger"));
  // A clause without a descriptor leaves the range null, so users of an attribute must allow for
  // that.
  EXPECT_EQ(buffer.getRange(), nullptr);
}

TEST(AttributeClauses, StringListAndPFI0Defaults) {
  tAttribute<tWideStringList> lines(8600);
  tAttribute<tWideString> trigger(4471);
  tProvider provider;
  provider.add(lines);
  tStatus2 status;
  EXPECT_EQ(initStringListAttribute(&provider, 8600, 0, 0, status), &lines);
  for (const tWideStringList* l : {&lines.getDefaultValue(), &lines.getUserDesiredValue(), &lines.getCurrentValue()}) {
    // The default is a list with one empty string, not an empty list. The size is asserted because
    // the next line reads element 0.
    ASSERT_EQ(l->size(), 1u);
    EXPECT_TRUE((*l)[0].empty());
  }
  EXPECT_EQ(lines.getState(), kStateDefault);

  // Works on the attribute directly, which is why the trigger was not added to the provider.
  setDefaultPFI0(&trigger, 0, status);
  expectDefault(trigger, tWideString(u"PFI0"));
  EXPECT_EQ(status.getCode(), 0);
}

TEST(AttributeClauses, RangedClausesStoreTheDescriptorAndTheFactoryRange) {
  static const i32 couplings[] = {10045, 10050};
  // The attribute keeps the address of its descriptor, as getFlyweight shows below, so a
  // descriptor must outlive the attributes that use it; static storage ensures that.
  static const tDiscreteRangeFlyweight<i32> couplingRange{couplings, 2, 0, 0, 0};
  static const tContinuousRangeFlyweight<f64> bridge{1e-7, 1e300, 0};
  tAttribute<i32> coupling(6257);
  tAttribute<f64> resistance(6124);
  tProvider provider;
  provider.add(coupling);
  provider.add(resistance);
  tStatus2 status;
  EXPECT_EQ(initI32DiscreteAttribute(&provider, 6257, 10050, 0, &couplingRange, status), &coupling);
  // A default outside its own range is written unchanged.
  EXPECT_EQ(initF64ContinuousAttribute(&provider, 6124, 0.0, 0, &bridge, status), &resistance);
  EXPECT_EQ(status.getCode(), 0);
  expectDefault<i32>(coupling, 10050);
  expectDefault<f64>(resistance, 0.0);
  EXPECT_EQ(coupling.getFlyweight(), &couplingRange);
  // Asking the factory again for the same descriptor gives the same pointer, so this comparison
  // shows that the clause took its range from there and did not build one of its own.
  EXPECT_EQ(coupling.getRange(), tRangeFactory::getRangeInstancePtr(couplingRange, status));
  EXPECT_EQ(resistance.getFlyweight(), &bridge);
  // The default 0.0 lies below the lower end 1e-7, so an attribute can hold a default that its own
  // range rejects.
  EXPECT_FALSE(resistance.getRange()->contains(0.0));
}

TEST(AttributeClauses, MissingAttributesAndErrors) {
  static const tContinuousRangeFlyweight<u32> divisors{1, 16777216, 0};
  tAttribute<u32> divisor(6379);
  tAttribute<f64> rate(4932);
  tProvider provider;
  provider.add(divisor);
  provider.add(rate);

  // A missing attribute is skipped without a report.
  tStatus2 status;
  EXPECT_EQ(initU32ContinuousAttribute(&provider, 9999, 5, 0, &divisors, status), nullptr);
  EXPECT_EQ(status.getCode(), 0);

  // A warning does not stop a clause; an error stops every clause before it asks the provider.
  status.setCode(200013);
  EXPECT_EQ(initU32Attribute(&provider, 6379, 4, 0, status), &divisor);
  EXPECT_EQ(divisor.getCurrentValue(), 4u);
  tStatus2 failed;
  failed.setCode(-50004);
  // Identifier 6379 is registered, so the null results below come from the status. An unchanged
  // count shows that the status is tested before the lookup.
  const int asked = provider.lookups;
  EXPECT_EQ(initU32ContinuousAttribute(&provider, 6379, 5, 0, &divisors, failed), nullptr);
  EXPECT_EQ(initStringListAttribute(&provider, 6379, 0, 0, failed), nullptr);
  EXPECT_EQ(provider.lookups, asked);
  EXPECT_EQ(divisor.getCurrentValue(), 4u);

  // The range factory fails: the clause keeps its default and descriptor, the range stays null.
  tStatus2 clause;
  // Neither earlier call with this descriptor got as far as the factory, so the range still has to
  // be built here. The fault is armed right before the clause because an allocation in between
  // would use it up.
  nQVPAL100::memFailAfter(1);
  initU32ContinuousAttribute(&provider, 6379, 5, 0, &divisors, clause);
  nQVPAL100::memClearFault();
  EXPECT_EQ(clause.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(divisor.getCurrentValue(), 5u);
  EXPECT_EQ(divisor.getFlyweight(), &divisors);
  EXPECT_EQ(divisor.getRange(), nullptr);

  // A value kind the attribute does not hold is -89000.
  tStatus2 mismatch;
  // This attribute holds an f64. The refused write leaves it as constructed, not half set to a
  // default.
  initU32Attribute(&provider, 4932, 1, 0, mismatch);
  EXPECT_EQ(mismatch.getCode(), -89000);
  EXPECT_EQ(rate.getState(), kStateConstructed);
}

TEST(AttributeClauses, StringDefaultThatCannotBeBuiltLeavesTheOldOne) {
  tAttribute<tWideString> name(4488);
  tStatus2 status;
  setStringDefault(&name, u"PFI0", status);
  // Moves the state away from default, because a successful call would set it back. Together with
  // the old text this shows that the new string is built before the attribute is touched.
  name.setState(kStateUserDesired);
  nQVPAL100::memFailAfter(1);
  setStringDefault(&name, u"/Dev1/SomeRatherLongTerminalName", status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_STREQ(status.getFile(), "includes/qvtamgen/implementation");
  EXPECT_EQ(status.getLine(), 59);
  EXPECT_TRUE(name.getCurrentValue().view() == u"PFI0");
  EXPECT_EQ(name.getState(), kStateUserDesired);

  tAttribute<tWideStringList> lines(8600);
  tStatus2 listStatus;
  // This list never had a default, so after the failure it must be empty; a successful call would
  // have left one empty string in it.
  nQVPAL100::memFailAfter(1);
  setStringListDefault(&lines, 0, listStatus);
  nQVPAL100::memClearFault();
  EXPECT_EQ(listStatus.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_STREQ(listStatus.getFile(), "includes/qvtamgen/implementation");
  EXPECT_EQ(listStatus.getLine(), 35);
  EXPECT_TRUE(lines.getCurrentValue().empty());
  EXPECT_EQ(lines.getState(), kStateConstructed);
}
