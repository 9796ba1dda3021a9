// Every command-line tool answers --help and -h with its usage on the
// standard output and exit code 0, and still ends a wrong call with code 2.
#include "Driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Outcome {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // standard output
    std::string errors;  // standard error
};

HANDLE InheritableFile(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

Outcome RunTool(const driver::TempFolder& folder, const std::wstring& tool, const std::wstring& arguments) {
    const std::wstring outFile = folder / L"stdout.txt", errFile = folder / L"stderr.txt";
    HANDLE out = InheritableFile(outFile), err = InheritableFile(errFile);
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = err;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring commandLine = L"\"" + driver::BinFolder() + L"\\" + tool + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started =
        out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
    CloseHandle(out);
    CloseHandle(err);
    Outcome outcome;
    if (!started) return outcome;
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    outcome.output = driver::ReadBytes(outFile).value_or("");
    outcome.errors = driver::ReadBytes(errFile).value_or("");
    return outcome;
}

TEST(ToolsHelp, HelpPrintsTheUsageAndExitsWithZero) {
    driver::TempFolder folder(L"tools_help");
    const wchar_t* const tools[] = {L"Gallery.exe", L"imgconv.exe", L"dbp.exe"};
    for (const wchar_t* tool : tools) {
        for (const wchar_t* ask : {L"--help", L"-h"}) {
            SCOPED_TRACE(::testing::Message()
                         << std::string(tool, tool + wcslen(tool)) << " " << std::string(ask, ask + wcslen(ask)));
            const Outcome run = RunTool(folder, tool, ask);
            EXPECT_EQ(run.exitCode, 0u);
            EXPECT_NE(run.output.find("usage"), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("--help"), std::string::npos) << "the help names itself";
            EXPECT_TRUE(run.errors.empty()) << run.errors;
        }
        // A wrong call is still a usage error.
        EXPECT_EQ(RunTool(folder, tool, L"--no-such-option x y").exitCode, 2u);
    }
}

}  // namespace
