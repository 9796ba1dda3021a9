#include "QuotationFile.h"

#include "QuotationRecord.h"

namespace veltrano {

QuotationFile::~QuotationFile() { Close(); }

bool QuotationFile::Open(const std::filesystem::path& path) {
    Close();
    if (!OpenFile(path)) return false;
    trailingBytes_ = 0;
    atEnd_ = false;
    readFailed_ = false;
    return true;
}

void QuotationFile::Close() {
    if (file_ != kNoFile) CloseFile();
    file_ = kNoFile;
}

std::size_t QuotationFile::ReadBlock(const std::uint8_t*& records) {
    if (file_ == kNoFile || atEnd_) return 0;
    // Made on the first block only: a file opened to read a few records at a
    // place (the hits shown, copied) never needs it, and fresh memory is
    // slow to touch.
    if (buffer_.empty()) buffer_.resize(kBlockRecords * kRecordBytes);

    // A read may return less than asked for before the end (pipes, network
    // files): keep reading until the block is full or the file ends.
    std::size_t filled = 0;
    while (filled < buffer_.size()) {
        std::size_t got = 0;
        if (!ReadFromFile(buffer_.data() + filled, buffer_.size() - filled, got)) {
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
    if (atEnd_) trailingBytes_ = filled % kRecordBytes;
    records = buffer_.data();
    return whole;
}

bool QuotationFile::ReadRecordsAt(std::uint64_t first, std::size_t count, std::uint8_t* to, std::size_t& got) {
    got = 0;
    if (file_ == kNoFile) return false;
    const std::size_t want = count * kRecordBytes;
    std::size_t filled = 0;
    while (filled < want) {
        std::size_t part = 0;
        if (!ReadFromFileAt(first * kRecordBytes + filled, to + filled, want - filled, part)) return false;
        if (part == 0) break;
        filled += part;
    }
    got = filled / kRecordBytes;
    return true;
}

}  // namespace veltrano
