// The accessible object (IAccessible) of a hosted control's window: what a
// screen reader or a test tool reads about the control (role, name, state,
// value, keyboard shortcut) and how it presses it (the default action). The
// control describes itself through HostedControl::DescribeAccessible; the
// host answers WM_GETOBJECT with this object.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace controls {

// What a control is to assistive technology (screen readers, test tools):
// the accessible object the host hands out for its window describes it.
// The host adds what the window itself tells (focused, focusable, disabled,
// invisible) to `state`.
struct AccessibleDescription {
    long role = 0;                  // ROLE_SYSTEM_*
    std::wstring name;              // what is read out, e.g. the caption without its "&"
    std::wstring value;             // empty: the control has no value
    long state = 0;                 // STATE_SYSTEM_* the control knows itself (pressed, checked, default)
    std::wstring defaultAction;     // empty: the control has none
    std::wstring keyboardShortcut;  // e.g. "Alt+c"
};

// How the object learns what the control in `hwnd` is now: false once the
// control is gone or gives no accessible object.
using DescribeWindow = bool (*)(HWND hwnd, AccessibleDescription& out);

// (Code names the interface as __uuidof(IAccessible): with MinGW the import
// library's IID_IAccessible resolves to a thunk, not to the identifier.)
//
// A new object for the control hosted in `hwnd`, with one reference for the
// caller. The object asks `describe` on every call, so it may outlive the
// window: it then answers RPC_E_DISCONNECTED.
IAccessible* CreateHostAccessible(HWND hwnd, DescribeWindow describe);

}  // namespace controls
