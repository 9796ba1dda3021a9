#pragma once
// For tests that need something of the machine they run on (a font drawn
// without smoothing, short file names, a program built by the other tree).
#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tests {

// CI (and a fresh machine set up by the project's own scripts) must be able
// to measure everything; there a missing precondition is a fault of the
// setup, not a reason to look away.
inline bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::string_view(ci) != "0" && std::string_view(ci) != "false";
}

#ifdef _WIN32
// Wine's ntdll exports its version; Windows' does not.
inline bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#endif

}  // namespace tests

// Skips on a developer's machine that lacks what the test needs; fails in CI.
#define SKIP_UNLESS_CI(why)                        \
    do {                                           \
        if (::tests::RunningInCi()) FAIL() << why; \
        GTEST_SKIP() << why;                       \
    } while (0)

#ifdef _WIN32
// For tests of texts in the Chinese ANSI code page. Under Wine the code page
// follows LANG, which the build sets for them, so another one there is a
// fault of the setup. On Windows it is the system's locale, which a test
// cannot change: the test is skipped with the reason.
#define REQUIRE_CHINESE_CODE_PAGE()                                                                    \
    do {                                                                                               \
        if (GetACP() == 936u) break;                                                                   \
        if (::tests::RunningUnderWine()) FAIL() << "run with LANG=zh_CN.UTF-8";                        \
        GTEST_SKIP() << "needs the Chinese (Simplified) ANSI code page 936 (Language for non-Unicode " \
                        "programs); this system's is "                                                 \
                     << GetACP();                                                                      \
    } while (0)
#endif
