// The release zip as a Windows user gets it, unpacked by tests/dist/run-dist-test
// into a folder whose path holds spaces and Chinese characters
// (PROJECT_DIST_DIR): every program carries the project's version and its
// manifest, the demonstration runs from there (Strendal installs its item and
// starts Veltrano, which searches the demo's quotations with visual-styles
// common controls), and dbp.exe reads the demo's Data.dbp.
#include "Controls.h"
#include "Driver.h"
#include "VeltranoResources.h"

#include <commctrl.h>
#include <psapi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

using namespace driver;

namespace {

std::wstring Widen(const char* utf8) {
    if (!utf8) return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring text(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), n);
    return text;
}

// Wine passes the environment on in the Unix locale's encoding, which the
// Windows side sees as wide text already.
std::wstring DistFolder() {
    const wchar_t* folder = _wgetenv(L"PROJECT_DIST_DIR");
    return folder ? folder : L"";
}

const wchar_t* const kPrograms[] = {L"Strendal\\Strendal.exe", L"Veltrano.exe",       L"Tools\\dbp.exe",
                                    L"Tools\\imgconv.exe",     L"Tools\\Gallery.exe", L"Demo\\Strendal.exe",
                                    L"Demo\\Veltrano.exe"};

std::wstring VersionString(const std::wstring& file, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (!size) return L"";
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return L"";
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"";
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

std::string ManifestOf(const std::wstring& file) {
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return "";
    std::string text;
    if (HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
        if (HGLOBAL loaded = LoadResource(module, res))
            text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, res));
    FreeLibrary(module);
    return text;
}

TEST(DistFolder, IsThereWithSpacesAndChineseInItsPath) {
    const std::wstring folder = DistFolder();
    ASSERT_FALSE(folder.empty()) << "PROJECT_DIST_DIR is not set";
    EXPECT_NE(folder.find(L' '), std::wstring::npos);
    EXPECT_NE(folder.find(L"演示"), std::wstring::npos);
    EXPECT_NE(GetFileAttributesW((folder + L"\\README.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(DistFolder, EveryProgramCarriesTheVersionAndTheManifest) {
    const std::wstring expected = Widen(PROJECT_VERSION_TEXT);
    for (const wchar_t* program : kPrograms) {
        const std::wstring file = DistFolder() + L"\\" + program;
        SCOPED_TRACE(std::string(file.begin(), file.end()));
        EXPECT_EQ(VersionString(file, L"ProductVersion"), expected);
        EXPECT_EQ(VersionString(file, L"FileVersion"), expected);
        const std::string manifest = ManifestOf(file);
        EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
        EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
        EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
        EXPECT_NE(manifest.find("<longPathAware"), std::string::npos);
        EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10/11";
        EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos) << "the process keeps the ANSI code page";
    }
}

// Veltrano windows of programs started from the given folder.
HWND VeltranoWindowFrom(const std::wstring& folder) {
    struct Search {
        std::wstring folder;
        HWND found = nullptr;
    } search{folder};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (ClassOf(hwnd) != L"VeltranoMain" || !IsWindowVisible(hwnd)) return TRUE;
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessOfWindow(hwnd));
            if (!process) return TRUE;
            wchar_t path[MAX_PATH * 2] = {};
            DWORD size = MAX_PATH * 2;
            const bool ok = QueryFullProcessImageNameW(process, 0, path, &size);
            CloseHandle(process);
            if (ok && _wcsnicmp(path, s->folder.c_str(), s->folder.size()) == 0) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The comctl32.dll files a process has loaded, by their paths in lower case.
// Common Controls 6, which the manifest asks for, comes from the side-by-side
// store (winsxs\\...microsoft.windows.common-controls_..._6.x...); without it
// the process gets the version 5 file of the system folder (whose own version
// resource Wine does not tell apart).
std::vector<std::wstring> Comctl32FilesIn(DWORD pid) {
    std::vector<std::wstring> files;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return files;
    HMODULE modules[512];
    DWORD bytes = 0;
    if (EnumProcessModules(process, modules, sizeof modules, &bytes)) {
        for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
            wchar_t path[MAX_PATH * 2] = {};
            if (!GetModuleFileNameExW(process, modules[i], path, MAX_PATH * 2)) continue;
            _wcslwr(path);
            const wchar_t* name = wcsrchr(path, L'\\');
            if (wcscmp(name ? name + 1 : path, L"comctl32.dll") == 0) files.push_back(path);
        }
    }
    CloseHandle(process);
    return files;
}

bool IsCommonControls6(const std::wstring& file) {
    return file.find(L"\\winsxs\\") != std::wstring::npos &&
           file.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.") != std::wstring::npos;
}

TEST(DistDemo, StrendalInstallsTheItemAndStartsVeltranoWhichSearches) {
    const std::wstring demo = DistFolder() + L"\\Demo";
    Process strendal = Start(demo + L"\\Strendal.exe", L"", demo);
    ASSERT_TRUE(strendal);
    EXPECT_EQ(strendal.WaitForExit(60s), std::optional<DWORD>(0));
    strendal.Kill();

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_NE(GetFileAttributesW((std::wstring(system) + L"\\StrendalDemo.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the demo's item is installed";

    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = VeltranoWindowFrom(demo)) != nullptr; }, 15s))
        << "Veltrano from the demo folder shows its window";
    const DWORD pid = ProcessOfWindow(window);
    HWND list = Child(window, IDC_RESULTS);
    ASSERT_NE(list, nullptr);
    const std::vector<std::wstring> comctl32 = Comctl32FilesIn(pid);
    ASSERT_FALSE(comctl32.empty());
    EXPECT_TRUE(std::any_of(comctl32.begin(), comctl32.end(), IsCommonControls6))
        << "Common Controls 6 through the manifest; loaded: " << std::string(comctl32[0].begin(), comctl32[0].end());

    // By text (index 1): a character in many of the demo's quotations.
    SendMessageW(Child(window, IDC_MODE), CB_SETCURSEL, 1, 0);
    SetTextOfControl(Child(window, IDC_SEARCH_TEXT), L"之");
    PostClick(Child(window, IDC_SEARCH));
    EXPECT_TRUE(WaitUntil([&] { return ListViewCount(list) > 0; }, 10s)) << "the demo's Data.dbp is found and read";
    TerminateById(pid);
}

// The first thing a user of the zip tries: Strendal started as it comes,
// beside its template Options.ini. It says what to edit and tells its caller
// that no application was started.
TEST(DistDemo, StrendalBesideTheTemplateSaysWhatToEdit) {
    const std::wstring folder = DistFolder() + L"\\Strendal";
    Process strendal = Start(folder + L"\\Strendal.exe", L"", folder);
    ASSERT_TRUE(strendal);
    const std::optional<MessageBoxInfo> box = WaitForMessageBox(strendal.pid(), 30s);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Setup error");
    EXPECT_EQ(box->text.rfind(folder + L"\\YourProgram.exe was not found or could not be started.", 0), 0u)
        << std::string(box->text.begin(), box->text.end());
    EXPECT_NE(box->text.find(L"[Settings] Application="), std::wstring::npos);
    PressButton(box->hwnd, IDOK);
    EXPECT_EQ(strendal.WaitForExit(30s), std::optional<DWORD>(2));
    strendal.Kill();
}

TEST(DistDemo, DbpListsTheDemosQuotationFile) {
    const std::wstring folder = DistFolder();
    Process dbp = Start(folder + L"\\Tools\\dbp.exe", L"list \"" + folder + L"\\Demo\\Data.dbp\"", folder);
    ASSERT_TRUE(dbp);
    EXPECT_EQ(dbp.WaitForExit(30s), std::optional<DWORD>(0));
    dbp.Kill();
}

}  // namespace
