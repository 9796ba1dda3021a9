// A stand-in application for tests: writes the command line it was started
// with (UTF-16, as received) to "<its own path>.cmdline" and ends. With a
// number of milliseconds in the environment variable RECORD_SLEEP_MS it
// waits that long first, to play a slow installer.
#include <windows.h>
#include <cwchar>
#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t sleepText[32] = {};
    if (GetEnvironmentVariableW(L"RECORD_SLEEP_MS", sleepText, 32) > 0) Sleep(wcstoul(sleepText, nullptr, 10));
    wchar_t self[MAX_PATH + 16];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    wcscpy(self + n, L".cmdline");
    HANDLE file = CreateFileW(self, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(wcslen(line) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
