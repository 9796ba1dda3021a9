// Small text codecs the stored forms need: UTF-8 <-> wide text and base64.
// Portable C++; wchar_t may be 16 bits (Windows, UTF-16) or 32 bits (Linux).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

// Malformed UTF-8 sequences become U+FFFD; the result is never longer than
// the input in code points.
std::wstring Utf8ToWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// Standard alphabet with '=' padding. Spaces, tabs and line breaks inside the
// text are ignored; any other character outside the alphabet fails.
std::string Base64Encode(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> Base64Decode(std::wstring_view text);

}  // namespace controls
