#pragma once
// AO channel experts for tests: a terminal-name resolver for device "Dev1", boards copied from the
// catalogue (keeping the product ID, so that the capability row is still found) with an AO
// descriptor the test may change, and a channel built with the full constructor and entered in its
// task.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"
#include "tests/helpers/catalogueBoard.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/taskRuntime.h"

namespace nAOChannelTest {
using nQVMDBG100::tStatus2;
using nQVTNX100::tAOChannelExpert;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

inline const nQVORB100::tGUID kDevice{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const nQVORB100::tGUID kOtherDevice{0x99, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 9}};

// "/Dev1/<name>" for this device; a name whose device part is not "Dev1" lies on another device.
class tUtilities final : public nQVMRU220::iTerminalUtilities {
 public:
  void qualifyName(const nQVORB100::tGUID& device, const nQVPAL100::tString& channel, tName& qualified,
                   tStatus2& status) override {
    if (status.isFatal()) return;
    std::u16string text = device == kDevice ? u"/Dev1/" : u"/Other/";
    for (char c : channel.view()) text += static_cast<char16_t>(c);
    qualified = tName(text);
  }
  void splitTerminalName(const nQVPAL100::tWString& name, const nQVORB100::tGUID& defaultDevice,
                         nQVORB100::tGUID& device, nQVPAL100::tString& terminal, tStatus2&) override {
    std::u16string text(name.view());
    if (!text.empty() && text[0] == u'/') text.erase(0, 1);
    device = defaultDevice;
    const std::size_t slash = text.find(u'/');
    if (slash != std::u16string::npos) {
      device = tName(text.substr(0, slash)) == u"Dev1" ? kDevice : kOtherDevice;
      text.erase(0, slash + 1);
    }
    std::string narrow;
    for (char16_t c : text) narrow += static_cast<char>(c);
    terminal.assign(narrow);
  }
  void resolve(const nQVPAL100::tWString&, const nQVORB100::tGUID*, tName&, tStatus2&) override {}
  u32 isSameTerminal(const nQVPAL100::tWString&, const nQVPAL100::tWString&, const nQVORB100::tGUID*,
                     tStatus2&) override {
    return 0;
  }
};

// Every AO record goes to the task's recording supervisor.
inline const char* const kRecordingClasses[] = {nTestSupport::tTaskRuntime::kSupervisor,
                                                nTestSupport::tTaskRuntime::kSupervisor,
                                                nTestSupport::tTaskRuntime::kSupervisor,
                                                nTestSupport::tTaskRuntime::kSupervisor,
                                                nTestSupport::tTaskRuntime::kSupervisor,
                                                nTestSupport::tTaskRuntime::kSupervisor};

// A catalogue board with an AO descriptor of the test's own. Not copyable: the descriptor points
// into it.
struct tFixtureBoard {
  explicit tFixtureBoard(const char* model = "PCI-7432T") {
    board = *nTestSupport::catalogueBoard(model);
    ao = *board.ao;
    ao.supervisorClasses = kRecordingClasses;
    board.ao = &ao;
  }
  tFixtureBoard(const char* const* reference, const char* const* offset) : tFixtureBoard() {
    sources(reference, offset);
  }
  tFixtureBoard(const tFixtureBoard&) = delete;
  tFixtureBoard& operator=(const tFixtureBoard&) = delete;

  tFixtureBoard& references(std::initializer_list<f64> values) {
    copy(values, referenceValues);
    ao.rangeMagnitudes = referenceValues;
    ao.rangeMagnitudeCount = static_cast<u32>(values.size());
    return *this;
  }
  tFixtureBoard& offsets(std::initializer_list<f64> values) {
    copy(values, offsetValues);
    ao.rangeOffsets = offsetValues;
    ao.rangeOffsetCount = static_cast<u32>(values.size());
    return *this;
  }
  tFixtureBoard& fixedRange(f64 low, f64 high) {
    fixed = {1, low, high};
    ao.pairRecord = &fixed;
    return *this;
  }
  tFixtureBoard& sources(const char* const* reference, const char* const* offset) {
    ao.referenceSourceNames = reference;
    ao.offsetSourceNames = offset;
    return *this;
  }
  tFixtureBoard& unipolar(u32 supported, f64 low = 0.0) {
    ao.unipolarFlag = supported;
    ao.unipolarLow = low;
    return *this;
  }

  nQVTNR100::tBoardDescriptor board;
  nQVTNR100::tBoardAODescriptor ao;
  f64 referenceValues[4] = {};
  f64 offsetValues[4] = {};
  nQVTNR100::tAOFixedRange fixed{};

 private:
  static void copy(std::initializer_list<f64> values, f64* out) {
    u32 i = 0;
    for (f64 v : values)
      if (i < 4) out[i++] = v;
  }
};

inline const char* const kFixtureSources[] = {"ao1", "APFI0", nullptr};

// The fixture board of the tests: the catalogue's PCI-7432T with a fixed range, offsets {0, 5}, a
// 7.5 V reference and source lists naming "ao1" and "APFI0".
inline void makeOwnDescriptor(tFixtureBoard& b, f64 fixedLow = 0.0, f64 fixedHigh = 7.5) {
  b.references({7.5}).offsets({0.0, 5.0}).fixedRange(fixedLow, fixedHigh).sources(kFixtureSources, kFixtureSources);
}

struct tChannel {
  explicit tChannel(const nQVTNR100::tBoardDescriptor* board, u32 dacIndex = 0,
                    nQVTNX100::iAOCalibrationDataRetriever* calibration = nullptr, u32 devicePropertyFlag = 0,
                    const char16_t* name = u"Dev1/ao0") {
    tStatus2 status;
    expert = std::make_unique<tAOChannelExpert>(&task.manager, board, kDevice, nullptr, nullptr, tName(name),
                                                dacIndex, calibration ? calibration : &retriever, &utilities,
                                                devicePropertyFlag, status);
    task.manager.setChannelExpert(tName(name), expert.get(), status);
    EXPECT_EQ(status.getCode(), 0);
  }
  ~tChannel() {
    tStatus2 dropped;
    if (expert) task.manager.setChannelExpert(expert->getName(), nullptr, dropped);
  }
  tAOChannelExpert& e() { return *expert; }
  // The value as the user sets it (state 1).
  void setUser(u32 id, f64 value) {
    nQVMEL200::tAttribute<f64>* a = expert->doubleAttribute(id);
    ASSERT_NE(a, nullptr) << id;
    tStatus2 status;
    a->setRange(nullptr);  // the capability ranges are not what these tests look at
    a->setUserDesiredValue(value, status);
    a->setState(nQVMEL200::kStateUserSet);
    ASSERT_EQ(status.getCode(), 0) << id;
  }
  f64 current(u32 id) { return expert->doubleAttribute(id)->getCurrentValue(); }

  nTestSupport::tTaskRuntime task;
  nQVTNX100::tDummyAOCalibrationDataRetriever retriever;
  tUtilities utilities;
  std::unique_ptr<tAOChannelExpert> expert;
};

inline std::string narrow(const tName& w) { return nQVTest::narrow(w); }
}  // namespace nAOChannelTest
