// The 32-bit bitmap file written from a drawing surface: header fields and
// rows stored bottom-up.
#include "SurfaceBitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "FileTestSupport.h"
#include "SafeFileReplace.h"

using namespace controls;

namespace {
// Reads four bytes, lowest first. The last is widened to unsigned before the shift, since a byte
// of 128 or more moved up by 24 does not fit in an int.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
}  // namespace

TEST(SurfaceBitmap, HeaderAndBottomUpRows) {
    DrawingSurface s;
    ASSERT_TRUE(s.Resize(3, 2));
    s.SetBackColor(RGB(1, 2, 3));
    s.Clear();
    SetPixel(s.Hdc(), 0, 0, RGB(200, 100, 50));  // top-left
    SetPixel(s.Hdc(), 2, 1, RGB(9, 8, 7));       // bottom-right
    const std::vector<uint8_t> file = EncodeBitmap32(s);
    // Six pixels of four bytes follow the header, 78 bytes in all; the image size field checked
    // below counts only the 24 pixel bytes.
    ASSERT_EQ(file.size(), 54u + 3 * 2 * 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Get32(file, 2), file.size());
    EXPECT_EQ(Get32(file, 10), 54u);
    EXPECT_EQ(Get32(file, 14), 40u);
    EXPECT_EQ(Get32(file, 18), 3u);
    EXPECT_EQ(Get32(file, 22), 2u) << "positive height: bottom-up";
    EXPECT_EQ(file[26] | (file[27] << 8), 1);
    EXPECT_EQ(file[28] | (file[29] << 8), 32);
    EXPECT_EQ(Get32(file, 30), 0u);
    EXPECT_EQ(Get32(file, 34), 24u);
    // First stored row is the bottom one: its last pixel is (9, 8, 7) as B, G, R, A.
    const size_t bottomRight = 54 + 2 * 4;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + bottomRight, file.begin() + bottomRight + 4),
              (std::vector<uint8_t>{7, 8, 9, 255}));
    // The second stored row is the surface's top one. It starts after three pixels, at byte 66.
    const size_t topLeft = 54 + 3 * 4;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + topLeft, file.begin() + topLeft + 4),
              (std::vector<uint8_t>{50, 100, 200, 255}));
    // Byte 58 is the blue of the middle pixel in the bottom row, which neither SetPixel call
    // touched.
    EXPECT_EQ(file[54 + 4], 3) << "background blue byte";
}

TEST(SurfaceBitmap, EmptySurfaceWritesNothing) {
    DrawingSurface s;
    EXPECT_TRUE(EncodeBitmap32(s).empty());
    // The save gives up before a file is opened, so the name must not appear on disk.
    EXPECT_FALSE(SaveBitmap32(s, L"never-written.bmp"));
    EXPECT_EQ(GetFileAttributesW(L"never-written.bmp"), INVALID_FILE_ATTRIBUTES);
}

TEST(SurfaceBitmap, WriteThatFailsHalfWayKeepsThePreviousFile) {
    DrawingSurface s;
    ASSERT_TRUE(s.Resize(8, 8));
    s.Clear();
    const win::testing::ScratchFolder folder(L"surface_bitmap_full");
    const std::wstring path = (folder / L"bar.bmp").wstring();
    // Plain text instead of a bitmap, so even a partly written header would show in the
    // comparison.
    const std::string text = "the previous picture";
    const std::vector<uint8_t> old(text.begin(), text.end());
    win::testing::WriteWholeFile(path, old);

    // The whole file would take 54 + 8 * 8 * 4 = 310 bytes, so 100 ends 46 bytes into the pixels.
    win::SimulateFullDiskAfter(100);  // past the header, in the middle of the rows
    EXPECT_FALSE(SaveBitmap32(s, path));
    // Lifted before the checks, because the last save needs room to succeed.
    win::SimulateFullDiskAfter(std::nullopt);

    EXPECT_EQ(win::testing::ReadWholeFile(path), old);
    const auto entries = std::filesystem::directory_iterator(folder.Path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "no temporary file left";

    EXPECT_TRUE(SaveBitmap32(s, path));  // with room, it is replaced
}
