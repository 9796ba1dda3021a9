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

private:
    enum : std::uint8_t { kNeverProduced = 0, kClean = 1, kAmbiguous = 2 };
    // The tables cover the 65536 values of a UTF-16 unit. Where wchar_t holds
    // code points, those beyond them are never clean.
    static bool InTable(wchar_t c);
    void Survey();
    void Note(const std::uint8_t* sequence, int length);
    void MarkAmbiguous(wchar_t c);

    CodePage codePage_;
    std::vector<std::uint8_t> state_;      // per UTF-16 unit
    std::vector<std::uint16_t> sequence_;  // its bytes: high byte first when two
    std::vector<std::uint8_t> sequenceLength_;
};

// One surveyed table per code page, built on first use (a few milliseconds).
const AnsiPattern& AnsiPatternFor(CodePage codePage);

}  // namespace veltrano
