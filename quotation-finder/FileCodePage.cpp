#include "FileCodePage.h"

#include "QuotationRecord.h"

#include <memory>

namespace veltrano {

namespace {

// Fewer two-byte characters than this tell nothing either way: a lone
// Cyrillic word of two letters is as good a Hanzi as any.
constexpr std::uint64_t kMinPairs = 8;

struct PairCounts {
    std::uint64_t pairs = 0;      // two-byte characters
    std::uint64_t gb2312 = 0;     // of them in GB2312: first byte 0xA1-0xF7, second 0xA1-0xFE
    std::uint64_t hanzi = 0;      // of those the Hanzi rows, first byte 0xB0-0xF7
    std::uint64_t common = 0;     // of the Hanzi the first level, first byte 0xB0-0xD7
    std::uint64_t lowTrail = 0;   // Hanzi with a second byte 0xA1-0xBF
    std::uint64_t highTrail = 0;  // Hanzi with a second byte 0xE0-0xFE
};

bool GbkLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }
bool GbkTrail(std::uint8_t b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Walks the first `length` characters of a field as GBK; false when a byte
// starts no GBK character or a character is cut off by the field's end. 0x80
// is one character by itself in Windows' GBK (the euro sign).
bool CountField(const std::uint8_t* field, std::size_t bytes, std::int32_t length, PairCounts& counts) {
    if (length < 0) return true;  // a damaged record is passed over by every reader; it proves nothing
    std::size_t at = 0;
    for (std::int32_t chars = 0; chars < length && at < bytes; ++chars) {
        const std::uint8_t lead = field[at];
        if (lead < 0x80 || lead == 0x80) {
            ++at;
            continue;
        }
        if (!GbkLead(lead) || at + 1 >= bytes || !GbkTrail(field[at + 1])) return false;
        const std::uint8_t trail = field[at + 1];
        at += 2;
        ++counts.pairs;
        if (lead < 0xA1 || lead > 0xF7 || trail < 0xA1) continue;
        ++counts.gb2312;
        if (lead < 0xB0) continue;
        ++counts.hanzi;
        if (lead <= 0xD7) ++counts.common;
        if (trail <= 0xBF) ++counts.lowTrail;
        if (trail >= 0xE0) ++counts.highTrail;
    }
    return true;
}

}  // namespace

bool IsEastAsianDoubleByte(CodePage codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool LooksLikeGbk(const std::uint8_t* records, std::size_t count) {
    PairCounts c;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* r = records + i * kRecordBytes;
        if (!CountField(r + kNameOffset, kNameBytes, ReadLength(r, kNameLengthOffset), c) ||
            !CountField(r + kTextOffset, kTextBytes, ReadLength(r, kTextLengthOffset), c))
            return false;
    }
    // Shares as whole-number comparisons: a * d >= b * n means a / b >= n / d.
    auto atLeast = [](std::uint64_t part, std::uint64_t whole, std::uint64_t n, std::uint64_t d) {
        return part * d >= whole * n;
    };
    return c.pairs >= kMinPairs && atLeast(c.gb2312, c.pairs, 19, 20)  // 95 % in GB2312
           && atLeast(c.hanzi, c.pairs, 1, 2)                          // half of them Hanzi, not punctuation
           && atLeast(c.common, c.hanzi, 4, 5)                         // 80 % of those of the first level
           && atLeast(c.lowTrail, c.hanzi, 1, 10)                      // second bytes spread: about a third
           && atLeast(c.highTrail, c.hanzi, 1, 10);                    // each of these bands in real text
}

CodePage CodePageForRecords(CodePage system, const std::uint8_t* records, std::size_t count) {
    if (IsEastAsianDoubleByte(system)) return kAnsiCodePage;
    return LooksLikeGbk(records, count) ? kGbkCodePage : kAnsiCodePage;
}

CodePage CodePageForFile(CodePage system, const std::filesystem::path& path) {
    if (IsEastAsianDoubleByte(system)) return kAnsiCodePage;
    QuotationFile file;
    if (!file.Open(path)) return kAnsiCodePage;
    auto sample = std::make_unique_for_overwrite<std::uint8_t[]>(kCodePageSampleRecords * kRecordBytes);
    std::size_t got = 0;
    if (!file.ReadRecordsAt(0, kCodePageSampleRecords, sample.get(), got)) return kAnsiCodePage;
    return CodePageForRecords(system, sample.get(), got);
}

}  // namespace veltrano
