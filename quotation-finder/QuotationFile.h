// Reads a quotation file as a stream of whole records, a block at a time, so
// that a file of any size is never held in memory at once.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrano {

class QuotationFile {
public:
    // Records per block: about half a megabyte, large enough that reading
    // costs little per record, small enough to stay in the CPU caches.
    static constexpr std::size_t kBlockRecords = 4096;

    QuotationFile() = default;
    ~QuotationFile();
    QuotationFile(const QuotationFile&) = delete;
    QuotationFile& operator=(const QuotationFile&) = delete;

    bool Open(const std::wstring& path);
    void Close();
    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }

    // Reads the next block of whole records. Returns how many records
    // `records` points at; 0 at the end of the file or after a read error.
    // A trailing piece shorter than one record is not a record: it is
    // passed over and counted in TrailingBytes().
    std::size_t ReadBlock(const std::uint8_t*& records);

    std::uint64_t TrailingBytes() const { return trailingBytes_; }
    bool ReadFailed() const { return readFailed_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t trailingBytes_ = 0;
    bool atEnd_ = false;
    bool readFailed_ = false;
};

}  // namespace veltrano
