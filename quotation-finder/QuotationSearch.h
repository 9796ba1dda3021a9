// The search through a quotation file, apart from any window: the window
// hands in how to read the query, where hits go and how to pump messages.
#pragma once

#include "QuotationRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace veltrano {

struct SearchQuery {
    std::wstring text;  // already trimmed
    SearchField field = SearchField::Name;
};

struct SearchHooks {
    // Reads the query from the window again. It can only change while
    // messages are pumped, so it is read at the start and after every pump.
    // A re-read whose text is empty keeps the query the search had: an
    // emptied box matches every record, which fits no query the user asked.
    std::function<SearchQuery()> readQuery;
    // One hit, in file order: the number of its record in the file (from 0)
    // and the raw record (valid during the call only). Both fields of such a
    // record decode (DecodeRecord) with the search's code page; the search
    // decodes no more than it needs to decide, so whoever shows the hit
    // decodes it (QuotationHits keeps only the number).
    std::function<void(std::uint64_t number, const std::uint8_t* record)> onHit;
    // A time slice has passed: the caller's turn (handling pending window
    // messages, showing the hits found so far). Never more than once per
    // slice; the next slice starts when it returns.
    std::function<void()> pump;
    // Asked after every pump: true ends the search there (the window found
    // the file changed under it).
    std::function<bool()> stop;
};

struct SearchOptions {
    CodePage codePage = kAnsiCodePage;
    // Pumping after every record costs far more than the search on a large
    // file; a slice this short still answers a click within a frame.
    unsigned sliceMilliseconds = 15;
    // Off only for comparison in tests and benchmarks: decode every record.
    bool byteShortcut = true;
};

struct SearchStats {
    std::uint64_t records = 0;     // whole records read
    std::uint64_t decoded = 0;     // records whose searched field was decoded
    std::uint64_t passedOver = 0;  // records that could not be decoded
    std::uint64_t hits = 0;
    std::uint64_t trailingBytes = 0;  // a final piece shorter than a record
    std::uint64_t pumps = 0;
    bool opened = false;
    bool stopped = false;  // by the stop hook, before the end of the file
};

// Whether `text` occurs in `field`, characters compared exactly.
bool FieldContains(std::wstring_view field, std::wstring_view text);

SearchStats SearchFile(const std::filesystem::path& path, const SearchHooks& hooks, const SearchOptions& options = {});
// The same through a file the caller has opened (so that it can tell a file
// that cannot be opened before it changes anything).
class QuotationFile;
SearchStats SearchFile(QuotationFile& file, const SearchHooks& hooks, const SearchOptions& options = {});

// The same search through records already in memory: `size` bytes from
// `bytes`, whole records first, a shorter piece at the end counted in
// trailingBytes; `opened` is true.
SearchStats SearchRecords(const std::uint8_t* bytes, std::size_t size, const SearchHooks& hooks,
                          const SearchOptions& options = {});

// Trims leading and trailing spaces (only the space character, as typed).
std::wstring TrimSpaces(std::wstring_view text);

}  // namespace veltrano
