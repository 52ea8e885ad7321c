#pragma once
// What the streaming library's settings records share: the class of the supervisor that serves the
// record (its first operation), and clone, writeExternal and readExternal over one list of fields
// (visitFields of the record: u32 values, narrow texts, GUIDs and nested values), followed by the
// base part.
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/orb/streamValues.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API iStreamPrimitiveSettings : public virtual nQVMRL100::iPrimitiveSettings {
 public:
  QV_INTERFACE(nQVLMSRL100::iStreamPrimitiveSettings)
  virtual const char* getSupervisorClassName() const = 0;
};

struct tFieldWriter {
  nQVORB100::iObjectWriter& writer;
  nQVMDBG100::tStatus2& status;
  void operator()(const u32& v) { writer.writeU32(v, status); }
  void operator()(const f64& v) { writer.writeF64(v, status); }
  void operator()(const nQVPAL100::tString& t) { nQVORB100::writeNarrowText(writer, t, status); }
  void operator()(const nQVORB100::tGUID& g) { nQVORB100::writeGUID(writer, g, status); }
  template <class T>
  void operator()(const T& nested) {
    nested.writeExternal(writer, status);
  }
};

struct tFieldReader {
  nQVORB100::iObjectReader& reader;
  nQVMDBG100::tStatus2& status;
  void operator()(u32& v) { v = reader.readU32(status); }
  void operator()(f64& v) { v = reader.readF64(status); }
  void operator()(nQVPAL100::tString& t) { nQVORB100::readNarrowText(reader, t, status); }
  void operator()(nQVORB100::tGUID& g) { g = nQVORB100::readGUID(reader, status); }
  template <class T>
  void operator()(T& nested) {
    nested.readExternal(reader, status);
  }
};

// D declares `template <class S, class F> static void visitFields(S& self, F& field)` and
// `bool failed() const` (a text that could not be stored).
template <class D>
class tStreamSettings : public nQVMRL100::tPrimitiveSettings, public virtual iStreamPrimitiveSettings {
 public:
  nQVORB100::iCloneable* clone(nQVMDBG100::tStatus2& status) const override {
    if (status.isFatal()) return nullptr;
    D* copy = new D(static_cast<const D&>(*this));
    if (!copy || copy->failed()) {
      delete copy;
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return nullptr;
    }
    return copy;
  }
  void writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const override {
    if (status.isFatal()) return;
    tFieldWriter field{writer, status};
    D::visitFields(static_cast<const D&>(*this), field);
    nQVMRL100::tPrimitiveSettings::writeExternal(writer, status);
  }
  void readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    tFieldReader field{reader, status};
    D::visitFields(static_cast<D&>(*this), field);
    nQVMRL100::tPrimitiveSettings::readExternal(reader, status);
  }

 protected:
  static void set(u32& field, u32 value, nQVMDBG100::tStatus2& status) {
    if (status.isNotFatal()) field = value;
  }
  // -50352 when the text cannot be stored.
  static void set(nQVPAL100::tString& field, const char* value, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return;
    if (!field.assign(value)) status.setCode(nQVPAL100::kStatusMemoryFull);
  }
};
}  // namespace nQVLMSRL100
