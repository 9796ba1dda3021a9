/*
 * Checks LateRoutine with lstrlenW from kernel32: a routine that is found gets its arguments, and
 * one that is not gives the failure value and sets the last error.
 */
#include "SystemDll.h"

#include <gtest/gtest.h>

namespace win::sysdll {
namespace {

TEST(LateRoutine, CallsTheRoutineWithItsArguments) {
    const LateRoutine<decltype(::lstrlenW)> length(L"kernel32.dll", "lstrlenW");
    ASSERT_NE(length.Get(), nullptr);
    // A length is never -1, so the failure value cannot pass for a result.
    EXPECT_EQ(length.CallOr(-1, L"abcd"), 4);
}

TEST(LateRoutine, AMissingRoutineFailsAsTheApiFails) {
    struct Case {
        const wchar_t* dll;
        const char* name;
    } cases[] = {
        {L"kernel32.dll", "NoSuchRoutineAnywhere"},
        {L"no-such-library.dll", "lstrlenW"},
    };
    for (const Case& c : cases) {
        const LateRoutine<decltype(::lstrlenW)> missing(c.dll, c.name);
        EXPECT_EQ(missing.Get(), nullptr);
        // Cleared after the lookup, so the error checked below can only come from CallOr.
        SetLastError(0);
        EXPECT_EQ(missing.CallOr(-1, L"abcd"), -1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    }
}

}  // namespace
}  // namespace win::sysdll
