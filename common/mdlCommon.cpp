#include "mdlCommon.h"
#include "AppHost.h"

#include <windows.h>
#include <algorithm>
#include <cstring>

namespace mdlCommon {
namespace {

// Converts to the ANSI code page; false when a character has no ANSI form.
bool ToAnsi(const std::wstring& text, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, &lossy);
    return !lossy;
}

std::wstring FromAnsi(const char* text, size_t length) {
    if (length == 0) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), out.data(), n);
    return out;
}

// The ANSI file API needs an ANSI path; a folder whose name the code page
// cannot spell is reached through its short name instead.
std::string AnsiPath(const std::wstring& path) {
    std::string ansi;
    if (ToAnsi(path, ansi)) return ansi;
    DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n > 0) {
        std::wstring shortPath(n, L'\0');
        n = GetShortPathNameW(path.c_str(), shortPath.data(), n);
        shortPath.resize(n);
        std::string shortAnsi;
        if (n > 0 && ToAnsi(shortPath, shortAnsi)) return shortAnsi;
    }
    return ansi;
}

std::wstring TrimSpaces(const std::wstring& text) {
    size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

void ActivatePreviousInstanceOrContinue() {
    if (!host::PrevInstance()) return;
    // Take the title away from this copy's own hidden window first, so the
    // search by title can only find the copy that was running before.
    std::wstring title = host::Title();
    host::SetTitle(host::CompanyName() + L" : " + host::EXEName());
    host::ActivateByTitle(title);
    host::EndProgram();
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The entry itself exists: searching for it with its own attributes as
    // the filter would find it.
    if (attributes != INVALID_FILE_ATTRIBUTES) return true;
    // Nothing of that exact name (a pattern such as "*.inf" lands here): the
    // first matching entry counts if it is a plain file.
    if (path.empty()) return false;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path.c_str(), &found);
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
    std::string aSection, aKey, aDefault;
    ToAnsi(section, aSection);
    ToAnsi(key, aKey);
    ToAnsi(defaultValue, aDefault);
    std::string aFile = AnsiPath(file);

    // 255 bytes: the file API cuts a longer value to 254 and ends it with NUL.
    char buffer[255] = {};
    DWORD n = GetPrivateProfileStringA(aSection.c_str(), aKey.c_str(), aDefault.c_str(), buffer, sizeof buffer,
                                       aFile.c_str());
    (void)n;  // the text ends at its first NUL whatever the count says
    size_t length = strnlen(buffer, sizeof buffer);
    return TrimSpaces(FromAnsi(buffer, length));
}

std::vector<std::wstring> ReadIniKeyNames(const std::wstring& section, const std::wstring& file) {
    std::string aSection;
    ToAnsi(section, aSection);
    const std::string aFile = AnsiPath(file);
    // The names come NUL-separated, ended by a second NUL; a buffer that was
    // too small is reported by a count of its size less two.
    std::vector<char> buffer(64 * 1024);
    DWORD n = 0;
    for (;;) {
        n = GetPrivateProfileStringA(aSection.c_str(), nullptr, "", buffer.data(), DWORD(buffer.size()), aFile.c_str());
        if (n + 2 < buffer.size() || buffer.size() >= (256u << 20)) break;
        buffer.resize(buffer.size() * 4);
    }
    std::vector<std::wstring> names;
    size_t start = 0;
    const size_t end = std::min<size_t>(n, buffer.size());
    while (start < end) {
        const size_t length = strnlen(buffer.data() + start, end - start);
        if (length > 0) names.push_back(TrimSpaces(FromAnsi(buffer.data() + start, length)));
        start += length + 1;
    }
    return names;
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

}  // namespace mdlCommon
