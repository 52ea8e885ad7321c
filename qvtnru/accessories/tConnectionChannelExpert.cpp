/*
 * Keeps four text attributes of a channel in a block of its own and hands lookups of other IDs to
 * the next expert in the chain. The first lookup of one of the four allocates the block, finds the
 * accessory's row and fills the values from the next expert's attributes of the same IDs,
 * translating pin numbers where board and accessory count differently. Once a fill has succeeded,
 * later lookups return the stored attributes. The fill methods use the block and the row without
 * checking them, so they may run only after both are in place.
 */
#include "qvtnru/accessories/tConnectionChannelExpert.h"

#include <new>
#include <string_view>

#include "framework/mel/iAttributeOwner.h"
#include "framework/orb/tClass.h"
#include "framework/pal/memory.h"
#include "qvtnru/runtime/boardTableLookups.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/numberText.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::tWideString;
constexpr const char* kSource = "source/qvmfxx/Accessories/tConnectionExpert";

// A number as decimal text, a negative one as a minus sign and its magnitude.
tWideString numberText(i32 value) {
  // The longest text, -2147483648, takes 11 characters.
  char digits[12];
  char* at = digits;
  if (value < 0) *at++ = '-';
  // Negating in unsigned arithmetic keeps the lowest value defined: -2147483648 gives 2147483648,
  // where -value would overflow an i32.
  const u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
  const char* end = nQVTNR100::formatU32Decimal(at, magnitude);
  char16_t wide[sizeof digits];
  std::size_t n = 0;
  for (const char* c = digits; c != end; ++c) wide[n++] = static_cast<char16_t>(*c);
  return tWideString(std::u16string_view(wide, n));
}

// The number the text starts with from `from` (within the text) on.
i32 parse(const tWideString& text, std::size_t from = 0) {
  // substr throws when `from` lies past the end, so a caller passes 6 only after it has matched a
  // six-character prefix.
  return nQVTNR100::parseI32(std::u16string_view(text.data(), text.size()).substr(from));
}
}  // namespace

struct tConnectionChannelExpert::tBlock {
  explicit tBlock(tStatus2& status)
      : attributes{tTextAttribute(kSignalPinID, status), tTextAttribute(kReferencePinID, status),
                   tTextAttribute(kConnectorNameID, status), tTextAttribute(kAccessoryNameID, status)} {}
  // Because this operator is noexcept, a failed allocation makes the new expression yield null and
  // skips the constructor, which lets buildConnectionAttributes test the pointer.
  static void* operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
  static void operator delete(void* p) noexcept { nQVPAL100::memFree(p); }
  tTextAttribute attributes[4];
};

tConnectionChannelExpert::tConnectionChannelExpert(nQVORB100::tObject* owner, nQVMEL200::iChannelExpert* next,
                                                   const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                   u32 accessoryProductID, const nQVTNR100::tBoardDescriptor* board,
                                                   tStatus2& status)
    : board_(board), accessoryProductID_(accessoryProductID) {
  initialize(name, owner, next, status);
  // Without a board, channel data or a pin table the flag stays 0, which rules out the 100-pin
  // translation.
  if (board && board->channels && board->channels->pinTable)
    hasChannel16_ = nQVTNRLP100::findEntryByKey(*board->channels->pinTable, 16) ? 1 : 0;
}

tConnectionChannelExpert::~tConnectionChannelExpert() { delete attributes_; }

// This overload passes even the four own IDs on, so their translated values come only from the
// lookup without an argument.
nQVMEL200::iAttribute* tConnectionChannelExpert::getAttribute(u32 id, u32 argument, tStatus2& status) {
  if (status.isFatal() || !next_) return nullptr;
  return next_->getAttribute(id, argument, status);
}

nQVMEL200::iAttribute* tConnectionChannelExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (id != kAccessoryNameID && id != kSignalPinID && id != kReferencePinID && id != kConnectorNameID)
    return next_ ? next_->getAttribute(id, status) : nullptr;
  if (!attributesBuilt_) {
    // The block is tested apart from the flag because it outlives a failed fill; the next lookup
    // then fills the same block again.
    if (!attributes_) buildConnectionAttributes(status);
    if (status.isFatal()) return nullptr;
    row_ = findAccessoryDescriptor(accessoryProductID_, board_, status);
    // Without a row, or for a row without connection information, the flag stays 0: the attributes
    // keep their initial values and the next lookup searches for the row again.
    if (row_ && row_->hasConnectionInfo == 1) {
      fillAccessoryName(status);
      fillPinAndConnector(status);
      fillReferencePin(status);
      if (status.isFatal()) return nullptr;
      attributesBuilt_ = 1;
    }
  }
  if (status.isFatal()) return nullptr;
  return own(id);
}

// The translated attributes are not written; the export holds what the next expert writes.
void tConnectionChannelExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isNotFatal() && next_) next_->exportUserDesiredValues(writer, status);
}

void tConnectionChannelExpert::buildConnectionAttributes(tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 built;
  auto* block = new tBlock(built);
  if (!block) return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  // The member takes the block before the values are initialized, so the destructor frees it even
  // if that step fails.
  attributes_ = block;
  auto* owner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner_);
  for (tTextAttribute& a : block->attributes) {
    a.setOwner(owner);
    a.initializeValues(tWideString(), built);
  }
  status.merge(built);
}

tConnectionChannelExpert::tTextAttribute* tConnectionChannelExpert::own(u32 id) const {
  if (!attributes_) return nullptr;
  for (tTextAttribute& a : attributes_->attributes)
    if (a.getID() == id) return &a;
  return nullptr;
}

const tWideString* tConnectionChannelExpert::nextValue(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVMEL200::iAttribute* attribute = next_ ? next_->getAttribute(id, status) : nullptr;
  auto* text = nQVORB100::castTo<tTextAttribute>(attribute);
  if (!text) {
    // An error from the lookup itself stays as it is; the wrong-class error is raised only when no
    // fatal one is there.
    if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
    return nullptr;
  }
  return &text->get(status);
}

// The 100-to-68-pin translation applies only if the board is of this family, its pin table has key
// 16 and the accessory has 68 pins. It reads row_, so the row must be found first.
bool tConnectionChannelExpert::isHundredPinCase() const {
  return board_ && board_->familyTag == nQVTNR100::kFamilyTagTN && row_ && row_->pinCount == 68 && hasChannel16_ == 1;
}

void tConnectionChannelExpert::fillAccessoryName(tStatus2& status) {
  const tWideString* name = nextValue(kAccessoryNameID, status);
  if (!name) return;
  // A name from the next expert wins; the row's model text stands in for an empty one.
  const tWideString value = !(*name == tWideString()) ? *name : tWideString(std::u16string_view(row_->model()));
  own(kAccessoryNameID)->setDefaultValue(value, status);
}

// Both source values are read before either is written, so if one is missing, neither attribute
// changes.
void tConnectionChannelExpert::fillPinAndConnector(tStatus2& status) {
  const tWideString* pin = nextValue(kSignalPinID, status);
  const tWideString* connector = nextValue(kConnectorNameID, status);
  if (!pin || !connector) return;
  if (isHundredPinCase()) {
    const i32 n = parse(*pin);
    // A pin outside the connector keeps the next expert's view.
    if (n < 0 || n > 100) {
      own(kSignalPinID)->setValue(*pin, status);
      own(kConnectorNameID)->setValue(*connector, status);
      return;
    }
    // The index is 0 to 100 here, which fits the 101 entries. Board pins 3 and 51 both give pin
    // 68, so the connector name set next is what tells them apart: "MFX-16" for 3, "EXTENDED I/O"
    // for 51.
    own(kSignalPinID)->setValue(numberText(kPin100To68Table[n]), status);
    own(kConnectorNameID)->setValue(tWideString(n < 20 ? u"MFX-16" : u"EXTENDED I/O"), status);
    return;
  }
  own(kSignalPinID)->setValue(*pin, status);
  own(kConnectorNameID)->setValue(*connector, status);
}

void tConnectionChannelExpert::fillReferencePin(tStatus2& status) {
  const tWideString* reference = nextValue(kReferencePinID, status);
  if (!reference) return;
  tTextAttribute* mine = own(kReferencePinID);
  // A reference that begins with this prefix, in any case, carries an index into the row's ground
  // pin map: "AIGND/2" gives map[2]. The test comes before the 100-pin case, so such a reference
  // never goes through that table.
  if (nQVTNR100::findCaseInsensitive(reference->data(), reference->size(), 0, u"AIGND/", 6) == 0) {
    const i32 n = parse(*reference, 6);
    const i32* map = row_->groundPinMap();
    // Outside the map, or without one, the next expert's view stays.
    if (!map || n < 0 || static_cast<u32>(n) >= row_->groundPinMapCount) {
      mine->setValue(*reference, status);
      return;
    }
    mine->setValue(numberText(map[n]), status);
    return;
  }
  // Any other reference is read as a plain board pin: 54 becomes 67, and a number outside 0 to 100
  // leaves the text as it was.
  if (isHundredPinCase()) {
    const i32 n = parse(*reference);
    mine->setValue(n < 0 || n > 100 ? *reference : numberText(kPin100To68Table[n]), status);
    return;
  }
  mine->setValue(*reference, status);
}
}  // namespace nQVTNX100
