// End to end: imgconv.exe as a user runs it -- arguments, exit codes,
// messages on standard error, and the bitmap it writes compared with what
// the library produces in this process from the same file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Driver.h"
#include "TestSupport.h"
#include "cls32bppDIB.h"

namespace {

using Outcome = driver::ConsoleRun;

// imgconv.exe with the arguments; a hang counts as no exit code.
Outcome RunImgconv(const driver::TempFolder& folder, const std::wstring& arguments) {
    return driver::RunConsoleProgram(driver::BinFolder() + L"\\imgconv.exe", arguments, folder);
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring SharedBitmap(const char* name) {
    const std::string path = imaging::test::TestDataFileUtf8(std::string("bmp/") + name);
    return std::wstring(path.begin(), path.end());
}

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

class Imgconv : public ::testing::Test {
protected:
    driver::TempFolder folder_{L"imgconv_core"};
    std::wstring out_ = folder_ / L"out.bmp";
};

TEST_F(Imgconv, UsageErrorsExitWithTwoAndWriteNothing) {
    const std::wstring in = Quoted(SharedBitmap("rgb24.bmp"));
    const std::wstring out = Quoted(out_);
    struct Case {
        const char* what;
        std::wstring arguments;
    };
    const Case cases[] = {
        {"no arguments", L""},
        {"input only", in},
        {"three files", in + L" " + out + L" " + out},
        {"output not a bitmap", in + L" " + Quoted(folder_ / L"out.txt")},
        {"unknown option", L"--bogus " + in + L" " + out},
        {"--icon without size", in + L" " + out + L" --icon"},
        {"--icon one number", L"--icon 32 " + in + L" " + out},
        {"--icon negative", L"--icon -1x5 " + in + L" " + out},
        {"--icon letters", L"--icon axb " + in + L" " + out},
        {"--info with two files", L"--info " + in + L" " + out},
    };
    for (const Case& c : cases) {
        const Outcome run = RunImgconv(folder_, c.arguments);
        EXPECT_EQ(run.exitCode, 2u) << c.what;
        EXPECT_TRUE(run.output.empty()) << c.what;
        EXPECT_EQ(run.errors.rfind("imgconv: ", 0), 0u) << c.what << ": " << run.errors;
        EXPECT_FALSE(driver::ReadBytes(out_).has_value()) << c.what;
        EXPECT_FALSE(driver::ReadBytes(folder_ / L"out.txt").has_value()) << c.what;
    }
}

TEST_F(Imgconv, ConvertsThroughTheWholeLibrary) {
    const std::wstring in = SharedBitmap("rgb24.bmp");
    const Outcome run = RunImgconv(folder_, Quoted(in) + L" " + Quoted(out_));
    ASSERT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_TRUE(run.errors.empty()) << run.errors;

    imaging::cls32bppDIB here;
    ASSERT_TRUE(here.LoadPicture_File(in, 0, 0, false));
    std::vector<uint8_t> expected;
    ASSERT_TRUE(here.SaveToStream(expected));
    const std::string written = driver::ReadBytes(out_).value_or("");
    EXPECT_EQ(written, std::string(expected.begin(), expected.end()));

    // Through LoadPicture_Stream, with every option given: the same bitmap.
    const std::wstring streamed = folder_ / L"streamed.bmp";
    const Outcome viaStream =
        RunImgconv(folder_, L"--stream --icon 16x16 --no-zlib --no-gdiplus " + Quoted(in) + L" " + Quoted(streamed));
    ASSERT_EQ(viaStream.exitCode, 0u) << viaStream.errors;
    EXPECT_EQ(driver::ReadBytes(streamed).value_or(""), written);
}

TEST_F(Imgconv, InfoPrintsOneLine) {
    // A straight-alpha bitmap made here, and a 24-bit one from the suite.
    const auto straight = imaging::test::MakeBitmap(2, {{{200, 10, 10, 100}, {1, 2, 3, 255}}});
    const std::wstring made = folder_ / L"straight.bmp";
    ASSERT_TRUE(driver::WriteBytes(made, std::string(straight.begin(), straight.end())));
    struct Case {
        std::wstring file;
        const char* line;
    };
    const Case cases[] = {
        {made, "width=2 height=1 alpha=1 type=6"},
        {SharedBitmap("rgb24.bmp"), "width=127 height=64 alpha=0 type=1"},
    };
    for (const Case& c : cases) {
        for (const wchar_t* mode : {L"", L"--stream "}) {
            const Outcome run = RunImgconv(folder_, std::wstring(mode) + L"--info " + Quoted(c.file));
            EXPECT_EQ(run.exitCode, 0u) << c.line;
            EXPECT_EQ(FirstLine(run.output), c.line);
            EXPECT_EQ(LineCount(run.output), 1u);
            EXPECT_TRUE(run.errors.empty()) << run.errors;
        }
    }
}

TEST_F(Imgconv, NotLoadedExitsWithOneAndLeavesTheOutputAlone) {
    std::string noise(300, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 31 + 7);
    const std::wstring unreadable = folder_ / L"noise.bmp";
    ASSERT_TRUE(driver::WriteBytes(unreadable, noise));
    ASSERT_TRUE(driver::WriteBytes(out_, "previous"));
    struct Case {
        const char* what;
        std::wstring arguments;
    };
    const Case cases[] = {
        {"missing input", Quoted(folder_ / L"missing.bmp") + L" " + Quoted(out_)},
        {"unreadable input", Quoted(unreadable) + L" " + Quoted(out_)},
        {"unreadable input as stream", L"--stream " + Quoted(unreadable) + L" " + Quoted(out_)},
        {"missing input as stream", L"--stream " + Quoted(folder_ / L"missing.bmp") + L" " + Quoted(out_)},
        {"info on unreadable input", L"--info " + Quoted(unreadable)},
    };
    for (const Case& c : cases) {
        const Outcome run = RunImgconv(folder_, c.arguments);
        EXPECT_EQ(run.exitCode, 1u) << c.what;
        EXPECT_EQ(LineCount(run.errors), 1u) << c.what << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind("imgconv: ", 0), 0u) << c.what;
        EXPECT_TRUE(run.output.empty()) << c.what;
        EXPECT_EQ(driver::ReadBytes(out_).value_or(""), "previous") << c.what;
    }
}

TEST_F(Imgconv, OverwritesAReadOnlyOutputWithoutAsking) {
    ASSERT_TRUE(driver::WriteBytes(out_, "previous"));
    ASSERT_TRUE(SetFileAttributesW(out_.c_str(), FILE_ATTRIBUTE_READONLY));
    const Outcome run = RunImgconv(folder_, Quoted(SharedBitmap("rgb32.bmp")) + L" " + Quoted(out_));
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    const std::string written = driver::ReadBytes(out_).value_or("");
    EXPECT_EQ(written.size(), 54u + 127u * 64u * 4u);
    EXPECT_EQ(written.substr(0, 2), "BM");
    SetFileAttributesW(out_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
