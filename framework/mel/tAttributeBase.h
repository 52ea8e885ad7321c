#pragma once
// What every attribute object holds besides its values: the attribute ID, the owner, the committal
// and retrieval strategies and the two state words; and the process's count of attribute changes.
#include <atomic>

#include "framework/dbg/tStatus2.h"
#include "framework/mel/iAttributeCommittalStrategy.h"
#include "framework/mel/iAttributeOwner.h"
#include "framework/mel/iAttributeRetrievalStrategy.h"
#include "framework/mel/melStatus.h"
#include "framework/orb/iObjectStream.h"

namespace nQVMEL200 {
// Values of the state word.
inline constexpr u32 kStateDefault = 0;      // a default is installed
inline constexpr u32 kStateUserSet = 1;      // the user set a value through the attribute layer
inline constexpr u32 kStateUserDesired = 2;  // a user-desired value was set (setUserDesiredValue)
inline constexpr u32 kStateConstructed = 3;  // no value yet

// The count of attribute changes in the process: every change of an attribute's values, either
// state word, its ID, owner, strategies or range adds one. What a reader computed from attributes
// (and from state that advances the count when it changes) is current while the count stands.
class QV_FRAMEWORK_API tAttributeGeneration {
 public:
  static u64 current() { return count_.load(std::memory_order_relaxed); }
  static void advance() { count_.fetch_add(1, std::memory_order_relaxed); }

 private:
  static std::atomic<u64> count_;
};

class QV_FRAMEWORK_API tAttributeBase : public nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::tAttributeBase)
  explicit tAttributeBase(u32 id = 0) : id_(id) {}
  ~tAttributeBase() override = default;
  tAttributeBase(const tAttributeBase&) = delete;
  tAttributeBase& operator=(const tAttributeBase&) = delete;

  virtual u32 getID(nQVMDBG100::tStatus2&) const { return id_; }
  u32 getID() const { return id_; }
  // For an attribute built before its owner knew the ID.
  void setID(u32 id) { change(id_, id); }
  // The user-desired value in the writer's wire form; reading one applies it as the user's value
  // (state 1), coerced into the range.
  virtual void importUserDesiredValue(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) = 0;
  virtual void exportUserDesiredValue(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const = 0;

  iAttributeOwner* getOwner() const { return owner_; }
  void setOwner(iAttributeOwner* owner) { change(owner_, owner); }
  iAttributeCommittalStrategy* getCommittalStrategy() const { return committal_; }
  void setCommittalStrategy(iAttributeCommittalStrategy* strategy) { change(committal_, strategy); }
  iAttributeRetrievalStrategy* getRetrievalStrategy() const { return retrieval_; }
  void setRetrievalStrategy(iAttributeRetrievalStrategy* strategy) { change(retrieval_, strategy); }

  // First state word, the verified mark: 0 after every change of a value; experts set it to 1.
  u32 getFlag() const { return flag_; }
  void setFlag(u32 flag) { change(flag_, flag); }
  // Second state word: kStateConstructed, kStateDefault, kStateUserSet or kStateUserDesired.
  u32 getState() const { return state_; }
  void setState(u32 state) { change(state_, state); }

  // The owner's answer; false without an owner or under an error.
  bool areValuesFrozen(nQVMDBG100::tStatus2& status) const;
  // The owner's control state; 1 without an owner, 0 under an error.
  u32 getControlState(nQVMDBG100::tStatus2& status) const;
  // Runs the retrieval strategy when there is one (not under an error).
  void _invokeRetrievalStrategy(nQVMDBG100::tStatus2& status);
  // Runs the committal strategy and gives its answer; 0 without one or under an error.
  u32 _invokeCommittalStrategy(nQVMDBG100::tStatus2& status);
  // Raises `code` for this attribute.
  void setStatusAndDescription(i32 code, nQVMDBG100::tStatus2& status) const;

 protected:
  // member := value, counted as a change when it differs.
  template <class M>
  static void change(M& member, M value) {
    if (member == value) return;
    member = value;
    tAttributeGeneration::advance();
  }

  u32 id_;
  iAttributeOwner* owner_ = nullptr;
  iAttributeCommittalStrategy* committal_ = nullptr;
  iAttributeRetrievalStrategy* retrieval_ = nullptr;
  u32 flag_ = 0;
  u32 state_ = kStateConstructed;
};
}  // namespace nQVMEL200
