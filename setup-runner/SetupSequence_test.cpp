// The setup sequence in this process, against a recording bar, with the
// program and system folders pointed at scratch folders. Message boxes are
// answered from a second thread, as a user would.
#include "SetupSequence.h"
#include "AppHost.h"
#include "Driver.h"
#include "SetupLog.h"
#include "mdlVariables.h"

#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <utility>

using namespace tests;
using namespace strendal;

namespace {

// Stands in for the progress window. Each setter stores its value and appends a text such as
// "Max=5" or "value=1" to one list, so a test can compare the order of different calls as well as
// their values. Nothing is clamped or merged: setting the same value twice would show twice.
// SetTheme leaves no entry.
class RecordingBar : public IProgressBar {
public:
    std::vector<std::wstring> calls;
    int Max() const override { return max_; }
    void SetMax(int max) override {
        max_ = max;
        calls.push_back(L"Max=" + std::to_wstring(max));
    }
    int value() const override { return value_; }
    void SetValue(int value) override {
        value_ = value;
        calls.push_back(L"value=" + std::to_wstring(value));
    }
    std::wstring Text() const override { return text_; }
    void SetText(const std::wstring& text) override {
        text_ = text;
        calls.push_back(L"Text=" + text);
    }
    void SetTheme(int) override {}

private:
    int max_ = 100, value_ = 0;
    std::wstring text_;
};

// Fills the process-wide message texts with short ones the tests can compare exactly. SetUp calls
// this before each test of the fixture, so a test that changes a text afterwards does not affect
// the next one.
void UseTestMessages() {
    auto& m = mdlVariables::Messages;
    m.Loading = L"Loading";
    m.Waiting = L"Waiting";
    m.Cancel = L"Cancel";
    m.DialogError = L"Setup error";
    m.ClassNotExist = L"Runner %1 missing";
    m.ClassNotIgnore = L"Cannot ignore";
    m.ClassFileNotFound = L"No file %1";
    m.Setup = L"Installing %1";
    m.Execute = L"Starting %1";
    m.ExitMessage = L"Stop?";
    m.Alert = L"Confirm";
    // "<Null>" marks an optional text as absent, so these two failures are counted without a box.
    // A test that gives either one a real text must also answer the boxes that follow.
    m.SetupFailed = L"<Null>";
    m.ExecuteFailed = L"<Null>";
}

// Answers the message boxes of this process in order; records what they said.
class BoxAnswerer {
public:
    struct Seen {
        std::wstring title, text;
        std::vector<int> buttons;
    };
    // Presses these buttons on the boxes in turn; beforeFirst runs before the
    // first press (e.g. to put the runner in place).
    explicit BoxAnswerer(std::vector<int> buttons, std::function<void()> beforeFirst = nullptr)
        : buttons_(std::move(buttons)), beforeFirst_(std::move(beforeFirst)) {
        // Started in the constructor's body, when the members the thread uses, including `seen`,
        // are already constructed. The answerer must exist before RunSetupSequence is called,
        // because that call blocks while a box is open.
        thread_ = std::thread([this] {
            for (int button : buttons_) {
                auto box = WaitForMessageBox(GetCurrentProcessId(), 10s);
                // When no box comes within ten seconds the thread gives up, leaving `seen` shorter
                // than the list of buttons. Tests therefore check its size before they index it.
                if (!box) return;
                seen.push_back({box->title, box->text, box->buttons});
                // The exchange empties the member before the call, so the action runs for the
                // first box only. It finishes before the button is pressed, while the sequence is
                // still waiting in the box.
                if (beforeFirst_) std::exchange(beforeFirst_, nullptr)();
                PressButton(box->hwnd, button);
                // Without this wait the next round could find the same box still closing, record
                // it twice and spend a button on it.
                WaitForWindowGone(box->hwnd, 10s);
            }
        });
    }
    // Joins here too, because a failed ASSERT leaves the test before its own Join, and destroying
    // a std::thread that is still joinable ends the process.
    ~BoxAnswerer() {
        if (thread_.joinable()) thread_.join();
    }
    // Call this before reading `seen`: the thread fills it without a lock, and only the join
    // guarantees that its writes are complete and visible. The destructor then finds nothing left
    // to join.
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    std::vector<Seen> seen;

private:
    std::vector<int> buttons_;
    std::function<void()> beforeFirst_;
    std::thread thread_;
};

// GoogleTest builds a new fixture object for each test, so the folders, the bar and the places
// start fresh. Within one test they persist, and tests that loop over cases must clear what the
// previous round left.
class SetupSequenceTest : public ::testing::Test {
protected:
    TempFolder program{L"seqprog"};
    TempFolder system{L"seqsys"};
    RecordingBar bar;
    SetupPlaces places;
    void SetUp() override {
        common::Initialize(GetModuleHandleW(nullptr));
        UseTestMessages();
        places.programFolder = program.path();
        places.systemFolder = system.path();
        // Replaces the Automatic default, so that the runner in the scratch system folder is
        // started with a fixed choice of elevation.
        places.elevation = mdlSetup::Elevation::Direct;
        // A runner that does nothing but record how it was called.
        ASSERT_TRUE(CopyTo(ThisProgramFolder() + L"\\RecordCommandLine.exe", system / L"RunDll32.exe"));
        ASSERT_TRUE(CopyTo(ThisProgramFolder() + L"\\RecordCommandLine.exe", program / L"App\\App.exe"));
    }
    // Writes the whole of Options.ini, replacing the text of an earlier call. The ASSERT ends only
    // this helper when the write fails; the calling test records the failure and continues.
    void Options(const std::string& text) { ASSERT_TRUE(WriteBytes(program / L"Options.ini", text)); }
    // Reads what RecordCommandLine.exe left beside itself under its own path plus ".cmdline". The
    // bytes are UTF-16, hence half as many characters as bytes. No file gives nullopt, which the
    // tests take as "was not started".
    std::optional<std::wstring> CommandLineOf(const std::wstring& exe) {
        auto bytes = ReadBytes(exe + L".cmdline");
        if (!bytes) return std::nullopt;
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes->data()), bytes->size() / 2);
    }
    // The application is started without waiting; give it time to record.
    std::optional<std::wstring> AppCommandLine() {
        WaitUntil([&] { return CommandLineOf(program / L"App\\App.exe").has_value(); }, 5s);
        // The file can exist before its content is complete, so the text is read again after a
        // short pause and not taken from the poll above.
        Sleep(50);
        return CommandLineOf(program / L"App\\App.exe");
    }
};

}  // namespace

// The value comes back unrounded and may be negative; rounding belongs to the sequence. Text
// counts only as a whole: "2x" gives 0, not 2, while surrounding blanks and an exponent are
// accepted. The largest count here, 2147483646, still leaves room for the extra application step:
// plus 1 it is 2147483647, the highest 32-bit int.
TEST(CountValue, NumbersAndNotNumbers) {
    struct Case {
        const wchar_t* text;
        double value;
    };
    const Case cases[] = {
        {L"2", 2},          {L"2.5", 2.5},
        {L"0", 0},          {L"-1", -1},
        {L"1e1", 10},       {L"  3  ", 3},
        {L"abc", 0},        {L"", 0},
        {L"2x", 0},         {L"0x10", 0},
        {L"inf", 0},        {L"nan", 0},
        {L"3000000000", 0}, {L"2147483646", 2147483646.0},
    };
    for (const auto& c : cases) EXPECT_EQ(CountValue(c.text), c.value) << c.text;
}

TEST(ApplicationCommandLine, QuotedPathThenTheArgumentsUnchanged) {
    using Line = std::optional<std::wstring>;
    EXPECT_EQ(ApplicationCommandLine(L"C:\\My Apps\\a.exe", L""), Line(L"\"C:\\My Apps\\a.exe\""));
    EXPECT_EQ(ApplicationCommandLine(L"C:\\a.exe", L"one \"two words\""), Line(L"\"C:\\a.exe\" one \"two words\""));
    // Blanks in the arguments are kept, so two spaces follow the quote here: the separator and the
    // argument's own first one.
    EXPECT_EQ(ApplicationCommandLine(L"C:\\a.exe", L" x "), Line(L"\"C:\\a.exe\"  x "));
    // An .exe is started without cmd, so & and % have no special meaning and must not be escaped.
    EXPECT_EQ(ApplicationCommandLine(L"C:\\a.exe", L"x & y %PATH%"), Line(L"\"C:\\a.exe\" x & y %PATH%"));
}

// Escaping depends on the quotes: in "x & y" & z the first & stays as it is and only the second
// becomes ^&. The extension is matched without regard to case, and trailing dots and blanks are
// looked past, since Windows drops them when it opens the path. So "a.bat. " counts as a batch
// file, while "a.bat.exe" does not.
TEST(ApplicationCommandLine, BatchFilesGetArgumentsCmdTakesLiterally) {
    struct Case {
        const wchar_t* application;
        const wchar_t* arguments;
        std::optional<std::wstring> line;
    };
    const Case cases[] = {
        {L"C:\\a.bat", L"x & echo PWNED>pwned.txt", L"\"C:\\a.bat\" x ^& echo PWNED^>pwned.txt"},
        {L"C:\\a.CMD", L"a|b <c (d) ^e", L"\"C:\\a.CMD\" a^|b ^<c ^(d^) ^^e"},
        // Inside quotes cmd takes them as they are.
        {L"C:\\a.bat", L"\"x & y\" & z", L"\"C:\\a.bat\" \"x & y\" ^& z"},
        {L"C:\\a.bat. ", L"x&y", L"\"C:\\a.bat. \" x^&y"},
        {L"C:\\a.bat", L"", L"\"C:\\a.bat\""},
        // What cmd expands even in quotes, or a line break: not started.
        {L"C:\\a.bat", L"100%", std::nullopt},
        {L"C:\\a.cmd", L"\"%PATH%\"", std::nullopt},
        {L"C:\\a.bat", L"x\ny", std::nullopt},
        {L"C:\\a.bat.exe", L"x & y", L"\"C:\\a.bat.exe\" x & y"},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplicationCommandLine(c.application, c.arguments), c.line) << c.arguments;
}

// Pins which result wins when several apply: three failed items together with a missing
// application give ItemFailed, not ApplicationNotStarted. The cancelled case has no other failure,
// so it shows that the flag alone decides.
TEST(ExitCodeOf, CancelThenFailedItemThenApplication) {
    using App = SetupOutcome::Application;
    struct Case {
        SetupOutcome outcome;
        ExitCode code;
    };
    const Case cases[] = {
        {{false, 0, App::Started}, ExitCode::Done},
        {{false, 0, App::NoneConfigured}, ExitCode::Done},
        {{false, 0, App::Missing}, ExitCode::ApplicationNotStarted},
        {{false, 0, App::NotStarted}, ExitCode::ApplicationNotStarted},
        {{false, 1, App::Started}, ExitCode::ItemFailed},
        {{false, 3, App::Missing}, ExitCode::ItemFailed},
        {{true, 0, App::NoneConfigured}, ExitCode::Cancelled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExitCodeOf(c.outcome), c.code)
            << c.outcome.aborted << " " << c.outcome.failedItems << " " << int(c.outcome.application);
    // The table above compares enumerators only and would still pass if they were renumbered.
    // Whoever starts the program sees the plain numbers, so these are pinned separately.
    EXPECT_EQ(int(ExitCode::Done), 0);
    EXPECT_EQ(int(ExitCode::ApplicationNotStarted), 2);
    EXPECT_EQ(int(ExitCode::Cancelled), 1602);
    EXPECT_EQ(int(ExitCode::ItemFailed), 1603);
    EXPECT_EQ(int(ExitCode::MessagesIncomplete), 1610);
}

// Two dots are refused only as the whole name or a path step, so "a..b.dll" passes, as does a
// wildcard. "C:a.dll" has no separator but still leaves the folder through its drive. Device names
// are refused in either case and with an extension, because Windows can resolve "nul.dll" to the
// device.
TEST(IsConditionName, OnlyNamesOfTheSystemFolder) {
    struct Case {
        const wchar_t* condition;
        bool accepted;
    };
    const Case cases[] = {
        {L"msvcrt.dll", true},  {L"Fonts.dll", true},  {L"msvcr*.dll", true}, {L"a..b.dll", true},
        {L"", false},           {L".", false},         {L"..", false},        {L"..\\win.ini", false},
        {L"sub\\a.dll", false}, {L"sub/a.dll", false}, {L"C:\\a.dll", false}, {L"C:a.dll", false},
        {L"CON", false},        {L"nul.dll", false},   {L"COM3", false},      {L"lpt1.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsConditionName(c.condition), c.accepted) << c.condition;
}

// Variables have to be expanded before the path is judged relative:
// "%STRENDAL_TEST_LOGS%\setup.log" looks relative as written, but becomes D:\Logs\setup.log and
// must not be put under C:\Prog.
TEST(SetupLogPath, ExpandedAndRelativeToTheProgramFolder) {
    SetEnvironmentVariableW(L"STRENDAL_TEST_LOGS", L"D:\\Logs");
    struct Case {
        const wchar_t* setting;
        const wchar_t* path;
    };
    const Case cases[] = {
        {L"setup.log", L"C:\\Prog\\setup.log"},
        {L"logs\\setup.log", L"C:\\Prog\\logs\\setup.log"},
        {L"%STRENDAL_TEST_LOGS%\\setup.log", L"D:\\Logs\\setup.log"},
        {L"E:\\setup.log", L"E:\\setup.log"},
        {L"\\\\server\\share\\setup.log", L"\\\\server\\share\\setup.log"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(LogPathOf(c.setting, L"C:\\Prog"), c.path) << c.setting;
}

// Keys match without regard to case, so Name3, PATH3 and conditions3 yield a single 3. The number
// must be plain: "Name01", "Name0" and "Name4x" name no item, and one too large for an int is
// dropped instead of wrapping. With a limit of 9, Name10 falls out and 2, 3 and 7 remain; the
// limit itself is included, as 2147483647 shows.
TEST(HeldItemNumbers, KeysNameTheItemsUpToTheCount) {
    const std::vector<std::wstring> keys = {
        L"Count", L"Name3", L"PATH3",  L"conditions3",     L"Name10",         L"Path2",      L"Name01",
        L"Name0", L"Namex", L"Name4x", L"Name99999999999", L"Name2147483647", L"Conditions7"};
    EXPECT_EQ(HeldItemNumbers(keys, 9), (std::vector<int>{2, 3, 7}));
    EXPECT_EQ(HeldItemNumbers(keys, 2147483647), (std::vector<int>{2, 3, 7, 10, 2147483647}));
    EXPECT_TRUE(HeldItemNumbers(keys, 0).empty());
}

TEST_F(SetupSequenceTest, CountRoundsHalvesToEven) {
    struct Case {
        const char* count;
        std::vector<std::wstring> calls;
    };
    const Case cases[] = {
        {nullptr, {L"Max=1", L"value=1", L"Text=Starting App.exe"}},
        {"Count=0\r\n", {L"Max=1", L"value=1", L"Text=Starting App.exe"}},
        {"Count=abc\r\n", {L"Max=1", L"value=1", L"Text=Starting App.exe"}},
        // Items without keys are not walked: the bar goes to full.
        {"Count=2.5\r\n", {L"Max=4", L"value=4", L"Text=Starting App.exe"}},
        {"Count=3.5\r\n", {L"Max=4", L"value=4", L"Text=Starting App.exe"}},
        {"Count=1.5\r\n", {L"Max=2", L"value=2", L"Text=Starting App.exe"}},
        // Item 2 has keys (2.5 rounds to 2), item 3 is beyond the count.
        {"Count=2.5\r\nName2=<Null>\r\nName3=x\r\n", {L"Max=4", L"value=2", L"value=4", L"Text=Starting App.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "absent");
        Options(std::string("[Setup]\r\n") + (c.count ? c.count : "") + "[Settings]\r\nApplication=App\\App.exe\r\n");
        bar.calls.clear();
        RunSetupSequence(bar, places);
        EXPECT_EQ(bar.calls, c.calls);
        EXPECT_TRUE(AppCommandLine().has_value()) << "the application starts";
        // Removes this round's record; otherwise the next round's AppCommandLine would find it at
        // once and pass even if nothing had started.
        DeleteFileW((program / L"App\\App.exe.cmdline").c_str());
    }
}

// One item for each way through the loop. The first has no condition file and runs the installer;
// the recorder creates no absent.dll, so the item counts as failed. The second has its file
// already, yet its text still appears on the bar. The fourth has a usable path and condition and
// is passed over for its name alone, which shows that "<NULL>" matches in capitals too.
TEST_F(SetupSequenceTest, ItemsRunTheInstallerWithTheLiteralArguments) {
    ASSERT_TRUE(WriteBytes(program / L"Redist\\a.inf", "; a\r\n"));
    ASSERT_TRUE(WriteBytes(program / L"Redist\\b.inf", "; b\r\n"));
    ASSERT_TRUE(WriteBytes(system / L"present.dll", "x"));
    Options(
        "[Setup]\r\nCount=4\r\n"
        "Name1=First\r\nPath1=Redist\\a.inf\r\nConditions1=absent.dll\r\n"
        "Name2=Second\r\nPath2=Redist\\b.inf\r\nConditions2=present.dll\r\n"
        "Name3=Third\r\nPath3=Redist\\b.inf\r\n"  // no condition: passed over
        "Name4=<NULL>\r\nPath4=Redist\\b.inf\r\nConditions4=absent.dll\r\n");
    const SetupOutcome outcome = RunSetupSequence(bar, places);
    EXPECT_EQ(outcome.failedItems, 1) << "the stand-in runner installs nothing";
    EXPECT_EQ(ExitCodeOf(outcome), ExitCode::ItemFailed);
    // Items 3 and 4, passed over, move the bar once, to the last of them.
    EXPECT_EQ(bar.calls,
              (std::vector<std::wstring>{L"Max=5", L"value=1", L"Text=Installing First", L"value=2",
                                         L"Text=Installing Second", L"value=4", L"value=5", L"Text=Starting "}));
    auto line = CommandLineOf(system / L"RunDll32.exe");
    ASSERT_TRUE(line.has_value()) << "the installer ran for the first item";
    // The INF path is the last part and carries no quotes, unlike the runner's path. It is also
    // given in full, although Options.ini holds it relative to the program folder.
    EXPECT_EQ(*line, L"\"" + (system / L"RunDll32.exe") + L"\" SetupAPI,InstallHinfSection DefaultInstall 132 " +
                         (program / L"Redist\\a.inf"));
}

TEST_F(SetupSequenceTest, MissingInfShowsOneBoxAndGoesOn) {
    ASSERT_TRUE(WriteBytes(program / L"b.inf", "; b\r\n"));
    Options(
        "[Setup]\r\nCount=2\r\n"
        "Name1=Gone\r\nPath1=gone.inf\r\nConditions1=x.dll\r\n"
        "Name2=There\r\nPath2=b.inf\r\nConditions2=x.dll\r\n");
    BoxAnswerer boxes({IDOK});
    const SetupOutcome outcome = RunSetupSequence(bar, places);
    boxes.Join();
    // The count goes up by one for each item: the first never reaches the runner, the second runs
    // but leaves x.dll absent. Only the first shows a box, since the SetupFailed text is absent.
    EXPECT_EQ(outcome.failedItems, 2) << "the INF file missing, and the item the runner did not install";
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, L"Setup error");
    EXPECT_EQ(boxes.seen[0].text, L"No file " + (program / L"gone.inf"));
    EXPECT_EQ(boxes.seen[0].buttons, std::vector<int>{IDOK});
    auto line = CommandLineOf(system / L"RunDll32.exe");
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->find(program / L"b.inf"), std::wstring::npos);
}

TEST_F(SetupSequenceTest, MissingRunnerAbortEndsWithoutStartingAnything) {
    DeleteFileW((system / L"RunDll32.exe").c_str());
    ASSERT_TRUE(WriteBytes(program / L"a.inf", "; a\r\n"));
    Options(
        "[Setup]\r\nCount=1\r\nName1=A\r\nPath1=a.inf\r\nConditions1=x.dll\r\n"
        "[Settings]\r\nApplication=App\\App.exe\r\n");
    // Four buttons for four boxes: Retry brings the same question again, Ignore leads to the
    // "Cannot ignore" box, its OK returns to the question, and Abort ends the sequence.
    BoxAnswerer boxes({IDRETRY, IDIGNORE, IDOK, IDABORT});
    const SetupOutcome outcome = RunSetupSequence(bar, places);
    boxes.Join();
    EXPECT_EQ(ExitCodeOf(outcome), ExitCode::Cancelled);
    ASSERT_EQ(boxes.seen.size(), 4u);
    std::wstring missing = L"Runner " + (system / L"RunDll32.exe") + L" missing";
    EXPECT_EQ(boxes.seen[0].text, missing);
    EXPECT_EQ(boxes.seen[0].buttons, (std::vector<int>{IDABORT, IDRETRY, IDIGNORE}));
    EXPECT_EQ(boxes.seen[1].text, missing);  // Retry asks again
    EXPECT_EQ(boxes.seen[2].text, L"Cannot ignore");
    EXPECT_EQ(boxes.seen[2].buttons, std::vector<int>{IDOK});
    EXPECT_EQ(boxes.seen[3].text, missing);  // and after Ignore, again
    for (const auto& b : boxes.seen) EXPECT_EQ(b.title, L"Setup error");
    // The maximum, one item plus one, is set before the runner is looked for; the bar's value is
    // first set after that check has passed.
    EXPECT_EQ(bar.calls, std::vector<std::wstring>{L"Max=2"}) << "no item, no full bar";
    // The application is started without waiting, so a wrong start would need a moment to leave
    // its record. The same pause is needed wherever a test expects no start.
    Sleep(300);
    EXPECT_FALSE(CommandLineOf(program / L"App\\App.exe").has_value()) << "nothing started";
}

TEST_F(SetupSequenceTest, RetryGoesOnOnceTheRunnerIsThere) {
    DeleteFileW((system / L"RunDll32.exe").c_str());
    // With no items at all the runner is still required, so the box appears even for Count=0.
    Options("[Setup]\r\nCount=0\r\n[Settings]\r\nApplication=App\\App.exe\r\n");
    // Puts the runner in place from the answering thread while the sequence is held in the box, so
    // the check that follows Retry finds it.
    BoxAnswerer boxes({IDRETRY},
                      [&] { CopyTo(ThisProgramFolder() + L"\\RecordCommandLine.exe", system / L"RunDll32.exe"); });
    RunSetupSequence(bar, places);
    boxes.Join();
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(bar.calls, (std::vector<std::wstring>{L"Max=1", L"value=1", L"Text=Starting App.exe"}));
    EXPECT_EQ(AppCommandLine(), std::optional<std::wstring>(L"\"" + (program / L"App\\App.exe") + L"\""));
}

TEST_F(SetupSequenceTest, ApplicationGetsTheCommandLineAfterOneSpace) {
    Options("[Settings]\r\nApplication=App\\App.exe\r\n");
    places.commandLine = L"first \"second word\"";
    RunSetupSequence(bar, places);
    EXPECT_EQ(AppCommandLine(),
              std::optional<std::wstring>(L"\"" + (program / L"App\\App.exe") + L"\" first \"second word\""));
}

// Tells an application that is not configured from one that cannot be started. Existence is not
// enough: the folder "App" and the device NUL both count as Missing. No box needs answering,
// because the ExecuteFailed text is absent here.
TEST_F(SetupSequenceTest, EmptyOrMissingApplicationStartsNothing) {
    using App = SetupOutcome::Application;
    const std::pair<const char*, App> cases[] = {
        {"[Settings]\r\nApplication=\r\n", App::NoneConfigured},
        {"", App::NoneConfigured},
        {"[Settings]\r\nApplication=App\\Nope.exe\r\n", App::Missing},
        {"[Settings]\r\nApplication=App\r\n", App::Missing},  // a folder
        {"[Settings]\r\nApplication=NUL\r\n", App::Missing},
    };
    for (const auto& [settings, application] : cases) {
        Options(settings);
        bar.calls.clear();
        EXPECT_EQ(RunSetupSequence(bar, places).application, application) << settings;
        // rfind with position 0 tests for a prefix: the bar announces the start in each of these
        // cases, whatever name follows.
        EXPECT_EQ(bar.calls.back().rfind(L"Text=Starting ", 0), 0u);
    }
    Sleep(300);
    EXPECT_FALSE(CommandLineOf(program / L"App\\App.exe").has_value());
}

// The work must depend on the keys present, not on the count. The bar goes straight from 5 to
// 1000000001, the count plus one; visiting every number would take a billion steps.
TEST_F(SetupSequenceTest, HugeCountWalksOnlyTheItemsThatAreThere) {
    ASSERT_TRUE(WriteBytes(program / L"Redist\\a.inf", "; a\r\n"));
    Options(
        "[Setup]\r\nCount=1000000000\r\n"
        "Name5=Fifth\r\nPath5=Redist\\a.inf\r\nConditions5=absent.dll\r\n"
        "[Settings]\r\nApplication=App\\App.exe\r\n");
    RunSetupSequence(bar, places);
    EXPECT_EQ(bar.calls, (std::vector<std::wstring>{L"Max=1000000001", L"value=5", L"Text=Installing Fifth",
                                                    L"value=1000000001", L"Text=Starting App.exe"}));
    EXPECT_TRUE(CommandLineOf(system / L"RunDll32.exe").has_value()) << "item 5 was installed";
    EXPECT_TRUE(AppCommandLine().has_value());
}

// A long run of items passed over moves the bar every 256 items and at its
// end, not at every item.
TEST_F(SetupSequenceTest, ItemsPassedOverMoveTheBarInSteps) {
    // The 600 items have a name but no condition, so all are passed over. The bar moves at 256 and
    // 512, then at 600 where the run ends, as 768 is never reached. Numbers 601 to 1000 have no
    // keys and add no step before the full value, 1001.
    std::string setup = "[Setup]\r\nCount=1000\r\n";
    for (int i = 1; i <= 600; ++i) setup += "Name" + std::to_string(i) + "=x\r\n";
    Options(setup);
    RunSetupSequence(bar, places);
    EXPECT_EQ(bar.calls, (std::vector<std::wstring>{L"Max=1001", L"value=256", L"value=512", L"value=600",
                                                    L"value=1001", L"Text=Starting "}));
}

TEST_F(SetupSequenceTest, BatchApplicationGetsOperatorsAsArguments) {
    // The batch file hands its arguments, quoted, to the recorder beside it.
    ASSERT_TRUE(CopyTo(ThisProgramFolder() + L"\\RecordCommandLine.exe", program / L"App\\Rec.exe"));
    // %~dp0 is the batch file's own folder and %* its whole argument text. The quotes around %*
    // matter: cmd has already removed the escaping carets by then, and a bare & would split this
    // line into two commands.
    ASSERT_TRUE(WriteBytes(program / L"App\\Run.bat", "@\"%~dp0Rec.exe\" \"%*\"\r\n"));
    Options("[Settings]\r\nApplication=App\\Run.bat\r\n");
    places.commandLine = L"x & echo PWNED>pwned.txt";
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    // A command split off by mistake would write pwned.txt relative to its current folder. Moving
    // there first makes the file land where the checks below look for it.
    SetCurrentDirectoryW(program.path().c_str());
    RunSetupSequence(bar, places);
    WaitUntil([&] { return CommandLineOf(program / L"App\\Rec.exe").has_value(); }, 10s);
    Sleep(500);  // a second command would have run by now
    // Restored before the first ASSERT, so a failure cannot leave the process in the scratch
    // folder, which Windows will not remove while it is a current directory.
    SetCurrentDirectoryW(current);
    const std::optional<std::wstring> line = CommandLineOf(program / L"App\\Rec.exe");
    ASSERT_TRUE(line.has_value()) << "the batch file ran";
    EXPECT_NE(line->find(L"\"x & echo PWNED>pwned.txt\""), std::wstring::npos) << *line;
    EXPECT_FALSE(ReadBytes(program / L"pwned.txt").has_value()) << "no second command ran";
    EXPECT_FALSE(ReadBytes(program / L"App\\pwned.txt").has_value()) << "no second command ran";
}

// The two optional texts: a box for each failure when present, none when
// absent (the boxes above show the required texts only).
TEST_F(SetupSequenceTest, OptionalTextsReportTheFailedItemAndTheMissingApplication) {
    ASSERT_TRUE(WriteBytes(program / L"a.inf", "; a\r\n"));
    Options(
        "[Setup]\r\nCount=2\r\n"
        "Name1=Runtime\r\nPath1=a.inf\r\nConditions1=absent.dll\r\n"
        "Name2=Outside\r\nPath2=a.inf\r\nConditions2=..\\absent.dll\r\n"
        "[Settings]\r\nApplication=Veltranoo.exe\r\n");
    // Set after SetUp has put "<Null>" here, which turns on a box for each failed item and one for
    // the application: three in all, matching the three OKs below.
    mdlVariables::Messages.SetupFailed = L"%1 failed";
    mdlVariables::Messages.ExecuteFailed = L"Cannot start %1";
    BoxAnswerer boxes({IDOK, IDOK, IDOK});
    const SetupOutcome outcome = RunSetupSequence(bar, places);
    boxes.Join();
    // A condition that points outside the system folder makes the second item a failure, whereas
    // an item with no condition is merely passed over.
    EXPECT_EQ(outcome.failedItems, 2);
    EXPECT_EQ(outcome.application, SetupOutcome::Application::Missing);
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[0].text, L"Runtime failed");
    EXPECT_EQ(boxes.seen[1].text, L"Outside failed");
    // This box names the application by its full path, while the item boxes use the item's name
    // from Options.ini.
    EXPECT_EQ(boxes.seen[2].text, L"Cannot start " + (program / L"Veltranoo.exe"));
    for (const auto& box : boxes.seen) {
        EXPECT_EQ(box.title, L"Setup error");
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    }
}
