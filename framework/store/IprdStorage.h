#pragma once
// The configuration store's object interfaces. The store (IprdStorage) holds objects (IprdObject)
// by GUID; each object has a kind GUID, 32-bit and text properties under numeric IDs, and lists of
// related objects under numeric IDs. Both are reference counted: every object handed out carries
// one reference, which its receiver releases. Operations answer an HRESULT.
#include "framework/orb/tGUID.h"

namespace nPRD {
using HRESULT = i32;

constexpr HRESULT kS_OK = 0;
constexpr HRESULT kS_FALSE = 1;
constexpr HRESULT kE_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kE_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT kE_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kE_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// No such object or property (also: the object was deleted).
constexpr HRESULT kE_NOTFOUND = static_cast<HRESULT>(0x80040309u);
// The database failed (open, read or write).
constexpr HRESULT kE_DATABASE = static_cast<HRESULT>(0x8004030Au);
// A text property does not fit the caller's buffer (the length is still answered).
constexpr HRESULT kE_BUFFERTOOSMALL = static_cast<HRESULT>(0x8004030Bu);

inline bool succeeded(HRESULT hr) { return hr >= 0; }
inline bool failed(HRESULT hr) { return hr < 0; }

// queryKind modes.
constexpr u32 kQueryIsKind = 1;  // answer 1 when the object is of the kind, else 0

// Relations and properties the store itself gives a meaning.
constexpr u32 kRelationCapabilities = 0xEEC00010;  // a device's capability objects
constexpr u32 kRelationDeviceStorage = 0x20C0001A;  // a capability's device storage (the device itself)
constexpr u32 kTextName = 0x10C00001;               // an object's name, e.g. "Dev1"
constexpr u32 kRelationAssociated = 0x20C00030;     // what getAssociatedObject answers

class IprdStorage;

class IprdUnknown {
 public:
  virtual u32 addRef() = 0;
  virtual u32 release() = 0;

 protected:
  ~IprdUnknown() = default;
};

class IprdObject : public IprdUnknown {
 public:
  virtual HRESULT getObjectGUID(nQVORB100::tGUID* guid) = 0;
  // The object this one stands for (a module's device, say): kS_FALSE and null when it has none.
  virtual HRESULT getAssociatedObject(IprdObject** object) = 0;
  virtual HRESULT queryKind(u32 mode, const nQVORB100::tGUID& kind, u32* answer) = 0;
  virtual HRESULT getU32Property(u32 id, u32* value) = 0;
  // The first object related under `id`; kE_NOTFOUND when there is none.
  virtual HRESULT getRelatedObject(u32 id, IprdObject** object) = 0;
  // Up to `capacity` related objects in order into `array`; *count is the number there are (ask
  // with capacity 0 for the count alone).
  virtual HRESULT listRelatedObjects(u32 id, u32 capacity, IprdObject** array, u32* count) = 0;

  virtual HRESULT setU32Property(u32 id, u32 value) = 0;
  // The text and its length in units (no NUL counted); with a buffer of `capacity` units the text
  // is copied with its NUL, or kE_BUFFERTOOSMALL when it does not fit.
  virtual HRESULT getTextProperty(u32 id, u32 capacity, char16_t* buffer, u32* length) = 0;
  virtual HRESULT setTextProperty(u32 id, const char16_t* text) = 0;
  // Replaces the objects related under `id` by `object` (none when null).
  virtual HRESULT setRelatedObject(u32 id, IprdObject* object) = 0;
  virtual HRESULT addRelatedObject(u32 id, IprdObject* object) = 0;
  // The store the object lives in.
  virtual HRESULT getStorage(IprdStorage** store) = 0;

 protected:
  ~IprdObject() = default;
};

class IprdStorage : public IprdUnknown {
 public:
  virtual HRESULT getObjectByGUID(const nQVORB100::tGUID& guid, IprdObject** object) = 0;
  // The first capability of `device` whose kind is `clsid`: kS_OK with it, kS_FALSE (and null)
  // when the device has none.
  virtual HRESULT getCapabilityByCLSID(IprdObject* device, const nQVORB100::tGUID& clsid, IprdObject** capability) = 0;
  // A new object of `kind`; a null `guid` has one generated. kE_INVALIDARG when the GUID is taken.
  virtual HRESULT createObject(const nQVORB100::tGUID& guid, const nQVORB100::tGUID& kind, IprdObject** object) = 0;
  // Deletes the object with its properties and every relation to or from it.
  virtual HRESULT deleteObject(const nQVORB100::tGUID& guid) = 0;
  // Every object of `kind`, as listRelatedObjects answers.
  virtual HRESULT listObjectsOfKind(const nQVORB100::tGUID& kind, u32 capacity, IprdObject** array, u32* count) = 0;
  // Closes a batch of changes: counts one change of the configuration (what change detection
  // watches) and yields the store itself; `flags` is 0.
  virtual HRESULT saveChanges(u32 flags, IprdStorage** saved) = 0;
  virtual HRESULT getChangeCount(u32* count) = 0;
  // A transaction of the calling thread over the store's database: every change made through the
  // store and its objects until the matching endTransaction is kept whole (`keep`) or undone. Other
  // threads wait for it to end. Transactions nest; an inner one undone undoes only its own changes.
  virtual HRESULT beginTransaction() = 0;
  virtual HRESULT endTransaction(bool keep) = 0;

 protected:
  ~IprdStorage() = default;
};
}  // namespace nPRD
