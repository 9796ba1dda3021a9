// A DLL named like a system DLL and placed beside a program (a setup runner
// started from a Downloads folder) must not be loaded into it. Under Wine
// the override "native,builtin" makes the loader prefer such a copy, as
// Windows does for DLLs that are not known DLLs. The programs run as copies
// under names of their own, so that the override (kept per program name in
// Wine's registry) touches no other test.
#include "Driver.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace tests;

namespace {
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
}  // namespace

namespace {

// version.dll cannot be tried this way under Wine: Wine's own user32 imports
// it, so every program with a window would load a planted copy (Windows'
// user32 does not). The import tables are checked for every DLL instead.
const wchar_t* const kPlantedNames[] = {L"msimg32.dll", L"comctl32.dll", L"oleacc.dll"};

const wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\";

class DllPlanting : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : kPlantedNames)
            ASSERT_TRUE(CopyTo(ThisProgramFolder() + L"\\PlantedDll.dll", folder / name));
    }
    void TearDown() override {
        for (const std::wstring& program : programs_)
            RegDeleteTreeW(HKEY_CURRENT_USER, (kAppDefaults + program).c_str());
    }
    // Tells Wine to prefer the DLLs beside `program` (a file name).
    void PreferDllsBeside(const std::wstring& program) {
        programs_.push_back(program);
        HKEY key = nullptr;
        const std::wstring path = kAppDefaults + program + L"\\DllOverrides";
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const wchar_t order[] = L"native,builtin";
        for (const wchar_t* dll : {L"msimg32", L"comctl32", L"oleacc"})
            RegSetValueExW(key, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
        RegCloseKey(key);
    }

    std::vector<std::wstring> LoadedPlants() const {
        std::vector<std::wstring> loaded;
        for (const wchar_t* name : kPlantedNames)
            if (ReadBytes(folder / (std::wstring(name) + L".loaded"))) loaded.push_back(name);
        return loaded;
    }
    // Copies a program beside the planted DLLs and runs it there until it
    // ends (or until `settle` has passed, then it is ended).
    void Run(const std::wstring& from, const std::wstring& name, const std::wstring& arguments, Millis settle) {
        ASSERT_TRUE(CopyTo(from, folder / name));
        PreferDllsBeside(name);
        Process p = Start(folder / name, arguments, folder.path());
        ASSERT_TRUE(p) << "started";
        if (!p.WaitForExit(settle)) p.Kill();
    }

    TempFolder folder{L"planted"};
    std::vector<std::wstring> programs_;
};

TEST_F(DllPlanting, ThePlantedDllWouldBeLoadedByAStaticImport) {
    // The control case: without it the other tests could pass for the wrong reason.
    Run(ThisProgramFolder() + L"\\ImportsSystemDlls.exe", L"PlantedImportsSystemDlls.exe", L"", 10s);
    EXPECT_EQ(LoadedPlants(), (std::vector<std::wstring>{L"msimg32.dll", L"oleacc.dll"}));
}

TEST_F(DllPlanting, StrendalLoadsNoneOfThem) {
    // Every text present, no item and no application: the window opens,
    // paints its bar and button and closes again.
    ASSERT_TRUE(WriteBytes(folder / L"Options.ini",
                           "[Starter]\r\nLoading=L\r\nWaiting=W\r\nCancel=C\r\nDialogError=E\r\nClassNotExist=N %1\r\n"
                           "ClassNotIgnore=I\r\nClassFileNotFound=F %1\r\nSetup=S %1\r\nExecute=X %1\r\n"
                           "ExitMessage=Q\r\nAlert=A\r\n[Setup]\r\nCount=0\r\n"));
    Run(BinFolder() + L"\\Strendal.exe", L"PlantedStrendal.exe", L"", 15s);
    EXPECT_TRUE(LoadedPlants().empty());
}

TEST_F(DllPlanting, VeltranoLoadsNoPlantedComctl32) {
    ASSERT_TRUE(CopyTo(BinFolder() + L"\\Veltrano.exe", folder / L"PlantedVeltrano.exe"));
    PreferDllsBeside(L"PlantedVeltrano.exe");
    Process p = Start(folder / L"PlantedVeltrano.exe", L"", folder.path());
    ASSERT_TRUE(p);
    // Its window with the list view is up: comctl32 has been loaded by then.
    WaitUntil([&] { return !VisibleWindowsOf(p.pid()).empty(); }, 15s);
    Sleep(500);
    p.Kill();
    // Only comctl32 is Veltrano's own: under Wine its list view's theme DLL
    // (Wine's uxtheme) delay-loads msimg32 through the default search path,
    // beside the program, even with SetDefaultDllDirectories in force.
    const std::vector<std::wstring> loaded = LoadedPlants();
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), L"comctl32.dll"), 0);
}

// The full path of the module `name` (lower case) in process `pid`; empty when it is not loaded.
std::wstring LoadedModulePath(DWORD pid, const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    std::wstring path;
    for (BOOL more = Module32FirstW(snapshot, &module); more && path.empty(); more = Module32NextW(snapshot, &module))
        if (_wcsicmp(module.szModule, name) == 0) path = module.szExePath;
    CloseHandle(snapshot);
    return path;
}

TEST_F(DllPlanting, GalleryAskedForItsControlsObjectsLoadsOleaccFromTheSystemFolder) {
    ASSERT_TRUE(CopyTo(BinFolder() + L"\\Gallery.exe", folder / L"PlantedGallery.exe"));
    PreferDllsBeside(L"PlantedGallery.exe");
    Process p = Start(folder / L"PlantedGallery.exe", L"", folder.path());
    ASSERT_TRUE(p);
    ASSERT_TRUE(WaitUntil([&] { return !VisibleWindowsOf(p.pid()).empty(); }, 15s));
    EXPECT_TRUE(LoadedModulePath(p.pid(), L"oleacc.dll").empty()) << "loaded only when an object is asked for";
    // Ask each control for its accessible object, as a screen reader does.
    std::vector<HWND> children;
    for (HWND top : VisibleWindowsOf(p.pid()))
        EnumChildWindows(
            top,
            [](HWND child, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&children));
    int answered = 0;
    for (HWND child : children) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(child, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT), SMTO_ABORTIFHUNG, 5000,
                                &result) &&
            LRESULT(result) > 0)
            ++answered;
    }
    const std::wstring oleacc = LoadedModulePath(p.pid(), L"oleacc.dll");
    p.Kill();
    EXPECT_GT(answered, 0) << "the hosted controls hand out their objects through oleacc";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(_wcsnicmp(oleacc.c_str(), system, wcslen(system)), 0) << Narrow(oleacc);
    EXPECT_TRUE(LoadedPlants().empty());
}

TEST_F(DllPlanting, ImgconvLoadsNoneOfThem) {
    // A 2 x 2 picture in, a bitmap out (drawn with AlphaBlend on the way).
    ASSERT_TRUE(
        WriteBytes(folder / L"in.bmp", std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0"
                                                   "\x01\0\x20\0\0\0\0\0\x10\0\0\0",
                                                   38) +
                                           std::string(16 + 16, '\x7f')));
    Run(BinFolder() + L"\\imgconv.exe", L"PlantedImgconv.exe",
        L"\"" + (folder / L"in.bmp") + L"\" \"" + (folder / L"out.bmp") + L"\"", 10s);
    EXPECT_TRUE(ReadBytes(folder / L"out.bmp").has_value()) << "imgconv did its work";
    EXPECT_TRUE(LoadedPlants().empty());
}

// The DLLs a program file imports statically, in lower case.
std::vector<std::string> ImportedDlls(const std::wstring& program) {
    std::vector<std::string> names;
    HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return names;
    const auto* base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(image) & ~ULONG_PTR(3));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress != 0) {
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
            std::string name = reinterpret_cast<const char*>(base + d->Name);
            for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
            names.push_back(name);
        }
    }
    FreeLibrary(image);
    return names;
}

// The known DLLs that Windows 7 SP1, 10 and 11 (x64) all list under
// HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs (the
// key the DLL search order documentation names): the loader maps these from
// the system folder whatever lies beside a program. Windows 7 also lists
// lpk, usp10, urlmon, wininet and iertutil, which later versions dropped;
// Windows 10 adds combase, coml2, gdiplus and shcore, which Windows 7 lacks:
// neither group may be imported. ntdll is not in the key, but it holds the
// loader itself and is mapped into every process before any program code.
const char* const kKnownDlls[] = {
    "advapi32.dll", "clbcatq.dll",  "comdlg32.dll", "difxapi.dll", "gdi32.dll",    "imagehlp.dll",
    "imm32.dll",    "kernel32.dll", "msctf.dll",    "msvcrt.dll",  "normaliz.dll", "nsi.dll",
    "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",  "sechost.dll",  "setupapi.dll",
    "shell32.dll",  "shlwapi.dll",  "user32.dll",   "wldap32.dll", "ws2_32.dll",   "ntdll.dll",
};

bool IsKnownDll(const std::string& name) {
    return std::find(std::begin(kKnownDlls), std::end(kKnownDlls), name) != std::end(kKnownDlls);
}

TEST(StaticImports, EveryShippedProgramImportsKnownDllsOnly) {
    for (const wchar_t* program : {L"Strendal.exe", L"Veltrano.exe", L"dbp.exe", L"imgconv.exe", L"Gallery.exe"}) {
        const std::vector<std::string> imports = ImportedDlls(BinFolder() + L"\\" + program);
        EXPECT_FALSE(imports.empty()) << "read the import table of " << Narrow(program);
        for (const std::string& dll : imports)
            EXPECT_TRUE(IsKnownDll(dll)) << Narrow(program) << " imports " << dll << ", which is no known DLL";
    }
    // The control: the program of the planted-DLL case imports two that are not.
    std::vector<std::string> unknown;
    for (const std::string& dll : ImportedDlls(ThisProgramFolder() + L"\\ImportsSystemDlls.exe"))
        if (!IsKnownDll(dll)) unknown.push_back(dll);
    std::sort(unknown.begin(), unknown.end());
    EXPECT_EQ(unknown, (std::vector<std::string>{"msimg32.dll", "oleacc.dll"}));
}

}  // namespace
