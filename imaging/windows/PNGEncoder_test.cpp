// PNG export through GDI+: targets, the safe replacement of an existing file,
// and the cases that write nothing.
#include "PNGEncoder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "FileTestSupport.h"
#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "SafeFileReplace.h"
#include "clsPNGParser.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using win::testing::ReadWholeFile;
using win::testing::WriteWholeFile;

const Bytes kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool StartsWithSignature(const Bytes& b) {
    return b.size() > kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), b.begin());
}

// A 4 x 3 opaque picture with a distinct colour per pixel.
void Fill(MemoryImage& image, bool alpha) {
    ASSERT_TRUE(image.InitializeDIB(4, 3));
    uint8_t* p = image.BitsPointer();
    for (int i = 0; i < 12; ++i, p += 4) {
        p[0] = uint8_t(20 * i);
        p[1] = uint8_t(100 + i);
        p[2] = uint8_t(250 - 7 * i);
        p[3] = 255;
    }
    image.SetAlpha(alpha);
}

class PNGEncoderFiles : public ::testing::Test {
protected:
    void TearDown() override { Switches().gdiplusEnabled = true; }
    // Files in the folder besides `keep`: leftovers of a temporary file.
    size_t OtherFiles(const fs::path& keep) {
        size_t n = 0;
        for (auto& entry : fs::directory_iterator(folder_.Path()))
            if (entry.path() != keep) ++n;
        return n;
    }
    // A file already in the folder, holding `kOldContent`.
    fs::path ExistingFile(const char* name) {
        const fs::path path = folder_ / name;
        WriteWholeFile(path, kOldContent);
        return path;
    }
    // The 4 x 3 picture saved to `target` as a file only.
    static bool SaveOver(const fs::path& target, bool alpha) {
        MemoryImage image;
        Fill(image, alpha);
        Bytes unused;
        return SavePictureAsPNG(target.wstring(), unused, image);
    }
    // After a failed save: the old file as it was and no temporary file left.
    void ExpectOldFileKept(const fs::path& target) {
        EXPECT_EQ(ReadWholeFile(target), kOldContent);
        EXPECT_EQ(OtherFiles(target), 0u) << "the temporary file is removed";
    }
    static inline const Bytes kOldContent = Bytes(100, 'x');
    win::testing::ScratchFolder folder_{L"png-encoder"};
};

TEST_F(PNGEncoderFiles, WritesAFileAndAByteArray) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        MemoryImage image;
        Fill(image, alpha);
        const fs::path target = folder_ / "out.png";
        Bytes unused = {1, 2, 3};
        ASSERT_TRUE(SavePictureAsPNG(target.wstring(), unused, image));
        EXPECT_EQ(unused, (Bytes{1, 2, 3})) << "a file target leaves the array alone";
        const Bytes file = ReadWholeFile(target);
        EXPECT_TRUE(StartsWithSignature(file));
        EXPECT_EQ(OtherFiles(target), 0u) << "no temporary file left behind";

        Bytes bytes = {9, 9};
        ASSERT_TRUE(SavePictureAsPNG(L"", bytes, image));
        EXPECT_TRUE(StartsWithSignature(bytes));
        // Exactly the PNG: it ends with the IEND chunk.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(0, std::memcmp(bytes.data() + bytes.size() - 8, "IEND\xAE\x42\x60\x82", 8));
    }
}

// Loads PNG bytes with our own decoder (GDI+ switched off for the load, so
// the check does not rest on the encoder's own library).
bool LoadWithOurDecoder(const Bytes& png, MemoryImage& image) {
    Switches().gdiplusEnabled = false;
    clsPNGParser parser;
    const bool ok = parser.LoadStream(png, image, 0, int64_t(png.size()));
    Switches().gdiplusEnabled = true;
    return ok && image.BitsPointer() != nullptr;
}

TEST(PNGEncoder, RoundTripKeepsPixelsAndOrientation) {
    // 5 x 4, every row different, so a flipped picture shows. With alpha:
    // opaque, fully transparent and half-transparent pixels (premultiplied).
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        MemoryImage image;
        ASSERT_TRUE(image.InitializeDIB(5, 4));
        uint8_t* p = image.BitsPointer();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x, p += 4) {
                const uint8_t a = !alpha ? 255 : (x == 0 ? 0 : x == 1 ? 128 : 255);
                const uint8_t c[3] = {uint8_t(40 * y + 10), uint8_t(30 * x + 5), uint8_t(200 - 20 * y)};
                for (int k = 0; k < 3; ++k) p[k] = uint8_t(c[k] * a / 255);
                p[3] = alpha ? a : 0;  // alpha bytes carry nothing without Alpha
            }
        image.SetAlpha(alpha);

        clsPNGParser encoder;
        Bytes png;
        ASSERT_TRUE(encoder.SaveTo(L"", png, image));
        MemoryImage back;
        ASSERT_TRUE(LoadWithOurDecoder(png, back));
        ASSERT_EQ(back.Width(), 5);
        ASSERT_EQ(back.Height(), 4);
        // Without alpha the picture comes back opaque: as RGB, or (Wine's
        // encoder) as RGBA with every alpha at 255.
        if (alpha) {
            EXPECT_TRUE(back.Alpha());
        }
        for (int i = 0; i < 20; ++i) {
            const uint8_t* want = image.BitsPointer() + 4 * i;
            const uint8_t* got = back.BitsPointer() + 4 * i;
            // Half-transparent colours pass through GDI+'s unpremultiplied
            // form and may come back one step off.
            const int tolerance = (alpha && want[3] != 0 && want[3] != 255) ? 1 : 0;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << i << "/" << k;
            if (back.Alpha()) {
                EXPECT_EQ(got[3], alpha ? want[3] : 255) << i;
            }
        }
    }
}

TEST_F(PNGEncoderFiles, ReplacesAReadOnlyFile) {
    const fs::path target = ExistingFile("old.png");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SaveOver(target, true));
    EXPECT_TRUE(StartsWithSignature(ReadWholeFile(target)));
}

TEST_F(PNGEncoderFiles, AFailedSaveKeepsTheExistingFile) {
    const fs::path target = ExistingFile("busy.png");
    {
        // Another program holds the file open without sharing it.
        HANDLE lock =
            CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(SaveOver(target, false));
        CloseHandle(lock);
    }
    ExpectOldFileKept(target);
    // A folder that does not exist: nothing can be written.
    EXPECT_FALSE(SaveOver(folder_ / "missing" / "x.png", false));
}

TEST_F(PNGEncoderFiles, WriteThatFailsHalfWayKeepsTheExistingFile) {
    const fs::path target = ExistingFile("picture.png");
    win::SimulateFullDiskAfter(20);  // the disk fills up inside the PNG's first chunk
    EXPECT_FALSE(SaveOver(target, true));
    win::SimulateFullDiskAfter(std::nullopt);
    ExpectOldFileKept(target);
}

TEST_F(PNGEncoderFiles, NothingWrittenWithoutAPictureOrWithoutGdiPlus) {
    const fs::path target = folder_ / "none.png";
    MemoryImage empty;
    Bytes bytes = {7};
    EXPECT_FALSE(SavePictureAsPNG(target.wstring(), bytes, empty));
    EXPECT_FALSE(SavePictureAsPNG(L"", bytes, empty));
    EXPECT_EQ(bytes, (Bytes{7}));

    MemoryImage image;
    Fill(image, true);
    Switches().gdiplusEnabled = false;
    EXPECT_FALSE(SavePictureAsPNG(target.wstring(), bytes, image));
    EXPECT_FALSE(SavePictureAsPNG(L"", bytes, image));
    EXPECT_EQ(bytes, (Bytes{7}));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(OtherFiles(target), 0u);
}

}  // namespace
}  // namespace imaging
