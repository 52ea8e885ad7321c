#pragma once
// Structured error descriptions: numbered report items, each a key and a reportable value, kept in
// the order in which they were added.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/iObjectStream.h"
#include "framework/orb/tClass.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"

namespace nQVMDBG100 {
// Renders an empty list of values.
class QV_FRAMEWORK_API iReportableTranslatorForEmptyContainers {
 public:
  virtual ~iReportableTranslatorForEmptyContainers() = default;
  virtual bool appendEmptyContainer(nQVPAL100::tWString& out) = 0;
};

// Turns report values into text. Each append answers false when the text cannot grow.
class QV_FRAMEWORK_API iReportableTranslator {
 public:
  virtual ~iReportableTranslator() = default;
  virtual bool appendLeadIn(nQVPAL100::tWString& out) = 0;
  virtual bool appendListStart(nQVPAL100::tWString& out) = 0;
  virtual bool appendSeparator(nQVPAL100::tWString& out) = 0;
  virtual bool appendValue(u32 value, nQVPAL100::tWString& out) = 0;
  virtual bool appendValue(u64 value, nQVPAL100::tWString& out) = 0;
  virtual bool appendValue(f64 value, nQVPAL100::tWString& out) = 0;
  virtual bool appendValue(const nQVPAL100::tWString& value, nQVPAL100::tWString& out) = 0;
  virtual bool appendPropertyID(u32 attributeID, nQVPAL100::tWString& out) = 0;
  virtual bool appendEnumValue(u32 attributeID, i32 value, nQVPAL100::tWString& out) = 0;
  virtual bool appendGUID(const nQVORB100::tGUID& value, nQVPAL100::tWString& out) = 0;
  // Null when the translator has no text for an empty list.
  virtual iReportableTranslatorForEmptyContainers* getEmptyContainerTranslator() = 0;
};

// Plain text: numbers in decimal, values separated by ", ", an empty list as "(none)".
class QV_FRAMEWORK_API tTextReportableTranslator : public iReportableTranslator,
                                                   public iReportableTranslatorForEmptyContainers {
 public:
  bool appendLeadIn(nQVPAL100::tWString& out) override;
  bool appendListStart(nQVPAL100::tWString& out) override;
  bool appendSeparator(nQVPAL100::tWString& out) override;
  bool appendValue(u32 value, nQVPAL100::tWString& out) override;
  bool appendValue(u64 value, nQVPAL100::tWString& out) override;
  bool appendValue(f64 value, nQVPAL100::tWString& out) override;
  bool appendValue(const nQVPAL100::tWString& value, nQVPAL100::tWString& out) override;
  bool appendPropertyID(u32 attributeID, nQVPAL100::tWString& out) override;
  bool appendEnumValue(u32 attributeID, i32 value, nQVPAL100::tWString& out) override;
  bool appendGUID(const nQVORB100::tGUID& value, nQVPAL100::tWString& out) override;
  iReportableTranslatorForEmptyContainers* getEmptyContainerTranslator() override { return this; }
  bool appendEmptyContainer(nQVPAL100::tWString& out) override;
};

// A report value the framework can compare, clone, externalize and render as text.
class QV_FRAMEWORK_API iVariantReportable : public virtual nQVORB100::iCloneableExternalizable {
 public:
  QV_INTERFACE(nQVMDBG100::iVariantReportable)
  ~iVariantReportable() override = default;
  // Appends the values' text to `out`; -50352 when it cannot grow.
  virtual void translate(iReportableTranslator& translator, nQVPAL100::tWString& out, tStatus2& status) const = 0;
  // Same class and equal values in the same order.
  virtual bool equals(const iVariantReportable& other, tStatus2& status) const = 0;
  // Copy on the platform allocator; null when it cannot allocate.
  virtual iVariantReportable* cloneReportable() const = 0;
  // cloneReportable with -50352 into the status when it fails.
  nQVORB100::iCloneable* clone(tStatus2& status) const override;
  // Text by the plain-text translator, e.g. "5000" or "10150, 10230".
  nQVPAL100::tString toText() const;
};

class QV_FRAMEWORK_API iStatus2Description : public virtual nQVORB100::iCloneable {
 public:
  QV_INTERFACE(nQVMDBG100::iStatus2Description)
  ~iStatus2Description() override = default;
  // Copy on the platform allocator; null when it cannot allocate.
  virtual iStatus2Description* cloneDescription() const = 0;
  nQVORB100::iCloneable* clone(tStatus2& status) const override;
  virtual u32 getReportItemCount() const = 0;
  virtual i32 getReportItemKey(u32 index) const = 0;
  virtual const iVariantReportable* getReportItemValue(u32 index) const = 0;
  // Writes "key=value; ..." into buffer (always terminated when size > 0).
  virtual void toString(char* buffer, u32 size) const;
};

// Key of the item that addNewline appends.
inline constexpr i32 kNewlineUsageType = -1;

class QV_FRAMEWORK_API tStatus2Description : public iStatus2Description {
 public:
  QV_CLASS(nQVMDBG100::tStatus2Description)
  tStatus2Description() = default;
  tStatus2Description(const tStatus2Description& other);
  tStatus2Description& operator=(const tStatus2Description& other);
  ~tStatus2Description() override;

  // Appends a copy of `value` under `key`; -50352 into status when it cannot allocate. Nothing
  // when the status already holds an error.
  void addReportItem(i32 key, const iVariantReportable& value, tStatus2& status);

  // The index of the first item of key `usageType` at or after `start`; -1 when there is none.
  i32 findMatchingUsageType(i32 usageType, u32 start = 0) const;
  // Appends a line break between the items before and after it (an item of key kNewlineUsageType).
  void addNewline(tStatus2& status);

  // A copy of the report items (of this class, whatever the object's own class).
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
