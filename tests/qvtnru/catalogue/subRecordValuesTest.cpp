// Values of the sub-records that vary by board, checked against the row sets they are given for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/qvtnru/catalogue/catalogueTestRows.h"

using namespace nCatalogueTest;

namespace {
using tField = std::function<u32(const tBoardDescriptor&)>;

// `field` is `value` on the rows of `rowList` and `otherwise` on every other row of `domain`.
void expectByRows(const char* what, const tField& field, const char* domain, u32 value, const char* rowList,
                  u32 otherwise) {
  // The domain matters as much as the row list: the field is read only on rows of the domain,
  // which keeps an accessor from following a null pointer. A row in rowList but outside the domain
  // is ignored without a message.
  const auto in = rows(rowList);
  for (int r : rows(domain)) EXPECT_EQ(field(row(r)), in.count(r) ? value : otherwise) << what << " row " << r;
}

constexpr const char* kAll = "1-37";
// The rows that have an analog output record. On the others `ao` is null, so any check that reads
// through it must use this domain instead of kAll.
constexpr const char* kWithAO = "1-5,7,9-11,15-22,27-33,35-37";

// Computes mantissa times ten to the power of the exponent; at most one of the loops runs,
// depending on the sign. For example, mantissa 25 with exponent -1 gives 2.5. Repeated division
// can round, so exact comparison suits values such as the 10 and -10 used below.
double toDouble(const tExactValue& v) {
  double d = v.mantissa;
  for (int e = 0; e < v.exponent; ++e) d *= 10;
  for (int e = 0; e > v.exponent; --e) d /= 10;
  return d;
}
}  // namespace

TEST(SubRecordValues, BoardWords) {
  expectByRows("boardWord1", [](auto& b) { return b.boardWord1; }, kAll, 0, "1-5,23-26,34", 1);
  expectByRows("boardWord2", [](auto& b) { return b.boardWord2; }, kAll, 4, "1-4,6,7", 1);
  expectByRows("boardWord3", [](auto& b) { return b.boardWord3; }, kAll, 0, "1-4,6,7", 1);
  expectByRows("boardWord11", [](auto& b) { return b.boardWord11; }, kAll, 0, "1-4,6,7", 1);
  expectByRows("boardWord4", [](auto& b) { return b.boardWord4; }, kAll, 0, "23-26,34", 1);
  expectByRows("boardWord8", [](auto& b) { return b.boardWord8; }, kAll, 0, "23-26,34", 1);
  expectByRows("boardWord6", [](auto& b) { return b.boardWord6; }, kAll, 1, "1-4", 0);
  // The row list equals the domain, so every board must have 1 and the last argument is never
  // used.
  expectByRows("boardWord9", [](auto& b) { return b.boardWord9; }, kAll, 1, kAll, 1);
  // The rows with 0 are the three four-port boards, the same three that share a separate misc
  // record in sharedRecordsTest.cpp.
  expectByRows("misc third word", [](auto& b) { return b.miscDescriptor->singlePortGroup; }, kAll, 0, "4,10,27",
               1);
}

TEST(SubRecordValues, AnalogInputFlags) {
  expectByRows("flagF", [](auto& b) { return b.ai->flagF; }, kAll, 1, "6-22,27-33", 0);
  expectByRows("flagG", [](auto& b) { return b.ai->flagG; }, kAll, 0, "1-4,23-26,34", 1);
  expectByRows("DMA", [](auto& b) { return b.ai->transfers->dmaFlag; }, kAll, 0, "35-37", 1);
  // This flag and the sample width below change on the same rows, 1 to 4 and 34 to 37, where both
  // are 0.
  expectByRows("transfer flag default", [](auto& b) { return b.ai->transfers->onDemandTransferFlagDefault; }, kAll,
               0, "1-4,34-37", 1);
  expectByRows("unbuffered DMA width", [](auto& b) { return b.ai->transfers->unbufferedDMASampleWidth; }, kAll, 0,
               "1-4,34-37", 2);
  // Adds the flag up over all boards instead of naming rows, so it notices a change in the total
  // but not a flag moved from one board to another.
  u32 onDemandDMA = 0;
  for (const tBoardDescriptor* b : kBoardDescriptorTable) onDemandDMA += b->ai->transfers->onDemandDMAAllowed;
  EXPECT_EQ(onDemandDMA, 11u);
  expectByRows("FIFO stream word", [](auto& b) { return b.ai->fifo->stream->dmaAttribute6; }, kAll, 28,
               "1-4,34", 0);
}

TEST(SubRecordValues, AnalogOutput) {
  // Turns a pointer to a member into an accessor for expectByRows. The member pointer is captured
  // by value, because the returned lambda outlives this call. It reads through `ao` without a
  // check, hence the kWithAO domain in each use.
  auto ao = [](u32 tBoardAODescriptor::*field) { return [field](const tBoardDescriptor& b) { return b.ao->*field; }; };
  expectByRows("dacBits", ao(&tBoardAODescriptor::dacBits), kWithAO, 16, "1-4,7,11,16,17,21,28,29,31,36", 12);
  struct tRowValue {
    const char* rows;
    u32 value;
  };
  // Here a field has three values, too many for expectByRows, so each value comes with its rows.
  // The three sets together cover all rows of kWithAO; a new board with outputs must be added to
  // one of them.
  for (const tRowValue& f : {tRowValue{"5,20,30", 512}, {"11,17-19,21,28,29,31-33,37", 2048},
                             {"1-4,7,9,10,15,16,22,27,35,36", 0}})
    for (int r : rows(f.rows)) EXPECT_EQ(row(r).ao->aoFIFODepth, f.value) << r;
  expectByRows("unipolarFlag", ao(&tBoardAODescriptor::unipolarFlag), kWithAO, 1, "5,11,17-21,28-33", 0);
  expectByRows("aoWord6", ao(&tBoardAODescriptor::aoWord6), kWithAO, 1, "5,18-20,30,32,33,37", 0);
  expectByRows("externalReferenceFlag", ao(&tBoardAODescriptor::externalReferenceFlag), kWithAO, 1,
               "5,17-20,30-33,37", 0);
  expectByRows("consecutiveChannelsRequired", ao(&tBoardAODescriptor::consecutiveChannelsRequired), kWithAO, 0, "28",
               1);
  expectByRows("groundReferenceFlag", ao(&tBoardAODescriptor::groundReferenceFlag), kWithAO, 1,
               "5,9,10,15-20,27,30-33,35-37", 0);
  expectByRows("memoryMappedWriteCapable", ao(&tBoardAODescriptor::memoryMappedWriteCapable), kWithAO, 0,
               "1-4,35-37", 1);
  expectByRows("interruptTransferDefault", ao(&tBoardAODescriptor::interruptTransferDefault), kWithAO, 1,
               "1-4,7,9,10,15,16,22,27,35-37", 0);
  expectByRows("updateClockFlag", ao(&tBoardAODescriptor::updateClockFlag), kWithAO, 0, "1-4", 1);
  // An empty class name marks a board without this supervisor. The rows are the same as those
  // where memoryMappedWriteCapable is 0, so the two must be changed together.
  expectByRows("memory-mapped supervisor",
               [](auto& b) { return u32(*b.ao->supervisorClasses[kAOMemoryMappedSupervisor] == '\0'); }, kWithAO, 1,
               "1-4,35-37", 0);

  struct tPeriod {
    const char* rows;
    u32 minimum;
    u32 second;
  };
  // The two periods are equal except on rows 5, 18-20, 30, 32 and 33, where the second is 21
  // against a minimum of 20. These sets, too, cover every row with analog output.
  for (const tPeriod& p : {tPeriod{"1-4", 66666, 66666}, {"5,18-20,30,32,33", 20, 21}, {"37", 23, 23},
                           {"17,31", 60, 60}, {"11,21,28,29", 200, 200}, {"22", 1000, 1000},
                           {"7,9,10,15,16,27,35,36", 2000, 2000}})
    for (int r : rows(p.rows)) {
      EXPECT_EQ(row(r).ao->minimumUpdatePeriod, p.minimum) << r;
      EXPECT_EQ(row(r).ao->updatePeriod2, p.second) << r;
    }
  for (const tRowValue& w : {tRowValue{"5,9,10,18-20,27,30,32,33,35,37", 27000}, {"15", 33372}, {"16", 44496},
                           {"17", 36000}, {"31", 72000}, {"36", 1584}, {"1-4,7,11,21,22,28,29", 0}})
    for (int r : rows(w.rows)) EXPECT_EQ(row(r).ao->aoWord11, w.value) << r;

  // Two records are shared here by boards of different families: row 36 uses that of row 1, and
  // row 37 that of row 11.
  EXPECT_EQ(row(1).ao->aoRecord, row(36).ao->aoRecord);
  EXPECT_EQ(row(11).ao->aoRecord, row(37).ao->aoRecord);
  EXPECT_NE(row(1).ao->aoRecord, row(11).ao->aoRecord);

  // One example for each side of externalReferenceFlag. Row 17 has it set and must have a
  // reference terminal, limits of 11 and -11 and a source list that ends with null. Row 7 has it
  // clear and must have null pointers in these places.
  const tBoardAODescriptor& pci7432 = *row(17).ao;
  EXPECT_EQ(pci7432.unipolarHigh, 10.0);
  EXPECT_EQ(pci7432.externalReferenceHigh, 11.0);
  EXPECT_EQ(pci7432.externalReferenceLow, -11.0);
  ASSERT_NE(pci7432.externalReferenceTerminal, nullptr);
  EXPECT_STREQ(pci7432.externalReferenceTerminal->name, "EXTREF");
  EXPECT_STREQ(pci7432.referenceSourceNames[0], "EXTREF");
  EXPECT_EQ(pci7432.referenceSourceNames[1], nullptr);
  const tBoardAODescriptor& pci7524 = *row(7).ao;
  EXPECT_EQ(pci7524.unipolarHigh, 0.0);
  EXPECT_EQ(pci7524.externalReferenceTerminal, nullptr);
  EXPECT_EQ(pci7524.referenceSourceNames, nullptr);
  EXPECT_EQ(pci7524.rangeMagnitudeCount, 1u);
  EXPECT_EQ(pci7524.rangeMagnitudes[0], 10.0);
  EXPECT_EQ(pci7524.rangeOffsets[0], 0.0);
}

TEST(SubRecordValues, CalibrationAndInterface) {
  expectByRows("temperatureSensorKind", [](auto& b) { return b.calibration->temperatureSensorKind; }, kAll, 0,
               "1-4,6,7,22,34", 2);
  // These values are the same on all boards, even though the calibration and EEPROM records that
  // hold them are several separate objects.
  for (const tBoardDescriptor* b : kBoardDescriptorTable) {
    const tBoardCalibrationDescriptor& c = *b->calibration;
    EXPECT_STREQ(c.aiCalibrationDataRetrieverClass, "nQVTNX100::tDummyAICalibrationDataRetriever");
    EXPECT_STREQ(c.aoCalibrationDataRetrieverClass, "nQVTNX100::tDummyAOCalibrationDataRetriever");
    EXPECT_STREQ(c.calibrationManagerClass, "nQVTNR100::tTarnSeriesCalibrationManager");
    EXPECT_EQ(c.calibrationManagerCode, 15853u);
    EXPECT_EQ(c.calibrationDescriptorWord, 12u);
    EXPECT_EQ(c.referenceRange->pair->upper, 9.998);
    EXPECT_EQ(c.referenceRange->pair->lower, 6.0);
    EXPECT_STREQ(b->eeprom->supervisorClass, "DummyEEPROMSupervisor");
    EXPECT_STREQ(b->eeprom->runtimeManagerClass, "nQVTNR100::tMFXEEPROMRuntimeManager");
  }
  struct tRowValue {
    const char* rows;
    u32 value;
  };
  for (const tRowValue& d : {tRowValue{"5,11-13,17-22,28-33", 3}, {"1-4,6-10,14-16,23-27,34", 1}, {"35-37", 0}})
    for (int r : rows(d.rows)) EXPECT_EQ(row(r).interface->dmaChannelCount, d.value) << r;
  // The count is stored twice in the interface record, and both copies must agree on every board,
  // including the three with zero DMA channels.
  for (const tBoardDescriptor* b : kBoardDescriptorTable)
    EXPECT_EQ(b->interface->reportedCount, b->interface->dmaChannelCount);
  // The field is a pointer to a word, read here only for rows 35 to 37, and each of these boards
  // has its own value.
  EXPECT_EQ(*row(35).interface->slotCardWord, 4298u);
  EXPECT_EQ(*row(36).interface->slotCardWord, 40958u);
  EXPECT_EQ(*row(37).interface->slotCardWord, 23752u);
  expectByRows("interface record", [](auto& b) { return u32(b.interface->record != nullptr); }, kAll, 0,
               "1-4,34-37", 1);
}

TEST(SubRecordValues, AuxiliaryAndTimebase) {
  // The rows with a null second value are exactly those without an analog output record.
  expectByRows("second auxiliary", [](auto& b) { return u32(b.auxiliary->second != nullptr); }, kAll, 0,
               "6,8,12-14,23-26,34", 1);
  expectByRows("digital third word", [](auto& b) { return b.auxiliary->digital->thirdWord; }, kAll, 0, "1-4,6,7",
               1);
  // Row 17 is a board with outputs, so `second` may be followed below; on a row from the list
  // above it would be null.
  const tBoardAuxiliaryDescriptor& aux = *row(17).auxiliary;
  EXPECT_EQ(aux.first->rates[0], 1000.0);
  EXPECT_EQ(aux.first->rates[1], 0.0);
  EXPECT_EQ(aux.first->auxiliaryValue, 500.0);
  EXPECT_EQ(*aux.second, 900.0);
  EXPECT_EQ(*aux.third, 900.0);

  // Row 1 can stand for all boards, because sharedRecordsTest.cpp requires a single timebase
  // record for the whole table.
  const tBoardTimebaseDescriptor& tb = *row(1).timebase;
  EXPECT_EQ(tb.masterTimebaseRate, 20e6);
  EXPECT_EQ(tb.divisors[0], 1u);
  // The divisor applies to the master rate: 20 MHz / 200 = 100 kHz, which agrees with the name
  // `100kHzTimebase` at the same index. The divisor after it is 0 and the name after it is null.
  EXPECT_EQ(tb.divisors[1], 200u);
  EXPECT_EQ(tb.divisors[2], 0u);
  EXPECT_EQ(std::u16string(tb.internalNames[0]), u"MasterTimebase");
  EXPECT_EQ(std::u16string(tb.internalNames[1]), u"MasterTimebaseDiv200");
  EXPECT_EQ(tb.internalNames[2], nullptr);
  EXPECT_EQ(std::u16string(tb.sourceNames[1]), u"100kHzTimebase");
  EXPECT_EQ(tb.has20MHzTimebase, 1u);
  EXPECT_EQ(tb.hasReferenceClock, 0u);
  EXPECT_STREQ(tb.subExpert->className, "nQVTNX100::tMasterTimebaseSubExpert");
}

TEST(SubRecordValues, InputRangesAndGains) {
  struct tRanges {
    const char* rows;
    u32 count;
  };
  // The counts come from walking each range list up to its null pointer. The four row sets cover
  // all 37 boards, so each range list is counted.
  for (const tRanges& e : {tRanges{"1-4,6-10,14-16,23-27,34-36", 4}, {"5,17-20,30-33,37", 15},
                           {"11-13,21,28,29", 14}, {"22", 8}})
    for (int r : rows(e.rows)) {
      const tAIFrontEndIntervalSet& set = *row(r).ai->converter->frontEnd->intervals;
      u32 n = 0;
      while (set.ranges[n]) ++n;
      EXPECT_EQ(n, e.count) << r;
      EXPECT_EQ(set.rules, nullptr);
    }
  for (const tBoardDescriptor* b : kBoardDescriptorTable) {
    const tBoardAIFrontEndDescriptor& fe = *b->ai->converter->frontEnd;
    EXPECT_EQ(toDouble(fe.defaultInputRange->low), -10.0);
    EXPECT_EQ(toDouble(fe.defaultInputRange->high), 10.0);
    // Compares addresses, so the default must be the first entry of the board's own list and not a
    // separate range with equal limits.
    EXPECT_EQ(fe.defaultInputRange, fe.intervals->ranges[0]) << "the default range is one of the board's";
    // Row 34 lists only 8 analog inputs but still expects 16 here, since each of them uses two
    // input codes, n and n + 8.
    EXPECT_EQ(fe.multiplexer->singleEndedChannels, listLength(b->channels->aiChannels) == 64 ? 64u : 16u);
    EXPECT_EQ(fe.multiplexer->scanListDepth, 512u);
    // Gain entries ascend and name ranges of the board.
    u16 last = 0;
    // The table ends at the entry whose range is null. Equal neighbouring gain indexes are
    // allowed, so several ranges can stand under one gain; only a falling index fails.
    for (const tAIGainRange* g = fe.intervals->gainRanges; g->range; ++g) {
      EXPECT_GE(g->gainIndex, last);
      last = g->gainIndex;
      bool found = false;
      // Looks for the same range object, not for equal limits: a gain entry must point into the
      // board's own range list.
      for (u32 i = 0; fe.intervals->ranges[i]; ++i) found |= fe.intervals->ranges[i] == g->range;
      EXPECT_TRUE(found) << b->modelName;
    }
  }
  // The offset steps of every calibrator measure at gain 100 on a bipolar range.
  for (const tBoardDescriptor* b : kBoardDescriptorTable) {
    // At least one entry with gain index 7 must have a range that goes below zero. The sign of the
    // mantissa is enough to tell, because the power of ten can't change it.
    bool bipolar100 = false;
    for (const tAIGainRange* g = b->ai->converter->frontEnd->intervals->gainRanges; g->range; ++g)
      bipolar100 |= g->gainIndex == 7 && g->range->low.mantissa < 0;
    EXPECT_TRUE(bipolar100) << b->modelName;
  }
}
