// Which code page a quotation file is read in.
//
// Quotation files carry no mark of their code page: they are written in the
// ANSI code page of the system that made them, and the sample files that come
// with the program are Chinese (GBK). A system whose ANSI code page is one of
// the double-byte East Asian ones reads every file in it, as it always has.
// Any other system (Western, Cyrillic, ...) would turn GBK into nonsense, so
// there a file whose bytes show it is GBK is read as GBK, and everything
// else in the system's code page.
//
// What shows it is GBK, on a sample of the file's first records: every record
// holds valid GBK within its lengths; there are enough two-byte characters to
// judge; nearly all of them lie in GB2312 (the characters Chinese text is
// written with); most of them are Hanzi, nearly all of those the common ones
// (GB2312 level 1); and their second bytes spread over the whole range, as
// those of Hanzi do. Western text has few runs of two high bytes at all;
// Cyrillic runs break into odd lengths, use lead bytes of the rare Hanzi and
// bytes GBK refuses (0xFF), and all-capital Cyrillic has second bytes in one
// narrow band; Big5 puts about half of its second bytes below 0xA1.
#pragma once

#include "CodePage.h"
#include "QuotationFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace veltrano {

inline constexpr CodePage kGbkCodePage = 936;

// 932, 936, 949 and 950: Japanese, Chinese (PRC), Korean, Chinese (Taiwan).
bool IsEastAsianDoubleByte(CodePage codePage);

// Records sampled from the start of a file: one block as the search reads it.
inline constexpr std::size_t kCodePageSampleRecords = QuotationFile::kBlockRecords;

// Whether `count` whole records at `records` are GBK by the rule above.
bool LooksLikeGbk(const std::uint8_t* records, std::size_t count);

// The code page to read records in on a system whose ANSI code page is
// `system`: kAnsiCodePage (the system's) or kGbkCodePage.
CodePage CodePageForRecords(CodePage system, const std::uint8_t* records, std::size_t count);

// The same for the file at `path`, from its first records; kAnsiCodePage
// when it cannot be read.
CodePage CodePageForFile(CodePage system, const std::filesystem::path& path);

}  // namespace veltrano
