// dbp.exe run as a user runs it: build a quotation file from UTF-8 lines,
// list it back, and refuse lines that cannot be stored, naming the line.
#include <windows.h>

#include <gtest/gtest.h>

#include "RepositoryFiles.h"
#include "TestEnvironment.h"

#include <string>
#include <vector>

#include "Driver.h"
#include "SafeFileReplace.h"

namespace tools {
int DbpRun(int argc, wchar_t** argv);  // the tool itself (dbp.cpp), run in this process
}  // namespace tools

using tools::DbpRun;

namespace {

std::string ReadBytes(const std::wstring& path) { return tests::ReadBytes(path).value_or(""); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Dbp : public ::testing::Test {
protected:
    // Every case writes and reads Chinese texts in the ANSI code page.
    void SetUp() override { REQUIRE_CHINESE_CODE_PAGE(); }

    // dbp.exe with the argument text; its output and errors are caught in
    // files of the scratch folder.
    tests::ConsoleRun RunTool(const std::wstring& arguments) const {
        return tests::RunConsoleProgram(tests::BinFolder() + L"\\dbp.exe", arguments, folder);
    }

    tests::TempFolder folder{L"dbp_test"};
    std::wstring tsv = folder / L"quotations.tsv";
    std::wstring dbp = folder / L"Data.dbp";
};

TEST_F(Dbp, BuildsRecordsAndListsThemBack) {
    // A BOM, CRLF, a blank line, an empty name and a text with the widest
    // fit (59 double-byte characters and one ASCII = 119 bytes).
    const std::string widest = [] {
        std::string s;
        for (int i = 0; i < 59; ++i) s += "道";
        return s + "!";
    }();
    tests::WriteBytes(tsv,
                      "\xEF\xBB\xBF"
                      "孔子\t学而时习之\r\n\n\t无名\n司马迁太史公曰A\t" +
                          widest + "\n");
    const tests::ConsoleRun build = RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"");
    ASSERT_EQ(build.exitCode, 0u) << build.errors;

    const std::string bytes = ReadBytes(dbp);
    ASSERT_EQ(bytes.size(), 3u * 142);
    // First record: GBK name, space filler, length 2 in characters.
    EXPECT_EQ(bytes.substr(0, 4), "\xBF\xD7\xD7\xD3");
    EXPECT_EQ(bytes.substr(4, 11), std::string(11, ' '));
    EXPECT_EQ(bytes.substr(15, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.substr(138, 4), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(bytes.substr(142 * 2 + 15, 4), std::string("\x08\0\0\0", 4));
    EXPECT_EQ(bytes.substr(142 * 2 + 138, 4), std::string("\x3C\0\0\0", 4));

    const tests::ConsoleRun list = RunTool(L"list \"" + dbp + L"\"");
    EXPECT_EQ(list.exitCode, 0u) << list.errors;
    EXPECT_EQ(list.output, "孔子\t学而时习之\n\t无名\n司马迁太史公曰A\t" + widest + "\n");
}

TEST_F(Dbp, RefusesLinesThatCannotBeStoredAndWritesNothing) {
    struct Case {
        const char* what;
        std::string input;
        std::string message;
    };
    const std::string tooLongText(120, 'x');
    const Case cases[] = {
        {"name over 15 bytes", "甲\t一\n司马迁太史公曰AB\t二\n", ":2: name takes 16 bytes"},
        {"text over 119 bytes", "甲\t" + tooLongText + "\n", ":1: text takes 120 bytes"},
        {"character outside GBK", "甲\t一\n\n乙\t二\xE0\xB8\x81\n", ":3: text cannot be written"},
        {"emoji in the name", "\xF0\x9F\x98\x80\t一\n", ":1: name cannot be written"},
        {"no TAB", "甲\t一\n乙 二\n", ":2: no TAB"},
        {"broken UTF-8", "甲\t\xE4\xB8\n", ":1: not valid UTF-8"},
    };
    for (const Case& c : cases) {
        DeleteFileW(dbp.c_str());
        tests::WriteBytes(tsv, c.input);
        const tests::ConsoleRun run = RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"");
        EXPECT_NE(run.exitCode, 0u) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_FALSE(Exists(dbp)) << c.what;
    }
}

TEST_F(Dbp, ListReportsDamageButListsTheRest) {
    tests::WriteBytes(tsv, "甲\t一\n乙\t二\n");
    ASSERT_EQ(RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"").exitCode, 0u);
    std::string bytes = ReadBytes(dbp);
    bytes[15] = '\xFF';  // name length of the first record becomes negative
    bytes[16] = '\xFF';
    bytes[17] = '\xFF';
    bytes[18] = '\xFF';
    bytes += "tail";  // and a piece shorter than a record
    tests::WriteBytes(dbp, bytes);

    const tests::ConsoleRun list = RunTool(L"list \"" + dbp + L"\"");
    EXPECT_NE(list.exitCode, 0u);
    EXPECT_EQ(list.output, "乙\t二\n");
    EXPECT_NE(list.errors.find("record 1: negative length"), std::string::npos) << list.errors;
    EXPECT_NE(list.errors.find("4 bytes at the end"), std::string::npos) << list.errors;
}

TEST_F(Dbp, SampleDataListsAsItsSource) {
    // demo/Data.dbp is built from quotation-finder/data/quotations.tsv;
    // listing it must give that source back line for line.
    const std::string source = ReadBytes(tests::RepositoryPath("quotation-finder/data/quotations.tsv").wstring());
    ASSERT_FALSE(source.empty());
    const tests::ConsoleRun list = RunTool(L"list \"" + tests::RepositoryPath("demo/Data.dbp").wstring() + L"\"");
    EXPECT_EQ(list.exitCode, 0u) << list.errors;
    EXPECT_EQ(list.output, source);
    std::size_t lines = 0;
    for (char ch : list.output) lines += ch == '\n';
    EXPECT_GE(lines, 200u);
}

TEST_F(Dbp, CodePageOptionWritesAndReadsInThatCodePage) {
    ASSERT_EQ(GetACP(), 936u) << "run with LANG=zh_CN.UTF-8";
    struct Case {
        unsigned codePage;
        std::string lines;
        std::string firstBytes;  // of the name, in that code page
        bool inGbk;              // can be written in the system's code page too
    };
    const Case cases[] = {
        {1251, "Пушкин\tЯ помню чудное мгновенье\n", "\xCF\xF3\xF8\xEA\xE8\xED", true},
        {1252, "Goethe\tWer fremde Sprachen nicht kennt, weiß nichts von seiner eigenen.\n", "Goethe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        tests::WriteBytes(tsv, c.lines);
        if (!c.inGbk) {
            EXPECT_NE(RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"").exitCode, 0u);
        }
        const std::wstring option = L"--code-page " + std::to_wstring(c.codePage);
        const tests::ConsoleRun build = RunTool(L"build " + option + L" \"" + tsv + L"\" \"" + dbp + L"\"");
        ASSERT_EQ(build.exitCode, 0u) << build.errors;
        EXPECT_EQ(ReadBytes(dbp).substr(0, c.firstBytes.size()), c.firstBytes);
        const tests::ConsoleRun list = RunTool(L"list " + option + L" \"" + dbp + L"\"");
        EXPECT_EQ(list.exitCode, 0u) << list.errors;
        EXPECT_EQ(list.output, c.lines);
    }
    // The sample data, named as what it is.
    const tests::ConsoleRun demo =
        RunTool(L"list --code-page 936 \"" + tests::RepositoryPath("demo/Data.dbp").wstring() + L"\"");
    EXPECT_EQ(demo.exitCode, 0u) << demo.errors;
    EXPECT_EQ(demo.output, ReadBytes(tests::RepositoryPath("quotation-finder/data/quotations.tsv").wstring()));

    for (const wchar_t* wrong :
         {L"--code-page 1 list", L"list --code-page x", L"list --code-page 99999", L"list --code-page"}) {
        const tests::ConsoleRun run = RunTool(std::wstring(wrong) + L" \"" + dbp + L"\"");
        EXPECT_EQ(run.exitCode, 2u) << wrong;
    }
}

TEST_F(Dbp, WriteThatFailsHalfWayKeepsThePreviousFile) {
    // Its own folder, to see that no temporary file stays behind.
    const std::wstring full = folder / L"full\\";
    CreateDirectoryW(full.c_str(), nullptr);
    const std::wstring target = full + L"Data.dbp";
    tests::WriteBytes(target, "the previous quotations");
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "name\ttext " + std::to_string(i) + "\n";
    tests::WriteBytes(tsv, lines);

    win::SimulateFullDiskAfter(142 * 40);  // the disk fills up after 40 of the 100 records
    std::wstring in = tsv, out = target;
    wchar_t tool[] = L"dbp", build[] = L"build";
    wchar_t* argv[] = {tool, build, in.data(), out.data()};
    const int status = DbpRun(4, argv);
    win::SimulateFullDiskAfter(std::nullopt);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadBytes(target), "the previous quotations");
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((full + L"*").c_str(), &found);
    std::vector<std::wstring> names;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    EXPECT_EQ(names, std::vector<std::wstring>{L"Data.dbp"}) << "no temporary file left";

    // With room on the disk the same build replaces it.
    ASSERT_EQ(DbpRun(4, argv), 0);
    EXPECT_EQ(ReadBytes(target).size(), 100u * 142);
}

TEST_F(Dbp, RefusesAReadOnlyTargetAndKeepsIt) {
    tests::WriteBytes(tsv, "name\ttext\n");
    tests::WriteBytes(dbp, "the previous quotations");
    ASSERT_TRUE(SetFileAttributesW(dbp.c_str(), FILE_ATTRIBUTE_READONLY));
    const tests::ConsoleRun build = RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"");
    EXPECT_EQ(build.exitCode, 1u);
    EXPECT_NE(build.errors.find("cannot write "), std::string::npos) << build.errors;
    EXPECT_NE(build.errors.find(": the file is read-only; it was left as it was"), std::string::npos) << build.errors;
    EXPECT_EQ(ReadBytes(dbp), "the previous quotations");
    EXPECT_TRUE(GetFileAttributesW(dbp.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(dbp.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
