// The Windows half of QuotationFile: a file handle read front to back.
#include "QuotationFile.h"

#include <windows.h>

namespace veltrano {

bool QuotationFile::OpenFile(const std::filesystem::path& path) {
    // Others may write to the file while it is open here, so its content can change between two
    // reads. A folder is refused, since opening one takes FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    file_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

void QuotationFile::CloseFile() { CloseHandle(reinterpret_cast<HANDLE>(file_)); }

bool QuotationFile::ReadFromFile(std::uint8_t* to, std::size_t want, std::size_t& got) {
    DWORD read = 0;
    // At the end of a file this succeeds with 0 bytes. The cast loses nothing, as ReadBlock asks
    // for at most 4096 * 142 = 581632 bytes.
    if (!ReadFile(reinterpret_cast<HANDLE>(file_), to, static_cast<DWORD>(want), &read, nullptr)) return false;
    got = read;
    return true;
}

bool QuotationFile::ReadFromFileAt(std::uint64_t offset, std::uint8_t* to, std::size_t want, std::size_t& got) {
    // A synchronous handle reads at the offset given and moves its position
    // there; the callers of this never read the stream afterwards.
    OVERLAPPED at{};
    // The offset is split into halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(file_), to, static_cast<DWORD>(want), &read, &at)) {
        got = 0;
        // With an OVERLAPPED, a read that starts at the end fails with this code instead of giving
        // 0 bytes. Reporting it as success with `got` 0 lets ReadRecordsAt stop there without an
        // error.
        return GetLastError() == ERROR_HANDLE_EOF;
    }
    got = read;
    return true;
}

bool QuotationFile::Stamp(FileStamp& stamp) const {
    const HANDLE file = reinterpret_cast<HANDLE>(file_);
    BY_HANDLE_FILE_INFORMATION info{};
    // Needed beside the other structure, which has no change time.
    FILE_BASIC_INFO times{};
    if (file_ == kNoFile || !GetFileInformationByHandle(file, &info) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        return false;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.index = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    stamp.size = std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    stamp.lastWrite = times.LastWriteTime.QuadPart;
    stamp.change = times.ChangeTime.QuadPart;
    return true;
}

}  // namespace veltrano
