#pragma once
// Boards, owners, change handlers and a channel for the AI sub-expert tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "qvtnru/ai/iCommittedAttributeChangeHandler.h"
#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/tMFXAttributeMap.h"
#include "qvtnru/experts/tScalingChannelExpert.h"
#include "framework/mel/iChannelTaskFacade.h"
#include "tests/helpers/reportText.h"

namespace nAITest {
using nQVMDBG100::tStatus2;
using nQVTVXS100::tCaseInsensitiveBasicString;

// The catalogue's board of that model.
inline const nQVTNR100::tBoardDescriptor* catalogueBoard(const char* model) {
  for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable)
    if (std::strcmp(b->modelName, model) == 0) return b;
  ADD_FAILURE() << "no board " << model;
  return nullptr;
}

// A board that differs from a catalogue board where a test edits its copies of the AI
// descriptor, its converter and front end, and its channel list.
struct tFixtureBoard {
  explicit tFixtureBoard(const char* model)
      : board(*catalogueBoard(model)), ai(*board.ai), converter(*ai.converter), frontEnd(*converter.frontEnd),
        channels(*board.channels) {
    board.ai = &ai;
    ai.converter = &converter;
    converter.frontEnd = &frontEnd;
    board.channels = &channels;
  }
  tFixtureBoard(const tFixtureBoard&) = delete;
  tFixtureBoard& operator=(const tFixtureBoard&) = delete;

  nQVTNR100::tBoardDescriptor board;
  nQVTNR100::tBoardAIDescriptor ai;
  nQVTNR100::tBoardAIConverter converter;
  nQVTNR100::tBoardAIFrontEndDescriptor frontEnd;
  nQVTNR100::tBoardChannelList channels;
};

// The three AI attribute hashes for the life of the object, built here when start-up has not.
class tAIHashes {
 public:
  tAIHashes() {
    for (u32 i = 0; i < 3; ++i)
      if (!nQVTNX100::attributeHash(i)) {
        nQVTNX100::constructAttributeHash(i);
        built_[i] = true;
      }
  }
  ~tAIHashes() {
    for (u32 i = 0; i < 3; ++i)
      if (built_[i]) nQVTNX100::destroyAttributeHash(i);
  }
  tAIHashes(const tAIHashes&) = delete;
  tAIHashes& operator=(const tAIHashes&) = delete;

 private:
  bool built_[3] = {};
};

// The owner's frozen and change-refusal answers are the test's.
struct tOwner : nQVMEL200::iAttributeOwner {
  bool areValuesFrozen(const nQVMEL200::tAttributeBase&, tStatus2&) override { return refuse; }
  bool refusesChange(const nQVMEL200::tAttributeBase& attribute, tStatus2&) override {
    asked.push_back(attribute.getID());
    return refuse;
  }
  bool refuse = false;
  std::vector<u32> asked;
};

// Records what it is told.
struct tRecordingHandler : nQVTNX100::iCommittedAttributeChangeHandler {
  struct tCodes {
    std::string channel;
    u32 positive;
    u32 negative;
  };
  void rangeChanged(const tCaseInsensitiveBasicString& channel, const nQVTNR100::tExactInterval* interval,
                    tStatus2& status) override {
    if (status.isFatal()) return;
    channels.push_back(nQVTest::narrow(channel));
    intervals.push_back(interval);
  }
  void inputCodesChanged(const tCaseInsensitiveBasicString& channel, u32 positive, u32 negative,
                         tStatus2& status) override {
    if (status.isFatal()) return;
    codes.push_back({nQVTest::narrow(channel), positive, negative});
  }
  void channelChanged(const tCaseInsensitiveBasicString& channel, tStatus2& status) override {
    if (status.isFatal()) return;
    changed.push_back(nQVTest::narrow(channel));
  }
  std::vector<std::string> channels;
  std::vector<std::string> changed;
  std::vector<const nQVTNR100::tExactInterval*> intervals;
  std::vector<tCodes> codes;
};

// A channel expert over an attribute map on the channel-expert hash, its own task facade (its
// lookups answer from the map), with conversions that leave values as they are.
class tChannel : public nQVTNX100::tScalingChannelExpert, public nQVMEL200::iChannelTaskFacade {
 public:
  tChannel() {
    tStatus2 status;
    initialize(tCaseInsensitiveBasicString(u"Dev1/ai3"), static_cast<nQVMEL200::iChannelTaskFacade*>(this), nullptr,
               status);
    map.wire(&owner, nQVTNX100::attributeHash(0), status);
    EXPECT_EQ(status.getCode(), 0);
  }
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override { return map.getAttribute(id, status); }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  f64 scaleValue(f64 value, u32, u32, u32*, tStatus2&) override { return value; }
  f64 unscaleValue(f64 value, u32, u32, u32*, tStatus2&) override { return value; }
  nQVMEL200::iChannelExpert* getChannelExpert(const tCaseInsensitiveBasicString&, tStatus2&) override { return this; }

  tAIHashes hashes;
  tOwner owner;
  nQVTNX100::tMFXAttributeMap map;
};

// A physical-channel configuration of one name, an endpoint of `device` unless that is empty.
inline void configure(nQVMEL200::tPhysicalChannelConfiguration& c, const char16_t* name, const char16_t* device) {
  tStatus2 status;
  if (name) c.addPhysicalChannelName(name, status);
  if (device && *device) c.setEndpoint(device, status);
  EXPECT_EQ(status.getCode(), 0);
}

template <class T>
void setDefault(nQVMEL200::tAttribute<T>& a, const T& value) {
  tStatus2 status;
  a.setDefaultValue(value, status);
}
// A value the user set through the attribute layer (state 1).
template <class T>
void userSets(nQVMEL200::tAttribute<T>& a, const T& value) {
  tStatus2 status;
  a.setUserDesiredValue(value, status);
  a.setState(nQVMEL200::kStateUserSet);
}

inline std::string text(const tCaseInsensitiveBasicString& s) { return nQVTest::narrow(s); }
inline std::vector<std::string> items(const tStatus2& status) { return nQVTest::itemTexts(status.getDescription()); }
}  // namespace nAITest
