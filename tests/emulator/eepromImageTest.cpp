// The emulated EEPROM: factory images on the supervisor's layout, and a file that survives a
// restart and a write stopped before its rename.
#include "emulator/tEEPROMImage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"

using namespace nTarnEmu;
using nQVMDBG100::tStatus2;
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;

namespace {
// Each test works in a directory named after the process, so runs side by side do not share files.
// Tests of one run use the same path one after another, and TearDown removes it so that a test
// starts without the files of the one before.
class EEPROMImageFile : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "eeprom-" + std::to_string(getpid());
    ::mkdir(dir.c_str(), 0700);
    path = tEEPROMImage::pathFor(dir, 0x2890, 3);
  }
  void TearDown() override {
    // The overload that takes an error code does not throw when the removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  // Each call goes to the same path, so dropping an image and calling again stands for a restart.
  // The contents matter only while no file is there.
  std::unique_ptr<tEEPROMImage> open(const tEEPROMContents& contents = {}) {
    std::string error;
    auto image = tEEPROMImage::open(path, contents, error);
    EXPECT_NE(image, nullptr) << error;
    return image;
  }
  std::string dir, path;
};

// Reads a little-endian field: the bytes 0x80, 0x00 at width 2 give 128. The cast comes before the
// shift because a width of 8 shifts by up to 56, more than an int holds. The caller keeps address
// + width inside the image.
u64 at(const std::vector<u8>& b, u32 address, u32 width) {
  u64 v = 0;
  for (u32 i = 0; i < width; ++i) v |= static_cast<u64>(b[address + i]) << (8 * i);
  return v;
}
}  // namespace

TEST(EEPROMContents, FactoryImageOfEachLayout) {
  tEEPROMContents c = tEEPROMContents::forBoard(*findBoardModel(0x2A70));  // 12-bit ADC
  c.referenceVolts = 5.01;
  // Pairs of address and value, expected in the image exactly as given.
  c.bytes = {{370, 'e'}, {371, 'b'}};
  const auto fresh = buildEEPROMImage(c);
  ASSERT_EQ(fresh.size(), tLayout::kSize);
  EXPECT_EQ(at(fresh, tLayout::infoField(7), 4), 11u);
  EXPECT_EQ(at(fresh, tLayout::infoField(13), 4), 12u);
  EXPECT_EQ(at(fresh, tLayout::infoField(40), 4), 153u);
  // The constant is signed and the field is read back unsigned, so the cast brings both to the
  // same 16 bits.
  EXPECT_EQ(at(fresh, tLayout::workingConstant(9), 2), static_cast<u16>(referenceConstant(5.01, tReferenceEncoding::k12Bit)));
  EXPECT_EQ(at(fresh, tLayout::externalConstant(55), 2), 128u);
  // That is 992563200 seconds of Unix time plus the 2082844800 between the 1904 and 1970 epochs.
  // The sum is above 2^31, so a signed 32-bit reading would turn negative.
  EXPECT_EQ(at(fresh, tLayout::kExternalCalibrationTime, 8), 3075408000u);  // 2001-06-15 00:00 UTC, 1904 epoch
  EXPECT_EQ(fresh[370], 'e');
  EXPECT_EQ(fresh[371], 'b');

  // Only the level changes, so each difference below comes from the layout: the constants sit at
  // other places, and field 40 and the external calibration time, both filled at level 11, read
  // zero.
  c.layoutLevel = 10;
  const auto old = buildEEPROMImage(c);
  EXPECT_EQ(at(old, tLayout::infoField(7), 4), 10u);
  EXPECT_EQ(at(old, tLayout::infoField(3), 4), 2001u);
  EXPECT_EQ(at(old, tLayout::workingConstant(10), 2), 25u);
  EXPECT_EQ(at(old, tLayout::externalConstant(20), 2), 0xFFFFu);
  EXPECT_EQ(at(old, tLayout::infoField(40), 4), 0u);
  EXPECT_EQ(at(old, tLayout::kExternalCalibrationTime, 8), 0u);
}

TEST(EEPROMContents, ReferenceConstantInTheEncodingOfEachFamily) {
  struct tCase {
    u32 productID;
    tReferenceEncoding encoding;
    f64 volts;
    i16 constant;
  };
  // The expected constants fit the distance from 5 V times a scale for each encoding, cut toward
  // zero: 0.001 V * 2^24 / 10 = 1677.7 gives 1677 for k16Bit, and -0.01 V * 2^19 / 10 = -524.3
  // gives -524 for k12Bit. At 6 V the product would be about 1.68 million, so the constant stops
  // at 32767, the top of an i16.
  for (tCase c : {tCase{0x2890, tReferenceEncoding::k16Bit, 5.0, 0}, tCase{0x18B0, tReferenceEncoding::k16Bit, 5.001, 1677},
                  tCase{0x1330, tReferenceEncoding::k756x, 5.001, 838}, tCase{0x2A80, tReferenceEncoding::k12Bit, 4.99, -524},
                  tCase{0x1180, tReferenceEncoding::kT2, 5.002, 209}, tCase{0x28B0, tReferenceEncoding::k16Bit, 6.0, 32767}}) {
    EXPECT_EQ(referenceEncodingOf(c.productID), c.encoding) << c.productID;
    EXPECT_EQ(referenceConstant(c.volts, c.encoding), c.constant) << c.productID;
  }
}

TEST_F(EEPROMImageFile, ContentsSurviveARestartInAFileOnlyItsOwnerReads) {
  tStatus2 status;
  {
    // The block destroys this image before the file is looked at, so the second open can get the
    // byte only from the disk.
    auto image = open();
    const u8 value = 0x5C;
    image->write(382, &value, 1, status);
  }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type, which st_mode carries above the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // One that others could read is made private again.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  tEEPROMContents other;
  other.layoutLevel = 3;  // an existing file is loaded, not rebuilt
  auto again = open(other);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(again->contents()[382], 0x5C);
  // Field 7 holds the layout level: 3 here would mean the image had been rebuilt from the contents
  // passed in.
  EXPECT_EQ(again->infoField(7), 11u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(EEPROMImageFile, WriteStoppedBeforeTheRenameLeavesTheOldImage) {
  auto image = open();
  const std::vector<u8> before = image->contents();
  image->setWriteFault(tEEPROMImage::tWriteFault::kStopBeforeRename);
  tStatus2 status;
  const u8 value = 0x99;
  image->write(100, &value, 1, status);
  EXPECT_EQ(status.getCode(), kStatusEEPROMWriteFailed);
  // The image in memory must go back with the file. If it kept 0x99, reads before and after a
  // restart would disagree.
  EXPECT_EQ(image->contents(), before);
  image.reset();

  auto restarted = open();
  EXPECT_EQ(restarted->contents(), before);
  // The stray temporary file does not stop the next write.
  tStatus2 next;
  restarted->write(100, &value, 1, next);
  EXPECT_EQ(next.getCode(), 0);
  // A second image is opened while the first still lives, so this byte comes from the file and not
  // from the writer's memory.
  EXPECT_EQ(open()->contents()[100], 0x99);
}

TEST_F(EEPROMImageFile, AFileThatIsNoImageIsNotOverwritten) {
  { std::ofstream(path) << "not an image"; }
  std::string error;
  EXPECT_EQ(tEEPROMImage::open(path, {}, error), nullptr);
  EXPECT_NE(error.find("not an EEPROM image"), std::string::npos);
  // Reading the text back shows that the refusal neither truncated the file nor put a factory
  // image in its place.
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "not an image");
}

// A file of the whole size whose contents lost one byte passes every check but the CRC's: it is
// refused and left as it is, at the first byte of the contents, in the middle and at the last.
TEST_F(EEPROMImageFile, AWholeSizeImageWithOneByteChangedIsRefusedAndKept) {
  // Opening creates a factory file, and the reset closes it before its bytes are copied.
  open().reset();
  std::vector<char> good;
  {
    std::ifstream in(path, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The file is longer than the contents, which take its last kSize bytes. The offsets below
  // therefore count back from the end: size - kSize is the first byte of the contents and size - 1
  // the last.
  ASSERT_GT(good.size(), tLayout::kSize);
  for (const std::size_t at : {good.size() - tLayout::kSize, good.size() - tLayout::kSize / 2, good.size() - 1}) {
    SCOPED_TRACE(at);
    std::vector<char> bad = good;
    // Flipping one bit changes the byte whatever it held, where storing a fixed value could match
    // it.
    bad[at] = static_cast<char>(bad[at] ^ 0x01);
    { std::ofstream(path, std::ios::binary | std::ios::trunc).write(bad.data(), static_cast<std::streamsize>(bad.size())); }
    std::string error;
    EXPECT_EQ(tEEPROMImage::open(path, {}, error), nullptr);
    EXPECT_NE(error.find("not an EEPROM image"), std::string::npos) << error;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(in), {}), bad);
  }
  { std::ofstream(path, std::ios::binary | std::ios::trunc).write(good.data(), static_cast<std::streamsize>(good.size())); }
  // With the good bytes back the file opens, so the refusals above came from the changed byte
  // alone.
  EXPECT_NE(open(), nullptr);
}

TEST_F(EEPROMImageFile, PlantedFilesAreNeitherFollowedNorWaitedOn) {
  const std::string victim = dir + "/victim";
  const auto victimText = [&] {
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    return text;
  };
  { std::ofstream(victim) << "victim"; }
  // A link where a temporary file of the image might be made: the image is written, the victim not.
  ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
  {
    auto image = open();
    ASSERT_NE(image, nullptr);
    tStatus2 status;
    const u8 value = 0x42;
    image->write(200, &value, 1, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  EXPECT_EQ(victimText(), "victim");
  struct stat st {};
  // lstat describes the name itself; stat would follow a link and report the regular file behind
  // it.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  // At the image's own name, anything but a regular file is refused at once.
  struct tCase {
    const char* what;
    // One signature serves all the cases, and a lambda without captures converts to it. Only the
    // link uses the victim.
    int (*plant)(const char* path, const char* victim);
    const char* reason;
  };
  const tCase cases[] = {
      {"a link", [](const char* p, const char* v) { return ::symlink(v, p); },
       " is a link; an EEPROM image must be a regular file"},
      {"a FIFO", [](const char* p, const char*) { return ::mkfifo(p, 0600); }, " is not a regular file"},
      {"a directory", [](const char* p, const char*) { return ::mkdir(p, 0700); }, " is not a regular file"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the image or the object planted by the case before. On a link this removes the link
    // and not its target, and it also takes an empty directory.
    std::filesystem::remove(path);
    ASSERT_EQ(c.plant(path.c_str(), victim.c_str()), 0);
    std::string error;
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so an open that
    // waited would hang the test.
    EXPECT_EQ(tEEPROMImage::open(path, {}, error), nullptr);
    EXPECT_EQ(error, path + c.reason);
    EXPECT_EQ(victimText(), "victim");
  }
}

TEST(EEPROMImage, AccessOutsideTheImageAndAFailingWriteChangeNothing) {
  std::string error;
  auto image = tEEPROMImage::open("", {}, error);
  ASSERT_NE(image, nullptr);
  u8 bytes[4] = {1, 2, 3, 4};
  tStatus2 outside;
  // The first two bytes would fit and the last two would not. The write must be refused whole,
  // with no part stored.
  image->write(tLayout::kSize - 2, bytes, 4, outside);
  EXPECT_EQ(outside.getCode(), -50003);
  tStatus2 readOutside;
  // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a range check that adds first would let this read
  // through.
  image->read(0xFFFFFFFF, bytes, 2, readOutside);
  EXPECT_EQ(readOutside.getCode(), -50003);
  image->setWriteFault(tEEPROMImage::tWriteFault::kFail);
  tStatus2 refused;
  image->write(0, bytes, 4, refused);
  EXPECT_EQ(refused.getCode(), kStatusEEPROMWriteFailed);
  // One comparison covers all three calls: the image still equals the factory image of the default
  // contents it was opened with.
  EXPECT_EQ(image->contents(), buildEEPROMImage({}));
}
