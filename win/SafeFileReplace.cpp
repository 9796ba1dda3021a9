#include "SafeFileReplace.h"

#include "Handles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>

namespace win {

namespace {

std::optional<uint64_t>& FullDiskAfter() {
    static std::optional<uint64_t> bytes;
    return bytes;
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD got = GetFullPathNameW(path.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
    if (got == 0 || got >= buffer.size()) return {};
    return std::wstring(buffer.data(), got);
}

constexpr std::wstring_view kTemporaryPrefix = L"unfinished-save-";
constexpr std::wstring_view kTemporarySuffix = L".tmp";
constexpr size_t kTemporaryDigits = 8;

// With the trailing separator.
std::wstring FolderOf(const std::wstring& fullPath) {
    const size_t slash = fullPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".\\") : fullPath.substr(0, slash + 1);
}

// Leftovers of writers that were killed. A temporary that its writer still
// holds open refuses to be deleted (it is opened without sharing).
void RemoveUnfinishedSaves(const std::wstring& folder) {
    const std::wstring pattern = folder + std::wstring(kTemporaryPrefix) + L"*" + std::wstring(kTemporarySuffix);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // The pattern also matches short names and longer names: only our
        // own exact form goes, and never a folder or a file someone protected.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) continue;
        if (IsUnfinishedSaveName(found.cFileName)) DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Creates a new temporary in `folder`, open for writing and for the final
// rename, shared with nobody.
HANDLE CreateTemporary(const std::wstring& folder, std::wstring& path) {
    static std::atomic<uint32_t> made{0};
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    uint32_t number = (GetCurrentProcessId() * 2654435761u) ^ uint32_t(now.QuadPart) ^ (made++ * 40503u);
    for (int attempt = 0; attempt < 64; ++attempt, number = number * 1664525u + 1013904223u) {
        wchar_t digits[kTemporaryDigits + 1];
        std::swprintf(digits, kTemporaryDigits + 1, L"%08X", number);
        path = folder + std::wstring(kTemporaryPrefix) + digits + std::wstring(kTemporarySuffix);
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Renames the open temporary over the target. Done through the handle, so
// that the temporary is never closed under its own name, where the clean-up
// of another writer could take it for a leftover. (MoveFileEx does the same
// rename, through a handle it opens itself.)
bool RenameOverTarget(HANDLE file, const std::wstring& target) {
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(nameBytes);
    std::memcpy(rename->FileName, target.data(), nameBytes);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(buffer.size()));
}

}  // namespace

void SimulateFullDiskAfter(std::optional<uint64_t> bytes) { FullDiskAfter() = bytes; }

bool WriteAll(HANDLE file, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::optional<uint64_t>& room = FullDiskAfter();
    while (size > 0) {
        DWORD chunk = DWORD(size > (1u << 30) ? (1u << 30) : size);
        if (room) {
            if (*room == 0) {
                SetLastError(ERROR_DISK_FULL);
                return false;
            }
            chunk = DWORD(std::min<uint64_t>(chunk, *room));
        }
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        if (room) *room -= written;
        bytes += written;
        size -= written;
    }
    return true;
}

bool IsUnfinishedSaveName(std::wstring_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size()) return false;
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
    if (name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) return false;
    const std::wstring_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return std::iswxdigit(c) != 0; });
}

std::wstring SystemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n') c = L' ';
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text.empty() ? L"error " + std::to_wstring(error) : text;
}

std::wstring WhyNotWritten(DWORD error) {
    // Said in our own words: not every system has a text for this code.
    if (error == ERROR_FILE_READ_ONLY) return L"the file is read-only; it was left as it was";
    return SystemErrorText(error);
}

bool ReplaceFileSafely(const std::wstring& target, const std::function<bool(HANDLE file)>& writeContent,
                       ReadOnlyTarget readOnly) {
    const std::wstring fullTarget = FullPath(target);
    if (fullTarget.empty()) return false;
    const DWORD oldAttributes = GetFileAttributesW(fullTarget.c_str());
    const bool readOnlyFile = oldAttributes != INVALID_FILE_ATTRIBUTES && !(oldAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                              (oldAttributes & FILE_ATTRIBUTE_READONLY);
    if (readOnlyFile && readOnly == ReadOnlyTarget::Refuse) {
        SetLastError(ERROR_FILE_READ_ONLY);
        return false;
    }
    // Same folder, so that the final step is a rename on one volume.
    const std::wstring folder = FolderOf(fullTarget);
    RemoveUnfinishedSaves(folder);
    std::wstring temporary;
    win::KernelHandle file(CreateTemporary(folder, temporary));
    if (!file) return false;

    auto giveUp = [&](DWORD error) {
        // Closed first: the temporary is shared with nobody, not even its deletion.
        file.Reset();
        DeleteFileW(temporary.c_str());
        SetLastError(error ? error : DWORD(ERROR_WRITE_FAULT));
        return false;
    };
    SetLastError(ERROR_SUCCESS);
    if (!writeContent(file.Get())) return giveUp(GetLastError());
    if (!FlushFileBuffers(file.Get())) return giveUp(GetLastError());
    // A read-only target is replaced only when asked to (and keeps its
    // attribute when the rename fails after all).
    if (readOnlyFile) SetFileAttributesW(fullTarget.c_str(), oldAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (!RenameOverTarget(file.Get(), fullTarget)) {
        const DWORD error = GetLastError();
        if (readOnlyFile) SetFileAttributesW(fullTarget.c_str(), oldAttributes);
        return giveUp(error);
    }
    return true;
}

}  // namespace win
