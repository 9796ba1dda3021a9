// End to end: imgconv.exe reads the test icons, cursors and GIFs through the
// image library's full dispatcher and writes them as bitmaps and as PNG.
// What it reports and writes is checked against the parsers run in this
// process on the same bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Driver.h"
#include "ImageFixtures.h"
#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "clsGIFparser.h"
#include "clsICOparser.h"
#include "clsPNGParser.h"

namespace {

using imaging::MemoryImage;
using imaging::testing::Bytes;

using Outcome = tests::ConsoleRun;

Outcome RunImgconv(const tests::TempFolder& folder, const std::wstring& arguments) {
    return tests::RunConsoleProgram(tests::BinFolder() + L"\\imgconv.exe", arguments, folder);
}

// Temp paths may contain spaces, and the quotes keep each one a single argument. Nothing is
// escaped, which is enough because a Windows file name cannot hold a quote.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

// One input and what must come out of it. The size, alpha and type fields form the expected --info
// line, and the size also fixes the bitmap's length and the number of pixels compared.
struct Case {
    const char* what;
    std::wstring file;  // in the scratch folder
    bool gif;
    int32_t width, height;
    bool alpha;
    imaging::ImageTypes type;
};

// The parser's own reading of the file, for comparison.
void LoadHere(const Case& c, const Bytes& bytes, MemoryImage& image) {
    if (c.gif) {
        imaging::clsGIFparser().LoadStream(bytes, image, 0, int64_t(bytes.size()));
    } else {
        imaging::clsICOparser().LoadStream(bytes, 0, 0, image, 0, int64_t(bytes.size()));
    }
}

class ImgconvFormats : public ::testing::Test {
protected:
    void SetUp() override {
        const auto data = imaging::testing::TestDataDir();
        for (const char* name : {"smile.ico", "bmp-32bpp-alpha.ico", "png-32bpp-alpha.ico",
                                 "multiple_entries_with_different_bit_depth.ico"})
            ASSERT_TRUE(tests::CopyTo(Wide(data / "ico" / name), folder_ / Widen(name)));
        for (const char* name : {"sample_1.gif", "interlaced.gif", "alpha_gif_a.gif"})
            ASSERT_TRUE(tests::CopyTo(Wide(data / "gif" / name), folder_ / Widen(name)));

        using namespace imaging::testing;
        // Marks every fifth pixel along a row, shifted by one from row to row, so the pattern is
        // not symmetric.
        auto mask = [](int x, int y) { return (x + y) % 5 == 0; };
        // The remainder keeps the index within 0 to 15, the range of a 4-bit pixel and of the
        // 16-entry palette.
        auto colour = [](int x, int y) { return uint32_t((x * 3 + y) % 16); };
        // The top byte is x * 16, running from 0 in the left column to 240 in the right, so this
        // cursor covers zero and partial alpha but never 255.
        auto argb = [](int x, int y) { return uint32_t((x * 16) << 24 | (y * 20) << 8 | 0x40); };
        std::vector<uint32_t> palette;
        // Gives greys from 0 to 225 in steps of 15. The three colour bytes are equal, so their
        // order does not matter.
        for (uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x0F0F0F);
        Write(L"arrow.cur", IconFile(2, {{16, 16, 3, 5, DibEntry(16, 16, 4, palette, colour, mask)}}));
        Write(L"alpha.cur", IconFile(2, {{16, 16, 0, 0, DibEntry(16, 16, 32, {}, argb, mask)}}));
        Bytes frame(24 * 10);
        // Indices repeat as 0 1 2 3 0 1 2, all within the four-colour table. As 24 is not a
        // multiple of 7, each row starts three steps further into the pattern, so neighbouring
        // rows differ.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i % 7 % 4);
        // The first image is smaller than the 40 by 40 screen and offset in it. The case table
        // expects 24 by 10, the size of that first image, not of the screen or the second image.
        Write(L"anim.gif", GifBuilder(40, 40)
                               .GlobalTable({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}})
                               .Looping()
                               .GraphicControl(true, 0)
                               .Image(3, 4, 24, 10, frame, {}, true)
                               .GraphicControl(false, 0)
                               .Image(0, 0, 40, 40, Bytes(1600, 2))
                               .Trailer()
                               .bytes());
    }

    static std::wstring Widen(const char* s) { return std::wstring(s, s + std::strlen(s)); }
    // A failed ASSERT returns from this helper only, so the caller carries on, though gtest skips
    // the test body when the failure happens during SetUp.
    void Write(const std::wstring& name, const Bytes& bytes) {
        ASSERT_TRUE(tests::WriteBytes(folder_ / name, std::string(bytes.begin(), bytes.end())));
    }

    tests::TempFolder folder_{L"imgconv"};
};

TEST_F(ImgconvFormats, IconsCursorsAndGifs) {
    using enum imaging::ImageTypes;
    const Case cases[] = {
        {"4-bit icon with mask", L"smile.ico", false, 32, 32, true, ImageTypeIcon},
        {"32-bit icon", L"bmp-32bpp-alpha.ico", false, 32, 32, true, ImageTypeIconAlpha},
        {"PNG icon", L"png-32bpp-alpha.ico", false, 32, 32, true, ImageTypePNGIcon},
        {"nine entries", L"multiple_entries_with_different_bit_depth.ico", false, 48, 48, true, ImageTypeIconAlpha},
        {"4-bit cursor", L"arrow.cur", false, 16, 16, true, ImageTypeCursor},
        {"32-bit cursor", L"alpha.cur", false, 16, 16, true, ImageTypeCursorAlpha},
        {"opaque GIF", L"sample_1.gif", true, 10, 10, false, ImageTypeGIF},
        {"interlaced GIF", L"interlaced.gif", true, 32, 32, false, ImageTypeGIF},
        {"transparent GIF", L"alpha_gif_a.gif", true, 256, 256, true, ImageTypeGIF},
        {"animated interlaced GIF", L"anim.gif", true, 24, 10, true, ImageTypeGIF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring in = folder_ / c.file;

        char expected[100];
        std::snprintf(expected, sizeof expected, "width=%d height=%d alpha=%d type=%d", c.width, c.height,
                      c.alpha ? 1 : 0, int(c.type));
        const Outcome info = RunImgconv(folder_, L"--info " + Quoted(in));
        EXPECT_EQ(info.exitCode, 0u);
        // Only the first line of output is compared. Without a line break the search gives npos
        // and the whole output is taken.
        EXPECT_EQ(info.output.substr(0, info.output.find_first_of("\r\n")), expected);

        const std::wstring bmp = folder_ / L"out.bmp";
        // A failure here ends the whole test, so the remaining cases do not run.
        ASSERT_EQ(RunImgconv(folder_, Quoted(in) + L" " + Quoted(bmp)).exitCode, 0u);
        const std::string bitmap = tests::ReadBytes(bmp).value_or("");
        EXPECT_EQ(bitmap.substr(0, 2), "BM");
        // 54 is the 14-byte file header plus the 40-byte info header. Pixels take four bytes even
        // for opaque input, so rows need no padding: 32 by 32 gives 54 + 4096 = 4150.
        EXPECT_EQ(bitmap.size(), 54u + size_t(c.width) * size_t(c.height) * 4);

        const std::wstring png = folder_ / L"out.png";
        ASSERT_EQ(RunImgconv(folder_, Quoted(in) + L" " + Quoted(png)).exitCode, 0u);
        const std::string pngText = tests::ReadBytes(png).value_or("");
        const Bytes pngBytes(pngText.begin(), pngText.end());

        // The PNG holds what the parser reads from the same file here.
        MemoryImage written, here;
        // The switch outlives this call, so it is turned back on straight after the decode. Keep
        // ASSERTs out from between the two assignments, as an early return would leave it off.
        imaging::Switches().gdiplusEnabled = false;
        imaging::clsPNGParser().LoadStream(pngBytes, written, 0, int64_t(pngBytes.size()));
        imaging::Switches().gdiplusEnabled = true;
        const std::string source = tests::ReadBytes(in).value_or("");
        LoadHere(c, Bytes(source.begin(), source.end()), here);
        // The loop below takes its pixel count from the case, so going on with a smaller written
        // image would read past its end.
        ASSERT_EQ(written.Width(), c.width);
        ASSERT_EQ(written.Height(), c.height);
        ASSERT_EQ(here.Width(), c.width);
        int mismatches = 0;
        for (int32_t i = 0; i < c.width * c.height; ++i) {
            const uint8_t* a = written.BitsPointer() + 4 * i;
            const uint8_t* b = here.BitsPointer() + 4 * i;
            // Partly transparent colours pass through GDI+'s unpremultiplied
            // form; one step of rounding is allowed there.
            const int slack = (c.alpha && b[3] != 0 && b[3] != 255) ? 1 : 0;
            bool same = true;
            for (int k = 0; k < 3; ++k) same = same && std::abs(a[k] - b[k]) <= slack;
            // Alpha gets no rounding allowance. For opaque cases the fourth byte is not compared
            // at all.
            if (c.alpha) same = same && a[3] == b[3];
            // Counting gives one failure per case instead of up to 65536 for the 256 by 256 GIF.
            if (!same) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(ImgconvFormats, ADamagedGifIsNotConverted) {
    using namespace imaging::testing;
    Bytes gif = GifBuilder(8, 8).GlobalTable({{1, 2, 3}, {4, 5, 6}}).Image(0, 0, 8, 8, Bytes(64, 1)).Trailer().bytes();
    // A GIF ends with image data, a zero terminator and the trailer byte, so dropping three bytes
    // also takes the last data byte.
    gif.resize(gif.size() - 3);       // cut inside the image's sub-blocks
    // The first 0xFF stands in for the lost data byte. The second is then read as a sub-block
    // length of 255 with only 58 bytes left, and no zero follows to end the data.
    gif.insert(gif.end(), 60, 0xFF);  // long enough for the loaders, still broken
    gif[gif.size() - 1] = 0xFF;
    Write(L"cut.gif", gif);
    const std::wstring out = folder_ / L"cut.png";
    EXPECT_EQ(RunImgconv(folder_, Quoted(folder_ / L"cut.gif") + L" " + Quoted(out)).exitCode, 1u);
    // Failure must also leave no output behind, not even a partial PNG.
    EXPECT_FALSE(tests::ReadBytes(out).has_value());
}

}  // namespace
