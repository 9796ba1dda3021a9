#include "PointerLeave.h"

namespace controls {
namespace {

// The watched window and the hook that sees the thread's mouse messages
// while it is watched.
thread_local HWND watched = nullptr;
thread_local HHOOK moveHook = nullptr;

void EndWatch() {
    if (moveHook) UnhookWindowsHookEx(moveHook);
    moveHook = nullptr;
    watched = nullptr;
}

LRESULT CALLBACK SeeMouseMessage(int code, WPARAM message, LPARAM info) {
    const LRESULT next = CallNextHookEx(nullptr, code, message, info);
    if (code != HC_ACTION || (message != WM_MOUSEMOVE && message != WM_NCMOUSEMOVE) || !watched) return next;
    const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(info);
    if (mouse->hwnd == watched) return next;
    // Another window of ours has the pointer: the watched one has lost it.
    const HWND left = watched;
    TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, left, 0};
    TrackMouseEvent(&cancel);
    EndWatch();
    PostMessageW(left, WM_MOUSELEAVE, 0, 0);
    return next;
}

}  // namespace

bool WatchPointerLeave(HWND window) {
    if (!window) return false;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
    if (!TrackMouseEvent(&track)) return false;
    watched = window;
    if (!moveHook) moveHook = SetWindowsHookExW(WH_MOUSE, &SeeMouseMessage, nullptr, GetCurrentThreadId());
    return true;
}

void StopWatchingPointerLeave(HWND window) {
    if (window && window == watched) EndWatch();
}

}  // namespace controls
