// Strendal.exe end to end: the real program in a folder of its own, real INF
// files, the real installer of the Wine prefix, and a stand-in application
// that records the command line it was started with.
#include "Driver.h"
#include "InfFixture.h"
#include "frmMainIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace driver;

namespace {

const char kStarter[] =
    "[Starter]\r\n"
    "Loading=Preparing...\r\nWaiting=Waiting...\r\nCancel=&Cancel\r\nDialogError=Setup error\r\n"
    "ClassNotExist=Missing %1\r\nClassNotIgnore=Cannot ignore\r\nClassFileNotFound=No file %1\r\n"
    "Setup=Installing %1\r\nExecute=Starting %1\r\nExitMessage=Stop?\r\nAlert=Confirm\r\n";

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The progress window and its parts, found by their control ids.
struct ProgressWindow {
    HWND window = nullptr, label = nullptr, bar = nullptr, cancel = nullptr;
};

ProgressWindow WaitForProgressWindow(DWORD pid, Millis timeout = 15s) {
    ProgressWindow w;
    w.window = WaitForWindow(pid, L"Strendal", L"StrendalMain", timeout);
    if (w.window) {
        w.label = GetDlgItem(w.window, IDC_LBLMESSAGE);
        w.bar = GetDlgItem(w.window, IDC_PGBPROCESS);
        w.cancel = GetDlgItem(w.window, IDC_CMDCANCEL);
    }
    return w;
}

// Twips of the window's design in pixels of this screen.
int TwipsToPixels(int twips, int dotsPerInch) { return static_cast<int>(std::nearbyint(twips * dotsPerInch / 1440.0)); }

// The question asked before the run may stop: the ExitMessage text under
// the Alert title, Yes and No, No preselected.
void ExpectExitQuestion(const std::optional<MessageBoxInfo>& question) {
    ASSERT_TRUE(question.has_value()) << "the window answers during the install";
    EXPECT_EQ(question->title, L"Confirm");
    EXPECT_EQ(question->text, L"Stop?");
    EXPECT_EQ(question->buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(DefaultButtonOf(question->hwnd), IDNO);
}

// Ways the user can ask to stop the run.
struct StopRoute {
    const char* what;
    void (*ask)(const ProgressWindow& w);
};
const StopRoute kStopRoutes[] = {
    {"mouse click on cmdCancel", [](const ProgressWindow& w) { PostLeftClick(w.cancel, POINT{12, 12}); }},
    // The catalogue's Cancel text is "&Cancel".
    {"access key Alt+C", [](const ProgressWindow& w) { PostMessageW(w.window, WM_SYSCHAR, L'c', LPARAM(1) << 29); }},
    {"close box", [](const ProgressWindow& w) { PostClose(w.window); }},
    // Space on whatever holds the focus: the cancel button from the start.
    {"Space on the focus", [](const ProgressWindow& w) {
         GUITHREADINFO info{sizeof info};
         if (!GetGUIThreadInfo(GetWindowThreadProcessId(w.window, nullptr), &info)) return;
         PostMessageW(info.hwndFocus, WM_KEYDOWN, VK_SPACE, 1);
         PostMessageW(info.hwndFocus, WM_KEYUP, VK_SPACE, 1 | (LPARAM(3) << 30));
     }},
};

class StrendalTest : public ::testing::Test {
protected:
    std::unique_ptr<TempFolder> dir = std::make_unique<TempFolder>(L"strendal");
    infs::Markers markers;

    void UseFolder(const wchar_t* hint) { dir = std::make_unique<TempFolder>(hint); }
    std::wstring At(const std::wstring& name) const { return *dir / name; }

    void Install(const std::string& setupAndSettings) {
        ASSERT_TRUE(CopyTo(BinFolder() + L"\\Strendal.exe", At(L"Strendal.exe")));
        ASSERT_TRUE(CopyTo(ThisProgramFolder() + L"\\RecordCommandLine.exe", At(L"App\\App.exe")));
        ASSERT_TRUE(WriteBytes(At(L"Options.ini"), kStarter + setupAndSettings));
    }
    // An item whose INF installs a fresh marker; returns the marker's name.
    std::wstring Item(const std::wstring& infName) {
        std::wstring marker = markers.New(L"e2e");
        EXPECT_TRUE(infs::WriteMarkerInf(At(infName), marker));
        return marker;
    }
    // One item whose installer waits for the user: its INF names a source
    // file that is not there, so the installer asks for the disk.
    void InstallWithWaitingInstaller() {
        std::string m = Narrow(markers.New(L"prompt"));
        ASSERT_TRUE(WriteBytes(At(L"Waits.inf"),
            "[Version]\r\nSignature=\"$Windows NT$\"\r\n[DefaultInstall]\r\nCopyFiles=F\r\n"
            "[DestinationDirs]\r\nF=11\r\n[F]\r\n" + m + "\r\n"
            "[SourceDisksNames]\r\n1=\"A disk that is not there\",,,\r\n[SourceDisksFiles]\r\n" + m + "=1\r\n"));
        Install("[Setup]\r\nCount=1\r\nName1=Waits\r\nPath1=Waits.inf\r\nConditions1=" + m + "\r\n"
                "[Settings]\r\nApplication=App\\App.exe\r\n");
    }
    Process Run(const std::wstring& arguments = L"") {
        Process p = Start(At(L"Strendal.exe"), arguments, dir->path());
        EXPECT_TRUE(p);
        return p;
    }
    void ExpectCleanEnd(Process& p) {
        EXPECT_EQ(p.WaitForExit(30s), std::optional<DWORD>(0));
        p.Kill();
    }
    std::optional<std::wstring> AppCommandLine(Millis wait = 5s) {
        std::optional<std::string> bytes;
        WaitUntil([&] { return (bytes = ReadBytes(At(L"App\\App.exe.cmdline"))).has_value(); }, wait);
        if (!bytes) return std::nullopt;
        Sleep(50);  // let it finish writing
        bytes = ReadBytes(At(L"App\\App.exe.cmdline"));
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes->data()), bytes->size() / 2);
    }
};

}  // namespace

TEST_F(StrendalTest, InstallsWhatIsMissingAndStartsTheApplication) {
    std::wstring fresh = Item(L"Redist\\Fresh.inf");
    std::wstring present = Item(L"Redist\\Present.inf");
    std::wstring incomplete = Item(L"Redist\\Incomplete.inf");
    Install("[Setup]\r\nCount=3\r\n"
            "Name1=Fresh\r\nPath1=Redist\\Fresh.inf\r\nConditions1=" + Narrow(fresh) + "\r\n"
            "Name2=Present\r\nPath2=Redist\\Present.inf\r\nConditions2=kernel32.dll\r\n"
            "Name3=Incomplete\r\nConditions3=" + Narrow(incomplete) + "\r\n"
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
    Install("[Setup]\r\nCount=2\r\n"
            "Name1=Gone\r\nPath1=Gone.inf\r\nConditions1=gone.dll\r\n"
            "Name2=Next\r\nPath2=Next.inf\r\nConditions2=" + Narrow(next) + "\r\n");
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
    struct Case { const char* count; int handled; };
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
    Install("[Setup]\r\nCount=1\r\n"
            "Name1=Spaced\r\nPath1=Redist files\\Item one.inf\r\nConditions1=" + Narrow(marker) + "\r\n"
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

// The label is drawn in the window's font (Fixedsys 12 pt, GB2312), centred,
// on the window's own background: the same pixels as a label of that font
// made here, side by side on the screen.
TEST_F(StrendalTest, LabelIsDrawnInTheWindowsFontOnItsBackground) {
    Install("[Setup]\r\nCount=1\r\nName1=Gone\r\nPath1=Gone.inf\r\nConditions1=gone.dll\r\n");
    Process p = Run();
    auto box = WaitForMessageBox(p.pid(), 15s);
    ASSERT_TRUE(box.has_value());
    ProgressWindow w = WaitForProgressWindow(p.pid(), 5s);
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
    ReleaseDC(nullptr, screen);
    HFONT fixedsys = CreateFontIndirectW(&lf);
    // A popup with the window's background and one centred label in it, below
    // Strendal's window and clear of the box.
    auto reference = [&](HFONT font) {
        HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 400, width, height,
                                     nullptr, nullptr, nullptr, nullptr);
        HWND text = CreateWindowExW(0, L"STATIC", L"Preparing...", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                                    0, 0, width, height, popup, nullptr, nullptr, nullptr);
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
    EXPECT_TRUE(shown == expected) << "label pixels differ from Fixedsys 12 pt GB2312, centred";
    PressButton(box->hwnd, IDOK);
    ExpectCleanEnd(p);
}

// While an installer waits for the user, Strendal's window keeps answering;
// No to the question lets the sequence go on once the installer has ended.
TEST_F(StrendalTest, StoppingDuringAnInstallAsksAndNoCarriesOn) {
    InstallWithWaitingInstaller();
    Process p = Run();
    ProgressWindow w = WaitForProgressWindow(p.pid());
    ASSERT_NE(w.cancel, nullptr);
    std::vector<DWORD> installer;
    ASSERT_TRUE(WaitUntil([&] { return !(installer = ChildProcessesOf(p.pid())).empty(); }, 15s));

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

// The cancel button (mouse or access key) and the close box ask the same
// question: No keeps the run, Yes ends the program and leaves the installer.
TEST_F(StrendalTest, EveryWayToStopAsksFirstAndYesEndsLeavingTheInstaller) {
    for (const StopRoute& route : kStopRoutes) {
        SCOPED_TRACE(route.what);
        UseFolder(L"stop");
        InstallWithWaitingInstaller();
        Process p = Run();
        ProgressWindow w = WaitForProgressWindow(p.pid());
        ASSERT_NE(w.cancel, nullptr);
        std::vector<DWORD> installer;
        ASSERT_TRUE(WaitUntil([&] { return !(installer = ChildProcessesOf(p.pid())).empty(); }, 15s));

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
