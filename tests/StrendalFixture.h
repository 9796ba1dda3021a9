// The fixture of Strendal's end-to-end tests: the real program in a folder
// of its own, real INF files, the real installer of the Wine prefix, and a
// stand-in application that records the command line it was started with.
#pragma once
#include "Driver.h"
#include "ExitCode.h"
#include "InfFixture.h"
#include "frmMainIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tests {

using strendal::ExitCode;

inline const char kStarter[] =
    "[Starter]\r\n"
    "Loading=Preparing...\r\nWaiting=Waiting...\r\nCancel=&Cancel\r\nDialogError=Setup error\r\n"
    "ClassNotExist=Missing %1\r\nClassNotIgnore=Cannot ignore\r\nClassFileNotFound=No file %1\r\n"
    "Setup=Installing %1\r\nExecute=Starting %1\r\nExitMessage=Stop?\r\nAlert=Confirm\r\n";

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The progress window and its parts, found by their control ids.
struct ProgressWindow {
    HWND window = nullptr, label = nullptr, bar = nullptr, cancel = nullptr;
};

inline ProgressWindow WaitForProgressWindow(DWORD pid, Millis timeout = 15s) {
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
inline int TwipsToPixels(int twips, int dotsPerInch) {
    return static_cast<int>(std::nearbyint(twips * dotsPerInch / 1440.0));
}

// Space pressed and released on a window, as the keyboard would send it.
inline void PostSpace(HWND hwnd) {
    PostMessageW(hwnd, WM_KEYDOWN, VK_SPACE, 1);
    PostMessageW(hwnd, WM_KEYUP, VK_SPACE, 1 | (LPARAM(3) << 30));
}

// The question asked before the run may stop, checked (the ExitMessage text
// under the Alert title, Yes and No, No preselected) and answered; after No
// the box is gone before this returns.
inline void AnswerExitQuestion(DWORD pid, int answer) {
    const std::optional<MessageBoxInfo> question = WaitForMessageBox(pid, 10s);
    ASSERT_TRUE(question.has_value()) << "the window answers during the install";
    EXPECT_EQ(question->title, L"Confirm");
    EXPECT_EQ(question->text, L"Stop?");
    EXPECT_EQ(question->buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(DefaultButtonOf(question->hwnd), IDNO);
    PressButton(question->hwnd, answer);
    if (answer == IDNO) {
        ASSERT_TRUE(WaitForWindowGone(question->hwnd));
    }
}

// Ends, at the end of a test, the processes it left running: programs of
// its own and the installers they started, also when an assertion returned
// early.
class Leftovers {
public:
    Leftovers() = default;
    Leftovers(const Leftovers&) = delete;
    Leftovers& operator=(const Leftovers&) = delete;
    ~Leftovers() {
        for (HANDLE h : handles_) {
            if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) {
                TerminateProcess(h, 99);
                WaitForSingleObject(h, 5000);
            }
            CloseHandle(h);
        }
    }
    // Held by handle, so a process id used again later is not touched.
    void Add(DWORD pid) {
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) handles_.push_back(h);
    }

private:
    std::vector<HANDLE> handles_;
};

class StrendalTest : public ::testing::Test {
protected:
    std::unique_ptr<TempFolder> dir = std::make_unique<TempFolder>(L"strendal");
    tests::Markers markers;
    Leftovers leftovers;  // last, so it ends the processes before the folder goes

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
        EXPECT_TRUE(tests::WriteMarkerInf(At(infName), marker));
        return marker;
    }
    // One item whose installer waits for the user: its INF names a source
    // file that is not there, so the installer asks for the disk. Returns the
    // item's [Setup] lines.
    std::string WaitingItem() {
        std::string m = Narrow(markers.New(L"prompt"));
        EXPECT_TRUE(WriteBytes(At(L"Waits.inf"),
                               "[Version]\r\nSignature=\"$Windows NT$\"\r\n[DefaultInstall]\r\nCopyFiles=F\r\n"
                               "[DestinationDirs]\r\nF=11\r\n[F]\r\n" +
                                   m +
                                   "\r\n"
                                   "[SourceDisksNames]\r\n1=\"A disk that is not there\",,,\r\n[SourceDisksFiles]\r\n" +
                                   m + "=1\r\n"));
        return "[Setup]\r\nCount=1\r\nName1=Waits\r\nPath1=Waits.inf\r\nConditions1=" + m + "\r\n";
    }
    void InstallWithWaitingInstaller() { Install(WaitingItem() + "[Settings]\r\nApplication=App\\App.exe\r\n"); }
    Process Run(const std::wstring& arguments = L"") {
        Process p = Start(At(L"Strendal.exe"), arguments, dir->path());
        EXPECT_TRUE(p);
        if (p) leftovers.Add(p.pid());
        return p;
    }
    // The installer processes Strendal has started; empty when none came.
    std::vector<DWORD> WaitForInstaller(const Process& p) {
        std::vector<DWORD> installer;
        WaitUntil([&] { return !(installer = ChildProcessesOf(p.pid())).empty(); }, 15s);
        for (DWORD child : installer) leftovers.Add(child);
        return installer;
    }

    // Strendal on one item whose installer waits for the user: its window up
    // and its installer started.
    struct WaitingRun {
        Process process;
        ProgressWindow window;
        std::vector<DWORD> installer;
    };
    void StartWithWaitingInstaller(WaitingRun& run) {
        InstallWithWaitingInstaller();
        run.process = Run();
        run.window = WaitForProgressWindow(run.process.pid());
        ASSERT_NE(run.window.cancel, nullptr);
        run.installer = WaitForInstaller(run.process);
        ASSERT_FALSE(run.installer.empty());
    }
    // Strendal on one item whose INF is missing: its window up, held by the
    // error box that says so.
    struct HeldRun {
        Process process;
        ProgressWindow window;
        MessageBoxInfo box;
    };
    void StartHeldByErrorBox(HeldRun& run) {
        Install("[Setup]\r\nCount=1\r\nName1=Gone\r\nPath1=Gone.inf\r\nConditions1=gone.dll\r\n");
        run.process = Run();
        const std::optional<MessageBoxInfo> box = WaitForMessageBox(run.process.pid(), 15s);
        ASSERT_TRUE(box.has_value());
        run.box = *box;
        run.window = WaitForProgressWindow(run.process.pid(), 5s);
        ASSERT_NE(run.window.window, nullptr);
    }

    void ExpectEnd(Process& p, ExitCode code) {
        EXPECT_EQ(p.WaitForExit(30s), std::optional<DWORD>(static_cast<DWORD>(code)));
        p.Kill();
    }
    void ExpectCleanEnd(Process& p) { ExpectEnd(p, ExitCode::Done); }
    std::optional<std::wstring> AppCommandLine(Millis wait = 5s) {
        std::optional<std::string> bytes;
        WaitUntil([&] { return (bytes = ReadBytes(At(L"App\\App.exe.cmdline"))).has_value(); }, wait);
        if (!bytes) return std::nullopt;
        Sleep(50);  // let it finish writing
        bytes = ReadBytes(At(L"App\\App.exe.cmdline"));
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes->data()), bytes->size() / 2);
    }
};

}  // namespace tests
