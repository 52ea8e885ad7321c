/*
 * Copies typed values and renders them as text. The text form is chosen by type at compile time: a
 * bare number, or a bracketed list whose elements go through the same number formatting or through
 * quoting. Cloning judges a copy by its sizes, since a failed allocation shows only as a shorter
 * list or string.
 */
#include "framework/avl/tValue.h"

#include <charconv>
#include <type_traits>

#include "framework/os/codePage.h"

namespace nQVAVL100 {
namespace {
void appendNumber(nQVPAL100::tString& out, u32 v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
void appendNumber(nQVPAL100::tString& out, i32 v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
void appendNumber(nQVPAL100::tString& out, f64 v) {
  char buf[400];
  const f64 magnitude = v < 0 ? -v : v;
  // Zero and magnitudes from 1e-6 up to, but not including, 1e17 print in fixed form, so 20000000
  // does not shorten to 2e+07, while 1e17 gives 1e+17. NaN fails both comparisons and takes the
  // scientific branch.
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e17);
  auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                 : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  out.append(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
void appendQuoted(nQVPAL100::tString& out, const nQVPAL100::tWString& s) {
  out.append('"');
  if (!s.empty()) {
    const i32 length = static_cast<i32>(s.size());
    // This call has no output buffer and only measures the bytes needed; the second must write
    // exactly that many, or a question mark stands in for the text.
    const i32 need = nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, s.data(), length, nullptr, 0);
    nQVPAL100::tString narrow;
    if (need > 0 && narrow.resize(static_cast<std::size_t>(need)) &&
        nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, s.data(), length, narrow.data(), need) == need)
      out.append(narrow.view());
    else
      out.append("?");
  }
  out.append('"');
}
template <class L>
void appendList(nQVPAL100::tString& out, const L& list) {
  out.append('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out.append(", ");
    if constexpr (std::is_same_v<L, tStringList>)
      appendQuoted(out, list[i]);
    else
      appendNumber(out, list[i]);
  }
  out.append(']');
}
}  // namespace

template <class T>
iValue* tValue<T>::cloneValue() const {
  tValue* copy = new tValue(*this);
  if (!copy) return nullptr;
  if constexpr (!std::is_arithmetic_v<T>) {
    // A copy that could not allocate comes out shorter (the failure mark itself is copied).
    bool failed = copy->value_.size() != value_.size();
    // The list can have its full length while a string inside it was cut short, so element lengths
    // are compared too.
    if constexpr (std::is_same_v<T, tStringList>)
      for (std::size_t i = 0; !failed && i < value_.size(); ++i) failed = copy->value_[i].size() != value_[i].size();
    if (failed) {
      delete copy;
      return nullptr;
    }
  }
  return copy;
}

template <class T>
nQVPAL100::tString tValue<T>::toText() const {
  nQVPAL100::tString out;
  if constexpr (std::is_arithmetic_v<T>)
    appendNumber(out, value_);
  else
    appendList(out, value_);
  return out;
}

// The template bodies live in this file, so a new value type needs its instantiation here as well
// as the extern declaration in the header.
template class tValue<u32>;
template class tValue<i32>;
template class tValue<f64>;
template class tValue<tF64List>;
template class tValue<tI32List>;
template class tValue<tStringList>;
}  // namespace nQVAVL100
