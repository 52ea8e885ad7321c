#pragma once
// A kernel-side service entered under the kernel companion's address in place of the emulator's:
// its listeners, whatever board they are named for, hand every call to one answer function. The
// fuzz programs answer from their input; the corpus program passes the calls on to the emulator's
// companion and keeps what it answered.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/pal/kernelTransport.h"
#include "tests/fuzz/fuzzSupport.h"

namespace nFuzz {
struct tKernelCall {
  const char* listener;  // the name the library opened
  u32 op;
  const u8* request;
  u32 requestSize;
  u8* reply;
  u32 replySize;
  u64* returned;
};

class tFuzzCompanion final : public nQVPAL100::iKernelService {
 public:
  using tAnswer = std::function<i32(const tKernelCall& call)>;
  explicit tFuzzCompanion(tAnswer answer);
  ~tFuzzCompanion() override;
  tFuzzCompanion(const tFuzzCompanion&) = delete;
  tFuzzCompanion& operator=(const tFuzzCompanion&) = delete;

  nQVPAL100::iKernelListener* findListener(const char* name) override;

 private:
  class tListener;
  tAnswer answer_;
  std::mutex lock_;
  std::vector<std::unique_ptr<tListener>> listeners_;
};

// The code of an answer by its selector (u8, mostly 0).
i32 answerCode(u8 selector);
// An answer from the input: a code (u8, mostly 0) and the reply's bytes (a chunk), copied up to the
// reply's size.
i32 answerFromInput(tInput& in, const tKernelCall& call);
// The same forms, for the seeds.
u8 answerSelector(i32 code);
void putAnswer(tBytes& out, i32 code, const u8* reply, u64 returned);
}  // namespace nFuzz
