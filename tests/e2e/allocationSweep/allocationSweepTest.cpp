// Allocation failure along the demo's main road, through the loaded library: each step is run with
// one allocation failing, for every allocation it makes (or, for the long steps, for the first
// allocation of every distinct call stack and a stride over the rest). Every failing run starts on a
// freshly loaded library, as the run that counted the allocations did, and is retried at once in the
// same load. A failing run reports -50352 or prints what a clean run prints; the retry prints what a
// clean run prints (a failure that sticks or a half-made record left behind shows there) and
// allocates nothing of the library past the platform allocator; ASan finds no leak at the end. Every
// step of the demo has an entry in the sweep.
#include <execinfo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "framework/os/loader.h"
#include "framework/pal/eventLog.h"
#include "framework/pal/memory.h"
#include "tests/e2e/allocationSweep/libraryNew.h"
#include "tools/travex/demoSteps.h"

namespace {
using nTravex::tDemoContext;
using nTravex::tDemoStep;

enum class eSweep {
  kEveryAllocation,  // each n of the clean run
  kEveryCallSite,    // the first n of each distinct call site, and every kStride-th n
};
constexpr u64 kStride = 997;
// A call site: the innermost frames of the stack that asks the platform allocator (the recorder's
// own two frames left out).
constexpr int kOwnFrames = 2;
constexpr int kCallSiteFrames = 6;

struct tSweepEntry {
  const char* step;
  eSweep sweep;
  u32 shards;  // test cases the step's allocations are dealt over (round robin), run in parallel
  // What the step's line measures against real time, which no two runs need agree on: left out of
  // the comparison with a clean run.
  const char* measured = nullptr;
};

// One entry per step of the demo's road.
constexpr tSweepEntry kSweep[] = {
    {"load", eSweep::kEveryAllocation, 1},
    {"bring-up", eSweep::kEveryAllocation, 1},
    {"ai-read", eSweep::kEveryAllocation, 1},
    {"ai-read-dma", eSweep::kEveryAllocation, 1},
    {"ao-write", eSweep::kEveryAllocation, 1},
    {"ao-task", eSweep::kEveryAllocation, 6},
    {"ao-waveform", eSweep::kEveryCallSite, 4, "[0-9]+ updates|over [0-9]+ periods"},
    {"self-calibration", eSweep::kEveryCallSite, 4},
    {"external-calibration", eSweep::kEveryCallSite, 6},
    {"remote-calibration", eSweep::kEveryAllocation, 3},
    {"ai-verify", eSweep::kEveryAllocation, 6},
    {"ai-task", eSweep::kEveryCallSite, 3},
    {"ai-task-continuous", eSweep::kEveryCallSite, 3, "[0-9]+ scans read"},
    {"ai-task-on-demand", eSweep::kEveryCallSite, 2},
    {"channels", eSweep::kEveryAllocation, 2},
    {"capabilities", eSweep::kEveryCallSite, 3},
    {"topography", eSweep::kEveryAllocation, 1},
    {"routes", eSweep::kEveryAllocation, 2},
    {"timing", eSweep::kEveryAllocation, 2},
    {"analog-trigger", eSweep::kEveryAllocation, 2},
    {"accessories", eSweep::kEveryAllocation, 10},
};

const tDemoStep* findStep(std::string_view name) {
  for (const tDemoStep& s : nTravex::demoSteps())
    if (name == s.name) return &s;
  return nullptr;
}

struct tCase {
  const tSweepEntry* entry;
  u32 shard;
};
void PrintTo(const tCase& c, std::ostream* os) { *os << c.entry->step << " shard " << c.shard; }

std::vector<tCase> cases() {
  std::vector<tCase> out;
  for (const tSweepEntry& e : kSweep)
    for (u32 shard = 0; shard < e.shards; ++shard) out.push_back({&e, shard});
  return out;
}

std::string caseName(const testing::TestParamInfo<tCase>& info) {
  std::string name = info.param.entry->step;
  std::replace(name.begin(), name.end(), '-', '_');
  return name + "_" + std::to_string(info.param.shard);
}

// The allocation count of a clean run, and the first allocation of each call site in it.
class tAllocationRecorder {
 public:
  explicit tAllocationRecorder(bool stacks) : stacks_(stacks), first_(nQVPAL100::memAllocationCount()) {
    if (stacks_) {
      void* warm[2];
      backtrace(warm, 2);  // loads the unwinder before it runs inside the allocator
    }
    nQVPAL100::memObserveAllocations(&observe, this);
  }
  ~tAllocationRecorder() { stop(); }
  void stop() { nQVPAL100::memObserveAllocations(nullptr, nullptr); }

  // 1 .. the count of the run's allocations.
  u64 count() const { return nQVPAL100::memAllocationCount() - first_; }
  // The first allocation (counted from 1) of each distinct call site.
  std::vector<u64> firstOfEachSite() const {
    std::lock_guard<std::mutex> guard(lock_);
    return firsts_;
  }

 private:
  static void observe(u64 number, void* context) {
    auto* self = static_cast<tAllocationRecorder*>(context);
    if (!self->stacks_) return;
    void* frames[kOwnFrames + kCallSiteFrames];
    const int depth = backtrace(frames, kOwnFrames + kCallSiteFrames);
    if (depth <= kOwnFrames) return;
    std::string key(reinterpret_cast<const char*>(frames + kOwnFrames),
                    static_cast<std::size_t>(depth - kOwnFrames) * sizeof(void*));
    std::lock_guard<std::mutex> guard(self->lock_);
    if (self->seen_.insert(std::move(key)).second) self->firsts_.push_back(number - self->first_);
  }

  bool stacks_;
  u64 first_;
  mutable std::mutex lock_;
  std::unordered_set<std::string> seen_;
  std::vector<u64> firsts_;
};

// The stack of the one allocation a run makes fail, for the message when the run goes wrong.
class tFailureWitness {
 public:
  explicit tFailureWitness(u64 n) : target_(nQVPAL100::memAllocationCount() + n) {
    nQVPAL100::memObserveAllocations(&observe, this);
  }
  ~tFailureWitness() { nQVPAL100::memObserveAllocations(nullptr, nullptr); }
  // The failed allocation's callers, innermost first.
  std::string stack() const {
    std::string text;
    for (int i = kOwnFrames; i < depth_; ++i) text += "\n    " + nSweep::describeCodeAddress(frames_[i]);
    return text;
  }

 private:
  static void observe(u64 number, void* context) {
    auto* self = static_cast<tFailureWitness*>(context);
    if (number == self->target_) self->depth_ = backtrace(self->frames_, kWitnessFrames);
  }
  static constexpr int kWitnessFrames = 16;
  u64 target_;
  void* frames_[kWitnessFrames] = {};
  int depth_ = 0;
};

// The line of a clean run, with the numbers that differ between clean runs (times, noise) left
// open: another line matches when it has the same text and the same numbers everywhere else.
class tReferenceLine {
 public:
  tReferenceLine(const std::string& text, const char* measured)
      : measured_(measured ? std::optional<std::regex>(std::regex(measured)) : std::nullopt), parts_(split(text)) {}
  // Leaves open the numbers where another clean run's line differs; false when it differs elsewhere.
  bool learn(const std::string& other) {
    const std::vector<tPart> theirs = split(other);
    if (!sameShape(theirs)) return false;
    for (std::size_t i = 0; i < parts_.size(); ++i)
      if (parts_[i].text != theirs[i].text) parts_[i].open = true;
    return true;
  }
  bool matches(const std::string& text) const {
    const std::vector<tPart> theirs = split(text);
    if (!sameShape(theirs)) return false;
    for (std::size_t i = 0; i < parts_.size(); ++i)
      if (!parts_[i].open && parts_[i].text != theirs[i].text) return false;
    return true;
  }
  // The same text between the same count of numbers.
  bool shapedLike(const std::string& text) const { return sameShape(split(text)); }
  // The line with its open numbers as '#'.
  std::string text() const {
    std::string out;
    for (const tPart& p : parts_) out += p.open ? "#" : p.text;
    return out;
  }

 private:
  struct tPart {
    std::string text;
    bool number = false;
    bool open = false;
  };
  std::vector<tPart> split(const std::string& line) const {
    const std::string text = measured_ ? std::regex_replace(line, *measured_, "(measured)") : line;
    static const std::regex number("-?(0x[0-9A-Fa-f]+|[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?)");
    std::vector<tPart> parts;
    std::size_t at = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
      const std::size_t from = static_cast<std::size_t>(it->position());
      parts.push_back({text.substr(at, from - at)});
      parts.push_back({it->str(), true});
      at = from + static_cast<std::size_t>(it->length());
    }
    parts.push_back({text.substr(at)});
    return parts;
  }
  // The same text between the same count of numbers.
  bool sameShape(const std::vector<tPart>& theirs) const {
    if (theirs.size() != parts_.size()) return false;
    for (std::size_t i = 0; i < parts_.size(); ++i)
      if (!parts_[i].number && parts_[i].text != theirs[i].text) return false;
    return true;
  }
  std::optional<std::regex> measured_;
  std::vector<tPart> parts_;
};

class AllocationSweep : public testing::TestWithParam<tCase> {
 protected:
  void SetUp() override {
    ctx_.program = QV_TRAVEX_PATH;
    std::string failure;
    ASSERT_TRUE(ctx_.ensureStateDir(failure)) << failure;
    step_ = findStep(GetParam().entry->step);
    ASSERT_NE(step_, nullptr) << GetParam().entry->step << " is no step of the demo";
  }
  void TearDown() override {
    nQVPAL100::memClearFault();
    nQVPAL100::memObserveAllocations(nullptr, nullptr);
    unload();
  }

  // The library is loaded for each run of a step and its retry, as a host loads it; the load step
  // loads and unloads it itself.
  void load() {
    if (std::string_view(step_->name) == "load" || library_) return;
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library_, nullptr);
  }
  void unload() {
    if (library_) nQVOS::freeLibrary(library_);
    library_ = nullptr;
  }

  // Runs the step; false with its text when it failed.
  bool run(std::string& text) {
    ctx_.skipped.clear();
    text.clear();
    const bool ok = step_->run(ctx_, text);
    nQVPAL100::clearEventLogs();
    return ok;
  }
  // The retry after a failing run: it must succeed and not allocate past the platform allocator.
  bool retry(std::string& text, const std::string& when) {
    nSweep::countLibraryNew(true);
    const bool ok = run(text);
    nSweep::countLibraryNew(false);
    EXPECT_TRUE(ok) << when << ": the retry failed: " << text;
    EXPECT_EQ(nSweep::libraryNewCount(), 0u)
        << when << ": the library allocated past the platform allocator in " << nSweep::firstLibraryNewCaller();
    return ok;
  }
  // Whether `text` is what a clean run prints. A line that differs from the reference only in its
  // numbers gets further clean runs, each on a fresh load: a number that differs there too varies
  // between clean runs (a time, a count measured against the clock) and is left open.
  bool isClean(const std::string& text) {
    for (int again = 0; !reference_->matches(text); ++again) {
      if (again == kCleanRunsToLearn || !reference_->shapedLike(text)) return false;
      // A first run on a fresh load and a second in the same load, as the failing run and its retry.
      load();
      for (int inLoad = 0; inLoad < 2; ++inLoad) {
        std::string clean;
        const bool ok = run(clean);
        if (!ok || !reference_->learn(clean)) {
          unload();
          ADD_FAILURE() << "two clean runs print different lines:\n  " << reference_->text() << "\n  " << clean;
          return false;
        }
      }
      unload();
    }
    return true;
  }
  static constexpr int kCleanRunsToLearn = 3;

  std::optional<tReferenceLine> reference_;
  tDemoContext ctx_;
  const tDemoStep* step_ = nullptr;
  nQVOS::tModule* library_ = nullptr;
};

// The failing run's text names the allocator's code.
bool reportsMemoryFull(const std::string& text) {
  static const std::regex code("(^|[^0-9-])-50352([^0-9]|$)");
  return std::regex_search(text, code);
}

TEST_P(AllocationSweep, EachFailingAllocationIsReportedAndTheStepRunsCleanAfterwards) {
  const tSweepEntry& entry = *GetParam().entry;
  const bool bySite = entry.sweep == eSweep::kEveryCallSite;
  // A first load warms what the process keeps between loads (and brings the state directory to
  // what every later run starts from); the run of a second load counts the allocations a run on a
  // fresh load makes, and where, and prints the reference line.
  {
    load();
    std::string text;
    const bool ok = run(text);
    unload();
    ASSERT_TRUE(ok) << text;
    if (!ctx_.skipped.empty()) GTEST_SKIP() << ctx_.skipped;
  }
  std::vector<u64> targets;
  {
    load();
    tAllocationRecorder recorder(bySite);
    std::string text;
    const bool ok = run(text);
    recorder.stop();
    unload();
    ASSERT_TRUE(ok) << text;
    reference_.emplace(text, entry.measured);
    const u64 total = recorder.count();
    ASSERT_GT(total, 0u);
    if (bySite) {
      std::set<u64> chosen;
      for (u64 n : recorder.firstOfEachSite()) chosen.insert(n);
      for (u64 n = 1; n <= total; n += kStride) chosen.insert(n);
      targets.assign(chosen.begin(), chosen.end());
    } else {
      for (u64 n = 1; n <= total; ++n) targets.push_back(n);
    }
  }
  u32 failed = 0;
  for (std::size_t i = GetParam().shard; i < targets.size(); i += entry.shards) {
    const u64 n = targets[i];
    const std::string when = "after allocation " + std::to_string(n) + " failed";
    // The failing run on a fresh load, and its retry at once in the same load.
    load();
    std::string text, again, stack;
    bool ok = false;
    {
      tFailureWitness witness(n);
      nQVPAL100::memFailAfter(n);
      ok = run(text);
      nQVPAL100::memClearFault();
      stack = witness.stack();
    }
    const bool retried = retry(again, when);
    unload();
    if (!ok) {
      ++failed;
      EXPECT_TRUE(reportsMemoryFull(text)) << "allocation " << n << ": " << text << "\n  it failed in" << stack;
    } else {
      EXPECT_TRUE(isClean(text)) << "allocation " << n
                                 << " failed and the step succeeded with something else than a clean run:\n  "
                                 << text << "\n  where a clean run makes\n  " << reference_->text()
                                 << "\n  it failed in" << stack;
    }
    if (retried) {
      EXPECT_TRUE(isClean(again)) << when << ": the retry made something else than a clean run:\n  " << again
                                  << "\n  where a clean run makes\n  " << reference_->text() << "\n  it failed in"
                                  << stack;
    }
    if (HasFailure()) return;  // the first fault is the one to mend
  }
  RecordProperty("allocations", static_cast<int>(targets.size()));
  RecordProperty("failed", static_cast<int>(failed));
}

INSTANTIATE_TEST_SUITE_P(Steps, AllocationSweep, testing::ValuesIn(cases()), caseName);

// A step that joins the demo joins the sweep: without an entry here this fails.
TEST(AllocationSweepPlan, EveryStepOfTheDemoIsSwept) {
  for (const tDemoStep& step : nTravex::demoSteps()) {
    if (!step.run) continue;
    const bool listed = std::any_of(std::begin(kSweep), std::end(kSweep),
                                    [&](const tSweepEntry& e) { return std::string_view(e.step) == step.name; });
    EXPECT_TRUE(listed) << step.name << " has no entry in the allocation sweep";
  }
}
}  // namespace
