// ctlAButton: mouse, keyboard, focus and access key; pointer tracking (the
// system reports the leave, so a resting pointer costs nothing); press
// painting; the two-state behaviour.
#include "ctlAButton.h"

#include <oleacc.h>

#include <cwctype>

namespace controls::button {

namespace {

constexpr int16_t kKeySpace = VK_SPACE;  // 32
constexpr int16_t kKeyLeft = VK_LEFT;    // 37
constexpr int16_t kKeyUp = VK_UP;        // 38
constexpr int16_t kKeyRight = VK_RIGHT;  // 39
constexpr int16_t kKeyDown = VK_DOWN;    // 40

// Values above a byte cannot be kept in a byte field; the field keeps its value.
void StoreByte(uint8_t& field, int16_t value) {
    if (value >= 0 && value <= 255) field = static_cast<uint8_t>(value);
}

// The int16_t an event handler left in an argument (the original when it
// put another kind there).
int16_t Int16Of(const EventArg& arg, int16_t original) {
    if (const auto* v = std::get_if<int16_t>(&arg)) return *v;
    return original;
}

float FloatOf(const EventArg& arg, float original) {
    if (const auto* v = std::get_if<float>(&arg)) return *v;
    return original;
}

}  // namespace

// --- Pointer test and access key ----------------------------------------------

bool ctlAButton::IsMouseOver() const {
    POINT at{};
    if (!hWnd() || !GetCursorPos(&at)) return false;
    // The window carries its look's region, so cut corners are not "over".
    return WindowFromPoint(at) == hWnd();
}

void ctlAButton::SetAccessKeys() {
    Host().SetAccessKeys(L"");
    const std::wstring& caption = caption_;
    const size_t length = caption.size();
    if (length < 2) return;
    // Zero-based positions here; the last character is at length - 1.
    const size_t p = caption.find(L'&');
    if (p == std::wstring::npos || p + 1 >= length) return;
    if (caption[p + 1] != L'&') {
        Host().SetAccessKeys(std::wstring(1, static_cast<wchar_t>(std::towlower(caption[p + 1]))));
        return;
    }
    // "&&" shows one ampersand; the key is after the next single "&".
    const size_t q = caption.find(L'&', p + 2);
    if (q == std::wstring::npos || q + 1 >= length) return;
    if (caption[q + 1] == L'&') return;
    Host().SetAccessKeys(std::wstring(1, static_cast<wchar_t>(std::towlower(caption[q + 1]))));
}

// --- Events -----------------------------------------------------------------------

void ctlAButton::RaiseMouseEvent(int32_t id, int16_t& button, int16_t& shift, float& x, float& y) {
    EventArg args[4] = {button, shift, x, y};
    Host().RaiseEvent(id, args);
    button = Int16Of(args[0], button);
    shift = Int16Of(args[1], shift);
    x = FloatOf(args[2], x);
    y = FloatOf(args[3], y);
}

void ctlAButton::RaiseKeyEvent(int32_t id, int16_t& keyCode, int16_t& shift) {
    EventArg args[2] = {keyCode, shift};
    Host().RaiseEvent(id, args);
    keyCode = Int16Of(args[0], keyCode);
    shift = Int16Of(args[1], shift);
}

// --- Mouse ------------------------------------------------------------------------

void ctlAButton::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
    RaiseMouseEvent(events::MouseDown, button, shift, x, y);
    StoreByte(lastButton, button);
    if (button != kRightButton) Redraw(kStateDown, false);
}

void ctlAButton::OnMouseDown(int16_t button, int16_t shift, float x, float y) { HandleMouseDown(button, shift, x, y); }

void ctlAButton::OnMouseUp(int16_t button, int16_t shift, float x, float y) {
    RaiseMouseEvent(events::MouseUp, button, shift, x, y);
    if (button != kRightButton) Redraw(kStateUp, false);
}

void ctlAButton::OnMouseMove(int16_t button, int16_t shift, float x, float y) {
    RaiseMouseEvent(events::MouseMove, button, shift, x, y);
    if (button > kLeftButton) return;
    if (IsMouseOver()) {
        if (button == 0 && !isOver) {
            watchingPointer = Host().TrackMouseLeave();
            isOver = true;
            Redraw(kStateUp, true);
            Host().RaiseEvent(events::MouseOver);
        } else if (button == kLeftButton) {
            // Pressed and back inside: down, in the over colours.
            isOver = true;
            Redraw(kStateDown, false);
            isOver = false;
        }
    } else {
        Redraw(kStateUp, false);
    }
}

void ctlAButton::PointerLeft() {
    if (IsMouseOver()) {
        // Still over (the leave came for another reason, such as a capture
        // ending): keep watching.
        watchingPointer = Host().TrackMouseLeave();
        return;
    }
    watchingPointer = false;
    isOver = false;
    Redraw(kStateUp, true);
    Host().RaiseEvent(events::MouseOut);
}

// Watching goes on from the entry until the pointer has left, through a
// press (which ends the over look with each move) as well.
void ctlAButton::OnMouseLeave() {
    if (watchingPointer) PointerLeft();
}

void ctlAButton::HandleClick() {
    if (lastButton != kLeftButton || !enabled_) return;
    if (checkBoxBehaviour_) value_ = !value_;
    Redraw(kStateUp, true);
    Host().Refresh();
    Host().RaiseEvent(events::Click);
}

void ctlAButton::OnClick() { HandleClick(); }

void ctlAButton::OnDblClick() {
    if (lastButton != kLeftButton) return;
    // The second press of a double click shows down like the first.
    HandleMouseDown(kLeftButton, 0, 0.0f, 0.0f);
    if (hWnd()) SetCapture(hWnd());
}

// --- Keyboard -----------------------------------------------------------------------

void ctlAButton::MoveFocus(bool back) {
    HWND self = hWnd();
    if (!self) return;
    HWND root = GetAncestor(self, GA_ROOT);
    if (!root) return;
    if (HWND next = GetNextDlgTabItem(root, self, back ? TRUE : FALSE)) SetFocus(next);
}

void ctlAButton::OnKeyDown(int16_t keyCode, int16_t shift) {
    RaiseKeyEvent(events::KeyDown, keyCode, shift);
    StoreByte(lastKeyCode, keyCode);
    switch (keyCode) {
        case kKeySpace: Redraw(kStateDown, false); break;
        case kKeyLeft:
        case kKeyUp: MoveFocus(true); break;
        case kKeyRight:
        case kKeyDown: MoveFocus(false); break;
        default: break;
    }
}

void ctlAButton::OnKeyUp(int16_t keyCode, int16_t shift) {
    RaiseKeyEvent(events::KeyUp, keyCode, shift);
    if (keyCode != kKeySpace || lastKeyCode != kKeySpace) return;
    if (checkBoxBehaviour_) value_ = !value_;
    Redraw(kStateUp, false);
    Host().Refresh();
    Host().RaiseEvent(events::Click);
}

void ctlAButton::OnKeyPress(int16_t keyAscii) {
    EventArg args[1] = {keyAscii};
    Host().RaiseEvent(events::KeyPress, args);
}

void ctlAButton::OnAccessKeyPress(int16_t /*keyAscii*/) {
    lastButton = kLeftButton;
    HandleClick();
}

// --- To other software ------------------------------------------------------------------

std::wstring CaptionWithoutPrefixes(std::wstring_view caption) {
    std::wstring text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&') {
            if (i + 1 >= caption.size()) break;  // a trailing "&" shows nothing
            ++i;                                 // "&&" shows one; "&x" shows x
        }
        text.push_back(caption[i]);
    }
    return text;
}

void ctlAButton::OnDefaultAction() {
    // As the access key does: a left click without the mouse.
    lastButton = kLeftButton;
    HandleClick();
}

long ctlAButton::AccessibleState() const {
    long state = 0;
    const bool latched = checkBoxBehaviour_ && value_;
    if (lastState == kStateDown && !latched) state |= STATE_SYSTEM_PRESSED;
    if (latched) state |= STATE_SYSTEM_CHECKED;
    if (Host().Ambient().displayAsDefault) state |= STATE_SYSTEM_DEFAULT;
    if (isOver) state |= STATE_SYSTEM_HOTTRACKED;
    return state;
}

void ctlAButton::AnnounceState() {
    const long state = AccessibleState();
    if (state == announcedState) return;
    announcedState = state;
    Host().NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
}

bool ctlAButton::DescribeAccessible(AccessibleDescription& out) const {
    out.role = ROLE_SYSTEM_PUSHBUTTON;
    out.name = CaptionWithoutPrefixes(caption_);
    out.state = AccessibleState();
    out.defaultAction = L"Press";
    if (!Host().AccessKeys().empty()) out.keyboardShortcut = L"Alt+" + Host().AccessKeys().substr(0, 1);
    return true;
}

void ctlAButton::ShowCaptionAsWindowText() {
    if (hWnd()) SetWindowTextW(hWnd(), caption_.c_str());
}

// --- Focus --------------------------------------------------------------------------

void ctlAButton::OnGotFocus() {
    hasFocus = true;
    Redraw(lastState, true);
}

void ctlAButton::OnLostFocus() {
    hasFocus = false;
    Redraw(lastState, true);
}

}  // namespace controls::button
