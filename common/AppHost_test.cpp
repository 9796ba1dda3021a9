/*
 * Checks the host services against the real Win32 system: each result is compared with what the
 * API itself reports or with values fixed in the test. Tests that touch the host window, the
 * program's properties or the message pump call EnsureHost first; the rest go straight to the
 * service. The hidden window, its title, the thread's message queue and the random source outlive
 * a single test, so tests put back or use up what they change there.
 */
#include "AppHost.h"
#include "Form.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

using common::testing::EnsureHost;

namespace {

std::wstring ThisProgramPath() {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, n);
}

}  // namespace

TEST(CommandLine, TextAfterTheProgramName) {
    struct Case {
        const wchar_t* line;
        const wchar_t* arguments;
    };
    // The name ends at its closing quote or, unquoted, at the first blank; then blanks and tabs
    // are skipped up to the first other character. In the tab case the quote closes after
    // Strendal.exe, the tab is dropped and "-q" is left.
    const Case cases[] = {
        {L"Strendal.exe", L""},
        {L"Strendal.exe ", L""},
        {L"Strendal.exe a b", L"a b"},
        {L"Strendal.exe   a  \"b c\"  ", L"a  \"b c\"  "},  // kept exactly after the blanks
        {L"\"C:\\My Apps\\Strendal.exe\" /x \"two words\"", L"/x \"two words\""},
        {L"\"C:\\My Apps\\Strendal.exe\"", L""},
        {L"\"C:\\My Apps\\Strendal.exe\"\t-q", L"-q"},
        {L"C:\\a\\S.exe \"\"", L"\"\""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(common::ArgumentsOf(c.line), c.arguments) << c.line;
}

TEST(AppProperties, PathAndNameOfTheProgramFile) {
    EnsureHost();
    std::wstring full = ThisProgramPath();
    auto slash = full.find_last_of(L'\\');
    EXPECT_EQ(common::Path(), full.substr(0, slash));
    EXPECT_EQ(common::EXEName(), L"common_test");
    // This test program carries no version resource.
    EXPECT_EQ(common::CompanyName(), L"");
}

TEST(AppProperties, TitleNamesTheHiddenHostWindow) {
    EnsureHost();
    ASSERT_NE(common::HostWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(common::HostWindow()));
    std::wstring before = common::Title();
    common::SetTitle(L"Host title under test");
    EXPECT_EQ(common::Title(), L"Host title under test");
    // A null class name makes the search go by title alone, so this shows that SetTitle renamed
    // the window and not just the stored string.
    EXPECT_EQ(FindWindowW(nullptr, L"Host title under test"), common::HostWindow());
    common::SetTitle(before);
    EXPECT_EQ(FindWindowW(nullptr, L"Host title under test"), nullptr);
}

TEST(StartProcess, ReturnsTheIdOfARunningProgram) {
    std::wstring cmd = L"cmd.exe /c exit 7";
    auto pid = common::StartProcess(cmd);
    ASSERT_TRUE(pid.has_value());
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, *pid);
    ASSERT_NE(process, nullptr);
    // The exit code is final only once the process has ended; before that GetExitCodeProcess
    // answers STILL_ACTIVE.
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(common::StartProcess(L"C:\\no\\such\\program.exe").has_value());
}

TEST(PumpMessages, HandlesWhatIsPendingAndReturns) {
    EnsureHost();
    static int seen = 0;
    seen = 0;
    // A timer without a window runs its callback when the thread dispatches WM_TIMER, so the count
    // rises only if the pump does its work. The lambda must capture nothing to convert to a
    // TIMERPROC, hence the static counter.
    UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) { ++seen; });
    PostMessageW(common::HostWindow(), WM_NULL, 0, 0);
    Sleep(30);
    common::PumpMessages();
    KillTimer(nullptr, timer);
    EXPECT_GE(seen, 1);
}

TEST(PumpMessages, AQuitRequestDoesNotHoldBackPaintsAndTimersAndReachesTheLoop) {
    EnsureHost();
    static int seen = 0;
    seen = 0;
    // The quit request is pending before the timer starts, so the pump meets it while it still has
    // timer messages to deliver.
    PostQuitMessage(3);
    UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) { ++seen; });
    for (int i = 0; i < 5 && seen == 0; ++i) {
        Sleep(20);
        common::PumpMessages();
    }
    KillTimer(nullptr, timer);
    EXPECT_GE(seen, 1);
    // The exit code 3 must survive the earlier PumpMessages calls and come out of the loop here.
    EXPECT_EQ(common::RunMessageLoop(), 3);
    EXPECT_EQ(common::RunMessageLoop(), 0) << "taken once";
}

TEST(Resources, StringTableCustomDataAndPictures) {
    auto text = common::LoadResString(101);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, L"Quotation \u540d\u8a00");
    EXPECT_FALSE(common::LoadResString(999).has_value());

    auto data = common::LoadResData(7, L"CUSTOM");
    ASSERT_TRUE(data.has_value());
    // The explicit length of 9 keeps the zero bytes inside and at the end, which a plain C string
    // would cut off after "bytes".
    EXPECT_EQ(std::string(data->begin(), data->end()), std::string("bytes\0\x01\xff\0", 9));
    EXPECT_FALSE(common::LoadResData(8, L"CUSTOM").has_value());
    EXPECT_FALSE(common::LoadResData(7, L"OTHER").has_value());

    common::Picture icon = common::LoadResPicture(1, common::PictureKind::Icon);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon.kind(), common::PictureKind::Icon);
    EXPECT_EQ(icon.bitmap(), nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon.icon(), &info));
    // GetIconInfo creates new bitmaps that belong to the caller, so they are deleted here while
    // the icon stays with its Picture.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    EXPECT_FALSE(common::LoadResPicture(55, common::PictureKind::Bitmap));
}

TEST(Screen, FifteenTwipsPerPixelAt96Dpi) {
    HDC screen = GetDC(nullptr);
    int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_FLOAT_EQ(common::TwipsPerPixelX(), 1440.0f / dpiX);
    EXPECT_FLOAT_EQ(common::TwipsPerPixelY(), 1440.0f / dpiY);
    if (dpiX == 96) {
        EXPECT_FLOAT_EQ(common::TwipsPerPixelX(), 15.0f);
    }
}

TEST(Random, ValuesInTheHalfOpenUnitRange) {
    common::Randomize(42);
    double first = common::NextRandom();
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        double r = common::NextRandom();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
    }
    // The mean of 20000 even draws strays from 0.5 by about 0.002, so 0.02 leaves wide room.
    EXPECT_NEAR(sum / 20000, 0.5, 0.02);
    common::Randomize(42);
    EXPECT_EQ(common::NextRandom(), first);  // same seed, same sequence
    common::Randomize();
    int themes[10] = {};
    // A draw of 0.5 gives 4.5, cut to 4, so theme 5; draws below 1 never pass 9, and slot 0 stays
    // empty. Each theme expects about 1000 of the 9000 draws, and the floor of 800 allows for the
    // clock seed.
    for (int i = 0; i < 9000; ++i) ++themes[1 + static_cast<int>(9 * common::NextRandom())];
    EXPECT_EQ(themes[0], 0);
    for (int t = 1; t <= 9; ++t) EXPECT_GT(themes[t], 800) << "theme " << t;
}

// An unclosed brace and an unknown key name are refused, while an empty sequence succeeds with
// nothing to type.
TEST(SendKeys, RefusesSequencesItCannotType) {
    EXPECT_FALSE(common::SendKeys(L"{Tab"));
    EXPECT_FALSE(common::SendKeys(L"{NoSuchKey}"));
    EXPECT_TRUE(common::SendKeys(L""));
}
