// Pointer tracking and focus moves: these need the real pointer and the
// keyboard focus, so the program runs its cases alone.
#include "ButtonTestSupport.h"

#include "AppHost.h"

#include <gtest/gtest.h>

namespace controls::button::testing {
namespace {

namespace ev = events;

// A visible, topmost container at the screen's top-left corner with buttons
// at known places, so client and screen positions are easy to relate.
class Stage : public ContainerWindow {
public:
    Stage() : ContainerWindow(StageStyle(400, 300)) {
        SetForegroundWindow(hwnd);
        common::PumpMessages();
    }

    bool Add(TestButton& button, RECT bounds, const wchar_t* keys = L"") {
        const PropertyBag stored = Bag(keys);
        HostCreateArgs args;
        args.parent = hwnd;
        args.name = L"cmd";
        args.bounds = bounds;
        args.stored = &stored;
        args.canGetFocus = true;
        args.wantsArrowKeys = true;
        const bool made = button.Host().Create(args);
        UpdateWindow(button.hWnd());
        common::PumpMessages();
        return made;
    }
};

// Pumps messages until `done` or about a second has passed.
template <typename Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 100 && !done(); ++i) {
        common::PumpMessages();
        Sleep(10);
    }
    return done();
}

// The window the system reports the pointer's leave to, or null.
HWND LeaveWatchedFor() {
    TRACKMOUSEEVENT query{};
    query.cbSize = sizeof query;
    query.dwFlags = TME_QUERY;
    if (!TrackMouseEvent(&query) || !(query.dwFlags & TME_LEAVE)) return nullptr;
    return query.hwndTrack;
}

// Entering is a mouse move without a button over the window; the system
// reports the leave, even when no move came from outside.
TEST(ButtonPointer, OverAndOut) {
    Stage stage;
    TestButton button;
    EventLog log;
    log.Attach(button);
    ASSERT_TRUE(stage.Add(button, {100, 100, 200, 130}));
    ASSERT_TRUE(SetCursorPos(150, 115));
    ASSERT_TRUE(button.IsMouseOver());
    SendMessageW(button.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 15));
    EXPECT_TRUE(button.Internals().isOver());
    EXPECT_TRUE(button.Internals().watchingPointer());
    EXPECT_EQ(LeaveWatchedFor(), button.hWnd());
    EXPECT_EQ(log.Count(ev::MouseOver), 1);
    // A second move over it is no new entry.
    SendMessageW(button.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(51, 15));
    EXPECT_EQ(log.Count(ev::MouseOver), 1);

    ASSERT_TRUE(SetCursorPos(20, 250));
    EXPECT_FALSE(button.IsMouseOver());
    EXPECT_TRUE(PumpUntil([&] { return log.Count(ev::MouseOut) > 0; }));
    EXPECT_FALSE(button.Internals().isOver());
    EXPECT_FALSE(button.Internals().watchingPointer());
    EXPECT_EQ(log.Count(ev::MouseOut), 1);
    EXPECT_EQ(log.IdsWithoutMoves(), (std::vector<int32_t>{ev::MouseOver, ev::MouseOut}));
}

// The region decides what counts as over: the corners of the ellipse do not.
// Leaving through such a corner, still inside the rectangle, ends the over
// look (the move goes to the parent); so does leaving through a cut pixel of
// the framed look. Real moves.
TEST(ButtonPointer, CutCornersAreNotOverAndLeavingThroughThemIsLeaving) {
    Stage stage;
    TestButton oval, framed;
    ASSERT_TRUE(stage.Add(oval, {100, 100, 200, 130}, L"BTYPE=13"));
    ASSERT_TRUE(stage.Add(framed, {100, 150, 200, 180}, L"BTYPE=1"));
    const struct {
        TestButton* button;
        POINT at;
        bool over;
    } cases[] = {
        {&oval, {150, 115}, true},    {&oval, {100, 100}, false},  {&oval, {199, 129}, false},
        {&framed, {100, 150}, false}, {&framed, {101, 150}, true}, {&framed, {199, 179}, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetCursorPos(c.at.x, c.at.y));
        EXPECT_EQ(c.button->IsMouseOver(), c.over) << c.at.x << "," << c.at.y;
    }
    const struct {
        TestButton* button;
        POINT inside, corner;
    } leaving[] = {{&oval, {150, 115}, {101, 101}}, {&framed, {150, 165}, {199, 179}}};
    for (const auto& c : leaving) {
        SCOPED_TRACE(c.button == &oval ? "oval" : "framed");
        EventLog log;
        log.Attach(*c.button);
        MoveMouseTo(c.inside);
        ASSERT_TRUE(PumpUntil([&] { return c.button->Internals().isOver(); }));
        MoveMouseTo(c.corner);
        EXPECT_TRUE(PumpUntil([&] { return log.Count(ev::MouseOut) > 0; }));
        EXPECT_FALSE(c.button->Internals().isOver());
        EXPECT_EQ(log.IdsWithoutMoves(), (std::vector<int32_t>{ev::MouseOver, ev::MouseOut}));
    }
}

// With the left button held, moves inside paint down with the over colours
// but leave isOver false, so the next free move enters again.
TEST(ButtonPointer, PressedMovesLeaveIsOverFalse) {
    Stage stage;
    TestButton button;
    EventLog log;
    log.Attach(button);
    ASSERT_TRUE(stage.Add(button, {100, 100, 200, 130}));
    ASSERT_TRUE(SetCursorPos(150, 115));
    SendMessageW(button.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 15));
    ASSERT_EQ(log.Count(ev::MouseOver), 1);
    SendMessageW(button.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 15));
    SendMessageW(button.hWnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(52, 15));
    EXPECT_FALSE(button.Internals().isOver());
    SendMessageW(button.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(52, 15));
    SendMessageW(button.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(53, 15));
    EXPECT_EQ(log.Count(ev::MouseOver), 2);
    EXPECT_EQ(log.Count(ev::Click), 1);
}

// Left and up move the focus back, right and down move it on.
TEST(ButtonFocusKeys, ArrowsMoveTheFocus) {
    Stage stage;
    TestButton first, middle, last;
    ASSERT_TRUE(stage.Add(first, {10, 10, 110, 40}));
    ASSERT_TRUE(stage.Add(middle, {10, 50, 110, 80}));
    ASSERT_TRUE(stage.Add(last, {10, 90, 110, 120}));
    const struct {
        WPARAM key;
        TestButton* expected;
    } cases[] = {
        {VK_LEFT, &first},
        {VK_UP, &first},
        {VK_RIGHT, &last},
        {VK_DOWN, &last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key);
        SetFocus(middle.hWnd());
        common::PumpMessages();
        ASSERT_EQ(GetFocus(), middle.hWnd());
        EXPECT_TRUE(middle.Internals().hasFocus());
        SendMessageW(middle.hWnd(), WM_KEYDOWN, c.key, 0);
        common::PumpMessages();
        EXPECT_EQ(GetFocus(), c.expected->hWnd());
        EXPECT_TRUE(c.expected->Internals().hasFocus());
        EXPECT_FALSE(middle.Internals().hasFocus());
    }
}

}  // namespace
}  // namespace controls::button::testing
