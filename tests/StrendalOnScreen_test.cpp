// Strendal.exe on the screen and at the keyboard: run alone, since parallel
// GUI tests would cover its window or take the foreground and the focus.
#include "StrendalFixture.h"

using namespace tests;

// A keyboard user can stop at once: the cancel button holds the focus when
// the window shows, and Space on it asks the question.
TEST_F(StrendalTest, TheCancelButtonHasTheFocusAndSpaceOnItAsks) {
    WaitingRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithWaitingInstaller(run));
    auto& [p, w, installer] = run;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return GetGUIThreadInfo(GetWindowThreadProcessId(w.window, nullptr), &info) && info.hwndFocus == w.cancel;
        },
        5s))
        << "focus on " << (info.hwndFocus ? Narrow(ClassOf(info.hwndFocus)) : "nothing");

    PostSpace(info.hwndFocus);
    ASSERT_NO_FATAL_FAILURE(AnswerExitQuestion(p.pid(), IDYES));
    EXPECT_EQ(p.WaitForExit(10s), std::optional<DWORD>(static_cast<DWORD>(ExitCode::Cancelled)));
}

// The label is drawn in the window's font (Fixedsys 12 pt, GB2312; fitted to the label's height
// when the face standing in for it has a taller cell), centred,
// on the window's own background: the same pixels as a label of that font
// made here, side by side on the screen.
TEST_F(StrendalTest, LabelIsDrawnInTheWindowsFontOnItsBackground) {
    HeldRun run;
    ASSERT_NO_FATAL_FAILURE(StartHeldByErrorBox(run));
    auto& [p, w, box] = run;
    ASSERT_NE(w.label, nullptr);
    // The box sits over the window's middle; the window moves to the corner.
    SetWindowPos(w.window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT label = ScreenRectOf(w.label);
    const int width = label.right - label.left, height = label.bottom - label.top;
    ASSERT_GT(width, 0);

    HDC screen = GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    wcscpy(lf.lfFaceName, L"Fixedsys");
    HFONT fixedsys = CreateFontIndirectW(&lf);
    // Where the face standing in for Fixedsys has a taller character cell
    // than the label, the label has the same font with its own height as the
    // cell, so that nothing of the text is cut off at the bottom.
    TEXTMETRICW metrics{};
    HGDIOBJ old = SelectObject(screen, fixedsys);
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    if (metrics.tmHeight > height) {
        DeleteObject(fixedsys);
        lf.lfHeight = height;
        fixedsys = CreateFontIndirectW(&lf);
        old = SelectObject(screen, fixedsys);
        GetTextMetricsW(screen, &metrics);
        SelectObject(screen, old);
        EXPECT_LE(metrics.tmHeight, height);
    }
    ReleaseDC(nullptr, screen);
    // A popup with the window's background and one centred label in it, below
    // Strendal's window and clear of the box.
    auto reference = [&](HFONT font) {
        HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 400, width, height,
                                     nullptr, nullptr, nullptr, nullptr);
        HWND text = CreateWindowExW(0, L"STATIC", L"Preparing...", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0,
                                    0, width, height, popup, nullptr, nullptr, nullptr);
        SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        UpdateWindow(popup);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        Sleep(100);  // let the X server draw it
        std::vector<uint32_t> pixels = ScreenPixels(RECT{0, 400, width, 400 + height});
        DestroyWindow(popup);
        return pixels;
    };
    const std::vector<uint32_t> expected = reference(fixedsys);
    const std::vector<uint32_t> otherFont = reference(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    DeleteObject(fixedsys);
    ASSERT_NE(expected, otherFont) << "the two fonts must draw differently for this test to mean anything";

    std::vector<uint32_t> shown;
    WaitUntil([&] { return (shown = ScreenPixels(ScreenRectOf(w.label))) == expected; }, 5s);
    EXPECT_TRUE(shown == expected) << "label pixels differ from Fixedsys 12 pt GB2312 (fitted to the label), centred";
    PressButton(box.hwnd, IDOK);
    ExpectEnd(p, ExitCode::ItemFailed);  // its INF file is missing
}
