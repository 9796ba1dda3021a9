// Starting the real programs: one copy at a time, and Strendal's silent end
// when its texts are missing.
#include "Driver.h"

#include <gtest/gtest.h>

using namespace tests;

namespace {

// Watches the process until it ends or the time is up; returns the visible
// windows it showed meanwhile (none is what a silent start must show).
std::vector<HWND> WindowsShownUntilExit(const Process& p, Millis timeout) {
    std::vector<HWND> shown;
    WaitUntil(
        [&] {
            for (HWND w : VisibleWindowsOf(p.pid())) shown.push_back(w);
            return !p.IsRunning();
        },
        timeout);
    return shown;
}

// A program copied into a scratch folder of its own, so tests running at the
// same time never meet each other's copies.
struct Installed {
    TempFolder dir;
    std::wstring exe;
    Installed(const wchar_t* program, const wchar_t* hint) : dir(hint) {
        exe = dir / program;
        CopyTo(BinFolder() + L"\\" + program, exe);
    }
};

const char kCompleteStarter[] =
    "[Starter]\r\n"
    "Loading=Preparing...\r\nWaiting=Waiting...\r\nCancel=Cancel\r\nDialogError=Setup error\r\n"
    "ClassNotExist=Missing %1\r\nClassNotIgnore=Cannot ignore\r\nClassFileNotFound=No file %1\r\n"
    "Setup=Installing %1\r\nExecute=Starting %1\r\nExitMessage=Stop?\r\nAlert=Confirm\r\n";

}  // namespace

TEST(SingleInstance, SecondStartActivatesTheFirstAndEndsSilently) {
    Installed app(L"Veltrano.exe", L"one");
    Process first = Start(app.exe, L"", app.dir.path());
    ASSERT_TRUE(first);
    HWND window = WaitForWindow(first.pid(), L"Veltrano", L"");
    ASSERT_NE(window, nullptr) << "the first copy shows its window";
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != FALSE; }, 5s));

    Process second = Start(app.exe, L"", app.dir.path());
    ASSERT_TRUE(second);
    auto shown = WindowsShownUntilExit(second, 1s);
    EXPECT_FALSE(second.IsRunning()) << "the second start ends within a second";
    EXPECT_EQ(second.WaitForExit(0ms), std::optional<DWORD>(0));
    EXPECT_TRUE(shown.empty()) << "the second start shows no window";

    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(window) && GetForegroundWindow() == window; }, 5s))
        << "the running copy is restored and brought to the front";
    EXPECT_EQ(VisibleWindowsOf(first.pid()).size(), 1u);

    PostClose(window);
    // The search window asks before it closes.
    auto question = WaitForMessageBox(first.pid());
    ASSERT_TRUE(question);
    PressButton(question->hwnd, IDYES);
    EXPECT_EQ(first.WaitForExit(10s), std::optional<DWORD>(0));
    first.Kill();
}

TEST(SingleInstance, CopiesInOtherFoldersAreOtherInstallations) {
    Installed a(L"Veltrano.exe", L"a"), b(L"Veltrano.exe", L"b");
    Process first = Start(a.exe, L"", a.dir.path());
    Process second = Start(b.exe, L"", b.dir.path());
    EXPECT_NE(WaitForWindow(first.pid(), L"Veltrano", L""), nullptr);
    EXPECT_NE(WaitForWindow(second.pid(), L"Veltrano", L""), nullptr);
    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    first.Kill();
    second.Kill();
}

TEST(StrendalStart, EndsSilentlyWithoutItsTexts) {
    struct Case {
        const char* what;
        std::optional<std::string> options;
    };
    std::string withoutAlert = kCompleteStarter;
    withoutAlert.erase(withoutAlert.find("Alert="));
    std::string nullLoading = kCompleteStarter;
    nullLoading.replace(nullLoading.find("Preparing..."), 12, "<null>");
    const Case cases[] = {
        {"no Options.ini", std::nullopt},
        {"empty Options.ini", std::string()},
        {"Alert missing", withoutAlert},
        {"Loading=<null>", nullLoading},
        {"binary junk", std::string("\x00\xff\x13\x80[\x01=\xfe\r\n\x00", 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installed app(L"Strendal.exe", L"strendal");
        if (c.options) {
            ASSERT_TRUE(WriteBytes(app.dir / L"Options.ini", *c.options));
        }
        Process p = Start(app.exe, L"", app.dir.path());
        ASSERT_TRUE(p);
        auto shown = WindowsShownUntilExit(p, 5s);
        // Nothing to show it with, but the caller learns that nothing was done.
        EXPECT_EQ(p.WaitForExit(0ms), std::optional<DWORD>(1610));
        EXPECT_TRUE(shown.empty());
        p.Kill();
    }
}
