// Strendal.exe end to end: the real program in a folder of its own, real INF
// files, the real installer of the Wine prefix, and a stand-in application
// that records the command line it was started with.
#include "StrendalFixture.h"

#include <set>

using namespace tests;

namespace {

// Ways the user can ask to stop the run.
struct StopRoute {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. The test calls it
    // twice in one run, so a route has to work again after the question has been answered No.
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
         // The lParam of a key press holds the repeat count in its low bits, so 1 means a single
         // press.
         PostMessageW(w.cancel, WM_KEYDOWN, VK_ESCAPE, 1);
         // For a key release, bits 30 and 31 are set as well (the key was down, and is now going
         // up), which makes the value 0xC0000001.
         PostMessageW(w.cancel, WM_KEYUP, VK_ESCAPE, 1 | (LPARAM(3) << 30));
     }},
    {"BM_CLICK from another program", [](const ProgressWindow& w) { PostMessageW(w.cancel, BM_CLICK, 0, 0); }},
};

}  // namespace

// Each of the three items takes a different path. Item returns the name that serves both as the
// condition and for asking later whether the file was installed.
TEST_F(StrendalTest, InstallsWhatIsMissingAndStartsTheApplication) {
    std::wstring fresh = Item(L"Redist\\Fresh.inf");
    std::wstring present = Item(L"Redist\\Present.inf");
    std::wstring incomplete = Item(L"Redist\\Incomplete.inf");
    // Item 2's condition is kernel32.dll and not its own file, so that file would turn up only if
    // the installer had run. Item 3 has a name and a condition but no Path3, and that alone keeps
    // it out.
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
    // The checks below look at what the run leaves behind, so they have to wait for its end.
    ExpectCleanEnd(p);
    EXPECT_TRUE(tests::Installed(fresh)) << "condition file missing: installed";
    EXPECT_FALSE(tests::Installed(present)) << "condition file present: no installer";
    EXPECT_FALSE(tests::Installed(incomplete)) << "key missing: passed over";
    // The program's own arguments arrive behind the quoted path unchanged, including the quotes
    // around the second word.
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
    // This has to be checked before the button is pressed, because item 2 is handled as soon as
    // the box is gone.
    EXPECT_FALSE(tests::Installed(next)) << "the box holds the sequence";
    PressButton(box->hwnd, IDOK);
    // One failed item decides the exit code, even though the item after it succeeds.
    ExpectEnd(p, ExitCode::ItemFailed);
    EXPECT_TRUE(tests::Installed(next));
}

TEST_F(StrendalTest, CountIsRoundedHalvesToEvenAndNotANumberIsZero) {
    struct Case {
        const char* count;
        int handled;
    };
    // 2.5 and 1.5 together pin the rule down: rounding halves up would give 3 for 2.5, and cutting
    // off the fraction would give 1 for 1.5. A null count leaves the Count line out altogether.
    const Case cases[] = {{nullptr, 0}, {"0", 0}, {"abc", 0}, {"2.5", 2}, {"1.5", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "absent");
        // The folder is chosen before Item, Install and At are used, since they work relative to
        // it.
        UseFolder(L"count");
        // All three items are complete in every case, so only Count decides how many are handled,
        // and a count that came out as 3 would show.
        std::wstring m[3] = {Item(L"1.inf"), Item(L"2.inf"), Item(L"3.inf")};
        std::string setup = "[Setup]\r\n" + std::string(c.count ? "Count=" + std::string(c.count) + "\r\n" : "");
        // The keys count from 1 and the array from 0: i = 0 writes Name1, Path1=1.inf and
        // Conditions1 with m[0].
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i + 1);
            setup += "Name" + n + "=Item " + n + "\r\nPath" + n + "=" + n + ".inf\r\nConditions" + n + "=" +
                     Narrow(m[i]) + "\r\n";
        }
        Install(setup + "[Settings]\r\nApplication=App\\App.exe\r\n");
        Process p = Run();
        ExpectCleanEnd(p);
        // This compares in both directions. With handled = 2, items 1 and 2 must be installed and
        // item 3 must not be.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tests::Installed(m[i]), i < c.handled) << "item " << i + 1;
        EXPECT_EQ(AppCommandLine(), L"\"" + At(L"App\\App.exe") + L"\"") << "no arguments, not even a space";
    }
}

TEST_F(StrendalTest, EmptyApplicationStartsNothing) {
    Install("[Setup]\r\nCount=0\r\n[Settings]\r\nApplication=\r\n");
    Process p = Run(L"x");
    ExpectCleanEnd(p);
    // The program has already ended, so the short wait only gives an application started by
    // mistake the time to write its record.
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
    EXPECT_TRUE(tests::Installed(marker));
    EXPECT_EQ(AppCommandLine(), L"\"" + At(L"App\\App.exe") + L"\" \"a b\" c");
}

// Several starts, each held by an error box: the texts of the catalogue,
// the designed client size, and a fixed theme picked afresh every time.
TEST_F(StrendalTest, WindowShowsTheCatalogueTextsAndARandomFixedTheme) {
    // The screen's resolution is read once, separately for each axis, and turns the designed size
    // in twips into pixels below.
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Holds one entry for each run, repeats included. The set built from it after the loop counts
    // the different themes.
    std::multiset<INT_PTR> themes;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        UseFolder(L"texts");
        HeldRun held;
        // A failed ASSERT in a helper leaves only the helper. The macro ends the test as well,
        // before the members of held are used half filled.
        ASSERT_NO_FATAL_FAILURE(StartHeldByErrorBox(held));
        // The names refer to the members of held, which stays alive until the end of this pass
        // through the loop.
        auto& [p, w, box] = held;
        EXPECT_EQ(TextOf(w.label), L"Preparing...");
        EXPECT_EQ(TextOf(w.bar), L"Installing Gone") << "Waiting, then the item's Setup text";
        EXPECT_EQ(TextOf(w.cancel), L"&Cancel");
        RECT client{};
        // A client rectangle starts at 0,0, so its right and bottom are the width and the height.
        GetClientRect(w.window, &client);
        // A twip is 1/1440 inch: at 96 dpi, 7455 twips are 497 pixels and the 2295 below are 153.
        EXPECT_EQ(client.right, TwipsToPixels(7455, dpiX));
        EXPECT_EQ(client.bottom, TwipsToPixels(2295, dpiY));
        // The property holds a number and not a pointer. GetPropW returns null when it is not set,
        // which reads as theme 0 and fails the lower bound.
        const INT_PTR theme = reinterpret_cast<INT_PTR>(GetPropW(w.bar, STRENDAL_THEME_PROPERTY));
        EXPECT_GE(theme, 1);
        EXPECT_LE(theme, 9) << "the custom theme 10 is never picked";
        themes.insert(theme);
        PressButton(box.hwnd, IDOK);
        ExpectEnd(p, ExitCode::ItemFailed);
    }
    // Six equal picks out of nine happen once in 59049 runs of this test;
    // the stored theme kept every time would fail it always.
    EXPECT_GT(std::set<INT_PTR>(themes.begin(), themes.end()).size(), 1u) << "the theme varies between starts";
}

// While an installer waits for the user, Strendal's window keeps answering;
// No to the question lets the sequence go on once the installer has ended.
TEST_F(StrendalTest, StoppingDuringAnInstallAsksAndNoCarriesOn) {
    WaitingRun run;
    ASSERT_NO_FATAL_FAILURE(StartWithWaitingInstaller(run));
    auto& [p, w, installer] = run;

    PostLeftClick(w.cancel, POINT{12, 12});
    ASSERT_NO_FATAL_FAILURE(AnswerExitQuestion(p.pid(), IDNO));
    // Gives a program that wrongly took No for Yes the time to end, so that the next check does
    // not see it still running by chance.
    Sleep(200);
    EXPECT_TRUE(p.IsRunning());
    EXPECT_TRUE(IsWindowVisible(w.window));

    // The installer ends: the sequence carries on and starts the application;
    // the item, ended before it installed anything, failed.
    for (DWORD child : installer) TerminateById(child);
    ExpectEnd(p, ExitCode::ItemFailed);
    EXPECT_EQ(AppCommandLine(), L"\"" + At(L"App\\App.exe") + L"\"");
}

// The cancel button (mouse, access key, Space) and the close box ask the same
// question: No keeps the run, Yes ends the program and leaves the installer.
TEST_F(StrendalTest, EveryWayToStopAsksFirstAndYesEndsLeavingTheInstaller) {
    for (const StopRoute& route : kStopRoutes) {
        SCOPED_TRACE(route.what);
        UseFolder(L"stop");
        // Declared inside the loop, so each route gets a program and an installer of its own.
        WaitingRun run;
        ASSERT_NO_FATAL_FAILURE(StartWithWaitingInstaller(run));
        auto& [p, w, installer] = run;

        route.ask(w);
        ASSERT_NO_FATAL_FAILURE(AnswerExitQuestion(p.pid(), IDNO));
        Sleep(200);
        EXPECT_TRUE(p.IsRunning()) << "No keeps the run";

        // The same route is used a second time, which also shows that an answer of No does not use
        // it up.
        route.ask(w);
        ASSERT_NO_FATAL_FAILURE(AnswerExitQuestion(p.pid(), IDYES));
        EXPECT_EQ(p.WaitForExit(10s), std::optional<DWORD>(static_cast<DWORD>(ExitCode::Cancelled)));
        for (DWORD child : installer) {
            // SYNCHRONIZE is all the access that waiting needs. A null handle is only an EXPECT
            // failure, so the loop still gets to ending the process.
            HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, child);
            EXPECT_NE(h, nullptr);
            if (h) {
                // A timeout of 0 asks without waiting: WAIT_TIMEOUT means the process is running,
                // while an ended one would give WAIT_OBJECT_0.
                EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the installer keeps running";
                CloseHandle(h);
            }
            // Strendal leaves its installer behind, so the test has to end it before the next
            // route starts another.
            TerminateById(child);
        }
        EXPECT_FALSE(AppCommandLine(500ms).has_value());
        // Matters when the expected exit did not come: the failure above does not stop the loop,
        // and the program must not live on into the next route.
        p.Kill();
    }
}

// ---- what a run tells its caller: exit code, boxes and log -------------------

namespace {

// The two optional texts of the catalogue.
const char kFailureTexts[] = "SetupFailed=Failed %1\r\nExecuteFailed=Cannot start %1\r\n";
// An INF the installer accepts that installs nothing.
const char kEmptyInf[] = "[Version]\r\nSignature=\"$Windows NT$\"\r\n[DefaultInstall]\r\n";

struct Box {
    // The title is compared as it stands, while the text goes through expand first.
    std::wstring title, text;
};

// One Options.ini and what the run comes to. `setup` and the expected texts
// may hold {dir} (the program's folder), {fresh} (a condition the Fresh.inf
// item installs), {deep} (a folder path beyond MAX_PATH, relative).
struct OutcomeCase {
    const char* what;
    // Null has a meaning of its own: the [Starter] texts are then written without Alert, and
    // nothing is appended.
    const char* starterExtra;  // appended to the [Starter] texts
    // May also hold {waits}, which is replaced by a waiting item when cancel is set.
    std::string setup;         // [Setup] and [Settings] without Log=
    std::vector<Box> boxes;    // answered with their only button, in order
    // Esc is sent once for every entry in boxes, so a cancel case lists just the question.
    bool cancel;               // Esc once the installer runs, then Yes
    ExitCode code;
    bool applicationStarted;
    std::vector<std::wstring> log;  // fragments the log holds, in this order
};

// Replaces each placeholder until none is left. The search starts from the beginning every time,
// so a value that contained its own placeholder would never let the loop end.
std::wstring Expand(std::wstring text, const std::wstring& dir, const std::wstring& fresh, const std::wstring& deep) {
    // The first pair is spelled out to give the list its element type; the other two can then be
    // bare braces.
    for (auto [key, value] : {std::pair{L"{dir}", dir}, {L"{fresh}", fresh}, {L"{deep}", deep}})
        for (size_t at; (at = text.find(key)) != std::wstring::npos;) text.replace(at, wcslen(key), value);
    return text;
}

std::wstring FromUtf8(const std::string& bytes) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty input is answered here.
    if (bytes.empty()) return {};
    // The first call has no buffer and returns the length needed. As the byte count is passed, no
    // terminator is counted, and the string is exactly n characters long.
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), text.data(), n);
    return text;
}

// Beyond MAX_PATH once joined to the program's folder, while the values that
// name it stay within the 254 characters a value of Options.ini holds.
std::wstring DeepFolder() {
    // Starts with 4 characters and grows by 25 a turn, so it stops at 229 after nine turns. With
    // \Fresh.inf added that makes 239, still under the limit of 254.
    std::wstring deep = L"Deep";
    while (deep.size() < 220) deep += L"\\a folder named at length";
    return deep;
}

}  // namespace

TEST_F(StrendalTest, EveryOutcomeIsShownLoggedAndReturned) {
    // This item uses number 1 and the fresh one number 2, so a case can join them in one [Setup].
    // The broken item also uses number 1, and so cannot be combined with this one.
    const std::string present = "Name1=Present\r\nPath1=Item.inf\r\nConditions1=kernel32.dll\r\n";
    const std::string fresh = "Name2=Fresh\r\nPath2=Fresh.inf\r\nConditions2={fresh}\r\n";
    const std::string app = "[Settings]\r\nApplication=App\\App.exe\r\n";
    // The INF is there and the installer accepts it, but the condition file never appears. The
    // failure therefore comes from the check after the install and not from a missing INF.
    const std::string broken = "Name1=Broken\r\nPath1=Empty.inf\r\nConditions1=never_installed.dll\r\n";
    const std::wstring endsDone = L"Exit code 0 (done)";
    // The fragments leave out what differs between runs, such as process ids. In the case with
    // long paths Count is 2 but only item 2 has keys, so item 1 is passed over and the run still
    // ends as done.
    const OutcomeCase cases[] = {
        {"all present",
         kFailureTexts,
         "[Setup]\r\nCount=2\r\n" + present + fresh + app,
         {},
         false,
         ExitCode::Done,
         true,
         {L"Options: {dir}\\Options.ini (read as ANSI code page", L"Items: Count 2, 2 with keys",
          L"Item 1 \"Present\" (INF {dir}\\Item.inf, condition kernel32.dll): already present",
          L"Item 2 \"Fresh\" (INF {dir}\\Fresh.inf, condition {fresh}): installing: ",
          L"RunDll32.exe SetupAPI,InstallHinfSection DefaultInstall 132 {dir}\\Fresh.inf",
          L"Item 2 \"Fresh\" (INF {dir}\\Fresh.inf, condition {fresh}): installed; the installer's exit code 0, ",
          L"Application: \"{dir}\\App\\App.exe\" started (process id ", endsDone}},
        {"one failed item",
         kFailureTexts,
         "[Setup]\r\nCount=1\r\n" + broken + app,
         {{L"Setup error", L"Failed Broken"}},
         false,
         ExitCode::ItemFailed,
         true,
         {L"Item 1 \"Broken\" (INF {dir}\\Empty.inf, condition never_installed.dll): installing: ",
          L"failed, the condition file is still missing; the installer's exit code ", L"Application: ",
          L"Exit code 1603 (an item failed)"}},
        {"INF missing",
         kFailureTexts,
         "[Setup]\r\nCount=2\r\nName1=Gone\r\nPath1=Gone.inf\r\nConditions1=gone.dll\r\n" + fresh + app,
         {{L"Setup error", L"No file {dir}\\Gone.inf"}},
         false,
         ExitCode::ItemFailed,
         true,
         {L"Item 1 \"Gone\" (INF {dir}\\Gone.inf, condition gone.dll): failed, the INF file is missing",
          L"Item 2 \"Fresh\"", L"installed;", L"Exit code 1603"}},
        {"application missing",
         kFailureTexts,
         "[Settings]\r\nApplication=Veltranoo.exe\r\n",
         {{L"Setup error", L"Cannot start {dir}\\Veltranoo.exe"}},
         false,
         ExitCode::ApplicationNotStarted,
         false,
         {L"Application {dir}\\Veltranoo.exe: not found", L"Exit code 2 (the application was not started)"}},
        // Old files without the two texts: no box, only the exit code and the
        // log; a failed item wins over the missing application.
        {"no failure texts",
         "",
         "[Setup]\r\nCount=1\r\n" + broken + "[Settings]\r\nApplication=Veltranoo.exe\r\n",
         {},
         false,
         ExitCode::ItemFailed,
         false,
         {L"failed, the condition file is still missing", L"Veltranoo.exe: not found", L"Exit code 1603"}},
        {"device names and a way out of the system folder",
         kFailureTexts,
         "[Setup]\r\nCount=3\r\nName1=Console\r\nPath1=Fresh.inf\r\nConditions1=CON\r\n"
         "Name2=Null\r\nPath2=NUL\r\nConditions2=gone.dll\r\n"
         "Name3=Outside\r\nPath3=Fresh.inf\r\nConditions3=..\\win.ini\r\n"
         "[Settings]\r\nApplication=COM1.exe\r\n",
         {{L"Setup error", L"Failed Console"},
          {L"Setup error", L"No file {dir}\\NUL"},
          {L"Setup error", L"Failed Outside"},
          {L"Setup error", L"Cannot start {dir}\\COM1.exe"}},
         false,
         ExitCode::ItemFailed,
         false,
         {L"condition CON): failed, the condition names no file of the system folder",
          L"Item 2 \"Null\" (INF {dir}\\NUL, condition gone.dll): failed, the INF file is missing",
          L"condition ..\\win.ini): failed, the condition names no file of the system folder",
          L"Application {dir}\\COM1.exe: not found", L"Exit code 1603"}},
        {"paths over 260 characters",
         kFailureTexts,
         "[Setup]\r\nCount=2\r\nName2=Deep\r\nPath2={deep}\\Fresh.inf\r\nConditions2={fresh}\r\n"
         "[Settings]\r\nApplication={deep}\\App.exe\r\n",
         {},
         false,
         ExitCode::Done,
         true,
         {L"Item 2 \"Deep\" (INF {dir}\\{deep}\\Fresh.inf", L"installed;",
          L"Application: \"{dir}\\{deep}\\App.exe\" started", endsDone}},
        {"cancel during an install",
         kFailureTexts,
         "{waits}" + app,
         {{L"Confirm", L"Stop?"}},
         true,
         ExitCode::Cancelled,
         false,
         {L"Item 1 \"Waits\"", L"installing: ", L"Cancelled by the user", L"Exit code 1602 (cancelled)"}},
        {"a required text missing",
         nullptr,  // [Starter] without Alert
         app,
         {},
         false,
         ExitCode::MessagesIncomplete,
         false,
         {L"Options: {dir}\\Options.ini", L"Texts missing from [Starter]: Alert",
          L"Exit code 1610 (the message catalogue is incomplete)"}},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseFolder(L"outcome");
        const std::wstring deep = DeepFolder();
        const std::wstring marker = Item(L"Fresh.inf");
        ASSERT_TRUE(WriteBytes(L"\\\\?\\" + At(deep + L"\\Fresh.inf"), *ReadBytes(At(L"Fresh.inf"))));
        // The file that Fresh.inf installs is copied along, so that the INF finds it beside itself
        // in the deep folder too.
        ASSERT_TRUE(WriteBytes(L"\\\\?\\" + At(deep + L"\\" + marker), *ReadBytes(At(marker))));
        ASSERT_TRUE(CopyFileW((ThisProgramFolder() + L"\\RecordCommandLine.exe").c_str(),
                              (L"\\\\?\\" + At(deep + L"\\App.exe")).c_str(), FALSE));
        ASSERT_TRUE(WriteBytes(At(L"Item.inf"), kEmptyInf));
        ASSERT_TRUE(WriteBytes(At(L"Empty.inf"), kEmptyInf));
        auto expand = [&](const std::wstring& text) { return Expand(text, dir->path(), marker, deep); };
        // Has to come before Options.ini is written below, because that file replaces the one made
        // here.
        Install("");
        // Works on a copy, as the cases are constant. Further down, Log= is inserted 12 characters
        // after the start of the [Settings] line, which is the length of that line with its line
        // end.
        std::string setup = c.setup;
        // WaitingItem is called only for a cancel case. It brings the [Setup] part, which that
        // case does not have itself.
        for (auto [key, value] : {std::pair<std::string, std::string>{"{waits}", c.cancel ? WaitingItem() : ""},
                                  {"{fresh}", Narrow(marker)},
                                  {"{deep}", Narrow(deep)}})
            for (size_t at; (at = setup.find(key)) != std::string::npos;) setup.replace(at, key.size(), value);
        // Log= goes into the [Settings] the case brings, or into one of its own.
        if (const size_t at = setup.find("[Settings]\r\n"); at != std::string::npos)
            setup.insert(at + 12, "Log=run.log\r\n");
        else
            setup += "[Settings]\r\nLog=run.log\r\n";
        std::string starter = kStarter;
        // Cuts everything from Alert= to the end, so Alert has to stay the last text in kStarter:
        // a key placed after it would be missing as well, and the log would name more than Alert.
        if (!c.starterExtra) starter.erase(starter.find("Alert="));
        ASSERT_TRUE(WriteBytes(At(L"Options.ini"), starter + (c.starterExtra ? c.starterExtra : "") + setup));

        Process p = Run();
        for (const Box& expected : c.boxes) {
            if (c.cancel) {
                ProgressWindow w = WaitForProgressWindow(p.pid());
                // Esc must not be sent before the installer runs, since the case is about stopping
                // in the middle of an install.
                ASSERT_FALSE(WaitForInstaller(p).empty());
                PostMessageW(w.cancel, WM_KEYDOWN, VK_ESCAPE, 1);
                PostMessageW(w.cancel, WM_KEYUP, VK_ESCAPE, 1 | (LPARAM(3) << 30));
            }
            auto box = WaitForMessageBox(p.pid(), 30s);
            ASSERT_TRUE(box.has_value()) << Narrow(expected.text);
            EXPECT_EQ(box->title, expected.title);
            EXPECT_EQ(box->text, expand(expected.text));
            // A box with one button gets that button, whichever it is. The exit question has more
            // than one and gets Yes.
            PressButton(box->hwnd, box->buttons.size() == 1 ? box->buttons[0] : IDYES);
            // Without this wait, the next turn could find the box that is just closing and take it
            // for the next one.
            WaitForWindowGone(box->hwnd);
        }
        // Also catches a box that the case does not list: it would hold the run, and the program
        // would not end.
        ExpectEnd(p, c.code);
        // Holds for every case that ends as done, because each of them includes an item that
        // installs the marker. A new case without one would fail here.
        if (c.code == ExitCode::Done) {
            EXPECT_TRUE(tests::Installed(marker));
        }
        const std::wstring appRecord =
            c.setup.find("{deep}\\App.exe") != std::string::npos ? deep + L"\\App.exe" : L"App\\App.exe";
        std::optional<std::string> record;
        // The result of the wait is not needed, since record is checked next. Where no start is
        // expected, the full time always passes, so it is kept short.
        WaitUntil([&] { return (record = ReadBytes(L"\\\\?\\" + At(appRecord + L".cmdline"))).has_value(); },
                  c.applicationStarted ? 5s : 300ms);
        EXPECT_EQ(record.has_value(), c.applicationStarted);

        // A missing log becomes empty text, and every fragment is then reported as not found.
        const std::wstring log = FromUtf8(ReadBytes(At(L"run.log")).value_or(""));
        size_t from = 0;
        for (const std::wstring& fragment : c.log) {
            const size_t at = log.find(expand(fragment), from);
            EXPECT_NE(at, std::wstring::npos) << "not in the log (in this order): " << Narrow(expand(fragment)) << "\n"
                                              << Narrow(log);
            // The search goes on from the start of the fragment found, not from its end, so
            // neighbouring fragments may overlap. After a miss the position stays, and the
            // remaining fragments are still looked for.
            if (at != std::wstring::npos) from = at;
        }
    }
}

// An Options.ini with a byte-order mark is Unicode: its Chinese texts show as
// written whatever the system's code page (the test runs in an English
// locale, where the code page cannot hold them).
TEST_F(StrendalTest, UnicodeOptionsShowUnderAnyLocale) {
    // The Chinese is written as escapes, so the encoding of the source file does not matter. The
    // INF named here is never created: its error box holds the run while the window's texts are
    // read.
    const std::wstring texts =
        L"[Starter]\r\nLoading=\u6b63\u5728\u51c6\u5907\r\nWaiting=\u8bf7\u7a0d\u5019\r\nCancel=\u53d6\u6d88\r\n"
        L"DialogError=\u5b89\u88c5\u9519\u8bef\r\nClassNotExist=\u627e\u4e0d\u5230 %1\r\n"
        L"ClassNotIgnore=\u4e0d\u80fd\u5ffd\u7565\r\nClassFileNotFound=\u627e\u4e0d\u5230\u5b89\u88c5\u6587\u4ef6 "
        L"%1\r\n"
        L"Setup=\u6b63\u5728\u5b89\u88c5 %1\r\nExecute=\u6b63\u5728\u542f\u52a8 %1\r\n"
        L"ExitMessage=\u8981\u9000\u51fa\u5417\uff1f\r\nAlert=\u786e\u8ba4\r\n"
        L"[Setup]\r\nCount=1\r\nName1=\u6f14\u793a\r\nPath1=\u7f3a\u5c11.inf\r\nConditions1=gone.dll\r\n";
    auto utf8 = [](const std::wstring& text) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(size_t(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
        return "\xEF\xBB\xBF" + bytes;
    };
    auto utf16 = [](const std::wstring& text) {
        std::string bytes = "\xFF\xFE";
        // Relies on wchar_t having 16 bits, as on Windows. The low byte goes first, to match the
        // mark FF FE: U+6B63 becomes 63 6B.
        for (wchar_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
        return bytes;
    };
    for (const auto& [what, bytes] : {std::pair{"UTF-8", utf8(texts)}, {"UTF-16LE", utf16(texts)}}) {
        SCOPED_TRACE(what);
        UseFolder(L"unicode");
        Install("");
        // Writes the bytes as they are, replacing the Options.ini from Install, so the file begins
        // with its byte-order mark.
        ASSERT_TRUE(WriteBytes(At(L"Options.ini"), bytes));
        Process p = Run();
        auto box = WaitForMessageBox(p.pid(), 15s);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->title, L"\u5b89\u88c5\u9519\u8bef");
        EXPECT_EQ(box->text, L"\u627e\u4e0d\u5230\u5b89\u88c5\u6587\u4ef6 " + At(L"\u7f3a\u5c11.inf"));
        // The box is still open, so the window stands still at item 1 and its texts cannot change
        // during the checks.
        ProgressWindow w = WaitForProgressWindow(p.pid(), 5s);
        ASSERT_NE(w.window, nullptr);
        EXPECT_EQ(TextOf(w.label), L"\u6b63\u5728\u51c6\u5907");
        EXPECT_EQ(TextOf(w.bar), L"\u6b63\u5728\u5b89\u88c5 \u6f14\u793a");
        EXPECT_EQ(TextOf(w.cancel), L"\u53d6\u6d88");
        PressButton(box->hwnd, IDOK);
        ExpectEnd(p, ExitCode::ItemFailed);
    }
}

// The INF runner missing: Retry asks again, Ignore shows why it cannot be
// ignored and asks again, Abort ends the run without an item or a start.
// Needs a prefix without RunDll32.exe (ctest's strendal_test_without_runner).
TEST_F(StrendalTest, AbortAtTheMissingRunner) {
    const std::wstring runner = tests::SystemFolder() + L"\\RunDll32.exe";
    if (GetFileAttributesW(runner.c_str()) != INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "RunDll32.exe is there; scripts/without-runner runs this in a prefix without it";
    const std::wstring marker = Item(L"Fresh.inf");
    Install("[Setup]\r\nCount=1\r\nName1=Fresh\r\nPath1=Fresh.inf\r\nConditions1=" + Narrow(marker) +
            "\r\n[Settings]\r\nApplication=App\\App.exe\r\nLog=run.log\r\n");
    Process p = Run();
    // Must outlive steps, which keeps pointers into this string.
    const std::wstring missing = L"Missing " + runner;
    struct Step {
        const wchar_t* text;
        int press;
    };
    // Ignore leads to two boxes, the refusal and then the same question again, so three presses on
    // the question make four steps.
    const Step steps[] = {
        {missing.c_str(), IDRETRY}, {missing.c_str(), IDIGNORE}, {L"Cannot ignore", IDOK}, {missing.c_str(), IDABORT}};
    for (const Step& step : steps) {
        auto box = WaitForMessageBox(p.pid(), 30s);
        ASSERT_TRUE(box.has_value()) << Narrow(step.text);
        EXPECT_EQ(box->title, L"Setup error");
        EXPECT_EQ(box->text, step.text);
        PressButton(box->hwnd, step.press);
        WaitForWindowGone(box->hwnd);
    }
    // Abort ends with the same exit code as answering Yes to the exit question.
    ExpectEnd(p, ExitCode::Cancelled);
    EXPECT_FALSE(tests::Installed(marker));
    EXPECT_FALSE(AppCommandLine(500ms).has_value());
    const std::string log = ReadBytes(At(L"run.log")).value_or("");
    // Only the presence of these lines is checked, not their order. They are plain ASCII, so the
    // log can be searched as bytes without converting it.
    for (const char* line : {"RunDll32.exe not found", "Abort: the run stops, nothing is installed or started",
                             "Exit code 1602 (cancelled)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
