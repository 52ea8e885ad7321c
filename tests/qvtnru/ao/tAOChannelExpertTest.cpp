// The AO channel expert: construction on the catalogue's boards with their capability defaults and
// settings records, lookups along the chain, interfaces, export, the first channel's settings, and
// construction failures.
#include "qvtnru/ao/tAOChannelExpert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "framework/dbg/trace.h"
#include "framework/mel/iChannelExpertScaler.h"
#include "framework/orb/tRecordingObjectWriter.h"
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/helpers/catalogueBoard.h"
#include "qvtnru/experts/tChannelExpert.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using nQVMDBG100::tStatus2;
using nQVORB100::eValueKind;
using nQVTNX100::tAOChannelExpert;

namespace {
const nQVORB100::tGUID kDevice{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

const nQVTNR100::tBoardDescriptor* board(const char* model) { return nTestSupport::catalogueBoard(model); }

// Behind the AO channel expert: answers every lookup with its one attribute and records the IDs.
class tNextExpert : public nQVTNX100::tChannelExpert {
 public:
  // Both lookup forms record into the same list, so a test notices a lookup passed on in either
  // form.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32, tStatus2&) override {
    asked.push_back(id);
    return &answer;
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2&) override {
    asked.push_back(id);
    return &answer;
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) override {
    // A marker value. If the channel expert passed its export on, the writer would hold this extra
    // entry and the count of 24 would not match.
    writer.writeU32(999, status);
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }

  nQVMEL200::tAttribute<f64> answer{1};
  std::vector<u32> asked;
};

// Channels of one device on the task's manager.
struct tChannels {
  // The expert gives its primitive IDs back to the manager when it is destroyed, so this struct
  // must outlive the experts it builds. The tests declare it first for that reason. The name stays
  // Dev1/ao0 even when another DAC index is passed.
  std::unique_ptr<tAOChannelExpert> build(const nQVTNR100::tBoardDescriptor* b, tStatus2& status,
                                          nQVMEL200::iChannelExpert* next = nullptr, tAOChannelExpert* first = nullptr,
                                          u32 dacIndex = 0) {
    return std::make_unique<tAOChannelExpert>(&task.manager, b, kDevice, next, first, name, dacIndex, &retriever,
                                              nullptr, 0, status);
  }
  const nQVTVXS100::tCaseInsensitiveBasicString name{u"Dev1/ao0"};
  nTestSupport::tTaskRuntime task;
  nQVTNX100::tDummyAOCalibrationDataRetriever retriever;
};

template <class T>
nQVMEL200::tAttribute<T>& attribute(tAOChannelExpert& expert, u32 id) {
  // A status of its own keeps the lookup independent of the test's status. T has to be the
  // attribute's exact value type, since the cast checks it; the failure message gives the ID.
  tStatus2 lookup;
  auto* a = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(expert.getAttribute(id, lookup));
  EXPECT_NE(a, nullptr) << id;
  return *a;
}

// The IDs that a lookup finds once a board's capability initializer has run. 8787, 8788 and 8789
// are left out because lookups then give null for them, though they are exported. 6188 is the
// reverse: it can be looked up but is not exported.
constexpr u32 kVisibleIDs[] = {6202, 307, 6190, 6189, 6286, 6271, 4360, 4484, 4486, 4487, 4361, 308,
                               6204, 6287, 6192, 304, 8786, 306, 6194, 6438, 6187, 6188};
}  // namespace

TEST(AOChannelExpert, CatalogueBoardsGiveTheCapabilityDefaultsAndTwoRecords) {
  tChannels channels;
  u32 boards = 0;
  // Keyed by descriptor address, because several boards share one AO descriptor and each should
  // count once.
  std::set<const nQVTNR100::tBoardAODescriptor*> withoutWriter;
  for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable) {
    if (!b->ao) continue;
    ++boards;
    tStatus2 status;
    // DAC index 1 and not the default 0, so that the identifiers checked below prove that the
    // index was passed through.
    auto expert = channels.build(b, status, nullptr, nullptr, 1);
    ASSERT_EQ(status.getCode(), 0) << b->modelName;
    for (u32 id : kVisibleIDs) {
      nQVMEL200::iAttribute* a = expert->getAttribute(id, status);
      ASSERT_NE(a, nullptr) << b->modelName << " " << id;
      // The defaults come from the capability initializer. The state still says default, so
      // nothing here looks like a user's choice.
      EXPECT_EQ(a->getState(), nQVMEL200::kStateDefault) << b->modelName << " " << id;
      EXPECT_EQ(a->getOwner(), &channels.task.manager);
    }
    EXPECT_EQ(attribute<nQVMEL200::tF64List>(*expert, 6449).getCurrentValue().size(), 0u);
    EXPECT_EQ(attribute<nQVMEL200::tF64List>(*expert, 6449).getState(), nQVMEL200::kStateDefault);
    for (u32 id : {8787u, 8788u, 8789u}) EXPECT_EQ(expert->getAttribute(id, status), nullptr) << b->modelName;
    EXPECT_EQ(attribute<f64>(*expert, 6190).getDefaultValue(), 10.0) << b->modelName;
    // This default follows the board: it is the DAC's bit count from the AO descriptor, held as an
    // f64.
    EXPECT_EQ(attribute<f64>(*expert, 6188).getDefaultValue(), f64(b->ao->dacBits)) << b->modelName;
    EXPECT_EQ(attribute<i32>(*expert, 308).getDefaultValue(), 10264);
    EXPECT_EQ(attribute<i32>(*expert, 6204).getDefaultValue(), 10242);

    // The DAC record in kernel mode, the writer's record in user mode, each with its identifier.
    auto& dac = expert->dacSettings();
    auto& writer = expert->memoryMappedSettings();
    // Each record has its own handle, which the manager knows and the DAC record's settings
    // repeat. Equal handles would send one record's controls to the other's primitive.
    EXPECT_NE(dac.getPrimitiveID(), writer.getPrimitiveID());
    EXPECT_TRUE(channels.task.manager.holdsPrimitiveID(dac.getPrimitiveID()));
    EXPECT_EQ(dac.getSettings().getRuntimePrimitiveID(status), dac.getPrimitiveID());
    EXPECT_EQ(dac.getEnvironment().getEnvironment(), 2u);
    EXPECT_EQ(writer.getEnvironment().getEnvironment(), 1u);
    EXPECT_EQ(dac.getSettings().identifier, nQVMRL100::tGeneralIdentifier(kDevice, "AODAC", 1, status));
    EXPECT_EQ(writer.getSettings().identifier,
              nQVMRL100::tGeneralIdentifier(kDevice, "tAOMemoryMappedWriter", 1, status));
    EXPECT_STREQ(dac.getSupervisorClassName().c_str(), "nQVTNR100::tBaseAODACSupervisor");
    // The DAC supervisor has the same class on all these boards, while the writer's class comes
    // from the AO descriptor. An empty name marks a descriptor without a writer; those are
    // collected for the count at the end.
    EXPECT_STREQ(writer.getSupervisorClassName().c_str(), b->ao->supervisorClasses[nQVTNR100::kAOMemoryMappedSupervisor]);
    if (writer.getSupervisorClassName().size() == 0) withoutWriter.insert(b->ao);
    // Construction prepares the records and reserves their handles, but it does not register them
    // yet.
    EXPECT_FALSE(dac.isRegistered() || writer.isRegistered());
    EXPECT_NE(expert->getOutputStreamFlavor(), nullptr);
    // State before a range has been selected: bipolar, offset code 7 and unknown output limits.
    // The range step fills these in later.
    EXPECT_EQ(expert->getBipolarRange(), 1u);
    EXPECT_EQ(expert->getOffsetSourceCode(), 7u);
    EXPECT_FALSE(expert->getOutputLimitRange().low.known || expert->getOutputLimitRange().high.known);

    // The handles go back with the expert.
    const u32 handle = dac.getPrimitiveID();
    expert.reset();
    EXPECT_FALSE(channels.task.manager.holdsPrimitiveID(handle));
  }
  EXPECT_EQ(boards, 27u);
  EXPECT_EQ(withoutWriter.size(), 4u);  // of the fifteen AO descriptors
}

TEST(AOChannelExpert, TheOffsetAttributesReachOnlyTheCapabilityInitializer) {
  // The initializer gave them their defaults (exported), though no lookup finds them afterwards.
  tChannels channels;
  tStatus2 status;
  auto expert = channels.build(board("PCI-7566T"), status);
  ASSERT_EQ(status.getCode(), 0);
  nQVORB100::tRecordingObjectWriter writer;
  // Lookups give null for these attributes, so the export is the remaining way to see that they
  // received their defaults. 8787 sits at index 19 and 8789 at index 20 of the export order listed
  // in the next test.
  expert->exportUserDesiredValues(writer, status);
  ASSERT_EQ(writer.values().size(), tAOChannelExpert::kExportedCount);
  EXPECT_EQ(writer.values()[19].kind, eValueKind::kI32);
  EXPECT_EQ(i32(writer.values()[19].value), 10200);  // 8787
  EXPECT_EQ(writer.values()[20].kind, eValueKind::kF64);
}

TEST(AOChannelExpert, ExportWritesTwentyFourValuesInItsOrderAndNotTheNextExperts) {
  tChannels channels;
  tNextExpert next;
  tStatus2 status;
  auto expert = channels.build(board("PCI-7566T"), status, &next);
  ASSERT_EQ(status.getCode(), 0);
  // Distinct user values mark the positions of the f64 attributes.
  const u32 doubles[] = {6190, 6189, 4486, 4487, 6194};
  // Multiples of 0.25 are exact in binary, so the exported values can be compared for equality.
  // Each of the five differs, so two swapped positions would show.
  for (u32 i = 0; i < 5; ++i) attribute<f64>(*expert, doubles[i]).setUserDesiredValue(0.25 * (i + 1), status);
  attribute<u32>(*expert, 304).setUserDesiredValue(77, status);
  ASSERT_EQ(status.getCode(), 0);
  nQVORB100::tRecordingObjectWriter writer;
  expert->exportUserDesiredValues(writer, status);
  ASSERT_EQ(status.getCode(), 0);
  // 6202, 307, 6190, 6189, 6286, 6271, 4360, 4484, 4486, 4487, 4361, 308, 6204, 6287, 8786 (empty:
  // its count), 306, 6194, 6192, 8788, 8787, 8789, 304, 6438, 6187.
  const eValueKind U = eValueKind::kU32, I = eValueKind::kI32, F = eValueKind::kF64;
  const eValueKind kinds[] = {U, U, F, F, I, I, I, I, F, F, I, I, I, U, U, I, F, U, U, I, F, U, U, I};
  ASSERT_EQ(writer.values().size(), 24u);
  for (u32 i = 0; i < 24; ++i) EXPECT_EQ(writer.values()[i].kind, kinds[i]) << i;
  auto asDouble = [&](u32 i) {
    f64 d;
    // The writer keeps an f64 as its raw bits in the integer value, so they are copied back
    // instead of converted.
    std::memcpy(&d, &writer.values()[i].value, sizeof d);
    return d;
  };
  // The positions follow the order above: 6190 is at index 2, 6189 at 3, 4486 at 8, 4487 at 9 and
  // 6194 at 16.
  EXPECT_EQ(asDouble(2), 0.25);
  EXPECT_EQ(asDouble(3), 0.5);
  EXPECT_EQ(asDouble(8), 0.75);
  EXPECT_EQ(asDouble(9), 1.0);
  EXPECT_EQ(asDouble(16), 1.25);
  EXPECT_EQ(writer.values()[21].value, 77u);
  // An attribute the user has not set exports its default, here 10264 for 308.
  EXPECT_EQ(writer.values()[11].value, 10264u);
  EXPECT_EQ(writer.values()[23].value, 10109u);
  EXPECT_TRUE(next.asked.empty());

  nQVORB100::tRecordingObjectWriter none;
  tStatus2 failed;
  // With a failing status on entry the export writes nothing at all, not even a first part of the
  // list.
  failed.setCode(-1);
  expert->exportUserDesiredValues(none, failed);
  EXPECT_EQ(none.values().size(), 0u);
}

TEST(AOChannelExpert, OtherIDsGoToTheNextExpertOnly) {
  tChannels channels;
  tNextExpert next;
  tNextExpert parent;
  tStatus2 status;
  auto expert = channels.build(board("PCI-7432T"), status, &next);
  ASSERT_EQ(status.getCode(), 0);
  expert->setParentExpert(&parent);
  // 4247 is not one of this expert's IDs, so the next expert's attribute comes back unchanged, and
  // the list shows that it was asked once.
  EXPECT_EQ(expert->getAttribute(4247, status), &next.answer);
  EXPECT_EQ(next.asked, std::vector<u32>{4247});
  EXPECT_EQ(expert->getAttribute(8787, status), nullptr);  // not passed on either
  EXPECT_EQ(next.asked.size(), 1u);
  // The form with an extra index gives null here, and the parent expert is not asked as a
  // substitute.
  EXPECT_EQ(expert->getAttribute(4247, 3, status), nullptr);
  EXPECT_TRUE(parent.asked.empty());
  tStatus2 failed;
  failed.setCode(-1);
  // 6202 is normally found; the failing status alone makes the lookup return null.
  EXPECT_EQ(expert->getAttribute(6202, failed), nullptr);

  auto alone = channels.build(board("PCI-7432T"), status);
  // At the end of the chain an unknown ID gives null without an error, so callers must test the
  // pointer and cannot rely on the status.
  EXPECT_EQ(alone->getAttribute(4247, status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(AOChannelExpert, InterfacesAreTheObjectItself) {
  tChannels channels;
  tStatus2 status;
  auto expert = channels.build(board("PCI-7432T"), status);
  nQVORB100::tObject* root = static_cast<nQVORB100::tObject*>(expert.get());
  // getInterface returns the object's root pointer and not a pointer to the interface part. The
  // two addresses differ, as checked below, so a caller has to go through castTo and must not
  // reinterpret the result.
  nQVORB100::tObject* scaler = expert->getInterface(nQVMEL200::iChannelExpertScaler::staticGetClass(), status);
  EXPECT_EQ(scaler, root);
  EXPECT_NE(static_cast<void*>(scaler),
            static_cast<void*>(static_cast<nQVMEL200::iChannelExpertScaler*>(expert.get())));
  EXPECT_EQ(expert->getInterface(nQVMSEL200::iOutputProviderExpert::staticGetClass(), status), root);
  // A channel expert interface is not offered here, although one can be passed in as the next
  // expert.
  EXPECT_EQ(expert->getInterface(nQVMEL200::iChannelExpert::staticGetClass(), status), nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVMSEL200::iOutputProviderExpert>(root), nullptr);
  u32 count = 0;
  EXPECT_NE(expert->getOutputExpression(count), nullptr);
  EXPECT_EQ(count, 1u);
  tStatus2 failed;
  failed.setCode(-1);
  EXPECT_EQ(expert->getInterface(nQVMEL200::iChannelExpertScaler::staticGetClass(), failed), nullptr);
}

TEST(AOChannelExpert, ALaterChannelStartsWithTheFirstChannelsCurrentTransferSettings) {
  tChannels channels;
  tStatus2 status;
  const nQVTNR100::tBoardDescriptor* b = board("PCI-7432T");
  auto first = channels.build(b, status);
  // setValue changes the current value only. The user's value stays at the default, which lets the
  // checks below tell which of the two is copied.
  attribute<i32>(*first, 308).setValue(10054, status);
  attribute<i32>(*first, 6204).setValue(10235, status);
  attribute<u32>(*first, 6287).setValue(1, status);
  attribute<u32>(*first, 6192).setValue(1, status);
  auto second = channels.build(b, status, nullptr, first.get(), 1);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(attribute<i32>(*second, 308).getCurrentValue(), 10054);
  EXPECT_EQ(attribute<i32>(*second, 6204).getCurrentValue(), 10235);
  EXPECT_EQ(attribute<u32>(*second, 6287).getCurrentValue(), 1u);
  EXPECT_EQ(attribute<u32>(*second, 6192).getCurrentValue(), 1u);
  // Only the current values were taken over. The second channel's own user values, defaults and
  // state are as if it had been built alone, so the first channel's settings do not pass for the
  // user's choice on the second.
  EXPECT_EQ(attribute<i32>(*second, 308).getUserDesiredValue(), 10264);
  EXPECT_EQ(attribute<i32>(*second, 6204).getDefaultValue(), 10242);
  EXPECT_EQ(attribute<u32>(*second, 6287).getUserDesiredValue(), 0u);
  EXPECT_EQ(attribute<u32>(*second, 6192).getState(), nQVMEL200::kStateDefault);
}

TEST(AOChannelExpert, BoardsWithoutTheirChannelInitializerFail) {
  tChannels channels;
  // Copies of catalogue rows, so that the changes stay local. The first has a product ID that
  // matches no board; the second is a real board without analog output that is lent another
  // board's AO descriptor. They fail with different codes.
  nQVTNR100::tBoardDescriptor unknown = *board("PCI-7432T");
  unknown.productID = 0xDEAD;
  nQVTNR100::tBoardDescriptor noSlot = *board("PCI-7523");  // a row without analog output
  noSlot.ao = board("PCI-7432T")->ao;
  struct {
    const nQVTNR100::tBoardDescriptor* board;
    i32 code;
  } cases[] = {{&unknown, -223747}, {&noSlot, -50150}};
  for (const auto& c : cases) {
    tStatus2 status;
    auto expert = channels.build(c.board, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_STREQ(status.getFile(), "source/qvmfxx/ao/tAOChannelExpert");
    // The constructor reports through the status, so an object exists even after a failure. Its
    // DAC record holds no primitive ID then, and there is no handle to give back.
    EXPECT_EQ(expert->dacSettings().getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
  }
}

TEST(AOChannelExpert, AnErrorAtEntryBuildsNothing) {
  tChannels channels;
  tStatus2 status;
  status.setCode(-7);
  auto expert = channels.build(board("PCI-7432T"), status);
  // The caller's error is kept and not replaced. The object is still valid to query and to
  // destroy, just empty.
  EXPECT_EQ(status.getCode(), -7);
  EXPECT_EQ(expert->dacSettings().getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
  EXPECT_EQ(expert->getOutputStreamFlavor(), nullptr);
  EXPECT_EQ(expert->getAttribute(6202, status), nullptr);
}

TEST(AOChannelExpert, EveryFailedAllocationStopsConstructionAndTheExpertStillGoes) {
  tChannels channels;
  const nQVTNR100::tBoardDescriptor* b = board("PCI-7432T");
  // The first construction also fills the range factory's cache.
  u64 allocations = 0;
  // Two rounds, where the second overwrites the first count. With the cache already filled, that
  // count matches what each construction in the loop below allocates.
  for (u32 round = 0; round < 2; ++round) {
    const u64 before = nQVPAL100::memAllocationCount();
    tStatus2 status;
    auto expert = channels.build(b, status);
    ASSERT_EQ(status.getCode(), 0);
    allocations = nQVPAL100::memAllocationCount() - before;
  }
  bool traced = false;
  // Each pass makes a different allocation fail, from the first to the last of a normal
  // construction, so each point where construction can stop is tried once.
  for (u64 n = 1; n <= allocations; ++n) {
    nQVMDBG100::clearTrace();
    tStatus2 status;
    nQVPAL100::memFailAfter(n);
    auto expert = channels.build(b, status);
    // The fault is lifted before the expert is destroyed, so that the destructor of the half-built
    // object runs under normal conditions.
    nQVPAL100::memClearFault();
    if (!expert) continue;  // the object's own memory
    expert.reset();
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull) << n << " of " << allocations;
    for (const nQVMDBG100::tTraceLine& line : nQVMDBG100::traceLines())
      if (line.message == "General Identifier Construction Failed.") {
        EXPECT_EQ(line.file, "source/qvmfxx/ao/tAOChannelExpert");
        EXPECT_EQ(line.line, 145);
        EXPECT_EQ(line.component, "qvtnru");
        traced = true;
      }
  }
  // At least one of the failing allocations must hit the building of an identifier; otherwise the
  // trace checks above would have passed without running.
  EXPECT_TRUE(traced);
}

TEST(AOChannelExpert, TheDefaultConstructorLeavesEverythingEmpty) {
  tAOChannelExpert expert;
  tStatus2 status;
  nQVMEL200::iAttribute* a = expert.getAttribute(6202, status);
  ASSERT_NE(a, nullptr);
  // The attribute member exists but was never set up, hence ID 0 and no owner. A built expert
  // finds the same member with its default and the manager as owner.
  EXPECT_EQ(a->getID(), 0u);
  EXPECT_EQ(a->getOwner(), nullptr);
  EXPECT_NE(expert.getAttribute(8787, status), nullptr);  // no capability initializer has run
  EXPECT_EQ(expert.getBipolarRange(), 0u);
  EXPECT_EQ(expert.getOffsetSourceCode(), 0u);
  EXPECT_EQ(expert.getDACIndex(), 0u);
  EXPECT_EQ(expert.areCapabilitiesInitialized(), 0u);
  EXPECT_EQ(expert.getOutputStreamFlavor(), nullptr);
  EXPECT_EQ(expert.dacSettings().getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
}
