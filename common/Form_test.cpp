#include "Form.h"
#include "AppHost.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A form that records its handlers and can refuse to unload.
class RecordingForm : public host::Form {
public:
    std::vector<std::string> events;
    bool refuseUnload = false;
    HWND first = nullptr, second = nullptr, third = nullptr;
protected:
    Layout Describe() const override {
        Layout l;
        l.className = L"FormTestWindow";
        l.caption = L"Recording form";
        l.clientWidth = 300;
        l.clientHeight = 120;
        return l;
    }
    void OnCreate() override {
        events.push_back(IsWindowVisible(hwnd()) ? "create visible" : "create");
        for (HWND* edit : {&first, &second, &third})
            *edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                    10, 10 + 30 * static_cast<int>(edit - &first), 200, 24, hwnd(),
                                    nullptr, host::Instance(), nullptr);
    }
    void OnLoad() override { events.push_back("load"); }
    void OnUnload(bool& cancel) override {
        events.push_back("unload");
        cancel = refuseUnload;
    }
    void OnUnloaded() override { events.push_back("unloaded"); }
};

}  // namespace

TEST(Form, LoadShowHideUnload) {
    EnsureHost();
    RecordingForm form;
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.events, (std::vector<std::string>{"create", "load"}));
    EXPECT_FALSE(IsWindowVisible(form.hwnd()));
    EXPECT_EQ(GetWindow(form.hwnd(), GW_OWNER), host::HostWindow());
    EXPECT_TRUE(form.Load());  // a second load does nothing
    EXPECT_EQ(form.events.size(), 2u);

    form.Show();
    EXPECT_TRUE(IsWindowVisible(form.hwnd()));
    RECT client{};
    GetClientRect(form.hwnd(), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 120);
    form.Hide();
    EXPECT_FALSE(IsWindowVisible(form.hwnd()));

    HWND hwnd = form.hwnd();
    EXPECT_TRUE(form.Unload());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.events.back(), "unloaded");
    host::PumpMessages();  // the last form leaves a quit message behind
}

TEST(Form, UnloadHandlerCanCancelAlsoFromTheCloseBox) {
    EnsureHost();
    RecordingForm form;
    form.refuseUnload = true;
    form.Show();
    EXPECT_FALSE(form.Unload());
    EXPECT_TRUE(form.IsLoaded());
    SendMessageW(form.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_EQ(std::count(form.events.begin(), form.events.end(), "unload"), 2);

    form.refuseUnload = false;
    HWND hwnd = form.hwnd();
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Form, MessageLoopEndsWithTheLastForm) {
    EnsureHost();
    host::PumpMessages();
    host::RunMessageLoop();  // takes any quit request earlier cases left
    RecordingForm a, b;
    a.Show();
    b.Show();
    PostMessageW(a.hwnd(), WM_CLOSE, 0, 0);
    PostMessageW(b.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(host::RunMessageLoop(), 0);
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_FALSE(b.IsLoaded());
}

