#include "AnsiPattern.h"

#include <cwchar>
#include <map>
#include <memory>
#include <mutex>

namespace veltrano {

AnsiPattern::AnsiPattern(CodePage codePage)
    : codePage_(codePage), state_(65536, kNeverProduced), sequence_(65536, 0), sequenceLength_(65536, 0) {
    Survey();
}

bool AnsiPattern::InTable(wchar_t c) {
#if WCHAR_MAX > 0xFFFF
    return static_cast<std::uint32_t>(c) <= 0xFFFF;
#else
    static_cast<void>(c);
    return true;
#endif
}

void AnsiPattern::MarkAmbiguous(wchar_t c) {
    if (InTable(c)) state_[static_cast<std::uint16_t>(c)] = kAmbiguous;
}

// Decodes one decoder step (a single byte, or a lead byte with one following
// byte) on its own and records, for each character it yields, whether the
// character lines up with exactly its own byte(s) of the step.
int AnsiPattern::Note(const std::uint8_t* sequence, int length) {
    wchar_t out[4];
    const int count = static_cast<int>(DecodeText(codePage_, sequence, static_cast<std::size_t>(length), out, 4));
    if (count <= 0) return 0;

    auto accept = [this](wchar_t c, const std::uint8_t* bytes, int n) {
        if (!InTable(c)) return;
        const auto u = static_cast<std::uint16_t>(c);
        const std::uint16_t code = n == 1 ? bytes[0] : std::uint16_t(bytes[0] << 8 | bytes[1]);
        if (state_[u] == kNeverProduced) {
            state_[u] = kClean;
            sequence_[u] = code;
            sequenceLength_[u] = static_cast<std::uint8_t>(n);
        } else if (state_[u] == kClean && (sequence_[u] != code || sequenceLength_[u] != n)) {
            state_[u] = kAmbiguous;  // two byte forms decode to it
        }
    };

    if (count == 1) {
        accept(out[0], sequence, length);
    } else if (count == length) {
        // A lead byte with a byte it cannot pair with: one character per byte.
        for (int i = 0; i < count; ++i) accept(out[i], sequence + i, 1);
    } else {
        for (int i = 0; i < count; ++i) MarkAmbiguous(out[i]);
    }
    return count;
}

void AnsiPattern::Survey() {
    CodePageInfo info;
    if (!QueryCodePage(codePage_, info) || info.maxCharSize > 2)
        return;  // nothing is clean: every search decodes every record

    // A decoder of at most two bytes a character goes step by step: a lead
    // byte takes the byte after it, any other byte stands alone. A step that
    // decodes to one character on its own does so anywhere.
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t single[1] = {static_cast<std::uint8_t>(b)};
        const int alone = Note(single, 1);
        const bool lead = info.maxCharSize == 2 && info.leadByte[b];
        if (!lead && alone == 1) stepKind_[b] = kSingleStep;
        if (!lead) continue;
        stepKind_[b] = kLeadStep;
        for (int t = 0; t < 256; ++t) {
            const std::uint8_t pair[2] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(t)};
            if (Note(pair, 2) == 1) plainPairs_[unsigned(b << 8 | t) / 64] |= std::uint64_t(1) << (unsigned(t) % 64);
        }
    }

    // A character is usable only if the encoder agrees with the byte form
    // the decoder showed (no best-fit substitute, no default character).
    for (std::uint32_t u = 0; u < 65536; ++u) {
        if (state_[u] != kClean) continue;
        // A lead byte that decodes alone (at the end of the input) would take
        // the next byte anywhere else.
        if (sequenceLength_[u] == 1 && stepKind_[sequence_[u]] == kLeadStep) {
            state_[u] = kAmbiguous;
            continue;
        }
        const wchar_t c = static_cast<wchar_t>(u);
        std::string bytes;
        if (!EncodeTextExact(codePage_, std::wstring_view(&c, 1), bytes) || bytes.size() != sequenceLength_[u]) {
            state_[u] = kAmbiguous;
            continue;
        }
        const std::uint16_t code = bytes.size() == 1
                                       ? std::uint8_t(bytes[0])
                                       : std::uint16_t(std::uint8_t(bytes[0]) << 8 | std::uint8_t(bytes[1]));
        if (code != sequence_[u]) state_[u] = kAmbiguous;
    }
}

bool AnsiPattern::Encode(std::wstring_view text, std::string& bytes) const {
    if (text.empty()) return false;
    std::string encoded;
    encoded.reserve(text.size() * 2);
    for (wchar_t c : text) {
        if (!InTable(c)) return false;
        const auto u = static_cast<std::uint16_t>(c);
        if (state_[u] != kClean) return false;
        if (sequenceLength_[u] == 2) encoded.push_back(static_cast<char>(sequence_[u] >> 8));
        encoded.push_back(static_cast<char>(sequence_[u] & 0xFF));
    }
    bytes = std::move(encoded);
    return true;
}

const AnsiPattern& AnsiPatternFor(CodePage codePage) {
    static std::mutex lock;
    static std::map<CodePage, std::unique_ptr<AnsiPattern>> surveyed;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = surveyed[codePage];
    if (!slot) slot = std::make_unique<AnsiPattern>(codePage);
    return *slot;
}

}  // namespace veltrano
