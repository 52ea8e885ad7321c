#pragma once
// A task's manager that keeps a clone of every record handed to it, by primitive ID, and logs what
// happened to each ("add", "update", "remove"); records and controls stay with it, the runtime is
// not asked. And the AO device expert on it, with channels made as a task makes them.
#include <memory>
#include <string>
#include <vector>

#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/mrl/deleteThroughClass.h"
#include "tests/qvtnru/ao/aoDeviceTask.h"

namespace nAODeviceTest {
class tRecordsManager final : public nQVMRU220::tPrimitiveSettingsManager {
 public:
  using tPrimitiveSettingsManager::tPrimitiveSettingsManager;
  ~tRecordsManager() override {
    for (auto& [id, record] : records) nQVMRL100::deleteThroughClass(record);
  }
  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& r, const nQVPAL100::tString& n,
                            const nQVMRL100::tEnvironmentID&, tStatus2& s) override {
    if (s.isFatal()) return;
    keep(r, "add", s);
    supervisors[id(r)] = n.c_str();
  }
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& r, const nQVMRL100::tEnvironmentID&, u32 change,
                               tStatus2& s) override {
    if (s.isFatal()) return;
    keep(r, "update", s);
    changes[id(r)] = change;
  }
  void removePrimitiveSettings(const u32& primitiveID, const nQVMRL100::tEnvironmentID&, tStatus2& s) override {
    if (s.isFatal()) return;
    log.push_back("remove " + std::to_string(primitiveID));
    auto found = records.find(primitiveID);
    if (found == records.end()) return;
    nQVMRL100::deleteThroughClass(found->second);
    records.erase(found);
  }
  void sendControl(const nQVMRL100::tControlOperation& o, nQVMRL100::tFixedSizeControlParameterBlock*,
                   nQVMRL100::tFixedSizeControlParameterBlock*, tStatus2& s) override {
    if (s.isNotFatal()) controls.push_back(o);
  }
  // Non-zero as for a task whose primitives take controls (a commit of a running task).
  u32 getControlState(tStatus2&) override { return controlState; }
  // Values change freely, as in a task that is not running.
  bool areValuesFrozen(const nQVMEL200::tAttributeBase&, tStatus2&) override { return false; }
  // The clone last handed over for the ID, as T; null when none is held.
  template <class T>
  const T* record(u32 primitiveID) const {
    auto found = records.find(primitiveID);
    return found == records.end() ? nullptr : nQVORB100::castTo<const T>(found->second);
  }
  bool holds(u32 primitiveID) const { return records.count(primitiveID) != 0; }

  std::map<u32, nQVMRL100::iPrimitiveSettings*> records;
  std::map<u32, std::string> supervisors;
  std::map<u32, u32> changes;
  std::vector<std::string> log;
  std::vector<nQVMRL100::tControlOperation> controls;
  u32 controlState = 0;

 private:
  static u32 id(const nQVMRL100::iPrimitiveSettings& r) {
    tStatus2 s;
    return r.getRuntimePrimitiveID(s);
  }
  void keep(const nQVMRL100::iPrimitiveSettings& r, const char* what, tStatus2& s) {
    auto* copy = nQVORB100::castTo<nQVMRL100::iPrimitiveSettings>(r.clone(s));
    if (!copy) return;
    const u32 primitiveID = id(r);
    log.push_back(std::string(what) + " " + std::to_string(primitiveID));
    auto& slot = records[primitiveID];
    if (slot) nQVMRL100::deleteThroughClass(slot);
    slot = copy;
  }
};

// One physical channel as the task describes it, with its iterator.
struct tChannelPlace {
  explicit tChannelPlace(const char16_t* physical) {
    tStatus2 s;
    configuration.addPhysicalChannelName(physical, s);
  }
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  nQVMEL200::tPhysicalChannelConfigurationItr iterator{&configuration};
};

// The device expert of `model` on the records manager, initialized (with manager kind `kind`).
struct tAOTask : tAODeviceOn<tRecordsManager> {
  explicit tAOTask(const char* model, u32 kind = 1) : tAODeviceOn<tRecordsManager>(model) {
    manager.setManagerKind(kind);
    initialize(status);
  }
  tDeprecatedAODeviceExpert& d() { return delegate(); }
  // A channel named `name` on the physical channel; null on error (left in `s`).
  nQVTNX100::tAOChannelExpert* add(const char16_t* physical, const char16_t* name, tStatus2& s) {
    tChannelPlace place(physical);
    nQVMEL200::iChannelExpert* made =
        expert->createChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(name), place.iterator, s);
    auto* channel = nQVORB100::castTo<nQVTNX100::tAOChannelExpert>(made);
    if (channel) {
      // Output limits of ±10 V (their capability default is 0 V each).
      tStatus2 limits;
      channelAttribute<f64>(*channel, 4487).setUserDesiredValue(-10.0, limits);
      channelAttribute<f64>(*channel, 4486).setUserDesiredValue(10.0, limits);
    }
    return channel;
  }
  // ao0 .. ao{count-1}, named "Dev1/aoK".
  void addChannels(u32 count) {
    const char16_t* physical[] = {u"ao0", u"ao1"};
    const char16_t* names[] = {u"Dev1/ao0", u"Dev1/ao1"};
    for (u32 k = 0; k < count; ++k) add(physical[k], names[k], status);
  }
  template <class T>
  static nQVMEL200::tAttribute<T>& channelAttribute(nQVTNX100::tAOChannelExpert& channel, u32 id) {
    tStatus2 s;
    return *nQVORB100::castTo<nQVMEL200::tAttribute<T>>(channel.getAttribute(id, s));
  }
  template <class T>
  nQVMEL200::tAttribute<T>& timing(u32 id) {
    tStatus2 s;
    return *nQVORB100::castTo<nQVMEL200::tAttribute<T>>(d().getTimingExpert()->getAttribute(id, s));
  }
  // Sets the value as the user would through the task (second state word 1).
  template <class T>
  static void userSets(nQVMEL200::tAttribute<T>& attribute, const T& value) {
    tStatus2 s;
    attribute.setUserDesiredValue(value, s);
    attribute.setState(nQVMEL200::kStateUserSet);
  }
  nQVTNX100::tAOChannelExpert& channel(u32 k) { return *d().getChannelExperts()[k]; }
  // Every channel's attribute `id` set by the user.
  template <class T>
  void userSetsOnChannels(u32 id, const T& value) {
    for (nQVTNX100::tAOChannelExpert* c : d().getChannelExperts()) userSets(channelAttribute<T>(*c, id), value);
  }
  void verifyAndCommit(tStatus2& s) {
    expert->prepare(s);
    expert->commit(s);
  }
};
}  // namespace nAODeviceTest
