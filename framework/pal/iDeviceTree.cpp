/*
 * Keeps device nodes in a map ordered by device number and answers lookups by number, by GUID or
 * for the next higher number. One lock guards the map, but the tree holds plain pointers and does
 * not own the nodes. A node must therefore stay alive while it is entered, and a pointer handed
 * out is good only as long as its node.
 */
#include "framework/pal/iDeviceTree.h"

#include <atomic>
#include <map>
#include <mutex>

#include "framework/pal/tDeviceNode.h"

namespace nQVPAL100 {
namespace {
class tDeviceTree final : public iDeviceTree {
 public:
  tDeviceNode* getDeviceNode(u32 deviceNumber, i32* status) override {
    if (status && *status < 0) return nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    auto it = nodes_.find(deviceNumber);
    if (it == nodes_.end()) {
      if (status) storeCode(*status, kStatusDeviceNotFound);
      return nullptr;
    }
    return it->second;
  }

  tDeviceNode* findDeviceNode(const nQVORB100::tGUID& device) override {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& entry : nodes_) {
      if (entry.second->getDeviceGUID() == device) return entry.second;
    }
    return nullptr;
  }

  tDeviceNode* nextDeviceNode(u32 deviceNumber) override {
    std::lock_guard<std::mutex> guard(lock_);
    // Strictly greater: with nodes 1 and 3, both 1 and 2 give node 3, and 3 gives null, which ends
    // a walk.
    auto it = nodes_.upper_bound(deviceNumber);
    return it == nodes_.end() ? nullptr : it->second;
  }

  void addDeviceNode(tDeviceNode& node, i32* status) override {
    if (status && *status < 0) return;
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& entry : nodes_) {
      // Number and GUID must each be unique, as lookups go by either.
      if (entry.first == node.getDeviceNumber() || entry.second->getDeviceGUID() == node.getDeviceGUID()) {
        if (status) storeCode(*status, -50003);
        return;
      }
    }
    nodes_[node.getDeviceNumber()] = &node;
  }

  void removeDeviceNode(tDeviceNode& node) override {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = nodes_.find(node.getDeviceNumber());
    // Comparing the pointer keeps a node that was refused as a duplicate from removing the one
    // entered under its number.
    if (it != nodes_.end() && it->second == &node) nodes_.erase(it);
  }

 private:
  std::mutex lock_;
  std::map<u32, tDeviceNode*> nodes_;
};

std::atomic<bool> gAvailable{true};

tDeviceTree& tree() {
  // Never destroyed: nodes may leave it during the exit of other static objects.
  static tDeviceTree* t = new tDeviceTree();
  return *t;
}
}  // namespace

iDeviceTree* iDeviceTree::getDeviceTree() { return gAvailable.load() ? &tree() : nullptr; }
// Ignores the switch that makes getDeviceTree answer null; nodes stay entered while the tree is
// unavailable.
iDeviceTree& iDeviceTree::instance() { return tree(); }

void deviceTreeSetAvailable(bool available) { gAvailable.store(available); }
}  // namespace nQVPAL100
