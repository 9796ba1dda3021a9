#include "QuotationHits.h"

#include <cstring>

namespace veltrano {

void QuotationHits::Append(const std::uint8_t* record) {
    const std::size_t within = count_ % kChunkRecords;
    if (within == 0 && count_ / kChunkRecords == chunks_.size())
        chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkRecords * kRecordBytes));
    std::memcpy(chunks_[count_ / kChunkRecords].get() + within * kRecordBytes, record, kRecordBytes);
    ++count_;
}

void QuotationHits::Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    count_ = 0;
}

const std::uint8_t* QuotationHits::Record(std::size_t index) const {
    if (index >= count_) return nullptr;
    return chunks_[index / kChunkRecords].get() + (index % kChunkRecords) * kRecordBytes;
}

bool QuotationHits::Get(std::size_t index, Quotation& out) const {
    const std::uint8_t* record = Record(index);
    return record && DecodeRecord(record, codePage_, out);
}

}  // namespace veltrano
