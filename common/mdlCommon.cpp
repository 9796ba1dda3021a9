#include "mdlCommon.h"
#include "AppHost.h"
#include "IniFile.h"

#include <windows.h>
#include <algorithm>
#include <cstring>

namespace common::mdlCommon {
namespace {

std::wstring TrimSpaces(const std::wstring& text) {
    size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

void ActivatePreviousInstanceOrContinue() {
    if (!common::PrevInstance()) return;
    // Take the title away from this copy's own hidden window first, so the
    // search by title can only find the copy that was running before.
    std::wstring title = common::Title();
    common::SetTitle(common::CompanyName() + L" : " + common::EXEName());
    common::ActivateByTitle(title);
    common::EndProgram();
}

bool IsDeviceName(const std::wstring& path) {
    // The name after the last separator, up to its first dot, without the
    // spaces Windows drops before that dot: "nul .txt" is NUL as well.
    const size_t slash = path.find_last_of(L"\\/:");
    std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    if (name.empty()) return false;
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL" || name == L"CONIN$" || name == L"CONOUT$")
        return true;
    if (name.size() != 4 || (name.compare(0, 3, L"COM") != 0 && name.compare(0, 3, L"LPT") != 0)) return false;
    // COM1 to COM9 and LPT1 to LPT9; the system takes the superscripts 1, 2, 3 as digits too.
    const wchar_t digit = name[3];
    return (digit >= L'1' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

std::wstring LongPath(const std::wstring& path) {
    if (path.size() < kLongPathFrom || path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0)
        return path;
    // The prefix turns off the system's own clean-up of the path (".",
    // "..", forward slashes), so the path is made full and clean first.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring PathWithinMaxPath(const std::wstring& path) {
    if (path.size() < MAX_PATH) return path;
    const std::wstring longPath = LongPath(path);
    DWORD n = GetShortPathNameW(longPath.c_str(), nullptr, 0);
    if (n == 0) return longPath;
    std::wstring shortPath(n, L'\0');
    n = GetShortPathNameW(longPath.c_str(), shortPath.data(), n);
    if (n == 0 || n >= shortPath.size()) return longPath;
    shortPath.resize(n);
    if (shortPath.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        shortPath = L"\\\\" + shortPath.substr(8);
    else if (shortPath.compare(0, 4, L"\\\\?\\") == 0)
        shortPath.erase(0, 4);
    return shortPath.size() < MAX_PATH ? shortPath : longPath;
}

bool FileExists(const std::wstring& path) {
    // A device answers to its name in every folder (CON, NUL, COM1.txt...):
    // it is no file, whatever the system says of its attributes.
    if (path.empty() || IsDeviceName(path)) return false;
    const std::wstring longPath = LongPath(path);
    DWORD attributes = GetFileAttributesW(longPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // Nothing of that exact name (a pattern such as "*.inf" lands here): the
    // first matching entry counts if it is a plain file.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(longPath.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool plain = false;
    do {
        plain =
            (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    } while (!plain && FindNextFileW(search, &found));
    FindClose(search);
    return plain;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return folder + L'\\' + name;
}

std::wstring ReadIniValue(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue,
                          const std::wstring& file) {
    return TrimSpaces(IniFile::Load(file).Value(section, key, defaultValue));
}

std::vector<std::wstring> ReadIniKeyNames(const std::wstring& section, const std::wstring& file) {
    return IniFile::Load(file).KeyNames(section);
}

std::wstring FillPlaceholders(const std::wstring& text, const std::vector<std::wstring>& pairs) {
    std::wstring result = text;
    for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
        const std::wstring& placeholder = pairs[k];
        const std::wstring& value = pairs[k + 1];
        if (placeholder.empty()) continue;
        size_t at = result.find(placeholder);
        while (at != std::wstring::npos) {
            result.replace(at, placeholder.size(), value);
            at = result.find(placeholder, at + value.size());
        }
    }
    return result;
}

}  // namespace common::mdlCommon
