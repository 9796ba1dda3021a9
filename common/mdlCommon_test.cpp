/*
 * Checks the path, placeholder and initialisation-file helpers, mostly with tables of cases run
 * through one loop. The pure text helpers are called directly; those that read the disk work on
 * real files that each test writes into the temporary folder of its fixture. Googletest builds a
 * new fixture object for each test, so a test has to create what it needs itself. Setup steps use
 * ASSERT, which ends the test at once, and the checks use EXPECT, so one bad row does not hide the
 * others.
 */
#include "mdlCommon.h"
#include "Driver.h"

#include <gtest/gtest.h>
#include <windows.h>
#include "TestEnvironment.h"

using common::mdlCommon::FileExists;
using common::mdlCommon::FillPlaceholders;
using common::mdlCommon::JoinPath;
using common::mdlCommon::ReadIniValue;

TEST(JoinPath, OneBackslashAtTheSeam) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    };
    // JoinPath looks only at the folder's last character: "C:\Setup" gets a backslash, "C:\Setup\"
    // does not, and an empty folder, having no last character, gets one too.
    const Case cases[] = {
        {L"C:\\", L"a.inf", L"C:\\a.inf"},
        {L"C:\\Setup", L"a.inf", L"C:\\Setup\\a.inf"},
        {L"C:\\Setup\\", L"a.inf", L"C:\\Setup\\a.inf"},
        {L"", L"a.inf", L"\\a.inf"},  // empty folder: leading backslash
        {L"C:\\Setup", L"Redist\\x.inf", L"C:\\Setup\\Redist\\x.inf"},
        {L"C:\\Setup", L"\\x.inf", L"C:\\Setup\\\\x.inf"},  // the name is not normalised
        {L"C:\\Setup", L"", L"C:\\Setup\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << L" + " << c.name;
}

TEST(FillPlaceholders, ReplacesEveryOccurrence) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> pairs;
        const wchar_t* filled;
    };
    // Each pair works on the result of the pair before it: with "%1" to "%2" and then "%2" to "z",
    // the text "%1" becomes "%2" and then "z". A list of one element never enters the loop,
    // because that needs a value after the placeholder.
    const Case cases[] = {
        {L"Installing %1...", {L"%1", L"Fonts"}, L"Installing Fonts..."},
        {L"%1 and %1", {L"%1", L"Fonts"}, L"Fonts and Fonts"},
        {L"no placeholder", {L"%1", L"Fonts"}, L"no placeholder"},
        {L"%1%1", {L"%1", L""}, L""},
        {L"case %1 %P1", {L"%p1", L"x"}, L"case %1 %P1"},  // case-sensitive
        {L"%1-%2", {L"%1", L"a", L"%2", L"b"}, L"a-b"},
        {L"%1", {L"%1", L"%2", L"%2", L"z"}, L"z"},  // pairs apply in order
        {L"%1", {}, L"%1"},
        {L"%1", {L"%1"}, L"%1"},      // a placeholder without value
        {L"%1", {L"", L"x"}, L"%1"},  // an empty placeholder
    };
    for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.pairs), c.filled) << c.text;
}

TEST(FillPlaceholders, ValueHoldingThePlaceholderIsInsertedOnce) {
    // The search goes on behind the inserted value. In "%1/%1" with the value "%1%1", the first
    // replacement gives "%1%1/%1", the search resumes at index 4, finds the next placeholder at 5
    // and ends with "%1%1/%1%1". Resuming at the start of the value would find the placeholder
    // again without end.
    EXPECT_EQ(FillPlaceholders(L"Setup %1 now", {L"%1", L"copy %1"}), L"Setup copy %1 now");
    EXPECT_EQ(FillPlaceholders(L"%1/%1", {L"%1", L"%1%1"}), L"%1%1/%1%1");
    EXPECT_EQ(FillPlaceholders(L"[%1]", {L"%1", L"x%1"}), L"[x%1]");
}

class FileExistsTest : public ::testing::Test {
protected:
    tests::TempFolder dir{L"fe"};
};

TEST_F(FileExistsTest, FilesOfEveryAttributeButNoFolders) {
    struct Case {
        const wchar_t* name;
        DWORD attributes;
    };
    // An exact name is judged by the directory bit alone, so hidden and system files count here,
    // unlike in the pattern search.
    const Case cases[] = {
        {L"plain.txt", FILE_ATTRIBUTE_NORMAL},
        {L"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
        {L"system.txt", FILE_ATTRIBUTE_SYSTEM},
        {L"readonly.txt", FILE_ATTRIBUTE_READONLY},
        {L"all.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY},
    };
    for (const auto& c : cases) {
        std::wstring path = dir / c.name;
        ASSERT_TRUE(tests::WriteBytes(path, "x"));
        // Set after the content is written, as a read-only file could not be opened for writing.
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
        EXPECT_TRUE(FileExists(path)) << c.name;
    }
    ASSERT_TRUE(CreateDirectoryW((dir / L"sub").c_str(), nullptr));
    EXPECT_FALSE(FileExists(dir / L"sub"));
    EXPECT_FALSE(FileExists(dir / L"sub\\"));
    ASSERT_TRUE(CreateDirectoryW((dir / L"hiddendir").c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW((dir / L"hiddendir").c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(FileExists(dir / L"hiddendir"));
    EXPECT_FALSE(FileExists(dir.path()));
}

// Device names answer in every folder; none of them is a file, even where
// a file system would let a file of that name be made.
TEST_F(FileExistsTest, DeviceNamesAreNoFiles) {
    struct Case {
        const wchar_t* name;
        bool device;
    };
    // The name is cut at its first dot and then loses trailing spaces: "com9.x.y" leaves COM9 and
    // "nul .inf" leaves NUL, while "a.nul" leaves only A. "COM0" fails on its digit and "LPT10" on
    // its length of five.
    const Case cases[] = {
        {L"CON", true},       {L"nul", true},     {L"NUL.txt", true},  {L"nul .inf", true}, {L"PRN", true},
        {L"aux.dll", true},   {L"COM1", true},    {L"com9.x.y", true}, {L"LPT1", true},     {L"lpt9", true},
        {L"COM\u00b9", true}, {L"CONOUT$", true}, {L"COM0", false},    {L"LPT10", false},   {L"CONSOLE", false},
        {L"NULL", false},     {L"xnul", false},   {L"a.nul", false},   {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::mdlCommon::IsDeviceName(c.name), c.device) << c.name;
        // A folder in front must not change the answer, since only the part after the last
        // separator counts.
        EXPECT_EQ(common::mdlCommon::IsDeviceName(dir / c.name), c.device) << c.name << L" in a folder";
        if (c.device) {
            EXPECT_FALSE(FileExists(dir / c.name)) << c.name;
        }
    }
    EXPECT_FALSE(FileExists(L"NUL"));
    // The name is tested before the disk is asked, so the answer does not depend on whether that
    // folder exists.
    EXPECT_FALSE(FileExists(L"C:\\windows\\con"));
}

TEST_F(FileExistsTest, PathsOverTheOldLimit) {
    // Each round adds 26 characters, so every added folder name stays short while the whole path
    // reaches at least 300, beyond both kLongPathFrom (248) and MAX_PATH (260).
    std::wstring folder = dir.path();
    while (folder.size() < 300) folder += L"\\a fairly long folder name";
    const std::wstring file = folder + L"\\Long.inf";
    ASSERT_GT(file.size(), 260u);
    // The prefix is written out by hand for the setup only; FileExists below gets the plain path
    // and has to add it through LongPath.
    ASSERT_TRUE(tests::WriteBytes(L"\\\\?\\" + file, "x"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder)) << "a folder, however long";
    EXPECT_FALSE(FileExists(folder + L"\\Absent.inf"));
    // A pattern takes the second way through FileExists, the directory search, which needs the
    // prefixed path as well.
    EXPECT_TRUE(FileExists(folder + L"\\*.inf"));
}

TEST(LongPath, PrefixOnlyWhereTheLengthNeedsIt) {
    // 303 characters, the drive and one long name. Nothing of that name has to exist, as LongPath
    // only works on the text.
    const std::wstring deep = L"C:\\" + std::wstring(300, L'x');
    struct Case {
        std::wstring path, expected;
    };
    // The first path has 14 characters and stays as it is. In the long ones "\.\sub\..\a.inf"
    // shrinks to "\a.inf" and "/" turns into "\" before the prefix goes on, and for a network path
    // "\\?\UNC\" takes the place of the two leading backslashes.
    const Case cases[] = {
        {L"C:\\short\\a.inf", L"C:\\short\\a.inf"},
        {deep, L"\\\\?\\" + deep},
        {deep + L"\\.\\sub\\..\\a.inf", L"\\\\?\\" + deep + L"\\a.inf"},  // made clean first
        {L"C:/" + std::wstring(300, L'y'), L"\\\\?\\C:\\" + std::wstring(300, L'y')},
        {L"\\\\server\\share\\" + std::wstring(300, L'z'), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'z')},
        {L"\\\\?\\" + deep, L"\\\\?\\" + deep},  // already prefixed
    };
    for (const Case& c : cases) EXPECT_EQ(common::mdlCommon::LongPath(c.path), c.expected) << c.path;
}

TEST_F(FileExistsTest, MissingNames) {
    EXPECT_FALSE(FileExists(dir / L"missing.txt"));
    EXPECT_FALSE(FileExists(dir / L"missing\\deeper.txt"));
    // Turned away before any call to the system.
    EXPECT_FALSE(FileExists(L""));
    EXPECT_FALSE(FileExists(L"Z:\\surely\\not\\here.inf"));
}

TEST_F(FileExistsTest, PatternMatchesPlainFilesOnly) {
    ASSERT_TRUE(tests::WriteBytes(dir / L"hidden.inf", "x"));
    ASSERT_TRUE(SetFileAttributesW((dir / L"hidden.inf").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // No file can be called "*.inf", so the attribute query fails and the directory search
    // decides; it passes over hidden entries, though the exact name of this file would count.
    EXPECT_FALSE(FileExists(dir / L"*.inf"));
    // With both files there, the search has to go past the hidden one, in whatever order the file
    // system lists them.
    ASSERT_TRUE(tests::WriteBytes(dir / L"plain.inf", "x"));
    EXPECT_TRUE(FileExists(dir / L"*.inf"));
}

// ---- Options.ini reading against real files -----------------------------------

class ReadIniValueTest : public ::testing::Test {
protected:
    // Has to stay declared before file, whose initialiser uses it.
    tests::TempFolder dir{L"ini"};
    std::wstring file = dir / L"Options.ini";
    // The default is a text that no test file holds as a value in this exact case, so a missing
    // key can be told from an empty value.
    std::wstring Read(const wchar_t* section, const wchar_t* key, const wchar_t* def = L"<Null>") {
        return ReadIniValue(section, key, def, file);
    }
};

TEST_F(ReadIniValueTest, ValuesDefaultsAndTrimming) {
    ASSERT_TRUE(tests::WriteBytes(file,
                                  "[Starter]\r\n"
                                  "Loading=Preparing...\r\n"
                                  "Cancel=  Cancel  \r\n"
                                  "Lower=<null>\r\n"
                                  "Empty=\r\n"
                                  "Inner=a  b\r\n"
                                  "Tabbed=\tx\t\r\n"
                                  "[Setup]\r\n"
                                  "Count=2\r\n"));
    EXPECT_EQ(Read(L"Starter", L"Loading"), L"Preparing...");
    EXPECT_EQ(Read(L"starter", L"LOADING"), L"Preparing...");  // names ignore case
    EXPECT_EQ(Read(L"Starter", L"Cancel"), L"Cancel");
    EXPECT_EQ(Read(L"Starter", L"Lower"), L"<null>");  // kept as written
    EXPECT_EQ(Read(L"Starter", L"Empty"), L"");        // present, not missing
    // Only the ends are trimmed; the two spaces inside stay.
    EXPECT_EQ(Read(L"Starter", L"Inner"), L"a  b");
    EXPECT_EQ(Read(L"Setup", L"Count", L"0"), L"2");
    EXPECT_EQ(Read(L"Starter", L"Absent"), L"<Null>");
    EXPECT_EQ(Read(L"Nowhere", L"Loading"), L"<Null>");
    EXPECT_EQ(Read(L"Settings", L"Application", L""), L"");
    // The default goes through the same trimming as a value from the file.
    EXPECT_EQ(Read(L"Settings", L"Application", L"  padded default  "), L"padded default");
}

TEST_F(ReadIniValueTest, LongValueIsCutTo254Bytes) {
    std::string value;
    // The letters run in a cycle of 26, so a cut that begins at the wrong place shows as well as
    // one of the wrong length. The last one kept, index 253, is "t".
    for (int i = 0; i < 300; ++i) value += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(tests::WriteBytes(file, "[S]\r\nLong=" + value + "\r\n"));
    std::wstring got = Read(L"S", L"Long");
    EXPECT_EQ(got.size(), 254u);
    EXPECT_EQ(got, std::wstring(value.begin(), value.begin() + 254));
}

TEST_F(ReadIniValueTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(ReadIniValue(L"Starter", L"Loading", L"<Null>", dir / L"absent.ini"), L"<Null>");
    EXPECT_EQ(ReadIniValue(L"Setup", L"Count", L"0", dir / L"no\\such\\folder.ini"), L"0");
}

TEST_F(ReadIniValueTest, BinaryJunkGivesTheDefault) {
    std::string junk;
    // A fixed start value gives the same 4096 bytes on every run, so a failure can be repeated;
    // the unsigned arithmetic wraps by definition.
    uint32_t x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // cycles.
        char c = static_cast<char>(x >> 24);
        junk += (c == '[' || c == '=') ? '\0' : c;  // no section can start by chance
    }
    ASSERT_TRUE(tests::WriteBytes(file, junk));
    EXPECT_EQ(Read(L"Starter", L"Loading"), L"<Null>");
    EXPECT_EQ(Read(L"Setup", L"Count", L"0"), L"0");
}

TEST_F(ReadIniValueTest, FolderNamedWithCharactersOutsideTheCodePage) {
    // Wine and Windows both offer a short name for such a folder; without
    // one this falls back to the lossy name and reads the default.
    std::wstring folder = dir / L"\u0416\u4e2d\u00e9";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::wstring path = folder + L"\\Options.ini";
    ASSERT_TRUE(tests::WriteBytes(path, "[S]\r\nK=v\r\n"));
    wchar_t shortName[MAX_PATH];
    if (GetShortPathNameW(path.c_str(), shortName, MAX_PATH) == 0) SKIP_UNLESS_CI("no short names on this file system");
    // "v" can only have come from the file, as the default differs.
    EXPECT_EQ(ReadIniValue(L"S", L"K", L"<Null>", path), L"v");
}
