// Decoding of single records and reading of whole files as a stream. These
// tests run with the Chinese ANSI code page (936), where a double-byte
// character must count as one character.
#include "QuotationFile.h"
#include "QuotationRecord.h"
#include "QuotationTestSupport.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

using namespace testing;  // the records and files the tests are built from

TEST(QuotationRecord, RunsUnderTheChineseCodePage) {
    // Everything below assumes GBK; a test run without LANG=zh_CN.UTF-8 would
    // check the wrong thing, so say so instead.
    ASSERT_EQ(SystemAnsiCodePage(), 936u);
}

struct FieldCase {
    const char* what;
    std::wstring name;  // decoded from these characters
    std::int32_t nameLength;
    std::wstring text;
    std::int32_t textLength;
    std::wstring wantName;
    std::wstring wantText;
};

TEST(QuotationRecord, DecodesAndCutsFields) {
    const std::wstring fullName = L"司马迁太史公曰A";  // 7 double-byte + 1 = 15 bytes
    const std::wstring longText(59, L'道');            // 118 bytes
    const FieldCase cases[] = {
        {"lengths as written", L"孔子", 2, L"学而时习之", 5, L"孔子", L"学而时习之"},
        {"double-byte character counts once", L"老子", 1, L"上善若水", 2, L"老", L"上善"},
        {"zero lengths", L"孟子", 0, L"仁者无敌", 0, L"", L""},
        {"name fills all 15 bytes", fullName, 8, longText + L"x", 60, fullName, longText + L"x"},
        // Seven Chinese characters take 14 bytes and decode to 8 characters
        // with the filler: the field is padded to 15 characters.
        {"length to the end of the field", L"孔子", 15, L"仁", 119, L"孔子" + std::wstring(13, L' '),
         L"仁" + std::wstring(118, L' ')},
        {"length beyond the field gives the whole field", L"孔子", 1000, L"仁", 0x7fffffff,
         L"孔子" + std::wstring(13, L' '), L"仁" + std::wstring(118, L' ')},
        {"length between text and padding", L"AB", 4, L"", 3, L"AB  ", L"   "},
    };
    for (const FieldCase& c : cases) {
        const Record r = RawRecord(Ansi(c.name), c.nameLength, Ansi(c.text), c.textLength);
        Quotation q;
        ASSERT_TRUE(DecodeRecord(r.data(), kAnsiCodePage, q)) << c.what;
        EXPECT_EQ(q.name, c.wantName) << c.what;
        EXPECT_EQ(q.text, c.wantText) << c.what;
    }
}

TEST(QuotationRecord, FillerIsDecodedLikeText) {
    // Filler is whatever the writer left; with NUL filler a length beyond
    // the text shows those NULs, as the field holds them.
    const Record r = RawRecord(Ansi(L"孔子"), 3, Ansi(L"仁"), 2, 0);
    Quotation q;
    ASSERT_TRUE(DecodeRecord(r.data(), kAnsiCodePage, q));
    EXPECT_EQ(q.name, std::wstring(L"孔子\0", 3));
    EXPECT_EQ(q.text, std::wstring(L"仁\0", 2));
}

TEST(QuotationRecord, NegativeLengthMakesTheRecordUnreadable) {
    const std::int32_t negatives[] = {-1, -15, INT32_MIN};
    for (std::int32_t bad : negatives) {
        Quotation q{L"before", L"before"};
        const Record badName = RawRecord(Ansi(L"孔子"), bad, Ansi(L"仁"), 1);
        EXPECT_FALSE(DecodeRecord(badName.data(), kAnsiCodePage, q)) << bad;
        const Record badText = RawRecord(Ansi(L"孔子"), 2, Ansi(L"仁"), bad);
        EXPECT_FALSE(DecodeRecord(badText.data(), kAnsiCodePage, q)) << bad;
        EXPECT_EQ(q.name, L"before");  // left untouched
        EXPECT_EQ(q.text, L"before");
    }
}

TEST(QuotationRecord, InvalidBytesBecomeOneReplacementEach) {
    // 0xFF is neither a character nor a lead byte in GBK, and a lead byte
    // cut off by the end of the field has no partner: both still decode,
    // the characters around them are intact, and the lengths still count
    // characters of the decoded field.
    std::string name =
        "A\xFF"
        "B";
    std::string text = Ansi(L"天下");
    std::string cut(kTextBytes - 1, 'x');
    cut.push_back('\xB0');  // lead byte in the last byte of the text field

    Quotation q;
    const Record r = RawRecord(name, 3, text, 2);
    ASSERT_TRUE(DecodeRecord(r.data(), kAnsiCodePage, q));
    ASSERT_EQ(q.name.size(), 3u);
    EXPECT_EQ(q.name[0], L'A');
    EXPECT_NE(q.name[1], L'\xFF');
    EXPECT_EQ(q.name[2], L'B');
    EXPECT_EQ(q.text, L"天下");

    const Record r2 = RawRecord("x", 1, cut, 200);
    ASSERT_TRUE(DecodeRecord(r2.data(), kAnsiCodePage, q));
    ASSERT_EQ(q.text.size(), kTextChars);
    EXPECT_EQ(q.text.substr(0, kTextBytes - 1), std::wstring(kTextBytes - 1, L'x'));
}

// Reads every record of a file the way a search does.
std::vector<Quotation> ReadAll(const std::filesystem::path& path, std::uint64_t* trailing = nullptr,
                               std::size_t* unreadable = nullptr) {
    std::vector<Quotation> all;
    QuotationFile file;
    EXPECT_TRUE(file.Open(path));
    const std::uint8_t* block = nullptr;
    std::size_t bad = 0;
    while (const std::size_t n = file.ReadBlock(block)) {
        for (std::size_t i = 0; i < n; ++i) {
            Quotation q;
            if (DecodeRecord(block + i * kRecordBytes, kAnsiCodePage, q))
                all.push_back(q);
            else
                ++bad;
        }
    }
    if (trailing) *trailing = file.TrailingBytes();
    if (unreadable) *unreadable = bad;
    return all;
}

TEST(QuotationFile, EmptyFileHasNoRecords) {
    TempFile f({});
    std::uint64_t trailing = 99;
    EXPECT_TRUE(ReadAll(f.Path(), &trailing).empty());
    EXPECT_EQ(trailing, 0u);
}

TEST(QuotationFile, TruncatedLastRecordIsPassedOver) {
    auto bytes = testing::Concat({MakeRecord(L"孔子", L"仁"), MakeRecord(L"孟子", L"义")});
    bytes.resize(bytes.size() - 1);  // the second record loses its last byte
    TempFile f(bytes);
    std::uint64_t trailing = 0;
    const auto all = ReadAll(f.Path(), &trailing);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, L"孔子");
    EXPECT_EQ(trailing, kRecordBytes - 1);
}

TEST(QuotationFile, DamagedRecordDoesNotStopTheRest) {
    TempFile f(testing::Concat({MakeRecord(L"甲", L"一"), RawRecord("x", -1, "y", 1), MakeRecord(L"乙", L"二")}));
    std::size_t bad = 0;
    const auto all = ReadAll(f.Path(), nullptr, &bad);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].name, L"乙");
    EXPECT_EQ(bad, 1u);
}

TEST(QuotationFile, ReadsAcrossBlocksInOrder) {
    // More records than one block holds, so that block seams are crossed.
    const std::size_t count = QuotationFile::kBlockRecords * 2 + 7;
    std::vector<Record> records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(MakeRecord(L"名" + std::to_wstring(i), L"文" + std::to_wstring(i)));
    TempFile f(testing::Concat(records));
    const auto all = ReadAll(f.Path());
    ASSERT_EQ(all.size(), count);
    for (std::size_t i = 0; i < count; i += 997) EXPECT_EQ(all[i].text, L"文" + std::to_wstring(i));
    EXPECT_EQ(all.back().name, L"名" + std::to_wstring(count - 1));
}

TEST(QuotationFile, MissingFileOrFolderDoesNotOpen) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (const std::filesystem::path& path : {folder / "no-such-folder" / "Data.dbp", folder}) {
        QuotationFile file;
        EXPECT_FALSE(file.Open(path)) << path;
        EXPECT_FALSE(file.IsOpen());
        const std::uint8_t* block = nullptr;
        EXPECT_EQ(file.ReadBlock(block), 0u);
    }
}

}  // namespace
}  // namespace veltrano
