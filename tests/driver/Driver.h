// Helpers for tests that drive Windows programs the way a user would: start
// a program in a folder, wait for its windows, read and answer message
// boxes, close windows, and lay out scratch folders of files. Used by the
// end-to-end tests of every program; everything here works on processes of
// its own as well as on other processes.
#pragma once
#include "ProcessStart.h"

#include <windows.h>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tests {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// ---- files ------------------------------------------------------------------

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes away.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& hint = L"t");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return path_; }
    // path() joined with a relative name.
    std::wstring operator/(const std::wstring& name) const;

private:
    std::wstring path_;
};

// Writes bytes (creating the folders on the way); false on failure.
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// Writes a text file in the ANSI code page (lines as given).
bool WriteAnsi(const std::wstring& path, const std::wstring& text);
std::optional<std::string> ReadBytes(const std::wstring& path);
bool CopyTo(const std::wstring& from, const std::wstring& to);
bool MakeFolders(const std::wstring& path);
void RemoveTree(const std::wstring& path);

// Folder of the running test program, and the build's bin folder beside it
// (where Strendal.exe and Veltrano.exe are).
std::wstring ThisProgramFolder();
std::wstring BinFolder();

// ---- processes ----------------------------------------------------------------

class Process {
public:
    Process() = default;
    explicit Process(win::StartedProcess started) : started_(std::move(started)) {}

    explicit operator bool() const { return bool(started_.handle); }
    DWORD pid() const { return started_.id; }
    HANDLE handle() const { return started_.handle.Get(); }
    // Exit code once the process has ended within the time, else nullopt.
    std::optional<DWORD> WaitForExit(Millis timeout) const;
    bool IsRunning() const;
    // Ends the process if still running (tests clean up after themselves).
    void Kill();

private:
    win::StartedProcess started_;
};

// Starts program with the given argument text (appended after one space
// when not empty) in the working folder. The program's path is quoted.
Process Start(const std::wstring& program, const std::wstring& arguments = L"",
              const std::wstring& workingFolder = L"");

// What a console program printed and how it ended.
struct ConsoleRun {
    DWORD exitCode = 0xFFFFFFFF;  // stays so when it could not start or did not end in time
    std::string output;           // standard output
    std::string errors;           // standard error
};

// Runs program (a full path; quoted here) with the argument text, its standard
// output and error caught in files in `scratch`. Nothing may wait for an
// answer: a program still running after `timeout` is ended and counts as
// not ended.
ConsoleRun RunConsoleProgram(const std::wstring& program, const std::wstring& arguments, const TempFolder& scratch,
                             Millis timeout = Millis(60000));

// ---- windows ------------------------------------------------------------------

std::wstring TextOf(HWND hwnd);
std::wstring ClassOf(HWND hwnd);
DWORD ProcessOfWindow(HWND hwnd);

// Top-level windows of the process; only the visible ones when asked.
std::vector<HWND> TopLevelWindowsOf(DWORD pid, bool visibleOnly);
// Every visible top-level window of the process (what the user would see).
inline std::vector<HWND> VisibleWindowsOf(DWORD pid) { return TopLevelWindowsOf(pid, true); }

// Waits for a visible top-level window of the process whose title and class
// match (an empty text matches anything). Null when none appears in time.
HWND WaitForWindow(DWORD pid, const std::wstring& title, const std::wstring& className, Millis timeout = 10s);

// A message box of the process: its window, title, text and buttons.
struct MessageBoxInfo {
    HWND hwnd = nullptr;
    std::wstring title;
    std::wstring text;
    std::vector<int> buttons;  // command ids present (IDOK, IDABORT...)
};
// Waits for a message box (dialog class #32770) of the process.
std::optional<MessageBoxInfo> WaitForMessageBox(DWORD pid, Millis timeout = 10s);
// Presses one button of a dialog (IDOK, IDYES...) as a click would.
bool PressButton(HWND dialog, int commandId);

// Clicks a push button (BM_CLICK), as the user would.
void ClickButton(HWND button);
// The default button of a dialog (the one with the default-button style), or 0.
int DefaultButtonOf(HWND dialog);

// Ids of the running processes whose parent is the given process.
std::vector<DWORD> ChildProcessesOf(DWORD pid);
// Ends a process by its id (for children a test's program left behind).
bool TerminateById(DWORD pid);

// Asks a window to close (WM_CLOSE), as its close box would. (Win32 has its
// own CloseWindow, which minimises.)
void PostClose(HWND hwnd);
// Waits until the window no longer exists.
bool WaitForWindowGone(HWND hwnd, Millis timeout = 10s);

// Pixels of a rectangle of the screen (0x00RRGGBB, rows top-down), copied
// from the screen itself: what the user sees there, also of other programs'
// windows (which PrintWindow cannot copy under Wine).
std::vector<uint32_t> ScreenPixels(const RECT& screenRect);
// A child window's rectangle in screen coordinates.
RECT ScreenRectOf(HWND hwnd);

// Posts a left click to a window at a point of its client area: button down,
// then up, as the mouse would send them.
void PostLeftClick(HWND hwnd, POINT clientPoint);

// Waits until the condition holds, polling every few milliseconds.
template <typename Condition>
bool WaitUntil(Condition condition, Millis timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(10);
    }
}

}  // namespace tests
