// The whole demo (travex demo, every step) on a state directory of a disk-backed file system against
// the same demo on tmpfs, in turns (bench/pairedTiming.h): wall time, each run in a fresh directory
// and checked to exit 0. The baseline runs the same program and steps; only the file system of the
// state directory (the EEPROM image, the configuration store, the lock) differs, so the ratio is
// what syncing the store and the image costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/vfs.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "bench/pairedTiming.h"
#include "bench/ratio.h"

extern char** environ;

namespace {
constexpr long kTmpfsMagic = 0x01021994;

bool onTmpfs(const char* path) {
  struct statfs st {};
  return ::statfs(path, &st) == 0 && static_cast<long>(st.f_type) == kTmpfsMagic;
}

// The seconds of one demo in a fresh state directory under `base`; negative when it did not exit 0.
f64 demoSeconds(const std::string& base) {
  std::string dir = base + "/travex-bench-XXXXXX";
  if (!::mkdtemp(dir.data())) return -1.0;
  const char* argv[] = {QV_TRAVEX_PATH, "demo", "--state", dir.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  int status = -1;
  const f64 seconds = nBench::timed([&] {
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0)
      ::waitpid(child, &status, 0);
  });
  posix_spawn_file_actions_destroy(&actions);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void demoOnDiskAgainstTmpfs(benchmark::State& state) {
  if (onTmpfs(QV_BENCH_DISK_DIR) || !onTmpfs("/dev/shm"))
    return state.SkipWithError("needs " QV_BENCH_DISK_DIR " on a disk and /dev/shm on tmpfs");
  bool failed = false;
  const auto run = [&](const char* base) {
    const f64 t = demoSeconds(base);
    failed = failed || t < 0;
    return t < 0 ? 1.0 : t;
  };
  nBench::tPairedTiming timing;
  timing.run(state, [&] { return run(QV_BENCH_DISK_DIR); }, [&] { return run("/dev/shm"); });
  if (failed) return state.SkipWithError("a demo failed");
  timing.report(state, 1, false);
}

const nBench::tGoal kDemoOnDisk("travex demo, wall time with its state directory on a disk over on tmpfs",
                                nBench::eBound::kAtMost, 1.3,
                                [](const nBench::tResults& r) { return r.counter("demoOnDiskAgainstTmpfs", "ratio"); });
}  // namespace

BENCHMARK(demoOnDiskAgainstTmpfs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
