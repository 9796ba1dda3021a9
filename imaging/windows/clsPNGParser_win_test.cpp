// The Windows half of the PNG parser: loading from files, and the GDI+
// platform attempt in file and stream mode.
#include <windows.h>

#include <gtest/gtest.h>

#include "RepositoryFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "PlatformDecoders.h"
#include "clsPNGParser.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using win::testing::ReadWholeFile;

fs::path Suite(const char* name) { return tests::RepositoryPath("testdata/pngsuite") / name; }

class Services {
public:
    Services(bool zlib, bool gdiplus) : saved_(Switches()) {
        Switches().zlibEnabled = zlib;
        Switches().gdiplusEnabled = gdiplus;
    }
    ~Services() { Switches() = saved_; }

private:
    LibrarySwitches saved_;
};

Bytes Pixels(const MemoryImage& image) {
    if (!image.BitsPointer()) return {};
    return Bytes(image.BitsPointer(), image.BitsPointer() + size_t(image.Width()) * size_t(image.Height()) * 4);
}

const char* const kFiles[] = {"basn6a08.png", "basi0g01.png", "tbrn2c08.png", "basn3p04.png", "s09i3p02.png"};

TEST(PngLoadFile, SamePixelsAsTheStreamWithoutGdiPlus) {
    ASSERT_TRUE(fs::exists(Suite("basn6a08.png"))) << "no PngSuite at " << Suite("").string();
    for (bool zlib : {true, false}) {
        Services services(zlib, false);
        for (const char* name : kFiles) {
            const Bytes bytes = ReadWholeFile(Suite(name));
            MemoryImage fromFile, fromStream;
            clsPNGParser fileParser, streamParser;
            EXPECT_TRUE(fileParser.LoadFile(Suite(name).wstring(), fromFile)) << name;
            EXPECT_EQ(fileParser.LastOutcome(), PngOutcome::Decoded) << name;
            EXPECT_TRUE(streamParser.LoadStream(bytes, fromStream, 0, int64_t(bytes.size()))) << name;
            EXPECT_EQ(Pixels(fromFile), Pixels(fromStream)) << name;
            EXPECT_EQ(fromFile.Alpha(), fromStream.Alpha()) << name;
            EXPECT_EQ(fromFile.ImageType(), ImageTypePNG) << name;
        }
    }
}

TEST(PngLoadFile, FailureAnswers) {
    Services services(true, false);
    MemoryImage image;
    clsPNGParser parser;
    EXPECT_FALSE(parser.LoadFile(L"Z:\\no\\such\\file.png", image));
    const win::testing::ScratchFolder folder(L"png_load");
    // Writes `bytes` as the scratch file `name`; its path.
    auto file = [&](const wchar_t* name, const Bytes& bytes) {
        win::testing::WriteWholeFile(folder / name, bytes);
        return (folder / name).wstring();
    };
    // 100 bytes that are not PNG.
    EXPECT_FALSE(parser.LoadFile(file(L"junk.png", Bytes(100, 0x42)), image));
    // Under 56 bytes the signature is not even tested: false without GDI+.
    Bytes small = ReadWholeFile(Suite("basn0g01.png"));
    small.resize(40);
    EXPECT_FALSE(parser.LoadFile(file(L"tiny.png", small), image));
    EXPECT_EQ(image.BitsPointer(), nullptr);
    // A PNG without IEND: true, no image.
    Bytes cut = ReadWholeFile(Suite("basn0g01.png"));
    cut.resize(cut.size() - 12);
    EXPECT_TRUE(parser.LoadFile(file(L"noEnd.png", cut), image));
    EXPECT_EQ(image.BitsPointer(), nullptr);
}

// GDI+ is loaded from the system folder at run time; Wine ships one.
TEST(PngGdiPlus, PlatformAttemptLoadsFilesAndStreams) {
    ASSERT_TRUE(fs::exists(Suite("basn6a08.png"))) << "no PngSuite at " << Suite("").string();
    const Bytes bytes = ReadWholeFile(Suite("basn6a08.png"));
    MemoryImage own;
    {
        Services services(false, false);
        clsPNGParser parser;
        ASSERT_TRUE(parser.LoadStream(bytes, own, 0, int64_t(bytes.size())));
    }
    Services services(true, true);
    for (bool fileMode : {true, false}) {
        MemoryImage image;
        clsPNGParser parser;
        LendPlatformDecoders(parser);
        const bool answer = fileMode ? parser.LoadFile(Suite("basn6a08.png").wstring(), image)
                                     : parser.LoadStream(bytes, image, 0, int64_t(bytes.size()));
        EXPECT_TRUE(answer);
        ASSERT_EQ(parser.LastOutcome(), PngOutcome::LoadedByPlatform) << (fileMode ? "file" : "stream");
        EXPECT_EQ(image.ImageType(), ImageTypePNG);
        EXPECT_TRUE(image.Alpha());  // 32-bit ARGB source
        ASSERT_EQ(image.Width(), own.Width());
        ASSERT_EQ(image.Height(), own.Height());
        // GDI+ premultiplies with its own rounding: allow one step.
        const Bytes a = Pixels(image), b = Pixels(own);
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        EXPECT_LE(worst, 1) << (fileMode ? "file" : "stream");
    }
}

// GDI+ keeps copies of its own: a picture whose copies and ours would pass
// the size limit is decoded by our decoder instead, whole and unrefused.
TEST(PngGdiPlus, PicturesBeyondItsAppetiteGoToOurDecoder) {
    const Bytes bytes = ReadWholeFile(Suite("basn6a08.png"));  // 32 x 32 RGBA
    struct Case {
        uint64_t limit;
        PngOutcome outcome;
    };
    for (const Case c : {Case{32 * 32 * 8, PngOutcome::LoadedByPlatform}, Case{32 * 32 * 8 - 1, PngOutcome::Decoded}}) {
        Services services(true, true);
        Switches().maxImageBytes = c.limit;
        MemoryImage image;
        clsPNGParser parser;
        LendPlatformDecoders(parser);
        EXPECT_TRUE(parser.LoadStream(bytes, image, 0, int64_t(bytes.size())));
        EXPECT_EQ(parser.LastOutcome(), c.outcome) << c.limit;
        EXPECT_EQ(image.Width(), 32) << c.limit;
    }
}

}  // namespace
}  // namespace imaging
