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
    // Started from a folder deeper than MAX_PATH too: the record then goes
    // through the "\\?\" form of the path.
    static wchar_t self[32768 + 16];
    const DWORD size = 32768;
    DWORD n = GetModuleFileNameW(nullptr, self + 4, size - 4);
    if (n == 0 || n >= size - 4) return 1;
    wcscpy(self + 4 + n, L".cmdline");
    const wchar_t* path = self + 4;
    if (n >= 248 && wcsncmp(path, L"\\\\?\\", 4) != 0) {
        wcsncpy(self, L"\\\\?\\", 4);
        path = self;
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(wcslen(line) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
