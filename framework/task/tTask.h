#pragma once
// A measurement task as the framework builds and verifies it. The task owns its runtime (in this
// process) and one primitive-settings manager over it, which is the owner of every attribute of the
// task's experts and the channel facade they look channels up through.
//
// Channels are named as users write them ("Dev1/ai0"). For each device the task lists the physical
// channels through the library's physical-channel supplier, and for each device-expert class those
// records name it creates one device expert by that name through the broker, initialized with the
// manager and the device's storage object; the channels of that class are created on that expert.
// An analog-input channel names the analog-input device expert, an analog-output channel the
// analog-output one: both are device experts of the same task, manager and runtime.
//
// Each channel's record is mapped through the parent-channel mapper created by name: record 0 is
// the board's own, served by the device expert its record names; each later record names the class
// of a device expert (one per device and class) that stands in front of the previous record's
// expert, initialized with the store object of the record's device. The channel's expert comes from
// the last record's expert, on a chain of configurations whose parents step back to the board.
//
// Verification prepares every device expert from the front of the chains down to the board, then
// commits them from the board up (controls they send meanwhile wait for their primitives' commit
// controls), then collects their control operations of
// the four phases, their terminals and each channel's input expression. The records the experts
// publish stay with the manager. Destruction removes every channel from its expert and destroys the
// experts through the broker, then the manager and the runtime.
#include "framework/hwcf/iParentPhysicalChannelMapper.h"
#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/hwcf/tPhysicalChannelInfo.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/mel/tAttribute.h"
#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/store/IprdStorage.h"
#include "framework/streams/iInputExpression.h"
#include "framework/streams/tTerminal.h"
#include "framework/task/tItemList.h"
#include "framework/task/tTaskSettingsManager.h"

namespace nQVMTSK100 {
using tName = nQVTVXS100::tCaseInsensitiveBasicString;
using tControlOperationList = tItemList<nQVMRL100::tControlOperation>;
using tTerminalList = tItemList<const nQVMSEL200::tTerminal*>;

// The class the task creates to list a device's physical channels.
inline constexpr const char* kPhysicalChannelSupplierClass = "nQVTNX100::tMFXPhysicalChannelSupplier";
// The class the task maps each channel's record through; without it a channel is its board record.
inline constexpr const char* kParentMapperClass = "nQVTNX100::tChildAccessoriesPhysicalChannelMapper";
// The class that maps a module channel to the board channel behind it.
inline constexpr const char* kModuleMapperClass = "nQVTNX100::tKCMParentPhysicalChannelMapper";
// The most records a channel's chain may have.
inline constexpr std::size_t kLongestChain = 8;

// A device, physical channel, channel or attribute the task does not have.
inline constexpr i32 kStatusNotFound = -50004;
// A channel name given twice, or a name without its device ("ai0" for "Dev1/ai0").
inline constexpr i32 kStatusInvalidChannelName = -50003;
// A mapped chain longer than kLongestChain, or a record without channel or expert class.
inline constexpr i32 kStatusInvalidChain = -50150;

// The phases whose control operations the task collects.
enum class tPhase : u32 { commit = 0, start = 1, stop = 2, uncommit = 3 };

class QV_FRAMEWORK_API tTask {
 public:
  // A runtime of this process and the manager over it. `store` is the configuration store that
  // holds the devices' storage objects (not owned).
  tTask(nPRD::IprdStorage* store, nQVMDBG100::tStatus2& status) : tTask(store, nullptr, status) {}
  // The same with the runtime of `hostName` (tRuntimeFactory::createRuntime): the task's
  // primitives run on the server of that host, whose devices the store holds.
  tTask(nPRD::IprdStorage* store, const char* hostName, nQVMDBG100::tStatus2& status);
  ~tTask();
  tTask(const tTask&) = delete;
  tTask& operator=(const tTask&) = delete;
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  // The channel "Dev1/ai0" on that device's physical channel of the same name; its expert (the
  // first of its chain), or null.
  nQVMEL200::iChannelExpert* addChannel(const tName& name, nQVMDBG100::tStatus2& status);
  // Takes the channel off its expert (which withdraws its records) and out of the task; -50004
  // when the task has no such channel. The next verification goes without it.
  void removeChannel(const tName& name, nQVMDBG100::tStatus2& status);

  // The channel `name` of a signal-conditioning module: `physical` of the module device `module`,
  // its chain from the module mapper created by name (the board's record first). Its expert (the
  // front of its chain), or null. Defined in tTaskChains.cpp.
  nQVMEL200::iChannelExpert* addModuleChannel(const tName& name, const nQVORB100::tGUID& module,
                                              std::u16string_view physical, nQVMDBG100::tStatus2& status);

  // Attribute lookups: of a device expert (by its index in creation order), of its timing expert,
  // of a channel's chain. Null with -50004 when there is none.
  nQVMEL200::iAttribute* getDeviceAttribute(u32 id, nQVMDBG100::tStatus2& status, std::size_t expert = 0);
  nQVMEL200::iAttribute* getTimingAttribute(u32 id, nQVMDBG100::tStatus2& status, std::size_t expert = 0);
  nQVMEL200::iAttribute* getChannelAttribute(const tName& channel, u32 id, nQVMDBG100::tStatus2& status);
  // The wait for the next sample clock that a device expert offers; null with -50004 without one.
  nQVMEL200::iWaitForNextSampleClockExpert* getWaitExpert(nQVMDBG100::tStatus2& status, std::size_t expert = 0);

  // The user's value for an attribute (state 1), coerced by its range and under the committal
  // rules; -89000 when the attribute is not of type T. True when the value was taken.
  template <class T>
  static bool setUserValue(nQVMEL200::iAttribute* attribute, const T& value, nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || !attribute) return false;
    auto* typed = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(attribute);
    if (!typed) {
      status.setCode(nQVORB100::kStatusWrongClass);
      return false;
    }
    return typed->setByUser(value, status);
  }
  template <class T>
  bool setDeviceAttribute(u32 id, const T& value, nQVMDBG100::tStatus2& status, std::size_t expert = 0) {
    return setUserValue(getDeviceAttribute(id, status, expert), value, status);
  }
  template <class T>
  bool setTimingAttribute(u32 id, const T& value, nQVMDBG100::tStatus2& status, std::size_t expert = 0) {
    return setUserValue(getTimingAttribute(id, status, expert), value, status);
  }
  template <class T>
  bool setChannelAttribute(const tName& channel, u32 id, const T& value, nQVMDBG100::tStatus2& status) {
    return setUserValue(getChannelAttribute(channel, id, status), value, status);
  }

  // Prepares, then commits every device expert; then collects what they give the runtime and the
  // readers. What an earlier verification collected is dropped first.
  void verify(nQVMDBG100::tStatus2& status);

  const tControlOperationList& getControlOperations(tPhase phase) const {
    return operations_[static_cast<u32>(phase)];
  }
  const tTerminalList& getTerminals() const { return terminals_; }

  std::size_t getChannelCount() const { return channels_.size(); }
  const tName& getChannelName(std::size_t i) const { return channels_[i]->name; }
  nQVMEL200::iChannelExpert* getChannelExpert(std::size_t i) const { return channels_[i]->expert; }
  // The device experts of a channel's chain by their index, from the board's (0) to the front.
  std::size_t getChannelChainLength(std::size_t i) const { return channels_[i]->links; }
  std::size_t getChannelChainExpert(std::size_t i, std::size_t link) const { return channels_[i]->chain[link]; }
  const nQVMEL200::tPhysicalChannelConfiguration& getChannelConfiguration(std::size_t i, std::size_t link) const {
    return channels_[i]->configurations[link];
  }
  // The channel's input expression of the last verification (null when it gave none).
  nQVMSEL200::iInputExpression* getInputExpression(std::size_t i) const { return channels_[i]->expression; }

  std::size_t getDeviceExpertCount() const { return experts_.size(); }
  nQVMEL200::iDeviceExpert* getDeviceExpert(std::size_t i) const { return experts_[i].expert; }
  const nQVPAL100::tString& getDeviceExpertClass(std::size_t i) const { return experts_[i].className; }

  tTaskSettingsManager& getManager() const { return *manager_; }
  nQVMRL110::iRuntime& getRuntime() const { return *runtime_; }

 private:
  struct tDevice {
    nQVORB100::tGUID guid;
    tName identifier;
    nQVMHWCF100::tPhysicalChannelInfoList records;
  };
  struct tExpert {
    nQVORB100::tGUID device;
    std::size_t level;  // the record's place in its chains, 0 for the board's
    nQVPAL100::tString className;
    nQVORB100::tObject* object;  // as created by the broker
    nQVMEL200::iDeviceExpert* expert;
  };
  struct tChannel {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p) noexcept;
    tName name;
    std::size_t expertIndex = 0;  // the front of the chain
    std::size_t links = 0;
    std::size_t chain[kLongestChain] = {};
    // One a record, each the parent of the next one's.
    nQVMEL200::tPhysicalChannelConfiguration configurations[kLongestChain];
    nQVMEL200::iChannelExpert* expert = nullptr;
    nQVMSEL200::iInputExpression* expression = nullptr;
  };

  // The device of that identifier, entered with its supplier's records on first use.
  std::size_t findDevice(const tName& identifier, nQVMDBG100::tStatus2& status);
  // The device's expert of that class, created and initialized on first use; a new expert of a
  // later level is given `delegate` (the previous record's) as the one behind it.
  std::size_t findExpert(const nQVORB100::tGUID& device, const nQVPAL100::tString& className, std::size_t level,
                         nQVMEL200::iDeviceExpert* delegate, nQVMDBG100::tStatus2& status);
  // The channel's chain: the board record mapped through the task's mapper, its experts found and
  // its configurations filled. Defined in tTaskChains.cpp.
  void buildChain(tChannel& channel, std::size_t device, const nQVMHWCF100::tPhysicalChannelInfo& record,
                  nQVMDBG100::tStatus2& status);
  // An expert for each of `records` (record 0 the board's, on `device`, of `boardClass`) and the
  // channel's configurations.
  void linkChain(tChannel& channel, std::size_t device, const nQVPAL100::tString& boardClass,
                 const nQVMHWCF100::tMappedPhysicalChannelList& records, nQVMDBG100::tStatus2& status);
  // A new channel of that name, or null (-50003 for a name the task has, -50352).
  tChannel* newChannel(const tName& name, nQVMDBG100::tStatus2& status);
  // The channel expert from the front of the built chain, entered into the task; the channel is
  // deleted when that fails.
  nQVMEL200::iChannelExpert* place(tChannel* channel, nQVMDBG100::tStatus2& status);
  tChannel* findChannel(const tName& name) const;
  void collect(nQVMDBG100::tStatus2& status);
  // Every channel removed from its expert, every expert destroyed; status of its own, dropped.
  void clear();

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  nPRD::IprdStorage* store_;
  nQVMRL110::iRuntime* runtime_ = nullptr;
  tTaskSettingsManager* manager_ = nullptr;
  nQVMHWCF100::tMHWConfiguration* configuration_ = nullptr;
  nQVPAL100::tVector<tDevice> devices_;
  nQVPAL100::tVector<tExpert> experts_;
  nQVPAL100::tVector<tChannel*> channels_;
  tControlOperationList operations_[4];
  tTerminalList terminals_;
};
}  // namespace nQVMTSK100
