#pragma once
// What every settings record declares alike. A record is a tPrimitiveSettings with plain public
// fields; its serialised form is one list of those fields (visitFields, defined with the record),
// which the writer, the reader and the checks of settingsFields.h walk in order.
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/orb/tClass.h"
#include "framework/pal/tVector.h"
#include "qvtnru/support/tExactValue.h"
#include "qvtnru/support/timeArithmetic.h"  // kStatusValueTooLarge

namespace nQVTNR100 {
// Direct: every call gets the caller's status. Scoped: the record works on a local status (seeded
// with the caller's warning) and merges it into the caller's at the end.
enum class eStatusStyle { kDirect, kScoped };
// Where clone finds the record's class: its registration, or a lookup by full name.
enum class eCloneClass { kRegistration, kByName };

// How a list of u32 crosses the wire: a count, then each element.
struct tListRule {
  bool checkBeforeWrite;  // a set failure flag gives -50352 before anything is written
  bool limitCount;        // writing a count above 0xFFFFFFFF gives -50175
  bool reserve;           // reading reserves the whole count before the first element
};
inline constexpr tListRule kReservedList{false, false, true};
inline constexpr tListRule kCheckedList{true, true, false};
inline constexpr tListRule kEntryList{false, true, true};

// The platform's signed 64.64 fixed-point time: high holds the whole seconds, low the fraction.
struct tTime64x64 {
  u64 low = 0;
  u64 high = 0;
};
}  // namespace nQVTNR100

// Inside a record class: its style, its field list and the member operations of every record.
#define QVTNR_SETTINGS_RECORD(style, cloneClass)                                                       \
 public:                                                                                               \
  static constexpr ::nQVTNR100::eStatusStyle kStatusStyle = (style);                                   \
  static constexpr ::nQVTNR100::eCloneClass kCloneClass = (cloneClass);                                \
  template <class R, class F>                                                                          \
  static void visitFields(R& record, F& fields);                                                       \
  ::nQVORB100::iCloneable* clone(::nQVMDBG100::tStatus2& status) const override;                       \
  void writeExternal(::nQVORB100::iObjectWriter& writer, ::nQVMDBG100::tStatus2& status) const override; \
  void readExternal(::nQVORB100::iObjectReader& reader, ::nQVMDBG100::tStatus2& status) override;
