#pragma once
// The Tarn Series' immediate DMA tap: the ring reads of its base, as the DMA-tap supervisor creates
// it.
#include "qvtnru/runtime/tBaseAIImmediateDMATap.h"

namespace nQVTNP100 {
class tAIImmediateDMATap final : public tBaseAIImmediateDMATap {
 public:
  tAIImmediateDMATap() = default;
  ~tAIImmediateDMATap() override = default;
};
}  // namespace nQVTNP100
