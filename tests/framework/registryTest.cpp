// The registry stand-in: two views, the query rules on buffer sizes and the results the library
// acts on.
#include "framework/os/registry.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace nQVOS;

namespace {
// The stored keys are shared by the whole process, so they are cleared on both sides of a test.
class Registry : public testing::Test {
 protected:
  void SetUp() override { regClear(); }
  void TearDown() override { regClear(); }
  // Without a view flag the key goes into the default view. The caller owns the handle and must
  // close it.
  static tRegKey create(const char16_t* path, u32 view = 0) {
    tRegKey k = 0;
    EXPECT_EQ(regCreateKeyEx(kHKeyLocalMachine, path, kKeyWrite | view, &k), kErrorSuccess);
    return k;
  }
};
}  // namespace

TEST_F(Registry, ViewsHoldKeysOfTheirOwnAndHandlesKeepTheirView) {
  const tRegKey w = create(u"Software\\Vendor", kKeyWow64_64Key);
  ASSERT_EQ(regSetString(w, u"Only64", u"x"), kErrorSuccess);
  tRegKey k = 0;
  // The key was created in the 64-bit view only, so opening it without the flag finds nothing and
  // leaves the handle at 0.
  EXPECT_EQ(regOpenKeyEx(kHKeyLocalMachine, u"Software\\Vendor", 0, kKeyQueryValue, &k), kErrorFileNotFound);
  EXPECT_EQ(k, 0u);
  // The lookup ignores letter case and a trailing backslash.
  ASSERT_EQ(regOpenKeyEx(kHKeyLocalMachine, u"SOFTWARE\\vendor\\", 0, kKeyQueryValue | kKeyWow64_64Key, &k),
            kErrorSuccess);
  // With null for type, buffer and size, the query only answers whether the value exists.
  EXPECT_EQ(regQueryValueExW(k, u"ONLY64", nullptr, nullptr, nullptr), kErrorSuccess);  // names fold case

  // A subkey opened from a 64-bit handle is looked up in the 64-bit view.
  regCloseKey(create(u"Software\\Vendor\\Sub", kKeyWow64_64Key));
  tRegKey sub = 0;
  // No view flag is passed: the parent handle alone decides the view.
  EXPECT_EQ(regOpenKeyEx(k, u"Sub", 0, kKeyQueryValue, &sub), kErrorSuccess);
  regCloseKey(sub);

  EXPECT_EQ(regDeleteTree(kHKeyLocalMachine, u"Software", kKeyWow64_64Key), kErrorSuccess);
  EXPECT_EQ(regOpenKeyEx(kHKeyLocalMachine, u"Software\\Vendor\\Sub", 0, kKeyWow64_64Key, &sub), kErrorFileNotFound);
  // The handle stays open after its key is deleted, but its values are gone. It still has to be
  // closed.
  EXPECT_EQ(regQueryValueExW(k, u"Only64", nullptr, nullptr, nullptr), kErrorFileNotFound);
  regCloseKey(k);
  regCloseKey(w);
  EXPECT_EQ(regOpenHandleCount(), 0u);
  // A handle is good for one close; a second is reported as invalid.
  EXPECT_EQ(regCloseKey(w), kErrorInvalidHandle);
}

TEST_F(Registry, QueriesCopyWhatIsStoredAndAnswerTheSize) {
  const tRegKey k = create(u"Software\\Q");
  const u8 raw[6] = {'a', 0, 'b', 0, 'c', 0};  // a string without its terminating NUL
  regSetValueEx(k, u"Raw", kRegSz, raw, sizeof raw);
  regSetString(k, u"Text", u"abc");
  const u8 q[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  regSetValueEx(k, u"Q", kRegQword, q, sizeof q);
  regSetDword(k, u"D", 0x11223344);

  struct tCase {
    const char16_t* name;
    bool narrow;
    u32 buffer;
    i32 result;
    u32 type;
    u32 size;
    const char* bytes;
  };
  // "Text" is stored with its NUL, so it needs 8 bytes wide and 4 narrow, and a short buffer is
  // told that size. A missing value leaves the size as passed and the type at 0. The number is
  // stored low byte first.
  const tCase cases[] = {
      {u"Text", false, 8, kErrorSuccess, kRegSz, 8, "a\0b\0c\0\0"},
      {u"Text", false, 6, kErrorMoreData, kRegSz, 8, ""},  // nothing copied
      {u"Text", true, 4, kErrorSuccess, kRegSz, 4, "abc"},
      {u"Text", true, 3, kErrorMoreData, kRegSz, 4, ""},
      {u"Raw", false, 16, kErrorSuccess, kRegSz, 6, "a\0b\0c"},  // no NUL is added
      {u"Raw", true, 16, kErrorSuccess, kRegSz, 3, "abc"},
      {u"Q", false, 4, kErrorMoreData, kRegQword, 8, ""},
      {u"D", false, 4, kErrorSuccess, kRegDword, 4, "\x44\x33\x22\x11"},
      {u"Missing", false, 4, kErrorFileNotFound, 0, 4, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.narrow ? "narrow " : "wide ") << c.buffer);
    u8 buf[16];
    // The filler makes any copied byte visible, which is how the refused queries are shown to
    // leave the buffer alone.
    std::memset(buf, 0xEE, sizeof buf);
    u32 type = 0, size = c.buffer;
    i32 rc;
    if (c.narrow) {
      char name[16] = {};
      // The names in the table are plain ASCII, so cutting each character to one byte is exact.
      for (int i = 0; c.name[i]; ++i) name[i] = static_cast<char>(c.name[i]);
      rc = regQueryValueExA(k, name, &type, buf, &size);
    } else {
      rc = regQueryValueExW(k, c.name, &type, buf, &size);
    }
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
    if (rc == kErrorSuccess) {
      // Compared over the reported size and not as a string, since the wide texts contain zero
      // bytes.
      EXPECT_EQ(std::memcmp(buf, c.bytes, size), 0);
    }
    if (rc == kErrorMoreData) {
      EXPECT_EQ(buf[0], 0xEE);
    }
  }
  regCloseKey(k);
}

TEST_F(Registry, ADeniedKeyDoesNotOpen) {
  regCloseKey(create(u"System\\Locked"));
  // The last argument sets the denial or lifts it. The key itself stays, so the same open succeeds
  // afterwards.
  regDenyAccess(kHKeyLocalMachine, u"System\\Locked", 0, true);
  tRegKey k = 0;
  EXPECT_EQ(regOpenKeyEx(kHKeyLocalMachine, u"System\\Locked", 0, kKeyRead, &k), kErrorAccessDenied);
  EXPECT_EQ(k, 0u);
  regDenyAccess(kHKeyLocalMachine, u"System\\Locked", 0, false);
  EXPECT_EQ(regOpenKeyEx(kHKeyLocalMachine, u"System\\Locked", 0, kKeyRead, &k), kErrorSuccess);
  regCloseKey(k);
}
