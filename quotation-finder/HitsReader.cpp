#include "HitsReader.h"

namespace veltrano {

const std::uint8_t* HitsReader::Cached(std::uint64_t number) const {
    if (!chunk_ || number < chunkFirst_ || number - chunkFirst_ >= chunkCount_) return nullptr;
    return chunk_.get() + (number - chunkFirst_) * kRecordBytes;
}

bool HitsReader::ReadChunkAt(std::uint64_t number) {
    FileStamp now;
    if (!opened_) {
        opened_ = true;
        gone_ = !file_.Open(hits_.Path()) || !file_.Stamp(now) || !(now == hits_.Stamp());
        if (gone_) return false;
    }
    if (!chunk_) chunk_ = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkRecords * kRecordBytes);
    chunkCount_ = 0;
    std::size_t got = 0;
    if (!file_.ReadRecordsAt(number, kChunkRecords, chunk_.get(), got) || got == 0) return false;
    // Checked after reading too: a writer meanwhile leaves records of
    // neither content.
    gone_ = !file_.Stamp(now) || !(now == hits_.Stamp());
    if (gone_) return false;
    chunkFirst_ = number;
    chunkCount_ = got;
    return true;
}

QuotationHits::Read HitsReader::Row(std::size_t index, const Quotation*& row) {
    if (index >= hits_.size()) return QuotationHits::Read::OutOfRange;
    if (gone_) return QuotationHits::Read::Gone;
    const std::uint64_t number = hits_.Number(index);
    const std::uint8_t* record = Cached(number);
    if (!record) {
        // No record there is Gone for this hit only; a changed file for
        // every hit from now on.
        if (!ReadChunkAt(number)) return QuotationHits::Read::Gone;
        record = Cached(number);
    }
    // Every hit decoded when it was found; one that no longer does cannot
    // be the one found.
    if (!DecodeRecord(record, hits_.Encoding(), decoded_)) return QuotationHits::Read::Gone;
    row = &decoded_;
    return QuotationHits::Read::Ok;
}

}  // namespace veltrano
