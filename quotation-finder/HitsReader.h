// Reads the hits of a search one after another, as copying many rows does:
// through one opening of the file, in chunks of consecutive records, instead
// of opening the file for every few hundred hits as the list's reads do
// (an opening costs milliseconds under load, and a million rows need a
// thousand of them). The file stays open as long as the reader lives, so a
// reader lives for one copy only. Like the list's reads, it checks after each
// chunk that the file is still the one searched.
#pragma once

#include "QuotationFile.h"
#include "QuotationHits.h"
#include "QuotationRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace veltrano {

class HitsReader {
public:
    explicit HitsReader(const QuotationHits& hits) : hits_(hits) {}
    HitsReader(const HitsReader&) = delete;
    HitsReader& operator=(const HitsReader&) = delete;

    // Hit `index` decoded; `row` points at it until the next call. Any order
    // works, increasing order reads each chunk once. Gone when the record
    // cannot be read, and for every hit once the file has changed.
    QuotationHits::Read Row(std::size_t index, const Quotation*& row);

private:
    static constexpr std::size_t kChunkRecords = 4096;

    bool ReadChunkAt(std::uint64_t number);
    const std::uint8_t* Cached(std::uint64_t number) const;

    const QuotationHits& hits_;
    QuotationFile file_;
    bool opened_ = false;
    bool gone_ = false;
    std::unique_ptr<std::uint8_t[]> chunk_;
    std::uint64_t chunkFirst_ = 0;
    std::size_t chunkCount_ = 0;
    Quotation decoded_;
};

}  // namespace veltrano
