#pragma once
// Terminal and connector blocks as the host sees them: it reads the product ID of each block cabled
// to an emulated board and enters the block and its connection to the board's connector into the
// configuration store, as the configuration tools do.
#include <string>

#include "emulator/tAccessory.h"
#include "emulator/tBoard.h"
#include "framework/store/prdAccessorySetup.h"

namespace nQVMHST100 {
// The store GUIDs of the block on `connector` and of its connection: the board's GUID with a mark
// and the connector in its third field.
inline nQVORB100::tGUID accessoryGUID(const nTarnEmu::tBoard& board, u32 connector) {
  nQVORB100::tGUID g = board.deviceGUID();
  g.data3 = static_cast<u16>(0xAC00 + connector);
  return g;
}
inline nQVORB100::tGUID connectionGUID(const nTarnEmu::tBoard& board, u32 connector) {
  nQVORB100::tGUID g = board.deviceGUID();
  g.data3 = static_cast<u16>(0xAD00 + connector);
  return g;
}

// Enters the blocks cabled to `board` (whose device the store holds) that the store does not hold
// yet, each with its connection in one transaction; false with the reason.
inline bool enterAccessories(nPRD::IprdStorage& store, const nTarnEmu::tBoard& board, std::string& failure) {
  for (u32 c = 0; c < board.connectorCount(); ++c) {
    const auto* block = dynamic_cast<const nTarnEmu::tAccessory*>(board.attachment(c));
    if (!block) continue;
    const nQVORB100::tGUID accessory = accessoryGUID(board, c);
    nPRD::tPrdRef<nPRD::IprdObject> known;
    if (nPRD::succeeded(store.getObjectByGUID(accessory, known.out()))) continue;
    const nPRD::HRESULT hr = nPRD::inTransaction(store, [&] {
      nPRD::HRESULT hr = nPRD::addAccessory(store, accessory, block->productID());
      if (nPRD::succeeded(hr))
        hr = nPRD::addAccessoryConnection(store, connectionGUID(board, c), accessory, board.deviceGUID(), c);
      return hr;
    });
    if (nPRD::failed(hr)) {
      failure = std::string("cannot enter the ") + block->model().modelName + " on connector " + std::to_string(c) +
                " into the configuration store (" + std::to_string(hr) + ")";
      return false;
    }
  }
  return true;
}
}  // namespace nQVMHST100
