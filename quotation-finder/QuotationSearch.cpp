#include "QuotationSearch.h"

#include "AnsiPattern.h"
#include "QuotationFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <emmintrin.h>
#ifdef _WIN32
#include <windows.h>
#endif
#ifdef _MSC_VER
#include <intrin.h>
#endif

namespace veltrano {

namespace {

// Counts time with the performance counter on Windows (GetTickCount's 16 ms
// steps are as long as the slice itself, and so may be those of the C++
// clocks of a MinGW runtime) and with the monotonic clock elsewhere.
class SliceClock {
public:
    explicit SliceClock(unsigned milliseconds) {
        ticks_ = TicksPerSecond() * milliseconds / 1000;
        Restart();
    }
    bool Elapsed() const { return Now() - start_ >= ticks_; }
    void Restart() { start_ = Now(); }

private:
#ifdef _WIN32
    static long long TicksPerSecond() {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }
    static long long Now() {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
#else
    using Clock = std::chrono::steady_clock;
    static long long TicksPerSecond() { return Clock::period::den / Clock::period::num; }
    static long long Now() { return Clock::now().time_since_epoch().count(); }
#endif

    long long ticks_ = 0;
    long long start_ = 0;
};

int LowestBit(unsigned mask) {
#ifdef _MSC_VER
    unsigned long index;
    _BitScanForward(&index, mask);
    return int(index);
#else
    return __builtin_ctz(mask);
#endif
}

// First position in [p, end) where the two bytes `a`, `b` follow each other,
// or nullptr. Chinese text is nearly all lead and trail bytes, so looking for
// one byte (memchr) stops every few bytes; a pair is rare enough to scan
// sixteen positions at a time (SSE2 is part of every x86-64 processor).
const std::uint8_t* FindPair(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t a, std::uint8_t b) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(a));
    const __m128i second = _mm_set1_epi8(static_cast<char>(b));
    while (end - p >= 17) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second))));
        if (mask) return p + LowestBit(mask);
        p += 16;
    }
    for (; end - p >= 2; ++p)
        if (p[0] == a && p[1] == b) return p;
    return nullptr;
}

// First position where the pattern may start: its first two bytes, or its
// only byte.
const std::uint8_t* FindStart(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* pattern,
                              std::size_t n) {
    if (n == 1) return static_cast<const std::uint8_t*>(std::memchr(p, pattern[0], std::size_t(end - p)));
    return FindPair(p, end, pattern[0], pattern[1]);
}

// The query as it applies to the records being read now, with the byte form
// of its text when the shortcut is exact for it.
struct ActiveQuery {
    SearchQuery query;
    FieldLayout layout{};
    const AnsiPattern* pattern = nullptr;
    bool shortcut = false;
    std::string bytes;
};

ActiveQuery Prepare(SearchQuery query, const SearchOptions& options) {
    ActiveQuery active;
    active.layout = LayoutOf(query.field);
    active.pattern = &AnsiPatternFor(options.codePage);
    if (options.byteShortcut) active.shortcut = active.pattern->Encode(query.text, active.bytes);
    active.query = std::move(query);
    return active;
}

class Searcher {
public:
    Searcher(const SearchHooks& hooks, const SearchOptions& options)
        : hooks_(hooks), options_(options), clock_(options.sliceMilliseconds) {
        active_ = Prepare(hooks_.readQuery(), options_);
    }

    // Searches records [first, count) of a block whose first record is
    // record `number` of the file; returns the index where it stopped, which
    // is `count` unless the stop hook ended the search.
    std::size_t Run(const std::uint8_t* block, std::uint64_t number, std::size_t first, std::size_t count) {
        // Check the clock every few hundred records at most: a record costs
        // well under a microsecond, so this stays far below the slice.
        constexpr std::size_t kStride = 512;
        blockNumber_ = number;
        while (first < count && !stats.stopped) {
            const std::size_t last = std::min(count, first + kStride);
            if (active_.shortcut)
                ScanBytes(block, first, last);
            else
                DecodeEach(block, first, last);
            first = last;
            if (clock_.Elapsed()) Pump();
        }
        return first;
    }

    void Pump() {
        if (hooks_.pump) hooks_.pump();
        ++stats.pumps;
        SearchQuery query = hooks_.readQuery();
        if (!query.text.empty()) active_ = Prepare(std::move(query), options_);
        if (hooks_.stop && hooks_.stop()) stats.stopped = true;
        clock_.Restart();
    }

    SearchStats stats;

private:
    // Slow but always exact: decode the searched field of every record.
    void DecodeEach(const std::uint8_t* block, std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) Consider(block, i);
    }

    // Looks for the text's bytes through the whole run of records at once;
    // only records with those bytes inside the searched field are decoded.
    void ScanBytes(const std::uint8_t* block, std::size_t first, std::size_t last) {
        const std::uint8_t* base = block;
        const std::uint8_t* p = block + first * kRecordBytes;
        const std::uint8_t* end = block + last * kRecordBytes;
        const auto* pattern = reinterpret_cast<const std::uint8_t*>(active_.bytes.data());
        const std::size_t n = active_.bytes.size();
        const std::size_t fieldBegin = active_.layout.offset;
        const std::size_t fieldEnd = active_.layout.offset + active_.layout.bytes;
        const std::size_t fieldChars = active_.layout.bytes;  // a field decodes to as many characters as bytes
        if (n > active_.layout.bytes) return;                 // cannot fit into the field: no record matches

        while (p < end && static_cast<std::size_t>(end - p) >= n) {
            const std::uint8_t* hit = FindStart(p, end, pattern, n);
            if (!hit) break;
            const std::size_t offset = static_cast<std::size_t>(hit - base);
            const std::size_t record = offset / kRecordBytes;
            const std::size_t within = offset % kRecordBytes;
            const std::uint8_t* recordStart = base + record * kRecordBytes;
            if (within < fieldBegin) {
                p = recordStart + fieldBegin;
                continue;
            }
            if (within + n > fieldEnd) {
                p = recordStart + kRecordBytes + fieldBegin;
                continue;
            }
            // FindStart matched the first two bytes (or the only one).
            if (n > 2 && std::memcmp(hit + 2, pattern + 2, n - 2) != 0) {
                p = hit + 1;
                continue;
            }
            // The bytes may still start on the second byte of a character,
            // lie beyond the length, or sit in a damaged record. When the
            // bytes before them are plain characters, counting them tells;
            // otherwise decoding decides.
            std::size_t before = 0;
            const std::int32_t length = ReadLength(recordStart, active_.layout.lengthOffset);
            if (length >= 0 && active_.pattern->CountPlainSteps(recordStart + fieldBegin, hit, before) &&
                before + active_.query.text.size() <= std::min<std::size_t>(std::size_t(length), fieldChars))
                Accept(block, record);
            else
                Consider(block, record);
            p = recordStart + kRecordBytes + fieldBegin;
        }
    }

    // Record `index` of the block, decoded to decide.
    void Consider(const std::uint8_t* block, std::size_t index) {
        const std::uint8_t* record = block + index * kRecordBytes;
        ++stats.decoded;
        wchar_t field[kMaxFieldChars];
        std::size_t length = 0;
        if (!DecodeFieldInto(record, active_.query.field, options_.codePage, field, length)) {
            ++stats.passedOver;
            return;
        }
        if (!FieldContains(std::wstring_view(field, length), active_.query.text)) return;
        Accept(block, index);
    }

    // Record `index` of the block, whose searched field holds the text.
    void Accept(const std::uint8_t* block, std::size_t index) {
        const std::uint8_t* record = block + index * kRecordBytes;
        // The searched field decoded; the other one decodes too unless its
        // length is negative (the only way a decode of a whole field fails),
        // and such a record is passed over like any damaged one.
        const FieldLayout other =
            LayoutOf(active_.query.field == SearchField::Name ? SearchField::Text : SearchField::Name);
        if (ReadLength(record, other.lengthOffset) < 0) {
            ++stats.passedOver;
            return;
        }
        ++stats.hits;
        if (hooks_.onHit) hooks_.onHit(blockNumber_ + index, record);
    }

    const SearchHooks& hooks_;
    const SearchOptions& options_;
    SliceClock clock_;
    ActiveQuery active_;
    std::uint64_t blockNumber_ = 0;
};

}  // namespace

bool FieldContains(std::wstring_view field, std::wstring_view text) {
    return field.find(text) != std::wstring_view::npos;
}

std::wstring TrimSpaces(std::wstring_view text) {
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring_view::npos) return {};
    const std::size_t last = text.find_last_not_of(L' ');
    return std::wstring(text.substr(first, last - first + 1));
}

SearchStats SearchFile(const std::filesystem::path& path, const SearchHooks& hooks, const SearchOptions& options) {
    QuotationFile file;
    if (!file.Open(path)) {
        SearchStats none;
        return none;
    }
    return SearchFile(file, hooks, options);
}

SearchStats SearchFile(QuotationFile& file, const SearchHooks& hooks, const SearchOptions& options) {
    Searcher searcher(hooks, options);
    if (!file.IsOpen()) return searcher.stats;
    searcher.stats.opened = true;

    const std::uint8_t* block = nullptr;
    while (!searcher.stats.stopped) {
        const std::size_t count = file.ReadBlock(block);
        if (count == 0) break;
        const std::uint64_t number = searcher.stats.records;
        searcher.stats.records += count;
        searcher.Run(block, number, 0, count);
    }
    searcher.stats.trailingBytes = file.TrailingBytes();
    return searcher.stats;
}

SearchStats SearchRecords(const std::uint8_t* bytes, std::size_t size, const SearchHooks& hooks,
                          const SearchOptions& options) {
    Searcher searcher(hooks, options);
    searcher.stats.opened = true;
    const std::size_t count = size / kRecordBytes;
    searcher.stats.records = count;
    if (count) searcher.Run(bytes, 0, 0, count);
    searcher.stats.trailingBytes = size % kRecordBytes;
    return searcher.stats;
}

}  // namespace veltrano
