/*
 * Keeps a control's named settings as typed values or raw text, and converts them to the kind a
 * reader asks for. Entries stay in a list in the order they were first set, while a map from the
 * lower-cased key to the list position finds them; Set and Remove must keep the two in step. A
 * write of the default value removes the entry, and a read falls back to the caller's default, so
 * reader and writer must agree on it. The parsers at the end turn raw text into numbers, booleans
 * and fonts, and refuse bad text with nullopt.
 */
#include "PropertyBag.h"

#include "TextCodec.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace controls {
namespace {

// Folds A to Z only, independent of locale: 'K' (75) becomes 'k' (107), while accented letters
// stay as they are and must match exactly.
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Cuts spaces and tabs but not line breaks. The result is a view into the caller's text and lives
// no longer than that text.
std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t')) s.remove_suffix(1);
    return s;
}

bool EqualsFolded(std::wstring_view a, std::wstring_view b) { return KeysEqual(a, b); }

// Returns one part more than there are commas, with empty parts kept: "Arial, 9," gives "Arial",
// "9" and "". An empty text gives one empty part. The parts are views into `text`.
std::vector<std::wstring_view> SplitCommas(std::wstring_view text) {
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(L',', start);
        parts.push_back(Trim(text.substr(start, comma == std::wstring_view::npos ? text.npos : comma - start)));
        if (comma == std::wstring_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Converts a stored value to the kind a reader wants; nullopt when it cannot.
template <typename T>
std::optional<T> Convert(const StoredValue& value);

// Only RawText is parsed as a number; a value stored as a real string is not, and the reader gets
// its default.
template <>
std::optional<int32_t> Convert<int32_t>(const StoredValue& value) {
    if (auto p = std::get_if<int32_t>(&value)) return *p;
    if (auto p = std::get_if<int16_t>(&value)) return *p;
    if (auto p = std::get_if<bool>(&value)) return *p ? -1 : 0;  // the platform's "true" is -1
    if (auto p = std::get_if<RawText>(&value)) return ParseInt32(p->text);
    return std::nullopt;
}

template <>
std::optional<int16_t> Convert<int16_t>(const StoredValue& value) {
    if (auto p = std::get_if<int16_t>(&value)) return *p;
    if (auto p = std::get_if<int32_t>(&value)) {
        // A number that does not fit is refused rather than cut: a stored 40000 makes ReadInt16
        // return its default.
        if (*p < INT16_MIN || *p > INT16_MAX) return std::nullopt;
        return static_cast<int16_t>(*p);
    }
    if (auto p = std::get_if<bool>(&value)) return static_cast<int16_t>(*p ? -1 : 0);
    if (auto p = std::get_if<RawText>(&value)) return ParseInt16(p->text);
    return std::nullopt;
}

template <>
std::optional<bool> Convert<bool>(const StoredValue& value) {
    // Any number other than zero counts as true, so both 1 and -1 do.
    if (auto p = std::get_if<bool>(&value)) return *p;
    if (auto p = std::get_if<int32_t>(&value)) return *p != 0;
    if (auto p = std::get_if<int16_t>(&value)) return *p != 0;
    if (auto p = std::get_if<RawText>(&value)) return ParseBool(p->text);
    return std::nullopt;
}

template <>
std::optional<std::wstring> Convert<std::wstring>(const StoredValue& value) {
    if (auto p = std::get_if<std::wstring>(&value)) return *p;
    // Raw text is passed on unchanged, without trimming. A stored boolean has no text form here
    // and yields nullopt.
    if (auto p = std::get_if<RawText>(&value)) return p->text;
    if (auto p = std::get_if<int32_t>(&value)) return std::to_wstring(*p);
    if (auto p = std::get_if<int16_t>(&value)) return std::to_wstring(*p);
    return std::nullopt;
}

template <>
std::optional<FontSpec> Convert<FontSpec>(const StoredValue& value) {
    if (auto p = std::get_if<FontSpec>(&value)) return *p;
    if (auto p = std::get_if<RawText>(&value)) return ParseFontShort(p->text);
    return std::nullopt;
}

template <>
std::optional<ByteArray> Convert<ByteArray>(const StoredValue& value) {
    if (auto p = std::get_if<ByteArray>(&value)) return *p;
    // Bytes and pictures convert into each other freely, as a picture is built from its bytes
    // alone.
    if (auto p = std::get_if<PictureData>(&value)) return p->bytes;
    if (auto p = std::get_if<RawText>(&value)) return Base64Decode(p->text);
    return std::nullopt;
}

template <>
std::optional<PictureData> Convert<PictureData>(const StoredValue& value) {
    if (auto p = std::get_if<PictureData>(&value)) return *p;
    if (auto p = std::get_if<ByteArray>(&value)) return PictureData{*p};
    if (auto p = std::get_if<RawText>(&value)) {
        // Text that does not decode falls through to nullopt, so the reader gets its default
        // picture.
        if (auto bytes = Base64Decode(p->text)) return PictureData{std::move(*bytes)};
    }
    return std::nullopt;
}

template <typename T>
T ReadAs(const PropertyBag& bag, std::wstring_view key, const T& defaultValue) {
    const StoredValue* stored = bag.Find(key);
    if (!stored) return defaultValue;
    // A missing key and a value that cannot be converted look the same to the caller: both give
    // the default, with no error.
    std::optional<T> converted = Convert<T>(*stored);
    return converted ? *converted : defaultValue;
}

}  // namespace

// The kind is the variant's index, so the enumerators of ValueKind must stay in the order of
// StoredValue's alternatives.
ValueKind KindOf(const StoredValue& value) { return static_cast<ValueKind>(value.index()); }

bool KeysEqual(std::wstring_view a, std::wstring_view b) {
    // Folding never changes the length, so keys of different lengths cannot be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// --- Reading --------------------------------------------------------------

int16_t PropertyBag::ReadInt16(std::wstring_view key, int16_t defaultValue) const {
    return ReadAs<int16_t>(*this, key, defaultValue);
}
int32_t PropertyBag::ReadInt32(std::wstring_view key, int32_t defaultValue) const {
    return ReadAs<int32_t>(*this, key, defaultValue);
}
bool PropertyBag::ReadBool(std::wstring_view key, bool defaultValue) const {
    return ReadAs<bool>(*this, key, defaultValue);
}
std::wstring PropertyBag::ReadText(std::wstring_view key, std::wstring_view defaultValue) const {
    // The default is copied into a string first, because ReadAs takes it in the type it returns.
    return ReadAs<std::wstring>(*this, key, std::wstring(defaultValue));
}
FontSpec PropertyBag::ReadFont(std::wstring_view key, const FontSpec& defaultValue) const {
    return ReadAs<FontSpec>(*this, key, defaultValue);
}
PictureData PropertyBag::ReadPicture(std::wstring_view key, const PictureData& defaultValue) const {
    return ReadAs<PictureData>(*this, key, defaultValue);
}
ByteArray PropertyBag::ReadBytes(std::wstring_view key, const ByteArray& defaultValue) const {
    return ReadAs<ByteArray>(*this, key, defaultValue);
}

// --- Writing --------------------------------------------------------------

void PropertyBag::WriteInt16(std::wstring_view key, int16_t value, int16_t defaultValue) {
    // Writing the default also drops an older value: with default 5, writing 7 and then 5 leaves
    // no entry, and reading with default 5 gives 5. A reader with another default would get that
    // one instead. The other Write methods work the same way.
    if (value == defaultValue)
        Remove(key);
    else
        Set(key, value);
}
void PropertyBag::WriteInt32(std::wstring_view key, int32_t value, int32_t defaultValue) {
    if (value == defaultValue)
        Remove(key);
    else
        Set(key, value);
}
void PropertyBag::WriteBool(std::wstring_view key, bool value, bool defaultValue) {
    if (value == defaultValue)
        Remove(key);
    else
        Set(key, value);
}
void PropertyBag::WriteText(std::wstring_view key, std::wstring_view value, std::wstring_view defaultValue) {
    // Values are compared exactly, unlike keys, so a text that differs from the default only in
    // case is stored.
    if (value == defaultValue)
        Remove(key);
    else
        Set(key, std::wstring(value));
}
void PropertyBag::WriteFont(std::wstring_view key, const FontSpec& value, const FontSpec& defaultValue) {
    if (value == defaultValue)
        Remove(key);
    else
        Set(key, value);
}
void PropertyBag::WritePicture(std::wstring_view key, const PictureData& value, const PictureData& defaultValue) {
    if (value == defaultValue)
        Remove(key);
    else
        Set(key, value);
}
void PropertyBag::WriteBytes(std::wstring_view key, const ByteArray& value, const ByteArray& defaultValue) {
    if (value == defaultValue)
        Remove(key);
    else
        Set(key, value);
}

// --- Raw access -----------------------------------------------------------

std::wstring PropertyBag::Folded(std::wstring_view key) {
    std::wstring folded(key);
    for (wchar_t& c : folded) {
        // Must fold the same letters as FoldAscii, or the map and KeysEqual would disagree on
        // which keys are the same.
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    }
    return folded;
}

void PropertyBag::Set(std::wstring_view key, StoredValue value) {
    // The position offered is the one the new entry will take at the end of the list. For a key
    // already present, try_emplace changes nothing and returns the old position.
    const auto [at, added] = positions_.try_emplace(Folded(key), entries_.size());
    if (!added) {
        // Only the value is replaced; the entry keeps its place and the spelling of the key it was
        // first set with.
        entries_[at->second].second = std::move(value);
        return;
    }
    entries_.emplace_back(std::wstring(key), std::move(value));
}

bool PropertyBag::Remove(std::wstring_view key) {
    const auto at = positions_.find(Folded(key));
    if (at == positions_.end()) return false;
    // The position is copied out first, because erasing the map entry makes `at` invalid.
    const size_t removed = at->second;
    positions_.erase(at);
    entries_.erase(entries_.begin() + std::ptrdiff_t(removed));
    // Entries behind the gap move down by one, and their positions must follow. With a, b, c at 0,
    // 1, 2, removing b leaves a at 0 and c at 1.
    for (auto& [folded, position] : positions_) {
        if (position > removed) --position;
    }
    return true;
}

const StoredValue* PropertyBag::Find(std::wstring_view key) const {
    // The pointer returned points into the list, so it must not be kept across a Set that adds an
    // entry or a Remove.
    const auto at = positions_.find(Folded(key));
    return at == positions_.end() ? nullptr : &entries_[at->second].second;
}

// --- Conversions of raw text ----------------------------------------------

std::optional<int32_t> ParseInt32(std::wstring_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    bool hex = false;
    if (text.size() > 2 && text[0] == L'&' && (text[1] == L'H' || text[1] == L'h')) {
        text.remove_prefix(2);
        // The hex form may end in "&", as in "&HFF&", which gives 255. "&H&" leaves no digits and
        // is refused below.
        if (!text.empty() && text.back() == L'&') text.remove_suffix(1);
        hex = true;
    } else if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        text.remove_prefix(2);
        hex = true;
    }
    if (hex) {
        // Eight hex digits fill 32 bits; more would push the top ones out of `v` unnoticed.
        if (text.empty() || text.size() > 8) return std::nullopt;
        uint32_t v = 0;
        for (const wchar_t c : text) {
            int d;
            if (c >= L'0' && c <= L'9')
                d = c - L'0';
            else if (c >= L'a' && c <= L'f')
                d = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F')
                d = c - L'A' + 10;
            else
                return std::nullopt;
            // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 16 + 15 = 31.
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        // The 32 bits are taken as they stand, so "FFFFFFFF" gives -1 rather than a range error.
        return static_cast<int32_t>(v);
    }
    bool negative = false;
    if (text.front() == L'-' || text.front() == L'+') {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    // Catches a sign with nothing after it. At most 11 digits remain, which cannot overflow the
    // 64-bit sum; leading zeros count towards the limit.
    if (text.empty() || text.size() > 11) return std::nullopt;
    int64_t v = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        v = v * 10 + (c - L'0');
    }
    if (negative) v = -v;
    // Checked after the sign is applied, so that -2147483648 is accepted while +2147483648 is not.
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<int16_t> ParseInt16(std::wstring_view text) {
    const std::wstring_view trimmed = Trim(text);
    const bool hex = trimmed.size() > 2 && ((trimmed[0] == L'&' && (trimmed[1] == L'H' || trimmed[1] == L'h')) ||
                                            (trimmed[0] == L'0' && (trimmed[1] == L'x' || trimmed[1] == L'X')));
    const std::optional<int32_t> v = ParseInt32(trimmed);
    if (!v) return std::nullopt;
    // Four hex digits are a 16-bit pattern: "&HFFFF" parses as 65535 and becomes -1 here. The
    // decimal text "65535" goes on to the range check and is refused.
    if (hex && *v >= 0 && *v <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(*v));
    if (*v < INT16_MIN || *v > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(*v);
}

std::optional<bool> ParseBool(std::wstring_view text) {
    text = Trim(text);
    if (EqualsFolded(text, L"true")) return true;
    if (EqualsFolded(text, L"false")) return false;
    // Numbers follow the two words: "0" is false, "-1" is true, and "yes" is neither and gives
    // nullopt.
    if (auto v = ParseInt32(text)) return *v != 0;
    return std::nullopt;
}

std::optional<double> ParseDecimal(std::wstring_view text) {
    text = Trim(text);
    if (text.empty() || text.size() > 40) return std::nullopt;
    std::string narrow;
    for (const wchar_t c : text) {
        // Exponents, thousands separators and a decimal comma are refused, so "8,25" is no number.
        // A sign in the wrong place passes here and is caught by the final check.
        if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+')) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    // Parse by hand so that the C locale's decimal point plays no part.
    size_t i = 0;
    bool negative = false;
    // The text is not empty, so the first character exists; `i` moves on only when it is a sign.
    if (narrow[i] == '-' || narrow[i] == '+') negative = narrow[i++] == '-';
    double v = 0;
    bool digits = false;
    for (; i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9'; ++i, digits = true)
        v = v * 10 + (narrow[i] - '0');
    if (i < narrow.size() && narrow[i] == '.') {
        ++i;
        // Each decimal place weighs a tenth of the one before: "8.25" is 8 + 2 * 0.1 + 5 * 0.01.
        double scale = 0.1;
        for (; i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9'; ++i, digits = true, scale /= 10)
            v += (narrow[i] - '0') * scale;
    }
    // At least one digit is needed on either side of the point, so ".5" and "5." pass but "-" and
    // "." do not. Leftover characters, as in "1.2.3" or "1-2", also fail.
    if (!digits || i != narrow.size()) return std::nullopt;
    return negative ? -v : v;
}

// A size must still be at least one ten-thousandth of a point after rounding: 0.0001 passes,
// 0.00001 and 0 do not. The upper limit is tested first, so larger values never reach llround.
bool IsStorableFontSize(double points) { return points <= 2048 && std::llround(points * 10000) >= 1; }

bool ParseFontWords(std::span<const std::wstring_view> words, bool bareCharset, FontSpec& font, std::wstring& why) {
    if (words.empty()) {
        why = L"a font needs a size in points";
        return false;
    }
    // The first word must be the size; attributes follow in any order. `font` is filled as the
    // words are read, so after a failure it may be half changed and the caller should discard it.
    // `why` is set only on failure.
    const std::optional<double> size = ParseDecimal(words[0]);
    if (!size || !IsStorableFontSize(*size)) {
        why = L"bad font size";
        return false;
    }
    font.size = *size;
    for (const std::wstring_view word : words.subspan(1)) {
        if (EqualsFolded(word, L"bold"))
            font.bold = true;
        else if (EqualsFolded(word, L"italic"))
            font.italic = true;
        else if (EqualsFolded(word, L"underline"))
            font.underline = true;
        else if (EqualsFolded(word, L"strikethrough"))
            font.strikethrough = true;
        else if (word.size() > 8 && EqualsFolded(word.substr(0, 8), L"charset=")) {
            // The length test before this leaves at least one character after the "=". ParseInt32
            // also takes hex here.
            const auto v = ParseInt32(word.substr(8));
            if (!v || *v < 0 || *v > 255) {
                why = L"charset must be 0 to 255";
                return false;
            }
            font.charset = *v;
        } else if (word.size() > 7 && EqualsFolded(word.substr(0, 7), L"weight=")) {
            const auto v = ParseInt32(word.substr(7));
            if (!v || *v < 0 || *v > 1000) {
                why = L"weight must be 0 to 1000";
                return false;
            }
            font.weight = *v;
        } else if (const auto v = bareCharset ? ParseInt32(word) : std::nullopt; v && *v >= 0 && *v <= 255) {
            // Reached only when the caller allows a bare number as the charset. One outside 0 to
            // 255 is reported as an unknown attribute.
            font.charset = *v;
        } else {
            why = L"unknown font attribute '" + std::wstring(word) + L"'";
            return false;
        }
    }
    return true;
}

std::optional<FontSpec> ParseFontShort(std::wstring_view text) {
    const std::vector<std::wstring_view> parts = SplitCommas(text);
    // Name and size are the minimum: "Arial, 9, bold" gives name, size and bold, while "Arial"
    // alone is refused. As commas separate the parts, a font name cannot contain one.
    if (parts.size() < 2 || parts[0].empty()) return std::nullopt;
    FontSpec font;
    font.name = std::wstring(parts[0]);
    std::wstring why;
    // The reason in `why` is dropped and the half-filled font with it; the caller learns only that
    // the text is no font. An empty part, as after a trailing comma, is an unknown attribute and
    // fails the whole text.
    if (!ParseFontWords(std::span(parts).subspan(1), true, font, why)) return std::nullopt;
    return font;
}

}  // namespace controls
