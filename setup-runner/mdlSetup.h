// System-folder and path helpers of the setup runner, and the INF installer.
#pragma once
#include <windows.h>
#include <optional>
#include <string>

#include "Handles.h"

namespace strendal::mdlSetup {

// The Windows system folder without a trailing backslash; empty on failure.
std::wstring GetSystemFolder();

// The part of the path after its last backslash (the whole path when it
// holds none, empty when it ends with one).
std::wstring FileNameOfPath(const std::wstring& path);

// How the INF installer is started. Automatic: through the shell's "runas"
// verb when this program is not elevated (writing the system folder needs
// it), directly when it is.
enum class Elevation { Automatic, Direct, RunAs };

// True when this process runs with full administrator rights (or on a
// system without User Account Control).
bool IsElevated();

// The installer's arguments after its program path, for one INF file.
std::wstring InstallerArguments(const std::wstring& infPath);
// The INF path as the installer is given it (common::mdlCommon::PathWithinMaxPath).
std::wstring InstallerInfPath(const std::wstring& infPath);
// The whole command line InstallInf starts for one INF file.
std::wstring InstallerCommandLine(const std::wstring& infPath, const std::wstring& systemFolder);

// What became of one installer run, for the log. The exit code does not
// decide whether the item is installed: InstallHinfSection does not report
// its failures reliably, so the caller looks for the condition file again.
struct InstallRun {
    std::wstring commandLine;  // as started: the runner's path, a space, its arguments
    bool started = false;
    DWORD startError = 0;           // the system's error when the start failed
    std::optional<DWORD> exitCode;  // when the installer's end could be read
    double seconds = 0;             // from the start to the end of the wait
};

// Installs one INF file with the system's INF installer (RunDll32.exe of the
// system folder, SetupAPI,InstallHinfSection) and returns once the installer
// has ended, keeping the program's windows responsive meanwhile. A start
// that fails (or a refused elevation prompt) returns at once. An INF path too
// long for the installer is handed over as InstallerInfPath makes it.
InstallRun InstallInf(const std::wstring& infPath);
// The same with the system folder and start mode given (for tests).
InstallRun InstallInf(const std::wstring& infPath, const std::wstring& systemFolder, Elevation elevation);

// Starts program with the arguments (directly or through "runas") and
// returns its process; empty when it could not be started (the system's
// error is then the thread's last error).
win::KernelHandle StartInstaller(const std::wstring& program, const std::wstring& arguments, Elevation elevation);

// Pumps the program's messages until the process has ended. Sleeps between
// messages instead of polling.
void WaitForProcessPumping(HANDLE process);

}  // namespace strendal::mdlSetup
