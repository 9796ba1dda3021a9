#include "QuotationRecord.h"

#include <algorithm>

namespace veltrano {

FieldLayout LayoutOf(SearchField field)
{
    if (field == SearchField::Name)
        return {kNameOffset, kNameBytes, kNameLengthOffset};
    return {kTextOffset, kTextBytes, kTextLengthOffset};
}

std::int32_t ReadLength(const std::uint8_t* record, std::size_t lengthOffset)
{
    const std::uint8_t* p = record + lengthOffset;
    const std::uint32_t raw = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                              std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(raw);
}

bool DecodeField(const std::uint8_t* bytes, std::size_t byteCount, std::int32_t length,
                 UINT codePage, std::wstring& out)
{
    // A negative count of characters describes no text at all: the record is
    // damaged, and guessing a value for it would list something that is not
    // in the file.
    if (length < 0 || byteCount == 0 || byteCount > 1024)
        return false;

    // Every code page gives at most one UTF-16 unit per byte (a four-byte
    // sequence gives two), so a buffer of byteCount units always suffices.
    wchar_t buffer[1024];
    const int decoded = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes),
                                            static_cast<int>(byteCount), buffer,
                                            static_cast<int>(byteCount));
    if (decoded <= 0)
        return false;

    // The field holds exactly byteCount characters: pad with spaces, and cut
    // the (theoretical) excess of a code page that decodes to more.
    const std::size_t fieldChars = byteCount;
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(decoded), fieldChars);
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(length), fieldChars);

    std::wstring value(buffer, std::min(kept, wanted));
    value.resize(wanted, L' ');
    out = std::move(value);
    return true;
}

bool DecodeFieldOf(const std::uint8_t* record, SearchField field, UINT codePage,
                   std::wstring& out)
{
    const FieldLayout layout = LayoutOf(field);
    return DecodeField(record + layout.offset, layout.bytes, ReadLength(record, layout.lengthOffset),
                       codePage, out);
}

bool DecodeRecord(const std::uint8_t* record, UINT codePage, Quotation& out)
{
    Quotation decoded;
    if (!DecodeFieldOf(record, SearchField::Name, codePage, decoded.name) ||
        !DecodeFieldOf(record, SearchField::Text, codePage, decoded.text))
        return false;
    out = std::move(decoded);
    return true;
}

}  // namespace veltrano
