// A fault put into one path the demo claims makes exactly the steps that claim it print FAILED, and
// the demo exit 1: the emulator's fault switches (TARNEMU_FAULTS) reach the demo and the server it
// starts for the remote calibration.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

namespace {
struct tFaultCase {
  const char* fault;
  const char* board;
  std::set<std::string> failed;  // the steps that must print FAILED; every other one prints ok or skip
};

void PrintTo(const tFaultCase& c, std::ostream* os) { *os << c.fault << " on " << c.board; }

// The AI steps, and the accessories that read through them; the calibrations cannot correct a gain
// so far off and say so with their codes.
const std::set<std::string> kAISteps = {"ai-read",         "ai-read-dma",          "ai-task",
                                        "ai-task-continuous", "ai-task-on-demand", "accessories",
                                        "self-calibration", "external-calibration", "remote-calibration"};

class DemoFaults : public testing::TestWithParam<tFaultCase> {};

TEST_P(DemoFaults, FailTheStepsThatClaimThePath) {
  const tFaultCase& c = GetParam();
  int exitCode = -1;
  const std::vector<std::string> lines = nTestSupport::runLines(
      std::string("TARNEMU_FAULTS=") + c.fault + " " + QV_TRAVEX_PATH + " demo --board " + c.board + " 2>/dev/null",
      exitCode);
  std::set<std::string> failed;
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    if (line.rfind("FAILED ", 0) == 0 && colon != std::string::npos) failed.insert(line.substr(7, colon - 7));
    else EXPECT_TRUE(line.rfind("ok ", 0) == 0 || line.rfind("skip ", 0) == 0) << line;
  }
  EXPECT_EQ(failed, c.failed);
  EXPECT_TRUE(WIFEXITED(exitCode) && WEXITSTATUS(exitCode) == 1) << exitCode;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DemoFaults,
    testing::Values(
        // 0.4 % reads 28 mV high at 7 V: beyond the 16-bit board's codes, within the old 50 mV.
        tFaultCase{"ai-gain=0.004", "PCI-7566T", kAISteps},
        tFaultCase{"ai-gain=0.004", "PCI-MFX-16T-1", kAISteps},  // 12 bits
        // The AO calibration and the output module's current see it too.
        tFaultCase{"ao-code=3", "PCI-7566T",
                   {"ao-write", "ao-task", "ao-waveform", "self-calibration", "external-calibration",
                    "remote-calibration", "accessories"}},
        tFaultCase{"trigger-source=1", "PCI-7566T", {"analog-trigger"}},
        tFaultCase{"divisor-drop=1", "PCI-7566T", {"ao-waveform"}},
        tFaultCase{"module-gain=0.05", "PCI-7566T", {"accessories"}},
        tFaultCase{"calibration-reading=8", "PCI-7566T",
                   {"self-calibration", "external-calibration", "remote-calibration"}}),
    [](const testing::TestParamInfo<tFaultCase>& info) {
      std::string name = std::string(info.param.fault) + "_" + info.param.board;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });
}  // namespace
