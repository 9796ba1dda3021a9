// Turns a search text into the bytes it must have in a record, when that is
// exact: it lets a search look for a text in the raw ANSI bytes and decode
// only the records that contain those bytes.
//
// The shortcut holds only when every character of the text can come out of
// the decoder from one byte sequence alone, its own encoding. Characters that
// the decoder also produces from other bytes (the replacement character for
// invalid bytes, many-to-one mappings) and code pages with sequences longer
// than two bytes would make a byte search miss records, so for those the
// search decodes every record instead.
#pragma once

#include "CodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

class AnsiPattern {
public:
    explicit AnsiPattern(CodePage codePage);

    // True when `text` is non-empty and `bytes` receives the exact byte form
    // that every decoded occurrence of it comes from.
    bool Encode(std::wstring_view text, std::string& bytes) const;

    // When the bytes [begin, end) are plain decoder steps ending exactly at
    // `end` (a byte that is one character by itself; a lead byte and a byte
    // it pairs with into one character), gives in `chars` how many characters
    // they decode to. False when a step is not plain or runs past `end`: only
    // decoding can tell then. Lets a search place bytes it found among the
    // characters of a field without decoding it.
    bool CountPlainSteps(const std::uint8_t* begin, const std::uint8_t* end, std::size_t& chars) const {
        std::size_t n = 0;
        const std::uint8_t* p = begin;
        while (p < end) {
            const std::uint8_t kind = stepKind_[*p];
            if (kind == kSingleStep) {
                ++p;
            } else if (kind == kLeadStep && end - p >= 2 && PairIsPlain(p[0], p[1])) {
                p += 2;
            } else {
                return false;
            }
            ++n;
        }
        chars = n;
        return true;
    }

private:
    enum : std::uint8_t { kNeverProduced = 0, kClean = 1, kAmbiguous = 2 };
    enum : std::uint8_t { kOtherStep = 0, kSingleStep = 1, kLeadStep = 2 };
    bool PairIsPlain(std::uint8_t lead, std::uint8_t trail) const {
        const unsigned code = unsigned(lead) << 8 | trail;
        return (plainPairs_[code / 64] >> (code % 64)) & 1;
    }
    // The tables cover the 65536 values of a UTF-16 unit. Where wchar_t holds
    // code points, those beyond them are never clean.
    static bool InTable(wchar_t c);
    void Survey();
    // Gives how many characters the sequence decodes to on its own.
    int Note(const std::uint8_t* sequence, int length);
    void MarkAmbiguous(wchar_t c);

    CodePage codePage_;
    std::vector<std::uint8_t> state_;      // per UTF-16 unit
    std::vector<std::uint16_t> sequence_;  // its bytes: high byte first when two
    std::vector<std::uint8_t> sequenceLength_;
    std::array<std::uint8_t, 256> stepKind_{};      // per byte
    std::array<std::uint64_t, 1024> plainPairs_{};  // a bit per lead and trail byte
};

// One surveyed table per code page, built on first use (a few milliseconds).
const AnsiPattern& AnsiPatternFor(CodePage codePage);

}  // namespace veltrano
