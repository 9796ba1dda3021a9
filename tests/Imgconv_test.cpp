// End to end: imgconv.exe as a user runs it -- arguments, exit codes,
// messages on standard error, and the bitmap it writes compared with what
// the library produces in this process from the same file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Driver.h"
#include "SafeFileReplace.h"
#include "TestSupport.h"
#include "cls32bppDIB.h"

namespace {

using Outcome = tests::ConsoleRun;

// imgconv.exe with the arguments; a hang counts as no exit code.
Outcome RunImgconv(const tests::TempFolder& folder, const std::wstring& arguments) {
    return tests::RunConsoleProgram(tests::BinFolder() + L"\\imgconv.exe", arguments, folder);
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring SharedBitmap(const char* name) {
    const std::string path = imaging::testing::TestDataFileUtf8(std::string("bmp/") + name);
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
    tests::TempFolder folder_{L"imgconv_core"};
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
        EXPECT_FALSE(tests::ReadBytes(out_).has_value()) << c.what;
        EXPECT_FALSE(tests::ReadBytes(folder_ / L"out.txt").has_value()) << c.what;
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
    const std::string written = tests::ReadBytes(out_).value_or("");
    EXPECT_EQ(written, std::string(expected.begin(), expected.end()));

    // Through LoadPicture_Stream, with every option given: the same bitmap.
    const std::wstring streamed = folder_ / L"streamed.bmp";
    const Outcome viaStream =
        RunImgconv(folder_, L"--stream --icon 16x16 --no-zlib --no-gdiplus " + Quoted(in) + L" " + Quoted(streamed));
    ASSERT_EQ(viaStream.exitCode, 0u) << viaStream.errors;
    EXPECT_EQ(tests::ReadBytes(streamed).value_or(""), written);
}

TEST_F(Imgconv, InfoPrintsOneLine) {
    // A straight-alpha bitmap made here, and a 24-bit one from the suite.
    const auto straight = imaging::testing::MakeBitmap(2, {{{200, 10, 10, 100}, {1, 2, 3, 255}}});
    const std::wstring made = folder_ / L"straight.bmp";
    ASSERT_TRUE(tests::WriteBytes(made, std::string(straight.begin(), straight.end())));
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
    ASSERT_TRUE(tests::WriteBytes(unreadable, noise));
    ASSERT_TRUE(tests::WriteBytes(out_, "previous"));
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
        EXPECT_EQ(tests::ReadBytes(out_).value_or(""), "previous") << c.what;
    }
}

// Little-endian fields for the broken files below.
std::string LE16(uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string LE32(uint32_t v) { return LE16(v & 0xFFFF) + LE16(v >> 16); }

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// Each parser's reason for refusing a file it recognised reaches the user as
// "imgconv: <file>: <reason>", from a file and from the same bytes read as a
// stream; the library's own when no parser knows the data.
TEST_F(Imgconv, SaysWhyAPictureIsNotLoaded) {
    // A PngSuite file with one byte of its image data changed: the CRC of
    // IDAT no longer matches (checked with and without zlib).
    const std::string suiteFile = imaging::testing::TestDataFileUtf8("pngsuite/basn0g01.png");
    std::string png = tests::ReadBytes(std::wstring(suiteFile.begin(), suiteFile.end())).value_or("");
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    png[idat + 6] = char(png[idat + 6] ^ 0x01);
    // A 20000×20000 frame declares more pixels than any image may hold; the
    // bytes after the trailer only make the file long enough to be looked at.
    const std::string gif = "GIF89a" + LE16(1) + LE16(1) + std::string("\x80\0\0", 3) + std::string(6, '\0') + "\x2C" +
                            LE16(0) + LE16(0) + LE16(20000) + LE16(20000) + std::string("\0\x02\x02\x44\x01\0\x3B", 7) +
                            std::string(40, '\0');
    // An icon directory of five entries in 60 bytes.
    const std::string icon = std::string("\0\0\1\0\5\0", 6) + std::string(54, '\0');
    // A 100×100 24-bit bitmap with 100 bytes of its 30000 bytes of pixels.
    const std::string bitmap = "BM" + LE32(154) + LE32(0) + LE32(54) + LE32(40) + LE32(100) + LE32(100) + LE16(1) +
                               LE16(24) + std::string(24, '\0') + std::string(100, '\x7F');
    std::string noise(300, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 31 + 7);

    struct Case {
        const wchar_t* file;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {L"idat.png", png, "PNG: CRC mismatch in IDAT"},
        {L"frame.gif", gif,
         "GIF: frame 20000\xC3\x97"
         "20000 over the 256-megapixel limit"},
        {L"entries.ico", icon, "icon: the directory runs past the end of the data"},
        {L"rows.bmp", bitmap, "bitmap: rows run past the end of the data"},
        {L"noise.bin", noise, "not a picture format this library reads"},
        {L"short.bmp", "BM and no more", "14 bytes, too short for a picture"},
    };
    for (const Case& c : cases) {
        const std::wstring in = folder_ / c.file;
        ASSERT_TRUE(tests::WriteBytes(in, c.bytes));
        // GDI+ would be asked for the PNG first; the reason is our decoder's.
        for (const wchar_t* mode : {L"--no-gdiplus ", L"--no-gdiplus --stream "}) {
            const Outcome run = RunImgconv(folder_, mode + Quoted(in) + L" " + Quoted(out_));
            EXPECT_EQ(run.exitCode, 1u) << c.reason;
            EXPECT_EQ(run.errors, "imgconv: " + Utf8(in) + ": " + c.reason + "\n") << Utf8(mode);
        }
    }
    const Outcome missing = RunImgconv(folder_, Quoted(folder_ / L"missing.png") + L" " + Quoted(out_));
    EXPECT_EQ(missing.errors, "imgconv: " + Utf8(folder_ / L"missing.png") + ": no such file\n");
}

// What cannot be written is named with the reason, and an existing output
// stays as it was: a read-only one is refused (as Windows' own tools refuse
// it), not replaced.
TEST_F(Imgconv, WriteFailuresSayWhyAndKeepTheOutput) {
    const std::wstring readOnlyBmp = folder_ / L"kept.bmp", readOnlyPng = folder_ / L"kept.png";
    for (const std::wstring& path : {readOnlyBmp, readOnlyPng}) {
        ASSERT_TRUE(tests::WriteBytes(path, "previous"));
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    const std::wstring missingFolder = folder_ / L"no such folder\\out.bmp";
    struct Case {
        std::wstring output;
        std::string reason;
    } cases[] = {
        {readOnlyBmp, "the file is read-only; it was left as it was"},
        {readOnlyPng, "the file is read-only; it was left as it was"},
        {missingFolder, Utf8(win::SystemErrorText(ERROR_PATH_NOT_FOUND))},
    };
    for (const Case& c : cases) {
        const Outcome run = RunImgconv(folder_, Quoted(SharedBitmap("rgb32.bmp")) + L" " + Quoted(c.output));
        EXPECT_EQ(run.exitCode, 1u) << Utf8(c.output);
        EXPECT_EQ(run.errors, "imgconv: cannot write " + Utf8(c.output) + ": " + c.reason + "\n");
    }
    for (const std::wstring& path : {readOnlyBmp, readOnlyPng}) {
        EXPECT_EQ(tests::ReadBytes(path).value_or(""), "previous");
        EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(Imgconv, PngOutputWithoutGdiplusSaysItNeedsIt) {
    const std::wstring png = folder_ / L"out.png";
    const Outcome run = RunImgconv(folder_, L"--no-gdiplus " + Quoted(SharedBitmap("rgb32.bmp")) + L" " + Quoted(png));
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(FirstLine(run.errors), "imgconv: a .png output needs GDI+ (its PNG encoder): leave out --no-gdiplus");
    EXPECT_FALSE(tests::ReadBytes(png).has_value());
}

}  // namespace
