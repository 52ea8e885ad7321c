#pragma once
// Read-only device attributes of a board, answered from the board catalogue and, for some digital
// questions, from the hardware configuration of the device's host. The device client embeds one per
// device and sets it up on the first request for the interface.
#include "framework/dcl/iDeviceAttributes.h"
#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/orb/tGUID.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusAttributeNotOffered = -200197;

class tAttributeReflector : public virtual nQVDCL100::iDeviceAttributes {
 public:
  QV_CLASS(nQVTNR100::tAttributeReflector)
  tAttributeReflector() = default;
  tAttributeReflector(const tAttributeReflector&) = delete;
  tAttributeReflector& operator=(const tAttributeReflector&) = delete;
  // Finalizes the hardware configuration.
  ~tAttributeReflector() override;

  // Keeps the board and the device and opens the hardware configuration of `host` (narrow; empty
  // for this host).
  void setUp(const nQVPAL100::tString& host, const nQVORB100::tGUID& device, const tBoardDescriptor* board,
             nQVMDBG100::tStatus2& status);

  // Answers through the sink, or raises -200197 when no part knows the ID for this board.
  void getAttribute(u32 attributeID, const nQVPAL100::tWString& channel, nQVDCL100::iDeviceAttributeSink& sink,
                    nQVMDBG100::tStatus2& status) override;

  const tBoardDescriptor* getBoard() const { return board_; }
  const nQVMHWCF100::tMHWConfiguration* getHardwareConfiguration() const { return configuration_; }

 private:
  using tSink = nQVDCL100::iDeviceAttributeSink;
  // The reflector's own IDs; false for any other ID.
  bool getOwnAttribute(u32 id, tSink& sink, nQVMDBG100::tStatus2& status);
  // The parts: each returns at once when `handled` is set, and sets it when it answers.
  void getAIAttribute(u32 id, const nQVPAL100::tWString& channel, tSink& sink, bool& handled,
                      nQVMDBG100::tStatus2& status);
  void getAOAttribute(u32 id, const nQVPAL100::tWString& channel, tSink& sink, bool& handled,
                      nQVMDBG100::tStatus2& status);
  void getDigitalAttribute(u32 id, const nQVPAL100::tWString& channel, tSink& sink, bool& handled,
                           nQVMDBG100::tStatus2& status);
  void getCounterAttribute(u32 id, tSink& sink, bool& handled, nQVMDBG100::tStatus2& status);

  // Analog input.
  const tChannelDescriptor* findAIChannel(const nQVPAL100::tWString& name, nQVMDBG100::tStatus2& status) const;
  void answerInputRangeEnds(const tChannelDescriptor& channel, bool high, tSink& sink, nQVMDBG100::tStatus2& status);
  void answerBoardRanges(i16 unit, tSink& sink, bool& handled, nQVMDBG100::tStatus2& status);
  void answerRangeLimits(i16 unit, tSink& sink, bool& handled, nQVMDBG100::tStatus2& status);
  bool aiChannelHasUsage(u32 usage) const;

  // Digital.
  bool testPort(u32 usage, const nQVPAL100::tWString& channel, nQVMDBG100::tStatus2& status);
  bool findPortOfChannel(u32 usage, const nQVPAL100::tWString& channel, u32& port,
                         nQVMDBG100::tStatus2& status) const;
  bool testBoardPorts(u32 usage, nQVMDBG100::tStatus2& status) const;
  bool portSupportsUsages(u32 port) const;
  u32 getLinesInPort(u32 usage, const nQVPAL100::tWString& channel, nQVMDBG100::tStatus2& status);
  nQVMHWCF100::tDeviceConfiguration* getDeviceConfiguration(nQVMDBG100::tStatus2& status);

  // Shared.
  bool registrarNamed() const;
  f64 slowestTimebaseRate() const;
  f64 fastestTimebaseRate() const;

  const tBoardDescriptor* board_ = nullptr;
  nQVMHWCF100::tMHWConfiguration* configuration_ = nullptr;
  nQVORB100::tGUID device_{};
};
}  // namespace nQVTNR100
