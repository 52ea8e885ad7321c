// The library's module tables against the emulated modules' own description: for every emulated
// module channel, what the module puts on the board comes back as the signal through the KCM
// expert created by name for that module type, and an output module's expert drives the board so
// that the module puts out what was asked.
#include <gtest/gtest.h>

#include <string>

#include "emulator/kcmModuleTypes.h"
#include "emulator/tBoard.h"
#include "emulator/tKCMCarrier.h"
#include "qvtnru/accessories/tKCMAIChannelExpert.h"
#include "qvtnru/accessories/tKCMAOChannelExpert.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/accessories/kcmExpertFixtures.h"

using namespace nKCMExpertTest;

namespace {
constexpr u32 kModuleTypes[] = {1202, 1203, 1213, 1214, 1251, 1252, 1253, 28825, 1258, 1242, 1243,
                                1244, 1245, 1246, 1247, 1248, 1249, 1250, 1196, 1197, 1208, 1209,
                                1210, 1212, 1204, 1198, 1270, 1215};

// A module channel expert of `className` configured for (type, channel) in front of `next`.
nQVTNX100::tKCMChannelExpert* configured(const char* className, u32 type, const char16_t* channel, tNext& next,
                                         tTask& task, tStatus2& status) {
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className, code);
  auto* expert = nQVORB100::castTo<nQVTNX100::tKCMChannelExpert>(c ? c->newInstance(code) : nullptr);
  if (!expert) return nullptr;
  const tModuleChannel configuration(channel);
  expert->configure(task.object(), nPRD::IprdObjectEZPtr(), &next, tName(u"SC1Mod1/x"), configuration.module, type,
                    status);
  return expert;
}

void destroy(nQVTNX100::tKCMChannelExpert* expert) {
  i32 code = 0;
  if (expert) expert->getClass()->deleteInstance(expert, code);
}

TEST(KCMModulePhysics, EveryEmulatedModuleChannelMatchesTheLibrarysTables) {
  nTestSupport::tStartedLibrary library;
  for (u32 type : kModuleTypes) {
    const nTarnEmu::tKCMModuleType* module = nTarnEmu::findKCMModuleType(type);
    ASSERT_NE(module, nullptr) << type;
    for (u32 k = 0; k < module->channelCount; ++k) {
      const nTarnEmu::tKCMModuleChannel& channel = module->channels[k];
      SCOPED_TRACE(testing::Message() << module->family << " (" << type << ") channel " << k);
      tTask task;
      tNext next;
      tStatus2 status;
      const bool input = channel.kind == nTarnEmu::tKCMChannelKind::kAnalogInput;
      nQVTNX100::tKCMChannelExpert* expert =
          configured(input ? "nQVTNX100::tKCMAIChannelExpert" : "nQVTNX100::tKCMAOChannelExpert", type,
                     channel.name, next, task, status);
      ASSERT_NE(expert, nullptr);
      ASSERT_EQ(status.getCode(), 0);
      const f64 signal = 0.75;
      if (input) {
        // The board sees the module's gain times the signal; the expert scales it back.
        const f64 board = channel.gain * signal;
        EXPECT_NEAR(expert->scaleValue(board, 0, 0, nullptr, status), signal, 1e-12);
      } else {
        // The expert asks the board for what makes the module put out the signal.
        const f64 board = expert->unscaleValue(signal, 0, 0, nullptr, status);
        EXPECT_NEAR((board - channel.offset) / channel.gain, signal, 1e-12);
      }
      EXPECT_EQ(status.getCode(), 0);
      destroy(expert);
    }
  }
}

// The carrier wiring behind the module experts: an AI41 in slot 2 of a KS-5650 at 30 V gives 6 V
// on board input 2, which its expert reads as 30 V; a CO60 in slot 8 asked for 12 mA has its
// expert ask for 6 V.
TEST(KCMModulePhysics, AnAI41AndACO60OnAnEmulatedKS5650) {
  nTestSupport::tStartedLibrary library;
  std::string error;
  auto board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, 61), error);
  ASSERT_NE(board, nullptr) << error;
  auto carrier = nTarnEmu::tKCMCarrier::create(28926, u"SC1", error);
  ASSERT_TRUE(carrier->insert(2, 1242, error)) << error;
  ASSERT_TRUE(carrier->insert(8, 1215, error)) << error;
  nTarnEmu::tKCMCarrier* c = carrier.get();
  ASSERT_TRUE(board->cable(0, std::move(carrier), error)) << error;
  ASSERT_TRUE(c->setInputSignal(2, 0, 30.0, error)) << error;
  EXPECT_NEAR(board->inputVoltage(2), 6.0, 1e-12);

  tTask task;
  tNext next;
  tStatus2 status;
  nQVTNX100::tKCMChannelExpert* ai = configured("nQVTNX100::tKCMAIChannelExpert", 1242, u"ai0", next, task, status);
  nQVTNX100::tKCMChannelExpert* ao = configured("nQVTNX100::tKCMAOChannelExpert", 1215, u"ao0", next, task, status);
  ASSERT_TRUE(ai && ao);
  EXPECT_NEAR(ai->scaleValue(board->inputVoltage(*c->boardInput(2, 0)), 0, 0, nullptr, status), 30.0, 1e-12);
  EXPECT_NEAR(ao->unscaleValue(0.012, 0, 0, nullptr, status), 6.0, 1e-12);
  EXPECT_EQ(status.getCode(), 0);
  destroy(ai);
  destroy(ao);
}
}  // namespace
