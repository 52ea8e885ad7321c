#pragma once
// A server started as a second process for a test: ready once it prints a line starting with
// "ready". With a gate, the test opens it byte by byte (the server reads descriptor 3) and reads the
// server's reports (descriptor 4).
#include <string>
#include <vector>

#include "tools/travex/tChildProcess.h"

namespace nQVTest {
class tServerProcess : public nTravex::tChildProcess {
 public:
  // False when the program does not get ready within `timeoutMs`; the lines before "ready" are kept.
  bool start(const std::vector<std::string>& argv, bool withGate = false, int timeoutMs = 20'000) {
    std::string ready;
    return tChildProcess::start(argv, withGate) && waitFor("ready", ready, &banner_, timeoutMs);
  }
  bool openGate() { return writeByte('g'); }
  // The next report character, or 0 when none comes within `timeoutMs`.
  char nextReport(int timeoutMs = 20'000) { return readByte(timeoutMs); }
  const std::vector<std::string>& banner() const { return banner_; }

 private:
  std::vector<std::string> banner_;
};
}  // namespace nQVTest
