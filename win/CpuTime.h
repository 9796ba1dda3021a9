// The CPU time a process has used, for benchmarks that measure what waiting
// costs rather than how long it takes.
#pragma once

#include <windows.h>

namespace win {

// User and kernel time of this process so far, in seconds.
inline double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& ft) {
        ULARGE_INTEGER v;
        v.LowPart = ft.dwLowDateTime;
        v.HighPart = ft.dwHighDateTime;
        return static_cast<double>(v.QuadPart) / 1e7;  // 100-nanosecond units
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace win
