#include "QuotationFile.h"

#include "QuotationRecord.h"

namespace veltrano {

QuotationFile::~QuotationFile() { Close(); }

bool QuotationFile::Open(const std::wstring& path)
{
    Close();
    file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
        return false;
    buffer_.resize(kBlockRecords * kRecordBytes);
    trailingBytes_ = 0;
    atEnd_ = false;
    readFailed_ = false;
    return true;
}

void QuotationFile::Close()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

std::size_t QuotationFile::ReadBlock(const std::uint8_t*& records)
{
    if (file_ == INVALID_HANDLE_VALUE || atEnd_)
        return 0;

    // ReadFile may return less than asked for before the end (pipes, network
    // files): keep reading until the block is full or the file ends.
    std::size_t filled = 0;
    while (filled < buffer_.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(buffer_.size() - filled);
        if (!ReadFile(file_, buffer_.data() + filled, want, &got, nullptr)) {
            readFailed_ = true;
            atEnd_ = true;
            break;
        }
        if (got == 0) {
            atEnd_ = true;
            break;
        }
        filled += got;
    }

    const std::size_t whole = filled / kRecordBytes;
    if (atEnd_)
        trailingBytes_ = filled % kRecordBytes;
    records = buffer_.data();
    return whole;
}

}  // namespace veltrano
