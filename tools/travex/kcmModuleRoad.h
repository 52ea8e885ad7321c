/*
 * A device expert creates channels and keeps them, and its callers work through raw pointers into
 * what it owns. From a channel a caller gets attributes by ID, or asks getInterface for the input
 * provider, whose expression reads the emulated board at the moment it is evaluated. The board is
 * held by reference all the way down, so it must outlive the device, its channels and their
 * expressions. The calls that do work first check for a fatal status and then return null or 0.0
 * without going on.
 */
#pragma once
// What the host needs to measure through the library's KCM module experts on a board where no task
// verifies (its registrar has no topography): the board channel behind a module as the host offers
// it (the attributes a module expert passes down and reads back, the emulated board's input as its
// input expression) and a device expert that makes such channels.
#include <memory>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/mel/iChannelExpert.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/tAttribute.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/streams/iInputProviderExpert.h"

namespace nTravex {
// The emulated board's voltage at one input.
class tBoardInputExpression final : public virtual nQVMSEL200::iInputExpression {
 public:
  tBoardInputExpression(const nTarnEmu::tBoard& board, u32 input) : board_(board), input_(input) {}
  // The data pointer is ignored: the value comes straight from the board, so the expression needs
  // no buffer of samples. Each evaluation asks the board anew and nothing is cached here.
  f64 evaluate(const u8*, nQVMDBG100::tStatus2& status) const override {
    return status.isFatal() ? 0.0 : board_.inputVoltage(input_);
  }

 private:
  const nTarnEmu::tBoard& board_;
  u32 input_;
};

class tHostBoardChannel final : public virtual nQVMEL200::iChannelExpert,
                                public virtual nQVMSEL200::iInputProviderExpert {
 public:
  tHostBoardChannel(const nTarnEmu::tBoard& board, u32 input) : input_(board, input) {}
  void setParentExpert(nQVMEL200::iChannelExpert*) override {}
  // The middle argument is dropped, so two calls with the same ID and different second arguments
  // get the same attribute object.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32, nQVMDBG100::tStatus2& status) override {
    return getAttribute(id, status);
  }
  // An unknown ID gives null and leaves the status as it was, so a caller must test the pointer as
  // well as the status.
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    // The list holds pointers to this channel's own members, so a returned attribute lives as long
    // as the channel and a value written through it is seen by the next reader. An attribute added
    // as a field is found only once it is listed here too.
    nQVMEL200::tAttributeBase* const all[] = {&inputType_, &maximum_, &minimum_, &scaled_, &coefficients_};
    for (nQVMEL200::tAttributeBase* a : all)
      if (a->getID() == id) return a;
    return nullptr;
  }
  nQVORB100::tObject* queryInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override {
    return getInterface(c, status);
  }
  // No parent is kept, since setParentExpert stores nothing, so a question to the parent gets this
  // channel's own answer.
  nQVORB100::tObject* queryParentInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override {
    return getInterface(c, status);
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, nQVMDBG100::tStatus2&) override {}
  void initialize(const nQVTVXS100::tCaseInsensitiveBasicString&, nQVORB100::tObject*, nQVMEL200::iChannelExpert*,
                  nQVMDBG100::tStatus2&) override {}
  // The result is typed as the common base tObject, so the caller has to convert it to the
  // interface it asked for. A class that is not matched gives null with the status unchanged.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    if (nQVORB100::isClassOf(c, nQVMSEL200::iInputProviderExpert::___classID))
      return static_cast<nQVORB100::tObject*>(this);
    return nullptr;
  }
  nQVMSEL200::iInputExpression* getInputExpression(u32* changed, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    // The out-parameter is optional. When given, it is set to 1 on every call that gets this far,
    // so the expression is reported as changed each time; on a fatal status it is not written.
    if (changed) *changed = 1;
    return &input_;
  }

 private:
  tBoardInputExpression input_;
  nQVMEL200::tAttribute<i32> inputType_{4247};
  nQVMEL200::tAttribute<f64> maximum_{6109}, minimum_{6110};
  nQVMEL200::tAttribute<nQVMEL200::tF64List> scaled_{6440}, coefficients_{6448};
};

// Makes a tHostBoardChannel on the board input of `input` for every channel asked of it.
class tHostBoardDevice final : public virtual nQVMEL200::iDeviceExpert {
 public:
  tHostBoardDevice(const nTarnEmu::tBoard& board, u32 input) : board_(board), input_(input) {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, nQVMDBG100::tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, u32, nQVMDBG100::tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, nQVMDBG100::tStatus2&) override { return nullptr; }
  void initialize(nQVORB100::tObject*, nPRD::tPrdRef<nPRD::IprdObject>, nQVMDBG100::tStatus2&) override {}
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert*, nQVMDBG100::tStatus2&) override {}
  void addObserver(nQVMEL200::iDeviceExpert*, nQVMDBG100::tStatus2&) override {}
  // The channel name and configuration are not looked at: two channels created under different
  // names both read the device's one input.
  nQVMEL200::iChannelExpert* createChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString&,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr&,
                                                 nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    // The device takes ownership before the pointer is handed out. Because the vector holds
    // unique_ptrs, its growth moves the pointers and not the channels, so a channel returned
    // earlier keeps its address when a later one is added.
    channels_.push_back(std::make_unique<tHostBoardChannel>(board_, input_));
    if (!channels_.back()) {
      channels_.pop_back();
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return nullptr;
    }
    return channels_.back().get();
  }
  void removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString&, nQVMDBG100::tStatus2&) override {
    if (!channels_.empty()) channels_.pop_back();
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, nQVMDBG100::tStatus2&) override {}
  void prepare(nQVMDBG100::tStatus2&) override {}
  void notifyObservers(nQVMDBG100::tStatus2&) override {}
  void commit(nQVMDBG100::tStatus2&) override {}

 private:
  const nTarnEmu::tBoard& board_;
  u32 input_;
  // Channels in order of creation, destroyed with the device at the latest; callers must not
  // delete the pointers they were given.
  std::vector<std::unique_ptr<tHostBoardChannel>> channels_;
};

}  // namespace nTravex
