// The push button as other software sees it, in process and without real
// input: its window text, its answers to the dialog manager, BM_CLICK, and
// its accessible object.
#include "AccessibleTestSupport.h"
#include "ButtonTestSupport.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace controls::button::testing {
namespace {

namespace ev = events;

std::wstring WindowText(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

TEST(ButtonAccess, CaptionWithoutPrefixes) {
    const struct {
        const wchar_t* caption;
        const wchar_t* name;
    } cases[] = {
        {L"&Cancel", L"Cancel"},     {L"Save && E&xit", L"Save & Exit"}, {L"A&&B", L"A&B"}, {L"&", L""},
        {L"Trailing&", L"Trailing"}, {L"No prefix", L"No prefix"},       {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptionWithoutPrefixes(c.caption), c.name) << c.caption;
}

// The window text follows Caption: set, restored from the stored form, and
// for a new instance.
TEST(ButtonAccess, WindowTextFollowsTheCaption) {
    const PropertyBag stored = Bag(L"TX=\"&Stored\"");
    ButtonOnWindow restored(112, 31, &stored);
    ASSERT_TRUE(restored.created);
    EXPECT_EQ(WindowText(restored.button.hWnd()), L"&Stored");
    restored.button.SetCaption(L"&Later");
    EXPECT_EQ(WindowText(restored.button.hWnd()), L"&Later");

    ButtonOnWindow fresh(112, 31, nullptr, false, true, L"cmdFresh");
    ASSERT_TRUE(fresh.created);
    EXPECT_EQ(WindowText(fresh.button.hWnd()), L"cmdFresh");
}

// To the dialog manager a push button, the default one while shown as
// default; other answers stay as the host gives them.
TEST(ButtonAccess, DialogCodeIsAPushButton) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    const LRESULT plain = SendMessageW(b.button.hWnd(), WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(plain & DLGC_UNDEFPUSHBUTTON);
    EXPECT_FALSE(plain & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(plain & DLGC_WANTARROWS) << "the button moves the focus with the arrows itself";
    b.button.Host().SetDefault(true);
    EXPECT_TRUE(b.button.Host().Ambient().displayAsDefault);
    const LRESULT asDefault = SendMessageW(b.button.hWnd(), WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(asDefault & DLGC_DEFPUSHBUTTON);
    EXPECT_FALSE(asDefault & DLGC_UNDEFPUSHBUTTON);
}

// BM_CLICK clicks an enabled button (the two-state one flips first) and
// leaves a disabled one alone.
TEST(ButtonAccess, BmClickClicks) {
    const PropertyBag stored = Bag(L"CHECK=true");
    ButtonOnWindow b(112, 31, &stored);
    ASSERT_TRUE(b.created);
    SendMessageW(b.button.hWnd(), BM_CLICK, 0, 0);
    EXPECT_EQ(b.log.Count(ev::Click), 1);
    EXPECT_TRUE(b.button.value());
    b.button.SetEnabled(false);
    SendMessageW(b.button.hWnd(), BM_CLICK, 0, 0);
    EXPECT_EQ(b.log.Count(ev::Click), 1);
}

// The dialog manager's requests, as the window passes them on: the default
// button's id, and WM_COMMAND for Enter and Esc.
TEST(ButtonAccess, DialogMessagesReachTheDefaultAndCancelButtons) {
    Container window(true);  // keys reach only buttons that show
    TestButton ok, cancel;
    EventLog okLog, cancelLog;
    okLog.Attach(ok);
    cancelLog.Attach(cancel);
    auto add = [&](TestButton& button, int id, bool isDefault, bool isCancel) {
        HostCreateArgs args;
        args.parent = window.hwnd;
        args.bounds = {0, 0, 80, 25};
        args.controlId = id;
        args.isDefault = isDefault;
        args.isCancel = isCancel;
        return button.Host().Create(args);
    };
    ASSERT_TRUE(add(ok, 31, true, false));
    ASSERT_TRUE(add(cancel, 32, false, true));
    LRESULT result = 0;
    ASSERT_TRUE(ControlHost::HandleDialogMessage(window.hwnd, DM_GETDEFID, 0, 0, result));
    EXPECT_EQ(result, MAKELRESULT(31, DC_HASDEFID));

    struct Case {
        const char* what;
        WPARAM wParam;
        LPARAM lParam;
        bool handled;
        int okClicks, cancelClicks;
    };
    const Case cases[] = {
        {"BN_CLICKED from the default button", MAKEWPARAM(31, BN_CLICKED), reinterpret_cast<LPARAM>(ok.hWnd()), true, 1,
         0},
        {"IDCANCEL (Esc)", IDCANCEL, 0, true, 1, 1},
        {"IDOK with no button named (Enter)", IDOK, 0, true, 2, 1},
        {"another control's notice", MAKEWPARAM(40, EN_CHANGE), reinterpret_cast<LPARAM>(window.hwnd), false, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlHost::HandleDialogMessage(window.hwnd, WM_COMMAND, c.wParam, c.lParam, result), c.handled)
            << c.what;
        EXPECT_EQ(okLog.Count(ev::Click), c.okClicks) << c.what;
        EXPECT_EQ(cancelLog.Count(ev::Click), c.cancelClicks) << c.what;
    }
    // Another window's messages are not theirs.
    Container elsewhere;
    EXPECT_FALSE(ControlHost::HandleDialogMessage(elsewhere.hwnd, WM_COMMAND, IDCANCEL, 0, result));
    EXPECT_FALSE(ControlHost::HandleDialogMessage(elsewhere.hwnd, DM_GETDEFID, 0, 0, result));
}

// The accessible object: role, name, value, shortcut, and the states the
// button and its window know.
TEST(ButtonAccess, AccessibleObjectDescribesTheButton) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        const PropertyBag stored = Bag(L"TX=\"Save && E&xit\"");
        ButtonOnWindow b(112, 31, &stored);
        ASSERT_TRUE(b.created);
        const AccessibleReader a(b.button.hWnd());
        ASSERT_EQ(a.Result(), S_OK);
        ASSERT_NE(a.Object(), nullptr);
        EXPECT_EQ(a.Role(), ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(a.Name(), L"Save & Exit");
        EXPECT_EQ(a.Shortcut(), L"Alt+x");
        EXPECT_EQ(a.Value(), L"(none)");
        EXPECT_EQ(a.DefaultAction(), L"Press");

        // The container's window is hidden: the button is invisible, not focused.
        EXPECT_EQ(a.State() & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_FOCUSABLE),
                  STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_FOCUSABLE);
        struct Step {
            const char* what;
            std::function<void()> change;
            long on, off;
        };
        const Step steps[] = {
            {"pressed", [&] { b.button.Redraw(kStateDown, true); }, STATE_SYSTEM_PRESSED, STATE_SYSTEM_CHECKED},
            {"released", [&] { b.button.Redraw(kStateUp, true); }, 0, STATE_SYSTEM_PRESSED},
            {"two-state, on",
             [&] {
                 b.button.SetCheckBoxBehaviour(true);
                 b.button.Setvalue(true);
             },
             STATE_SYSTEM_CHECKED, STATE_SYSTEM_PRESSED},
            {"two-state, off", [&] { b.button.Setvalue(false); }, 0, STATE_SYSTEM_CHECKED},
            {"shown as default", [&] { b.button.Host().SetDefault(true); }, STATE_SYSTEM_DEFAULT, 0},
            {"disabled", [&] { b.button.SetEnabled(false); }, STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE},
        };
        for (const Step& s : steps) {
            s.change();
            const long now = a.State();
            EXPECT_EQ(now & s.on, s.on) << s.what;
            EXPECT_EQ(now & s.off, 0) << s.what;
        }
        // The object asks the button each time: a new caption is read at once.
        b.button.SetCaption(L"&Retry");
        EXPECT_EQ(a.Name(), L"Retry");

        // Outliving the window, the object says so instead of failing worse.
        b.button.Host().Destroy();
        BSTR gone = nullptr;
        EXPECT_EQ(a.Object()->get_accName(AccessibleReader::Self(), &gone), RPC_E_DISCONNECTED);
        SysFreeString(gone);
    }
    OleUninitialize();
}

}  // namespace
}  // namespace controls::button::testing
