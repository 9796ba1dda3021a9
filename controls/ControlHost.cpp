/*
 * Gives a control without a window of its own a real child window and turns that window's messages
 * into notices such as OnMouseDown, OnTimer or OnShow. Create makes the window, lets the control
 * set up its properties and only then sets ready_; from there until WM_DESTROY, HandleMessage
 * passes notices on, unless destroying_ is set. The control draws into the surface, and painting
 * merely copies from it. The list of live hosts and the message pump are shared by all hosts
 * without a lock, so everything here belongs on the one UI thread.
 */
#include "ControlHost.h"

#include "Com.h"
#include "Handles.h"
#include "PointerLeave.h"
#include "SystemDll.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>

namespace controls {
namespace {

constexpr wchar_t kWindowClass[] = L"StrendalControlHost";

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

bool RegisterHostClass(WNDPROC proc) {
    // Remembers success only, so a failed registration is tried again by the next Create. A class
    // that is already there counts as success.
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;  // double clicks arrive as their own notice
    wc.lpfnWndProc = proc;
    wc.hInstance = ModuleInstance();
    wc.lpszClassName = kWindowClass;
    // No class cursor and no background brush: the host sets the pointer and
    // paints every pixel from its surface.
    registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

int16_t CurrentShiftState() {
    // GetKeyState is negative while a key is down. It gives the state that belongs to the message
    // being handled, not that of the keyboard at this instant.
    int16_t shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= kShiftMask;
    if (GetKeyState(VK_CONTROL) < 0) shift |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltMask;
    return shift;
}

int16_t ButtonsFromKeyFlags(WPARAM flags) {
    int16_t buttons = 0;
    if (flags & MK_LBUTTON) buttons |= kLeftButton;
    if (flags & MK_RBUTTON) buttons |= kRightButton;
    if (flags & MK_MBUTTON) buttons |= kMiddleButton;
    return buttons;
}

LPCWSTR StandardCursorFor(int16_t kind) {
    switch (kind) {
        case kPointerCross: return IDC_CROSS;
        case kPointerIBeam: return IDC_IBEAM;
        case kPointerHourglass: return IDC_WAIT;
        case kPointerNoDrop: return IDC_NO;
        case kPointerArrowHourglass: return IDC_APPSTARTING;
        case kPointerHelp: return IDC_HELP;
        case kPointerSizeAll: return IDC_SIZEALL;
        default: return IDC_ARROW;
    }
}

}  // namespace

// Hosts with a window, for finding a window's host and routing keys among
// them. One UI thread, no locking.
std::vector<ControlHost*>& ControlHost::LiveHosts() {
    // Holds borrowed pointers: Create adds a host once its window exists, and WM_NCDESTROY takes
    // it out.
    static std::vector<ControlHost*> hosts;
    return hosts;
}

// --- HostedControl ------------------------------------------------------------

HostedControl::HostedControl() : host_(std::make_unique<ControlHost>(*this)) {}

// A derived control should call Host().Destroy() in its own destructor, so the
// destroyed notice reaches it while it is whole; here only the window goes.
HostedControl::~HostedControl() = default;

HostCreateArgs CreateArgsFromStored(const StoredControl& stored, HWND parent) {
    HostCreateArgs args;
    args.parent = parent;
    args.name = stored.QualifiedName();
    // Width and height are converted on their own and then added, so the size in pixels does not
    // depend on the position. At 96 dpi (15 twips to a pixel) left 1200 and width 600 give the
    // edges 80 and 120.
    const int left = TwipsToPixelsX(stored.left), top = TwipsToPixelsY(stored.top);
    args.bounds = {left, top, left + TwipsToPixelsX(stored.width), top + TwipsToPixelsY(stored.height)};
    // Only borrowed: stored has to live until Create has read the properties.
    args.stored = &stored.bag;
    args.isDefault = stored.bag.ReadBool(L"Default", false);
    args.isCancel = stored.bag.ReadBool(L"Cancel", false);
    return args;
}

// --- HostTimer ----------------------------------------------------------------

void HostTimer::SetInterval(uint32_t milliseconds) {
    interval_ = milliseconds;
    Apply();
}

void HostTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

// Brings the window's timer in line with interval_ and enabled_. Both setters end here, and Create
// calls it for each timer.
void HostTimer::Apply() {
    HWND hwnd = host_.Hwnd();
    // Without a window the settings just wait; Create applies them once there is one.
    if (!hwnd) {
        running_ = false;
        return;
    }
    // An interval of 0 means a stopped timer.
    if (enabled_ && interval_ > 0) {
        // SetTimer with the same window and id replaces the running timer, so each change starts
        // the interval afresh.
        running_ = SetTimer(hwnd, id_, interval_, nullptr) != 0;
    } else if (running_) {
        // A WM_TIMER already in the queue survives KillTimer; clearing running_ lets HandleMessage
        // drop it.
        KillTimer(hwnd, id_);
        running_ = false;
    }
}

// --- ControlHost: life --------------------------------------------------------

ControlHost::ControlHost(HostedControl& control) : control_(control) {}

ControlHost::~ControlHost() {
    // The control is being torn down: no more notices to it.
    destroying_ = true;
    // DestroyWindow delivers WM_DESTROY and WM_NCDESTROY before it returns, so the timers and the
    // entry in LiveHosts are gone before the members are.
    Destroy();
}

// Returns false when the host already has a window, or when the class or the window cannot be
// made. The control then hears, in this order, OnCreated, OnReadProperties or OnInitProperties,
// and OnResize; other window notices are held back until ready_ is set.
bool ControlHost::Create(const HostCreateArgs& args) {
    if (hwnd_ || !RegisterHostClass(&WindowObject::Procedure)) return false;
    ambient_ = args.ambient;
    if (ambient_.displayName.empty()) ambient_.displayName = args.name;
    canGetFocus_ = args.canGetFocus;
    wantsArrowKeys_ = args.wantsArrowKeys;
    isDefault_ = args.isDefault;
    isCancel_ = args.isCancel;
    // The default button shows as default until another button takes the focus.
    if (isDefault_) ambient_.displayAsDefault = true;
    surface_.SetFont(ambient_.font);

    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (args.visible) style |= WS_VISIBLE;
    if (args.canGetFocus) style |= WS_TABSTOP;
    // A rectangle with its edges reversed gives an empty window, not a negative size.
    const int width = std::max<LONG>(0, args.bounds.right - args.bounds.left);
    const int height = std::max<LONG>(0, args.bounds.bottom - args.bounds.top);
    // hwnd_ is set by WM_NCCREATE; WM_SIZE during creation only sizes the surface.
    HWND hwnd = CreateWindowExW(0, kWindowClass, args.name.c_str(), style, args.bounds.left, args.bounds.top, width,
                                height, args.parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.controlId)),
                                ModuleInstance(), CreateParam());
    if (!hwnd) return false;
    // FromWindow does not find this host before this point, so not during the creation messages
    // either.
    LiveHosts().push_back(this);
    // Starts the timers that were set up before there was a window.
    for (auto& timer : timers_) timer->Apply();

    control_.OnCreated();
    if (args.stored)
        control_.OnReadProperties(*args.stored);
    else
        control_.OnInitProperties();
    // Opens the gate for notices. Any earlier, a message could reach the control before its
    // properties are set.
    ready_ = true;
    surface_.Resize(width, height);
    // Called by hand, because OnSize kept quiet about the WM_SIZE sent during creation.
    control_.OnResize();
    // OnShow comes with a paint and needs ready_, so a repaint is asked for now. While a parent is
    // still hidden this is skipped, and the first paint after it appears does the work.
    if (args.visible && IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, FALSE);
    return true;
}

void ControlHost::Destroy() {
    if (hwnd_) DestroyWindow(hwnd_);
}

// --- Stored properties, events, ambient ----------------------------------------

void ControlHost::SaveProperties(PropertyBag& bag) {
    if (!destroying_) control_.OnWriteProperties(bag);
    ClearDirty();
}

void ControlHost::ReadProperties(const PropertyBag& bag) {
    if (!destroying_) control_.OnReadProperties(bag);
}

void ControlHost::PropertyChanged(std::wstring_view key) {
    dirty_ = true;
    // A key is listed once however often it changes: Caption, Font, Caption leaves two entries.
    for (const std::wstring& known : changedKeys_) {
        if (KeysEqual(known, key)) return;
    }
    changedKeys_.emplace_back(key);
}

void ControlHost::RaiseEvent(int32_t eventId, std::span<EventArg> args) {
    // Without a handler the event is dropped and args stay as they were.
    if (eventHandler_) eventHandler_(*this, eventId, args);
}

void ControlHost::SetAmbient(const AmbientProperties& ambient) {
    // The differences are noted before ambient_ is overwritten and reported after it, so a control
    // that is told of one change already reads all the new values.
    std::vector<const wchar_t*> changed;
    if (ambient.userMode != ambient_.userMode) changed.push_back(kAmbientUserMode);
    if (ambient.displayName != ambient_.displayName) changed.push_back(kAmbientDisplayName);
    if (!(ambient.font == ambient_.font)) changed.push_back(kAmbientFont);
    if (ambient.displayAsDefault != ambient_.displayAsDefault) changed.push_back(kAmbientDisplayAsDefault);
    ambient_ = ambient;
    // Until the control is ready the values are only stored, and no changes are reported.
    if (!ready_ || destroying_) return;
    for (const wchar_t* name : changed) control_.OnAmbientChanged(name);
}

// --- Drawing and window services -------------------------------------------------

void ControlHost::Refresh() {
    if (!hwnd_) return;
    InvalidateRect(hwnd_, nullptr, FALSE);
    // Sends WM_PAINT at once, so the window is up to date on return; Invalidate leaves the
    // painting to the message loop.
    UpdateWindow(hwnd_);
}

void ControlHost::Invalidate() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

bool ControlHost::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

void ControlHost::SetEnabled(bool enabled) {
    if (hwnd_) EnableWindow(hwnd_, enabled);
}

int32_t ControlHost::HeightTwips() const {
    RECT r{};
    if (!hwnd_ || !GetWindowRect(hwnd_, &r)) return 0;
    return PixelsToTwipsY(r.bottom - r.top);
}

void ControlHost::SetHeightTwips(int32_t twips) {
    RECT r{};
    if (!hwnd_ || !GetWindowRect(hwnd_, &r) || twips < 0) return;
    // The zeros for the position are ignored because of SWP_NOMOVE. A new size comes back as
    // WM_SIZE, through which the surface and the control follow.
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, TwipsToPixelsY(twips),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ControlHost::TrackMouseLeave() { return WatchPointerLeave(hwnd_); }

HostTimer& ControlHost::CreateTimer() {
    // Ids count from 1: the first timer is made while the list is empty. Each timer is a separate
    // allocation, so the returned reference stays good when the list grows.
    timers_.push_back(std::unique_ptr<HostTimer>(new HostTimer(*this, timers_.size() + 1)));
    return *timers_.back();
}

namespace {

// The pump used when the program has given none.
void PumpPlainly() {
    MSG msg;
    bool quit = false;
    WPARAM quitCode = 0;
    // Takes what is waiting and returns when the queue is empty; it does not wait for more.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posted again only after the loop: at once it would be taken again.
            quit = true;
            quitCode = msg.wParam;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Hands the quit on to the loop further out, with its exit code. Swallowed here, it would
    // leave that loop running.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

ControlHost::MessagePump& ProgramPump() {
    static ControlHost::MessagePump pump = nullptr;
    return pump;
}

}  // namespace

// One pump serves all hosts; null brings back the plain one.
void ControlHost::SetMessagePump(MessagePump pump) { ProgramPump() = pump; }

void ControlHost::PumpMessages() {
    if (MessagePump pump = ProgramPump()) {
        pump();
    } else {
        PumpPlainly();
    }
}

ControlHost* ControlHost::FromWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    // Compares handles and reads nothing from the window itself, so a window that is not a host
    // just gives null.
    for (ControlHost* host : LiveHosts())
        if (host->hwnd_ == hwnd) return host;
    return nullptr;
}

// --- Accessibility --------------------------------------------------------------------

void ControlHost::NotifyAccessibility(DWORD event) {
    if (hwnd_ && !destroying_) NotifyWinEvent(event, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

bool ControlHost::DescribeAccessible(AccessibleDescription& out) const {
    // False means there is no description to give, and AccessibleObject then answers 0.
    if (!hwnd_ || !ready_ || destroying_ || !control_.DescribeAccessible(out)) return false;
    const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    // The control supplies its own description; the flags that follow from the window are added
    // here, so they match its state at the moment of asking.
    if (!enabled) out.state |= STATE_SYSTEM_UNAVAILABLE;
    if (!IsWindowVisible(hwnd_)) out.state |= STATE_SYSTEM_INVISIBLE;
    if (canGetFocus_ && enabled) out.state |= STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == hwnd_) out.state |= STATE_SYSTEM_FOCUSED;
    return true;
}

LRESULT ControlHost::AccessibleObject(WPARAM wParam) {
    // Filled only to learn whether there is an answer. The object made below asks again through
    // describe whenever it is read.
    AccessibleDescription description;
    if (!DescribeAccessible(description)) return 0;
    // Handing an object to another program goes through COM; the window's
    // thread joins it the first time it is asked, and stays in it.
    thread_local const bool comReady = [] {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // RPC_E_CHANGED_MODE says the thread has already joined COM in another mode, which serves
        // as well.
        return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    }();
    if (!comReady) return 0;
    // The object may outlive this host: it finds the host through the window each time.
    const DescribeWindow describe = [](HWND hwnd, AccessibleDescription& out) {
        const ControlHost* host = FromWindow(hwnd);
        return host && host->DescribeAccessible(out);
    };
    const win::ComRef<IAccessible> object(CreateHostAccessible(hwnd_, describe));
    if (!object) return 0;
    const LRESULT result = win::sysdll::LresultFromObject(__uuidof(IAccessible), wParam, object.Get());
    // A failure is a negative error code: let the system give its own object.
    return result > 0 ? result : 0;
}

// --- Window messages ---------------------------------------------------------------

LRESULT ControlHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The last message a window gets, handled apart from the others and without any notice to the
    // control. The handle is kept in a local, because the steps after Detach still need it.
    if (message == WM_NCDESTROY) {
        const HWND hwnd = Detach();
        auto& hosts = LiveHosts();
        hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
        for (auto& timer : timers_) timer->running_ = false;
        StopWatchingPointerLeave(hwnd);
        ready_ = false;
        // A later window of this host would so get its own OnShow.
        shown_ = false;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return HandleMessage(message, wParam, lParam);
}

LRESULT ControlHost::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Notices go only to a whole control whose properties have been set up.
    const bool live = ready_ && !destroying_;
    switch (message) {
        case WM_ERASEBKGND: return 1;  // every pixel comes from the surface
        case WM_PAINT: OnPaintMessage(); return 0;
        case WM_PRINTCLIENT:
            // The caller's device context comes in wParam. There is no update region here, so the
            // whole surface is copied.
            BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, surface_.Width(), surface_.Height(), surface_.Hdc(), 0, 0,
                   SRCCOPY);
            return 0;
        case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_SHOWWINDOW:
            // Pairs OnHide with OnShow: a control that was never painted hears neither. Becoming
            // visible is not reported here but with the first paint.
            if (!wParam && shown_) {
                shown_ = false;
                if (live) control_.OnHide();
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (live) OnMouseButton(message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            if (live) {
                // The coordinates are read as signed, since with the mouse captured they are
                // negative to the left of or above the window.
                control_.OnMouseMove(ButtonsFromKeyFlags(wParam), CurrentShiftState(),
                                     static_cast<float>(GET_X_LPARAM(lParam)),
                                     static_cast<float>(GET_Y_LPARAM(lParam)));
            }
            return 0;
        case WM_MOUSELEAVE:
            if (live) control_.OnMouseLeave();
            return 0;
        case WM_CAPTURECHANGED:
            // Capture taken away (another window, a message box): the press is over.
            if (reinterpret_cast<HWND>(lParam) != hwnd_) pressedButtons_ = 0;
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (live) control_.OnKeyDown(static_cast<int16_t>(wParam), CurrentShiftState());
            // The Alt variant goes on to the system, which makes commands such as Alt+F4 out of
            // it.
            if (message == WM_KEYDOWN) return 0;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (live) control_.OnKeyUp(static_cast<int16_t>(wParam), CurrentShiftState());
            if (message == WM_KEYUP) return 0;
            break;
        case WM_CHAR:
            if (live) control_.OnKeyPress(static_cast<int16_t>(wParam));
            return 0;
        case WM_SYSCHAR: {
            // Wrapped up as a queue message so that PreTranslateMessage can have it first; if it
            // declines, the system gets it.
            MSG msg{hwnd_, message, wParam, lParam, 0, {}};
            if (PreTranslateMessage(msg)) return 0;
            break;
        }
        case WM_GETDLGCODE: {
            // Tells the dialog keyboard handling that characters belong to the control. Arrow keys
            // are claimed only on request; otherwise they may move the focus between controls.
            LRESULT code = DLGC_WANTCHARS | (wantsArrowKeys_ ? DLGC_WANTARROWS : 0);
            if (live && control_.IsPushButton())
                code |= ambient_.displayAsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
            return code;
        }
        case WM_SETFOCUS:
            if (live) {
                // The look is changed ahead of OnGotFocus and given back after OnLostFocus, so the
                // two notices lie between the two changes.
                if (control_.IsPushButton()) TakeDefaultLook();
                control_.OnGotFocus();
                NotifyAccessibility(EVENT_OBJECT_FOCUS);
            }
            return 0;
        case WM_KILLFOCUS:
            if (live) {
                control_.OnLostFocus();
                if (control_.IsPushButton()) GiveBackDefaultLook(reinterpret_cast<HWND>(wParam));
                NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
            }
            return 0;
        case WM_ENABLE:
            if (live) NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
            return 0;
        case BM_CLICK:
            // Runs the default action, not OnClick, and does nothing on a disabled control.
            if (live && IsWindowEnabled(hwnd_)) control_.OnDefaultAction();
            return 0;
        // The constant is -4, or 0xFFFFFFFC in 32 bits. Cutting lParam to a DWORD and reading that
        // as a LONG gives -4 for either form.
        case WM_GETOBJECT:
            // OBJID_CLIENT arrives sign- or zero-extended.
            if (live && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
                if (const LRESULT object = AccessibleObject(wParam)) return object;
            }
            break;
        case WM_SETCURSOR:
            // Outside the client area, or with a custom pointer that has no icon, the system
            // decides.
            if (LOWORD(lParam) == HTCLIENT && OnSetCursor()) return TRUE;
            break;
        case WM_TIMER:
            for (auto& timer : timers_) {
                // A message for a stopped timer is still swallowed, but without a notice. The loop
                // is left right after OnTimer, so a control that creates a timer there, and so may
                // move the list, does no harm to it.
                if (timer->id_ == wParam && timer->running_) {
                    if (live) control_.OnTimer(*timer);
                    break;
                }
            }
            return 0;
        case WM_DESTROY:
            // Timers stop before OnDestroy, which is the control's last notice; clearing ready_
            // then shuts off the rest. The window itself still exists while OnDestroy runs.
            for (auto& timer : timers_) {
                if (timer->running_) KillTimer(hwnd_, timer->id_);
                timer->running_ = false;
            }
            if (live) control_.OnDestroy();
            ready_ = false;
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void ControlHost::NotifyShown() {
    if (shown_ || !ready_ || destroying_) return;
    // Set before the call, so a repaint set off inside OnShow does not report it again.
    shown_ = true;
    control_.OnShow();
}

void ControlHost::OnPaintMessage() {
    // The first repaint while visible is when the control is shown: it may
    // still draw into the surface before the copy below.
    if (!shown_ && IsWindowVisible(hwnd_)) NotifyShown();
    PAINTSTRUCT ps;
    // Also marks the area as painted; otherwise WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd_, &ps);
    if (dc) {
        // Surface and client area share the same coordinates, so only the damaged part is copied:
        // a rectangle from (10,20) to (60,50) takes 50 by 30 pixels from (10,20).
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, surface_.Hdc(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        EndPaint(hwnd_, &ps);
    }
}

void ControlHost::OnSize(int width, int height) {
    // Comes first, so that the control finds the surface at its new size in OnResize.
    surface_.Resize(width, height);
    if (ready_ && !destroying_) control_.OnResize();
}

void ControlHost::OnMouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
    // The presets describe WM_LBUTTONUP, which has no case of its own below.
    int16_t button = kLeftButton;
    bool down = false, doubleClick = false;
    switch (message) {
        case WM_LBUTTONDBLCLK: doubleClick = true; [[fallthrough]];
        case WM_LBUTTONDOWN: down = true; break;
        case WM_RBUTTONDBLCLK: doubleClick = true; [[fallthrough]];
        case WM_RBUTTONDOWN:
            down = true;
            button = kRightButton;
            break;
        case WM_MBUTTONDBLCLK: doubleClick = true; [[fallthrough]];
        case WM_MBUTTONDOWN:
            down = true;
            button = kMiddleButton;
            break;
        case WM_RBUTTONUP: button = kRightButton; break;
        case WM_MBUTTONUP: button = kMiddleButton; break;
        default: break;
    }
    const int16_t shift = CurrentShiftState();
    const float x = static_cast<float>(GET_X_LPARAM(lParam));
    const float y = static_cast<float>(GET_Y_LPARAM(lParam));
    (void)wParam;
    if (down) {
        // The focus moves first, so the control that loses it hears OnLostFocus before this one
        // hears OnMouseDown.
        if (canGetFocus_ && GetFocus() != hwnd_) SetFocus(hwnd_);
        // Moves keep coming while a button is held, also outside the window.
        if (pressedButtons_ == 0) SetCapture(hwnd_);
        pressedButtons_ |= button;
        doubleClickPress_ = doubleClick;
        // A double click comes instead of the second press; its release gives
        // a mouse-up but no second click.
        if (doubleClick)
            control_.OnDblClick();
        else
            control_.OnMouseDown(button, shift, x, y);
        return;
    }
    // False for a press that began elsewhere or whose capture was taken away: the control then
    // gets the mouse-up but no click.
    const bool wasPressed = (pressedButtons_ & button) != 0;
    pressedButtons_ &= ~button;
    // Capture stays until the last held button is up. The mask is updated first, so the
    // WM_CAPTURECHANGED that follows finds nothing left to clear.
    if (pressedButtons_ == 0 && GetCapture() == hwnd_) ReleaseCapture();
    control_.OnMouseUp(button, shift, x, y);
    // Worked out after OnMouseUp, where the control may have destroyed its window. Two quick
    // presses so give one OnClick, from the first release, and one OnDblClick; the second release
    // is barred by doubleClickPress_.
    const bool clickable =
        wasPressed && !doubleClickPress_ && hwnd_ && ReleasedOnShape(static_cast<int>(x), static_cast<int>(y));
    if (wasPressed) doubleClickPress_ = false;
    if (clickable && hwnd_ && ready_ && !destroying_) control_.OnClick();
}

// A press is a click only when it is released on what the window shows: its
// region (a control may cut corners or be an ellipse), else its client area.
bool ControlHost::ReleasedOnShape(int x, int y) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    const POINT at{x, y};
    // Capture also delivers releases far outside the window, and these are no clicks.
    if (!PtInRect(&client, at)) return false;
    // GetWindowRgn copies into a region that must already exist. If none can be made, the client
    // rectangle alone decides.
    win::Region region(CreateRectRgn(0, 0, 0, 0));
    if (!region) return true;
    const int kind = GetWindowRgn(hwnd_, region.Get());
    if (kind == ERROR) return true;  // no region: the whole rectangle shows
    // The region is in window coordinates.
    RECT window{};
    // Shifts the point from client to window coordinates. With the window's left edge at 100 on
    // the screen and its client area starting at 102, x = 5 becomes 5 + 102 - 100 = 7.
    POINT origin{0, 0};
    GetWindowRect(hwnd_, &window);
    ClientToScreen(hwnd_, &origin);
    return PtInRegion(region.Get(), x + origin.x - window.left, y + origin.y - window.top) != FALSE;
}

bool ControlHost::OnSetCursor() {
    if (mousePointer_ == kPointerCustom) {
        // Returning false passes the choice on to DefWindowProcW.
        if (!mouseIcon_) return false;
        SetCursor(mouseIcon_);
        return true;
    }
    // A shared system cursor, so there is nothing to destroy afterwards.
    SetCursor(LoadCursorW(nullptr, StandardCursorFor(mousePointer_)));
    return true;
}

}  // namespace controls
