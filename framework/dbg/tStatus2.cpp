#include "framework/dbg/tStatus2.h"

#include <cstring>
#include <new>

#include "framework/dbg/tStatus2Description.h"
#include "framework/pal/memory.h"

namespace nQVMDBG100 {
struct tStatus2::tImpl {
  char component[32];
  char file[192];
  i32 line;
  iStatus2Description* description;
};

namespace {
void copyText(char* dst, std::size_t cap, const char* src) {
  if (!src) src = "";
  std::size_t n = std::strlen(src);
  // With a capacity of 32, a text of 40 characters loses its first 9 and keeps the last 31,
  // leaving room for the terminator.
  if (n >= cap) {
    // Keep the tail of a long path: it names the file.
    src += n - (cap - 1);
    n = cap - 1;
  }
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}
}  // namespace

tStatus2::tStatus2(const tStatus2& other) { assignFrom(other); }

tStatus2& tStatus2::operator=(const tStatus2& other) {
  if (this != &other) {
    release();
    assignFrom(other);
  }
  return *this;
}

tStatus2::~tStatus2() { release(); }

// Leaves code_ as it is; callers set it themselves. Clearing the pointer makes a second call do
// nothing.
void tStatus2::release() {
  if (impl_) {
    if (impl_->description) delete impl_->description;
    nQVPAL100::memFree(impl_);
    impl_ = nullptr;
  }
}

// Expects impl_ to be null, because it overwrites the pointer without freeing it; assignment
// therefore releases first.
void tStatus2::assignFrom(const tStatus2& other) {
  code_ = other.code_;
  if (!other.impl_) return;
  void* mem = nQVPAL100::memAllocate(sizeof(tImpl), nullptr);
  if (!mem) return;  // the code stands without its record
  impl_ = new (mem) tImpl(*other.impl_);
  // The record copy duplicated the description pointer. Replacing it with a clone keeps two
  // statuses from deleting the same object.
  impl_->description = other.impl_->description ? other.impl_->description->cloneDescription() : nullptr;
}

void tStatus2::_allocateImplementationObject(i32 code, const char* component, const char* file, i32 line,
                                             const iStatus2Description* description) {
  // A status of 0 takes 200012 or -50352; one holding 200012 takes -50352 but not 209792; one
  // holding -50352 takes nothing.
  const bool takes = code_ == 0 ? code != 0 : (code_ > 0 && code < 0);
  if (!takes) return;
  release();
  code_ = code;
  void* mem = nQVPAL100::memAllocate(sizeof(tImpl), nullptr);
  if (!mem) return;
  impl_ = new (mem) tImpl();
  copyText(impl_->component, sizeof impl_->component, component);
  copyText(impl_->file, sizeof impl_->file, file);
  impl_->line = line;
  impl_->description = description ? description->cloneDescription() : nullptr;
}

void tStatus2::setCode(i32 code) {
  const bool takes = code < 0 ? code_ >= 0 : (code > 0 ? code_ == 0 : false);
  if (!takes) return;
  // Drops the record of a replaced warning, so its file and line do not stay attached to the new
  // error.
  release();
  code_ = code;
}

void tStatus2::merge(const tStatus2& source) {
  if (this == &source) return;
  if (code_ == 0 || (code_ > 0 && source.code_ < 0)) *this = source;
}

void tStatus2::clear() {
  release();
  code_ = 0;
}

const char* tStatus2::getComponent() const { return impl_ ? impl_->component : ""; }
const char* tStatus2::getFile() const { return impl_ ? impl_->file : ""; }
i32 tStatus2::getLine() const { return impl_ ? impl_->line : 0; }
const iStatus2Description* tStatus2::getDescription() const { return impl_ ? impl_->description : nullptr; }
iStatus2Description* tStatus2::getDescription() { return impl_ ? impl_->description : nullptr; }

void tStatus2::setDescription(const iStatus2Description& description) {
  if (code_ == 0) return;
  // Cloned before the old description is deleted, so a failed clone leaves the old one in place.
  iStatus2Description* copy = description.cloneDescription();
  if (!copy) return;
  if (!impl_) {
    void* mem = nQVPAL100::memAllocate(sizeof(tImpl), nullptr);
    if (!mem) {
      delete copy;
      return;
    }
    // Value initialisation zeroes the record, so its texts are empty and the delete check below
    // finds null.
    impl_ = new (mem) tImpl();
  }
  if (impl_->description) delete impl_->description;
  impl_->description = copy;
}
}  // namespace nQVMDBG100
