/*
 * Routes the calls of kernel listeners to one answer function, and converts answers to and from
 * the fuzz input. A lookup by name yields a listener that packs its arguments into a tKernelCall
 * and hands them to its companion's function. answerFromInput and putAnswer are the two ends of
 * one format, a selector byte followed by a chunk.
 */
#include "tests/fuzz/fuzzCompanion.h"

#include <algorithm>
#include <cstring>

#include "qvtnru/runtime/tKernelExchange.h"

namespace nFuzz {
namespace {
// The codes an answer may carry, by its selector; most answers succeed.
constexpr i32 kAnswerCodes[] = {0, 0, 0, 0, 0, -50004, 50004, -200474};
constexpr u32 kAnswerCodeCount = sizeof kAnswerCodes / sizeof kAnswerCodes[0];
}  // namespace

class tFuzzCompanion::tListener final : public nQVPAL100::iKernelListener {
 public:
  tListener(tFuzzCompanion& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  i32 onCall(u32 op, const u8* request, u32 requestSize, u8* reply, u32 replySize, u64* returned) override {
    return owner_.answer_(tKernelCall{name_.c_str(), op, request, requestSize, reply, replySize, returned});
  }

 private:
  tFuzzCompanion& owner_;
  std::string name_;
};

tFuzzCompanion::tFuzzCompanion(tAnswer answer) : answer_(std::move(answer)) {
  i32 code = 0;
  nQVPAL100::kernelEnterService(nQVTNP100::companionAddress(), this, &code);
  check(code == 0, "the companion's address is taken");
}

tFuzzCompanion::~tFuzzCompanion() { nQVPAL100::kernelWithdrawService(nQVTNP100::companionAddress()); }

// The companion owns the listener behind the returned pointer. Holding listeners by unique_ptr
// keeps these pointers valid when the vector grows, and a repeated name gets the same listener.
nQVPAL100::iKernelListener* tFuzzCompanion::findListener(const char* name) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& l : listeners_)
    if (l->name() == name) return l.get();
  listeners_.push_back(std::make_unique<tListener>(*this, name));
  return listeners_.back().get();
}

i32 answerCode(u8 selector) { return kAnswerCodes[selector % kAnswerCodeCount]; }

// Takes the first match, so code 0 gives selector 0 although five entries hold it, and -50004
// gives 5.
u8 answerSelector(i32 code) {
  u8 selector = 0;
  while (selector < kAnswerCodeCount && kAnswerCodes[selector] != code) ++selector;
  check(selector < kAnswerCodeCount, "an answer code the input cannot carry");
  return selector;
}

i32 answerFromInput(tInput& in, const tKernelCall& call) {
  const i32 code = answerCode(in.takeU8());
  const tBytes bytes = in.takeChunk();
  // For an 8-byte reply, a chunk of 20 bytes is consumed whole but only 8 are copied; a shorter
  // chunk leaves the reply's tail as it was.
  const u32 n = static_cast<u32>(std::min<std::size_t>(bytes.size(), call.replySize));
  if (n) std::memcpy(call.reply, bytes.data(), n);
  if (call.returned) *call.returned = n;
  return code;
}

void putAnswer(tBytes& out, i32 code, const u8* reply, u64 returned) {
  putU8(out, answerSelector(code));
  putChunk(out, tBytes(reply, reply + returned));
}
}  // namespace nFuzz
