// The control host: what an owner-drawn control (progress bar, push button)
// gets from the window it lives on.
//
// A control derives from HostedControl and overrides the notices it cares
// about. Its ControlHost (HostedControl::Host()) gives it:
//   - a child window of the container window (Create, Hwnd);
//   - its stored properties: on Create, a stored bag is read through
//     OnReadProperties, or a new instance is set up through OnInitProperties;
//     SaveProperties writes them through OnWriteProperties;
//   - the change notice PropertyChanged(key), which marks the stored form dirty;
//   - lifecycle notices (created, init, read, write, shown, hidden, resized,
//     ambient changed, destroyed) and input notices (mouse, click, double
//     click, keys, access key, focus, the pointer leaving after
//     TrackMouseLeave), all on the window's thread;
//   - RaiseEvent: an event to the container by identity, with arguments the
//     container's handler may change before RaiseEvent returns;
//   - ambient values of the container (user mode, display name, font,
//     display-as-default);
//   - the persistent drawing surface (Surface()), copied to the window on
//     every repaint; Refresh shows it at once;
//   - host window services: enabled state, height in twips, access keys,
//     mouse pointer and icon, the host font (which is the surface's drawing font);
//   - timers with an interval, an enabled flag and a tick notice;
//   - the program's message pump (PumpMessages).
//
// Typical container code:
//
//     ctlProgressBar bar;
//     HostCreateArgs args;
//     args.parent = hwnd; args.name = L"pgbProcess";
//     args.bounds = {48, 48, 449, 73};            // pixels in the parent's client area
//     args.stored = &storedControl.bag;          // or nullptr for a new instance
//     bar.Host().Create(args);
//
// A window that keeps its controls in a stored form has them made by
// StoredFormChildren (StoredFormChildren.h) instead.
#pragma once

#include "DrawingSurface.h"
#include "HostAccessible.h"
#include "PropertyBag.h"
#include "StoredForm.h"
#include "Units.h"
#include "WindowObject.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace controls {

class ControlHost;
class HostTimer;

// Shift state of input notices: the bits a container expects.
enum ShiftState : int16_t { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };
// Mouse buttons of input notices.
enum MouseButton : int16_t { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

// Mouse pointer kinds of the host window.
enum MousePointerKind : int16_t {
    kPointerDefault = 0,
    kPointerArrow = 1,
    kPointerCross = 2,
    kPointerIBeam = 3,
    kPointerHourglass = 11,
    kPointerNoDrop = 12,
    kPointerArrowHourglass = 13,
    kPointerHelp = 14,
    kPointerSizeAll = 15,
    kPointerCustom = 99,  // the mouse icon
};

// Ambient values: what the container tells its controls about itself.
struct AmbientProperties {
    bool userMode = true;      // false while a window is being designed
    std::wstring displayName;  // the instance's name on its window, e.g. "pgbProcess"
    FontSpec font{L"MS Sans Serif", 8};
    bool displayAsDefault = false;  // the control is shown as the window's default button
};

// Names passed with the ambient-changed notice.
inline constexpr wchar_t kAmbientUserMode[] = L"UserMode";
inline constexpr wchar_t kAmbientDisplayName[] = L"DisplayName";
inline constexpr wchar_t kAmbientFont[] = L"Font";
inline constexpr wchar_t kAmbientDisplayAsDefault[] = L"DisplayAsDefault";

// One argument of an event raised to the container, passed by reference.
using EventArg = std::variant<int16_t, int32_t, float, bool, std::wstring>;

// Standard event identity of a click.
inline constexpr int32_t kEventClick = -600;

// The container's handler of the events its controls raise.
using EventHandler = std::function<void(ControlHost& source, int32_t eventId, std::span<EventArg> args)>;

// Base of every hosted control: the notices, all no-ops by default.
// A derived control's destructor should call Host().Destroy(), so that the
// destroyed notice reaches it while it is still whole.
class HostedControl {
public:
    HostedControl();
    virtual ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    ControlHost& Host() { return *host_; }
    const ControlHost& Host() const { return *host_; }

    // --- Lifecycle notices, in the order they come.
    virtual void OnCreated() {}                           // the window exists
    virtual void OnInitProperties() {}                    // a new instance: set defaults
    virtual void OnReadProperties(const PropertyBag&) {}  // restore from the stored form
    virtual void OnWriteProperties(PropertyBag&) {}       // save to the stored form
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnResize() {}
    virtual void OnAmbientChanged(std::wstring_view /*name*/) {}
    virtual void OnDestroy() {}

    // --- Input notices. x and y are pixels in the control's client area.
    virtual void OnMouseDown(int16_t /*button*/, int16_t /*shift*/, float /*x*/, float /*y*/) {}
    virtual void OnMouseUp(int16_t /*button*/, int16_t /*shift*/, float /*x*/, float /*y*/) {}
    virtual void OnMouseMove(int16_t /*button*/, int16_t /*shift*/, float /*x*/, float /*y*/) {}
    // The pointer left the window (what its region shows), once after each
    // ControlHost::TrackMouseLeave.
    virtual void OnMouseLeave() {}
    virtual void OnClick() {}
    virtual void OnDblClick() {}
    virtual void OnKeyDown(int16_t /*keyCode*/, int16_t /*shift*/) {}
    virtual void OnKeyUp(int16_t /*keyCode*/, int16_t /*shift*/) {}
    virtual void OnKeyPress(int16_t /*keyAscii*/) {}
    virtual void OnAccessKeyPress(int16_t /*keyAscii*/) {}
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}

    // --- A tick of one of the host's timers.
    virtual void OnTimer(HostTimer& /*timer*/) {}

    // --- What the control is to other software.
    // A push button: the dialog manager treats it as one (WM_GETDLGCODE),
    // and "shown as default" follows the keyboard focus among the window's
    // push buttons as in any dialog.
    virtual bool IsPushButton() const { return false; }
    // The control is pressed from outside: BM_CLICK, Enter on the default
    // button, Esc on the cancel button, an accessibility client's default action.
    virtual void OnDefaultAction() {}
    // Fills `out` and answers true when the control gives an accessible object.
    virtual bool DescribeAccessible(AccessibleDescription& /*out*/) const { return false; }

private:
    std::unique_ptr<ControlHost> host_;
};

// What Create needs; named fields so that calls read clearly.
struct HostCreateArgs {
    HWND parent = nullptr;
    std::wstring name;                    // becomes the ambient display name unless ambient says otherwise
    RECT bounds{0, 0, 0, 0};              // pixels, in the parent's client area
    const PropertyBag* stored = nullptr;  // stored form to restore; nullptr: a new instance
    AmbientProperties ambient;
    bool visible = true;
    bool canGetFocus = false;     // takes the focus on a click and by Tab
    bool wantsArrowKeys = false;  // arrow keys come as key notices instead of moving the dialog focus
    int controlId = 0;            // child-window identifier
    bool isDefault = false;       // the window's default button: Enter presses it (and it shows as default)
    bool isCancel = false;        // the window's cancel button: Esc presses it
};

// Create arguments for a control kept in a stored form: its name (with the
// control-array index, "name(1)") as display name, its position and size
// converted from twips to pixels (relative to its container, which is
// `parent`), its stored keys, and the window's settings kept with them:
// "Default" and "Cancel" (booleans) make it the default or cancel button.
// `stored` must outlive the Create call.
HostCreateArgs CreateArgsFromStored(const StoredControl& stored, HWND parent);

// A timer of the host: interval in milliseconds, enabled flag; ticks come as
// HostedControl::OnTimer on the window's thread. Works before the window
// exists: enabling then takes effect when it is created.
class HostTimer {
public:
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

private:
    friend class ControlHost;
    HostTimer(ControlHost& host, UINT_PTR id) : host_(host), id_(id) {}
    void Apply();

    ControlHost& host_;
    UINT_PTR id_;
    uint32_t interval_ = 0;
    bool enabled_ = false;
    bool running_ = false;
};

class ControlHost : private win::WindowObject {
public:
    explicit ControlHost(HostedControl& control);
    ~ControlHost() override;
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    // Makes the child window and delivers: created; then restore (args.stored)
    // or init (new instance); then resized; shown follows with the first
    // repaint while visible. False when the window cannot be made.
    bool Create(const HostCreateArgs& args);
    // Destroys the window (destroyed notice). Also done by the destructor.
    void Destroy();

    HWND Hwnd() const { return hwnd_; }
    HostedControl& Control() { return control_; }

    // --- Stored properties.
    void SaveProperties(PropertyBag& bag);        // write notice into `bag`
    void ReadProperties(const PropertyBag& bag);  // restore notice (not repeated by Create)
    void PropertyChanged(std::wstring_view key);  // change notice
    bool Dirty() const { return dirty_; }
    const std::vector<std::wstring>& ChangedKeys() const { return changedKeys_; }
    void ClearDirty() {
        dirty_ = false;
        changedKeys_.clear();
    }

    // --- Events to the container.
    void SetEventHandler(EventHandler handler) { eventHandler_ = std::move(handler); }
    // Runs the container's handler (if any) before it returns; the handler may
    // change the arguments.
    void RaiseEvent(int32_t eventId, std::span<EventArg> args = {});

    // --- Ambient values.
    const AmbientProperties& Ambient() const { return ambient_; }
    // The container changes its ambient values; each value that differs is
    // announced with the ambient-changed notice and its name.
    void SetAmbient(const AmbientProperties& ambient);

    // --- Drawing surface.
    DrawingSurface& Surface() { return surface_; }
    const DrawingSurface& Surface() const { return surface_; }
    HDC Hdc() const { return surface_.Hdc(); }
    double ScaleWidth() const { return surface_.ScaleWidth(); }
    double ScaleHeight() const { return surface_.ScaleHeight(); }
    // Shows the drawing now (repaints the window at once).
    void Refresh();
    // Shows the drawing with the next repaint (when the message loop runs).
    void Invalidate();
    // Length conversions (horizontal and vertical), e.g. ScaleX(15, Twips, Pixels).
    double ScaleX(double value, Unit from, Unit to) const { return ConvertX(value, from, to); }
    double ScaleY(double value, Unit from, Unit to) const { return ConvertY(value, from, to); }

    // --- Host window services.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    int32_t HeightTwips() const;
    void SetHeightTwips(int32_t twips);  // keeps the top-left corner
    const std::wstring& AccessKeys() const { return accessKeys_; }
    void SetAccessKeys(std::wstring keys) { accessKeys_ = std::move(keys); }
    int16_t MousePointer() const { return mousePointer_; }
    void SetMousePointer(int16_t kind) { mousePointer_ = kind; }
    HCURSOR MouseIcon() const { return mouseIcon_; }
    // The icon shown for pointer kind 99. The host does not own it.
    void SetMouseIcon(HCURSOR cursor) { mouseIcon_ = cursor; }
    // The host font; it is also the surface's drawing font.
    const FontSpec& Font() const { return surface_.Font(); }
    void SetFont(const FontSpec& font) { surface_.SetFont(font); }
    // The layout DPI changed (SetLayoutDpi): the host font is made again for
    // it. The container then moves and sizes the window, which lays the
    // control out and repaints it at the new size.
    void DpiChanged() { surface_.SetFont(FontSpec(surface_.Font())); }

    // --- The pointer: asks the system for one leave notice (OnMouseLeave)
    // when the pointer leaves the window. The system watches, so nothing runs
    // while the pointer rests. False when there is no window or it refuses.
    bool TrackMouseLeave();

    // --- Timers: made on demand, live as long as the host.
    HostTimer& CreateTimer();

    // --- The message pump. A control that must let the window system catch
    // up before it goes on (the button has its container paint what lies
    // behind it) calls PumpMessages: every pending message of the thread is
    // handled, then it returns. A program gives its own pump (with its dialog
    // keys and its way of keeping a quit request) through SetMessagePump;
    // without one, messages are dispatched as they come and a quit request
    // taken on the way is posted again, so that the program's loop still sees it.
    using MessagePump = void (*)();
    static void SetMessagePump(MessagePump pump);
    static void PumpMessages();

    // --- Access keys: call from the message loop of the top-level window
    // before dispatching. An Alt+letter that is one of a visible, enabled
    // control's access keys goes to that control as the access-key notice and
    // the message is eaten (returns true).
    static bool PreTranslateMessage(const MSG& msg);

    // --- Default and cancel buttons. The dialog manager (IsDialogMessage)
    // turns Enter and Esc into WM_COMMAND to the top-level window and asks it
    // for its default button with DM_GETDEFID; the window passes both here
    // from its window procedure. True (with `result`) when a control of
    // `window` answered: Enter pressed the focused push button or the default
    // button, Esc the cancel button.
    static bool HandleDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool IsDefault() const { return isDefault_; }
    bool IsCancel() const { return isCancel_; }
    void SetDefault(bool isDefault);
    void SetCancel(bool isCancel) { isCancel_ = isCancel; }

    // --- Accessibility: raises a WinEvent (EVENT_OBJECT_*) for the control's
    // accessible object (the window's client object).
    void NotifyAccessibility(DWORD event);
    // The control's description with what the window adds (focused,
    // focusable, disabled, invisible); false when it gives no accessible object.
    bool DescribeAccessible(AccessibleDescription& out) const;
    // The live host of a window, or nullptr.
    static ControlHost* FromWindow(HWND hwnd);

private:
    friend class HostTimer;
    static std::vector<ControlHost*>& LiveHosts();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaintMessage();
    void OnSize(int width, int height);
    void OnMouseButton(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnSetCursor();
    void NotifyShown();
    bool DeliverAccessKey(wchar_t key);
    bool ReleasedOnShape(int x, int y) const;
    void TakeDefaultLook();
    void GiveBackDefaultLook(HWND newFocus);
    void SetDisplayAsDefault(bool shown);
    LRESULT AccessibleObject(WPARAM wParam);

    HostedControl& control_;
    DrawingSurface surface_;
    AmbientProperties ambient_;
    EventHandler eventHandler_;
    std::vector<std::unique_ptr<HostTimer>> timers_;
    std::vector<std::wstring> changedKeys_;
    std::wstring accessKeys_;
    HCURSOR mouseIcon_ = nullptr;
    int16_t mousePointer_ = kPointerDefault;
    int16_t pressedButtons_ = 0;     // buttons pressed over the control and not yet released
    bool doubleClickPress_ = false;  // the press in progress was a double click
    bool dirty_ = false;
    bool ready_ = false;  // created and properties set up: notices may flow
    bool shown_ = false;
    bool canGetFocus_ = false;
    bool wantsArrowKeys_ = false;
    bool isDefault_ = false;
    bool isCancel_ = false;
    bool destroying_ = false;
};

}  // namespace controls
