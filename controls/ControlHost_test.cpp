// The control host: order of lifecycle notices, input notices from window
// messages, events with arguments by reference, ambient changes, access keys,
// timers and the window services.
#include "ControlHost.h"
#include "ControlHostTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace controls;
using controls::testing::ContainerWindow;

namespace {

// Records every notice as a line of text.
class RecordingControl : public HostedControl {
public:
    // Destroy has to run here, while this class's part of the object still exists. Once the body
    // ends, virtual calls no longer reach the overrides below, so a "destroy" line logged any
    // later would be lost.
    ~RecordingControl() override { Host().Destroy(); }
    std::vector<std::string> log;

    void OnCreated() override { log.push_back("created"); }
    void OnInitProperties() override {
        log.push_back("init");
        // Reports a change from inside the init notice, so a fresh instance is already dirty when
        // Create returns.
        Host().PropertyChanged(L"Caption");
    }
    void OnReadProperties(const PropertyBag& bag) override {
        // The two reads use different defaults on purpose: a bag without the value logs "read -1"
        // while the member still falls back to 7.
        log.push_back("read " + std::to_string(bag.ReadInt32(L"Number", -1)));
        number = bag.ReadInt32(L"Number", 7);
    }
    // The last argument is the default, and a number equal to it is not stored. It must match the
    // default in OnReadProperties, or a control saved with 7 would come back with another number.
    void OnWriteProperties(PropertyBag& bag) override { bag.WriteInt32(L"Number", number, 7); }
    void OnShow() override { log.push_back("show"); }
    void OnHide() override { log.push_back("hide"); }
    void OnResize() override {
        log.push_back("resize " + std::to_string(static_cast<int>(Host().ScaleWidth())) + "x" +
                      std::to_string(static_cast<int>(Host().ScaleHeight())));
    }
    void OnAmbientChanged(std::wstring_view name) override {
        // Narrows character by character, which is right only for plain ASCII names such as
        // UserMode.
        log.push_back("ambient " + std::string(name.begin(), name.end()));
    }
    void OnDestroy() override { log.push_back("destroy"); }
    void OnMouseDown(int16_t b, int16_t s, float x, float y) override { log.push_back(Mouse("down", b, s, x, y)); }
    void OnMouseUp(int16_t b, int16_t s, float x, float y) override { log.push_back(Mouse("up", b, s, x, y)); }
    void OnMouseMove(int16_t b, int16_t s, float x, float y) override { log.push_back(Mouse("move", b, s, x, y)); }
    void OnClick() override { log.push_back("click"); }
    void OnDblClick() override { log.push_back("dblclick"); }
    void OnKeyDown(int16_t k, int16_t s) override {
        log.push_back("keydown " + std::to_string(k) + " " + std::to_string(s));
    }
    void OnKeyUp(int16_t k, int16_t s) override {
        log.push_back("keyup " + std::to_string(k) + " " + std::to_string(s));
    }
    void OnKeyPress(int16_t k) override { log.push_back("keypress " + std::to_string(k)); }
    void OnAccessKeyPress(int16_t k) override { log.push_back("accesskey " + std::to_string(k)); }
    void OnGotFocus() override { log.push_back("gotfocus"); }
    void OnLostFocus() override { log.push_back("lostfocus"); }
    void OnTimer(HostTimer& timer) override {
        ++ticks;
        // Stops the timer from within its own notice, at exactly the third tick. A tick after that
        // would still be counted and would not stop it, so a test that finds 3 knows none
        // followed.
        if (ticks == 3) timer.SetEnabled(false);
    }

    int32_t number = 7;
    int ticks = 0;

private:
    // Coordinates are cut to whole numbers, so -3.0 is logged as "-3".
    static std::string Mouse(const char* what, int16_t b, int16_t s, float x, float y) {
        return std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
               std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
    }
};

HostCreateArgs ArgsFor(HWND parent, const PropertyBag* stored = nullptr) {
    HostCreateArgs args;
    args.parent = parent;
    args.name = L"ctlTest";
    // Left, top, right, bottom: 110 - 10 by 40 - 10 gives the 100 x 30 that the resize notices
    // report.
    args.bounds = {10, 10, 110, 40};
    // Null makes the control a new one that gets the init notice; a bag makes it a restored one
    // that gets the read notice. Only the pointer is passed on, so the bag must still exist when
    // Create runs.
    args.stored = stored;
    args.canGetFocus = true;
    return args;
}

void PumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays right when the tick count wraps to 0. The loop runs for the
    // full time even if the queue is empty, which lets timers and repaints fall due.
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
}

}  // namespace

TEST(ControlHost, NewInstanceGetsInitAndStoredInstanceGetsRead) {
    ContainerWindow container;
    RecordingControl fresh;
    ASSERT_TRUE(fresh.Host().Create(ArgsFor(container.hwnd)));
    EXPECT_EQ(fresh.log, (std::vector<std::string>{"created", "init", "resize 100x30"}));
    EXPECT_TRUE(fresh.Host().Dirty());
    EXPECT_EQ(fresh.Host().ChangedKeys(), std::vector<std::wstring>{L"Caption"});
    EXPECT_EQ(fresh.Host().Ambient().displayName, L"ctlTest");

    PropertyBag stored;
    // Stored in lower case but read as "Number": the lookup must ignore case for "read 42" to
    // appear.
    stored.Set(L"number", int32_t{42});
    RecordingControl restored;
    ASSERT_TRUE(restored.Host().Create(ArgsFor(container.hwnd, &stored)));
    EXPECT_EQ(restored.log, (std::vector<std::string>{"created", "read 42", "resize 100x30"}));
    EXPECT_FALSE(restored.Host().Dirty());

    PropertyBag saved;
    restored.Host().SaveProperties(saved);
    EXPECT_EQ(saved.ReadInt32(L"Number", 0), 42);
    // The assignment empties the bag and yields that same bag as the argument, so the 42 from the
    // save above cannot linger. The fresh control's number is 7, the default, so nothing is
    // written.
    fresh.Host().SaveProperties(saved = PropertyBag{});
    EXPECT_TRUE(saved.Empty()) << "the default is not stored";
    EXPECT_FALSE(fresh.Host().Dirty()) << "saving clears the change mark";

    restored.log.clear();
    // The destructor calls Destroy again later, so a second call on a host without a window has to
    // be harmless.
    restored.Host().Destroy();
    EXPECT_EQ(restored.log, std::vector<std::string>{"destroy"});
    EXPECT_EQ(restored.Host().Hwnd(), nullptr);
}

TEST(ControlHost, ShownWithTheFirstRepaintAndHiddenWithTheWindow) {
    ContainerWindow container;
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    control.log.clear();
    // The container starts hidden, so its child has not been on screen yet. SW_SHOWNA shows it
    // without activating it, which keeps focus notices out of the log.
    ShowWindow(container.hwnd, SW_SHOWNA);
    UpdateWindow(container.hwnd);
    PumpFor(50);
    EXPECT_EQ(control.log, std::vector<std::string>{"show"});
    ShowWindow(control.Host().Hwnd(), SW_HIDE);
    // Checked without pumping: the hide notice has to arrive during ShowWindow itself, while the
    // show notice is given time for a repaint.
    EXPECT_EQ(control.log, (std::vector<std::string>{"show", "hide"}));
    ShowWindow(control.Host().Hwnd(), SW_SHOWNA);
    UpdateWindow(control.Host().Hwnd());
    PumpFor(50);
    EXPECT_EQ(control.log, (std::vector<std::string>{"show", "hide", "show"}));
    // SWP_NOMOVE makes the two zeros meaningless; only the size changes, from 100 x 30 to 50 x 20.
    SetWindowPos(control.Host().Hwnd(), nullptr, 0, 0, 50, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(control.log.back(), "resize 50x20");
}

TEST(ControlHost, MouseMessagesBecomeNoticesWithClicksOnReleaseInside) {
    ContainerWindow container;
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    // The messages are sent straight to the window procedure, so each notice is in the log when
    // SendMessageW returns, wherever the real pointer is.
    const HWND hwnd = control.Host().Hwnd();
    control.log.clear();

    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(GetCapture(), hwnd) << "moves keep coming while the button is held";
    // The low word holds -3 as 0xFFFD. The host must read it as a signed 16-bit number, or the log
    // would show 65533.
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, 6));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_NE(GetCapture(), hwnd);
    // Released outside: no click.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    // 0xFFFE is -2 as a signed word, just left of the client area, so this release gives "up" but
    // no "click".
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(0xFFFE, 6));
    // A double click comes instead of the second press; no second click.
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    // The right button clicks too; the control decides what a click of it means.
    SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(1, 2));
    SendMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(1, 2));
    // The first press also takes the focus, hence "gotfocus" ahead of "down". The right press is
    // logged with 0 as its second number although its message carries MK_SHIFT, so that number
    // does not come from the message's flags.
    const std::vector<std::string> expected{
        "gotfocus",    "down 1 0 5 6", "move 1 0 -3 6", "up 1 0 5 6",   "click",      "down 1 0 5 6",
        "up 1 0 -2 6", "dblclick",     "up 1 0 5 6",    "down 2 0 1 2", "up 2 0 1 2", "click",
    };
    EXPECT_EQ(control.log, expected);
}

TEST(ControlHost, KeyAndFocusMessagesBecomeNotices) {
    ContainerWindow container;
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    const HWND hwnd = control.Host().Hwnd();
    control.log.clear();
    SendMessageW(hwnd, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(hwnd, WM_CHAR, L' ', 0);
    SendMessageW(hwnd, WM_KEYUP, VK_SPACE, 0);
    // Sending the message does not move the real focus; it only shows how the window procedure
    // answers it.
    SendMessageW(hwnd, WM_SETFOCUS, 0, 0);
    SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(control.log,
              (std::vector<std::string>{"keydown 32 0", "keypress 32", "keyup 32 0", "gotfocus", "lostfocus"}));
    // This flag tells a dialog's keyboard handling to leave character messages to the control.
    EXPECT_TRUE(SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS);
}

TEST(ControlHost, AccessKeysReachTheControlWhateverTheCase) {
    ContainerWindow container;
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    ShowWindow(container.hwnd, SW_SHOWNA);
    control.Host().SetAccessKeys(L"x");
    control.log.clear();
    // Addressed to the container and not to the control, so PreTranslateMessage has to find the
    // control that owns the key. The key was set as "x" and arrives as "X".
    MSG msg{container.hwnd, WM_SYSCHAR, L'X', 0, 0, {}};
    EXPECT_TRUE(ControlHost::PreTranslateMessage(msg));
    msg.wParam = L'y';
    EXPECT_FALSE(ControlHost::PreTranslateMessage(msg));
    msg.message = WM_CHAR;
    msg.wParam = L'x';
    EXPECT_FALSE(ControlHost::PreTranslateMessage(msg)) << "only Alt+key is an access key";
    control.Host().SetEnabled(false);
    // wParam still holds the registered "x" and the message is Alt+key again, so only the disabled
    // state can explain the refusal.
    msg.message = WM_SYSCHAR;
    EXPECT_FALSE(ControlHost::PreTranslateMessage(msg)) << "a disabled control takes no access key";
    // 88 is the code of "X". The single entry also proves that the three refused messages gave no
    // notice.
    EXPECT_EQ(control.log, std::vector<std::string>{"accesskey 88"});
}

TEST(ControlHost, EventsRunTheContainersHandlerWhichMayChangeArguments) {
    ContainerWindow container;
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    std::vector<int32_t> seen;
    control.Host().SetEventHandler([&](ControlHost& source, int32_t id, std::span<EventArg> args) {
        EXPECT_EQ(&source, &control.Host());
        seen.push_back(id);
        // The span refers to the caller's own array, so this assignment is what RaiseEvent's
        // caller sees afterwards. It stores an int16_t again because std::get<int16_t> throws if
        // another type is held.
        if (id == 5) args[0] = int16_t{0};  // a key-down handler that swallows the key
    });
    EventArg args[] = {int16_t{32}, int16_t{1}};
    control.Host().RaiseEvent(5, args);
    // Raised without arguments, so a handler has to look at the id before it touches args[0].
    control.Host().RaiseEvent(kEventClick);
    EXPECT_EQ(std::get<int16_t>(args[0]), 0);
    EXPECT_EQ(std::get<int16_t>(args[1]), 1);
    EXPECT_EQ(seen, (std::vector<int32_t>{5, kEventClick}));
}

TEST(ControlHost, AmbientChangesAreAnnouncedByName) {
    ContainerWindow container;
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    control.log.clear();
    AmbientProperties ambient = control.Host().Ambient();
    // Setting an unchanged copy must announce nothing; the two lines expected below come from the
    // second call alone.
    control.Host().SetAmbient(ambient);
    ambient.userMode = false;
    ambient.font.size = 12;
    control.Host().SetAmbient(ambient);
    // One notice for each property that differs, in this order, even though both were changed by a
    // single call.
    EXPECT_EQ(control.log, (std::vector<std::string>{"ambient UserMode", "ambient Font"}));
    EXPECT_FALSE(control.Host().Ambient().userMode);
}

TEST(ControlHost, TimerTicksUntilDisabled) {
    ContainerWindow container;
    RecordingControl control;
    // The host hands out the timer by reference and keeps it, so it can be set up before there is
    // a window to run it.
    HostTimer& timer = control.Host().CreateTimer();
    timer.SetInterval(5);
    timer.SetEnabled(true);  // before the window: starts with it
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    // Timer messages are delivered only while the queue is pumped. 400 ms leaves ample room for
    // three ticks even where the system stretches 5 ms to its coarser timer step.
    PumpFor(400);
    EXPECT_EQ(control.ticks, 3) << "the third tick disables the timer";
    EXPECT_FALSE(timer.Enabled());
    timer.SetInterval(0);
    timer.SetEnabled(true);  // interval 0: stopped
    PumpFor(100);
    EXPECT_EQ(control.ticks, 3);
}

TEST(ControlHost, WindowServices) {
    ContainerWindow container;
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(ArgsFor(container.hwnd)));
    EXPECT_TRUE(control.Host().Enabled());
    control.Host().SetEnabled(false);
    EXPECT_FALSE(control.Host().Enabled());
    EXPECT_FALSE(IsWindowEnabled(control.Host().Hwnd()));
    // Whole division, exact for the usual settings: 1440 / 96 = 15, so 30 pixels are 450 twips; at
    // 120 DPI it is 12 and 360.
    const int twipsPerPixel = 1440 / ScreenDpiY();
    EXPECT_EQ(control.Host().HeightTwips(), 30 * twipsPerPixel);
    control.Host().SetHeightTwips(20 * twipsPerPixel);
    EXPECT_EQ(control.Host().HeightTwips(), 20 * twipsPerPixel);
    // Only the height follows the call; the width stays at 100.
    EXPECT_EQ(control.log.back(), "resize 100x20");
    control.Host().SetHeightTwips(0);
    EXPECT_EQ(control.Host().HeightTwips(), 0);
    EXPECT_EQ(control.Host().ScaleHeight(), 0);

    control.Host().SetMousePointer(kPointerCustom);
    // A shared system cursor, which must not be destroyed, so the test has nothing to release.
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    control.Host().SetMouseIcon(hand);
    EXPECT_EQ(control.Host().MousePointer(), kPointerCustom);
    EXPECT_EQ(control.Host().MouseIcon(), hand);
    // TRUE ends the cursor handling. Otherwise the default procedure could put the class cursor
    // back over the one the host has just set.
    EXPECT_TRUE(SendMessageW(control.Host().Hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(control.Host().Hwnd()),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), hand);
}

TEST(Units, ConvertBetweenPixelsTwipsAndHimetric) {
    // One inch is 1440 twips or 2540 himetric units, so a whole inch gives exact results at
    // whatever DPI the test machine has.
    const int dpi = ScreenDpiX();
    EXPECT_DOUBLE_EQ(ConvertX(dpi, Unit::Pixels, Unit::Twips), 1440.0);
    EXPECT_DOUBLE_EQ(ConvertX(1440, Unit::Twips, Unit::Himetric), 2540.0);
    EXPECT_DOUBLE_EQ(ConvertY(2540, Unit::Himetric, Unit::Pixels), ScreenDpiY());
    // The whole-pixel figures hold only at 15 twips a pixel: 6015 / 15 = 401 and 112 x 15 = 1680.
    if (dpi == 96) {
        EXPECT_EQ(TwipsToPixelsX(6015), 401);
        EXPECT_EQ(TwipsToPixelsY(375), 25);
        EXPECT_EQ(PixelsToTwipsX(112), 1680);
        EXPECT_EQ(TwipsToPixelsX(7), 0) << "7/15 of a pixel rounds to 0";
        EXPECT_EQ(TwipsToPixelsX(8), 1);
    }
}

// A window moved to a monitor of another DPI lays out at that DPI: twips
// and the controls' fixed 96-DPI insets in its pixels; 0 goes back to the
// screen's.
TEST(Units, LayoutDpiScalesTwipsAndFixedInsets) {
    struct Case {
        // Each further field is the expected result for the number in its name: twips7455 for 7455
        // twips, inset3 for a fixed inset of 3 pixels.
        int dpi;
        int twips7455;
        int inset1, inset3, inset4, inset5;
    };
    // 7455 twips are 7455 x DPI / 1440 pixels: 497 at 96, 621.25 -> 621 at 120, 994 at 192.
    const Case cases[] = {
        {96, 497, 1, 3, 4, 5},
        {120, 621, 1, 4, 5, 6},  // 1.25: 3.75 -> 4, 6.25 -> 6
        {144, 746, 2, 4, 6, 8},  // 1.5: halves to even (745.5 -> 746, 4.5 -> 4, 7.5 -> 8)
        {192, 994, 2, 6, 8, 10},
    };
    // Read before the first override, so that the last check has the screen's own value to compare
    // with.
    const int screen = ScreenDpiY();
    for (const Case& c : cases) {
        // The setting stays in force after the loop for every later conversion. The checks below
        // are EXPECT and not ASSERT, so a failure cannot leave the test before it is reset.
        SetLayoutDpi(c.dpi);
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(ScreenDpiX(), c.dpi);
        EXPECT_EQ(ScreenDpiY(), c.dpi);
        EXPECT_EQ(TwipsToPixelsX(7455), c.twips7455);
        EXPECT_EQ(ScaleFixedPixels(1), c.inset1);
        EXPECT_EQ(ScaleFixedPixels(3), c.inset3);
        EXPECT_EQ(ScaleFixedPixels(4), c.inset4);
        EXPECT_EQ(ScaleFixedPixels(5), c.inset5);
        EXPECT_EQ(ScaleFixedPixels(0), 0);
    }
    SetLayoutDpi(0);
    EXPECT_EQ(ScreenDpiY(), screen);
}

TEST(ControlHost, CreateArgumentsFromAStoredControl) {
    StoredControl stored;
    stored.name = L"fmeFrame";
    stored.index = 1;
    stored.left = 120;
    stored.top = 840;
    stored.width = 4455;
    stored.height = 1695;
    stored.bag.Set(L"Number", int32_t{5});
    ContainerWindow container;
    // The index is appended to the name. The bag is passed by address and not copied, so stored
    // has to outlive args and the Create call.
    const HostCreateArgs args = CreateArgsFromStored(stored, container.hwnd);
    EXPECT_EQ(args.name, L"fmeFrame(1)");
    EXPECT_EQ(args.parent, container.hwnd);
    EXPECT_EQ(args.stored, &stored.bag);
    EXPECT_EQ(args.bounds.left, TwipsToPixelsX(120));
    // Compares the width and not the right edge, because position and size are rounded separately.
    // At 96 DPI, 4455 twips give 297 pixels.
    EXPECT_EQ(args.bounds.right - args.bounds.left, TwipsToPixelsX(4455));
    EXPECT_EQ(args.bounds.bottom - args.bounds.top, TwipsToPixelsY(1695));
    RecordingControl control;
    ASSERT_TRUE(control.Host().Create(args));
    EXPECT_EQ(control.number, 5);
    EXPECT_EQ(control.Host().Ambient().displayName, L"fmeFrame(1)");
}

TEST(ControlHost, PumpHandlesWhatIsPendingKeepsAQuitRequestAndDefersToTheProgramsPump) {
    // Static because a lambda without captures is needed as the timer callback, and such a lambda
    // can reach only static variables. The separate reset covers a repeated run of the test.
    static int ticks = 0;
    ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
    // Windows raises a 1 ms interval to its minimum, so 30 ms leaves the timer due before the pump
    // runs.
    Sleep(30);
    PostQuitMessage(7);
    ControlHost::PumpMessages();
    // A timer without a window is known only by the id SetTimer returned.
    KillTimer(nullptr, timer);
    EXPECT_GE(ticks, 1) << "the quit request holds nothing back";
    MSG msg{};
    // Also takes the quit message out of the queue, so that it does not reach the tests that
    // follow.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program's loop still sees it";
    EXPECT_EQ(msg.wParam, WPARAM{7});

    static int programPumps = 0;
    programPumps = 0;
    ControlHost::SetMessagePump([] { ++programPumps; });
    ControlHost::PumpMessages();
    // The pump is shared by all hosts; left in place, it would replace message handling in later
    // tests too.
    ControlHost::SetMessagePump(nullptr);
    EXPECT_EQ(programPumps, 1);
}
