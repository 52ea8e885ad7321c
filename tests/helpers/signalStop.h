#pragma once
// A travex task command stopped by a signal mid-run, as Ctrl-C or a kill stops it.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/helpers/runCommand.h"

namespace nTestSupport {
// `travex ARGUMENTS --output FILE` (FILE in `directory`), stopped by SIGINT and then, in a second
// run, by SIGTERM once FILE holds 30 lines: each run exits 130 and 143, FILE holds `header` and
// then lines numbered from 0, and standard error holds only "N DONE (stopped)" for the N lines.
inline void expectStoppedBySignals(const std::vector<std::string>& arguments, const std::string& header,
                                   const std::string& done, const std::string& directory) {
  const struct {
    int signal, code;
  } signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& s : signals) {
    SCOPED_TRACE(s.signal);
    const std::string output = directory + "/output" + std::to_string(s.signal) + ".tsv",
                      errors = directory + "/errors" + std::to_string(s.signal) + ".txt";
    std::vector<std::string> run = arguments;
    run.insert(run.end(), {"--output", output});
    // Far longer than the test, stopped once its file shows lines: they are written as they come.
    EXPECT_EQ(runUntilLines(run, output, 30, s.signal, errors), s.code);
    const auto lines = fileLines(output), said = fileLines(errors);
    ASSERT_GE(lines.size(), 30u);
    EXPECT_EQ(lines[0], header);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], std::to_string(lines.size() - 1) + " " + done + " (stopped)");
    for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i].rfind(std::to_string(i - 1) + "\t", 0), 0u);
  }
}
}  // namespace nTestSupport
