#pragma once
// A reflector set up for a catalogue board whose device the hardware configuration knows by a name
// of its own ("Dev" and the product ID), and the answers of one question as text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "framework/dcl/tRecordingAttributeSink.h"
#include "framework/host/boardChannels.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/device/tAttributeReflector.h"
#include "qvtnru/experts/tMFXPhysicalChannelSupplier.h"

namespace nReflectorTest {
using namespace nQVTNR100;

inline const tBoardDescriptor* boardNamed(const char* model) {
  for (const tBoardDescriptor* b : kBoardDescriptorTable)
    if (std::strcmp(b->modelName, model) == 0) return b;
  return nullptr;
}

inline nQVORB100::tGUID deviceOf(const tBoardDescriptor& board) {
  nQVORB100::tGUID g;
  g.data1 = 0x5EF1EC70;
  g.data2 = static_cast<u16>(board.productID);
  return g;
}

inline std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// What one question gave: the answers' text forms, in order, and the status code.
struct tAnswer {
  std::vector<std::string> values;
  i32 code = 0;
};

inline tAnswer ask(nQVDCL100::iDeviceAttributes& reflector, u32 id, const std::string& channel = "") {
  nQVDCL100::tRecordingAttributeSink sink;
  nQVMDBG100::tStatus2 status;
  reflector.getAttribute(id, nQVPAL100::tWString(wide(channel)), sink, status);
  tAnswer a;
  a.code = status.getCode();
  for (u32 i = 0; i < sink.getCount(); ++i) a.values.push_back(sink.getValue(i)->toText().c_str());
  return a;
}

// Numbers of a text form ("3", "[1, 2.5]"), for comparing doubles within rounding.
inline std::vector<double> numbers(const std::string& text) {
  std::vector<double> out;
  std::string s = text;
  for (char& c : s)
    if (c == '[' || c == ']' || c == ',') c = ' ';
  std::stringstream in(s);
  double d;
  while (in >> d) out.push_back(d);
  return out;
}

inline bool sameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return true;
  const auto a = numbers(actual), e = numbers(expected);
  if (a.size() != e.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - e[i]) > 1e-12 * std::max(1.0, std::abs(e[i]))) return false;
  return true;
}

class tReflectorForBoard {
 public:
  explicit tReflectorForBoard(const tBoardDescriptor& board) : device_(deviceOf(board)) {
    nQVMDBG100::tStatus2 status;
    const std::u16string identifier = wide("Dev" + std::to_string(board.productID));
    nQVMHWCF100::tPhysicalChannelInfoList records;
    nQVTNX100::tMFXPhysicalChannelSupplier().enumerateBoard(board, device_, records, status);
    nQVMHST100::enterDeviceChannels(device_, identifier.c_str(), records, status);
    reflector_.setUp(nQVPAL100::tString(""), device_, &board, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  ~tReflectorForBoard() { nQVMHWCF100::tDeviceConfiguration::removeDevice(device_); }
  tAttributeReflector& reflector() { return reflector_; }
  const nQVORB100::tGUID& device() const { return device_; }

 private:
  nQVORB100::tGUID device_;
  tAttributeReflector reflector_;
};
}  // namespace nReflectorTest
