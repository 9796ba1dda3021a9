// The start every program of ours shares, from wWinMain: DLLs only from the
// system folder, the host services, the program's own Main, then its messages
// until its last form has unloaded.
#pragma once
#include <windows.h>

namespace common {

// Returns the exit code for wWinMain: 1 when the host cannot start (Main does
// not run), else the message loop's. A program that ends itself with its own
// exit code (EndProgram, as Strendal does from its window) never comes back.
int RunProgram(HINSTANCE instance, void (*main)());

}  // namespace common
