// The code-page converters under the quotation file: the platform's own on
// Windows, iconv elsewhere. Both must agree on everything the record decoding
// and the byte search rely on.
#include "CodePage.h"
#include "QuotationTestSupport.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

using testing::Decoded;

TEST(CodePage, TellsLeadBytesAndCharacterSize) {
    CodePageInfo gbk;
    ASSERT_TRUE(QueryCodePage(936, gbk));
    EXPECT_EQ(gbk.maxCharSize, 2u);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(gbk.leadByte[b], b >= 0x81 && b <= 0xFE) << b;

    CodePageInfo western;
    ASSERT_TRUE(QueryCodePage(1252, western));
    EXPECT_EQ(western.maxCharSize, 1u);
    EXPECT_EQ(std::count(western.leadByte.begin(), western.leadByte.end(), true), 0);

    CodePageInfo utf8;
    ASSERT_TRUE(QueryCodePage(65001, utf8));
    EXPECT_GT(utf8.maxCharSize, 2u);

    CodePageInfo unknown;
    EXPECT_FALSE(QueryCodePage(12345, unknown));
}

TEST(CodePage, EncodesAndDecodesTheCodePagesOwnBytes) {
    struct Case {
        CodePage codePage;
        std::wstring text;
        std::string bytes;
    };
    const Case cases[] = {
        {936, L"孔子 A", "\xBF\xD7\xD7\xD3 A"},
        {936, L"，。", "\xA3\xAC\xA1\xA3"},
        {936, std::wstring(L"a\0b", 3), std::string("a\0b", 3)},  // NUL is a character too
        {1252, L"\u20AC\u00E9", "\x80\xE9"},
        {kAnsiCodePage, L"天下", "\xCC\xEC\xCF\xC2"},  // the tests run under 936
    };
    for (const Case& c : cases) {
        std::string bytes;
        ASSERT_TRUE(EncodeTextExact(c.codePage, c.text, bytes)) << c.codePage;
        EXPECT_EQ(bytes, c.bytes) << c.codePage;
        EXPECT_EQ(Decoded(c.bytes, c.codePage), c.text) << c.codePage;
    }
}

TEST(CodePage, RefusesWhatHasNoExactForm) {
    struct Case {
        const char* what;
        CodePage codePage;
        std::wstring text;
    };
    const Case cases[] = {
        {"Thai in GBK", 936, L"\u0E01"},
        {"best fit A for A with macron", 1252, L"\u0100"},
        {"one character of several", 1252, L"abc\u4E2D"},
        {"empty text", 936, L""},
        {"unknown code page", 12345, L"a"},
    };
    for (const Case& c : cases) {
        std::string bytes = "untouched";
        EXPECT_FALSE(EncodeTextExact(c.codePage, c.text, bytes)) << c.what;
        EXPECT_EQ(bytes, "untouched") << c.what;
    }

    wchar_t out[4];
    const auto* twoChars = reinterpret_cast<const std::uint8_t*>("\xBF\xD7\xD7\xD3");
    EXPECT_EQ(DecodeText(936, twoChars, 4, out, 1), 0u) << "does not fit";
    EXPECT_EQ(DecodeText(936, twoChars, 0, out, 4), 0u) << "no bytes";
    EXPECT_EQ(DecodeText(12345, twoChars, 4, out, 4), 0u) << "unknown code page";
}

TEST(CodePage, InvalidBytesStillDecode) {
    // 0xFF is neither a character nor a lead byte in GBK, and a lead byte at
    // the end has no partner: each becomes one replacement, and the
    // characters around it are intact.
    const std::wstring cut = Decoded("x\xB0");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], L'x');
    const std::wstring lone = Decoded(
        "A\xFF"
        "B");
    ASSERT_EQ(lone.size(), 3u);
    EXPECT_EQ(lone[0], L'A');
    EXPECT_EQ(lone[2], L'B');

    // A lead byte before a byte it cannot pair with: how many characters
    // that makes is the converter's own rule.
#ifdef _WIN32
    // Windows takes the pair as one character, the default one.
    EXPECT_EQ(Decoded("\x81 ").size(), 1u);
#else
    // iconv refuses the lead byte alone; decoding goes on at the next byte.
    EXPECT_EQ(Decoded("\x81 "), std::wstring(L"\uFFFD "));
    EXPECT_EQ(lone[1], L'\uFFFD');
    EXPECT_EQ(cut[1], L'\uFFFD');
    // glibc's CP949 passes over an unassigned pair before it refuses it: the
    // pair is one replacement, and the byte after it is kept.
    EXPECT_EQ(Decoded("A\xA2\xE8"
                      "B",
                      949),
              std::wstring(L"A\uFFFDB"));
#endif
}

}  // namespace
}  // namespace veltrano
