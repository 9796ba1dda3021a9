// dbp.exe run as a user runs it: build a quotation file from UTF-8 lines,
// list it back, and refuse lines that cannot be stored, naming the line.
#include <windows.h>

#include <gtest/gtest.h>

#include "SafeFileReplace.h"

#include <string>
#include <vector>

int DbpRun(int argc, wchar_t** argv);  // the tool itself (dbp.cpp), run in this process

namespace {

std::wstring ToolPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    path.resize(path.find_last_of(L'\\'));
    return path + L"\\..\\bin\\dbp.exe";
}

std::wstring TempPath(const wchar_t* suffix) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"dbp_test_" + std::to_wstring(GetCurrentProcessId()) + suffix;
}

struct ToolRun {
    DWORD exitCode = 999;
    std::string out, err;
};

std::string Drain(HANDLE h) {
    std::string all;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) all.append(chunk, got);
    return all;
}

ToolRun RunTool(const std::wstring& arguments) {
    ToolRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + ToolPath() + L"\" " + arguments;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(outWrite);
        CloseHandle(errWrite);
        run.out = Drain(outRead);  // small outputs: stderr fits its pipe meanwhile
        run.err = Drain(errRead);
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    } else {
        CloseHandle(outWrite);
        CloseHandle(errWrite);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
}

std::string ReadBytes(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes = Drain(h);
    CloseHandle(h);
    return bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Dbp : public ::testing::Test {
protected:
    void TearDown() override {
        DeleteFileW(tsv.c_str());
        DeleteFileW(dbp.c_str());
    }
    std::wstring tsv = TempPath(L".tsv");
    std::wstring dbp = TempPath(L".dbp");
};

TEST_F(Dbp, BuildsRecordsAndListsThemBack) {
    ASSERT_EQ(GetACP(), 936u) << "run with LANG=zh_CN.UTF-8";
    // A BOM, CRLF, a blank line, an empty name and a text with the widest
    // fit (59 double-byte characters and one ASCII = 119 bytes).
    const std::string widest = [] {
        std::string s;
        for (int i = 0; i < 59; ++i) s += "道";
        return s + "!";
    }();
    WriteBytes(tsv,
               "\xEF\xBB\xBF"
               "孔子\t学而时习之\r\n\n\t无名\n司马迁太史公曰A\t" +
                   widest + "\n");
    const ToolRun build = RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"");
    ASSERT_EQ(build.exitCode, 0u) << build.err;

    const std::string bytes = ReadBytes(dbp);
    ASSERT_EQ(bytes.size(), 3u * 142);
    // First record: GBK name, space filler, length 2 in characters.
    EXPECT_EQ(bytes.substr(0, 4), "\xBF\xD7\xD7\xD3");
    EXPECT_EQ(bytes.substr(4, 11), std::string(11, ' '));
    EXPECT_EQ(bytes.substr(15, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.substr(138, 4), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(bytes.substr(142 * 2 + 15, 4), std::string("\x08\0\0\0", 4));
    EXPECT_EQ(bytes.substr(142 * 2 + 138, 4), std::string("\x3C\0\0\0", 4));

    const ToolRun list = RunTool(L"list \"" + dbp + L"\"");
    EXPECT_EQ(list.exitCode, 0u) << list.err;
    EXPECT_EQ(list.out, "孔子\t学而时习之\n\t无名\n司马迁太史公曰A\t" + widest + "\n");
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
        WriteBytes(tsv, c.input);
        const ToolRun run = RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"");
        EXPECT_NE(run.exitCode, 0u) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(Exists(dbp)) << c.what;
    }
}

TEST_F(Dbp, ListReportsDamageButListsTheRest) {
    WriteBytes(tsv, "甲\t一\n乙\t二\n");
    ASSERT_EQ(RunTool(L"build \"" + tsv + L"\" \"" + dbp + L"\"").exitCode, 0u);
    std::string bytes = ReadBytes(dbp);
    bytes[15] = '\xFF';  // name length of the first record becomes negative
    bytes[16] = '\xFF';
    bytes[17] = '\xFF';
    bytes[18] = '\xFF';
    bytes += "tail";  // and a piece shorter than a record
    WriteBytes(dbp, bytes);

    const ToolRun list = RunTool(L"list \"" + dbp + L"\"");
    EXPECT_NE(list.exitCode, 0u);
    EXPECT_EQ(list.out, "乙\t二\n");
    EXPECT_NE(list.err.find("record 1: negative length"), std::string::npos) << list.err;
    EXPECT_NE(list.err.find("4 bytes at the end"), std::string::npos) << list.err;
}

TEST_F(Dbp, SampleDataListsAsItsSource) {
    // demo/Data.dbp is built from quotation-finder/data/quotations.tsv;
    // listing it must give that source back line for line.
    const std::string source = ReadBytes(L"" PROJECT_SOURCE_DIR_W L"\\quotation-finder\\data\\quotations.tsv");
    ASSERT_FALSE(source.empty());
    const ToolRun list = RunTool(L"list \"" PROJECT_SOURCE_DIR_W L"\\demo\\Data.dbp\"");
    EXPECT_EQ(list.exitCode, 0u) << list.err;
    EXPECT_EQ(list.out, source);
    std::size_t lines = 0;
    for (char ch : list.out) lines += ch == '\n';
    EXPECT_GE(lines, 200u);
}

TEST_F(Dbp, WriteThatFailsHalfWayKeepsThePreviousFile) {
    // Its own folder, to see that no temporary file stays behind.
    const std::wstring folder = TempPath(L"_full\\");
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring target = folder + L"Data.dbp";
    WriteBytes(target, "the previous quotations");
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "name\ttext " + std::to_string(i) + "\n";
    WriteBytes(tsv, lines);

    files::SimulateFullDiskAfter(142 * 40);  // the disk fills up after 40 of the 100 records
    std::wstring in = tsv, out = target;
    wchar_t tool[] = L"dbp", build[] = L"build";
    wchar_t* argv[] = {tool, build, in.data(), out.data()};
    const int status = DbpRun(4, argv);
    files::SimulateFullDiskAfter(std::nullopt);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadBytes(target), "the previous quotations");
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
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
    DeleteFileW(target.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
