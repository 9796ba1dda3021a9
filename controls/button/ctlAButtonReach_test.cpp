// The push button as a keyboard user, the mouse and assistive technology
// meet it, with real input (SendInput) on a window that runs the dialog
// manager as the programs do. The pointer, the keyboard focus and the
// foreground window are shared by the whole display, so the program runs its
// cases alone.
#include "AccessibleTestSupport.h"
#include "ButtonTestSupport.h"

#include "AppHost.h"
#include "Com.h"
#include "Driver.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace controls::button::testing {
namespace {

namespace ev = events;

// A visible, topmost window at the screen's top-left corner that behaves as
// a dialog: its loop runs the dialog manager (Tab, Enter, Esc), and its
// window procedure passes Enter and Esc on to its buttons.
class DialogStage : public ContainerWindow {
public:
    DialogStage() : ContainerWindow(StageStyle(420, 200, &DialogStage::Proc)) {
        SetForegroundWindow(hwnd);
        Settle();
    }

    bool Add(TestButton& button, RECT bounds, const wchar_t* keys, int id, bool isDefault = false,
             bool isCancel = false) {
        const PropertyBag stored = Bag(keys);
        HostCreateArgs args;
        args.parent = hwnd;
        args.name = L"cmd" + std::to_wstring(id);
        args.bounds = bounds;
        args.stored = &stored;
        args.canGetFocus = true;
        args.wantsArrowKeys = true;
        args.controlId = id;
        args.isDefault = isDefault;
        args.isCancel = isCancel;
        const bool made = button.Host().Create(args);
        UpdateWindow(button.hWnd());
        Settle();
        return made;
    }

    // Runs the window's messages as the programs' loops do, for a while.
    void Settle(int milliseconds = 150) const {
        for (int waited = 0; waited <= milliseconds; waited += 10) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (ControlHost::PreTranslateMessage(msg)) continue;
                if (IsDialogMessageW(hwnd, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(10);
        }
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        if (ControlHost::HandleDialogMessage(hwnd, message, wParam, lParam, result)) return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// --- Real input ---------------------------------------------------------------------

void SendKey(WORD key) {
    INPUT input[2]{};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void LeftButton(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(INPUT));
}

// --- An accessibility client, in process ------------------------------------------------

// The WinEvents the process raises, as a screen reader would receive them.
class WinEventLog {
public:
    WinEventLog() {
        Current() = this;
        hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_VALUECHANGE, nullptr, &WinEventLog::Seen,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~WinEventLog() {
        if (hook_) UnhookWinEvent(hook_);
        Current() = nullptr;
    }
    WinEventLog(const WinEventLog&) = delete;
    WinEventLog& operator=(const WinEventLog&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    int Count(DWORD event, HWND hwnd) const {
        return static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [&](const Seen_& s) {
            return s.event == event && s.hwnd == hwnd && s.object == OBJID_CLIENT && s.child == CHILDID_SELF;
        }));
    }
    void Clear() { seen_.clear(); }

private:
    struct Seen_ {
        DWORD event;
        HWND hwnd;
        LONG object;
        LONG child;
    };
    static WinEventLog*& Current() {
        static WinEventLog* current = nullptr;
        return current;
    }
    static void CALLBACK Seen(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
        if (Current()) Current()->seen_.push_back({event, hwnd, object, child});
    }
    HWINEVENTHOOK hook_ = nullptr;
    std::vector<Seen_> seen_;
};

int ChangedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int changed = 0;
    for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
    return changed;
}

// --- The table over looks ---------------------------------------------------------------

struct LookCase {
    const char* what;
    int32_t look;
    POINT dragOff;  // client point off the button's visible shape
};
const LookCase kLooks[] = {
    {"1 FramedBevel: its cut corner pixel", FramedBevel, {0, 0}},
    {"2 Classic: left of the button", Classic, {-6, 15}},
    {"4 RoundedRaised: its cut corner pixel", RoundedRaised, {1, 0}},
    {"8 HotTrack: right of the button", HotTrack, {118, 15}},
    {"13 Oval: inside the rectangle, outside the oval", Oval, {3, 3}},
};

// Tab reaches the button and shows a mark; a press dragged off the shape and
// released there is no click, released on it is one; an accessibility
// client reads the button and presses it.
TEST(ButtonReach, TabMarkDragOffAndAccessibilityForEachLook) {
    const win::ScopedOleInit com;  // the client side of the accessible objects
    for (const LookCase& c : kLooks) {
        SCOPED_TRACE(c.what);
        DialogStage stage;
        WinEventLog winEvents;
        ASSERT_TRUE(winEvents.Hooked());
        TestButton first, button;
        EventLog log;
        log.Attach(button);
        const std::wstring keys = L"BTYPE=" + std::to_wstring(c.look) + L";TX=\"&Continue\"";
        ASSERT_TRUE(stage.Add(first, {10, 40, 122, 71}, L"BTYPE=2;TX=First", 10, true));
        ASSERT_TRUE(stage.Add(button, {150, 40, 262, 71}, keys.c_str(), 11));
        MoveMouseTo({300, 170});  // away from both buttons
        SetFocus(first.hWnd());
        stage.Settle();
        ASSERT_EQ(GetFocus(), first.hWnd());

        // Tab: the focus moves on and the button shows it.
        const RECT screen = tests::ScreenRectOf(button.hWnd());
        const std::vector<uint32_t> before = tests::ScreenPixels(screen);
        winEvents.Clear();
        SendKey(VK_TAB);
        stage.Settle();
        ASSERT_EQ(GetFocus(), button.hWnd());
        EXPECT_TRUE(button.Internals().hasFocus());
        EXPECT_TRUE(button.Host().Ambient().displayAsDefault) << "the focused button shows as default";
        EXPECT_FALSE(first.Host().Ambient().displayAsDefault);
        EXPECT_GT(ChangedPixels(before, tests::ScreenPixels(screen)), 0) << "no visible focus mark";
        EXPECT_GE(winEvents.Count(EVENT_OBJECT_FOCUS, button.hWnd()), 1) << "the focus WinEvent";

        // A new caption is announced.
        winEvents.Clear();
        button.SetCaption(L"&Continue");
        stage.Settle();
        EXPECT_EQ(winEvents.Count(EVENT_OBJECT_NAMECHANGE, button.hWnd()), 1);

        // The accessibility client.
        {
            const AccessibleReader a(button.hWnd());
            ASSERT_NE(a.Object(), nullptr);
            EXPECT_EQ(a.Role(), ROLE_SYSTEM_PUSHBUTTON);
            EXPECT_EQ(a.Name(), L"Continue");
            const long state = a.State();
            EXPECT_EQ(state & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT),
                      STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT);
            EXPECT_EQ(state & (STATE_SYSTEM_PRESSED | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_CHECKED), 0);
            EXPECT_EQ(a.Value(), L"(none)") << "a push button has no value";
            EXPECT_EQ(a.DefaultAction(), L"Press");
            EXPECT_EQ(a.Shortcut(), L"Alt+c");
        }

        // Pressed on the middle, dragged off the shape and released there: no click.
        const POINT middle{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
        const POINT off{screen.left + c.dragOff.x, screen.top + c.dragOff.y};
        MoveMouseTo(middle);
        stage.Settle();
        winEvents.Clear();
        LeftButton(true);
        stage.Settle();
        EXPECT_EQ(button.Internals().lastState(), kStateDown);
        EXPECT_GE(winEvents.Count(EVENT_OBJECT_STATECHANGE, button.hWnd()), 1) << "the press is announced";
        EXPECT_NE(AccessibleReader(button.hWnd()).State() & STATE_SYSTEM_PRESSED, 0) << "pressed, to the client too";
        MoveMouseTo(off);
        stage.Settle();
        POINT at{};
        GetCursorPos(&at);
        EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(off.x, off.y));
        EXPECT_EQ(button.Internals().lastState(), kStateUp) << "off the shape the button shows up";
        LeftButton(false);
        stage.Settle();
        EXPECT_EQ(log.Count(ev::MouseDown), 1);
        EXPECT_EQ(log.Count(ev::MouseUp), 1);
        EXPECT_EQ(log.Count(ev::Click), 0) << "released off the shape";

        // Released on the shape, the same press is a click.
        MoveMouseTo(middle);
        stage.Settle();
        LeftButton(true);
        stage.Settle();
        LeftButton(false);
        stage.Settle();
        EXPECT_EQ(log.Count(ev::Click), 1);

        // The client's default action presses it, from the message loop.
        EXPECT_EQ(AccessibleReader(button.hWnd()).DoDefaultAction(), S_OK);
        stage.Settle();
        EXPECT_EQ(log.Count(ev::Click), 2);
        MoveMouseTo({300, 170});
        stage.Settle();
    }
}

// Enter presses the focused button, or the default button when the focus is
// on a control that is no button; Esc presses the cancel button. The default
// look goes with the focus and comes back to the default button.
TEST(ButtonReach, EnterAndEscAsInADialog) {
    DialogStage stage;
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 22,
                                stage.hwnd, reinterpret_cast<HMENU>(INT_PTR{20}), GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    TestButton ok, cancel, other;
    EventLog okLog, cancelLog, otherLog;
    okLog.Attach(ok);
    cancelLog.Attach(cancel);
    otherLog.Attach(other);
    ASSERT_TRUE(stage.Add(ok, {10, 50, 122, 81}, L"BTYPE=2;TX=OK", 21, true, false));
    ASSERT_TRUE(stage.Add(cancel, {130, 50, 242, 81}, L"BTYPE=8;TX=Cancel", 22, false, true));
    ASSERT_TRUE(stage.Add(other, {250, 50, 362, 81}, L"BTYPE=13;TX=Other", 23));

    struct Case {
        const char* what;
        HWND focus;
        WORD key;
        const EventLog* pressed;
    };
    const Case cases[] = {
        {"Enter in the edit box: the default button", edit, VK_RETURN, &okLog},
        {"Esc in the edit box: the cancel button", edit, VK_ESCAPE, &cancelLog},
        {"Enter on another button: that button", other.hWnd(), VK_RETURN, &otherLog},
        {"Esc on another button: the cancel button", other.hWnd(), VK_ESCAPE, &cancelLog},
        {"Enter on the cancel button: the cancel button", cancel.hWnd(), VK_RETURN, &cancelLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFocus(c.focus);
        stage.Settle();
        ASSERT_EQ(GetFocus(), c.focus);
        const bool onButton = c.focus != edit;
        EXPECT_EQ(ok.Host().Ambient().displayAsDefault, !onButton || c.focus == ok.hWnd());
        EXPECT_EQ(other.Host().Ambient().displayAsDefault, c.focus == other.hWnd());
        EXPECT_EQ(cancel.Host().Ambient().displayAsDefault, c.focus == cancel.hWnd());
        const int counts[] = {okLog.Count(ev::Click), cancelLog.Count(ev::Click), otherLog.Count(ev::Click)};
        SendKey(c.key);
        stage.Settle();
        EXPECT_EQ(okLog.Count(ev::Click) - counts[0], c.pressed == &okLog ? 1 : 0);
        EXPECT_EQ(cancelLog.Count(ev::Click) - counts[1], c.pressed == &cancelLog ? 1 : 0);
        EXPECT_EQ(otherLog.Count(ev::Click) - counts[2], c.pressed == &otherLog ? 1 : 0);
    }

    // A disabled default button is not pressed.
    ok.SetEnabled(false);
    SetFocus(edit);
    stage.Settle();
    const int before = okLog.Count(ev::Click);
    SendKey(VK_RETURN);
    stage.Settle();
    EXPECT_EQ(okLog.Count(ev::Click), before);
}

}  // namespace
}  // namespace controls::button::testing
