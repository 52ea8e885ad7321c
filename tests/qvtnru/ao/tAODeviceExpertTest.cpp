// The AO device expert: creation by the catalogue's name, initialization of the delegate on the
// catalogue's AO boards, its failures with the storage's references, lookups, export, terminals,
// and the facade without a delegate.
#include "qvtnru/ao/tAODeviceExpert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/orb/tRecordingObjectWriter.h"
#include "framework/streams/tOutputDMADataTransferExpert.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/classRegistration.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "tests/helpers/catalogueBoard.h"
#include "tests/qvtnru/ao/aoDeviceTask.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using nQVMDBG100::tStatus2;
using nQVORB100::eValueKind;
using nQVTNX100::tAODeviceExpert;
using nQVTNX100::tDeprecatedAODeviceExpert;

using namespace nAODeviceTest;

namespace {

// An accessory's device expert: answers every lookup with its one attribute, recording the IDs.
class tAccessory final : public virtual nQVMEL200::iDeviceExpert {
 public:
  void initialize(nQVORB100::tObject*, nPRD::tPrdRef<nPRD::IprdObject>, tStatus2&) override {}
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  void addObserver(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  nQVMEL200::iChannelExpert* createChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString&,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr&,
                                                 tStatus2&) override {
    return nullptr;
  }
  void removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString&, tStatus2&) override {}
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void prepare(tStatus2&) override {}
  void notifyObservers(tStatus2&) override {}
  void commit(tStatus2&) override {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  // The second argument is dropped, so a lookup with an argument and one without leave the same
  // trace in the list of IDs.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32, tStatus2&) override {
    asked.push_back(id);
    return &answer;
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2&) override {
    asked.push_back(id);
    return &answer;
  }
  // Its own ID is 1, which no test asks for. Callers compare the address, so they can tell this
  // answer from an attribute of the device.
  nQVMEL200::tAttribute<u32> answer{1};
  // The IDs in the order they arrived. An ID that the device expert answers itself must not appear
  // here.
  std::vector<u32> asked;
};

template <class T>
void expectRecord(nQVTNX100::tSettingsManager<T>& record, u32 environment, const char* supervisor,
                  const char* model) {
  // The record must own a primitive ID and yet not be registered: initialization only reserves the
  // handle, and publishing is left to a later step.
  EXPECT_NE(record.getPrimitiveID(), nQVMRL100::kNoPrimitiveID) << model << " " << supervisor;
  EXPECT_EQ(record.getEnvironment().getEnvironment(), environment) << model << " " << supervisor;
  EXPECT_STREQ(record.getSupervisorClassName().c_str(), supervisor) << model;
  EXPECT_FALSE(record.isRegistered());
}
}  // namespace

TEST(AODeviceExpert, InitializesOnTheCatalogueBoardsWithTheirDefaultsAndRecords) {
  struct {
    const char* model;
    // Counted in samples. At 2 bytes a sample, 2048 samples make the 4096 bytes expected from
    // getFIFOBytes, and a depth of 0 must pass through unchanged.
    u64 fifo;
    // Goes into the device's storage and must come back twice: as the device property flag and as
    // the ground reference setting of the record.
    u32 deviceFlag;
  } cases[] = {{"PCI-7432T", 2048, 0}, {"KLT-7610T", 512, 1}, {"PCI-7566T", 0, 0}};
  for (const auto& c : cases) {
    tAODevice device(c.model, c.deviceFlag);
    ASSERT_NE(device.expert, nullptr) << c.model;
    ASSERT_NE(nQVORB100::castTo<nQVTNX100::tTNAODeviceExpert>(device.expert), nullptr);
    // Taken before initialize, so that the later check counts only the references initialize
    // itself adds.
    const u32 refsBefore = device.storage.refs;
    tStatus2 status;
    device.initialize(status);
    ASSERT_EQ(status.getCode(), 0) << c.model;
    EXPECT_EQ(device.facade().getBoardDescriptor(), device.b);
    tDeprecatedAODeviceExpert& d = device.delegate();

    EXPECT_EQ(device.attribute<u64>(6253).getCurrentValue(), 0u);
    EXPECT_EQ(device.attribute<u64>(8971).getCurrentValue(), c.fifo) << c.model;
    EXPECT_EQ(device.attribute<i32>(8881).getCurrentValue(), 12547);
    EXPECT_EQ(device.attribute<f64>(8882).getCurrentValue(), 0.001);
    EXPECT_EQ(device.attribute<i32>(5203).getCurrentValue(), 10097);
    for (u32 id : {6253u, 8971u, 5203u, 8881u, 8882u}) {
      nQVMEL200::iAttribute* a = device.expert->getAttribute(id, status);
      ASSERT_NE(a, nullptr);
      // Default state means that the board's value was installed as a default and does not pass
      // for something the user asked for.
      EXPECT_EQ(a->getState(), nQVMEL200::kStateDefault) << id;
      EXPECT_EQ(a->getOwner(), &device.manager);
    }
    EXPECT_EQ(d.getBytesPerSample(), 2u);
    EXPECT_EQ(d.getFIFOSize(), c.fifo);
    EXPECT_EQ(d.getFIFOBytes(), 2 * c.fifo);
    EXPECT_EQ(d.getDeviceGUID(), device.storage.guid);
    EXPECT_EQ(d.getDevicePropertyFlag(), c.deviceFlag);
    EXPECT_EQ(u32(d.groundRefSettings().getSettings().groundReference), c.deviceFlag);
    EXPECT_NE(d.getTimingExpert(), nullptr);
    EXPECT_NE(d.getDMAExpert(), nullptr);
    EXPECT_NE(d.getTerminalUtilities(), nullptr);
    EXPECT_NE(d.getOutputStreamFlavor(), nullptr);
    EXPECT_NE(d.getBufferOutputStreamFlavor(), nullptr);
    // Adding the two flags checks both at once: the sum is 0 only if neither is set.
    EXPECT_EQ(d.isStreamSettingsInUse() + d.isDMAConfigured(), 0u);

    // Three of the supervisor names come from the board's own table, indexed by constants, so they
    // may differ between boards. The two stream records carry fixed names. The user mode record
    // alone is expected in environment 1, the others in 2.
    const char* const* names = device.b->ao->supervisorClasses;
    expectRecord(d.groundRefSettings(), 2, names[nQVTNR100::kAOGroundRefSupervisor], c.model);
    expectRecord(d.userModeStreamSettings(), 1, "nQVLMSRL100::tBufferOutputStreamUserModeSupervisor", c.model);
    expectRecord(d.kernelModeStreamSettings(), 2, "nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor", c.model);
    expectRecord(d.fifoSettings(), 2, names[nQVTNR100::kAOFIFOSupervisor], c.model);
    expectRecord(d.dacWriterSettings(), 2, names[nQVTNR100::kAODACWriterSupervisor], c.model);
    // A set drops duplicates, so a size of 5 proves that no two records share a primitive ID. The
    // set also keeps copies of the IDs for the check after the device is gone.
    const std::set<u32> handles{d.groundRefSettings().getPrimitiveID(), d.userModeStreamSettings().getPrimitiveID(),
                                d.kernelModeStreamSettings().getPrimitiveID(), d.fifoSettings().getPrimitiveID(),
                                d.dacWriterSettings().getPrimitiveID()};
    EXPECT_EQ(handles.size(), 5u);
    const nQVORB100::tGUID& guid = device.storage.guid;
    // A record is identified by the device GUID, a kind name and instance 0. Changing the kind
    // text changes the identity of the record.
    EXPECT_EQ(d.groundRefSettings().getSettings().identifier, nQVMRL100::tGeneralIdentifier(guid, "AOGroundRef", 0, status));
    EXPECT_EQ(d.fifoSettings().getSettings().identifier, nQVMRL100::tGeneralIdentifier(guid, "AOFIFO", 0, status));
    EXPECT_EQ(d.dacWriterSettings().getSettings().identifier,
              nQVMRL100::tGeneralIdentifier(guid, "tAODACWriter", 0, status));

    // The strategy has to point at the ground reference record through its primitive ID and at the
    // same manager; with another ID its control codes would go to a different primitive.
    const nQVTNX100::tGroundDACReferenceCommittalStrategy& strategy = d.getGroundReferenceStrategy();
    EXPECT_EQ(strategy.primitiveID, d.groundRefSettings().getPrimitiveID());
    EXPECT_EQ(strategy.settingsManager, &device.manager);
    EXPECT_EQ(strategy.onCode, 257u);
    EXPECT_EQ(strategy.offCode, 258u);
    EXPECT_EQ(strategy.pending, 1u);

    // Starts at 9, a value no lookup here gives, so the 1 must have been written by the call.
    // Channel names match in either case, "AO1" as well as "ao0".
    u32 index = 9;
    EXPECT_TRUE(d.findChannelIndex(u"AO1", index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(d.findChannelIndex(u"ao0", index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(d.findChannelIndex(u"ao2", index));

    // Handles only; nothing is published.
    EXPECT_EQ(device.manager.calls, std::set<std::string>{"newHandle"}) << c.model;
    EXPECT_EQ(device.storage.refs, refsBefore + 2);  // the delegate's and the timing expert's
    device.destroy();
    EXPECT_EQ(device.storage.refs, 0u);
    // One ID is enough of a sample, the smallest in the set: destroying the device must give its
    // handle back to the manager.
    EXPECT_FALSE(device.manager.holdsPrimitiveID(*handles.begin()));
  }
}

TEST(AODeviceExpert, EveryAOBoardOfTheCatalogueInitializes) {
  u32 boards = 0;
  for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable) {
    // A board without an AO part has no FIFO depth or channel count to compare, and reading them
    // would follow a null pointer.
    if (!b->ao) continue;
    ++boards;
    tAODevice device(b->modelName);
    ASSERT_NE(device.expert, nullptr) << b->modelName;
    tStatus2 status;
    device.initialize(status);
    EXPECT_EQ(status.getCode(), 0) << b->modelName;
    // Reads the default, not the current value, so it checks what was installed from the board's
    // row.
    EXPECT_EQ(device.attribute<u64>(8971).getDefaultValue(), b->ao->aoFIFODepth) << b->modelName;
    EXPECT_EQ(device.delegate().getBytesPerSample(), 2u);
    EXPECT_EQ(device.delegate().getChannelIndexCount(), b->ao->channelCount) << b->modelName;
  }
  // The exact count keeps the loop from passing because it skipped boards. Adding an AO board to
  // the table means raising this number.
  EXPECT_EQ(boards, 27u);
}

TEST(AODeviceExpert, FailuresOfInitializationLeaveTheReferencesWhereTheyWere) {
  struct tCase {
    const char* what;
    i32 code;
    // Whether a delegate exists after the failure. An unknown or absent product ID and an absent
    // storage stop before one is made. A missing device flag and a wrong owner are found later,
    // and then the delegate stays.
    bool delegate;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the device they are given.
    void (*arrange)(tAODevice&);
    bool noStorage;
    bool foreignOwner;
  } cases[] = {
      {"unknown product", -223747, false, [](tAODevice& d) { d.storage.properties[0x58C00010] = 0xBEEF; }, false,
       false},
      {"no product ID", -50401, false, [](tAODevice& d) { d.storage.properties.erase(0x58C00010); }, false, false},
      {"no device flag", -50401, true, [](tAODevice& d) { d.storage.properties.erase(0x58C00025); }, false, false},
      {"no storage", -50004, false, [](tAODevice&) {}, true, false},
      {"not a manager", -89000, true, [](tAODevice&) {}, false, true},
  };
  for (const tCase& c : cases) {
    tAODevice device("PCI-7432T");
    c.arrange(device);
    tStatus2 status;
    // An object of the right base type that is not a settings manager, so the call compiles and
    // the owner is refused at run time with -89000.
    nQVMRL100::tEnvironmentID foreign;
    if (c.noStorage)
      device.expert->initialize(&device.manager, nPRD::tPrdRef<nPRD::IprdObject>(), status);
    else
      device.initialize(status, c.foreignOwner ? static_cast<nQVORB100::tObject*>(&foreign) : nullptr);
    EXPECT_EQ(status.getCode(), c.code) << c.what;
    EXPECT_EQ(device.facade().getDelegate() != nullptr, c.delegate) << c.what;
    // A half-finished initialization may hold references already, so the count must reach 0 after
    // destroy in the failing cases too.
    device.destroy();
    EXPECT_EQ(device.storage.refs, 0u) << c.what;
  }

  tAODevice device("PCI-7432T");
  tStatus2 failed;
  // An error already in the status must stop initialize at once: the code stays -5, no reference
  // is taken and no delegate is made.
  failed.setCode(-5);
  device.initialize(failed);
  EXPECT_EQ(failed.getCode(), -5);
  EXPECT_EQ(device.storage.refs, 0u);
  EXPECT_EQ(device.facade().getDelegate(), nullptr);
}

TEST(AODeviceExpert, EveryFailedAllocationOfInitializationIsReported) {
  std::set<std::string> places;
  u64 allocations = 0;
  for (u32 round = 0; round < 2; ++round) {  // the first also fills the caches of the ranges
    tAODevice device("PCI-7432T");
    tStatus2 status;
    // Read after the device has been built, so the difference covers initialize alone. The total
    // of the second round is the one that stays.
    const u64 before = nQVPAL100::memAllocationCount();
    device.initialize(status);
    allocations = nQVPAL100::memAllocationCount() - before;
    ASSERT_EQ(status.getCode(), 0);
  }
  // Counting starts at 1 and ends with the measured total, so the failure moves through initialize
  // one allocation at a time.
  for (u64 n = 1; n <= allocations; ++n) {
    tAODevice device("PCI-7432T");
    tStatus2 status;
    // Armed directly before initialize and cleared directly after it, so that building and
    // destroying the device are not hit by the failure.
    nQVPAL100::memFailAfter(n);
    device.initialize(status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull) << n << " of " << allocations;
    // Many values of n may end at the same place; the set keeps one entry for each file and line
    // that reported a failure.
    places.insert(std::string(status.getFile()) + ":" + std::to_string(status.getLine()));
    device.destroy();
    EXPECT_EQ(device.storage.refs, 0u) << n;
  }
  // The code alone would not show where a failure was noticed. These places must each have
  // reported at least once, which proves that the checks after those allocations are reached.
  for (const char* place :
       {"source/qvmfxx/ao/tDeprecatedAODeviceExpert:205", "source/qvmfxx/ao/tDeprecatedAODeviceExpert:1931",
        "tSettingsManager:54", "tSettingsManager:59",
        "tSettingsManager:152", "tSettingsManager:157"})
    EXPECT_EQ(places.count(place), 1u) << place;
}

TEST(AODeviceExpert, OwnAttributesByIDOthersFromTheAccessory) {
  tAODevice device("PCI-7432T");
  tStatus2 status;
  device.initialize(status);
  ASSERT_EQ(status.getCode(), 0);
  tDeprecatedAODeviceExpert& d = device.delegate();
  for (u32 id : {5203u, 6253u, 8881u, 8882u, 8971u}) {
    ASSERT_NE(device.expert->getAttribute(id, status), nullptr);
    EXPECT_EQ(device.expert->getAttribute(id, status)->getID(), id);
    // The lookup with an argument does not answer for the device's own attributes, not even with
    // argument 0. With no accessory attached the result is null.
    EXPECT_EQ(device.expert->getAttribute(id, 0, status), nullptr) << id;
  }
  // An ID nobody knows gives null and leaves the status at 0, as the last check of this test
  // confirms; callers must test the pointer.
  EXPECT_EQ(device.expert->getAttribute(4247, status), nullptr);

  tAccessory accessory;
  device.expert->setAccessoryDeviceExpert(&accessory, status);
  EXPECT_EQ(device.expert->getAttribute(4247, status), &accessory.answer);
  // The device owns 5203, but the form with an argument still goes to the accessory.
  EXPECT_EQ(device.expert->getAttribute(5203, 7, status), &accessory.answer);
  EXPECT_EQ(static_cast<nQVMEL200::iAttributeProvider&>(d).getAttribute(6253, status)->getID(), 6253u);
  // 6253 is missing from the list although it was looked up after the accessory was attached: an
  // own attribute is answered without asking the accessory.
  EXPECT_EQ(accessory.asked, (std::vector<u32>{4247, 5203}));

  // getInterface returns the object base, so the expected address is converted to that base too.
  // With several base classes the address of a subobject can differ from that of the whole object.
  const nQVORB100::tObject* root = static_cast<nQVORB100::tObject*>(&d);
  EXPECT_EQ(device.expert->getInterface(nQVMSEL200::iTerminalProviderExpert::staticGetClass(), status), root);
  EXPECT_EQ(device.expert->getInterface(nQVMEL200::iControlProviderExpert::staticGetClass(), status), root);
  // Timing is answered by another object than the delegate: the timing expert it holds.
  EXPECT_EQ(device.expert->getInterface(nQVMEL200::iTimingExpert::staticGetClass(), status),
            static_cast<nQVORB100::tObject*>(d.getTimingExpert()));
  const nQVORB100::tInterfaceClass waitClass(nQVMEL200::iWaitForNextSampleClockExpert::___classID.name,
                                             &nQVMEL200::iWaitForNextSampleClockExpert::___classID);
  EXPECT_EQ(device.expert->getInterface(waitClass, status), nullptr);
  // The expert does not offer its own device interface through this lookup. That gives null
  // without an error, as for the wait class above.
  EXPECT_EQ(device.expert->getInterface(nQVMEL200::iDeviceExpert::staticGetClass(), status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

TEST(AODeviceExpert, ExportWritesTheFiveDeviceValuesInItsOrder) {
  tAODevice device("PCI-7432T");
  tStatus2 status;
  device.initialize(status);
  // Two of the five values are set by the user and three keep their defaults, so the export has to
  // deliver both sorts.
  device.attribute<u64>(6253).setUserDesiredValue(4000, status);
  device.attribute<f64>(8882).setUserDesiredValue(0.5, status);
  ASSERT_EQ(status.getCode(), 0);
  nQVORB100::tRecordingObjectWriter writer;
  device.expert->exportUserDesiredValues(writer, status);
  ASSERT_EQ(writer.values().size(), 5u);
  // The order is 5203, 6253, 8971, 8881, 8882. The stream carries values without their IDs in this
  // comparison, so the position is what a reader depends on and must not change.
  const eValueKind kinds[] = {eValueKind::kI32, eValueKind::k64, eValueKind::k64, eValueKind::kI32, eValueKind::kF64};
  const u64 values[] = {10097, 4000, 2048, 12547};
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(writer.values()[i].kind, kinds[i]) << i;
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(writer.values()[i].value, values[i]) << i;
  f64 sleep;
  // The writer records a floating point value as its 64 bits. Copying the bytes restores 0.5,
  // whereas a conversion would turn the bit pattern into a huge number.
  std::memcpy(&sleep, &writer.values()[4].value, sizeof sleep);
  EXPECT_EQ(sleep, 0.5);
}

TEST(AODeviceExpert, TerminalsComeFromTheDMAExpertTheDeviceOrEachChannel) {
  tAODevice device("PCI-7432T");
  tStatus2 status;
  device.initialize(status);
  ASSERT_EQ(status.getCode(), 0);
  tDeprecatedAODeviceExpert& d = device.delegate();
  nQVTNX100::tDummyAOCalibrationDataRetriever retriever;
  for (u32 dac = 0; dac < 2; ++dac)
    d.adoptChannelExpert(new nQVTNX100::tAOChannelExpert(&device.manager, device.b, d.getDeviceGUID(), nullptr,
                                                         nullptr, nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ao0"),
                                                         dac, &retriever, d.getTerminalUtilities(), 0, status),
                         status);
  ASSERT_EQ(status.getCode(), 0);

  // Sets the two inputs of the choice, then asks for the terminals with a clean status. Starting
  // at 7 makes sure that the 1 in provided was written by the call.
  auto terminalsOf = [&](u32 mechanism, u32 memoryMapping) {
    d.setTransferMechanism(mechanism);
    d.setMemoryMapping(memoryMapping);
    tTerminals terminals;
    u32 provided = 7;
    tStatus2 s;
    d.getTerminals(terminals, provided, s);
    EXPECT_EQ(s.getCode(), 0);
    EXPECT_EQ(provided, 1u);
    return terminals.items;
  };
  // The DMA expert is held through an interface, and its terminal is reached only through the
  // concrete class. A failed cast gives null, so it is checked before use.
  const auto* dma = nQVORB100::castTo<nQVLMSDX100::tOutputDMADataTransferExpert>(d.getDMAExpert());
  ASSERT_NE(dma, nullptr);
  // The mechanism decides who supplies the terminals: 10054 takes the one of the DMA expert, 10204
  // the device's own, and 10264 one from each channel in the order the channels were adopted.
  EXPECT_EQ(terminalsOf(10054, 1), std::vector<const nQVMSEL200::tTerminal*>{&dma->getTerminal()});
  EXPECT_EQ(terminalsOf(10204, 0), std::vector<const nQVMSEL200::tTerminal*>{&d.terminal()});
  EXPECT_EQ(terminalsOf(10264, 1), (std::vector<const nQVMSEL200::tTerminal*>{&d.getChannelExperts()[0]->terminal(),
                                                                             &d.getChannelExperts()[1]->terminal()}));
}

TEST(AODeviceExpert, WithoutADelegateEveryOperationIsRefused) {
  tAODevice device("PCI-7432T");
  // An unknown product ID makes initialize fail before it creates the delegate, which leaves the
  // facade empty for the calls below.
  device.storage.properties[0x58C00010] = 0xBEEF;
  tStatus2 status;
  device.initialize(status);
  ASSERT_EQ(status.getCode(), -223747);
  struct {
    const char* what;
    std::function<bool(tStatus2&)> call;  // true when a pointer came back
  } operations[] = {
      {"setAccessoryDeviceExpert", [&](tStatus2& s) { device.expert->setAccessoryDeviceExpert(nullptr, s); return false; }},
      {"addObserver", [&](tStatus2& s) { device.expert->addObserver(nullptr, s); return false; }},
      {"prepare", [&](tStatus2& s) { device.expert->prepare(s); return false; }},
      {"commit", [&](tStatus2& s) { device.expert->commit(s); return false; }},
      {"notifyObservers", [&](tStatus2& s) { device.expert->notifyObservers(s); return false; }},
      {"getAttribute", [&](tStatus2& s) { return device.expert->getAttribute(6253, s) != nullptr; }},
      {"getAttribute with argument", [&](tStatus2& s) { return device.expert->getAttribute(6253, 0, s) != nullptr; }},
      {"getInterface",
       [&](tStatus2& s) {
         return device.expert->getInterface(nQVMSEL200::iTerminalProviderExpert::staticGetClass(), s) != nullptr;
       }},
  };
  for (const auto& op : operations) {
    // A fresh status for each operation, so that -50004 has to be raised by that operation and is
    // not left over from the one before.
    tStatus2 s;
    EXPECT_FALSE(op.call(s)) << op.what;
    EXPECT_EQ(s.getCode(), -50004) << op.what;
  }
  // A second initialize on a good store builds the delegate.
  device.storage.properties[0x58C00010] = device.b->productID;
  // A new status is needed because initialize does nothing while its status holds an error, and
  // the first one still holds -223747.
  tStatus2 again;
  device.initialize(again);
  EXPECT_EQ(again.getCode(), 0);
  EXPECT_NE(device.facade().getDelegate(), nullptr);
}
