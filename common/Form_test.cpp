/*
 * Follows a form from creation to unloading, checking both the handler names that RecordingForm
 * stores in events and the real state of the window. Cases that run in one process share the host
 * and the thread's message queue. A quit request left by one case can therefore reach the next, so
 * it is taken up before a loop's result is tested.
 */
#include "Form.h"
#include "AppHost.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using common::testing::EnsureHost;
using common::testing::RecordingForm;

TEST(Form, LoadShowHideUnload) {
    EnsureHost();
    RecordingForm form;
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.events, (std::vector<std::string>{"create", "load"}));
    EXPECT_FALSE(IsWindowVisible(form.hwnd()));
    EXPECT_EQ(GetWindow(form.hwnd(), GW_OWNER), common::HostWindow());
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

    // Copied before unloading, because the test must still ask about this window once the form has
    // let go of it.
    HWND hwnd = form.hwnd();
    EXPECT_TRUE(form.Unload());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.events.back(), "unloaded");
    common::PumpMessages();  // the last form leaves a quit message behind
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
    // One "unload" comes from the Unload call and one from WM_CLOSE, so both routes ask the
    // handler.
    EXPECT_EQ(std::count(form.events.begin(), form.events.end(), "unload"), 2);

    form.refuseUnload = false;
    HWND hwnd = form.hwnd();
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Form, MessageLoopEndsWithTheLastForm) {
    EnsureHost();
    // With no form loaded, RunMessageLoop returns 0 without reading the queue, so the pump must
    // first move a queued WM_QUIT to where the loop looks.
    common::PumpMessages();
    common::RunMessageLoop();  // takes any quit request earlier cases left
    RecordingForm a, b;
    a.Show();
    b.Show();
    // Posted rather than sent, so that both windows close inside the loop under test.
    PostMessageW(a.hwnd(), WM_CLOSE, 0, 0);
    PostMessageW(b.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(common::RunMessageLoop(), 0);
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_FALSE(b.IsLoaded());
}
