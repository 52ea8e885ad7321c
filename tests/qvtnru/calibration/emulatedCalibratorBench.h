#pragma once
// A board calibrator created by name and driven with its six collaborators (the EEPROM, serial-DAC,
// AI and AO runtime managers, the measurement context and the board), as the calibration manager
// builds them, on an emulated board that leaves the factory mis-calibrated and noisy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEEPROMImage.h"
#include "emulator/tLowerDriver.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/clock.h"
#include "qvtnru/calibration/tAIRuntimeManager.h"
#include "qvtnru/calibration/tAORuntimeManager.h"
#include "qvtnru/calibration/tSerialDACRuntimeManager.h"
#include "qvtnru/calibration/tTNBoardCalibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/tStartedLibrary.h"

namespace nTestSupport {
using nQVMDBG100::tStatus2;

class tEmulatedCalibratorBench {
 public:
  // `adcOffset`: volts the converter adds at its input.
  tEmulatedCalibratorBench(const char* calibratorClass, u32 productID, f64 adcOffset = 0.0)
      : board_(boardWith(productID)) {
    nTarnEmu::tBoardOptions options = nTarnEmu::tBoardOptions::forProduct(productID, 7);
    options.adcErrors.offset = adcOffset;
    std::string error;
    emulated = nTarnEmu::tBoard::create(options, error);
    EXPECT_TRUE(emulated) << error;
    image = nTarnEmu::tEEPROMImage::open("", nTarnEmu::tEEPROMContents::forBoard(emulated->model()), error);
    driver = nTarnEmu::tLowerDriver::create(*emulated, image.get(), {}, error);
    EXPECT_TRUE(image && driver) << error;
    emulated->calibration().applyFactoryErrors();
    emulated->calibration().setNoise(0x5EED);
    // The stack as the calibration manager builds it, with every bag preset (code 301).
    tStatus2 s;
    proxy = std::make_unique<nQVMRL120::tDriverProxy>(emulated->deviceGUID(), "", s);
    eeprom = std::make_unique<nQVTNR100::tEEPROMRuntimeManager>("", emulated->deviceGUID(), productID, s);
    ai = std::make_unique<nQVTNR100::tAIRuntimeManager>(*proxy, board_, s);
    ai->setSampleSize(2, s);
    caldacs = std::make_unique<nQVTNR100::tSerialDACRuntimeManager>("", emulated->deviceGUID(), s);
    ao = std::make_unique<nQVTNR100::tAORuntimeManager>("", emulated->deviceGUID(), board_, s);
    context = std::make_unique<nQVTNR100::tDACCalibrator>(ai.get(), ao.get(), caldacs.get(), board_);
    caldacs->open(s);
    caldacs->sendCode301ToAllBags(s);
    EXPECT_EQ(s.getCode(), 0);
    emulated->calibration().clearCaldacLog();
    calibrator = nQVTNR100::createByName<nQVTNR100::iZRKBoardCalibrator>(
        (std::string("nQVTNR100::") + calibratorClass).c_str(), s);
    EXPECT_NE(calibrator, nullptr);
    if (calibrator) calibrator->initialize(eeprom.get(), caldacs.get(), ai.get(), ao.get(), context.get(), board_, s);
  }
  ~tEmulatedCalibratorBench() {
    if (calibrator) {
      i32 code = 0;
      calibrator->getClass()->deleteInstance(calibrator, code);
    }
    tStatus2 s;
    ai->close(s);
    caldacs->close(s);
    ao->stopAll(s);
    eeprom->stop(s);
  }
  tEmulatedCalibratorBench(const tEmulatedCalibratorBench&) = delete;
  tEmulatedCalibratorBench& operator=(const tEmulatedCalibratorBench&) = delete;

  static const nQVTNR100::tBoardDescriptor* boardWith(u32 productID) {
    tStatus2 s;
    return nQVTNR100::findBoard(productID, s);
  }
  // The average of 1000 conversions of a pair on the bipolar range of `gain`.
  f64 reading(u32 positive, u32 negative, f32 gain = 1.0f) {
    tStatus2 s;
    ai->configureChannel(positive, negative, context->findRangeForGain(gain, 1, s), 1, 100, 1000, s, 0, 0, 0);
    f64 average = 0.0;
    ai->readAverages(&average, s);
    return average;
  }
  // The reading of AO channel `channel` holding `code`, against AO ground.
  f64 aoReading(u32 channel, u16 code, f32 gain) {
    tStatus2 s;
    ao->configureChannel(channel, 0, 1, 0, 0, 0, s);
    ao->writeCode(channel, code, s);
    return reading(300 + channel, 0x100, gain);
  }
  u16 caldac(u32 n) const { return emulated->calibration().caldacCode(n); }
  // Where bag code 300 reloaded the AI bag: runs of latches of caldacs 20 to 33 in order, each at
  // its index in the caldac log.
  std::vector<size_t> aiBagReloads() const {
    const std::vector<nTarnEmu::tCaldacWrite> log = emulated->calibration().caldacLog();
    std::vector<size_t> at;
    for (size_t i = 0; i + 14 <= log.size(); ++i) {
      bool run = true;
      for (u32 k = 0; k < 14 && run; ++k) run = log[i + k].caldac == 20 + k;
      if (run) at.push_back(i);
    }
    return at;
  }
  // Readings of 1000 conversions taken so far.
  f64 readingsTaken() const { return f64(emulated->conversionCount()) / 1000.0; }

 private:
  tStartedLibrary library_;
  nQVPAL100::tVirtualClock clock_;
  nQVPAL100::tScopedClock useClock_{clock_};
  const nQVTNR100::tBoardDescriptor* board_;

 public:
  std::unique_ptr<nTarnEmu::tBoard> emulated;
  std::unique_ptr<nTarnEmu::tEEPROMImage> image;
  std::unique_ptr<nTarnEmu::tLowerDriver> driver;
  std::unique_ptr<nQVMRL120::tDriverProxy> proxy;
  std::unique_ptr<nQVTNR100::tEEPROMRuntimeManager> eeprom;
  std::unique_ptr<nQVTNR100::tAIRuntimeManager> ai;
  std::unique_ptr<nQVTNR100::tSerialDACRuntimeManager> caldacs;
  std::unique_ptr<nQVTNR100::tAORuntimeManager> ao;
  std::unique_ptr<nQVTNR100::tDACCalibrator> context;
  nQVTNR100::iZRKBoardCalibrator* calibrator = nullptr;
  tStatus2 status;
};
}  // namespace nTestSupport
