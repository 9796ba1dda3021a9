/*
 * Starts a program through CreateProcessW and returns its process handle and id, or an empty
 * result when the start fails.
 */
#include "ProcessStart.h"

#include <vector>

namespace win {

StartedProcess StartProcess(const wchar_t* program, const std::wstring& commandLine, const wchar_t* folder) {
    // CreateProcessW may write into the command line it is given.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    // The copied range leaves out the string's own terminator.
    line.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &pi)) return {};
    // Only the process handle is kept; closing the thread's handle does not end the thread.
    CloseHandle(pi.hThread);
    return StartedProcess{KernelHandle(pi.hProcess), pi.dwProcessId};
}

}  // namespace win
