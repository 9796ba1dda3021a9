// Starts the host services once for a test program, as WinMain would.
#pragma once
#include "AppHost.h"

inline void EnsureHost() {
    static bool ready = host::Initialize(GetModuleHandleW(nullptr));
    (void)ready;
}
