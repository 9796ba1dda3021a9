// The code page a quotation file is read in, on systems of several ANSI code
// pages: the Chinese sample file becomes readable everywhere, and files in
// other code pages are never taken for GBK.
#include "FileCodePage.h"
#include "QuotationHits.h"
#include "QuotationSearch.h"
#include "QuotationTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veltrano {
namespace {

using namespace testing;  // the records and files the tests are built from

// Records of name and text lines in `codePage`, lengths in characters.
std::vector<std::uint8_t> FileIn(CodePage codePage, const std::vector<std::pair<std::wstring, std::wstring>>& lines) {
    std::vector<Record> records;
    for (const auto& [name, text] : lines)
        records.push_back(RawRecord(Ansi(name, codePage), std::int32_t(name.size()), Ansi(text, codePage),
                                    std::int32_t(text.size())));
    return testing::Concat(records);
}

std::vector<std::uint8_t> DemoFile() {
    const std::filesystem::path path = std::filesystem::path(PROJECT_SOURCE_DIR_TEXT) / "demo" / "Data.dbp";
    std::vector<std::uint8_t> bytes;
    QuotationFile file;
    EXPECT_TRUE(file.Open(path)) << path;
    const std::uint8_t* block = nullptr;
    while (const std::size_t n = file.ReadBlock(block)) bytes.insert(bytes.end(), block, block + n * kRecordBytes);
    return bytes;
}

const std::vector<std::pair<std::wstring, std::wstring>> kWestern = {
    {L"Molière", L"Il faut manger pour vivre, et non pas vivre pour manger."},
    {L"Goethe", L"Wer fremde Sprachen nicht kennt, weiß nichts von seiner eigenen."},
    {L"Cervantes", L"El que lee mucho y anda mucho, ve mucho y sabe mucho. ¿Quién sabe?"},
    {L"Camões", L"Amor é fogo que arde sem se ver; é ferida que dói e não se sente."},
    {L"Brontë", L"Æsop's façade: naïve coöperation, déjà vu, crème brûlée, smørrebrød."},
};

const std::vector<std::pair<std::wstring, std::wstring>> kCyrillic = {
    {L"Пушкин", L"Я помню чудное мгновенье: передо мной явилась ты."},
    {L"Толстой", L"Все счастливые семьи похожи друг на друга."},
    {L"Чехов", L"Краткость — сестра таланта."},
    {L"Достоевский", L"Красота спасёт мир."},
    {L"Гоголь", L"И какой же русский не любит быстрой езды?"},
};

// Capital letters only, every word of an even number of them: each pair of
// letters is a valid GBK character, most in the Hanzi rows.
const std::vector<std::pair<std::wstring, std::wstring>> kCyrillicCapitals = {
    {L"ГОГОЛЬ", L"МИРА ДОМА ВОДА ЗИМА ЛЕТО НОЧЬ"},
    {L"ЧЕХОВЪ", L"СЕСТРА ТАЛАНТ ГОРОДА ДОРОГА"},
    {L"БЛОК", L"НОЧЬ УЛИЦ ФОНАРЬ АПТЕКА"},
    {L"ПУШКИН", L"МОРОЗЫ СОЛНЦЕ ДЕНЬ ЧУДЕСНЫЙ"},
};

const std::vector<std::pair<std::wstring, std::wstring>> kBig5 = {
    {L"孔子", L"學而時習之，不亦說乎？有朋自遠方來，不亦樂乎？"},   {L"老子", L"道可道，非常道；名可名，非常名。"},
    {L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"},         {L"莊子", L"吾生也有涯，而知也無涯。"},
    {L"李白", L"床前明月光，疑是地上霜。舉頭望明月，低頭思故鄉。"},
};

TEST(FileCodePage, ReadsGbkAsGbkWhereTheSystemCannotAndNothingElse) {
    struct File {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool gbk;  // what the bytes are
    };
    const File files[] = {
        {"the demo file (GBK)", DemoFile(), true},
        {"Western (1252)", FileIn(1252, kWestern), false},
        {"Cyrillic (1251)", FileIn(1251, kCyrillic), false},
        {"Cyrillic capitals in words of even length (1251)", FileIn(1251, kCyrillicCapitals), false},
        {"Big5 (950)", FileIn(950, kBig5), false},
        {"ASCII only", FileIn(1252, {{L"Laozi", L"The Tao that can be told is not the eternal Tao."}}), false},
        {"one short Chinese record", FileIn(936, {{L"孔子", L"仁"}}), false},  // too little to tell
        {"empty", {}, false},
    };
    ASSERT_GT(files[0].bytes.size(), 100 * kRecordBytes);
    for (const File& f : files) {
        SCOPED_TRACE(f.what);
        const std::size_t records = f.bytes.size() / kRecordBytes;
        EXPECT_EQ(LooksLikeGbk(f.bytes.data(), records), f.gbk);
        // The system's code page decides first: a double-byte East Asian
        // system reads every file as before, any other reads GBK as GBK.
        struct System {
            CodePage acp;
            CodePage expected;
        };
        const CodePage ifGbk = f.gbk ? kGbkCodePage : kAnsiCodePage;
        const System systems[] = {{936, kAnsiCodePage}, {950, kAnsiCodePage}, {932, kAnsiCodePage},
                                  {949, kAnsiCodePage}, {1252, ifGbk},        {1251, ifGbk},
                                  {1250, ifGbk},        {437, ifGbk}};
        for (const System& s : systems)
            EXPECT_EQ(CodePageForRecords(s.acp, f.bytes.data(), records), s.expected) << "system code page " << s.acp;
    }
}

TEST(FileCodePage, OneRecordOfAnotherCodePageMakesTheFileNotGbk) {
    std::vector<std::uint8_t> bytes = DemoFile();
    ASSERT_TRUE(LooksLikeGbk(bytes.data(), bytes.size() / kRecordBytes));
    // A Cyrillic record among the Chinese ones: ends in a lone lead byte.
    const std::vector<std::uint8_t> other = FileIn(1251, {{L"Блок", L"Ночь, улица, фонарь, аптека."}});
    bytes.insert(bytes.begin() + 7 * kRecordBytes, other.begin(), other.end());
    EXPECT_FALSE(LooksLikeGbk(bytes.data(), bytes.size() / kRecordBytes));
    // Beyond the sample it is not looked at; it decodes to replacement
    // characters like any invalid bytes.
    std::vector<std::uint8_t> large = DemoFile();
    while (large.size() < (kCodePageSampleRecords + 10) * kRecordBytes) {
        const std::vector<std::uint8_t> again = DemoFile();
        large.insert(large.end(), again.begin(), again.end());
    }
    large.insert(large.end(), other.begin(), other.end());
    testing::TempFile file(large);
    EXPECT_EQ(CodePageForFile(1252, file.Path()), kGbkCodePage);
    EXPECT_EQ(CodePageForFile(936, file.Path()), kAnsiCodePage);
    EXPECT_EQ(CodePageForFile(1252, file.Path() / "missing"), kAnsiCodePage);
}

TEST(FileCodePage, TheBytesBeyondTheLengthsAreNotJudged) {
    // Filler after the text is whatever the writer left there.
    std::vector<std::uint8_t> bytes = DemoFile();
    for (std::size_t i = 0; i < bytes.size(); i += kRecordBytes)
        if (ReadLength(&bytes[i], kTextLengthOffset) < 50) bytes[i + kTextLengthOffset - 1] = 0xFF;
    EXPECT_TRUE(LooksLikeGbk(bytes.data(), bytes.size() / kRecordBytes));
}

TEST(FileCodePage, TheChosenCodePageSearchesAndShowsTheFile) {
    // The demo file on a Western system: read in the system's code page its
    // names are nonsense and a Chinese text cannot even be looked for; read
    // in the code page chosen for it, the search finds and shows them.
    testing::TempFile demo(DemoFile());
    struct Case {
        const char* what;
        CodePage codePage;
        std::size_t hits;
    };
    const Case cases[] = {{"as the system reads it", 1252, 0},
                          {"as chosen for it", CodePageForFile(1252, demo.Path()), 49}};
    ASSERT_EQ(cases[1].codePage, kGbkCodePage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuotationFile file;
        FileStamp stamp;
        ASSERT_TRUE(file.Open(demo.Path()) && file.Stamp(stamp));
        QuotationHits hits;
        hits.Start(demo.Path(), stamp, c.codePage);
        SearchHooks hooks;
        hooks.readQuery = [] { return SearchQuery{L"孔子", SearchField::Name}; };
        hooks.onHit = [&](std::uint64_t number, const std::uint8_t*) { hits.Add(number); };
        SearchOptions options;
        options.codePage = c.codePage;
        SearchFile(file, hooks, options);
        EXPECT_EQ(hits.size(), c.hits);
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const Quotation* row = nullptr;
            ASSERT_EQ(hits.Row(i, row), QuotationHits::Read::Ok);
            EXPECT_EQ(row->name, L"孔子");
        }
    }
}

}  // namespace
}  // namespace veltrano
