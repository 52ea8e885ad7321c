#pragma once
// What is cabled to a connector of an emulated board (a signal-conditioning carrier, say). The board
// owns it from cabling on and tells it where it is cabled.
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
class tBoard;

class tConnectorAttachment {
 public:
  virtual ~tConnectorAttachment() = default;
  tConnectorAttachment(const tConnectorAttachment&) = delete;
  tConnectorAttachment& operator=(const tConnectorAttachment&) = delete;

  // The board and its connector index; null before cabling.
  const tBoard* board() const { return board_; }
  u32 connector() const { return connector_; }

 protected:
  tConnectorAttachment() = default;
  // Called once, when the board takes it.
  virtual void cabled() {}
  // The board, to drive its inputs; null before cabling.
  tBoard* cabledBoard() const { return board_; }

 private:
  friend class tBoard;
  tBoard* board_ = nullptr;
  u32 connector_ = 0;
};
}  // namespace nTarnEmu
