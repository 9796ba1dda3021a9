// How much CPU the setup runner spends while it waits for an installer that
// takes about 3 seconds: the event wait of InstallInf against a loop that
// reads the exit code and pumps messages without pause.
//
//   install_wait_bench [RUNS]
//
// The "installer" is RecordCommandLine.exe (from the tests folder) copied to
// a scratch folder as RunDll32.exe and told to sleep 3000 ms. A visible
// window is open throughout, as in the real program.
#include "AppHost.h"
#include "CpuTime.h"
#include "Handles.h"
#include "HostTestSupport.h"
#include "mdlCommon.h"
#include "mdlSetup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace strendal;

namespace {

// The loop the event wait replaced: poll the exit code, pump, repeat.
void SpinningInstall(const std::wstring& runner, const std::wstring& inf) {
    auto pid = common::StartProcess(runner + L" " + mdlSetup::InstallerArguments(inf));
    if (!pid) return;
    win::KernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, *pid));
    if (!process) return;
    DWORD code = STILL_ACTIVE;
    do {
        if (!GetExitCodeProcess(process.Get(), &code)) break;
        common::PumpMessages();
    } while (code == STILL_ACTIVE);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    common::Initialize(GetModuleHandleW(nullptr));
    common::testing::PlainForm window(L"InstallWaitBench", L"Install wait benchmark", 300, 80);
    window.Show();

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring build = FolderOf(FolderOf(self));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring sys = std::wstring(temp) + L"install-wait-bench";
    CreateDirectoryW(sys.c_str(), nullptr);
    std::wstring runner = sys + L"\\RunDll32.exe";
    if (!CopyFileW((build + L"\\tests\\RecordCommandLine.exe").c_str(), runner.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot find tests\\RecordCommandLine.exe beside the bench folder\n");
        return 1;
    }
    SetEnvironmentVariableW(L"RECORD_SLEEP_MS", L"3000");
    std::wstring inf = sys + L"\\none.inf";

    std::printf("installer wait, %d runs of a 3-second installer\n", runs);
    std::printf("%-28s %10s %12s\n", "wait", "wall s", "runner CPU s");
    struct Variant {
        const char* name;
        bool spin;
    };
    for (const Variant& v : {Variant{"event wait (InstallInf)", false}, Variant{"spinning exit-code poll", true}}) {
        for (int r = 0; r < runs; ++r) {
            double cpu0 = win::ProcessCpuSeconds();
            DWORD t0 = GetTickCount();
            if (v.spin)
                SpinningInstall(runner, inf);
            else
                mdlSetup::InstallInf(inf, sys, mdlSetup::Elevation::Direct);
            double wall = (GetTickCount() - t0) / 1000.0;
            std::printf("%-28s %10.2f %12.3f\n", v.name, wall, win::ProcessCpuSeconds() - cpu0);
            std::fflush(stdout);
        }
    }
    DeleteFileW((runner + L".cmdline").c_str());
    DeleteFileW(runner.c_str());
    RemoveDirectoryW(sys.c_str());
    return 0;
}
