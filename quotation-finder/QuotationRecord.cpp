#include "QuotationRecord.h"

#include <algorithm>

namespace veltrano {

FieldLayout LayoutOf(SearchField field) {
    if (field == SearchField::Name) return {kNameOffset, kNameBytes, kNameLengthOffset};
    return {kTextOffset, kTextBytes, kTextLengthOffset};
}

std::int32_t ReadLength(const std::uint8_t* record, std::size_t lengthOffset) {
    const std::uint8_t* p = record + lengthOffset;
    const std::uint32_t raw =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(raw);
}

namespace {

// Decodes `byteCount` bytes into `buffer` (room for byteCount characters),
// pads with spaces to byteCount characters and gives the value's length.
bool DecodeToBuffer(const std::uint8_t* bytes, std::size_t byteCount, std::int32_t length, CodePage codePage,
                    wchar_t* buffer, std::size_t& count) {
    // A negative count of characters describes no text at all: the record is
    // damaged, and guessing a value for it would list something that is not
    // in the file.
    if (length < 0 || byteCount == 0) return false;

    // Every code page gives at most one wchar_t per byte (a four-byte
    // sequence gives two UTF-16 units on Windows, one code point elsewhere),
    // so byteCount units always suffice; a code page that would need more
    // fails here and the field counts as unreadable.
    const std::size_t decoded = DecodeText(codePage, bytes, byteCount, buffer, byteCount);
    if (decoded == 0) return false;

    // The field holds exactly byteCount characters: pad with spaces.
    const std::size_t fieldChars = byteCount;
    std::fill(buffer + decoded, buffer + fieldChars, L' ');
    count = std::min<std::size_t>(static_cast<std::size_t>(length), fieldChars);
    return true;
}

}  // namespace

bool DecodeField(const std::uint8_t* bytes, std::size_t byteCount, std::int32_t length, CodePage codePage,
                 std::wstring& out) {
    wchar_t buffer[kMaxFieldChars];
    std::size_t count = 0;
    if (byteCount > kMaxFieldChars || !DecodeToBuffer(bytes, byteCount, length, codePage, buffer, count)) return false;
    out.assign(buffer, count);
    return true;
}

bool DecodeFieldInto(const std::uint8_t* record, SearchField field, CodePage codePage,
                     wchar_t (&buffer)[kMaxFieldChars], std::size_t& count) {
    const FieldLayout layout = LayoutOf(field);
    return DecodeToBuffer(record + layout.offset, layout.bytes, ReadLength(record, layout.lengthOffset), codePage,
                          buffer, count);
}

bool DecodeFieldOf(const std::uint8_t* record, SearchField field, CodePage codePage, std::wstring& out) {
    const FieldLayout layout = LayoutOf(field);
    return DecodeField(record + layout.offset, layout.bytes, ReadLength(record, layout.lengthOffset), codePage, out);
}

bool DecodeRecord(const std::uint8_t* record, CodePage codePage, Quotation& out) {
    Quotation decoded;
    if (!DecodeFieldOf(record, SearchField::Name, codePage, decoded.name) ||
        !DecodeFieldOf(record, SearchField::Text, codePage, decoded.text))
        return false;
    out = std::move(decoded);
    return true;
}

}  // namespace veltrano
