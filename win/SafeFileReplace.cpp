#include "SafeFileReplace.h"

#include <algorithm>
#include <vector>

namespace files {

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

std::wstring FolderOf(const std::wstring& fullPath) {
    const size_t slash = fullPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : fullPath.substr(0, slash + 1);
}

bool WriteTemporary(const std::wstring& temp, const std::function<bool(HANDLE file)>& writeContent) {
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = writeContent(file);
    written = FlushFileBuffers(file) && written;
    return CloseHandle(file) && written;
}

}  // namespace

void SimulateFullDiskAfter(std::optional<uint64_t> bytes) { FullDiskAfter() = bytes; }

bool WriteAll(HANDLE file, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::optional<uint64_t>& room = FullDiskAfter();
    while (size > 0) {
        DWORD chunk = DWORD(size > (1u << 30) ? (1u << 30) : size);
        if (room) {
            if (*room == 0) return false;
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

bool ReplaceFileSafely(const std::wstring& target, const std::function<bool(HANDLE file)>& writeContent) {
    const std::wstring fullTarget = FullPath(target);
    if (fullTarget.empty()) return false;
    wchar_t temp[MAX_PATH + 1] = {};
    // Same folder, so that the final step is a rename on one volume.
    if (!GetTempFileNameW(FolderOf(fullTarget).c_str(), L"new", 0, temp)) return false;
    if (!WriteTemporary(temp, writeContent)) {
        DeleteFileW(temp);
        return false;
    }
    const DWORD oldAttributes = GetFileAttributesW(fullTarget.c_str());
    const bool existed = oldAttributes != INVALID_FILE_ATTRIBUTES;
    if (existed) SetFileAttributesW(fullTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(temp, fullTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (existed) SetFileAttributesW(fullTarget.c_str(), oldAttributes);
        DeleteFileW(temp);
        return false;
    }
    return true;
}

}  // namespace files
