#pragma once
// For tests that need something of the machine they run on (a font drawn
// without smoothing, short file names, a program built by the other tree).
#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace project::testing {

// CI (and a fresh machine set up by the project's own scripts) must be able
// to measure everything; there a missing precondition is a fault of the
// setup, not a reason to look away.
inline bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::string_view(ci) != "0" && std::string_view(ci) != "false";
}

}  // namespace project::testing

// Skips on a developer's machine that lacks what the test needs; fails in CI.
#define SKIP_UNLESS_CI(why)                                   \
    do {                                                      \
        if (::project::testing::RunningInCi()) FAIL() << why; \
        GTEST_SKIP() << why;                                  \
    } while (0)
