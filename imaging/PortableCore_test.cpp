// The portable core builds and runs on every system, so none of its files may
// include a Windows header (the system's or one of our Windows-only ones) or
// ask whether it is built for Windows: a class with a platform half declares
// it portably and has it defined in a windows/ folder and a *_posix.cpp file.
// This test reads the core's sources and names every file that slips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Headers of the Windows SDK that the project's code includes or might.
const std::set<std::string> kSystemHeaders = {
    "windows.h", "windef.h",  "winbase.h",  "wingdi.h",   "winuser.h",  "winnt.h",   "winerror.h",
    "winreg.h",  "ole2.h",    "olectl.h",   "ocidl.h",    "objidl.h",   "objbase.h", "oleauto.h",
    "unknwn.h",  "oleacc.h",  "gdiplus.h",  "shellapi.h", "shlobj.h",   "shlwapi.h", "commctrl.h",
    "commdlg.h", "uxtheme.h", "wincodec.h", "tchar.h",    "setupapi.h", "winver.h",  "mmsystem.h"};

// What in a source text ties it to Windows, one line each; empty when nothing.
// `ownWindowsHeaders`: the names of our headers that only Windows builds have.
std::vector<std::string> WindowsTies(const std::string& text, const std::set<std::string>& ownWindowsHeaders) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    static const std::regex platformTest(R"(\b_WIN(32|64)\b|^\s*#\s*(if|ifdef|ifndef|elif)\b.*\bWIN32\b)");
    std::vector<std::string> ties;
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        ++number;
        std::smatch m;
        if (std::regex_search(line, m, include)) {
            const std::string name = fs::path(m[2].str()).filename().string();
            if (kSystemHeaders.count(Lower(name)) || (m[1] == "\"" && ownWindowsHeaders.count(name)))
                ties.push_back("line " + std::to_string(number) + " includes " + m[2].str());
        }
        if (std::regex_search(line, platformTest))
            ties.push_back("line " + std::to_string(number) + " asks for Windows: " + line);
        start = end + 1;
    }
    return ties;
}

bool IsSource(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c";
}

bool InWindowsFolder(const fs::path& file) {
    return std::any_of(file.begin(), file.end(), [](const fs::path& part) { return part == "windows"; });
}

// The header names of the library's Windows half and of win/.
std::set<std::string> OwnWindowsHeaders() {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(IMAGING_SOURCE_DIR))
        if (e.path().extension() == ".h" && InWindowsFolder(fs::relative(e.path(), IMAGING_SOURCE_DIR)))
            names.insert(e.path().filename().string());
    for (const auto& e : fs::recursive_directory_iterator(WIN_SOURCE_DIR))
        if (e.path().extension() == ".h") names.insert(e.path().filename().string());
    return names;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PortableCore, TiesToWindowsAreFound) {
    const std::set<std::string> own = {"Handles.h", "cls32bppDIB.h"};
    struct Case {
        const char* text;
        bool tied;
    };
    const Case cases[] = {
        {"#include <windows.h>\n", true},
        {"#  include <OLE2.H>\n", true},
        {"#include <gdiplus.h>  // flat API types\n", true},
        {"#include \"Handles.h\"\n", true},
        {"#include \"../windows/cls32bppDIB.h\"\n", true},
        {"int a;\n#ifdef _WIN32\nint b;\n#endif\n", true},
        {"#if defined(_WIN64) && X\n", true},
        {"#ifndef WIN32\n", true},
        {"static_assert(sizeof(int) == 4);  // _WIN32 or not\n", true},
        {"#include <cstdint>\n#include \"HostImage.h\"\n", false},
        {"#include <Handles.h>\n", false},  // a system header of that name is not ours
        {"// reads a WIN32 resource header\nint x;\n", false},
        {"#include \"clsPNGParser.h\"\nnamespace imaging {}\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!WindowsTies(c.text, own).empty(), c.tied) << c.text;
}

TEST(PortableCore, NoFileOfTheCoreIsTiedToWindows) {
    const std::set<std::string> own = OwnWindowsHeaders();
    // The scan must know the Windows half, or it proves nothing.
    ASSERT_TRUE(own.count("cls32bppDIB.h") && own.count("GdiPlusSession.h") && own.count("Handles.h"));

    std::vector<std::string> scanned, tied;
    for (const auto& e : fs::recursive_directory_iterator(IMAGING_SOURCE_DIR)) {
        const fs::path relative = fs::relative(e.path(), IMAGING_SOURCE_DIR);
        if (!e.is_regular_file() || !IsSource(relative) || InWindowsFolder(relative)) continue;
        // The test helper of the whole tree (programs and controls too): it
        // finds the shared test images under Wine through drive Z:.
        if (relative == "TestSupport.h") continue;
        if (relative == "PortableCore_test.cpp") continue;  // this file: its samples are ties on purpose
        scanned.push_back(relative.generic_string());
        for (const std::string& why : WindowsTies(ReadText(e.path()), own))
            tied.push_back(relative.generic_string() + ": " + why);
    }
    // The core's own parsers are among the files read.
    for (const char* core : {"clsBMPParser.h", "clsICOparser.h", "png/clsPNGParser.h", "LibrarySwitches.h"})
        EXPECT_NE(std::find(scanned.begin(), scanned.end(), core), scanned.end()) << core;
    for (const std::string& t : tied) ADD_FAILURE() << t;
}

}  // namespace
