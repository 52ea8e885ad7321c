#pragma once
// The channel expert of a connection: where a channel's signal lands on the accessory the board is
// cabled to (8650 the accessory, 8654 the signal's pin, 8655 the reference's pin, 8853 the
// connector), from the next expert's view of the board, translated for the accessory.
#include "framework/mel/tAttribute.h"
#include "qvtnru/accessories/kAccessoryDescriptorTable.h"
#include "qvtnru/experts/tChannelExpert.h"

namespace nQVTNX100 {
// Per pin of a board's 100-pin connector (0 to 100), the pin of the 68-pin connector that carries
// the same signal; -1 for none. Pins 1 to 19 lie on "MFX-16", the others on "EXTENDED I/O".
inline constexpr i32 kPin100To68Table[101] = {
    -1, -1, -1, 68, 34, 33, 66, 65, 31, 30, 63, 28, 61, 60, 26, 25, 58, 57, 23, 62,  // 0-19
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 20-39
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 68, 34, 33, 67, 32, 66, 65, 31, 30,  // 40-59
    64, 29, 63, 62, 28, 27, 61, 26, 60, 59, 25, 24, 58, 23, 57, 56, -1, 55, 21, 20,  // 60-79
    54, 19, 53, 52, 18, 17, 51, 16, 50, 49, 15, 14, 48, 13, 47, 46, 12, 11, 45, 10,  // 80-99
    44};

class tConnectionChannelExpert final : public tChannelExpert {
 public:
  static constexpr u32 kAccessoryNameID = 8650;
  static constexpr u32 kSignalPinID = 8654;
  static constexpr u32 kReferencePinID = 8655;
  static constexpr u32 kConnectorNameID = 8853;

  tConnectionChannelExpert(nQVORB100::tObject* owner, nQVMEL200::iChannelExpert* next,
                           const nQVTVXS100::tCaseInsensitiveBasicString& name, u32 accessoryProductID,
                           const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status);
  ~tConnectionChannelExpert() override;

  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, nQVMDBG100::tStatus2&) override { return nullptr; }

  const tAccessoryDescriptor* accessoryRow() const { return row_; }
  u32 hasChannel16() const { return hasChannel16_; }
  u32 attributesBuilt() const { return attributesBuilt_; }

 private:
  using tTextAttribute = nQVMEL200::tAttribute<nQVMEL200::tWideString>;
  struct tBlock;

  void buildConnectionAttributes(nQVMDBG100::tStatus2& status);
  // The next expert's wide-string attribute of `id`, its retrieval strategy run; -89000 when it has
  // none of that type.
  const nQVMEL200::tWideString* nextValue(u32 id, nQVMDBG100::tStatus2& status);
  bool isHundredPinCase() const;
  void fillAccessoryName(nQVMDBG100::tStatus2& status);
  void fillPinAndConnector(nQVMDBG100::tStatus2& status);
  void fillReferencePin(nQVMDBG100::tStatus2& status);
  tTextAttribute* own(u32 id) const;

  const tAccessoryDescriptor* row_ = nullptr;
  const nQVTNR100::tBoardDescriptor* board_;
  u32 accessoryProductID_;
  u32 hasChannel16_ = 0;
  u32 attributesBuilt_ = 0;
  tBlock* attributes_ = nullptr;
};
}  // namespace nQVTNX100
