#pragma once
// The registered range initializers run by name over fixture providers, and what the tests read
// back: each attribute's default and range in the notation of data/accessories/.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/mel/tRangeFactory.h"
#include "kAccessoryTables.h"
#include "qvtnru/experts/tChannelExpert.h"
#include "qvtnru/support/brokerGlue.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/capabilities/capabilityTestSupport.h"

namespace nAccessoryTest {
using nQVMDBG100::tStatus2;
using nQVTNR100::eClauseType;
using nQVTNR100::tClauseData;
using nQVTNR100::nAccessoryClauses::kInitializers;
using nQVTNR100::nAccessoryClauses::tInitializerClauses;
using nTravex::tCapabilityAttributes;

inline const tInitializerClauses& initializerInfo(const std::string& name) {
  for (const tInitializerClauses& info : kInitializers)
    if (name == info.name) return info;
  ADD_FAILURE() << "no initializer " << name;
  return kInitializers[0];
}
inline const tClauseData& clauseOf(const tInitializerClauses& info, u32 i) {
  return nQVTNR100::kAccessoryClauses[info.first + i];
}
inline const void* descriptorOf(const tInitializerClauses& info, u32 i) {
  return nQVTNR100::clauseDescriptor(nQVTNR100::kAccessoryClausePools, clauseOf(info, i));
}

// Creates the class by name through the broker, runs it on `provider` with `status` and deletes it.
inline void runByName(const std::string& name, nQVMEL200::iAttributeProvider& provider, tStatus2& status) {
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(name.c_str(), code);
  ASSERT_NE(c, nullptr) << name;
  nQVMEL200::iAttributeRangeInitializer* initializer = nQVTNX100::createAttributeRangeInitializer(*c, code);
  ASSERT_NE(initializer, nullptr) << name << " " << code;
  initializer->initialize(&provider, status);
  tStatus2 deleted;
  nQVTNR100::deleteObjectByClass(initializer, deleted);
  EXPECT_EQ(deleted.getCode(), 0);
}

// Fresh attributes of the class's file's clauses, run once by name; the status must stay clean.
inline std::unique_ptr<tCapabilityAttributes> install(const std::string& name) {
  auto provider = std::make_unique<tCapabilityAttributes>(initializerInfo(name).shape);
  tStatus2 status;
  runByName(name, *provider, status);
  EXPECT_EQ(status.getCode(), 0) << name;
  return provider;
}

// `part` of the attribute seen as the tAttribute<T> of its clause type.
template <class F>
const void* typedPart(const nQVMEL200::tAttributeBase& a, eClauseType type, F part) {
  using nQVMEL200::tAttribute;
  switch (type) {
    case eClauseType::i32: return part(static_cast<const tAttribute<i32>&>(a));
    case eClauseType::f64: return part(static_cast<const tAttribute<f64>&>(a));
    case eClauseType::wstring: return part(static_cast<const tAttribute<nQVMEL200::tWideString>&>(a));
    default: return nullptr;
  }
}
inline const void* flyweightOf(const nQVMEL200::tAttributeBase& a, eClauseType type) {
  return typedPart(a, type, [](const auto& t) -> const void* { return t.getFlyweight(); });
}
inline const void* rangeObjectOf(const nQVMEL200::tAttributeBase& a, eClauseType type) {
  return typedPart(a, type, [](const auto& t) -> const void* { return t.getRange(); });
}

// "default range" of the attribute with this ID, as the data files write a clause.
inline std::string clauseText(const tCapabilityAttributes& a, u32 id) {
  const u32 i = a.indexOf(id);
  const eClauseType type = a.slot().types[i];
  std::string text = nTravex::defaultText(a.at(i), type) + " ";
  const void* p = flyweightOf(a.at(i), type);
  if (!p) return text + "none";
  switch (type) {
    case eClauseType::i32: return text + nTravex::discreteText<i32>(p);
    case eClauseType::wstring: return text + nTravex::discreteText<const char16_t*>(p);
    default: break;
  }
  const bool discrete =
      nTravex::holds(nQVTNR100::kAccessoryDiscreteF64Ranges, nQVTNR100::kAccessoryDiscreteF64RangeCount, p);
  return text + (discrete ? nTravex::discreteText<f64>(p) : nTravex::continuousText<f64>(p));
}

inline bool copiesEqual(const nQVMEL200::tAttributeBase& a, eClauseType type) {
  switch (type) {
    case eClauseType::i32: return nCapabilityTest::copiesEqual<i32>(a);
    case eClauseType::f64: return nCapabilityTest::copiesEqual<f64>(a);
    case eClauseType::wstring: return nCapabilityTest::copiesEqual<nQVMEL200::tWideString>(a);
    default: return false;
  }
}

// The class's clauses applied to the fixture: both state words 0, three equal copies, the clause's
// descriptor and the factory's range for it (none without a descriptor); the attributes of its
// file beyond its clauses untouched.
inline void expectItsClauses(const tInitializerClauses& info, const tCapabilityAttributes& a) {
  for (u32 i = 0; i < info.shape.count; ++i) {
    const nQVMEL200::tAttributeBase& at = a.at(i);
    const eClauseType type = info.shape.types[i];
    SCOPED_TRACE(std::string(info.name) + " " + std::to_string(info.shape.ids[i]));
    if (i >= info.count) {
      EXPECT_EQ(at.getState(), nQVMEL200::kStateConstructed);
      EXPECT_EQ(flyweightOf(at, type), nullptr);
      continue;
    }
    EXPECT_EQ(clauseOf(info, i).attribute, info.shape.ids[i]);
    EXPECT_EQ(at.getState(), nQVMEL200::kStateDefault);
    EXPECT_EQ(at.getFlag(), 0u);
    EXPECT_TRUE(copiesEqual(at, type));
    EXPECT_EQ(flyweightOf(at, type), descriptorOf(info, i));
    EXPECT_EQ(rangeObjectOf(at, type) != nullptr, descriptorOf(info, i) != nullptr);
  }
}
}  // namespace nAccessoryTest
