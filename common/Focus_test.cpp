// Cases that need the keyboard focus or the foreground window; CTest runs
// them alone so that no other test's window takes either away.
#include "AppHost.h"
#include "Form.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using common::testing::EnsureHost;
using common::testing::RecordingForm;

namespace {

class VisibleForm : public common::Form {
public:
    explicit VisibleForm(std::wstring caption) : caption_(std::move(caption)) {}

protected:
    Layout Describe() const override {
        Layout l;
        l.className = L"AppHostTestForm";
        l.caption = caption_;
        l.clientWidth = 200;
        l.clientHeight = 100;
        return l;
    }

private:
    std::wstring caption_;
};

}  // namespace

TEST(ActivateByTitle, BringsTheProgramsVisibleWindowBackFromMinimised) {
    EnsureHost();
    VisibleForm form(L"A form of the program");
    form.Show();
    VisibleForm other(L"Another window");
    other.Show();
    SetForegroundWindow(other.hwnd());
    ShowWindow(form.hwnd(), SW_MINIMIZE);
    common::PumpMessages();
    ASSERT_TRUE(IsIconic(form.hwnd()));

    std::wstring before = common::Title();
    common::SetTitle(L"Activation target title");
    // The title belongs to the hidden host window; the visible window that
    // comes to the front is the form it owns.
    other.Hide();
    EXPECT_TRUE(common::ActivateByTitle(L"Activation target title"));
    common::PumpMessages();
    EXPECT_FALSE(IsIconic(form.hwnd()));
    EXPECT_EQ(GetForegroundWindow(), form.hwnd());
    common::SetTitle(before);

    EXPECT_FALSE(common::ActivateByTitle(L"No window has this title"));
}

TEST(SendKeys, TabAndShiftTabMoveTheFocus) {
    EnsureHost();
    RecordingForm form;
    form.Show();
    SetForegroundWindow(form.hwnd());
    SetFocus(form.first);
    common::PumpMessages();
    ASSERT_EQ(GetFocus(), form.first);

    auto typeAndSettle = [](const wchar_t* keys) {
        EXPECT_TRUE(common::SendKeys(keys));
        for (int i = 0; i < 20; ++i) {
            Sleep(5);
            common::PumpMessages();
        }
    };
    typeAndSettle(L"{Tab}");
    EXPECT_EQ(GetFocus(), form.second);
    typeAndSettle(L"{Tab}");
    EXPECT_EQ(GetFocus(), form.third);
    typeAndSettle(L"+{Tab}");
    EXPECT_EQ(GetFocus(), form.second);
    typeAndSettle(L"ab{+}");
    wchar_t text[16] = {};
    GetWindowTextW(form.second, text, 16);
    EXPECT_STREQ(text, L"ab+");
    form.Unload();
    common::PumpMessages();
}
