/*
 * Appends time-stamped lines to one log file whose handle the whole program shares. OpenLog turns
 * the setting into a path and opens it; until then LogLine does nothing, so callers need not ask
 * first. EndSetup writes the closing line and ends the program.
 */
#include "SetupLog.h"
#include "AppHost.h"
#include "Handles.h"
#include "mdlCommon.h"

#include <windows.h>
#include <cwchar>

namespace strendal {
namespace {

win::KernelHandle& File() {
    static win::KernelHandle file;
    return file;
}

// The first call asks for the size with the NUL, the second fills the buffer. Should a variable
// grow in between, the text comes back unexpanded.
std::wstring Expanded(const std::wstring& text) {
    DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (n == 0) return text;
    std::wstring out(n, L'\0');
    n = ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
    if (n == 0 || n > out.size()) return text;
    out.resize(n - 1);  // the count holds the NUL
    return out;
}

// "logs\run.log" is relative; "\run.log", "\\server\share\run.log" and even "C:run.log" are not
// and stay as written.
bool IsRelative(const std::wstring& path) {
    if (!path.empty() && (path[0] == L'\\' || path[0] == L'/')) return false;
    return !(path.size() >= 2 && path[1] == L':');
}

std::string Utf8(const std::wstring& text) {
    // The conversion treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring LogPathOf(const std::wstring& setting, const std::wstring& programFolder) {
    if (setting.empty()) return {};
    // Expansion comes before the test: "%TEMP%\run.log" would itself look relative.
    const std::wstring path = Expanded(setting);
    return IsRelative(path) ? common::mdlCommon::JoinPath(programFolder, path) : path;
}

void OpenLog(const std::wstring& setting, const std::wstring& programFolder) {
    // Closing before the empty check means an empty setting also ends a log in progress.
    CloseLog();
    const std::wstring path = LogPathOf(setting, programFolder);
    if (path.empty()) return;
    // Appending only: other runs (and a reader) may have it open at the same time.
    File().Reset(CreateFileW(common::mdlCommon::LongPath(path).c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void CloseLog() { File().Reset(); }

bool IsLogOpen() { return static_cast<bool>(File()); }

void LogLine(const std::wstring& text) {
    if (!File()) return;
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // The stamp takes 25 characters and a NUL.
    wchar_t stamp[40];
    swprintf(stamp, 40, L"%04u-%02u-%02u %02u:%02u:%02u.%03u  ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds);
    // One write per line: lines of runs sharing the file do not interleave.
    const std::string line = Utf8(stamp + text + L"\r\n");
    DWORD written = 0;
    WriteFile(File().Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::wstring DescribeExitCode(ExitCode code) {
    // A value outside the enum keeps this empty text: 7 gives "7 ()".
    const wchar_t* what = L"";
    switch (code) {
        case ExitCode::Done: what = L"done"; break;
        case ExitCode::ApplicationNotStarted: what = L"the application was not started"; break;
        case ExitCode::Cancelled: what = L"cancelled"; break;
        case ExitCode::ItemFailed: what = L"an item failed"; break;
        case ExitCode::MessagesIncomplete: what = L"the message catalogue is incomplete"; break;
    }
    return std::to_wstring(static_cast<int>(code)) + L" (" + what + L")";
}

void EndSetup(ExitCode code) {
    // Logged first, as EndProgram does not return.
    LogLine(L"Exit code " + DescribeExitCode(code));
    common::EndProgram(static_cast<int>(code));
}

}  // namespace strendal
