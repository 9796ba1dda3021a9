// The Windows half of QuotationFile: a file handle read front to back.
#include "QuotationFile.h"

#include <windows.h>

namespace veltrano {

bool QuotationFile::OpenFile(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    file_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

void QuotationFile::CloseFile() { CloseHandle(reinterpret_cast<HANDLE>(file_)); }

bool QuotationFile::ReadFromFile(std::uint8_t* to, std::size_t want, std::size_t& got) {
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(file_), to, static_cast<DWORD>(want), &read, nullptr)) return false;
    got = read;
    return true;
}

}  // namespace veltrano
