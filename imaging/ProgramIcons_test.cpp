// The icons the programs carry (drawn by scripts/draw-icon.py), read back by
// our own parser: every size Windows asks for from 100 % to 300 % and in
// Explorer's views is there, drawn for that size rather than scaled, the
// largest as a PNG entry, each with transparency around the picture.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "MemoryImage.h"
#include "RepositoryFiles.h"
#include "clsICOparser.h"

namespace imaging {
namespace {

TEST(ProgramIcons, HoldEverySizeFrom16To256) {
    const char* const icons[] = {"setup-runner/Strendal.ico", "quotation-finder/Veltrano.ico",
                                 "tools/gallery/Gallery.ico", "tools/imgconv.ico", "tools/dbp.ico"};
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    for (const char* icon : icons) {
        const testing::Bytes bytes = testing::ReadFileBytes(tests::RepositoryPath(icon));
        ASSERT_FALSE(bytes.empty()) << icon;
        for (int size : sizes) {
            SCOPED_TRACE(::testing::Message() << icon << " at " << size);
            MemoryImage image;
            clsICOparser parser;
            ASSERT_TRUE(parser.LoadStream(bytes, size, size, image, 0, int64_t(bytes.size())));
            // The parser takes the entry nearest the size asked for; only an
            // entry of exactly that size gives back that size.
            EXPECT_EQ(image.Width(), size);
            EXPECT_EQ(image.Height(), size);
            EXPECT_EQ(image.ImageType(), size == 256 ? ImageTypePNGIcon : ImageTypeIconAlpha);
            ASSERT_TRUE(image.Alpha());
            // Corner pixel transparent, centre row not: a picture, not a
            // filled square or an empty one.
            const uint8_t* bits = image.BitsPointer();
            ASSERT_NE(bits, nullptr);
            EXPECT_EQ(bits[3], 0) << "bottom-left corner";
            int opaque = 0;
            const uint8_t* row = bits + size_t(size / 2) * size_t(image.ScanWidth());
            for (int x = 0; x < size; ++x) opaque += row[x * 4 + 3] == 255;
            EXPECT_GT(opaque, size / 4);
        }
    }
}

}  // namespace
}  // namespace imaging
