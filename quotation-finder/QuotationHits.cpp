/*
 * Keeps the hits of a search as bitmaps and turns a hit's index back into its record. Start sets
 * the file, stamp and code page, Add sets one bit per hit, and Number finds the record number by a
 * binary search over the blocks and a count of bits. Row answers from the hit decoded last, then
 * from the cached spans, and otherwise has ReadAround refill them from the file; Get copies what
 * Row gives. These reads are const yet change the shared cache, so calls on one object must not
 * overlap between threads.
 */
#include "QuotationHits.h"

#include <algorithm>
#include <bit>

namespace veltrano {

void QuotationHits::Start(const std::filesystem::path& path, const FileStamp& stamp, CodePage codePage) {
    Clear();
    path_ = path;
    stamp_ = stamp;
    codePage_ = codePage;
    spans_.clear();
}

// Record 10000 belongs to the block at 8192 as bit 1808, which is bit 16 of word 28. Only the last
// block is looked at, so numbers must not go back, and each may be added once, since count_ grows
// even if the bit is already set.
void QuotationHits::Add(std::uint64_t number) {
    const std::uint64_t first = number - number % kBlockRecords;
    if (blocks_.empty() || blocks_.back().first != first) {
        Block& block = blocks_.emplace_back();
        block.first = first;
        block.before = count_;
    }
    const std::uint64_t within = number - first;
    blocks_.back().bits[within / 64] |= std::uint64_t(1) << (within % 64);
    ++count_;
}

void QuotationHits::Clear() {
    // Index 0 may soon mean another hit, so the decoded one must go. The spans may stay, as they
    // go by record number in the same file; Start drops them.
    decodedIndex_ = SIZE_MAX;
    blocks_.clear();
    blocks_.shrink_to_fit();
    count_ = 0;
}

std::uint64_t QuotationHits::Number(std::size_t index) const {
    if (index >= count_) return 0;
    // The last block whose hits start at or before `index`.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), index,
                                        [](std::size_t i, const Block& b) { return i < b.before; });
    // The first block has `before` 0, so the search never stops at begin() and there is a block to
    // step back to.
    const Block& block = *(after - 1);
    // With hits at records 3, 5 and 70, index 2 skips the two hits of word 0 and finds bit 6 of
    // word 1, record 70.
    std::size_t left = index - block.before;
    for (std::size_t w = 0; w < kWords; ++w) {
        std::uint64_t bits = block.bits[w];
        const std::size_t here = std::size_t(std::popcount(bits));
        if (left >= here) {
            left -= here;
            continue;
        }
        for (; left > 0; --left) bits &= bits - 1;  // drop the lower hits
        return block.first + w * 64 + std::size_t(std::countr_zero(bits));
    }
    return 0;  // not reached: the blocks hold count_ bits
}

bool QuotationHits::ReadAround(std::size_t index) const {
    QuotationFile file;
    FileStamp now;
    if (!file.Open(path_) || !file.Stamp(now) || !(now == stamp_)) return false;
    if (!cache_) cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(kReadRecords * kRecordBytes);
    spans_.clear();
    std::size_t used = 0;
    std::size_t next = index;
    while (next < count_ && spans_.size() < kReadSpans && used < kReadRecords) {
        // From this hit on, as far as the hits that follow lie near.
        const std::uint64_t first = Number(next);
        std::uint64_t last = first;
        for (++next; next < count_; ++next) {
            const std::uint64_t number = Number(next);
            // A gap of 16 still joins the span, 17 ends it. With 1000 records used, the span may
            // reach first + 23 at most.
            if (number - last > kNear || number - first >= kReadRecords - used) break;
            last = number;
        }
        const std::size_t want = std::size_t(last - first + 1);
        std::size_t got = 0;
        // A short or failed read ends the filling but keeps the spans before it; the hit asked for
        // is in the first.
        if (!file.ReadRecordsAt(first, want, cache_.get() + used * kRecordBytes, got) || got != want) break;
        spans_.push_back(Span{first, want, used});
        used += want;
    }
    // Checked again after reading: a writer between the two would leave
    // records of neither content.
    if (spans_.empty() || spans_.front().first != Number(index) || !file.Stamp(now) || !(now == stamp_)) {
        spans_.clear();
        return false;
    }
    return true;
}

QuotationHits::Read QuotationHits::Get(std::size_t index, Quotation& out) const {
    const Quotation* row = nullptr;
    const Read read = Row(index, row);
    if (read == Read::Ok) out = *row;
    return read;
}

QuotationHits::Read QuotationHits::Row(std::size_t index, const Quotation*& row) const {
    if (index >= count_) return Read::OutOfRange;
    if (index == decodedIndex_) {
        row = &decoded_;
        return Read::Ok;
    }
    decodedIndex_ = SIZE_MAX;
    const std::uint64_t number = Number(index);
    auto cached = [&]() -> const std::uint8_t* {
        const auto after = std::upper_bound(spans_.begin(), spans_.end(), number,
                                            [](std::uint64_t n, const Span& span) { return n < span.first; });
        if (after == spans_.begin()) return nullptr;
        const Span& span = *(after - 1);
        // The number may lie in the gap behind the span. Otherwise, for a span from record 500 at
        // place 40, record 503 is at place 43.
        if (number - span.first >= span.count) return nullptr;
        return cache_.get() + (span.at + (number - span.first)) * kRecordBytes;
    };
    const std::uint8_t* record = cached();
    if (!record) {
        if (!ReadAround(index)) return Read::Gone;
        // Not null now, since ReadAround succeeds only when its first span starts at this hit.
        record = cached();
    }
    // Every hit decoded when it was found; a record that no longer does
    // cannot be the one found.
    if (!DecodeRecord(record, codePage_, decoded_)) return Read::Gone;
    decodedIndex_ = index;
    row = &decoded_;
    return Read::Ok;
}

}  // namespace veltrano
