#include "QuotationHits.h"

#include <algorithm>
#include <bit>

namespace veltrano {

void QuotationHits::Start(const std::filesystem::path& path, const FileStamp& stamp) {
    Clear();
    path_ = path;
    stamp_ = stamp;
    cacheCount_ = 0;
}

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
    blocks_.clear();
    blocks_.shrink_to_fit();
    count_ = 0;
}

std::uint64_t QuotationHits::Number(std::size_t index) const {
    if (index >= count_) return 0;
    // The last block whose hits start at or before `index`.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), index,
                                        [](std::size_t i, const Block& b) { return i < b.before; });
    const Block& block = *(after - 1);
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
    // From this hit's record on, as far as the hits that follow stay within
    // one read.
    const std::uint64_t first = Number(index);
    std::uint64_t last = first;
    for (std::size_t next = index + 1; next < count_ && next - index < kReadRecords; ++next) {
        const std::uint64_t number = Number(next);
        if (number - first >= kReadRecords) break;
        last = number;
    }
    QuotationFile file;
    FileStamp now;
    if (!file.Open(path_) || !file.Stamp(now) || !(now == stamp_)) return false;
    if (!cache_) cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(kReadRecords * kRecordBytes);
    cacheCount_ = 0;
    std::size_t got = 0;
    // Checked again after reading: a writer between the two would leave
    // records of neither content.
    if (!file.ReadRecordsAt(first, std::size_t(last - first + 1), cache_.get(), got) || got != last - first + 1 ||
        !file.Stamp(now) || !(now == stamp_))
        return false;
    cacheFirst_ = first;
    cacheCount_ = got;
    return true;
}

QuotationHits::Read QuotationHits::Get(std::size_t index, Quotation& out) const {
    if (index >= count_) return Read::OutOfRange;
    const std::uint64_t number = Number(index);
    if (number < cacheFirst_ || number - cacheFirst_ >= cacheCount_) {
        if (!ReadAround(index)) return Read::Gone;
    }
    // Every hit decoded when it was found; a record that no longer does
    // cannot be the one found.
    const std::uint8_t* record = cache_.get() + (number - cacheFirst_) * kRecordBytes;
    return DecodeRecord(record, codePage_, out) ? Read::Ok : Read::Gone;
}

}  // namespace veltrano
