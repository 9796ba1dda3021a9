// Starting another program: the one place that fills in CreateProcess for
// the programs, their host and the tests that drive them.
#pragma once

#include "Handles.h"

#include <windows.h>

#include <string>

namespace win {

// A started process: its handle (nothing held when the start failed, with
// GetLastError saying why) and its id.
struct StartedProcess {
    KernelHandle handle;
    DWORD id = 0;
};

// Runs `commandLine` with a normal, focused window (show state 1).
// `program` (may be nullptr) names the file to run, so that the command line
// cannot be read as another program; `folder` (nullptr: this process's) is
// the new process's current folder.
StartedProcess StartProcess(const wchar_t* program, const std::wstring& commandLine, const wchar_t* folder = nullptr);

}  // namespace win
