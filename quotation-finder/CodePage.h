// Conversion between the ANSI code pages quotation files are written in and
// wide text. Portable: Windows converts with MultiByteToWideChar and
// WideCharToMultiByte (CodePage_win.cpp), other systems with iconv
// (CodePage_iconv.cpp).
//
// Wide text is what wchar_t holds on the platform: UTF-16 code units on
// Windows, code points (UTF-32) elsewhere. Every byte of a code page decodes
// to at most one wchar_t in both forms for the code pages of at most two
// bytes per character; only characters outside the Basic Multilingual Plane
// (four-byte GB18030 or UTF-8 sequences) count twice on Windows and once
// elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrano {

// A Windows code page number (936 is GBK, 1252 Western European, ...).
using CodePage = unsigned int;

// The system's ANSI code page (CP_ACP on Windows).
inline constexpr CodePage kAnsiCodePage = 0;

// The number behind kAnsiCodePage: GetACP() on Windows. Elsewhere the one
// Windows gives a system of the locale's language and territory (LC_ALL,
// LC_CTYPE or LANG): zh_CN is 936, ja 932, ru 1251, English 1252, ...
CodePage SystemAnsiCodePage();

struct CodePageInfo {
    unsigned maxCharSize = 0;          // bytes of the longest character
    std::array<bool, 256> leadByte{};  // bytes that start a two-byte character
};

// False when the code page is not known to the system.
bool QueryCodePage(CodePage codePage, CodePageInfo& info);

// Decodes `count` bytes into at most `capacity` wide characters and gives how
// many it wrote; 0 when the code page is unknown, when `count` is 0 or when
// the result does not fit. Bytes the code page does not define still decode,
// to a replacement character; which one, and how many bytes it stands for,
// is the system's choice (Windows: the code page's default character;
// elsewhere U+FFFD for each byte that starts no valid character).
std::size_t DecodeText(CodePage codePage, const std::uint8_t* bytes, std::size_t count, wchar_t* out,
                       std::size_t capacity);

// Encodes `text` into the bytes that decode back to it, with no best-fit
// substitute and no default character. False, leaving `bytes` untouched, when
// a character has no such form in the code page, or the text is empty.
bool EncodeTextExact(CodePage codePage, std::wstring_view text, std::string& bytes);

}  // namespace veltrano
