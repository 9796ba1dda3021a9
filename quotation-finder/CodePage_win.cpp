// The Windows half of CodePage.h: the system's own converters.
#include "CodePage.h"

#include <windows.h>

#include <climits>

namespace veltrano {

CodePage SystemAnsiCodePage() { return GetACP(); }

// Fills a fresh `result` and copies it over at the end, so `info` keeps its old content when the
// system does not know the code page.
bool QueryCodePage(CodePage codePage, CodePageInfo& info) {
    CPINFO cp{};
    if (!GetCPInfo(codePage, &cp)) return false;
    CodePageInfo result;
    result.maxCharSize = cp.MaxCharSize;
    // Lead bytes exist only where a character takes at most two bytes; for other sizes the table
    // keeps its initial state.
    if (cp.MaxCharSize == 2) {
        for (int b = 0; b < 256; ++b) result.leadByte[b] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != FALSE;
    }
    info = result;
    return true;
}

// A return of 0 covers empty input, sizes beyond `int` and a failed conversion, such as `out`
// being too small. With `capacity` 0 the system only measures: it returns the length needed and
// writes nothing.
std::size_t DecodeText(CodePage codePage, const std::uint8_t* bytes, std::size_t count, wchar_t* out,
                       std::size_t capacity) {
    if (count == 0 || count > INT_MAX || capacity > INT_MAX) return 0;
    const int decoded = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(count),
                                            out, static_cast<int>(capacity));
    return decoded > 0 ? static_cast<std::size_t>(decoded) : 0;
}

bool EncodeTextExact(CodePage codePage, std::wstring_view text, std::string& bytes) {
    if (text.empty() || text.size() > INT_MAX) return false;
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int n =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr, &usedDefault);
    // Had a character been replaced by the default one, the bytes would no longer stand for
    // `text`.
    if (n <= 0 || usedDefault) return false;
    std::string encoded(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, encoded.data(), n, nullptr,
                            &usedDefault) != n ||
        usedDefault)
        return false;
    bytes = std::move(encoded);
    return true;
}

}  // namespace veltrano
