/*
 * Runs real windows through the procedure inherited from WindowObject to check when messages reach
 * the object. Recorder passes CreateParam() at creation, logs what arrives in OnMessage and
 * answers one probe with 42, so a reply of 0 shows the default procedure answered instead. The
 * tests cover an attached window, a detached one and one created with no object.
 */
#include "WindowObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr wchar_t kClass[] = L"WindowObjectTest";
constexpr UINT kProbe = WM_APP + 7;

// Records the messages it is handed and answers the probe with 42.
class Recorder : public win::WindowObject {
public:
    HWND Create() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        // The class outlives its windows, so a repeat call in the same process fails and creation
        // uses the earlier registration.
        RegisterClassW(&wc);
        return CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, CreateParam());
    }
    HWND Window() const { return hwnd_; }
    HWND LetGo() { return Detach(); }
    std::vector<UINT> seen;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        if (message == kProbe) return 42;
        // Needs hwnd_ set by WM_NCCREATE, since a FALSE result there aborts creation.
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
};

TEST(WindowObject, SpeaksForItsWindowFromCreationUntilItLetsGo) {
    Recorder object;
    const HWND hwnd = object.Create();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(object.Window(), hwnd);
    ASSERT_FALSE(object.seen.empty());
    // Holds for a plain WS_POPUP; a WS_OVERLAPPED window gets WM_GETMINMAXINFO first.
    EXPECT_EQ(object.seen.front(), UINT(WM_NCCREATE));
    EXPECT_EQ(SendMessageW(hwnd, kProbe, 0, 0), 42);

    EXPECT_EQ(object.LetGo(), hwnd);
    EXPECT_EQ(object.Window(), nullptr);
    object.seen.clear();
    // The window lives on with the default procedure's answers only.
    EXPECT_EQ(SendMessageW(hwnd, kProbe, 0, 0), 0);
    EXPECT_TRUE(object.seen.empty());
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(object.seen.empty());
}

TEST(WindowObject, WindowMadeWithoutAnObjectGetsTheDefaultProcedure) {
    Recorder registered;  // registers the class
    DestroyWindow(registered.Create());
    const HWND bare = CreateWindowExW(0, kClass, L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(SendMessageW(bare, kProbe, 0, 0), 0);
    wchar_t title[8] = {};
    // Default WM_NCCREATE handling stores the title, hence the 4 characters of "bare".
    EXPECT_EQ(GetWindowTextW(bare, title, 8), 4);
    EXPECT_TRUE(DestroyWindow(bare));
}

}  // namespace
