/*
 * Turns a status code or a report-item key into fixed English text by binary search in two
 * constant tables. The search relies on strictly ascending keys, which the compiler checks, so a
 * misplaced or repeated row stops the build. Both public lookups share that search and return
 * pointers to string literals, which the caller must not free, or null for a key without a row.
 * Nothing is written at run time, so the lookups need no lock.
 */
#include "framework/dbg/codeDescriptions.h"

namespace nQVMDBG100 {
namespace {
// One row of either table. The key is signed, and the order is the signed one: the codes run from
// -224628 through the other errors up to the positive warnings.
struct tWords {
  i32 key;
  const char* text;
};

// In order of the code.
constexpr tWords kCodes[] = {
    {-224628, "a calibration session is already open"},
    {-223748, "the task is not started"},
    {-223747, "product ID not in the board catalogue"},
    {-213706, "an unset value was read"},
    {-209792, "a sample clock passed before the wait"},
    {-201188, "the acquisition overflowed its buffer"},
    {-200997, "the acquisition type conflicts with on-demand timing"},
    {-200557, "the value cannot be changed now"},
    {-200546, "external calibration cannot reach its target"},
    {-200545, "self-calibration cannot reach its target"},
    {-200474, "the read timed out"},
    {-200445, "calibration not offered or wrong calibration context"},
    {-200361, "more samples were transferred than the buffer holds"},
    {-200332, "the rate is above what the timebase allows"},
    {-200324, "reservation conflict"},
    {-200290, "the device ran out of samples"},
    {-200279, "the reader fell behind and the buffer overflowed"},
    {-200278, "read after the finite acquisition's end"},
    {-200265, "the trigger source is not a channel of the task"},
    {-200264, "an analog reference trigger needs a task of one channel"},
    {-200263, "an analog pause trigger needs a task of one channel"},
    {-200219, "the channels are not the device's consecutive channels in order, as it requires"},
    {-200197, "device attribute not offered"},
    {-200168, "more channels than the scan list holds"},
    {-200157, "the caldac search cannot bracket its target"},
    {-200153, "the calibration reference is outside the range the board accepts"},
    {-200131, "an analog start trigger must be on the scan's first channel"},
    {-200112, "wrong session token"},
    {-200110, "password not accepted"},
    {-200109, "password too long"},
    {-200106, "the channels of the task disagree on a setting they share"},
    {-200082, "the window bottom is not below its top"},
    {-200081, "the sample rate is above what the convert clock allows"},
    {-200077, "the value is not supported"},
    {-200019, "the ADC reported an error during a read"},
    {-200010, "the read ended early: the FIFO overflowed or no samples came in time"},
    {-89120, "the control cannot be delivered"},
    {-89111, "the topography's version is not supported"},
    {-89110, "the topography is corrupt"},
    {-89105, "the board has no topography"},
    {-89104, "no driver for the route's output"},
    {-89103, "source and destination are the same terminal"},
    {-89102, "no route between the terminals"},
    {-89101, "unknown terminal"},
    {-89000, "object not of the expected class"},
    {-88708, "the device resource is held by another runtime"},
    {-88706, "the connection to the host was lost"},
    {-88705, "no runtime server answers for the host"},
    {-88703, "unknown environment kind"},
    {-88702, "a primitive of that ID is already in the runtime"},
    {-88701, "no primitive of that ID in the runtime"},
    {-88306, "abstract class created"},
    {-88301, "class not registered"},
    {-50401, "the configuration store has no such property"},
    {-50400, "the kernel companion is not listening"},
    {-50352, "allocation failed"},
    {-50260, "the EEPROM write failed"},
    {-50256, "operation or control code not offered"},
    {-50175, "value too large"},
    {-50150, "unsupported case"},
    {-50004, "missing object or argument"},
    {-50003, "index out of range"},
    {-50002, "no such device"},
    {88800, "a block was written past its end"},
    {200012, "the convert rate is above the converter's highest rate"},
    {200013, "a text is longer than its record"},
    {200040, "the rate is above the device's highest rate"},
    {209792, "a sample clock passed before the wait"},
};

// In order of the key.
constexpr tWords kItems[] = {
    {0, "channel"},
    {1, "device"},
    {5, "terminal"},
    {19, "allowed values"},
    {25, "conflicting value"},
    {30, "physical channel"},
    {31, "new channel name"},
    {36, "rejected value"},
    {42, "terminals"},
    {43, "attribute"},
    {45, "channels"},
    {51, "channels"},
    {67, "number of channels"},
    {68, "scan list depth"},
    {69, "task channel"},
    {81, "requested rate"},
    {83, "value"},
    {84, "buffer size"},
    {85, "sample count limit"},
    {100, "total"},
    {108, "physical channel"},
    {115, "maximum"},
    {116, "minimum"},
    {136, "highest rate"},
    {141, "size"},
    {145, "scaling"},
    {153, "samples limit"},
    {166, "attribute"},
    {179, "reference lower limit"},
    {180, "reference upper limit"},
    {197, "allowed"},
    {200, "timeout"},
    {205, "posttrigger limit"},
};

// Equal neighbours fail as well as descending ones, since with a repeated key the search would
// return whichever row it met first.
template <std::size_t N>
constexpr bool ascending(const tWords (&table)[N]) {
  // Starts at 1 because each row is compared with the one before it.
  for (std::size_t i = 1; i < N; ++i)
    if (table[i - 1].key >= table[i].key) return false;
  return true;
}
// A new row must go in at its place in the order: a code of -200300, for example, would belong
// between -200324 and -200290.
static_assert(ascending(kCodes) && ascending(kItems));

// Searches the half-open range from low to high: rows before low have smaller keys, rows from high
// on have larger ones. Key 36 in the 33 item rows probes row 16 (key 83), row 8 (42), row 4 (25),
// row 6 (31) and then row 7, which gives "rejected value".
template <std::size_t N>
const char* find(const tWords (&table)[N], i32 key) {
  std::size_t low = 0, high = N;
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (table[mid].key == key) return table[mid].text;
    // The probed row is excluded on both sides, as low moves past it and high is exclusive. The
    // range therefore shrinks on each turn and the loop ends.
    if (table[mid].key < key)
      low = mid + 1;
    else
      high = mid;
  }
  // Reached when the range is empty: item key 2 ends with low and high both at 2, between keys 1
  // and 5.
  return nullptr;
}
}  // namespace

// Code 0 has no row, so success gives null just as an unknown code does.
const char* describeCode(i32 code) { return find(kCodes, code); }
// Key 0 does have a row here, "channel". Different keys may share a name, as 45 and 51 do, so the
// text does not identify the key.
const char* reportItemName(i32 key) { return find(kItems, key); }
}  // namespace nQVMDBG100
