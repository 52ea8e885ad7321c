#pragma once
// The driver runtime layer's settings base: the record's runtime primitive ID (0xFFFFFFFF: none),
// serialised as one U32, bracketed as a nested object.
#include "framework/orb/iObjectStream.h"

namespace nQVMRL100 {
inline constexpr u32 kNoPrimitiveID = 0xFFFFFFFF;

class QV_FRAMEWORK_API iPrimitiveSettings : public virtual nQVORB100::iCloneableExternalizable {
 public:
  QV_INTERFACE(nQVMRL100::iPrimitiveSettings)
  virtual void setRuntimePrimitiveID(u32 id, nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getRuntimePrimitiveID(nQVMDBG100::tStatus2& status) const = 0;
};

class QV_FRAMEWORK_API tPrimitiveSettings : public virtual iPrimitiveSettings {
 public:
  QV_INTERFACE(nQVMRL100::tPrimitiveSettings)
  tPrimitiveSettings() = default;
  tPrimitiveSettings(const tPrimitiveSettings& other) : nQVORB100::tObject(), runtimePrimitiveID_(other.runtimePrimitiveID_) {}
  tPrimitiveSettings& operator=(const tPrimitiveSettings& other) {
    runtimePrimitiveID_ = other.runtimePrimitiveID_;
    return *this;
  }

  void setRuntimePrimitiveID(u32 id, nQVMDBG100::tStatus2& status) override {
    if (status.isNotFatal()) runtimePrimitiveID_ = id;
  }
  u32 getRuntimePrimitiveID(nQVMDBG100::tStatus2&) const override { return runtimePrimitiveID_; }

  // The base part of a record's serialised form; a record calls it last.
  void writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const override {
    if (status.isFatal()) return;
    writer.beginNested("nQVMRL100::tPrimitiveSettings");
    writer.writeU32(runtimePrimitiveID_, status);
    writer.endNested();
  }
  void readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    const u32 id = reader.readU32(status);
    if (status.isNotFatal()) runtimePrimitiveID_ = id;
  }

 private:
  u32 runtimePrimitiveID_ = kNoPrimitiveID;
};
}  // namespace nQVMRL100
