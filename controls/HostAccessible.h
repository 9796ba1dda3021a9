// The accessible object (IAccessible) of a hosted control's window: what a
// screen reader or a test tool reads about the control (role, name, state,
// value, keyboard shortcut) and how it presses it (the default action). The
// control describes itself through HostedControl::DescribeAccessible; the
// host answers WM_GETOBJECT with this object.
#pragma once

#include <windows.h>
#include <oleacc.h>

namespace controls {

// (Code names the interface as __uuidof(IAccessible): with MinGW the import
// library's IID_IAccessible resolves to a thunk, not to the identifier.)
//
// A new object for the control hosted in `hwnd`, with one reference for the
// caller. The object asks the host on every call, so it may outlive the
// window: it then answers RPC_E_DISCONNECTED.
IAccessible* CreateHostAccessible(HWND hwnd);

}  // namespace controls
