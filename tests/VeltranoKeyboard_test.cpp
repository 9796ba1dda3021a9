// Veltrano.exe with the keyboard, as a user types: real input (SendInput)
// into the program's window, the keyboard focus read from the program's
// thread after each step. The keyboard and the foreground window are the
// whole display's, so the cases run alone.
#include "VeltranoFixture.h"

#include <functional>

using namespace tests;

namespace {

// Presses the keys in the order given and releases them in reverse, so {VK_MENU, 'F'} becomes Alt
// down, F down, F up, Alt up. The input goes to whatever window is in front, so LaunchInFront has
// to come first.
void Keys(std::initializer_list<WORD> down) {
    std::vector<INPUT> input;
    for (WORD key : down) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
        input.push_back(i);
    }
    for (auto key = std::rbegin(down); key != std::rend(down); ++key) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = *key;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        input.push_back(i);
    }
    // One call puts the whole chord into the input stream without other input in between. It
    // returns once the events are queued, not handled, so callers still have to wait.
    SendInput(UINT(input.size()), input.data(), sizeof(INPUT));
}

void ClickAt(POINT screen) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3]{};
    input[0].type = INPUT_MOUSE;
    // Absolute input is in 65536ths of the screen; rounding up lands on the pixel.
    input[0].mi.dx = (screen.x * 65536 + width - 1) / width;
    // On a screen 1080 pixels high, y = 100 gives 6069, which maps back to pixel 100; rounding
    // down would give 6068 and land on pixel 99.
    input[0].mi.dy = (screen.y * 65536 + height - 1) / height;
    // The two button events carry no position: they act where this move has left the pointer.
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].type = input[2].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

POINT CentreOf(HWND hwnd) {
    const RECT r = ScreenRectOf(hwnd);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class VeltranoKeyboard : public VeltranoTest {
protected:
    // The assertions here return only from this helper, so tests call it inside
    // ASSERT_NO_FATAL_FAILURE.
    void LaunchInFront() {
        ASSERT_NO_FATAL_FAILURE(Launch());
        SetForegroundWindow(window);
        // Windows may refuse to bring a window to the front; without this check the keys would go
        // to another program.
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 5s));
        Settle();
    }
    // The control that has the keyboard focus in the program.
    HWND Focus() const {
        // GetFocus would know only the windows of the test's own thread, so the program's thread
        // is asked. Null means that the call failed or that no window has the focus.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
        return info.hwndFocus;
    }
    // Waits until the focus is on `expected` (what is on it otherwise).
    HWND FocusBecomes(HWND expected) {
        // The result of the wait is dropped on purpose: the focus is read afresh, so a failed
        // comparison shows where it really is.
        WaitUntil([&] { return Focus() == expected; }, 5s);
        return Focus();
    }
    std::wstring NameOf(HWND hwnd) const {
        if (!hwnd) return L"(nothing)";
        const std::wstring text = TextOfControl(hwnd);
        return ClassOf(hwnd) + L" \"" + text + L"\"";
    }
};

// The cases share one running program and build on each other: the first search fills the list for
// the quotation box, and the data file deleted later stays missing for the case after it.
TEST_F(VeltranoKeyboard, TheFocusIsNeverLost) {
    ASSERT_NO_FATAL_FAILURE(LaunchInFront());
    HWND clear = Child(window, IDC_CLEAR);
    struct Case {
        const char* what;
        std::function<void()> act;  // what the user does
        HWND expected;              // where the focus is afterwards
    };
    const Case cases[] = {
        {"at start", [] {}, box},
        {"after Enter in the search box",
         [&] {
             SetTextOfControl(box, L"子");
             Keys({VK_RETURN});
             // The key may still be on its way; without the pause Settle could find the search
             // button enabled before the search has begun.
             Sleep(300);
             Settle();
         },
         box},
        {"after Alt+F",
         [&] {
             Keys({VK_MENU, 'F'});
             Sleep(300);
             Settle();
         },
         search},
        {"after a click on the search button",
         [&] {
             ClickAt(CentreOf(search));
             Sleep(300);
             Settle();
         },
         search},
        {"after the quotation box",
         [&] {
             ASSERT_GT(ListViewCount(list), 0);
             ClickAt(CentreOf(list));
             ASSERT_EQ(FocusBecomes(list), list);
             Keys({VK_RETURN});
             HWND shown = nullptr;
             ASSERT_TRUE(WaitUntil(
                 [&] {
                     // Message boxes have the class #32770 too; the quotation control tells this
                     // box from them.
                     for (HWND w : VisibleWindowsOf(app.pid()))
                         if (ClassOf(w) == L"#32770" && GetDlgItem(w, IDC_QUOTATION)) shown = w;
                     return shown != nullptr;
                 },
                 10s));
             Keys({VK_ESCAPE});
             ASSERT_TRUE(WaitForWindowGone(shown));
             Settle();
         },
         list},
        {"after message 104, started from the search box",
         [&] {
             ClickAt(CentreOf(box));
             ASSERT_EQ(FocusBecomes(box), box);
             ASSERT_TRUE(DeleteFileW((dir / L"Data.dbp").c_str()));
             Keys({VK_RETURN});
             auto message = WaitForMessageBox(app.pid());
             ASSERT_TRUE(message);
             Keys({VK_RETURN});  // OK
             ASSERT_TRUE(WaitForWindowGone(message->hwnd));
             Settle();
         },
         box},
        {"after message 104, started with the search button",
         [&] {
             ClickAt(CentreOf(search));
             auto message = WaitForMessageBox(app.pid());
             ASSERT_TRUE(message);
             Keys({VK_RETURN});
             ASSERT_TRUE(WaitForWindowGone(message->hwnd));
             Settle();
         },
         search},
        {"after Alt+C",
         [&] {
             Keys({VK_MENU, 'C'});
             Settle();
         },
         clear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed step ends the test, since later cases need its state; a wrong focus is only
        // recorded and the table goes on.
        ASSERT_NO_FATAL_FAILURE(c.act());
        EXPECT_EQ(FocusBecomes(c.expected), c.expected) << "the focus is on " << testing::PrintToString(NameOf(Focus()))
                                                        << ", not on " << testing::PrintToString(NameOf(c.expected));
    }
}

TEST_F(VeltranoKeyboard, TabFollowsTheReadingOrder) {
    ASSERT_NO_FATAL_FAILURE(LaunchInFront());
    ASSERT_EQ(FocusBecomes(box), box);
    // Starts after the search box and ends on it, so the loop also proves that Tab wraps round.
    const HWND order[] = {mode, list, Child(window, IDC_CLEAR), search, Child(window, IDC_EXIT), box};
    for (HWND next : order) {
        Keys({VK_TAB});
        EXPECT_EQ(FocusBecomes(next), next) << "Tab went to " << testing::PrintToString(NameOf(Focus()))
                                            << " instead of " << testing::PrintToString(NameOf(next));
    }
    // And back.
    Keys({VK_SHIFT, VK_TAB});
    EXPECT_EQ(FocusBecomes(Child(window, IDC_EXIT)), Child(window, IDC_EXIT));
}

TEST_F(VeltranoKeyboard, CtrlACtrlCCopiesEveryRow) {
    ASSERT_NO_FATAL_FAILURE(LaunchInFront());
    SetTextOfControl(box, L"子");
    Keys({VK_RETURN});
    Sleep(300);
    Settle();
    ASSERT_EQ(ListViewCount(list), 3);
    // Ctrl+A must reach the list, not the search box, where Enter left the focus.
    ClickAt(CentreOf(list));
    ASSERT_EQ(FocusBecomes(list), list);
    // Emptied first, so that any text found later comes from the copy. The wait below relies on
    // this.
    PutOnClipboard(L"");
    // Two calls, so Ctrl is released between the two chords.
    Keys({VK_CONTROL, 'A'});
    Keys({VK_CONTROL, 'C'});
    Settle();
    std::wstring copied;
    ASSERT_TRUE(WaitUntil([&] { return !(copied = ClipboardText()).empty(); }, 5s));
    EXPECT_EQ(copied,
              L"孔子\t学而时习之，不亦说乎？\r\n孟子\t老吾老，以及人之老；幼吾幼，以及人之幼。\r\n"
              L"孔子\t己所不欲，勿施于人。");
}

}  // namespace
