#pragma once
// References between the catalogue's records that need no relocation when the library loads.
//
// The generated catalogue keeps every record, array and text that holds no pointer in one constant
// object, kCatalogueImage (read-only data), and its lists of pointers in separate arrays found
// through kCatalogueExternals. A tCatalogueRef<T> holds either an offset into the image, an index
// into kCatalogueExternals, or (in records built at run time) a plain pointer, and is used as a
// const T*: it converts to one, and ->, *, [], comparisons and tests for null work as on the pointer
// (where a const T* is needed from a deduced or a second conversion, get() gives it).
#include <cstddef>
#include <cstdint>
#include <string>

namespace nQVTNR100 {

struct tCatalogueImage;  // generated
extern const tCatalogueImage kCatalogueImage;
extern const void* const kCatalogueExternals[];

// A position in the image (the generator's offsetof), or an entry of kCatalogueExternals.
struct tCatalogueOffset {
  std::size_t offset;
};
struct tCatalogueExternal {
  std::size_t index;
};

template <class T>
class tCatalogueRef {
 public:
  constexpr tCatalogueRef() = default;
  constexpr tCatalogueRef(std::nullptr_t) {}
  constexpr tCatalogueRef(tCatalogueOffset at) : word_(kImageFlag | at.offset) {}
  constexpr tCatalogueRef(tCatalogueExternal at) : word_(kExternalFlag | at.index) {}
  tCatalogueRef(const T* pointer) : word_(reinterpret_cast<std::uintptr_t>(pointer)) {}

  const T* get() const {
    if (word_ & kImageFlag)
      return reinterpret_cast<const T*>(reinterpret_cast<const char*>(&kCatalogueImage) + (word_ & kValueMask));
    if (word_ & kExternalFlag) return static_cast<const T*>(kCatalogueExternals[word_ & kValueMask]);
    return reinterpret_cast<const T*>(word_);
  }
  operator const T*() const { return get(); }
  const T* operator->() const { return get(); }

 private:
  // User-space addresses never set the two top bits.
  static constexpr std::uintptr_t kImageFlag = std::uintptr_t(1) << 63;
  static constexpr std::uintptr_t kExternalFlag = std::uintptr_t(1) << 62;
  static constexpr std::uintptr_t kValueMask = kExternalFlag - 1;
  std::uintptr_t word_ = 0;
};

// Texts compare with and append to strings as their pointers do.
template <class C, class Traits, class Allocator>
bool operator==(const std::basic_string<C, Traits, Allocator>& text, const tCatalogueRef<C>& ref) {
  return text == ref.get();
}
template <class C, class Traits, class Allocator>
std::basic_string<C, Traits, Allocator> operator+(std::basic_string<C, Traits, Allocator> text,
                                                  const tCatalogueRef<C>& ref) {
  return text += ref.get();
}

}  // namespace nQVTNR100
