// The seeds of eepromFuzz: the emulator's factory images of each board, and variants of them: the
// old layout with its calibration date, the marker bytes of a pending external calibration, and a
// password and text record.
#include "emulator/tEEPROMImage.h"
#include "tests/fuzz/eepromFuzz.h"
#include "tests/fuzz/fuzzSeeds.h"

void nFuzz::writeEEPROMSeeds(const std::string& directory) {
  tSeedWriter seeds(directory, "eepromFuzz");
  for (u8 b = 0; b < kEEPROMBoardCount; ++b) {
    const nTarnEmu::tEEPROMContents factory = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(kEEPROMBoards[b]));
    const std::string name = std::to_string(b) + "-";
    seeds.write(name + "factory", eepromInput(b, u"", nTarnEmu::buildEEPROMImage(factory)));
    nTarnEmu::tEEPROMContents old = factory;
    old.layoutLevel = 10;
    seeds.write(name + "old-layout", eepromInput(b, u"", nTarnEmu::buildEEPROMImage(old)));
    nTarnEmu::tEEPROMContents pending = factory;
    pending.bytes = {{370, 'e'}, {371, 'b'}};
    pending.caldacs.fill(200);
    seeds.write(name + "pending-external", eepromInput(b, u"", nTarnEmu::buildEEPROMImage(pending)));
    nTarnEmu::tEEPROMContents locked = factory;
    locked.password = {u'k', u'e', u'y', 0, 0};
    locked.text = {u'b', u'e', u'n', u'c', u'h'};
    seeds.write(name + "password", eepromInput(b, u"key", nTarnEmu::buildEEPROMImage(locked)));
  }
}
