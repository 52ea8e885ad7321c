#pragma once
// Report values of the status library that name attributes, enumeration values and GUIDs.
#include "framework/dbg/tIntrinsicTypeReportable.h"

namespace nQVMDBG100 {
// An attribute, by its ID.
class QV_FRAMEWORK_API tPropertyIDReportable : public iVariantReportable {
 public:
  QV_CLASS(nQVMDBG100::tPropertyIDReportable)
  tPropertyIDReportable(u32 attributeID, tStatus2& status);
  tPropertyIDReportable(const tPropertyIDReportable& other);
  tPropertyIDReportable& operator=(const tPropertyIDReportable& other) = default;

  u32 getAttributeID() const { return attributeID_; }

  void translate(iReportableTranslator& translator, nQVPAL100::tWString& out, tStatus2& status) const override;
  bool equals(const iVariantReportable& other, tStatus2& status) const override;
  iVariantReportable* cloneReportable() const override;
  // The attribute ID (U32).
  void writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const override;
  void readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) override;

 private:
  u32 attributeID_;
};

// Enumeration values of an attribute: one value or a list.
class QV_FRAMEWORK_API tEnumPropertyReportable : public iVariantReportable {
 public:
  QV_CLASS(nQVMDBG100::tEnumPropertyReportable)
  tEnumPropertyReportable(u32 attributeID, i32 value, tStatus2& status);
  tEnumPropertyReportable(u32 attributeID, const nQVPAL100::tVector<i32>& values, tStatus2& status);
  tEnumPropertyReportable(const tEnumPropertyReportable& other);
  tEnumPropertyReportable& operator=(const tEnumPropertyReportable& other) = default;

  u32 getAttributeID() const { return attributeID_; }
  const nQVPAL100::tVector<i32>& getValues() const { return values_; }

  void translate(iReportableTranslator& translator, nQVPAL100::tWString& out, tStatus2& status) const override;
  bool equals(const iVariantReportable& other, tStatus2& status) const override;
  iVariantReportable* cloneReportable() const override;
  // The attribute ID (U32), the count (U32) and the values (I32).
  void writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const override;
  void readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) override;

 private:
  u32 attributeID_;
  nQVPAL100::tVector<i32> values_;
};

// A GUID, such as a device's.
class QV_FRAMEWORK_API tGUIDReportable : public iVariantReportable {
 public:
  QV_CLASS(nQVMDBG100::tGUIDReportable)
  tGUIDReportable(const nQVORB100::tGUID& guid, tStatus2& status);
  tGUIDReportable(const tGUIDReportable& other);
  tGUIDReportable& operator=(const tGUIDReportable& other) = default;

  const nQVORB100::tGUID& getGUID() const { return guid_; }

  void translate(iReportableTranslator& translator, nQVPAL100::tWString& out, tStatus2& status) const override;
  bool equals(const iVariantReportable& other, tStatus2& status) const override;
  iVariantReportable* cloneReportable() const override;
  // The GUID: U32, U16, U16 and 8 x U8.
  void writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const override;
  void readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) override;

 private:
  nQVORB100::tGUID guid_;
};
}  // namespace nQVMDBG100
