// The button's mouse, keyboard and access-key handling, driven through real
// window messages to its host window.
#include "ButtonTestSupport.h"

#include <gtest/gtest.h>

namespace controls::button::testing {
namespace {

namespace ev = events;

// Sends synthetic window messages to a hosted button and checks what it raises, paints and
// remembers. SendMessageW returns only after the button's handlers have run, so a test can read
// the event log straight after a send without pumping a queue. For events that carry arguments,
// the handlers raise the event first and repaint afterwards, so the painted state logged with such
// an event is the one from before that step. Mouse messages land at 5, 5 unless told otherwise;
// key and focus messages carry the same lParam, whose value these tests do not check.
void Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = MAKELPARAM(5, 5)) {
    SendMessageW(hwnd, message, wParam, lParam);
}

// The wParam lists the mouse buttons still held once the message has happened, so the press
// carries MK_LBUTTON and the release carries 0.
void LeftClick(HWND hwnd) {
    Send(hwnd, WM_LBUTTONDOWN, MK_LBUTTON);
    Send(hwnd, WM_LBUTTONUP, 0);
}

// The key follows the first single ampersand, or the next one when the first is doubled, and is
// lowercased. In "&&x&Y" the pair sits at 0 and 1, the search resumes at 2, finds the ampersand at
// 3 and yields "y". In "a&&b&&c" the resumed search meets a second pair at 4 and gives up, so
// there is no key.
TEST(ButtonAccessKeys, FromTheCaption) {
    const struct {
        const wchar_t* caption;
        const wchar_t* key;
    } cases[] = {
        {L"Save && E&xit", L"x"},
        {L"A&&B", L""},
        {L"&Cancel", L"c"},
        {L"&", L""},
        {L"", L""},
        {L"Cancel", L""},
        {L"Exit&", L""},
        {L"&&", L""},
        {L"a&&b&", L""},
        {L"a&&b&&c", L""},
        {L"&&x&Y", L"y"},
        {L"E&XIT", L"x"},
        {L"&\u4E2D\u6587", L"\u4E2D"},
    };
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    for (const auto& c : cases) {
        // Planting a key first makes the empty expectations count: they hold only if the new
        // caption cleared "z".
        b.button.Host().SetAccessKeys(L"z");
        b.button.SetCaption(c.caption);
        EXPECT_EQ(b.button.Host().AccessKeys(), c.key) << "caption \"" << ::testing::PrintToString(c.caption) << "\"";
    }
}

TEST(ButtonMouse, LeftClickRaisesDownUpClick) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    LeftClick(b.button.hWnd());
    EXPECT_EQ(b.log.IdsWithoutMoves(), (std::vector<int32_t>{ev::MouseDown, ev::MouseUp, ev::Click}));
    // Painted down after MouseDown, up again before MouseUp and Click.
    EXPECT_EQ(b.log.StatesWithoutMoves(), (std::vector<uint8_t>{kStateUp, kStateDown, kStateUp}));
    // These two checks stop the test before front() or an index could read past what was logged.
    // The arguments are button, shift, x and y, in that order.
    ASSERT_GE(b.log.events.size(), 1u);
    const SeenEvent& down = b.log.events.front();
    ASSERT_EQ(down.args.size(), 4u);
    EXPECT_EQ(std::get<int16_t>(down.args[0]), kLeftButton);
    EXPECT_EQ(std::get<float>(down.args[2]), 5.0f);
    EXPECT_EQ(std::get<float>(down.args[3]), 5.0f);
    EXPECT_EQ(b.button.Internals().lastButton(), kLeftButton);
}

// Only the left button clicks; the middle one paints down and up, the right
// one does not paint at all.
TEST(ButtonMouse, OnlyTheLeftButtonClicks) {
    const struct {
        UINT down, up;
        WPARAM held;
        int16_t button;
        bool clicks;
        uint8_t whilePressed;
    } cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, kLeftButton, true, kStateDown},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, kRightButton, false, kStateUp},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, kMiddleButton, false, kStateDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button);
        // A fresh button for each case starts the log empty, so the counts and events[1] belong to
        // this press alone.
        ButtonOnWindow b(112, 31, nullptr, true);
        ASSERT_TRUE(b.created);
        Send(b.button.hWnd(), c.down, c.held);
        Send(b.button.hWnd(), c.up, 0);
        EXPECT_EQ(b.log.Count(ev::MouseDown), 1);
        EXPECT_EQ(b.log.Count(ev::MouseUp), 1);
        EXPECT_EQ(b.log.Count(ev::Click), c.clicks ? 1 : 0);
        EXPECT_EQ(std::get<int16_t>(b.log.events.front().args[0]), c.button);
        EXPECT_EQ(b.log.events[1].paintedState, c.whilePressed) << "painted state when MouseUp came";
        EXPECT_EQ(b.button.Internals().lastState(), kStateUp);
    }
}

// A MouseDown handler that changes Button changes what the press counts as.
TEST(ButtonMouse, HandlerMayChangeTheButton) {
    // RaiseMouseEvent copies the arguments back before the button stores lastButton and decides
    // whether to paint. The release still arrives as a left one, but HandleClick looks at the
    // stored right button and returns.
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    // The replacement has to be an int16_t, because the button ignores an argument of another kind
    // and keeps the original.
    b.log.onEvent = [](int32_t id, std::span<EventArg> args) {
        if (id == ev::MouseDown) args[0] = int16_t{kRightButton};
    };
    LeftClick(b.button.hWnd());
    EXPECT_EQ(b.button.Internals().lastButton(), kRightButton);
    EXPECT_EQ(b.log.Count(ev::Click), 0);
}

TEST(ButtonMouse, DoubleClickRaisesOneClick) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    HWND hwnd = b.button.hWnd();
    Send(hwnd, WM_LBUTTONDOWN, MK_LBUTTON);
    Send(hwnd, WM_LBUTTONUP, 0);
    // Windows sends WM_LBUTTONDBLCLK in place of the second press, so no WM_LBUTTONDOWN comes
    // before it here.
    Send(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON);
    Send(hwnd, WM_LBUTTONUP, 0);
    EXPECT_EQ(b.log.IdsWithoutMoves(),
              (std::vector<int32_t>{ev::MouseDown, ev::MouseUp, ev::Click, ev::MouseDown, ev::MouseUp}));
    // The second press shows down again until its release.
    EXPECT_EQ(b.log.StatesWithoutMoves(), (std::vector<uint8_t>{kStateUp, kStateDown, kStateUp, kStateUp, kStateDown}));
    EXPECT_EQ(b.button.Internals().lastState(), kStateUp);
    // The second press is reported as a left press at 0, 0.
    const SeenEvent& second = b.log.events[3];
    EXPECT_EQ(std::get<int16_t>(second.args[0]), kLeftButton);
    EXPECT_EQ(std::get<float>(second.args[2]), 0.0f);
    EXPECT_EQ(std::get<float>(second.args[3]), 0.0f);
    EXPECT_EQ(GetCapture(), nullptr) << "the release ends the capture";
}

// With the two-state behaviour a Click handler already sees the new value.
TEST(ButtonMouse, TwoStateValueFlipsBeforeClick) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    b.button.SetCheckBoxBehaviour(true);
    // Starting from false, three clicks read true, false, true. The third comes from the space
    // bar, which flips the value in OnKeyUp rather than in HandleClick, so both paths are covered.
    std::vector<bool> seen;
    b.log.onEvent = [&](int32_t id, std::span<EventArg>) {
        if (id == ev::Click) seen.push_back(b.button.value());
    };
    LeftClick(b.button.hWnd());
    LeftClick(b.button.hWnd());
    Send(b.button.hWnd(), WM_KEYDOWN, VK_SPACE);
    Send(b.button.hWnd(), WM_KEYUP, VK_SPACE);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(b.button.value());
}

// Without the two-state behaviour HandleClick skips the flip but still raises Click.
TEST(ButtonMouse, PushButtonKeepsItsValue) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    LeftClick(b.button.hWnd());
    EXPECT_FALSE(b.button.value());
    EXPECT_EQ(b.log.Count(ev::Click), 1);
}

// Messages still reach a disabled window when sent; the button itself refuses to click.
TEST(ButtonMouse, DisabledButtonDoesNotClick) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    b.button.SetCaption(L"&Cancel");
    b.button.SetEnabled(false);
    // Only the click step tests whether the button is enabled, so the press and release events are
    // still raised.
    LeftClick(b.button.hWnd());
    EXPECT_EQ(b.log.Count(ev::MouseUp), 1);
    EXPECT_EQ(b.log.Count(ev::Click), 0);
    MSG msg{b.button.hWnd(), WM_SYSCHAR, 'c', 0, 0, {}};
    EXPECT_FALSE(ControlHost::PreTranslateMessage(msg));
    EXPECT_EQ(b.log.Count(ev::Click), 0);
}

TEST(ButtonKeys, AccessKeyClicks) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    b.button.SetCaption(L"&Cancel");
    ButtonStaging::SetLastButton(b.button, kRightButton);  // the last press does not matter
    MSG msg{b.button.hWnd(), WM_SYSCHAR, 'c', 0, 0, {}};
    EXPECT_TRUE(ControlHost::PreTranslateMessage(msg));
    // Click stands alone in the log: the access key goes straight to HandleClick, with no key or
    // mouse events around it.
    EXPECT_EQ(b.log.Ids(), std::vector<int32_t>{ev::Click});
    EXPECT_EQ(b.button.Internals().lastButton(), kLeftButton);
}

TEST(ButtonKeys, SpaceClicks) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    HWND hwnd = b.button.hWnd();
    Send(hwnd, WM_KEYDOWN, VK_SPACE);
    // Sent messages bypass the message loop, where TranslateMessage would produce WM_CHAR, so the
    // test supplies it.
    Send(hwnd, WM_CHAR, L' ');
    Send(hwnd, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(b.log.Ids(), (std::vector<int32_t>{ev::KeyDown, ev::KeyPress, ev::KeyUp, ev::Click}));
    EXPECT_EQ(b.log.StatesWithoutMoves(), (std::vector<uint8_t>{kStateUp, kStateDown, kStateDown, kStateUp}));
    EXPECT_EQ(std::get<int16_t>(b.log.events[0].args[0]), VK_SPACE);
    EXPECT_EQ(std::get<int16_t>(b.log.events[1].args[0]), L' ');
    EXPECT_EQ(b.button.Internals().lastKeyCode(), VK_SPACE);
}

// A handler that zeroes KeyCode, or another key pressed after space, keeps
// the release from clicking.
TEST(ButtonKeys, SpaceReleaseWithoutClick) {
    // OnKeyUp clicks only if both the released key and lastKeyCode are space, and otherwise
    // returns before repainting. With space then 'A', the second key overwrites lastKeyCode while
    // the button stays painted down. When the key-down handler zeroes the code, the press matches
    // no key and never paints.
    const struct {
        const char* name;
        int32_t zeroIn;
        std::vector<int16_t> downs;
        uint8_t paintedAtKeyUp;
    } cases[] = {
        {"key-down handler zeroes KeyCode", ev::KeyDown, {VK_SPACE}, kStateUp},
        {"key-up handler zeroes KeyCode", ev::KeyUp, {VK_SPACE}, kStateDown},
        {"another key since", 0, {VK_SPACE, 'A'}, kStateDown},
        {"space never went down", 0, {}, kStateUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonOnWindow b(112, 31, nullptr, true);
        ASSERT_TRUE(b.created);
        const int32_t zeroIn = c.zeroIn;
        b.log.onEvent = [zeroIn](int32_t id, std::span<EventArg> args) {
            if (id == zeroIn) args[0] = int16_t{0};
        };
        for (int16_t key : c.downs) Send(b.button.hWnd(), WM_KEYDOWN, key);
        Send(b.button.hWnd(), WM_KEYUP, VK_SPACE);
        EXPECT_EQ(b.log.Count(ev::KeyUp), 1);
        EXPECT_EQ(b.log.Count(ev::Click), 0);
        EXPECT_EQ(b.log.events.back().paintedState, c.paintedAtKeyUp) << "painted state when KeyUp came";
    }
}

// The focus messages are sent directly, so the result does not depend on whether the test's window
// can really take the focus.
TEST(ButtonFocus, FocusNoticesSetHasFocus) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    Send(b.button.hWnd(), WM_SETFOCUS);
    EXPECT_TRUE(b.button.Internals().hasFocus());
    Send(b.button.hWnd(), WM_KILLFOCUS);
    EXPECT_FALSE(b.button.Internals().hasFocus());
}

}  // namespace
}  // namespace controls::button::testing
