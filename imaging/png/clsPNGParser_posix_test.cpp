// clsPNGParser's POSIX half: a whole file read and decoded as its bytes
// would be, and no PNG writer without a platform encoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "MemoryImage.h"
#include "clsPNGParser.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;

// The extra pair of braces-returned iterators reads the stream to its end. A file that cannot be
// opened gives an empty vector rather than an error, so callers check for that.
std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies ScanWidth() times Height() bytes, so any row padding is compared too. An image without
// bits gives an empty vector, and two such images compare equal.
std::vector<uint8_t> Pixels(const MemoryImage& image) {
    const uint8_t* bits = image.BitsPointer();
    return bits ? std::vector<uint8_t>(bits, bits + size_t(image.ScanWidth()) * size_t(image.Height()))
                : std::vector<uint8_t>{};
}

TEST(PngLoadFilePosix, SamePictureAsTheBytes) {
    for (const char* name : {"basn6a08.png", "basi0g01.png", "tbrn2c08.png"}) {
        const fs::path file = fs::path(PNGSUITE_DIR) / name;
        const std::vector<uint8_t> bytes = ReadAll(file);
        ASSERT_FALSE(bytes.empty()) << file;
        MemoryImage fromFile, fromBytes;
        clsPNGParser fileParser, bytesParser;
        EXPECT_TRUE(fileParser.LoadFile(file, fromFile)) << name;
        // A true answer alone does not prove a picture, and two empty images would pass the
        // comparison below, so the outcome is checked as well.
        EXPECT_EQ(fileParser.LastOutcome(), PngOutcome::Decoded) << name;
        ASSERT_TRUE(bytesParser.LoadStream(bytes, fromBytes, 0, int64_t(bytes.size()))) << name;
        EXPECT_EQ(Pixels(fromFile), Pixels(fromBytes)) << name;
        EXPECT_EQ(fromFile.Alpha(), fromBytes.Alpha()) << name;
    }
}

TEST(PngLoadFilePosix, MissingFileAndNoWriter) {
    MemoryImage image;
    clsPNGParser parser;
    EXPECT_FALSE(parser.LoadFile(fs::path(PNGSUITE_DIR) / "no-such-file.png", image));
    EXPECT_EQ(parser.LastOutcome(), PngOutcome::NotPng);
    EXPECT_EQ(image.BitsPointer(), nullptr);

    // The writer gets a real 2x2 picture, so its false answer cannot be put down to an empty
    // image.
    ASSERT_TRUE(image.InitializeDIB(2, 2));
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_FALSE(parser.SaveTo({}, out, image));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));  // untouched when nothing was written
}

}  // namespace
}  // namespace imaging
