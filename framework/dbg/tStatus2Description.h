#pragma once
// Structured error descriptions: numbered report items, each a key and a reportable value.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"

namespace nQVMDBG100 {
// A report value the framework can clone and render as text.
class QV_FRAMEWORK_API iVariantReportable : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMDBG100::iVariantReportable)
  ~iVariantReportable() override = default;
  // Copy on the platform allocator; null when it cannot allocate.
  virtual iVariantReportable* cloneReportable() const = 0;
  // Text form for logs and tests, e.g. "5000" or "[10150, 10230]".
  virtual nQVPAL100::tString toText() const = 0;
};

class QV_FRAMEWORK_API iStatus2Description : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMDBG100::iStatus2Description)
  ~iStatus2Description() override = default;
  virtual iStatus2Description* cloneDescription() const = 0;
  virtual u32 getReportItemCount() const = 0;
  virtual i32 getReportItemKey(u32 index) const = 0;
  virtual const iVariantReportable* getReportItemValue(u32 index) const = 0;
  // Writes "key=value; ..." into buffer (always terminated when size > 0).
  virtual void toString(char* buffer, u32 size) const;
};

class QV_FRAMEWORK_API tStatus2Description : public iStatus2Description {
 public:
  QV_CLASS(nQVMDBG100::tStatus2Description)
  tStatus2Description() = default;
  tStatus2Description(const tStatus2Description& other);
  tStatus2Description& operator=(const tStatus2Description& other);
  ~tStatus2Description() override;

  // Appends a copy of `value` under `key`; -50352 into status when it cannot allocate.
  void addReportItem(i32 key, const iVariantReportable& value, tStatus2& status);

  iStatus2Description* cloneDescription() const override;
  u32 getReportItemCount() const override { return static_cast<u32>(items_.size()); }
  i32 getReportItemKey(u32 index) const override;
  const iVariantReportable* getReportItemValue(u32 index) const override;

 private:
  struct tItem {
    i32 key;
    iVariantReportable* value;
  };
  void releaseItems();
  nQVPAL100::tVector<tItem> items_;
};
}  // namespace nQVMDBG100
