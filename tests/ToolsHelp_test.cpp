// Every command-line tool answers --help and -h with its usage on the
// standard output and exit code 0, and still ends a wrong call with code 2.
#include "Driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

tests::ConsoleRun RunTool(const tests::TempFolder& folder, const std::wstring& tool, const std::wstring& arguments) {
    return tests::RunConsoleProgram(tests::BinFolder() + L"\\" + tool, arguments, folder);
}

TEST(ToolsHelp, HelpPrintsTheUsageAndExitsWithZero) {
    tests::TempFolder folder(L"tools_help");
    const wchar_t* const tools[] = {L"Gallery.exe", L"imgconv.exe", L"dbp.exe"};
    for (const wchar_t* tool : tools) {
        for (const wchar_t* ask : {L"--help", L"-h"}) {
            SCOPED_TRACE(::testing::Message()
                         << std::string(tool, tool + wcslen(tool)) << " " << std::string(ask, ask + wcslen(ask)));
            const tests::ConsoleRun run = RunTool(folder, tool, ask);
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
