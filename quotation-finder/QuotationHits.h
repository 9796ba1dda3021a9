// The hits of one search, held as the numbers of their records in the file:
// a bit for every record read, so that even a search that matches a million
// records keeps a few hundred kilobytes, and clearing costs a few frees. A
// hit is read back from the file and decoded only when it is shown, tipped,
// opened or copied.
//
// The file is opened for each read and closed again, so that the window
// never keeps other programs from writing, renaming or deleting it. A read
// first checks that the file is still the one searched (same file, size and
// times); if it is gone or has changed, the hits can no longer be shown and
// Get() says so, instead of showing a record of another content. The records
// read last stay at hand, so the rows on screen keep their texts meanwhile,
// and the hit decoded last is kept as it is, since a list asks for its row
// column by column.
#pragma once

#include "QuotationFile.h"
#include "QuotationRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace veltrano {

class QuotationHits {
public:
    QuotationHits() = default;

    // Starts over for the hits of a search through the file at `path`, which
    // looked like `stamp` when the search opened it and is read in
    // `codePage`.
    void Start(const std::filesystem::path& path, const FileStamp& stamp, CodePage codePage = kAnsiCodePage);
    // Adds the record `number` (counted from 0); numbers come in increasing
    // order, as the file is read.
    void Add(std::uint64_t number);
    // Forgets the hits, not the file: a search still running adds its later
    // hits from 0 again.
    void Clear();
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The record number of hit `index` (below size()).
    std::uint64_t Number(std::size_t index) const;

    enum class Read {
        Ok,
        Gone,        // the file is missing, unreadable, or not the content searched
        OutOfRange,  // no such hit
    };
    // Hit `index` read back and decoded.
    Read Get(std::size_t index, Quotation& out) const;
    // The same without a copy: `row` points at the decoded hit until another
    // hit is asked for or the hits change.
    Read Row(std::size_t index, const Quotation*& row) const;
    CodePage Encoding() const { return codePage_; }
    // The file searched, and what it looked like then.
    const std::filesystem::path& Path() const { return path_; }
    const FileStamp& Stamp() const { return stamp_; }

private:
    // The bits of 4096 consecutive records, the first at `first`; only blocks
    // that hold a hit are kept.
    static constexpr std::size_t kBlockRecords = 4096;
    static constexpr std::size_t kWords = kBlockRecords / 64;
    struct Block {
        std::uint64_t first = 0;
        std::size_t before = 0;  // hits in the blocks before this one
        std::uint64_t bits[kWords] = {};
    };
    // Read back at once: the hits that follow the one asked for are most
    // often asked for next (a screen of rows, a copy, the type-ahead). Hits
    // close together are read in one piece with the records between them,
    // hits far apart each on its own, all through one opening of the file.
    static constexpr std::size_t kReadRecords = 1024;
    static constexpr std::size_t kReadSpans = 64;
    static constexpr std::uint64_t kNear = 16;  // records apart that still share a read
    struct Span {
        std::uint64_t first = 0;  // records [first, first + count) of the file
        std::size_t count = 0;
        std::size_t at = 0;  // where they start in cache_, in records
    };

    bool ReadAround(std::size_t index) const;

    CodePage codePage_ = kAnsiCodePage;
    std::filesystem::path path_;
    FileStamp stamp_{};
    std::vector<Block> blocks_;
    std::size_t count_ = 0;

    // The records of spans_ (in file order) as read from the file while it
    // was still the one searched.
    mutable std::unique_ptr<std::uint8_t[]> cache_;
    mutable std::vector<Span> spans_;
    // The hit decoded last, SIZE_MAX when none.
    mutable std::size_t decodedIndex_ = SIZE_MAX;
    mutable Quotation decoded_;
};

}  // namespace veltrano
