// The framework's EEPROM supervisor in a runtime, on an EEPROM held in memory: what each mode
// permits, what the bare requests do, the reach of byte requests and the blocks each request needs.
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tDriverBroker.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"

using nQVMDBG100::tStatus2;
using nQVMRL100::tDelegatingControlParameterBlock;
using nQVMRL100::tFixedSizeControlParameterBlock;
using nQVTNR100::tTarnSeriesEEPROMSupervisor;
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;

namespace {
// The EEPROM is attached to the broker under this identifier and the settings carry it too; that
// is how the supervisor finds its device.
constexpr nQVORB100::tGUID kDevice{0xEE00EE00, 7, 7, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr i32 kOrdinary = tTarnSeriesEEPROMSupervisor::kModeOrdinary;
constexpr i32 kExternal = tTarnSeriesEEPROMSupervisor::kModeExternal;

// The wire form the supervisor reads: mode, identifier, base.
class tSettings final : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_INTERFACE(tSettings)
  tSettings(u32 id, i32 mode) : mode(mode) {
    tStatus2 s;
    setRuntimePrimitiveID(id, s);
    identifier = nQVMRL100::tGeneralIdentifier(kDevice, "tTarnSeriesEEPROMPrimitive", 0, s);
  }
  nQVORB100::iCloneable* clone(tStatus2&) const override { return new tSettings(*this); }
  void writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const override {
    writer.writeI32(mode, status);
    identifier.writeExternal(writer, status);
    tPrimitiveSettings::writeExternal(writer, status);
  }
  // The test only sends settings to the supervisor, so nothing is read back here.
  void readExternal(nQVORB100::iObjectReader&, tStatus2&) override {}
  i32 mode;
  nQVMRL100::tGeneralIdentifier identifier;
};

// Plays both parts the supervisor needs: the lower driver that the broker knows and the EEPROM
// that the driver hands out, which is the same object. The contents are plain bytes that tests set
// and inspect directly.
class tMemoryEEPROM final : public nQVMRL120::iDeviceEEPROM, public nQVMRL120::iLowerDriver {
 public:
  tMemoryEEPROM() : bytes(tLayout::kSize, 0) {}
  u32 getSize() const override { return tLayout::kSize; }
  void read(u32 address, void* out, u32 count, tStatus2& status) override {
    // A span that runs past the end is refused as a whole: nothing is copied and `out` keeps what
    // it held.
    if (address + count > bytes.size()) return status.setCode(-50003);
    std::memcpy(out, bytes.data() + address, count);
  }
  void write(u32 address, const void* in, u32 count, tStatus2& status) override {
    if (address + count > bytes.size()) return status.setCode(-50003);
    std::memcpy(bytes.data() + address, in, count);
    // Counts completed writes only, so a test can show that refused requests left the device
    // alone.
    ++writes;
  }
  void control(u32, tFixedSizeControlParameterBlock*, tFixedSizeControlParameterBlock*, tStatus2& s) override {
    s.setCode(-50256);
  }
  nQVMRL120::iDeviceEEPROM* getEEPROM() override { return this; }

  // Reads little-endian: the bytes 34 12 give 0x1234. Like put(), it goes straight to the memory,
  // past the bounds check and the write count, so it is for tests with known addresses and widths
  // of at most 8.
  u64 at(u32 address, u32 width) const {
    u64 v = 0;
    for (u32 i = 0; i < width; ++i) v |= static_cast<u64>(bytes[address + i]) << (8 * i);
    return v;
  }
  void put(u32 address, u64 v, u32 width) {
    for (u32 i = 0; i < width; ++i) bytes[address + i] = static_cast<u8>(v >> (8 * i));
  }
  std::vector<u8> bytes;
  u32 writes = 0;
};

class EEPROMSupervisor : public testing::Test {
 protected:
  // The device must be attached before a runtime is opened, because the supervisor looks for its
  // EEPROM through the broker.
  void SetUp() override {
    tStatus2 status;
    nQVMRL120::tDriverBroker::attachLowerDriver(kDevice, eeprom, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  // The runtimes go first: their supervisors use the EEPROM, so it may be detached only after they
  // are destroyed.
  void TearDown() override {
    for (auto*& r : runtimes) {
      tStatus2 s;
      nQVMRL110::tRuntimeFactory::destroyRuntime(r, s);
    }
    nQVMRL120::tDriverBroker::detachLowerDriver(kDevice, eeprom);
  }
  // A runtime with the supervisor's primitive reserved and committed, in `mode`.
  nQVMRL110::iRuntime* open(i32 mode, tStatus2& status) {
    nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime("", status);
    // Recorded before anything can fail, so TearDown also destroys a runtime whose reserve or
    // commit was refused.
    runtimes.push_back(runtime);
    // `id` belongs to the runtime opened last, and send() uses it for whichever runtime it is
    // given. With two runtimes open, requests to the earlier one would need its own id.
    id = runtime->newPrimitiveID(status);
    auto* changes = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    tStatus2 envStatus;
    changes->add(tSettings(id, mode), tTarnSeriesEEPROMSupervisor::kClassName, nQVMRL100::tEnvironmentID(2, 0, envStatus),
                 status);
    runtime->apply(*changes, status);
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    // The primitive is left committed but not started. Tests send control 1 themselves, which lets
    // them check what happens before it.
    runtime->reserve(status);
    runtime->commit(status);
    return runtime;
  }
  void send(nQVMRL110::iRuntime* runtime, u32 code, tFixedSizeControlParameterBlock* in,
            tFixedSizeControlParameterBlock* out, tStatus2& status) {
    runtime->control(nQVMRL110::tPrimitiveControl{id, code}, in, out, status);
  }
  // A request with blocks of the sizes it needs (input filled with `in`, output returned).
  std::vector<u8> request(nQVMRL110::iRuntime* runtime, u32 code, std::vector<u8> in, u32 outSize, tStatus2& status) {
    // The output is filled with 0xCC beforehand, so a request that fails without writing can be
    // told from one that returns zeros.
    std::vector<u8> out(outSize, 0xCC);
    tFixedSizeControlParameterBlock input(in.data(), static_cast<u32>(in.size()));
    tFixedSizeControlParameterBlock output(out.data(), outSize);
    // An empty input or an output size of 0 becomes a null block, not a block of length 0.
    send(runtime, code, in.empty() ? nullptr : &input, outSize ? &output : nullptr, status);
    return out;
  }
  // Makes the bytes of a request field, lowest first: le(0x1234, 2) is 34 12.
  static std::vector<u8> le(u64 v, u32 width) {
    std::vector<u8> b;
    for (u32 i = 0; i < width; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
    return b;
  }
  static std::vector<u8> cat(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Declared before the runtimes and handed to the broker by reference, so it must outlive the
  // attachment that TearDown ends.
  tMemoryEEPROM eeprom;
  std::vector<nQVMRL110::iRuntime*> runtimes;
  u32 id = 0;
};

struct tPermission {
  u32 code;
  std::vector<u8> input;
  u32 outputSize;
  bool ordinary;  // permitted in 14693 (14694 permits everything)
};
// GoogleTest uses this to describe a parameter, so a failing case is named by its request code
// instead of a dump of its bytes.
void PrintTo(const tPermission& p, std::ostream* os) { *os << "request " << p.code; }
std::vector<u8> bytesOf(std::initializer_list<u8> b) { return b; }
}  // namespace

class EEPROMSupervisorModes : public EEPROMSupervisor, public testing::WithParamInterface<tPermission> {};

// Runs each request of the table in both modes. Request 267 is there twice because its permission
// depends on the constant: in ordinary mode constant 20 may be written and constant 9 may not,
// though 261 may read constant 9.
TEST_P(EEPROMSupervisorModes, OrdinaryModeRefusesOnlyThePasswordsAndTheReferenceConstant) {
  const tPermission& p = GetParam();
  for (i32 mode : {kOrdinary, kExternal}) {
    tStatus2 status;
    auto* runtime = open(mode, status);
    send(runtime, 1, nullptr, nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    request(runtime, p.code, p.input, p.outputSize, status);
    // A refused request gets the same -50256 as an unknown one.
    const bool permitted = mode == kExternal || p.ordinary;
    EXPECT_EQ(status.getCode(), permitted ? 0 : -50256) << "mode " << mode;
    tStatus2 s;
    // The device's EEPROM can be held by one runtime at a time, so this one must go before the
    // next mode opens its own.
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtimes.back(), s);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EEPROMSupervisorModes,
    testing::Values(tPermission{256, bytesOf({1, 0, 0, 0, 9}), 0, true}, tPermission{257, bytesOf({1, 0}), 4, true},
                    tPermission{258, bytesOf({40, 0, 0, 0, 1, 0, 0, 0}), 0, true},
                    tPermission{259, bytesOf({7, 0, 0, 0}), 4, true}, tPermission{261, bytesOf({9, 0, 0, 0}), 4, true},
                    tPermission{262, std::vector<u8>(10, 'p'), 0, false}, tPermission{263, {}, 10, false},
                    tPermission{264, {}, 10, false}, tPermission{265, std::vector<u8>(10, 't'), 0, true},
                    tPermission{266, {}, 10, true}, tPermission{267, bytesOf({20, 0, 0, 0, 1, 2}), 0, true},
                    tPermission{267, bytesOf({9, 0, 0, 0, 1, 2}), 0, false}, tPermission{268, {}, 0, true},
                    tPermission{269, {}, 8, true}, tPermission{270, std::vector<u8>(8, 1), 0, true},
                    tPermission{271, {}, 8, true}, tPermission{272, std::vector<u8>(8, 1), 0, true},
                    tPermission{273, {}, 0, true}, tPermission{274, {}, 0, true}));

TEST_F(EEPROMSupervisor, EachModeReadsAndWritesItsOwnSetOfConstants) {
  tStatus2 status;
  auto* external = open(kExternal, status);
  send(external, 1, nullptr, nullptr, status);
  // The input is a 4-byte index followed by a 2-byte value. In external mode it must land in the
  // external set and leave the working set at 0.
  request(external, 267, cat(le(9, 4), le(0x1234, 2)), 0, status);
  EXPECT_EQ(eeprom.at(tLayout::externalConstant(9), 2), 0x1234u);
  EXPECT_EQ(eeprom.at(tLayout::workingConstant(9), 2), 0u);
  nQVMRL110::tRuntimeFactory::destroyRuntime(runtimes.back(), status);

  eeprom.put(tLayout::workingConstant(20), 0x0777, 2);
  auto* ordinary = open(kOrdinary, status);
  send(ordinary, 1, nullptr, nullptr, status);
  // A constant takes 2 bytes in the EEPROM but is returned in 4, so 0x0777 comes back as 77 07 00
  // 00.
  EXPECT_EQ(request(ordinary, 261, le(20, 4), 4, status), le(0x0777, 4));
  // Constant 9 holds 0x1234 in the external set since the first half; reading 0 shows that
  // ordinary mode looks at the working set.
  EXPECT_EQ(request(ordinary, 261, le(9, 4), 4, status), le(0, 4));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(EEPROMSupervisor, LoadingTheExternalSetCopiesItAndClearsTheMarkersOnTheNewLayoutOnly) {
  // Each constant gets its own value, so a copy shifted by one place would be noticed.
  for (u32 i = 0; i < tLayout::kConstantCount; ++i) eeprom.put(tLayout::externalConstant(i), 0x100 + i, 2);
  eeprom.bytes[370] = 'e';
  eeprom.bytes[371] = 'b';
  eeprom.bytes[369] = 0x5A;  // beside the range: untouched
  tStatus2 status;
  auto* runtime = open(kOrdinary, status);
  send(runtime, 1, nullptr, nullptr, status);

  // With field 7 at 10, the old layout, the request must leave each byte as it was, markers
  // included, and still succeed; the status is checked further down.
  eeprom.put(tLayout::infoField(7), 10, 4);
  const std::vector<u8> before = eeprom.bytes;
  request(runtime, 273, {}, 0, status);
  EXPECT_EQ(eeprom.bytes, before);

  eeprom.put(tLayout::infoField(7), 11, 4);
  request(runtime, 273, {}, 0, status);
  ASSERT_EQ(status.getCode(), 0);
  // With field 7 at 11 the same request copies, and the working set, zero until now, takes the
  // values of the external one.
  for (u32 i = 0; i < tLayout::kConstantCount; ++i) EXPECT_EQ(eeprom.at(tLayout::workingConstant(i), 2), 0x100 + i);
  EXPECT_EQ(eeprom.bytes[370], 0);
  EXPECT_EQ(eeprom.bytes[371], 0);
  EXPECT_EQ(eeprom.bytes[369], 0x5A);
}

TEST_F(EEPROMSupervisor, ConvertingTheLayoutCopiesTheWorkingSetAndCanRunAgain) {
  eeprom.put(tLayout::infoField(7), 10, 4);
  eeprom.put(tLayout::infoField(3), 2001, 4);
  for (u32 i = 0; i < tLayout::kConstantCount; ++i) {
    eeprom.put(tLayout::workingConstant(i), 0x200 + i, 2);
    // Filled with a value that no working constant has, so each constant found below must have
    // been copied.
    eeprom.put(tLayout::externalConstant(i), 0xFFFF, 2);
  }
  tStatus2 status;
  auto* runtime = open(kOrdinary, status);
  send(runtime, 1, nullptr, nullptr, status);
  request(runtime, 274, {}, 0, status);
  const std::vector<u8> once = eeprom.bytes;
  // Conversion must be repeatable: the second run has to leave the same bytes as the first.
  request(runtime, 274, {}, 0, status);
  EXPECT_EQ(eeprom.bytes, once);
  for (u32 i = 0; i < tLayout::kConstantCount; ++i) EXPECT_EQ(eeprom.at(tLayout::externalConstant(i), 2), 0x200 + i);
  EXPECT_EQ(eeprom.at(tLayout::infoField(3), 4), 2001u);
  // The source of the copy is unchanged: constant 10 is still 0x200 + 10 = 0x20A.
  EXPECT_EQ(eeprom.at(tLayout::workingConstant(10), 2), 0x20Au);

  // On the new layout it changes nothing: the external set stays the external calibration's.
  eeprom.put(tLayout::infoField(7), 11, 4);
  eeprom.put(tLayout::workingConstant(20), 0x0001, 2);
  request(runtime, 274, {}, 0, status);
  // The working constant is now 1, and a copy would have brought that here. The external value
  // stays 0x214.
  EXPECT_EQ(eeprom.at(tLayout::externalConstant(20), 2), 0x200u + 20);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(EEPROMSupervisor, RecordingARunCountsInField42UpToItsLimit) {
  tStatus2 status;
  auto* runtime = open(kOrdinary, status);
  send(runtime, 1, nullptr, nullptr, status);
  request(runtime, 268, {}, 0, status);
  request(runtime, 268, {}, 0, status);
  EXPECT_EQ(eeprom.at(tLayout::infoField(42), 4), 2u);
  eeprom.put(tLayout::infoField(42), 0xFFFFFFFF, 4);
  request(runtime, 268, {}, 0, status);
  // The count stops at the largest 32-bit value; one more run must not wrap it to 0.
  EXPECT_EQ(eeprom.at(tLayout::infoField(42), 4), 0xFFFFFFFFu);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(EEPROMSupervisor, ByteRequestsNeverReachThePasswordRecords) {
  eeprom.put(tLayout::kPasswordRecord, 0x4142, 2);
  tStatus2 status;
  // External mode is used because it permits the most requests; the password records have to stay
  // out of reach even there.
  auto* runtime = open(kExternal, status);
  send(runtime, 1, nullptr, nullptr, status);
  struct tCase {
    u32 address;
    bool reachable;
  };
  // The cases sit on the edges: 0x41F and 0x440 are the nearest reachable neighbours of the closed
  // span 0x420 to 0x43F, and 0x7FF is the last byte of the device.
  for (tCase c : {tCase{0x41F, true}, tCase{0x420, false}, tCase{0x42F, false}, tCase{0x439, false},
                  tCase{0x43F, false}, tCase{0x440, true}, tCase{0x7FF, true}, tCase{0x800, false}}) {
    tStatus2 read;
    const auto out = request(runtime, 257, le(c.address, 2), 4, read);
    EXPECT_EQ(read.getCode(), c.reachable ? 0 : -50003) << c.address;
    if (!c.reachable) {
      // A refused read must also leave the output block as it was, so nothing of the record gets
      // out beside the error.
      EXPECT_EQ(out, std::vector<u8>(4, 0xCC)) << c.address;
    }
    tStatus2 write;
    // The write takes a 4-byte address where the read above takes 2, followed by the one byte to
    // store.
    request(runtime, 256, cat(le(c.address, 4), le(0x77, 1)), 0, write);
    EXPECT_EQ(write.getCode(), c.reachable ? 0 : -50003) << c.address;
  }
  // A write address is 32 bits wide: its high half is not dropped.
  tStatus2 wide;
  request(runtime, 256, cat(le(0x10010, 4), le(0x77, 1)), 0, wide);
  EXPECT_EQ(wide.getCode(), -50003);
  EXPECT_EQ(eeprom.at(tLayout::kPasswordRecord, 2), 0x4142u);
  // Cut to 16 bits, 0x10010 would be 0x10; that byte still being 0 shows that the write did not go
  // there.
  EXPECT_EQ(eeprom.bytes[0x10], 0);
}

TEST_F(EEPROMSupervisor, RequestsNeedAStartedPrimitiveAndExactlyTheirBlocks) {
  tStatus2 status;
  auto* runtime = open(kOrdinary, status);
  tStatus2 early;
  request(runtime, 259, le(7, 4), 4, early);
  EXPECT_EQ(early.getCode(), tTarnSeriesEEPROMSupervisor::kStatusNotStarted);
  send(runtime, 1, nullptr, nullptr, status);
  ASSERT_EQ(status.getCode(), 0);

  tStatus2 shortInput;
  // Request 258 needs 8 bytes, an index and a value, and gets only the first 4.
  request(runtime, 258, le(7, 4), 0, shortInput);
  EXPECT_EQ(shortInput.getCode(), -50003);
  tStatus2 noOutput;
  request(runtime, 259, le(7, 4), 0, noOutput);
  // A missing block has its own status, -50004; a block of the wrong size, or one that is not
  // wanted, gives -50003 as above and below.
  EXPECT_EQ(noOutput.getCode(), -50004);
  tStatus2 extraOutput;
  request(runtime, 268, {}, 4, extraOutput);
  EXPECT_EQ(extraOutput.getCode(), -50003);
  tStatus2 unknown;
  request(runtime, 260, {}, 0, unknown);
  EXPECT_EQ(unknown.getCode(), -50256);
  tStatus2 field;
  request(runtime, 259, le(64, 4), 4, field);
  EXPECT_EQ(field.getCode(), -50003);
  // The requests so far were refused before they reached the memory, including 268, which with the
  // right blocks does write.
  EXPECT_EQ(eeprom.writes, 0u);

  // Stopped again: requests are refused until the next start.
  send(runtime, 4, nullptr, nullptr, status);
  tStatus2 stopped;
  request(runtime, 259, le(7, 4), 4, stopped);
  EXPECT_EQ(stopped.getCode(), tTarnSeriesEEPROMSupervisor::kStatusNotStarted);
}

TEST_F(EEPROMSupervisor, OneRuntimeAtATimeHoldsTheDevicesEEPROM) {
  tStatus2 first;
  open(kOrdinary, first);
  // The first runtime stays open in `runtimes`, so it still holds the device when the second one
  // asks for it.
  ASSERT_EQ(first.getCode(), 0);
  tStatus2 second;
  open(kOrdinary, second);
  EXPECT_EQ(second.getCode(), -88708);
}

TEST_F(EEPROMSupervisor, ObserverSeesCodesAndBlockSizes) {
  struct tSeen {
    u32 code, in, out;
  };
  // Static so that the lambda below can use it without a capture; only a lambda without captures
  // converts to a plain function pointer. It therefore keeps its contents between runs and is
  // cleared first.
  static std::vector<tSeen> seen;
  seen.clear();
  tTarnSeriesEEPROMSupervisor::setRequestObserver(
      [](const nQVORB100::tGUID& device, u32 code, u32 in, u32 out, void*) {
        if (device == kDevice) seen.push_back({code, in, out});
      },
      nullptr);
  tStatus2 status;
  auto* runtime = open(kExternal, status);
  send(runtime, 1, nullptr, nullptr, status);
  request(runtime, 263, {}, 10, status);
  // The observer is set for the whole class, not for one runtime, so it is removed before the test
  // ends.
  tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr);
  // The start, control 1, is seen as well and comes first, so the request is the second entry. Its
  // missing input block is told as size 0.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].code, 263u);
  EXPECT_EQ(seen[1].in, 0u);
  EXPECT_EQ(seen[1].out, 10u);
}
