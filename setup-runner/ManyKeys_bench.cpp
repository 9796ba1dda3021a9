// How long Strendal takes from its start to the start of the application
// when Options.ini holds a huge [Setup] section: Count=2147483646 and KEYS
// NameN keys (items without Path and Conditions, passed over).
//
//   many_keys_bench [KEYS [RUNS [STRENDAL.EXE]]]     (defaults: 20000 3 bin\Strendal.exe)
//
// KEYS 0 gives the program's own start-up time for comparison.
//
// The real program runs in a scratch folder with RecordCommandLine.exe (from
// the tests folder) as its application; the time is taken from the start of
// Strendal to its end, which follows the start of the application at once
// (the application's record of its command line is checked afterwards).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

bool WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

std::string Options(int keys) {
    std::string text =
        "[Starter]\r\nLoading=Preparing...\r\nWaiting=Waiting...\r\nCancel=Cancel\r\nDialogError=Setup error\r\n"
        "ClassNotExist=Missing %1\r\nClassNotIgnore=Cannot ignore\r\nClassFileNotFound=No file %1\r\n"
        "Setup=Installing %1\r\nExecute=Starting %1\r\nExitMessage=Stop?\r\nAlert=Confirm\r\n"
        "[Setup]\r\nCount=2147483646\r\n";
    for (int i = 1; i <= keys; ++i) text += "Name" + std::to_string(i) + "=Item " + std::to_string(i) + "\r\n";
    return text + "[Settings]\r\nApplication=App.exe\r\n";
}

// The application writes its record as it starts; give it a moment.
bool WaitForRecord(const std::wstring& record) {
    for (int wait = 0; wait < 500; ++wait) {
        if (GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::max(0, std::atoi(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring build = FolderOf(FolderOf(self));
    std::wstring strendal = build + L"\\bin\\Strendal.exe";
    if (argc > 3) {
        const std::string given = argv[3];
        strendal.assign(given.begin(), given.end());
    }

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"many-keys-bench";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring record = dir + L"\\App.exe.cmdline";
    if (!CopyFileW(strendal.c_str(), (dir + L"\\Strendal.exe").c_str(), FALSE) ||
        !CopyFileW((build + L"\\tests\\RecordCommandLine.exe").c_str(), (dir + L"\\App.exe").c_str(), FALSE) ||
        !WriteText(dir + L"\\Options.ini", Options(keys))) {
        std::fprintf(stderr, "cannot lay out %ls (Strendal: %ls)\n", dir.c_str(), strendal.c_str());
        return 1;
    }

    std::printf("Count=2147483646 with %d NameN keys, %d runs of %ls\n", keys, runs, strendal.c_str());
    std::printf("%-6s %14s %10s %12s\n", "run", "to the end (s)", "exit code", "app started");
    for (int r = 0; r < runs; ++r) {
        // The last run's application may still hold its record open.
        for (int wait = 0; wait < 1000 && GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES; ++wait) {
            DeleteFileW(record.c_str());
            Sleep(10);
        }
        if (GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "cannot remove the last run's record\n");
            return 1;
        }
        std::wstring line = L"\"" + dir + L"\\Strendal.exe\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        LARGE_INTEGER frequency, t0, t1;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&t0);
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
            std::fprintf(stderr, "cannot start Strendal\n");
            return 1;
        }
        // Strendal ends right after it has started the application.
        WaitForSingleObject(pi.hProcess, 300000);
        QueryPerformanceCounter(&t1);
        const bool started = WaitForRecord(record);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        std::printf("%-6d %14.2f %10lu %12s\n", r + 1, double(t1.QuadPart - t0.QuadPart) / double(frequency.QuadPart),
                    code, started ? "yes" : "no");
        std::fflush(stdout);
    }
    DeleteFileW(record.c_str());
    DeleteFileW((dir + L"\\App.exe").c_str());
    DeleteFileW((dir + L"\\Strendal.exe").c_str());
    DeleteFileW((dir + L"\\Options.ini").c_str());
    RemoveDirectoryW(dir.c_str());
    return 0;
}
