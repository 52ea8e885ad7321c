/*
 * Builds, stores and serves the byte image of a board's EEPROM. open loads the image from its
 * file, or builds one from the given contents and saves it when there is no file. Reads are then
 * served from the copy in memory, while a write changes a second copy, replaces the file through
 * persist and only then swaps the copy in, so a failed write leaves the old bytes in force. One
 * lock covers the bytes and the injected write fault. The reference conversions give the scaled
 * constant that a new image holds.
 */
#include "emulator/tEEPROMImage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "emulator/calibrationFamilies.h"
#include "emulator/sixteenBitFamily.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"

namespace nTarnEmu {
namespace {
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;
constexpr const char* kComponent = "tarnemu";
constexpr char kMagic[8] = {'T', 'N', 'E', 'E', 'P', 'R', 'O', 'M'};
constexpr u32 kHeaderSize = 16;  // magic, u32 size, u32 CRC-32 of the bytes

struct tEncodedProduct {
  u32 productID;
  tReferenceEncoding encoding;
};
// The boards whose calibrators read constant 9 in another encoding than the 16-bit family's.
constexpr tEncodedProduct kEncodings[] = {
    {0x1330, tReferenceEncoding::k756x}, {0x1270, tReferenceEncoding::k756x}, {0x1340, tReferenceEncoding::k756x},
    {0x1170, tReferenceEncoding::k756x}, {0x0162, tReferenceEncoding::k756x}, {0x11D0, tReferenceEncoding::k756x},
    {0x1580, tReferenceEncoding::k756x}, {0x2A60, tReferenceEncoding::k12Bit}, {0x2A70, tReferenceEncoding::k12Bit},
    {0x2A80, tReferenceEncoding::k12Bit}, {0x2AB0, tReferenceEncoding::k12Bit}, {0x075E, tReferenceEncoding::k12Bit},
    {0x1930, tReferenceEncoding::kT2},   {0x1350, tReferenceEncoding::kT2},   {0x1180, tReferenceEncoding::kT2},
    {0x1190, tReferenceEncoding::kT2},   {0x11C0, tReferenceEncoding::kT2},   {0x11B0, tReferenceEncoding::kT2},
    {0x15B0, tReferenceEncoding::kT2},   {0x02C4, tReferenceEncoding::kT2},
};

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
i64 daysFromCivil(i64 y, i64 m, i64 d) {
  // Counts years from March, so that a leap day falls at the end of its year and the month formula
  // needs no leap case. 1970-01-01 becomes day 306 of year 1969 and comes out as 0.
  y -= m <= 2;
  // Division truncates toward zero; taking off 399 first makes negative years round down to their
  // 400-year era.
  const i64 era = (y >= 0 ? y : y - 399) / 400;
  const i64 yoe = y - era * 400;
  // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31.
  const i64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Stores the value low byte first, whatever the host's byte order: 0x1234 with width 2 becomes
// 0x34, 0x12. The vector must already reach to address + width.
void put(std::vector<u8>& image, u32 address, u64 value, u32 width) {
  for (u32 i = 0; i < width; ++i) image[address + i] = static_cast<u8>(value >> (8 * i));
}

void putRecord(std::vector<u8>& image, u32 address, const std::array<char16_t, 5>& text) {
  for (u32 i = 0; i < text.size(); ++i) put(image, address + 2 * i, static_cast<u16>(text[i]), 2);
}

u32 crcOf(const u8* data, std::size_t size) {
  return static_cast<u32>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

// A write may take only part of the data, so the loop goes on from where it stopped. A signal's
// interruption is retried; a result of 0 counts as a failure, which keeps the loop from spinning.
bool writeAll(int fd, const u8* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// "a/b.bin" gives "a", "/b.bin" gives "/", and a bare name gives ".", so the result can be opened
// as a directory.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// A new file beside `path` under a name of its own, readable by its owner only: a name taken (by a
// stray temporary file, or a link or anything else planted there) is passed over, never opened.
int createTemporary(const std::string& path, std::string& temporary, std::string& why) {
  for (u32 attempt = 0; attempt < 16; ++attempt) {
    u32 tag = 0;
    // Without random bytes the tag comes from the process id, and the attempt number makes each
    // retry use another name.
    if (::getrandom(&tag, sizeof tag, 0) != static_cast<ssize_t>(sizeof tag))
      tag = static_cast<u32>(::getpid()) * 2654435761u + attempt;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x", tag);
    temporary = path + suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Only a taken name is worth another try; other errors, such as a missing directory, would
    // meet the next name as well.
    if (errno != EEXIST) {
      why = "cannot create " + temporary + ": " + std::strerror(errno);
      return -1;
    }
  }
  why = "cannot create a temporary file beside " + path + ": every name tried is taken";
  return -1;
}

// Replaces the file with the image: a temporary file beside it, synced, renamed over it, and the
// directory synced. False with a reason when a step fails (the old file then stays).
bool persist(const std::string& path, const std::vector<u8>& image, tEEPROMImage::tWriteFault fault,
             std::string& why) {
  if (fault == tEEPROMImage::tWriteFault::kFail) {
    why = "write refused (fault)";
    return false;
  }
  // The file is built whole in memory: magic at 0, size at 8, CRC at 12, the image from 16 on.
  // load checks the same places.
  std::vector<u8> file(kHeaderSize + image.size());
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  put(file, 8, image.size(), 4);
  put(file, 12, crcOf(image.data(), image.size()), 4);
  std::memcpy(file.data() + kHeaderSize, image.data(), image.size());

  std::string temporary;
  const int fd = createTemporary(path, temporary, why);
  if (fd < 0) return false;
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on a file whose contents were never written.
  const bool written = writeAll(fd, file.data(), file.size()) && ::fsync(fd) == 0;
  // close and unlink may change errno, so the reason is kept before they run.
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    why = "cannot write " + temporary + ": " + std::strerror(savedErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  // Leaves the temporary file in place, as a process that died here would; removeStrayTemporaries
  // clears such files.
  if (fault == tEEPROMImage::tWriteFault::kStopBeforeRename) {
    why = "write stopped before the rename (fault)";
    return false;
  }
  // rename swaps the name in one step: anyone who opens the path gets either the whole old file or
  // the whole new one.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    why = "cannot rename " + temporary + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  // The new name is an entry of the directory, so the directory itself is synced to make the
  // rename outlast a crash.
  const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The image in the file; false with a reason when it is not one of `size` bytes, or not a regular
// file (a link is not followed, and a FIFO or device is not waited on). A file that others could read
// is made private to its owner.
bool load(const std::string& path, u32 size, std::vector<u8>& image, std::string& why) {
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK lets a FIFO open at once, so that the
  // type check below can refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP ? path + " is a link; an EEPROM image must be a regular file"
                         : "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the answer is about the very file that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = path + " is not a regular file";
    return false;
  }
  // Drops the rights of group and others, and execution: 0644 becomes 0600.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0600);
  // One byte more than a valid file holds, so a file that is too long shows as a wrong count
  // instead of passing as cut off.
  std::vector<u8> file(kHeaderSize + size + 1);
  std::size_t n = 0;
  while (n < file.size()) {
    const ssize_t got = ::read(fd, file.data() + n, file.size() - n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  ::close(fd);
  auto word = [&](u32 at) {
    return static_cast<u32>(file[at]) | static_cast<u32>(file[at + 1]) << 8 | static_cast<u32>(file[at + 2]) << 16 |
           static_cast<u32>(file[at + 3]) << 24;
  };
  // The length is compared first; the magic, size and CRC only count once the whole file has been
  // read.
  if (n != kHeaderSize + size || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0 || word(8) != size ||
      word(12) != crcOf(file.data() + kHeaderSize, size)) {
    why = path + " is not an EEPROM image of " + std::to_string(size) + " bytes";
    return false;
  }
  image.assign(file.begin() + kHeaderSize, file.begin() + kHeaderSize + size);
  return true;
}

// Compares by subtraction because address + count could wrap in 32 bits: 0xFFFFFFFF + 2 would give
// 1. The first test keeps size - address from wrapping in turn. A count of 0 right at the end is
// accepted.
bool inside(u32 address, u32 count, std::size_t size) { return address <= size && count <= size - address; }
}  // namespace

tReferenceEncoding referenceEncodingOf(u32 productID) {
  for (const tEncodedProduct& p : kEncodings)
    if (p.productID == productID) return p.encoding;
  // A product not in the table uses the 16-bit encoding.
  return tReferenceEncoding::k16Bit;
}

// The constant is the reference's distance from 5 V in 1/256 of a converter code, so 5 V gives 0
// in each encoding. For 4.99 V the 16-bit form gives (32702.464 - 32768) * 256 = -16777.216,
// stored as -16777.
i16 referenceConstant(f64 volts, tReferenceEncoding encoding) {
  f64 c = 0.0;
  switch (encoding) {
    case tReferenceEncoding::k16Bit:
      c = (volts * 65536.0 / 10.0 - 32768.0) * 256.0;
      break;
    case tReferenceEncoding::k756x:
      c = (volts * 32768.0 / 10.0 - 16384.0) * 256.0;
      break;
    case tReferenceEncoding::k12Bit:
      c = (volts * 4096.0 / 20.0 - 1024.0) * 256.0;
      break;
    case tReferenceEncoding::kT2:
      c = (volts * 4096.0 / 10.0 - 2048.0) * 256.0;
      break;
  }
  c = std::trunc(c);
  // Clamped before the cast, since converting a double outside the i16 range is undefined. In the
  // 16-bit encoding the limit is 128 codes, about 0.0195 V either side of 5 V.
  return static_cast<i16>(c < -32768.0 ? -32768.0 : (c > 32767.0 ? 32767.0 : c));
}

// The inverse of referenceConstant, up to its truncation and clamping: -16777 in the 16-bit
// encoding gives 4.99 V again, to within a microvolt. A scale changed in one of the two must
// change in the other.
f64 referenceVoltsOf(i16 constant, tReferenceEncoding encoding) {
  const f64 c = constant / 256.0;
  switch (encoding) {
    case tReferenceEncoding::k16Bit:
      return (c + 32768.0) * 10.0 / 65536.0;
    case tReferenceEncoding::k756x:
      return (c + 16384.0) * 10.0 / 32768.0;
    case tReferenceEncoding::k12Bit:
      return (c + 1024.0) * 20.0 / 4096.0;
    case tReferenceEncoding::kT2:
      return (c + 2048.0) * 10.0 / 4096.0;
  }
  return 0.0;
}

// The sensor's volts, 0.5 plus 10 mV per degree, as a fraction of a 20 V span. At 25 degrees and
// 16 bits: 65536 * 0.75 / 20 = 2457.6, truncated to 2457.
u32 temperatureCode(u32 adcBits, f64 celsius) {
  return static_cast<u32>(std::ldexp(1.0, static_cast<int>(adcBits)) * (celsius / 100.0 + 0.5) / 20.0);
}

// The encoding and the reference volts both follow from the product ID, so the constant written is
// in the form that this board's calibrator reads. Fields not set here keep their defaults.
tEEPROMContents tEEPROMContents::forBoard(const tBoardModel& model) {
  tEEPROMContents c;
  c.adcBits = model.adcBits;
  c.encoding = referenceEncodingOf(model.productID);
  c.referenceVolts = onboardReferenceVolts(model.productID, familyReferenceVolts(model.productID, c.referenceVolts));
  return c;
}

// Starts from zeros, so whatever is not put below reads as 0. The layout level decides whether the
// external constants, temperatures and calibration times are filled in.
std::vector<u8> buildEEPROMImage(const tEEPROMContents& c) {
  std::vector<u8> image(tLayout::kSize, 0);
  const bool newLayout = c.layoutLevel >= tLayout::kNewLayoutLevel;
  put(image, tLayout::infoField(tLayout::kFieldYear), c.year, 4);
  put(image, tLayout::infoField(tLayout::kFieldMonth), c.month, 4);
  put(image, tLayout::infoField(tLayout::kFieldDay), c.day, 4);
  put(image, tLayout::infoField(tLayout::kFieldLayoutLevel), c.layoutLevel, 4);
  put(image, tLayout::infoField(tLayout::kFieldADCBits), c.adcBits, 4);

  std::vector<u16> constants(tLayout::kConstantCount, 0);
  constants[tLayout::kConstantReference] = static_cast<u16>(referenceConstant(c.referenceVolts, c.encoding));
  constants[tLayout::kConstantOldTemperature] = c.temperatureCelsius;
  for (u32 i = 0; i < tEEPROMContents::kCaldacCount; ++i) constants[tLayout::kFirstCaldacConstant + i] = c.caldacs[i];
  for (u32 i = 0; i < tLayout::kConstantCount; ++i) {
    put(image, tLayout::workingConstant(i), constants[i], 2);
    // Below the new layout level the external constants are left as 0xFFFF, while the working ones
    // are written in both layouts.
    put(image, tLayout::externalConstant(i), newLayout ? constants[i] : 0xFFFF, 2);
  }
  if (newLayout) {
    const u32 code = temperatureCode(c.adcBits, c.temperatureCelsius);
    put(image, tLayout::infoField(tLayout::kFieldExternalTemperature), code, 4);
    put(image, tLayout::infoField(tLayout::kFieldSelfTemperature), code, 4);
    // Midnight of the given date in seconds since 1970, moved by a fixed offset: the stored time
    // does not count from 1970, and a reader must take the same offset off.
    const i64 seconds = daysFromCivil(c.year, c.month, c.day) * 86400 + 2082844800;
    put(image, tLayout::kSelfCalibrationTime, static_cast<u64>(seconds), 8);
    put(image, tLayout::kExternalCalibrationTime, static_cast<u64>(seconds), 8);
  }
  putRecord(image, tLayout::kTextRecord, c.text);
  putRecord(image, tLayout::kPasswordRecord, c.password);
  putRecord(image, tLayout::kAlternatePasswordRecord, c.alternatePassword);
  // Applied last, so single bytes given by the caller override whatever was built above; addresses
  // beyond the image are dropped.
  for (const auto& [address, value] : c.bytes)
    if (address < image.size()) image[address] = value;
  return image;
}

// The contents matter only when an image is made anew. An empty path gives an image in memory with
// no file behind it. A file that fails load's checks returns null with the reason and is not
// overwritten.
std::unique_ptr<tEEPROMImage> tEEPROMImage::open(const std::string& path, const tEEPROMContents& contents,
                                                 std::string& error) {
  std::vector<u8> image;
  // Whatever is at the path is loaded or refused; only a missing file is made anew.
  struct stat st;
  // lstat looks at the link itself, so a dangling link counts as present and is refused by load
  // instead of being replaced. Errors other than ENOENT go to load too, which reports them.
  if (!path.empty() && (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)) {
    if (!load(path, tLayout::kSize, image, error)) return nullptr;
  } else {
    image = buildEEPROMImage(contents);
    if (!path.empty() && !persist(path, image, tWriteFault::kNone, error)) return nullptr;
  }
  return std::unique_ptr<tEEPROMImage>(new tEEPROMImage(path, std::move(image)));
}

// Product 0x1330, device 1 gives "eeprom-1330-1.bin". removeStrayTemporaries matches this form, so
// the two formats must change together.
std::string tEEPROMImage::pathFor(const std::string& stateDirectory, u32 productID, u32 deviceNumber) {
  char name[48];
  std::snprintf(name, sizeof name, "eeprom-%04X-%u.bin", productID, deviceNumber);
  return (stateDirectory.empty() ? std::string(".") : stateDirectory) + "/" + name;
}

// Must not run while an image in the directory is being written: the temporary file in use has the
// same form of name, and without it the rename fails.
u32 tEEPROMImage::removeStrayTemporaries(const std::string& stateDirectory) {
  DIR* dir = ::opendir(stateDirectory.c_str());
  if (!dir) return 0;
  // The names persist() makes: pathFor's name, ".tmp-" and eight lower-case hex digits.
  const auto ours = [](const char* name) {
    unsigned product = 0, device = 0, tag = 0;
    int end = 0;
    char check[64];
    // The length limit makes sure the name printed again below fits in check. %n does not count
    // toward sscanf's result, so 3 means all numbers were read, and name[end] rejects anything
    // after them.
    if (std::strlen(name) >= sizeof check ||
        std::sscanf(name, "eeprom-%x-%u.bin.tmp-%8x%n", &product, &device, &tag, &end) != 3 || name[end] != 0)
      return false;
    // sscanf also accepts looser spellings, such as device "01" or upper-case tags. Printing the
    // numbers again and comparing keeps only names in exactly the form that persist makes.
    std::snprintf(check, sizeof check, "eeprom-%04X-%u.bin.tmp-%08x", product, device, tag);
    return std::strcmp(check, name) == 0;
  };
  u32 removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (ours(entry->d_name) && ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
      ++removed;
  }
  ::closedir(dir);
  return removed;
}

// Copies the whole range or nothing: a range outside the image raises an error and leaves the
// caller's buffer as it was. A status that is already fatal skips the read.
void tEEPROMImage::read(u32 address, void* bytes, u32 count, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (!inside(address, count, bytes_.size())) {
    QV_RAISE(status, -50003, kComponent, nullptr);
    return;
  }
  // memcpy must not be given a null pointer even for 0 bytes, so an empty read skips it.
  if (count) std::memcpy(bytes, bytes_.data() + address, count);
}

// The lock is held until the file is synced, so readers wait for it and see the bytes either
// before or after the whole write.
void tEEPROMImage::write(u32 address, const void* bytes, u32 count, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> guard(lock_);
  if (!inside(address, count, bytes_.size())) {
    QV_RAISE(status, -50003, kComponent, nullptr);
    return;
  }
  std::vector<u8> next = bytes_;
  if (count) std::memcpy(next.data() + address, bytes, count);
  std::string why;
  // With a file, persist acts on the fault itself. An image without one has nothing to persist, so
  // either fault simply fails the write.
  if (!path_.empty() ? !persist(path_, next, fault_, why) : fault_ != tWriteFault::kNone) {
    QV_RAISE(status, kStatusEEPROMWriteFailed, kComponent, nullptr);
    return;
  }
  bytes_.swap(next);
}

// The fault stays in force for later writes until it is set again.
void tEEPROMImage::setWriteFault(tWriteFault fault) {
  std::lock_guard<std::mutex> guard(lock_);
  fault_ = fault;
}

std::vector<u8> tEEPROMImage::contents() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bytes_;
}

u64 tEEPROMImage::valueAt(u32 address, u32 width) const {
  std::lock_guard<std::mutex> guard(lock_);
  u64 value = 0;
  // Reads back what put stores, low byte first. Each byte is widened before the shift, which for
  // the upper bytes of an 8-byte value goes past 31 bits.
  for (u32 i = 0; i < width; ++i) value |= static_cast<u64>(bytes_[address + i]) << (8 * i);
  return value;
}

u32 tEEPROMImage::infoField(u32 index) const { return static_cast<u32>(valueAt(tLayout::infoField(index), 4)); }
u16 tEEPROMImage::workingConstant(u32 index) const {
  return static_cast<u16>(valueAt(tLayout::workingConstant(index), 2));
}
u16 tEEPROMImage::externalConstant(u32 index) const {
  return static_cast<u16>(valueAt(tLayout::externalConstant(index), 2));
}
}  // namespace nTarnEmu
