// Every file of the PngSuite through our own path (zlib off) and through
// zlib's. Valid files must give the same pixels both ways and, in the native
// build, the pixels an independent reference gives: libpng reads the samples
// (its inflate, filters and de-interlacing), and this test turns them into
// premultiplied bottom-up BGRA by our rules (16-bit samples to their high
// byte, the grey-16 and RGB-16 transparency rules, no gamma); the host's
// memory starts as garbage, so every pixel must be written. The broken x*
// files must end with the answer and host state of our failure table.
#include <gtest/gtest.h>

#include "RepositoryFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "clsPNGParser.h"

#ifdef PNG_REFERENCE_LIBPNG
#include "PngReference.h"
#endif

namespace imaging {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path SuiteDir() { return tests::RepositoryPath("testdata/pngsuite"); }

std::vector<fs::path> SuiteFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(SuiteDir(), ec))
        if (e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

Bytes ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Decoded {
    bool answer = false;
    bool hasImage = false;
    int32_t width = 0, height = 0;
    bool alpha = false;
    ImageTypes type = ImageTypeNone;
    Bytes pixels;
    PngOutcome outcome = PngOutcome::NotPng;
};

// A host whose memory, when the decoder promises to write every pixel,
// starts as 0xCD bytes instead of zeros: a pixel left out shows.
class PoisonedImage final : public HostImage {
public:
    bool InitializeDIB(int32_t width, int32_t height) override { return image_.InitializeDIB(width, height); }
    bool InitializeForOverwrite(int32_t width, int32_t height) override {
        if (!image_.InitializeDIB(width, height)) return false;
        std::fill_n(image_.BitsPointer(), size_t(width) * size_t(height) * 4, uint8_t(0xCD));
        return true;
    }
    void DestroyDIB() override { image_.DestroyDIB(); }
    int32_t Width() const override { return image_.Width(); }
    int32_t Height() const override { return image_.Height(); }
    uint8_t* BitsPointer() const override { return image_.BitsPointer(); }
    bool Alpha() const override { return image_.Alpha(); }
    void SetAlpha(bool alpha) override { image_.SetAlpha(alpha); }
    ImageTypes ImageType() const override { return image_.ImageType(); }
    void SetImageType(ImageTypes type) override { image_.SetImageType(type); }

private:
    MemoryImage image_;
};

Decoded Decode(const Bytes& file, bool zlib) {
    const LibrarySwitches saved = Switches();
    Switches().zlibEnabled = zlib;
    Switches().gdiplusEnabled = false;
    PoisonedImage image;
    clsPNGParser parser;
    Decoded d;
    d.answer = parser.LoadStream(file, image, 0, int64_t(file.size()));
    Switches() = saved;
    d.outcome = parser.LastOutcome();
    d.hasImage = image.BitsPointer() != nullptr;
    d.width = image.Width();
    d.height = image.Height();
    d.alpha = image.Alpha();
    d.type = image.ImageType();
    if (d.hasImage) d.pixels.assign(image.BitsPointer(), image.BitsPointer() + size_t(d.width) * size_t(d.height) * 4);
    return d;
}

// The broken files: what each one is, and whether it decodes with zlib on
// (CRCs checked) and off (no CRC checked).
struct Broken {
    const char* name;
    bool answer;
    bool decodesWithZlib;
    bool decodesWithoutZlib;
};
const Broken kBroken[] = {
    {"xc1n0g08", true, false, false},   // colour type 1
    {"xc9n2c08", true, false, false},   // colour type 9
    {"xcrn0g04", false, false, false},  // signature with CR added: not PNG
    {"xcsn0g01", true, false, false},   // IDAT CRC wrong
    {"xd0n2c08", true, false, false},   // bit depth 0
    {"xd3n2c08", true, false, false},   // bit depth 3
    {"xd9n2c08", true, false, false},   // bit depth 99
    {"xdtn0g01", true, false, false},   // no IDAT
    {"xhdn0g08", true, false, false},   // IHDR CRC wrong
    {"xlfn0g04", false, false, false},  // signature with LF added
    {"xs1n0g01", false, false, false},  // signature byte 1 wrong
    {"xs2n0g01", false, false, false},  // signature byte 2 wrong
    {"xs4n0g01", false, false, false},  // signature byte 4 wrong
    {"xs7n0g01", false, false, false},  // signature byte 7 wrong
};

#ifdef PNG_REFERENCE_LIBPNG
using testing::Reference;
using testing::ReferenceDecode;

void ExpectSameAsReference(const Decoded& d, const Reference& ref, const std::string& what) {
    ASSERT_TRUE(ref.ok) << what << ": libpng could not read it";
    ASSERT_TRUE(d.hasImage) << what << ": " << PngOutcomeName(d.outcome);
    EXPECT_EQ(d.width, ref.width) << what;
    EXPECT_EQ(d.height, ref.height) << what;
    EXPECT_EQ(d.alpha, ref.alpha) << what;
    if (d.pixels != ref.pixels) {
        size_t i = 0;
        while (i < d.pixels.size() && i < ref.pixels.size() && d.pixels[i] == ref.pixels[i]) ++i;
        ADD_FAILURE() << what << ": pixels differ first at byte " << i << " (pixel " << i / 4 << ")";
    }
}
#endif

TEST(PngSuite, EveryValidFileDecodesAlikeThroughZlibAndOurInflate) {
    const auto files = SuiteFiles();
    ASSERT_FALSE(files.empty()) << "no PngSuite at " << SuiteDir();
    int valid = 0;
    for (const fs::path& path : files) {
        const std::string name = path.stem().string();
        if (name[0] == 'x') continue;
        ++valid;
        const Bytes file = ReadAll(path);
        const Decoded own = Decode(file, false);
        const Decoded viaZlib = Decode(file, true);
        EXPECT_TRUE(own.answer) << name;
        EXPECT_TRUE(viaZlib.answer) << name;
        ASSERT_TRUE(own.hasImage) << name << ": " << PngOutcomeName(own.outcome);
        ASSERT_TRUE(viaZlib.hasImage) << name << ": " << PngOutcomeName(viaZlib.outcome);
        EXPECT_EQ(own.type, ImageTypePNG) << name;
        EXPECT_EQ(own.pixels, viaZlib.pixels) << name;
        EXPECT_EQ(own.alpha, viaZlib.alpha) << name;
#ifdef PNG_REFERENCE_LIBPNG
        const Reference ref = ReferenceDecode(path, true);
        ExpectSameAsReference(own, ref, name + " (own inflate)");
        ExpectSameAsReference(viaZlib, ref, name + " (zlib)");
#endif
    }
    EXPECT_GT(valid, 150);
}

TEST(PngSuite, BrokenFilesEndAsTheFailureTableSays) {
    const auto files = SuiteFiles();
    ASSERT_FALSE(files.empty()) << "no PngSuite at " << SuiteDir();
    std::map<std::string, const Broken*> table;
    for (const Broken& b : kBroken) table[b.name] = &b;
    int seen = 0;
    for (const fs::path& path : files) {
        const std::string name = path.stem().string();
        if (name[0] != 'x') continue;
        ASSERT_TRUE(table.count(name)) << "no expectation for " << name;
        ++seen;
        const Broken& b = *table[name];
        const Bytes file = ReadAll(path);
        for (bool zlib : {true, false}) {
            const Decoded d = Decode(file, zlib);
            const std::string what = name + (zlib ? " (zlib)" : " (own inflate)");
            EXPECT_EQ(d.answer, b.answer) << what;
            EXPECT_EQ(d.hasImage, zlib ? b.decodesWithZlib : b.decodesWithoutZlib)
                << what << ": " << PngOutcomeName(d.outcome);
            if (!d.hasImage) {
                EXPECT_EQ(d.type, ImageTypeNone) << what;
            }
#ifdef PNG_REFERENCE_LIBPNG
            // Where no CRC is checked, the picture is what the data says.
            if (d.hasImage) {
                ExpectSameAsReference(d, ReferenceDecode(path, false), what);
            }
#endif
        }
    }
    EXPECT_EQ(seen, int(std::size(kBroken)));
}

}  // namespace
}  // namespace imaging
