// Fuzz target for the decoding of quotation records and the search through
// them.
//
// Input: a header, then the records (142 bytes each; a shorter piece at the
// end is a trailing piece).
//   byte 0   bit 0: the field searched (0 name, 1 text)
//            bits 1-3: the code page (936, 950, 932, 949, 1252, 65001, 1251, 1250)
//            bits 4-7: the length of the search text in bytes
//   byte 1   0xFF: the search text's bytes follow the header, the records
//            after them; otherwise the bytes are taken from the first record's
//            searched field, this many bytes into it
// The search text is those bytes decoded in the code page, outer spaces
// trimmed, as the window hands it over.
//
// Checks beyond the sanitizers: the byte shortcut lists exactly what decoding
// every record lists, and both list exactly the records that decode and hold
// the text in the searched field, in file order; no decoded field is longer
// than its field; a byte form the shortcut looks for decodes back to the
// search text; hits kept as record numbers are those records.
#include "AnsiPattern.h"
#include "CodePage.h"
#include "QuotationRecord.h"
#include "QuotationSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace veltrano;

namespace {

constexpr CodePage kCodePages[8] = {936, 950, 932, 949, 1252, 65001, 1251, 1250};

struct Hit {
    std::wstring name, text;
    bool operator==(const Hit&) const = default;
};

void Require(bool condition) {
    if (!condition) std::abort();
}

std::vector<Hit> Search(const std::uint8_t* records, std::size_t size, const SearchQuery& query, CodePage codePage,
                        bool shortcut, SearchStats& stats) {
    std::vector<Hit> hits;
    SearchHooks hooks;
    hooks.readQuery = [&] { return query; };
    hooks.onHit = [&](std::uint64_t, const std::uint8_t* record) {
        Quotation q;
        Require(DecodeRecord(record, codePage, q));
        hits.push_back({q.name, q.text});
    };
    SearchOptions options;
    options.codePage = codePage;
    options.byteShortcut = shortcut;
    stats = SearchRecords(records, size, hooks, options);
    return hits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const SearchField field = (data[0] & 1) ? SearchField::Text : SearchField::Name;
    const CodePage codePage = kCodePages[(data[0] >> 1) & 7];
    std::size_t queryBytes = data[0] >> 4;
    const FieldLayout layout = LayoutOf(field);

    const std::uint8_t* query = data + 2;
    const std::uint8_t* records = data + 2;
    std::size_t recordBytes = size - 2;
    if (data[1] == 0xFF) {
        queryBytes = std::min(queryBytes, recordBytes);
        records += queryBytes;
        recordBytes -= queryBytes;
    } else if (recordBytes >= kRecordBytes) {
        const std::size_t start = data[1] % layout.bytes;
        queryBytes = std::min(queryBytes, layout.bytes - start);
        query = records + layout.offset + start;
    } else {
        queryBytes = 0;
    }

    // Every record decodes to fields no longer than their fields, the same
    // whichever way it is decoded, and a plain scan gives the reference hits.
    std::wstring text(queryBytes, L'\0');
    text.resize(DecodeText(codePage, query, queryBytes, text.data(), text.size()));
    const SearchQuery searchQuery{TrimSpaces(text), field};
    std::vector<Hit> expected;
    std::vector<std::uint64_t> expectedNumbers;
    const std::size_t count = recordBytes / kRecordBytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* record = records + i * kRecordBytes;
        Quotation q;
        if (!DecodeRecord(record, codePage, q)) continue;
        Require(q.name.size() <= kNameChars && q.text.size() <= kTextChars);
        wchar_t buffer[kMaxFieldChars];
        std::size_t length = 0;
        Require(DecodeFieldInto(record, field, codePage, buffer, length));
        const std::wstring& value = field == SearchField::Name ? q.name : q.text;
        Require(std::wstring_view(buffer, length) == value);
        if (!searchQuery.text.empty() && FieldContains(value, searchQuery.text)) {
            expected.push_back({q.name, q.text});
            expectedNumbers.push_back(i);
        }
    }
    if (searchQuery.text.empty()) return 0;  // the window refuses an empty search text

    std::string pattern;
    if (AnsiPatternFor(codePage).Encode(searchQuery.text, pattern)) {
        std::wstring back(pattern.size(), L'\0');
        back.resize(DecodeText(codePage, reinterpret_cast<const std::uint8_t*>(pattern.data()), pattern.size(),
                               back.data(), back.size()));
        Require(back == searchQuery.text);
    }

    SearchStats fast, slow;
    const std::vector<Hit> all = Search(records, recordBytes, searchQuery, codePage, false, slow);
    const std::vector<Hit> some = Search(records, recordBytes, searchQuery, codePage, true, fast);
    Require(all == expected);
    Require(some == expected);
    Require(fast.records == count && slow.records == count);
    Require(fast.hits == expected.size() && slow.hits == expected.size());
    Require(fast.decoded <= slow.decoded);
    Require(fast.trailingBytes == recordBytes % kRecordBytes);

    // Kept as record numbers, as the window keeps its hits: the same records.
    std::vector<std::uint64_t> numbers;
    SearchHooks hooks;
    hooks.readQuery = [&] { return searchQuery; };
    hooks.onHit = [&](std::uint64_t number, const std::uint8_t* record) {
        Require(record == records + number * kRecordBytes);
        numbers.push_back(number);
    };
    SearchOptions options;
    options.codePage = codePage;
    SearchRecords(records, recordBytes, hooks, options);
    Require(numbers == expectedNumbers);
    return 0;
}
