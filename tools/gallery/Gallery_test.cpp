// Gallery.exe --bar ... --size ... --out ...: exit codes and the bitmap it writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The tests run in build/<x>/tests; the tool is in build/<x>/bin.
const wchar_t kGallery[] = L"..\\bin\\Gallery.exe";

// Starts the tool, waits up to 60 seconds and returns its exit code. 999 means that it could not
// be started and 998 that no code could be read; a tool still running after the wait gives
// STILL_ACTIVE (259), so none of these passes for 0, 1 or 2.
DWORD RunGallery(const std::wstring& arguments) {
    std::wstring command = L"\"" + std::wstring(kGallery) + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(kGallery, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 999;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 998;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into the bytes.
std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian read without a bounds check. The top byte is cast first because shifting a
// promoted int by 24 could reach the sign bit.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// (red, green, blue) of pixel (x, y), y counted from the top.
std::vector<int> PixelOf(const std::vector<uint8_t>& bmp, int x, int y) {
    const int width = static_cast<int>(Get32(bmp, 18)), height = static_cast<int>(Get32(bmp, 22));
    // Rows are stored bottom up after 54 header bytes, four bytes a pixel and so without padding.
    // In a 100x25 picture, (50, 0) is in stored row 24: 54 + (24 * 100 + 50) * 4 = 9854.
    const size_t at = 54 + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    // The bytes lie blue, green, red; the fourth is left out.
    return {bmp[at + 2], bmp[at + 1], bmp[at]};
}

// A read-only --out file is refused and kept, as Windows' own tools do.
TEST(Gallery, KeepsAReadOnlyOutput) {
    const char kept[] = "the previous picture";
    {
        // The inner block closes the file, so the text is written out before the tool runs.
        std::ofstream out("gallery-kept.bmp", std::ios::binary | std::ios::trunc);
        out << kept;
    }
    ASSERT_TRUE(SetFileAttributesW(L"gallery-kept.bmp", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(RunGallery(L"--bar \"Theme=3\" --size 20x10 --out gallery-kept.bmp"), 1u);
    const std::vector<uint8_t> bytes = ReadFile("gallery-kept.bmp");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kept);
    // DeleteFileW refuses a read-only file, so the attribute has to go first.
    SetFileAttributesW(L"gallery-kept.bmp", FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(L"gallery-kept.bmp");
}

}  // namespace

TEST(Gallery, UsageErrorsEndWithCode2) {
    EXPECT_EQ(RunGallery(L"--bar \"Theme=3\" --out x.bmp"), 2u) << "no size";
    EXPECT_EQ(RunGallery(L"--bar \"Theme=3\" --size 0x5 --out x.bmp"), 2u);
    EXPECT_EQ(RunGallery(L"--bar \"Theme=3\" --size 100 --out x.bmp"), 2u);
    EXPECT_EQ(RunGallery(L"--bar \"Theme\" --size 10x10 --out x.bmp"), 2u) << "item without '='";
    EXPECT_EQ(RunGallery(L"--bar \"Theme=3\" --size 10x10 --out"), 2u);
    EXPECT_EQ(RunGallery(L"--colour red"), 2u);
    // A refused command line must not leave an output file behind.
    EXPECT_EQ(GetFileAttributesW(L"x.bmp"), INVALID_FILE_ATTRIBUTES);
}

TEST(Gallery, WritesTheBarAsA32BitBottomUpBitmap) {
    // A picture left by an earlier run must not stand in for this one.
    DeleteFileW(L"gallery-bar.bmp");
    // The keys theme and VALUE differ in case from the Theme of the other tests, so the colours
    // below come out only if case is ignored; &H28& is hexadecimal for 40.
    ASSERT_EQ(RunGallery(L"--bar \"theme=3;VALUE=20;Max=&H28&;TextStyle=0\" --size 100x25 --out gallery-bar.bmp"), 0u);
    const std::vector<uint8_t> bmp = ReadFile("gallery-bar.bmp");
    ASSERT_EQ(bmp.size(), 54u + 100 * 25 * 4);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Get32(bmp, 10), 54u);
    EXPECT_EQ(Get32(bmp, 18), 100u);
    EXPECT_EQ(Get32(bmp, 22), 25u);
    EXPECT_EQ(bmp[28], 32);
    // Value 20 of 40 fills half: fill 3 and track 3 of the green theme on row 12.
    EXPECT_EQ(PixelOf(bmp, 25, 12), (std::vector<int>{57, 203, 70}));
    EXPECT_EQ(PixelOf(bmp, 75, 12), (std::vector<int>{182, 226, 186}));
    EXPECT_EQ(PixelOf(bmp, 50, 0), (std::vector<int>{62, 204, 74})) << "the frame on the top row";
    DeleteFileW(L"gallery-bar.bmp");
}

TEST(Gallery, KeysNotGivenTakeTheReadDefaults) {
    // No keys at all: theme 1, value 50 of 100, caption = the value.
    ASSERT_EQ(RunGallery(L"--bar \"\" --size 80x20 --out gallery-default.bmp"), 0u);
    const std::vector<uint8_t> bmp = ReadFile("gallery-default.bmp");
    ASSERT_EQ(bmp.size(), 54u + 80 * 20 * 4);
    // Half of the 80 columns are filled, so column 79 shows the track and column 1 the fill.
    EXPECT_EQ(PixelOf(bmp, 79, 10), (std::vector<int>{226, 215, 182})) << "track 3 of theme 1";
    EXPECT_EQ(PixelOf(bmp, 1, 10), (std::vector<int>{203, 166, 57})) << "fill 3 of theme 1";
    DeleteFileW(L"gallery-default.bmp");
    // The inner quotes reach the tool as part of the text, so the semicolon in "a;b" does not end
    // the item; split there, the rest would have no '=' and the exit code would be 2.
    ASSERT_EQ(RunGallery(L"--bar \"TextFont=Fixedsys,12,bold,134;TextForeColor=&HFF&;Text=\\\"a;b\\\";TextStyle=3\" "
                         L"--size 120x30 --out gallery-font.bmp"),
              0u);
    DeleteFileW(L"gallery-font.bmp");
}

TEST(Gallery, WritesOneButtonInTheAskedState) {
    // Look 1 on the fixed grey palette: the inner top-left edge is highlight
    // when up and shadow when pressed; the frame stays dark; no caption.
    struct Case {
        const wchar_t* state;
        std::vector<int> edge;
    };
    const Case cases[] = {
        {L"", {255, 255, 255}},
        {L" --state up", {255, 255, 255}},
        {L" --state down", {128, 128, 128}},
        {L" --state disabled", {255, 255, 255}},
    };
    for (const Case& c : cases) {
        DeleteFileW(L"gallery-button.bmp");
        ASSERT_EQ(RunGallery(L"--button \"BTYPE=1;COLTYPE=3;TX=\" --size 60x25 --out gallery-button.bmp" +
                             std::wstring(c.state)),
                  0u);
        const std::vector<uint8_t> bmp = ReadFile("gallery-button.bmp");
        ASSERT_EQ(bmp.size(), 54u + 60 * 25 * 4);
        // Column 1 is just inside the frame at column 0; (30, 12) is the middle of the face, which
        // the empty TX leaves free.
        EXPECT_EQ(PixelOf(bmp, 1, 12), c.edge);
        EXPECT_EQ(PixelOf(bmp, 0, 12), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(PixelOf(bmp, 30, 12), (std::vector<int>{192, 192, 192}));
    }
    DeleteFileW(L"gallery-button.bmp");
    EXPECT_EQ(RunGallery(L"--button \"BTYPE=1\" --size 60x25 --out b.bmp --state sideways"), 2u);
    EXPECT_EQ(RunGallery(L"--button \"BTYPE=1\" --bar \"Theme=1\" --size 60x25 --out b.bmp"), 2u);
    EXPECT_EQ(RunGallery(L"--button \"BTYPE\" --size 60x25 --out b.bmp"), 2u) << "item without '='";
    EXPECT_EQ(GetFileAttributesW(L"b.bmp"), INVALID_FILE_ATTRIBUTES);
}

// The transparent look shows its parent: the gallery's striped one, with the
// dark caption on it (a hidden parent used to give a black face).
TEST(Gallery, TransparentButtonShowsTheStripedParent) {
    DeleteFileW(L"gallery-transparent.bmp");
    ASSERT_EQ(RunGallery(L"--button \"BTYPE=11;COLTYPE=3;TX=Go\" --size 112x31 --out gallery-transparent.bmp"), 0u);
    const std::vector<uint8_t> bmp = ReadFile("gallery-transparent.bmp");
    ASSERT_EQ(bmp.size(), 54u + 112 * 31 * 4);
    // These must equal the two stripe colours of PaintPattern exactly, since pixels are counted by
    // equality.
    const std::vector<int> blue{214, 232, 255}, cream{255, 238, 204};
    int stripes[2] = {0, 0}, darks = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 112; ++x) {
            const std::vector<int> p = PixelOf(bmp, x, y);
            stripes[0] += p == blue;
            stripes[1] += p == cream;
            darks += p[0] < 100 && p[1] < 100 && p[2] < 100;
        }
    // Of 3472 pixels each stripe colour must cover more than 868, while the dark ones must number
    // from 11 to 346.
    EXPECT_GT(stripes[0], 112 * 31 / 4);
    EXPECT_GT(stripes[1], 112 * 31 / 4);
    EXPECT_GT(darks, 10) << "the caption";
    EXPECT_LT(darks, 112 * 31 / 10) << "no black face";
    DeleteFileW(L"gallery-transparent.bmp");
}
