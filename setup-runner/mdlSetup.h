// System-folder and path helpers of the setup runner, and the INF installer.
#pragma once
#include <windows.h>
#include <string>

namespace mdlSetup {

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

// Installs one INF file with the system's INF installer (RunDll32.exe of the
// system folder, SetupAPI,InstallHinfSection) and returns once the installer
// has ended, keeping the program's windows responsive meanwhile. A start
// that fails (or a refused elevation prompt) returns at once. The
// installer's exit code is not examined.
void InstallInf(const std::wstring& infPath);
// The same with the system folder and start mode given (for tests).
void InstallInf(const std::wstring& infPath, const std::wstring& systemFolder, Elevation elevation);

// Starts program with the arguments (directly or through "runas") and
// returns its process handle; null when it could not be started.
HANDLE StartInstaller(const std::wstring& program, const std::wstring& arguments, Elevation elevation);

// Pumps the program's messages until the process has ended. Sleeps between
// messages instead of polling.
void WaitForProcessPumping(HANDLE process);

}  // namespace mdlSetup
