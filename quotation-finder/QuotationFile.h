// Reads a quotation file as a stream of whole records, a block at a time, so
// that a file of any size is never held in memory at once.
//
// Portable; the platform half opens and reads the file: QuotationFile_win.cpp
// (CreateFileW, ReadFile) or QuotationFile_posix.cpp (open, read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace veltrano {

// What tells one state of a file from another: which file it is (its volume
// and number there, so a file put in its place differs) and its size and
// times. Writing changes the last write time and the change time; a program
// may set the first back, the system sets the second itself.
struct FileStamp {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t lastWrite = 0;
    std::int64_t change = 0;
    bool operator==(const FileStamp&) const = default;
};

class QuotationFile {
public:
    // Records per block: about half a megabyte, large enough that reading
    // costs little per record, small enough to stay in the CPU caches.
    static constexpr std::size_t kBlockRecords = 4096;

    QuotationFile() = default;
    ~QuotationFile();
    QuotationFile(const QuotationFile&) = delete;
    QuotationFile& operator=(const QuotationFile&) = delete;

    // False when the file cannot be opened for reading (missing, a folder,
    // no access).
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return file_ != kNoFile; }

    // Reads the next block of whole records. Returns how many records
    // `records` points at; 0 at the end of the file or after a read error.
    // A trailing piece shorter than one record is not a record: it is
    // passed over and counted in TrailingBytes().
    std::size_t ReadBlock(const std::uint8_t*& records);

    // Reads `count` records from record `first` on (counted from 0) into
    // `to` and gives how many whole records were there; false on a read
    // error. For a file read this way only: ReadBlock may not go on after it.
    bool ReadRecordsAt(std::uint64_t first, std::size_t count, std::uint8_t* to, std::size_t& got);

    // The open file's stamp; false when the system cannot tell it.
    bool Stamp(FileStamp& stamp) const;

    std::uint64_t TrailingBytes() const { return trailingBytes_; }
    bool ReadFailed() const { return readFailed_; }

private:
    // The platform's file: a HANDLE on Windows, a descriptor elsewhere. Both
    // use -1 for none.
    static constexpr std::intptr_t kNoFile = -1;

    bool OpenFile(const std::filesystem::path& path);
    void CloseFile();
    // Reads up to `want` bytes; false on a read error, `got` 0 at the end.
    bool ReadFromFile(std::uint8_t* to, std::size_t want, std::size_t& got);
    // The same from byte `offset` on, leaving the stream where it stands.
    bool ReadFromFileAt(std::uint64_t offset, std::uint8_t* to, std::size_t want, std::size_t& got);

    std::intptr_t file_ = kNoFile;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t trailingBytes_ = 0;
    bool atEnd_ = false;
    bool readFailed_ = false;
};

}  // namespace veltrano
