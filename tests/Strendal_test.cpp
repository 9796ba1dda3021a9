// Strendal.exe end to end: the real program in a folder of its own, real INF
// files, the real installer of the Wine prefix, and a stand-in application
// that records the command line it was started with.
#include "StrendalFixture.h"

#include <set>

using namespace strendal_e2e;

namespace {

// Ways the user can ask to stop the run.
struct StopRoute {
    const char* what;
    void (*ask)(const ProgressWindow& w);
};
const StopRoute kStopRoutes[] = {
    {"mouse click on cmdCancel",
     [](const ProgressWindow& w) {
         PostLeftClick(w.cancel, POINT{12, 12});
     }},
    // The catalogue's Cancel text is "&Cancel".
    {"access key Alt+C", [](const ProgressWindow& w) { PostMessageW(w.window, WM_SYSCHAR, L'c', LPARAM(1) << 29); }},
    {"close box", [](const ProgressWindow& w) { PostClose(w.window); }},
    // Where the focus is does not matter here (StrendalFocus_test.cpp).
    {"Space on cmdCancel", [](const ProgressWindow& w) { PostSpace(w.cancel); }},
    // cmdCancel is the window's cancel button, as in any dialog.
    {"Esc",
     [](const ProgressWindow& w) {
         PostMessageW(w.cancel, WM_KEYDOWN, VK_ESCAPE, 1);
         PostMessageW(w.cancel, WM_KEYUP, VK_ESCAPE, 1 | (LPARAM(3) << 30));
     }},
    {"BM_CLICK from another program", [](const ProgressWindow& w) { PostMessageW(w.cancel, BM_CLICK, 0, 0); }},
};

}  // namespace

TEST_F(StrendalTest, InstallsWhatIsMissingAndStartsTheApplication) {
    std::wstring fresh = Item(L"Redist\\Fresh.inf");
    std::wstring present = Item(L"Redist\\Present.inf");
    std::wstring incomplete = Item(L"Redist\\Incomplete.inf");
    Install(
        "[Setup]\r\nCount=3\r\n"
        "Name1=Fresh\r\nPath1=Redist\\Fresh.inf\r\nConditions1=" +
        Narrow(fresh) +
        "\r\n"
        "Name2=Present\r\nPath2=Redist\\Present.inf\r\nConditions2=kernel32.dll\r\n"
        "Name3=Incomplete\r\nConditions3=" +
        Narrow(incomplete) +
        "\r\n"
        "[Settings]\r\nApplication=App\\App.exe\r\n");
    Process p = Run(L"first \"second word\"");
    ExpectCleanEnd(p);
    EXPECT_TRUE(infs::Installed(fresh)) << "condition file missing: installed";
    EXPECT_FALSE(infs::Installed(present)) << "condition file present: no installer";
    EXPECT_FALSE(infs::Installed(incomplete)) << "key missing: passed over";
    EXPECT_EQ(AppCommandLine(), L"\"" + At(L"App\\App.exe") + L"\" first \"second word\"");
}

TEST_F(StrendalTest, MissingInfShowsItsBoxAndTheNextItemIsHandled) {
    std::wstring next = Item(L"Next.inf");
    Install(
        "[Setup]\r\nCount=2\r\n"
        "Name1=Gone\r\nPath1=Gone.inf\r\nConditions1=gone.dll\r\n"
        "Name2=Next\r\nPath2=Next.inf\r\nConditions2=" +
        Narrow(next) + "\r\n");
    Process p = Run();
    auto box = WaitForMessageBox(p.pid(), 15s);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Setup error");
    EXPECT_EQ(box->text, L"No file " + At(L"Gone.inf"));
    EXPECT_EQ(box->buttons, std::vector<int>{IDOK});
    EXPECT_FALSE(infs::Installed(next)) << "the box holds the sequence";
    PressButton(box->hwnd, IDOK);
    ExpectCleanEnd(p);
    EXPECT_TRUE(infs::Installed(next));
}

TEST_F(StrendalTest, CountIsRoundedHalvesToEvenAndNotANumberIsZero) {
    struct Case {
        const char* count;
        int handled;
    };
    const Case cases[] = {{nullptr, 0}, {"0", 0}, {"abc", 0}, {"2.5", 2}, {"1.5", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "absent");
        UseFolder(L"count");
        std::wstring m[3] = {Item(L"1.inf"), Item(L"2.inf"), Item(L"3.inf")};
        std::string setup = "[Setup]\r\n" + std::string(c.count ? "Count=" + std::string(c.count) + "\r\n" : "");
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i + 1);
            setup += "Name" + n + "=Item " + n + "\r\nPath" + n + "=" + n + ".inf\r\nConditions" + n + "=" +
                     Narrow(m[i]) + "\r\n";
        }
        Install(setup + "[Settings]\r\nApplication=App\\App.exe\r\n");
        Process p = Run();
        ExpectCleanEnd(p);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(infs::Installed(m[i]), i < c.handled) << "item " << i + 1;
        EXPECT_EQ(AppCommandLine(), L"\"" + At(L"App\\App.exe") + L"\"") << "no arguments, not even a space";
    }
}

TEST_F(StrendalTest, EmptyApplicationStartsNothing) {
    Install("[Setup]\r\nCount=0\r\n[Settings]\r\nApplication=\r\n");
    Process p = Run(L"x");
    ExpectCleanEnd(p);
    EXPECT_FALSE(AppCommandLine(500ms).has_value());
}

TEST_F(StrendalTest, ProgramFolderWithSpaces) {
    UseFolder(L"my setup folder");
    std::wstring marker = Item(L"Redist files\\Item one.inf");
    Install(
        "[Setup]\r\nCount=1\r\n"
        "Name1=Spaced\r\nPath1=Redist files\\Item one.inf\r\nConditions1=" +
        Narrow(marker) +
        "\r\n"
        "[Settings]\r\nApplication=App\\App.exe\r\n");
    Process p = Run(L"\"a b\" c");
    ExpectCleanEnd(p);
    EXPECT_TRUE(infs::Installed(marker));
    EXPECT_EQ(AppCommandLine(), L"\"" + At(L"App\\App.exe") + L"\" \"a b\" c");
}

// Several starts, each held by an error box: the texts of the catalogue,
// the designed client size, and a fixed theme picked afresh every time.
TEST_F(StrendalTest, WindowShowsTheCatalogueTextsAndARandomFixedTheme) {
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::multiset<INT_PTR> themes;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        UseFolder(L"texts");
        Install("[Setup]\r\nCount=1\r\nName1=Gone\r\nPath1=Gone.inf\r\nConditions1=gone.dll\r\n");
        Process p = Run();
        auto box = WaitForMessageBox(p.pid(), 15s);
        ASSERT_TRUE(box.has_value());
        ProgressWindow w = WaitForProgressWindow(p.pid(), 5s);
        ASSERT_NE(w.window, nullptr);
        EXPECT_EQ(TextOf(w.label), L"Preparing...");
        EXPECT_EQ(TextOf(w.bar), L"Installing Gone") << "Waiting, then the item's Setup text";
        EXPECT_EQ(TextOf(w.cancel), L"&Cancel");
        RECT client{};
        GetClientRect(w.window, &client);
        EXPECT_EQ(client.right, TwipsToPixels(7455, dpiX));
        EXPECT_EQ(client.bottom, TwipsToPixels(2295, dpiY));
        const INT_PTR theme = reinterpret_cast<INT_PTR>(GetPropW(w.bar, STRENDAL_THEME_PROPERTY));
        EXPECT_GE(theme, 1);
        EXPECT_LE(theme, 9) << "the custom theme 10 is never picked";
        themes.insert(theme);
        PressButton(box->hwnd, IDOK);
        ExpectCleanEnd(p);
    }
    // Six equal picks out of nine happen once in 59049 runs of this test;
    // the stored theme kept every time would fail it always.
    EXPECT_GT(std::set<INT_PTR>(themes.begin(), themes.end()).size(), 1u) << "the theme varies between starts";
}

// While an installer waits for the user, Strendal's window keeps answering;
// No to the question lets the sequence go on once the installer has ended.
TEST_F(StrendalTest, StoppingDuringAnInstallAsksAndNoCarriesOn) {
    InstallWithWaitingInstaller();
    Process p = Run();
    ProgressWindow w = WaitForProgressWindow(p.pid());
    ASSERT_NE(w.cancel, nullptr);
    std::vector<DWORD> installer = WaitForInstaller(p);
    ASSERT_FALSE(installer.empty());

    PostLeftClick(w.cancel, POINT{12, 12});
    auto question = WaitForMessageBox(p.pid(), 10s);
    ExpectExitQuestion(question);
    ASSERT_TRUE(question.has_value());
    PressButton(question->hwnd, IDNO);
    ASSERT_TRUE(WaitForWindowGone(question->hwnd));
    Sleep(200);
    EXPECT_TRUE(p.IsRunning());
    EXPECT_TRUE(IsWindowVisible(w.window));

    // The installer ends: the sequence carries on and starts the application.
    for (DWORD child : installer) TerminateById(child);
    ExpectCleanEnd(p);
    EXPECT_EQ(AppCommandLine(), L"\"" + At(L"App\\App.exe") + L"\"");
}

// The cancel button (mouse, access key, Space) and the close box ask the same
// question: No keeps the run, Yes ends the program and leaves the installer.
TEST_F(StrendalTest, EveryWayToStopAsksFirstAndYesEndsLeavingTheInstaller) {
    for (const StopRoute& route : kStopRoutes) {
        SCOPED_TRACE(route.what);
        UseFolder(L"stop");
        InstallWithWaitingInstaller();
        Process p = Run();
        ProgressWindow w = WaitForProgressWindow(p.pid());
        ASSERT_NE(w.cancel, nullptr);
        std::vector<DWORD> installer = WaitForInstaller(p);
        ASSERT_FALSE(installer.empty());

        route.ask(w);
        auto question = WaitForMessageBox(p.pid(), 10s);
        ExpectExitQuestion(question);
        ASSERT_TRUE(question.has_value());
        PressButton(question->hwnd, IDNO);
        ASSERT_TRUE(WaitForWindowGone(question->hwnd));
        Sleep(200);
        EXPECT_TRUE(p.IsRunning()) << "No keeps the run";

        route.ask(w);
        question = WaitForMessageBox(p.pid(), 10s);
        ExpectExitQuestion(question);
        ASSERT_TRUE(question.has_value());
        PressButton(question->hwnd, IDYES);
        EXPECT_EQ(p.WaitForExit(10s), std::optional<DWORD>(0));
        for (DWORD child : installer) {
            HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, child);
            EXPECT_NE(h, nullptr);
            if (h) {
                EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the installer keeps running";
                CloseHandle(h);
            }
            TerminateById(child);
        }
        EXPECT_FALSE(AppCommandLine(500ms).has_value());
        p.Kill();
    }
}
