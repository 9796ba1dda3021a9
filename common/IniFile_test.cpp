/*
 * Checks how IniFile picks an encoding, reads lines, cuts long values and loads from disk. The
 * parsing tests pass bytes straight to Parse, so marks and line ends are exactly what the test
 * spells out; the last test writes a real file to cover Load. The table tests look values up with
 * a default that their input does not contain, so a missing key cannot be mistaken for an empty
 * value. Characters outside ASCII are written as escapes, which keeps the expected values
 * independent of the encoding of the source.
 */
#include "IniFile.h"
#include "Driver.h"

#include <gtest/gtest.h>

using common::mdlCommon::IniFile;
using Encoding = IniFile::Encoding;

namespace {

// "[Starter]\nLoading=正在准备\nCancel=取消" in UTF-16LE with its mark.
std::string Utf16Le(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    // Low byte first: U+6B63 becomes 63 6B, the order in which Parse puts units together.
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

const wchar_t kPreparing[] = L"\u6b63\u5728\u51c6\u5907";  // 正在准备
const wchar_t kCancel[] = L"\u53d6\u6d88";                 // 取消

}  // namespace

// Unicode files name their encoding by the mark; a file without one is in
// the ANSI code page, whatever bytes follow.
TEST(IniFile, EncodingComesFromTheByteOrderMark) {
    struct Case {
        const char* what;
        std::string bytes;
        Encoding encoding;
        std::wstring loading, cancel;
    };
    // The first UTF-16LE row has no line end after its last value, so it also covers a file that
    // stops in the middle of a line. The empty row is ANSI and not Absent, because Parse was given
    // a file, only one without bytes.
    const Case cases[] = {
        {"UTF-8 with mark",
         "\xEF\xBB\xBF[Starter]\r\nLoading=\xE6\xAD\xA3\xE5\x9C\xA8\xE5\x87\x86\xE5\xA4\x87\r\nCancel=\xE5\x8F\x96\xE6"
         "\xB6\x88\r\n",
         Encoding::Utf8, kPreparing, kCancel},
        {"UTF-16LE with mark", Utf16Le(L"[Starter]\r\nLoading=" + std::wstring(kPreparing) + L"\r\nCancel=" + kCancel),
         Encoding::Utf16LE, kPreparing, kCancel},
        {"UTF-16LE, LF line ends", Utf16Le(L"[Starter]\nLoading=a\nCancel=b\n"), Encoding::Utf16LE, L"a", L"b"},
        {"ANSI", "[Starter]\r\nLoading=Preparing\r\nCancel=Cancel\r\n", Encoding::Ansi, L"Preparing", L"Cancel"},
        // UTF-8 without the mark is read as the ANSI code page it is not: no
        // guessing from the bytes.
        {"UTF-8 without mark", "[Starter]\r\nLoading=x\r\nCancel=y\r\n", Encoding::Ansi, L"x", L"y"},
        {"empty", "", Encoding::Ansi, L"<Null>", L"<Null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile ini = IniFile::Parse(c.bytes);
        EXPECT_EQ(ini.encoding(), c.encoding);
        EXPECT_EQ(ini.Value(L"Starter", L"Loading", L"<Null>"), c.loading);
        // Asks in a different case from the file's, so the lookup works only if section and key
        // names are both folded.
        EXPECT_EQ(ini.Value(L"starter", L"CANCEL", L"<Null>"), c.cancel);
    }
}

// What the system's profile reader does with names, values, quotes,
// comments and repeats.
TEST(IniFile, LinesReadAsTheProfileReaderReadsThem) {
    // The order of these lines is part of the test: "top" comes before any section, the second
    // Name1 must lose to the first, and "[setup]" repeats "[Setup]" in another case, so its key
    // must vanish.
    const IniFile ini = IniFile::Parse(
        "top=before any section\r\n"
        "[Setup]\r\n"
        "  Count = 2 \r\n"
        "Name1=\tFirst\t\r\n"
        "Quoted=\"  in quotes  \"\r\n"
        "Single='x'\r\n"
        "Half=\"open\r\n"
        "; Name2=commented out\r\n"
        "NoEquals\r\n"
        "Empty=\r\n"
        "Name1=second of the name\r\n"
        "Equals=a=b\r\n"
        "[ Settings ]\r\n"
        "Application=App.exe\r\n"
        "[setup]\r\n"
        "Late=in a repeated section\r\n");
    struct Case {
        const wchar_t *section, *key, *value;
    };
    const Case cases[] = {
        {L"Setup", L"Count", L"2"},
        {L"Setup", L"Name1", L"First"},
        {L"Setup", L"Quoted", L"  in quotes  "},
        {L"Setup", L"Single", L"x"},
        {L"Setup", L"Half", L"\"open"},
        {L"Setup", L"Name2", L"<d>"},
        {L"Setup", L"NoEquals", L"<d>"},
        {L"Setup", L"Empty", L""},
        {L"Setup", L"Equals", L"a=b"},
        {L"Settings", L"Application", L"App.exe"},
        {L"Setup", L"Late", L"<d>"},
        {L"", L"top", L"<d>"},
        {L"Nowhere", L"Count", L"<d>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.Value(c.section, c.key, L"<d>"), c.value) << c.section << L"/" << c.key;
    // NoEquals is listed although its value reads as the default, Name1 appears once, and neither
    // the commented Name2 nor Late appears.
    EXPECT_EQ(ini.KeyNames(L"SETUP"), (std::vector<std::wstring>{L"Count", L"Name1", L"Quoted", L"Single", L"Half",
                                                                 L"NoEquals", L"Empty", L"Equals"}));
    EXPECT_TRUE(ini.KeyNames(L"Nowhere").empty());
}

TEST(IniFile, UnicodeValuesAreCutTo254UnitsNeverHalfAPair) {
    const std::wstring longValue(300, L'\u4e2d');
    // The 253 letters put the high half of the pair at index 253, the last place within the limit.
    // The cut must then step back to 253 units instead of keeping 254.
    std::wstring pairAtTheEdge(253, L'a');
    pairAtTheEdge += L"\U0001F600xyz";  // a surrogate pair in units 254 and 255
    const IniFile ini = IniFile::Parse(Utf16Le(L"[S]\r\nLong=" + longValue + L"\r\nPair=" + pairAtTheEdge + L"\r\n"));
    EXPECT_EQ(ini.Value(L"S", L"Long", L""), std::wstring(254, L'\u4e2d'));
    EXPECT_EQ(ini.Value(L"S", L"Pair", L""), std::wstring(253, L'a'));
}

TEST(IniFile, LoadReadsTheFileAndAnAbsentOneIsEmpty) {
    tests::TempFolder dir{L"inifile"};
    ASSERT_TRUE(tests::WriteBytes(dir / L"a.ini", Utf16Le(L"[S]\r\nK=v\r\n")));
    const IniFile ini = IniFile::Load(dir / L"a.ini");
    EXPECT_EQ(ini.encoding(), Encoding::Utf16LE);
    EXPECT_EQ(ini.Value(L"S", L"K", L""), L"v");
    // A missing file gives the default for each lookup, like an empty one; only exists() and
    // encoding() tell them apart.
    const IniFile absent = IniFile::Load(dir / L"absent.ini");
    EXPECT_FALSE(absent.exists());
    EXPECT_EQ(absent.Value(L"S", L"K", L"default"), L"default");
    EXPECT_FALSE(IniFile::Load(dir.path()).exists()) << "a folder is no file";
}
