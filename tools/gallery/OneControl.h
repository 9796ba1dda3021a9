// One control of the gallery painted into a bitmap: the common part of the
// --bar and --button modes.
#pragma once

#include "ControlHost.h"

#include <functional>
#include <string>

namespace tools::gallery {

// Makes `control` on a hidden window of its own from `args` (its parent is
// set here: a window as large as the control's bounds, painted with light
// diagonal stripes; the bounds give the size in pixels), lets `prepare` put it into
// the state to show, writes its drawing surface to `out` as a 32-bit bitmap
// and destroys it again. 0 on success; 1, with a one-line message naming
// `what`, when the control cannot be made at that size or written.
int RenderControlToBitmap(controls::HostedControl& control, controls::HostCreateArgs args, const wchar_t* what,
                          const std::wstring& out, const std::function<void()>& prepare = {});

// Paints what the parent of `control` shows under it into `dc` (at 0, 0),
// through WM_PRINTCLIENT: a hidden parent has no pixels on the screen to copy.
void PrintParentInto(HWND control, HDC dc);

}  // namespace tools::gallery
