// PropertyBag: the typed key/value store a control saves its properties into
// and restores them from.
//
// Keys compare without regard to case (ASCII letters; other characters must
// match exactly), and the bag keeps its keys in the order they were first
// written, so a stored form lists them in the order the control wrote them.
//
// A value has one of the kinds below. Values parsed from hand-written text
// without a type word (the gallery's command line, or a stored form written
// by hand) are kept as `Raw` text and converted when they are read, to the kind
// of the default the reader passes. The conversions are documented in
// controls/STORED-FORMS.md.
//
// This file is portable C++ (no windows.h), so it is also unit-tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace controls {

// A font description as stored: what a font object carries. Size is in points.
struct FontSpec {
    std::wstring name;
    double size = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int32_t charset = 1;  // DEFAULT_CHARSET
    int32_t weight = 0;   // 0: 400, or 700 when bold

    // The weight GDI gets: an explicit weight wins over the bold flag.
    int32_t EffectiveWeight() const { return weight > 0 ? weight : (bold ? 700 : 400); }
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

using ByteArray = std::vector<uint8_t>;

// A picture object as stored: the bytes of an image file (bitmap, icon, cursor,
// PNG, GIF) that the platform's picture loader can read. Empty means "none".
struct PictureData {
    ByteArray bytes;
    friend bool operator==(const PictureData&, const PictureData&) = default;
};

// Text with no type word: converted on reading to the kind the reader asks for.
struct RawText {
    std::wstring text;
    friend bool operator==(const RawText&, const RawText&) = default;
};

enum class ValueKind { Int16, Int32, Bool, Text, Font, Picture, Bytes, Raw };

using StoredValue = std::variant<int16_t, int32_t, bool, std::wstring, FontSpec, PictureData, ByteArray, RawText>;

ValueKind KindOf(const StoredValue& value);

// True when `a` and `b` name the same key (ASCII letters without regard to case).
bool KeysEqual(std::wstring_view a, std::wstring_view b);

class PropertyBag {
public:
    using Entry = std::pair<std::wstring, StoredValue>;

    // --- Reading: the stored value, converted to the default's kind, or the
    // default when the key is absent or the stored value cannot be converted.
    int16_t ReadInt16(std::wstring_view key, int16_t defaultValue) const;
    int32_t ReadInt32(std::wstring_view key, int32_t defaultValue) const;
    bool ReadBool(std::wstring_view key, bool defaultValue) const;
    std::wstring ReadText(std::wstring_view key, std::wstring_view defaultValue) const;
    FontSpec ReadFont(std::wstring_view key, const FontSpec& defaultValue) const;
    PictureData ReadPicture(std::wstring_view key, const PictureData& defaultValue) const;
    ByteArray ReadBytes(std::wstring_view key, const ByteArray& defaultValue) const;

    // --- Writing: stores the value under the key; when the value equals the
    // default nothing is stored (and an earlier value under that key is dropped,
    // so the bag always tells what a reader would get back).
    void WriteInt16(std::wstring_view key, int16_t value, int16_t defaultValue);
    void WriteInt32(std::wstring_view key, int32_t value, int32_t defaultValue);
    void WriteBool(std::wstring_view key, bool value, bool defaultValue);
    void WriteText(std::wstring_view key, std::wstring_view value, std::wstring_view defaultValue);
    void WriteFont(std::wstring_view key, const FontSpec& value, const FontSpec& defaultValue);
    void WritePicture(std::wstring_view key, const PictureData& value, const PictureData& defaultValue);
    void WriteBytes(std::wstring_view key, const ByteArray& value, const ByteArray& defaultValue);

    // --- Raw access, for the stored-form reader and writer and for tools.
    void Set(std::wstring_view key, StoredValue value);  // replaces in place, or appends
    bool Remove(std::wstring_view key);
    const StoredValue* Find(std::wstring_view key) const;
    bool Contains(std::wstring_view key) const { return Find(key) != nullptr; }
    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() {
        entries_.clear();
        positions_.clear();
    }

private:
    // Keys folded to lower case -> their place in entries_, so that reading
    // a form with many keys or controls takes time in proportion to its size.
    static std::wstring Folded(std::wstring_view key);
    std::vector<Entry> entries_;
    std::unordered_map<std::wstring, size_t> positions_;
};

// --- Conversions of raw text, shared with the stored-form reader ----------

// Whole numbers: decimal with an optional sign, "&H...&" / "&H..." or "0x..."
// hexadecimal (hexadecimal digits give the 32-bit pattern, so &H80000000& is
// negative). Surrounding spaces are allowed. Out-of-range values fail.
std::optional<int32_t> ParseInt32(std::wstring_view text);
std::optional<int16_t> ParseInt16(std::wstring_view text);
// "true"/"false" (any case), or a whole number (non-zero is true).
std::optional<bool> ParseBool(std::wstring_view text);
// "name,size[,bold][,italic][,underline][,strikethrough][,charset]" — charset
// is a bare number or "charset=N"; "weight=N" sets the weight.
std::optional<FontSpec> ParseFontShort(std::wstring_view text);
// The words of a font after its name, the one place both spellings of a font
// are read: the size in points first, then bold, italic, underline,
// strikethrough, charset=N (0 to 255) and weight=N (0 to 1000), in any order
// and letter case. With `bareCharset` a bare whole number 0 to 255 is the
// charset too (the short form above). Sets `font`'s size and styles; on the
// first word that is wrong returns false and says why in `why`.
bool ParseFontWords(std::span<const std::wstring_view> words, bool bareCharset, FontSpec& font, std::wstring& why);
// Decimal number with '.' as separator (as in stored forms, never localised).
std::optional<double> ParseDecimal(std::wstring_view text);
// Font sizes a stored form can hold: up to 2048 points, and not so small that
// the four decimals a stored form keeps would make it 0.
bool IsStorableFontSize(double points);

}  // namespace controls
