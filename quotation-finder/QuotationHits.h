// The hits of one search, held as the raw records they were found in. A hit
// is decoded only when it is shown or copied, so a search that matches most
// of a large file costs a copy of 142 bytes per hit, and clearing costs a few
// frees whatever the count.
#pragma once

#include "QuotationRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace veltrano {

class QuotationHits {
public:
    explicit QuotationHits(CodePage codePage = kAnsiCodePage) : codePage_(codePage) {}

    void Append(const std::uint8_t* record);
    void Clear();
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The raw record of hit `index` (0-based, below size()).
    const std::uint8_t* Record(std::size_t index) const;
    // Hit `index` decoded; false (and `out` untouched) when out of range.
    bool Get(std::size_t index, Quotation& out) const;

private:
    // Records live in chunks that never move, so growing never copies what
    // is already held (a copy of a hundred megabytes would stall the window).
    static constexpr std::size_t kChunkRecords = 4096;
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::size_t count_ = 0;
    CodePage codePage_;
};

}  // namespace veltrano
