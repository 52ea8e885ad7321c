// The connection channel expert: the accessory name, signal and reference pins and connector of a
// channel, from the next expert's view of the board, for 68-pin accessories on 68- and 100-pin
// boards, and for an accessory without connection information.
#include "qvtnru/accessories/tConnectionChannelExpert.h"

#include <gtest/gtest.h>

#include <string>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/helpers/reportText.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::tWideString;
using nQVTNX100::tConnectionChannelExpert;
using tText = nQVMEL200::tAttribute<tWideString>;

// The first three are passed to the expert as its accessory argument. The two board numbers go
// through board() and reach it as a descriptor pointer.
constexpr u32 kHPB68 = 0x044A;
constexpr u32 kTKX68 = 0x0492;
constexpr u32 kBNC5420 = 0x04E7;
constexpr u32 kPCI7432T = 0x18B0;  // 68-pin connector
constexpr u32 kPCI7351T = 0x1350;  // 100-pin connector

// The board's own view of the four IDs, and a count of the lookups that reached it.
class tBoardView : public nQVTNX100::tChannelExpert {
 public:
  // Argument order follows the IDs in values: 8650, 8654, 8655, 8853. Lookups hand out pointers
  // into this object, so it has to outlive their use.
  tBoardView(const char16_t* name, const char16_t* signal, const char16_t* reference, const char16_t* connector) {
    tStatus2 status;
    values[0].initializeValues(tWideString(name), status);
    values[1].initializeValues(tWideString(signal), status);
    values[2].initializeValues(tWideString(reference), status);
    values[3].initializeValues(tWideString(connector), status);
  }
  // Drops the argument and goes through the virtual two-argument form, so a subclass that
  // overrides that form changes both kinds of lookup.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32, tStatus2& status) override { return getAttribute(id, status); }
  // Counts before searching, so a lookup that finds nothing still shows, and a count of 0 proves
  // that nobody asked.
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2&) override {
    ++lookups;
    for (auto& v : values)
      if (v.getID() == id) return &v;
    return id == 1 ? &other : nullptr;
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) override {
    writer.writeU32(999, status);
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }

  tText values[4] = {tText(8650), tText(8654), tText(8655), tText(8853)};
  nQVMEL200::tAttribute<u32> other{1};
  u32 lookups = 0;
};

std::string text(nQVMEL200::iAttribute* attribute) {
  auto* t = nQVORB100::castTo<tText>(attribute);
  if (!t) return "<none>";
  tStatus2 status;
  return nQVTest::narrow(t->get(status));
}

const nQVTNR100::tBoardDescriptor* board(u32 product) {
  tStatus2 status;
  return nQVTNR100::findBoard(product, status);
}
}  // namespace

TEST(ConnectionChannelExpert, TranslatesTheBoardsViewForTheAccessory) {
  // The board's name wins and the accessory's fills in only when it is empty. On the 68-pin board
  // signal 68 stays and AIGND/1 becomes pin 67. On the 100-pin board pins are renumbered, 52 to 34
  // and 66 to 61, and the connector text depends on the signal pin: 5 gives MFX-16, 52 gives
  // EXTENDED I/O. A pin that cannot be mapped, such as 140 or AIGND/500, comes through as the
  // board wrote it.
  struct tCase {
    const char* what;
    u32 board, accessory;
    const char16_t *name, *signal, *reference, *connector;
    std::string expected[4];  // 8650, 8654, 8655, 8853
  } cases[] = {
      {"HPB-68 on a 68-pin board", kPCI7432T, kHPB68, u"", u"68", u"AIGND/1", u"", {"HPB-68", "68", "67", ""}},
      {"a name the board already gives stays", kPCI7432T, kHPB68, u"SomeBlock", u"3", u"34", u"X",
       {"SomeBlock", "3", "34", "X"}},
      {"HPB-68 on a 100-pin board, pin 52", kPCI7351T, kHPB68, u"", u"52", u"66", u"",
       {"HPB-68", "34", "61", "EXTENDED I/O"}},
      {"pin 5", kPCI7351T, kHPB68, u"", u"5", u"66", u"", {"HPB-68", "33", "61", "MFX-16"}},
      {"pin 20 has none", kPCI7351T, kHPB68, u"", u"20", u"66", u"", {"HPB-68", "-1", "61", "EXTENDED I/O"}},
      {"TKX-68 on a 100-pin board, AIGND/40", kPCI7351T, kTKX68, u"", u"52", u"AIGND/40", u"",
       {"TKX-68", "34", "22", "EXTENDED I/O"}},
      {"beyond the ground-pin map: the board's view", kPCI7432T, kHPB68, u"", u"68", u"AIGND/500", u"",
       {"HPB-68", "68", "AIGND/500", ""}},
      {"beyond the 100-pin connector: the board's view", kPCI7351T, kHPB68, u"", u"140", u"150", u"C",
       {"HPB-68", "140", "150", "C"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tBoardView next(c.name, c.signal, c.reference, c.connector);
    tStatus2 status;
    tConnectionChannelExpert expert(nullptr, &next, nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai0"), c.accessory,
                                    board(c.board), status);
    ASSERT_EQ(status.getCode(), 0);
    const u32 ids[] = {8650, 8654, 8655, 8853};
    // The first lookup builds the attributes and the other three reuse them. attributesBuilt()
    // reads 1 after four lookups, so it is not a count of attributes.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(text(expert.getAttribute(ids[i], status)), c.expected[i]) << ids[i];
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(expert.attributesBuilt(), 1u);
  }
}

TEST(ConnectionChannelExpert, WithoutConnectionInformationTheAttributesStayEmptyAndTheRowIsAskedAgain) {
  tBoardView next(u"Board", u"3", u"34", u"X");
  tStatus2 status;
  tConnectionChannelExpert expert(nullptr, &next, nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai0"), kBNC5420,
                                  board(kPCI7432T), status);
  // The caller gets a text attribute with nothing in it, not null, although the next expert holds
  // "Board" and "3". Since attributesBuilt() stays 0, the second lookup takes the same path as the
  // first.
  EXPECT_EQ(text(expert.getAttribute(8650, status)), "");
  EXPECT_EQ(text(expert.getAttribute(8654, status)), "");
  EXPECT_EQ(expert.attributesBuilt(), 0u);
  ASSERT_NE(expert.accessoryRow(), nullptr);
  EXPECT_EQ(expert.accessoryRow()->hasConnectionInfo, 0u);
  EXPECT_EQ(next.lookups, 0u) << "nothing read from the next expert";
  EXPECT_EQ(status.getCode(), 0);
}

TEST(ConnectionChannelExpert, OtherLookupsAndExportGoToTheNextExpert) {
  tBoardView next(u"", u"3", u"34", u"X");
  tStatus2 status;
  tConnectionChannelExpert expert(nullptr, &next, nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai0"), kHPB68,
                                  board(kPCI7432T), status);
  // ID 1 is not one of the four translated IDs. Comparing addresses shows that the next expert's
  // own attribute comes back through both overloads, not a copy.
  EXPECT_EQ(expert.getAttribute(1, status), &next.other);
  EXPECT_EQ(expert.getAttribute(1, 7, status), &next.other);
  EXPECT_EQ(expert.getInterface(nQVMEL200::iChannelExpert::staticGetClass(), status), nullptr);
  struct tWriter : nQVORB100::iObjectWriter {
    void writeI8(i8, tStatus2&) override {}
    void writeU8(u8, tStatus2&) override {}
    void writeI16(i16, tStatus2&) override {}
    void writeU16(u16, tStatus2&) override {}
    void writeI32(i32, tStatus2&) override {}
    void writeU32(u32 v, tStatus2&) override { values.push_back(v); }
    void write64(u64, tStatus2&) override {}
    void writeF64(f64, tStatus2&) override {}
    std::vector<u32> values;
  } writer;
  // Builds the four attributes first, so that the export below would have something of its own to
  // write if it tried.
  expert.getAttribute(8650, status);
  expert.exportUserDesiredValues(writer, status);
  EXPECT_EQ(writer.values, std::vector<u32>{999}) << "its own four attributes are not exported";

  tStatus2 failed;
  failed.setCode(-1);
  // The attributes already exist at this point, yet an error on entry still gives null.
  EXPECT_EQ(expert.getAttribute(8650, failed), nullptr);
  tConnectionChannelExpert alone(nullptr, nullptr, nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai0"), kHPB68,
                                 board(kPCI7432T), status);
  // With no next expert to ask, an ID outside the four gives null and leaves the expert usable.
  EXPECT_EQ(alone.getAttribute(1, status), nullptr);
}

TEST(ConnectionChannelExpert, ANextExpertWithoutTheBoardsViewIsTheWrongClass) {
  // Answers 8654 with a u32 attribute where the expert needs text. The test asks for 8650, which
  // this class does supply correctly, and still gets null and -89000: the four are read together,
  // so one of the wrong class fails them all and nothing is marked as built.
  class tNoView : public tBoardView {
   public:
    tNoView() : tBoardView(u"", u"", u"", u"") {}
    nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
      return id == 8654 ? &other : tBoardView::getAttribute(id, status);
    }
  } next;
  tStatus2 status;
  tConnectionChannelExpert expert(nullptr, &next, nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ai0"), kHPB68,
                                  board(kPCI7432T), status);
  EXPECT_EQ(expert.getAttribute(8650, status), nullptr);
  EXPECT_EQ(status.getCode(), -89000);
  EXPECT_EQ(expert.attributesBuilt(), 0u);
}

TEST(ConnectionChannelExpert, KnowsAHundredPinBoardByItsSixteenthChannel) {
  tStatus2 status;
  // No next expert is needed here, because hasChannel16() is answered from the board descriptor
  // alone.
  tConnectionChannelExpert on68(nullptr, nullptr, nQVTVXS100::tCaseInsensitiveBasicString(u"a"), kHPB68,
                                board(kPCI7432T), status);
  tConnectionChannelExpert on100(nullptr, nullptr, nQVTVXS100::tCaseInsensitiveBasicString(u"a"), kHPB68,
                                 board(kPCI7351T), status);
  EXPECT_EQ(on68.hasChannel16(), 0u);
  EXPECT_EQ(on100.hasChannel16(), 1u);
  // The table is indexed by the pin number itself, without subtracting one, so index 100 is valid.
  // An entry of -1 means the pin has no counterpart, which is how pin 20 above ends up as the text
  // "-1".
  EXPECT_EQ(nQVTNX100::kPin100To68Table[3], 68);
  EXPECT_EQ(nQVTNX100::kPin100To68Table[76], -1);
  EXPECT_EQ(nQVTNX100::kPin100To68Table[100], 44);
}
