// System-folder and path helpers of the setup runner, and the INF installer.
#pragma once
#include <string>

namespace mdlSetup {

// The Windows system folder without a trailing backslash; empty on failure.
std::wstring GetSystemFolder();

// The part of the path after its last backslash (the whole path when it
// holds none, empty when it ends with one).
std::wstring FileNameOfPath(const std::wstring& path);

}  // namespace mdlSetup
