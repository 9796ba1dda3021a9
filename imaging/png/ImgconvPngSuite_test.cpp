// imgconv.exe --no-gdiplus (the Windows build, under Wine) turns every valid
// PngSuite file into the reference pixels, through zlib and through our own
// inflate (--no-zlib); the broken x* files that decode nowhere give exit
// code 1. imgconv writes the image's pixel memory behind a 54-byte bitmap
// header, so the bytes compare directly with the premultiplied bottom-up
// reference. Skipped when the Windows build has no imgconv.exe yet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "PngReference.h"
#include "TestEnvironment.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

Bytes ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int ExitCode(const fs::path& rcFile) {
    std::ifstream f(rcFile);
    int rc = -1;
    f >> rc;
    return rc;
}

std::string TextOf(const fs::path& p) {
    const Bytes bytes = ReadAll(p);
    return std::string(bytes.begin(), bytes.end());
}

int32_t Le32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

TEST(ImgconvPngSuite, NoGdiPlusGivesTheReferencePixelsUnderWine) {
    if (!fs::exists(IMGCONV_EXE)) SKIP_UNLESS_CI("no " << IMGCONV_EXE << " (build the Windows side first)");
    ASSERT_TRUE(fs::exists(PNGSUITE_DIR)) << "no PngSuite at " << PNGSUITE_DIR;
    const fs::path out = fs::path(OUT_DIR);
    fs::remove_all(out);
    const std::string command = std::string("\"") + SCRIPT + "\" \"" + IMGCONV_EXE + "\" \"" + PNGSUITE_DIR + "\" \"" +
                                out.string() + "\" >\"" + out.string() + ".log\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // The broken files decode on neither path (the CRCs are checked on both).
    const std::set<std::string> neverDecoded = {"xc1n0g08", "xc9n2c08", "xcrn0g04", "xcsn0g01", "xd0n2c08",
                                                "xd3n2c08", "xd9n2c08", "xdtn0g01", "xhdn0g08", "xlfn0g04",
                                                "xs1n0g01", "xs2n0g01", "xs4n0g01", "xs7n0g01"};
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(PNGSUITE_DIR)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().stem().string();
        for (const char* path : {"zlib", "own"}) {
            const std::string what = name + " (" + path + ")";
            const int rc = ExitCode(out / path / (name + ".rc"));
            const std::string said = TextOf(out / path / (name + ".err"));
            if (neverDecoded.count(name)) {
                EXPECT_EQ(rc, 1) << what << ": " << said;
                continue;
            }
            ASSERT_EQ(rc, 0) << what << ": " << said << TextOf(out.string() + ".log");
            const testing::Reference ref = testing::ReferenceDecode(entry.path(), true);
            ASSERT_TRUE(ref.ok) << what;
            const Bytes bmp = ReadAll(out / path / (name + ".bmp"));
            ASSERT_EQ(bmp.size(), 54 + ref.pixels.size()) << what;
            EXPECT_EQ(Le32(&bmp[18]), ref.width) << what;
            EXPECT_EQ(Le32(&bmp[22]), ref.height) << what;
            EXPECT_TRUE(std::equal(ref.pixels.begin(), ref.pixels.end(), bmp.begin() + 54)) << what;
            ++compared;
        }
    }
    EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace imaging
