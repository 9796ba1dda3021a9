// The search through a file: matching rules, and the byte shortcut checked
// against a search that decodes every record.
#include "AnsiPattern.h"
#include "HitsReader.h"
#include "QuotationHits.h"
#include "QuotationSearch.h"
#include "QuotationTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>

namespace veltrano {
namespace {

using namespace testing;  // the records and files the tests are built from

// The defaulted comparison lets whole result lists be checked with one EXPECT_EQ, so a wrong order
// or a duplicated hit fails as well as a missing one.
struct Hit {
    std::wstring name, text;
    bool operator==(const Hit&) const = default;
};

// With `raw`, the hits are kept as raw records (as the window keeps them)
// and decoded afterwards.
std::vector<Hit> Search(const std::filesystem::path& path, const std::wstring& text, SearchField field,
                        bool shortcut = true, SearchStats* stats = nullptr, bool raw = false) {
    // Filled in one of two places: by the onHit callback as the search runs, or, with `raw`, by
    // the loop after it. The two never both add.
    std::vector<Hit> hits;
    QuotationHits held;
    QuotationFile file;
    FileStamp stamp;
    // The stamp comes from the same open file that is searched, and Start receives it before the
    // first Add. Reading hits back depends on the file at the path still being the one stamped
    // here.
    EXPECT_TRUE(file.Open(path) && file.Stamp(stamp));
    held.Start(path, stamp);
    SearchHooks hooks;
    // Gives the same query however often the search asks, so re-reading it changes nothing here.
    // The tests that need a changing query build their own hooks.
    hooks.readQuery = [&] { return SearchQuery{text, field}; };
    hooks.onHit = [&](std::uint64_t number, const std::uint8_t* record) {
        // Only the record number is handed over; the bytes behind `record` are not used, so the
        // hit has to be read from the file again afterwards.
        if (raw) {
            held.Add(number);
            return;
        }
        Quotation q;
        EXPECT_TRUE(DecodeRecord(record, kAnsiCodePage, q)) << "a hit that does not decode, record " << number;
        hits.push_back({q.name, q.text});
    };
    SearchOptions options;
    options.byteShortcut = shortcut;
    const SearchStats s = SearchFile(file, hooks, options);
    // Without `raw` nothing was added to `held`, its size is 0 and this loop does nothing.
    for (std::size_t i = 0; i < held.size(); ++i) {
        Quotation q;
        EXPECT_EQ(held.Get(i, q), QuotationHits::Read::Ok) << "held hit " << i << " does not read back";
        hits.push_back({q.name, q.text});
    }
    if (stats) *stats = s;
    return hits;
}

// The rows overlap on purpose: 子 is in two names, ， in three texts, and Laozi and laozi differ
// only in case. A rule that is too loose or too strict therefore changes the list of names.
const std::vector<Record> kSample = {
    MakeRecord(L"孔子", L"学而时习之，不亦说乎？"),
    MakeRecord(L"司马迁", L"人固有一死，或重于泰山，或轻于鸿毛。"),
    MakeRecord(L"Laozi", L"The Tao that can be told is not the eternal Tao."),
    MakeRecord(L"laozi", L"the tao that can be told"),
    MakeRecord(L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"),
};

TEST(QuotationSearch, MatchesInTheChosenFieldInFileOrder) {
    TempFile f(testing::Concat(kSample));
    struct Case {
        const char* what;
        std::wstring text;
        SearchField field;
        std::vector<std::wstring> names;
    };
    // `names` is the complete expected result in file order; an empty list means the search must
    // find nothing.
    const Case cases[] = {
        {"middle of a name, listed with its text", L"马", SearchField::Name, {L"司马迁"}},
        {"name field is not searched for text", L"学而", SearchField::Name, {}},
        {"text field", L"老", SearchField::Text, {L"孟子"}},
        {"upper case does not find lower case", L"Laozi", SearchField::Name, {L"Laozi"}},
        {"lower case does not find upper case", L"tao", SearchField::Text, {L"laozi"}},
        {"inner space is part of the text", L"Tao that", SearchField::Text, {L"Laozi"}},
        {"inner space must be there", L"Taothat", SearchField::Text, {}},
        {"several hits keep file order", L"子", SearchField::Name, {L"孔子", L"孟子"}},
        {"punctuation", L"，", SearchField::Text, {L"孔子", L"司马迁", L"孟子"}},
        {"longer than any field", std::wstring(120, L'老'), SearchField::Text, {}},
    };
    for (const Case& c : cases) {
        // Each rule must hold both with the byte shortcut and with every record decoded, so the
        // expected names do not depend on which path ran.
        for (bool shortcut : {true, false}) {
            const auto hits = Search(f.Path(), c.text, c.field, shortcut);
            std::vector<std::wstring> names;
            for (const Hit& h : hits) names.push_back(h.name);
            EXPECT_EQ(names, c.names) << c.what << (shortcut ? " (shortcut)" : " (decode all)");
        }
    }
    // The table compares names only. This checks that a hit on the name also carries the text of
    // that same record.
    const auto hits = Search(f.Path(), L"马", SearchField::Name);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, L"人固有一死，或重于泰山，或轻于鸿毛。");
}

TEST(QuotationSearch, EmptyFileGivesNoHits) {
    TempFile f({});
    SearchStats stats;
    EXPECT_TRUE(Search(f.Path(), L"子", SearchField::Name, true, &stats).empty());
    // An empty file and one that could not be opened both give no hits; `opened` together with a
    // record count of 0 tells them apart.
    EXPECT_TRUE(stats.opened);
    EXPECT_EQ(stats.records, 0u);
}

TEST(QuotationSearch, TextMatchesOnlyWithinItsLength) {
    // The bytes of 泰山 are in the field, but the length cuts them off.
    TempFile f(testing::Concat({RawRecord(Ansi(L"甲"), 1, Ansi(L"登泰山而小天下"), 1)}));
    // The length counts characters, not bytes: with a length of 1 the two-byte 登 is found whole,
    // while 泰山, the second and third characters, lies outside.
    EXPECT_TRUE(Search(f.Path(), L"泰山", SearchField::Text).empty());
    EXPECT_EQ(Search(f.Path(), L"登", SearchField::Text).size(), 1u);
}

TEST(QuotationSearch, BytesStraddlingTwoCharactersDoNotMatch) {
    // 中 is D6 D0 and 文 is CE C4: the bytes D0 CE, read across the seam,
    // are another character (衅?); a byte search alone would report them.
    const std::string seam = Ansi(L"中文");
    // From the four bytes D6 D0 CE C4 this takes the middle two, D0 CE. The assertion that follows
    // makes sure they decode to a single character, since otherwise the probe would not test the
    // seam.
    const std::wstring across = testing::Decoded(seam.substr(1, 2));
    ASSERT_EQ(across.size(), 1u);
    TempFile f(testing::Concat({MakeRecord(L"甲", L"中文")}));
    SearchStats stats;
    EXPECT_TRUE(Search(f.Path(), across, SearchField::Text, true, &stats).empty());
    EXPECT_EQ(stats.decoded, 1u);  // found by bytes, refused by decoding
}

TEST(QuotationSearch, QueryIsReadAgainAfterEveryPump) {
    // A long file and a zero slice: the box and the mode are read again at
    // every pump, and records after the change are searched for the new text.
    std::vector<Record> records;
    // Records 0 to 2499 are named 甲 and 2500 to 4999 are named 乙, so the hits of each name show
    // how long each query was in force.
    for (int i = 0; i < 5000; ++i) records.push_back(MakeRecord(i < 2500 ? L"甲" : L"乙", L"文"));
    TempFile f(testing::Concat(records));

    int pumps = 0;
    std::size_t firstHalf = 0, secondHalf = 0;
    SearchHooks hooks;
    // `pumps` is captured by reference, so the answer switches from 甲 to 乙 as soon as the first
    // pump has run.
    hooks.readQuery = [&] { return SearchQuery{pumps == 0 ? L"甲" : L"乙", SearchField::Name}; };
    hooks.onHit = [&](std::uint64_t, const std::uint8_t* record) {
        Quotation q;
        DecodeRecord(record, kAnsiCodePage, q);
        (q.name == L"甲" ? firstHalf : secondHalf)++;
    };
    hooks.pump = [&] { ++pumps; };
    SearchOptions options;
    options.sliceMilliseconds = 0;
    const SearchStats stats = SearchFile(f.Path(), hooks, options);
    EXPECT_GT(pumps, 1);
    EXPECT_EQ(stats.pumps, std::uint64_t(pumps));
    EXPECT_GT(firstHalf, 0u);
    EXPECT_LT(firstHalf, 2500u);  // the text changed after the first pump
    // All 2500 are expected because the change comes while the search is still among the 甲
    // records, before it reaches the first 乙.
    EXPECT_EQ(secondHalf, 2500u);
}

TEST(QuotationSearch, EmptiedQueryKeepsTheOneItHad) {
    // Re-reads give: 甲 at the start, then an emptied box twice, then 乙.
    // The emptied box must not match every record in between.
    std::vector<Record> records;
    // Odd records are 甲 and even ones 乙, 3000 of each. With the names alternating, a query that
    // wrongly matched everything would soon hit a 乙.
    for (int i = 0; i < 6000; ++i) records.push_back(MakeRecord(i % 2 ? L"甲" : L"乙", L"文"));
    TempFile f(testing::Concat(records));

    const std::wstring reads[] = {L"甲", L"", L""};
    int pumps = 0;
    std::size_t jia = 0, yi = 0, yiBeforeChange = 0;
    SearchHooks hooks;
    hooks.readQuery = [&] {
        // By pump count the reads are: 0 gives 甲 in Name, 1 an empty text in Text, 2 an empty text
        // in Name, and 3 onwards 乙 in Name. The bound on `pumps` also keeps the index within the
        // three entries of `reads`.
        return SearchQuery{pumps < 3 ? reads[pumps] : L"乙", pumps == 1 ? SearchField::Text : SearchField::Name};
    };
    hooks.onHit = [&](std::uint64_t, const std::uint8_t* record) {
        Quotation q;
        DecodeRecord(record, kAnsiCodePage, q);
        (q.name == L"甲" ? jia : yi)++;
        // Until the third pump the only non-empty text given was 甲, so a 乙 hit in that time means
        // an emptied box was taken as a query.
        if (q.name == L"乙" && pumps < 3) ++yiBeforeChange;
    };
    hooks.pump = [&] { ++pumps; };
    SearchOptions options;
    options.sliceMilliseconds = 0;
    SearchFile(f.Path(), hooks, options);
    // With fewer pumps the search might end before 乙 was ever read, and the checks below would say
    // nothing about the change.
    ASSERT_GT(pumps, 4);
    EXPECT_EQ(yiBeforeChange, 0u) << "an empty re-read (or its mode alone) changed the query";
    EXPECT_GT(jia, 0u);
    EXPECT_GT(yi, 0u) << "a changed non-empty text still takes effect";
    // While 甲 is the query the 乙 records are passed over, and the other way round, so the two
    // counts together must stay below the 6000 records.
    EXPECT_LT(jia + yi, 6000u);
}

// A file of `count` records, record i holding the text i; hits kept for it.
struct HeldFile {
    // The default SIZE_MAX is never reached by the record index, so no record is damaged unless a
    // test names one. `file` is declared before `hits` and is ready when the body stamps it.
    explicit HeldFile(std::size_t count, std::size_t damaged = SIZE_MAX) : file(Records(count, damaged)) {
        // This file object is local to the constructor; afterwards `hits` has just the path and
        // the stamp to go by.
        QuotationFile open;
        FileStamp stamp;
        EXPECT_TRUE(open.Open(file.Path()) && open.Stamp(stamp));
        hits.Start(file.Path(), stamp);
    }
    // Static, so that a test can build other contents of exactly the same size: Records(3000, 0)
    // differs from Records(3000, SIZE_MAX) in record 0 alone. The damaged record has a name length
    // of -1, which does not decode.
    static std::vector<std::uint8_t> Records(std::size_t count, std::size_t damaged) {
        std::vector<Record> records;
        for (std::size_t i = 0; i < count; ++i)
            records.push_back(i == damaged ? RawRecord(Ansi(L"甲"), -1, Ansi(L"文"), 1)
                                           : MakeRecord(L"孔子", std::to_wstring(i)));
        return testing::Concat(records);
    }
    // Any failed read becomes a text that no record holds, so comparing with a number fails and
    // shows the reason.
    std::wstring TextOf(std::size_t index) {
        Quotation q;
        return hits.Get(index, q) == QuotationHits::Read::Ok ? q.text : L"(unread)";
    }
    TempFile file;
    QuotationHits hits;
};

TEST(QuotationHits, KeepsRecordNumbersAndReadsTheRecordsBack) {
    HeldFile held(9000, 4100);
    // The numbers sit on both sides of 64, 4096 and 8192, and include the damaged record 4100, the
    // last record 8999, and 9500, which the file does not have. Add takes them all, and the
    // difference shows only on reading.
    const std::vector<std::uint64_t> numbers = {0, 1, 63, 64, 4095, 4096, 4100, 8191, 8192, 8999, 9500};
    for (std::uint64_t n : numbers) held.hits.Add(n);
    ASSERT_EQ(held.hits.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(held.hits.Number(i), numbers[i]) << i;
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 8u, 9u}) EXPECT_EQ(held.TextOf(i), std::to_wstring(numbers[i])) << i;
    Quotation q;
    EXPECT_EQ(held.hits.Get(6, q), QuotationHits::Read::Gone) << "a record that no longer decodes";
    EXPECT_EQ(held.hits.Get(10, q), QuotationHits::Read::Gone) << "beyond the end of the file";
    // Eleven hits are held, so index 11 is no hit at all. That is OutOfRange, whereas Gone is for
    // a hit that is held but whose record cannot be had.
    EXPECT_EQ(held.hits.Get(11, q), QuotationHits::Read::OutOfRange);

    // Clearing forgets the hits but not the file: a running search adds on.
    held.hits.Clear();
    EXPECT_TRUE(held.hits.empty());
    EXPECT_EQ(held.hits.Get(0, q), QuotationHits::Read::OutOfRange);
    held.hits.Add(7000);
    EXPECT_EQ(held.TextOf(0), L"7000");
}

TEST(QuotationHits, NeverReadsAFileThatIsNotTheOneSearched) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"deleted", [](const fs::path& p) { fs::remove(p); }},
        {"grown",
         [](const fs::path& p) {
             const Record more = MakeRecord(L"老子", L"道");
             std::ofstream(p, std::ios::binary | std::ios::app)
                 .write(reinterpret_cast<const char*>(more.data()), std::streamsize(more.size()));
         }},
        {"written again later, same size",
         [](const fs::path& p) {
             const auto written = fs::last_write_time(p);
             const auto bytes = HeldFile::Records(3000, 0);
             // Opening for both input and output overwrites in place without truncating, so the
             // size stays the same and only the contents and the time differ.
             std::fstream(p, std::ios::binary | std::ios::in | std::ios::out)
                 .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
             // The time is set explicitly two seconds on, because a rewrite this soon after the
             // first could otherwise carry the same time on a file system with coarse time stamps.
             fs::last_write_time(p, written + std::chrono::seconds(2));
         }},
        {"replaced by another file of the same size",
         [](const fs::path& p) {
             // The replacement has the same number of records and so the same size; size alone
             // cannot show that the path now leads to another file.
             TempFile other(HeldFile::Records(3000, 0));
             fs::rename(other.Path(), p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldFile held(3000);
        for (std::uint64_t n = 0; n < 3000; ++n) held.hits.Add(n);
        // This read must come before the change: it brings the first records into memory, which
        // the last check of the loop relies on.
        ASSERT_EQ(held.TextOf(1), L"1");  // reads the first thousand records or so
        c.change(held.file.Path());
        Quotation q;
        // Hit 2999 lies far beyond what reading hit 1 brought in, so this has to go back to the
        // file, where the change is noticed.
        EXPECT_EQ(held.hits.Get(2999, q), QuotationHits::Read::Gone);
        // Those read before the change are the ones searched, and stay.
        EXPECT_EQ(held.TextOf(2), L"2");
    }
}

TEST(HitsReader, ReadsTheSameRowsAsTheHitsInOneOpening) {
    HeldFile held(9000, 4100);
    const std::vector<std::uint64_t> numbers = {0, 1, 63, 64, 4095, 4096, 4100, 8191, 8192, 8999, 9500};
    for (std::uint64_t n : numbers) held.hits.Add(n);
    HitsReader reader(held.hits);
    // In order, then back to the start and past the end.
    std::vector<std::size_t> order(numbers.size() + 1);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // After the OutOfRange row the reader must still serve earlier rows, so neither that answer
    // nor the Gone for the damaged record may stop it.
    order.insert(order.end(), {2, 0, 9});
    for (std::size_t i : order) {
        SCOPED_TRACE(i);
        Quotation expected;
        const Quotation* got = nullptr;
        const QuotationHits::Read read = reader.Row(i, got);
        // Get is the reference for the status as well as the text, so Gone and OutOfRange must
        // agree too. `got` is looked at only after Ok.
        ASSERT_EQ(read, held.hits.Get(i, expected));
        if (read == QuotationHits::Read::Ok) {
            EXPECT_EQ(got->text, expected.text);
        }
    }
}

TEST(HitsReader, GivesNothingMoreOnceTheFileHasChanged) {
    HeldFile held(9000);
    for (std::uint64_t n = 0; n < 9000; ++n) held.hits.Add(n);
    HitsReader reader(held.hits);
    const Quotation* row = nullptr;
    // The first read has to succeed while the file is unchanged; otherwise the Gone results below
    // would not be due to the change.
    ASSERT_EQ(reader.Row(1, row), QuotationHits::Read::Ok);
    EXPECT_EQ(row->text, L"1");
    const Record more = MakeRecord(L"老子", L"道");
    std::ofstream(held.file.Path(), std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(more.data()), std::streamsize(more.size()));
    EXPECT_EQ(reader.Row(8000, row), QuotationHits::Read::Gone) << "the next chunk";
    // This differs from QuotationHits, which goes on giving the rows it had already read. Here one
    // detected change ends the reader for every row.
    EXPECT_EQ(reader.Row(2, row), QuotationHits::Read::Gone) << "nor a row read before: a copy is whole or nothing";
    // A file gone before the first read gives nothing.
    HeldFile gone(10);
    gone.hits.Add(3);
    std::filesystem::remove(gone.file.Path());
    // The reader is made after the file was removed; the failure is reported by Row.
    HitsReader late(gone.hits);
    EXPECT_EQ(late.Row(0, row), QuotationHits::Read::Gone);
}

TEST(AnsiPattern, GivesBytesOnlyWhenTheyAreExact) {
    const AnsiPattern& gbk = AnsiPatternFor(kAnsiCodePage);
    std::string bytes;
    // The text mixes character widths: two characters of two bytes, then a space and a letter of
    // one byte each, six bytes in all.
    ASSERT_TRUE(gbk.Encode(L"孔子 A", bytes));
    EXPECT_EQ(bytes, Ansi(L"孔子 A"));
    EXPECT_FALSE(gbk.Encode(L"", bytes));

    // What the decoder makes of an invalid pair (a lead byte before a
    // space) cannot be found by bytes.
    const std::wstring invalid = testing::Decoded("\x81 ");
    ASSERT_FALSE(invalid.empty());
    EXPECT_FALSE(gbk.Encode(invalid.substr(0, 1), bytes));
    // Nor can a character the code page does not have.
    EXPECT_FALSE(gbk.Encode(L"\u0E01", bytes));  // Thai
}

TEST(QuotationSearch, ReplacementCharacterIsStillFound) {
    // A lead byte followed by filler is an invalid pair.
    const std::wstring invalid = testing::Decoded("\x81 ");
    ASSERT_FALSE(invalid.empty());
    // The character is taken from what the decoder really produces, so the test does not assume
    // which one it uses.
    const wchar_t replacement = invalid[0];
    TempFile f(testing::Concat({RawRecord("A\x81", 2, "t", 1), MakeRecord(L"B", L"t")}));
    // This runs with the shortcut on. The text has no exact bytes to look for, as the AnsiPattern
    // test shows, so the hit has to come from decoding.
    const auto hits = Search(f.Path(), std::wstring(1, replacement), SearchField::Name);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].name[0], L'A');
}

// Random records, damaged ones included, searched for texts taken from them:
// the shortcut must list exactly what decoding every record lists.
TEST(QuotationSearch, ShortcutAgreesWithDecodingEveryRecord) {
    // A fixed seed, used with plain remainders instead of library distributions, lets a failing
    // probe be met again on the next run.
    std::mt19937 random(20261217);
    // One-byte letters and spaces among two-byte characters make characters start at odd as well
    // as even byte positions, where a byte search can match across a seam.
    const std::wstring alphabet = L"孔子孟老庄道德仁义礼智信天下人之而不AaBb ，。？";
    auto pick = [&](int maxChars) {
        std::wstring s;
        const int n = int(random() % (maxChars + 1));
        for (int i = 0; i < n; ++i) s.push_back(alphabet[random() % alphabet.size()]);
        return s;
    };

    std::vector<Record> records;
    std::vector<std::wstring> probes;
    for (int i = 0; i < 3000; ++i) {
        const std::wstring name = pick(7);
        const std::wstring text = pick(40);
        // Lengths are in characters, as the record stores them. Three of the eight cases below
        // then replace one: a negative name length, a text length from 0 to 199 that may exceed
        // the text, or a name length from 0 to 3.
        std::int32_t nameLength = std::int32_t(name.size());
        std::int32_t textLength = std::int32_t(text.size());
        switch (random() % 8) {
            case 0: nameLength = -1; break;
            case 1: textLength = std::int32_t(random() % 200); break;
            case 2: nameLength = std::int32_t(random() % 4); break;
            default: break;
        }
        Record r = RawRecord(Ansi(name), nameLength, Ansi(text), textLength);
        if (random() % 10 == 0) r[random() % kRecordBytes] = std::uint8_t(random());  // noise anywhere
        records.push_back(r);
        // The start is at most size - 2 and the length at most 2, so the piece always fits: a text
        // of 3 characters gives a start of 0 or 1.
        if (text.size() > 2) probes.push_back(text.substr(random() % (text.size() - 1), 1 + random() % 2));
        if (!name.empty()) probes.push_back(name.substr(0, 1 + random() % name.size()));
    }
    TempFile f(testing::Concat(records));

    int checked = 0;
    std::uint64_t fastDecoded = 0, slowDecoded = 0;
    // The stride of 37 spreads the probes over many records; the sixtieth is at index 59 * 37 =
    // 2183.
    for (std::size_t i = 0; i < probes.size() && checked < 60; i += 37, ++checked) {
        const std::wstring probe = TrimSpaces(probes[i]);
        // The alphabet contains a space, so a probe can be nothing but spaces and trim to an empty
        // text, which is no query to compare.
        if (probe.empty()) continue;
        for (SearchField field : {SearchField::Name, SearchField::Text}) {
            SearchStats fast, slow;
            const auto a = Search(f.Path(), probe, field, true, &fast);
            const auto b = Search(f.Path(), probe, field, false, &slow);
            EXPECT_EQ(a, b) << "probe " << i;
            // The third run keeps record numbers and reads the hits back through QuotationHits,
            // which must give the same names and texts as decoding during the search.
            EXPECT_EQ(Search(f.Path(), probe, field, true, nullptr, /*raw=*/true), a) << "probe " << i;
            EXPECT_LE(fast.decoded, slow.decoded);
            fastDecoded += fast.decoded;
            slowDecoded += slow.decoded;
        }
    }
    EXPECT_GT(checked, 30);
    // The shortcut must have spared decoding, or this compared two slow paths.
    EXPECT_LT(fastDecoded * 2, slowDecoded);
}

TEST(QuotationSearch, TrimRemovesOnlyOuterSpaces) {
    EXPECT_EQ(TrimSpaces(L"  孔 子  "), L"孔 子");
    EXPECT_EQ(TrimSpaces(L"   "), L"");
    // A tab is not a space here and stays, even at the outer edge.
    EXPECT_EQ(TrimSpaces(L"\t孔子"), L"\t孔子");
}

}  // namespace
}  // namespace veltrano
