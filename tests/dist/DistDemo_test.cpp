// The release zip as a Windows user gets it, unpacked by tests/dist/run-dist-test
// into a folder whose path holds spaces and Chinese characters
// (PROJECT_DIST_DIR): every program carries the project's version and its
// manifest, the demonstration runs from there (Strendal installs its item and
// starts Veltrano, which searches the demo's quotations with visual-styles
// common controls), and dbp.exe reads the demo's Data.dbp.
#include "Controls.h"
#include "Driver.h"
#include "MemoryImage.h"
#include "VeltranoResources.h"
#include "clsICOparser.h"

#include <commctrl.h>
#include <psapi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

using namespace tests;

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

// A program's version resource as GetFileVersionInfo gives it (what
// Explorer's Details tab shows).
struct VersionInfo {
    std::string data;

    explicit VersionInfo(const std::wstring& file) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
        if (!size) return;
        data.assign(size, '\0');
        if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) data.clear();
    }

    // The language and code page pairs of \VarFileInfo\Translation.
    std::vector<std::pair<WORD, WORD>> Translations() {
        std::vector<std::pair<WORD, WORD>> pairs;
        WORD* words = nullptr;
        UINT bytes = 0;
        if (data.empty() ||
            !VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&words), &bytes))
            return pairs;
        for (UINT i = 0; i + 1 < bytes / sizeof(WORD); i += 2) pairs.emplace_back(words[i], words[i + 1]);
        return pairs;
    }

    // A string of one block ("040904b0": US English, Unicode).
    std::wstring String(const wchar_t* name, const wchar_t* block = L"040904b0") {
        if (data.empty()) return L"";
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
        if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"";
        return std::wstring(value, length > 0 ? length - 1 : 0);
    }
};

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
        VersionInfo info(file);
        EXPECT_EQ(info.String(L"ProductVersion"), expected);
        EXPECT_EQ(info.String(L"FileVersion"), expected);
        const std::string manifest = ManifestOf(file);
        EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
        EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
        EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
        EXPECT_NE(manifest.find("<longPathAware"), std::string::npos);
        EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10/11";
        EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos) << "the process keeps the ANSI code page";
    }
}

// What Explorer's Details tab shows: one product with its licence's
// copyright, each program under its own name, and Veltrano, whose window is
// Chinese, in Chinese (Simplified) as well as in English.
TEST(DistFolder, EveryProgramNamesTheProductItsCopyrightAndItself) {
    const std::string licence = ReadBytes(DistFolder() + L"\\LICENSE.txt").value_or("");
    ASSERT_NE(licence.find("MIT License"), std::string::npos);
    const std::wstring product = L"Strendal and Veltrano";
    for (const wchar_t* program : kPrograms) {
        const std::wstring file = DistFolder() + L"\\" + program;
        SCOPED_TRACE(std::string(file.begin(), file.end()));
        VersionInfo info(file);
        const std::wstring name = [&] {
            std::wstring base = wcsrchr(program, L'\\') ? wcsrchr(program, L'\\') + 1 : program;
            return base.substr(0, base.size() - 4);
        }();
        const bool chinese = name == L"Veltrano";
        using Pairs = std::vector<std::pair<WORD, WORD>>;
        const Pairs translations = chinese ? Pairs{{0x409, 1200}, {0x804, 1200}} : Pairs{{0x409, 1200}};
        EXPECT_EQ(info.Translations(), translations);
        std::vector<const wchar_t*> blocks{L"040904b0"};
        if (chinese) blocks.push_back(L"080404b0");
        for (const wchar_t* block : blocks) {
            SCOPED_TRACE(std::string(block, block + 8));
            EXPECT_EQ(info.String(L"ProductName", block), product);
            EXPECT_EQ(info.String(L"InternalName", block), name);
            EXPECT_EQ(info.String(L"OriginalFilename", block), name + L".exe");
            EXPECT_EQ(info.String(L"FileVersion", block), Widen(PROJECT_VERSION_TEXT));
            EXPECT_EQ(info.String(L"ProductVersion", block), Widen(PROJECT_VERSION_TEXT));
            EXPECT_FALSE(info.String(L"CompanyName", block).empty());
            EXPECT_FALSE(info.String(L"FileDescription", block).empty());
            // The copyright line is the licence's own.
            const std::wstring copyright = info.String(L"LegalCopyright", block);
            ASSERT_FALSE(copyright.empty());
            EXPECT_NE(licence.find(std::string(copyright.begin(), copyright.end())), std::string::npos);
        }
    }
    VersionInfo veltrano(DistFolder() + L"\\Veltrano.exe");
    EXPECT_NE(veltrano.String(L"FileDescription", L"080404b0").find(L"语录"), std::wstring::npos);
}

// The icon group resource 1 of a program, rebuilt as an .ico file from its
// RT_ICON pieces (the directory entries of a group name resource ids where an
// .ico file has offsets).
std::vector<uint8_t> ProgramIconFile(const std::wstring& file) {
    std::vector<uint8_t> ico;
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return ico;
    auto bytesOf = [&](LPCWSTR id, LPCWSTR type) -> std::pair<const uint8_t*, DWORD> {
        HRSRC res = FindResourceW(module, id, type);
        HGLOBAL loaded = res ? LoadResource(module, res) : nullptr;
        if (!loaded) return {nullptr, 0};
        return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(module, res)};
    };
#pragma pack(push, 1)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const auto [group, groupSize] = bytesOf(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    if (group && groupSize >= 6) {
        const WORD count = *reinterpret_cast<const WORD*>(group + 4);
        if (groupSize >= 6 + count * sizeof(GroupEntry)) {
            ico.assign(group, group + 6);
            std::vector<uint8_t> images;
            const uint32_t start = 6 + 16u * count;
            for (WORD i = 0; i < count; ++i) {
                GroupEntry entry;
                memcpy(&entry, group + 6 + i * sizeof(GroupEntry), sizeof entry);
                const auto [image, size] = bytesOf(MAKEINTRESOURCEW(entry.id), RT_ICON);
                const uint32_t offset = start + uint32_t(images.size());
                const uint8_t* head = reinterpret_cast<const uint8_t*>(&entry);
                ico.insert(ico.end(), head, head + 12);
                ico.insert(ico.end(), reinterpret_cast<const uint8_t*>(&offset),
                           reinterpret_cast<const uint8_t*>(&offset) + 4);
                if (image) images.insert(images.end(), image, image + size);
            }
            ico.insert(ico.end(), images.begin(), images.end());
        }
    }
    FreeLibrary(module);
    return ico;
}

// Explorer's views and the title bars from 100 % to 300 % find a picture
// drawn for their size in every program.
TEST(DistFolder, EveryProgramCarriesItsIconAtEverySize) {
    for (const wchar_t* program : kPrograms) {
        const std::wstring file = DistFolder() + L"\\" + program;
        SCOPED_TRACE(std::string(file.begin(), file.end()));
        const std::vector<uint8_t> ico = ProgramIconFile(file);
        ASSERT_FALSE(ico.empty()) << "no icon";
        for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
            imaging::MemoryImage image;
            imaging::clsICOparser parser;
            ASSERT_TRUE(parser.LoadStream(ico, size, size, image, 0, int64_t(ico.size())));
            EXPECT_EQ(image.Width(), size);
            EXPECT_EQ(image.Height(), size);
            EXPECT_EQ(image.ImageType(), size == 256 ? imaging::ImageTypePNGIcon : imaging::ImageTypeIconAlpha);
        }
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
