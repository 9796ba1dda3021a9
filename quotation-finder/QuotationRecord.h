// One record of a quotation file (Data.dbp): 142 bytes, no header, no
// separator. Both text fields are in the system's ANSI code page.
//
//   offset  size  field
//        0    15  name        ANSI text, the rest of the field is filler
//       15     4  name length signed little-endian: characters of the decoded name field
//       19   119  text        ANSI text, the rest of the field is filler
//      138     4  text length signed little-endian: characters of the decoded text field
#pragma once

#include "CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrano {

inline constexpr std::size_t kRecordBytes = 142;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameBytes = 15;
inline constexpr std::size_t kNameLengthOffset = 15;
inline constexpr std::size_t kTextOffset = 19;
inline constexpr std::size_t kTextBytes = 119;
inline constexpr std::size_t kTextLengthOffset = 138;
static_assert(kTextLengthOffset + 4 == kRecordBytes);

// A decoded field is held as many characters as its field has bytes.
inline constexpr std::size_t kNameChars = kNameBytes;
inline constexpr std::size_t kTextChars = kTextBytes;

struct Quotation {
    std::wstring name;
    std::wstring text;
};

// Which field a search looks at; mode 0 of the window is the name.
enum class SearchField { Name, Text };

struct FieldLayout {
    std::size_t offset;
    std::size_t bytes;
    std::size_t lengthOffset;
};
FieldLayout LayoutOf(SearchField field);

std::int32_t ReadLength(const std::uint8_t* record, std::size_t lengthOffset);

// Decodes one field: the bytes are decoded from `codePage`, the result is
// padded with spaces to the field's size in characters and cut to `length`
// characters (a length beyond the field keeps the whole field, padding
// included). False, leaving `out` untouched, when the field cannot be decoded:
// a negative length, or bytes the code page refuses outright.
//
// Characters are wchar_t units: UTF-16 units on Windows, code points
// elsewhere; they differ only for characters beyond the Basic Multilingual
// Plane, which no two-byte code page has.
bool DecodeField(const std::uint8_t* bytes, std::size_t byteCount, std::int32_t length, CodePage codePage,
                 std::wstring& out);

bool DecodeFieldOf(const std::uint8_t* record, SearchField field, CodePage codePage, std::wstring& out);

// The same into a caller's buffer of at least the field's size in
// characters, without allocating: `count` receives the value's length.
inline constexpr std::size_t kMaxFieldChars = kTextChars;
bool DecodeFieldInto(const std::uint8_t* record, SearchField field, CodePage codePage,
                     wchar_t (&buffer)[kMaxFieldChars], std::size_t& count);

// Decodes a whole record; false (and `out` untouched) when either field
// cannot be decoded. Such a record is passed over by every reader.
bool DecodeRecord(const std::uint8_t* record, CodePage codePage, Quotation& out);

}  // namespace veltrano
