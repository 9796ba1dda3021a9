// The control host's keyboard routing among the live hosts of a window:
// Alt+letter to the control whose access key it is, and Enter and Esc (as the
// dialog manager reports them) to the default and cancel buttons, with the
// "shown as default" look following the focus among push buttons as in a dialog.
#include "ControlHost.h"

#include <algorithm>

namespace controls {
namespace {

wchar_t LowerChar(wchar_t c) {
    return static_cast<wchar_t>(
        reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)))));
}

}  // namespace

// --- Access keys ---------------------------------------------------------------------

bool ControlHost::DeliverAccessKey(wchar_t key) {
    if (!hwnd_ || destroying_ || !IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_)) return false;
    const wchar_t wanted = LowerChar(key);
    for (const wchar_t k : accessKeys_) {
        if (LowerChar(k) == wanted) {
            control_.OnAccessKeyPress(static_cast<int16_t>(key));
            return true;
        }
    }
    return false;
}

bool ControlHost::PreTranslateMessage(const MSG& msg) {
    if (msg.message != WM_SYSCHAR || !msg.hwnd) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    // Copy: a notice may create or destroy hosts.
    const std::vector<ControlHost*> hosts = LiveHosts();
    for (ControlHost* host : hosts) {
        if (std::find(LiveHosts().begin(), LiveHosts().end(), host) == LiveHosts().end()) continue;
        if (GetAncestor(host->hwnd_, GA_ROOT) == root && host->DeliverAccessKey(static_cast<wchar_t>(msg.wParam)))
            return true;
    }
    return false;
}

// --- Default and cancel buttons ----------------------------------------------------

namespace {

// Whether `hwnd` is a push button to the dialog manager (ours or a standard one).
bool IsAnyPushButton(HWND hwnd) {
    if (!hwnd) return false;
    const LRESULT code = SendMessageW(hwnd, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

void ControlHost::SetDisplayAsDefault(bool shown) {
    if (ambient_.displayAsDefault == shown) return;
    AmbientProperties ambient = ambient_;
    ambient.displayAsDefault = shown;
    SetAmbient(ambient);
    NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
}

void ControlHost::SetDefault(bool isDefault) {
    isDefault_ = isDefault;
    if (!hwnd_) {
        ambient_.displayAsDefault = isDefault;
        return;
    }
    const HWND root = GetAncestor(hwnd_, GA_ROOT);
    const HWND focus = GetFocus();
    const bool buttonHasFocus = focus && GetAncestor(focus, GA_ROOT) == root && IsAnyPushButton(focus);
    // One default button per window.
    const std::vector<ControlHost*> hosts = LiveHosts();
    for (ControlHost* host : hosts) {
        if (host == this || GetAncestor(host->hwnd_, GA_ROOT) != root) continue;
        if (isDefault) host->isDefault_ = false;
        if (!buttonHasFocus && host->control_.IsPushButton()) host->SetDisplayAsDefault(false);
    }
    if (!buttonHasFocus) SetDisplayAsDefault(isDefault);
}

// The focus came to this push button: as in a dialog, it shows as the
// default button and every other button of the window does not.
void ControlHost::TakeDefaultLook() {
    const HWND root = GetAncestor(hwnd_, GA_ROOT);
    const std::vector<ControlHost*> hosts = LiveHosts();
    for (ControlHost* host : hosts) {
        if (host != this && host->hwnd_ && GetAncestor(host->hwnd_, GA_ROOT) == root && host->control_.IsPushButton())
            host->SetDisplayAsDefault(false);
    }
    SetDisplayAsDefault(true);
}

// The focus left this push button for `newFocus`. Within the window and to a
// control that is no button, the window's default button shows as default
// again. To another button, that button takes the look. Out of the window
// (another program, a message box) nothing changes, as in a dialog.
void ControlHost::GiveBackDefaultLook(HWND newFocus) {
    const HWND root = GetAncestor(hwnd_, GA_ROOT);
    if (!newFocus || GetAncestor(newFocus, GA_ROOT) != root) return;
    if (ControlHost* next = FromWindow(newFocus); next && next->control_.IsPushButton()) return;
    const bool toStandardButton = IsAnyPushButton(newFocus);
    const std::vector<ControlHost*> hosts = LiveHosts();
    for (ControlHost* host : hosts) {
        if (host->hwnd_ && GetAncestor(host->hwnd_, GA_ROOT) == root && host->control_.IsPushButton())
            host->SetDisplayAsDefault(!toStandardButton && host->isDefault_);
    }
}

bool ControlHost::HandleDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!window || (message != WM_COMMAND && message != DM_GETDEFID)) return false;
    auto inWindow = [window](const ControlHost* host) {
        return host->hwnd_ && !host->destroying_ && host->ready_ && GetAncestor(host->hwnd_, GA_ROOT) == window;
    };
    auto find = [&](auto wanted) -> ControlHost* {
        for (ControlHost* host : LiveHosts())
            if (inWindow(host) && wanted(*host)) return host;
        return nullptr;
    };
    if (message == DM_GETDEFID) {
        ControlHost* host = find([](const ControlHost& h) { return h.isDefault_; });
        if (!host) return false;
        result = MAKELRESULT(GetDlgCtrlID(host->hwnd_), DC_HASDEFID);
        return true;
    }
    // WM_COMMAND: from the button itself (Enter on a focused push button, or
    // the default button found through DM_GETDEFID), or IDCANCEL for Esc and
    // IDOK for Enter when no button was found.
    const HWND from = reinterpret_cast<HWND>(lParam);
    ControlHost* target = nullptr;
    if (ControlHost* host = FromWindow(from); host && inWindow(host) && HIWORD(wParam) == BN_CLICKED) {
        target = host;
    } else if (LOWORD(wParam) == IDCANCEL) {
        target = find([](const ControlHost& h) { return h.isCancel_; });
    } else if (LOWORD(wParam) == IDOK && !from) {
        target = find([](const ControlHost& h) { return h.isDefault_; });
    }
    if (!target) return false;
    if (IsWindowVisible(target->hwnd_) && IsWindowEnabled(target->hwnd_)) target->control_.OnDefaultAction();
    result = 0;
    return true;
}

}  // namespace controls
