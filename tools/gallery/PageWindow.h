// The frame every gallery page shares: a fixed-size top-level window on the
// button-face colour, and its message loop with the controls' access keys
// and dialog-style keyboard navigation.
#pragma once

#include <windows.h>

namespace gallery {

// Registers `className` with `proc` and makes a hidden page window whose
// client area is `clientWidth` × `clientHeight` pixels. Null on failure.
HWND CreatePageWindow(WNDPROC proc, const wchar_t* className, const wchar_t* title, int clientWidth, int clientHeight);

// Runs the page's messages until the program quits; returns the quit code.
int RunPageMessages(HWND page);

}  // namespace gallery
