#include "mdlSetup.h"
#include "AppHost.h"
#include "Handles.h"
#include "ProcessStart.h"
#include "mdlCommon.h"

#include <shellapi.h>

namespace strendal::mdlSetup {

std::wstring GetSystemFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    std::wstring folder(buffer, n);
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

std::wstring FileNameOfPath(const std::wstring& path) {
    auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool IsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
    win::KernelHandle owner(token);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // Systems without User Account Control do not know the query; every
    // process there already holds the rights its user has.
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return true;
    return elevation.TokenIsElevated != 0;
}

std::wstring InstallerArguments(const std::wstring& infPath) {
    // InstallHinfSection takes the rest of its command line as the INF path,
    // spaces included; quotes around it would become part of the name.
    return L"SetupAPI,InstallHinfSection DefaultInstall 132 " + infPath;
}

std::wstring InstallerInfPath(const std::wstring& infPath) {
    // The installer copies with buffers of MAX_PATH characters (Wine's does;
    // on Windows the INF's folder becomes its source folder).
    return common::mdlCommon::PathWithinMaxPath(infPath);
}

std::wstring InstallerCommandLine(const std::wstring& infPath, const std::wstring& systemFolder) {
    return common::mdlCommon::JoinPath(systemFolder, L"RunDll32.exe") + L" " +
           InstallerArguments(InstallerInfPath(infPath));
}

win::KernelHandle StartInstaller(const std::wstring& program, const std::wstring& arguments, Elevation elevation) {
    if (elevation == Elevation::Automatic) elevation = IsElevated() ? Elevation::Direct : Elevation::RunAs;
    if (elevation == Elevation::RunAs) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.hwnd = nullptr;
        info.lpVerb = L"runas";
        info.lpFile = program.c_str();
        info.lpParameters = arguments.c_str();
        info.nShow = SW_SHOWNORMAL;
        // A refused prompt (ERROR_CANCELLED) is a start that failed.
        if (!ShellExecuteExW(&info)) return {};
        return win::KernelHandle(info.hProcess);
    }
    // The program is named on its own, so a path with spaces cannot be read
    // as another program; the command line repeats it quoted as argv[0].
    return win::StartProcess(program.c_str(), L"\"" + program + L"\" " + arguments).handle;
}

void WaitForProcessPumping(HANDLE process) {
    if (!process) return;
    for (;;) {
        // Wakes for the end of the process or for any message, including
        // messages already queued before the call.
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &process, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        common::PumpMessages();
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) return;
    }
}

InstallRun InstallInf(const std::wstring& infPath) {
    return InstallInf(infPath, GetSystemFolder(), Elevation::Automatic);
}

InstallRun InstallInf(const std::wstring& infPath, const std::wstring& systemFolder, Elevation elevation) {
    InstallRun run;
    const std::wstring runner = common::mdlCommon::JoinPath(systemFolder, L"RunDll32.exe");
    const std::wstring arguments = InstallerArguments(InstallerInfPath(infPath));
    run.commandLine = InstallerCommandLine(infPath, systemFolder);
    const ULONGLONG start = GetTickCount64();
    win::KernelHandle process = StartInstaller(runner, arguments, elevation);
    if (!process) {
        run.startError = GetLastError();
        return run;
    }
    run.started = true;
    WaitForProcessPumping(process.Get());
    DWORD code = 0;
    if (GetExitCodeProcess(process.Get(), &code) && code != STILL_ACTIVE) run.exitCode = code;
    run.seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    return run;
}

}  // namespace strendal::mdlSetup
