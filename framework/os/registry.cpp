/*
 * An in-memory registry with the platform's call shapes and error codes. Keys live in two separate
 * views, each a flat map from a folded full path to its values, so the tree exists only in the
 * path text. An open handle is a number that stands for a view and a path, and value calls look
 * the node up again each time. Calls go through withKey for an open handle or atPath for a root
 * and subkey; both hold the one lock while their callback runs.
 */
#include "framework/os/registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/os/codePage.h"

namespace nQVOS {
namespace {
using tPath = std::u16string;

struct tValue {
  u32 type = 0;
  std::vector<u8> bytes;
};
struct tNode {
  std::map<tPath, tValue> values;  // by folded name
  bool denied = false;
};
// Holds the path and not a pointer to the node, so deleting the key cannot leave it dangling. If
// the key is created again at the same path, the old handle reaches the new node.
struct tHandle {
  u32 view;
  tPath path;
};
struct tRegistry {
  std::mutex lock;
  std::map<tPath, tNode> views[2];  // by folded path; "" is the root key itself
  std::map<tRegKey, tHandle> handles;
  // Counts up and is not reset by regClear, so a stale handle does not come to mean a newly opened
  // key.
  tRegKey nextHandle = 0x1000;
};
tRegistry& registry() {
  static tRegistry* r = new tRegistry;  // never destroyed: handles may be closed at exit
  return *r;
}

// Folds ASCII letters only; other letters stay case-sensitive.
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

tPath foldName(const char16_t* name) {
  tPath out;
  // A null name gives the empty name, so both address the same value.
  for (; name && *name; ++name) out.push_back(fold(*name));
  return out;
}

// Folded path without leading, trailing or doubled separators.
tPath normalise(const char16_t* subKey) {
  // "\\Soft\\\\App\\" with single or doubled separators comes out as "soft\\app"; null comes out
  // empty, which is the root.
  tPath out;
  for (; subKey && *subKey; ++subKey) {
    if (*subKey == u'\\') {
      if (!out.empty() && out.back() != u'\\') out.push_back(u'\\');
    } else {
      out.push_back(fold(*subKey));
    }
  }
  if (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

tPath join(const tPath& a, const tPath& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + u'\\' + b;
}

u32 viewOf(u32 access) { return (access & kKeyWow64_64Key) ? 1u : 0u; }

// Resolves root + subKey to a view and a path; false for a handle that is not open.
bool resolve(tRegistry& r, tRegKey root, const char16_t* subKey, u32 access, u32& view, tPath& path) {
  // The view is chosen by the access flags only under the predefined root. Below an open handle
  // the handle's own view is used and the flag has no effect.
  if (root == kHKeyLocalMachine) {
    view = viewOf(access);
    path = normalise(subKey);
    return true;
  }
  auto it = r.handles.find(root);
  if (it == r.handles.end()) return false;
  view = it->second.view;
  path = join(it->second.path, normalise(subKey));
  return true;
}

tRegKey newHandle(tRegistry& r, u32 view, const tPath& path) {
  const tRegKey h = r.nextHandle++;
  r.handles.emplace(h, tHandle{view, path});
  return h;
}

tNode* nodeOf(tRegistry& r, tRegKey key) {
  auto it = r.handles.find(key);
  if (it == r.handles.end()) return nullptr;
  auto& view = r.views[it->second.view];
  auto node = view.find(it->second.path);
  return node == view.end() ? nullptr : &node->second;
}

// Copies `bytes` into the caller's buffer by the query rules.
i32 answer(u32 storedType, const std::vector<u8>& bytes, u32* type, u8* data, u32* size) {
  // With 6 stored bytes and room for 4, nothing is copied, the size becomes 6 and the result is
  // kErrorMoreData. Without a buffer, the call succeeds and only reports type and size.
  if (data && !size) return kErrorInvalidParameter;
  if (type) *type = storedType;
  const u32 n = static_cast<u32>(bytes.size());
  if (!size) return kErrorSuccess;
  if (data && n > *size) {
    *size = n;
    return kErrorMoreData;
  }
  if (data && n) std::memcpy(data, bytes.data(), n);
  *size = n;
  return kErrorSuccess;
}

// Runs `use` on the open key's node under the lock.
template <class F>
i32 withKey(tRegKey key, F&& use) {
  // The lock is held while `use` runs and is not recursive, so a callback must not call the public
  // functions. The predefined root is not in the handle table and has to be opened first.
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.handles.count(key)) return kErrorInvalidHandle;
  tNode* node = nodeOf(r, key);
  if (!node) return kErrorFileNotFound;  // deleted while open
  return use(*node);
}

// Runs `use` on the view and path that root + subKey name, under the lock.
template <class F>
i32 atPath(tRegKey root, const char16_t* subKey, u32 access, F&& use) {
  // The callback receives the path whether or not a key exists there; checking that is its own
  // task.
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  u32 view;
  tPath path;
  if (!resolve(r, root, subKey, access, view, path)) return kErrorInvalidHandle;
  return use(r, view, path);
}

i32 query(const tNode& node, const tPath& name, bool narrow, u32* type, u8* data, u32* size) {
  auto it = node.values.find(name);
  if (it == node.values.end()) return kErrorFileNotFound;
  const tValue& v = it->second;
  // Narrow queries convert kRegSz values only; every other type is returned byte for byte.
  if (!narrow || v.type != kRegSz) return answer(v.type, v.bytes, type, data, size);
  // String values convert unit by unit, a trailing odd byte dropped, a NUL converting like any unit.
  const i32 units = static_cast<i32>(v.bytes.size() / 2);
  std::vector<char16_t> wide(static_cast<std::size_t>(units));
  if (units) std::memcpy(wide.data(), v.bytes.data(), static_cast<std::size_t>(units) * 2);
  std::vector<u8> converted;
  // An empty value skips the conversion, whose result of 0 for no units would look like a failure.
  if (units) {
    const i32 n = wideCharToMultiByte(kCodePageDefault, 0, wide.data(), units, nullptr, 0);
    if (n <= 0) return kErrorInvalidData;
    converted.resize(static_cast<std::size_t>(n));
    wideCharToMultiByte(kCodePageDefault, 0, wide.data(), units, reinterpret_cast<char*>(converted.data()), n);
  }
  // The size rules apply to the converted bytes: "ab" stored with its NUL takes 6 bytes wide but
  // answers 3.
  return answer(v.type, converted, type, data, size);
}

// Opens (or, with `create`, creates with its parents) the key.
i32 openKey(tRegKey root, const char16_t* subKey, u32 access, tRegKey* result, bool create) {
  if (!result) return kErrorInvalidParameter;
  *result = 0;
  return atPath(root, subKey, access, [&](tRegistry& r, u32 view, const tPath& path) {
    auto& keys = r.views[view];
    if (create) {
      // Creates each prefix that ends at a separator, then the path itself: "a\\b" makes the root,
      // "a" and "a\\b". Indexing the map leaves existing keys and their values alone.
      for (std::size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == u'\\') keys[path.substr(0, i)];
    }
    // The root is an ordinary entry too, so opening it in a view where nothing has been created
    // gives kErrorFileNotFound.
    auto it = keys.find(path);
    if (it == keys.end()) return kErrorFileNotFound;
    // Only the named key's own mark is tested, not its parents', and only here, so handles already
    // open keep working.
    if (it->second.denied) return kErrorAccessDenied;
    *result = newHandle(r, view, path);
    return kErrorSuccess;
  });
}
}  // namespace

i32 regOpenKeyEx(tRegKey root, const char16_t* subKey, u32, u32 access, tRegKey* result) {
  return openKey(root, subKey, access, result, false);
}

i32 regCreateKeyEx(tRegKey root, const char16_t* subKey, u32 access, tRegKey* result) {
  return openKey(root, subKey, access, result, true);
}

i32 regCloseKey(tRegKey key) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.handles.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
}

i32 regQueryValueExW(tRegKey key, const char16_t* name, u32* type, u8* data, u32* size) {
  return withKey(key, [&](tNode& node) { return query(node, foldName(name), false, type, data, size); });
}

i32 regQueryValueExA(tRegKey key, const char* name, u32* type, u8* data, u32* size) {
  tPath wide;
  if (name && *name) {
    // The name is converted before the lock is taken. A name that cannot be converted is reported
    // as a value that does not exist.
    const i32 n = multiByteToWideChar(kCodePageDefault, 0, name, -1, nullptr, 0);
    if (n <= 0) return kErrorFileNotFound;
    std::vector<char16_t> buf(static_cast<std::size_t>(n));
    multiByteToWideChar(kCodePageDefault, 0, name, -1, buf.data(), n);
    wide = foldName(buf.data());
  }
  return withKey(key, [&](tNode& node) { return query(node, wide, true, type, data, size); });
}

i32 regSetValueEx(tRegKey key, const char16_t* name, u32 type, const void* data, u32 size) {
  // Null data is accepted only with size 0, which stores an empty value.
  if (size && !data) return kErrorInvalidParameter;
  return withKey(key, [&](tNode& node) {
    // Creates the value or replaces the type and bytes of an existing one.
    tValue& v = node.values[foldName(name)];
    v.type = type;
    const u8* p = static_cast<const u8*>(data);
    v.bytes.assign(p, p + size);
    return kErrorSuccess;
  });
}

i32 regDeleteValue(tRegKey key, const char16_t* name) {
  return withKey(key, [&](tNode& node) { return node.values.erase(foldName(name)) ? kErrorSuccess : kErrorFileNotFound; });
}

i32 regDeleteTree(tRegKey root, const char16_t* subKey, u32 access) {
  return atPath(root, subKey, access, [&](tRegistry& r, u32 view, const tPath& path) {
    auto& keys = r.views[view];
    if (!keys.count(path)) return kErrorFileNotFound;
    // The trailing separator keeps siblings out: deleting "a\\b" also removes "a\\b\\c" but not
    // "a\\bc".
    const tPath prefix = path + u'\\';
    // Scans the whole view because the subtree need not be contiguous: "a b" sorts between "a" and
    // "a\\b". Handles to deleted keys stay open and must still be closed.
    for (auto it = keys.begin(); it != keys.end();) {
      const bool below = path.empty() ? !it->first.empty() : it->first.compare(0, prefix.size(), prefix) == 0;
      it = (it->first == path || below) ? keys.erase(it) : std::next(it);
    }
    return kErrorSuccess;
  });
}

void regDenyAccess(tRegKey root, const char16_t* subKey, u32 access, bool deny) {
  atPath(root, subKey, access, [&](tRegistry& r, u32 view, const tPath& path) {
    auto it = r.views[view].find(path);
    // A key that does not exist is ignored, not created.
    if (it != r.views[view].end()) it->second.denied = deny;
    return kErrorSuccess;
  });
}

void regClear() {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  r.views[0].clear();
  r.views[1].clear();
  // Handles go with the keys, so closing one afterwards returns kErrorInvalidHandle.
  r.handles.clear();
}

u32 regOpenHandleCount() {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  return static_cast<u32>(r.handles.size());
}

i32 regSetString(tRegKey key, const char16_t* name, const char16_t* text) {
  u32 units = 0;
  while (text && text[units]) ++units;
  // Stores the terminating NUL as well: "ab" takes 6 bytes, and a null text is stored as an empty
  // string of 2 bytes.
  return regSetValueEx(key, name, kRegSz, text ? text : u"", (units + 1) * 2);
}

i32 regSetDword(tRegKey key, const char16_t* name, u32 value) {
  // Lowest byte first on any host: 0x12345678 is stored as 78 56 34 12.
  u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                 static_cast<u8>(value >> 24)};
  return regSetValueEx(key, name, kRegDword, bytes, 4);
}
}  // namespace nQVOS
