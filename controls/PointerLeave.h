// Knowing when the pointer leaves a window without looking at it over and
// over: the system reports a leave with WM_MOUSELEAVE (TrackMouseEvent), and
// a mouse move that another window of the same thread receives (the parent,
// a sibling, or the parent through a corner a window region cuts away)
// reports it at once, without waiting for the system's own check. Nothing
// runs while the pointer rests.
#pragma once

#include <windows.h>

namespace controls {

// Asks for one WM_MOUSELEAVE to `window` when the pointer leaves it; one
// window of a thread is watched at a time, as with TrackMouseEvent. False when
// the system refuses.
bool WatchPointerLeave(HWND window);
// No more watching for `window` (it is going away).
void StopWatchingPointerLeave(HWND window);

}  // namespace controls
