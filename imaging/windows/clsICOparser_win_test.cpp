// Icon and cursor picture objects into images (the icon parser's Windows half).
#include <windows.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <array>

#include "ImageFixtures.h"
#include "MemoryImage.h"
#include "PictureObjects.h"

namespace imaging {
namespace {

using testing::PixelAt;
using Pixel = std::array<uint8_t, 4>;

// An icon or cursor handle made from a DIB, owned by a picture object.
struct PictureFromIcon {
    IPicture* picture = nullptr;
    explicit PictureFromIcon(bool icon, int kind = PICTYPE_ICON) {
        const int w = 8, h = 8;
        BITMAPV5HEADER header{};
        header.bV5Size = sizeof(header);
        header.bV5Width = w;
        header.bV5Height = h;
        header.bV5Planes = 1;
        header.bV5BitCount = 32;
        header.bV5Compression = BI_RGB;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HBITMAP colour =
            CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        auto* px = static_cast<uint32_t*>(bits);
        for (int i = 0; i < w * h; ++i) px[i] = 0x00336699;  // red 0x33, green 0x66, blue 0x99
        // AND mask, rows top-down, 2 bytes each: the top-left pixel transparent.
        uint16_t maskRows[8] = {};
        maskRows[0] = 0x0080;  // 0x80 in the row's first byte
        HBITMAP mask = CreateBitmap(w, h, 1, 1, maskRows);
        ICONINFO info{};
        info.fIcon = icon;
        info.hbmColor = colour;
        info.hbmMask = mask;
        HICON handle = CreateIconIndirect(&info);
        DeleteObject(colour);
        DeleteObject(mask);
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof(desc);
        desc.picType = UINT(kind);
        if (kind == PICTYPE_ICON) {
            desc.icon.hicon = handle;
        } else {
            DestroyIcon(handle);
            HDC dc = GetDC(nullptr);
            desc.bmp.hbitmap = CreateCompatibleBitmap(dc, 4, 4);
            ReleaseDC(nullptr, dc);
        }
        OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture));
    }
    ~PictureFromIcon() {
        if (picture) picture->Release();
    }
};

TEST(ICOparserPicture, IconAndCursorPictureObjects) {
    struct Case {
        bool icon;
        ImageTypes type;
    };
    for (const Case c : {Case{true, ImageTypeIcon}, Case{false, ImageTypeCursor}}) {
        SCOPED_TRACE(c.icon);
        PictureFromIcon source(c.icon);
        ASSERT_NE(source.picture, nullptr);
        MemoryImage image;
        ASSERT_TRUE(ConvertIconPicture(source.picture, image));
        ASSERT_EQ(image.Width(), 8);
        ASSERT_EQ(image.Height(), 8);
        EXPECT_EQ(image.ImageType(), c.type);
        EXPECT_TRUE(image.Alpha());
        // Memory row 7 is the top row; its first pixel is masked out.
        EXPECT_EQ(PixelAt(image.BitsPointer(), 8, 0, 7), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(PixelAt(image.BitsPointer(), 8, 1, 7), (Pixel{0x99, 0x66, 0x33, 255}));
        EXPECT_EQ(PixelAt(image.BitsPointer(), 8, 0, 0), (Pixel{0x99, 0x66, 0x33, 255}));
    }
}

TEST(ICOparserPicture, MonochromeIconKeepsItsPictureInTheMask) {
    // 8 x 4, mask bitmap 8 x 8 with rows top-down: 4 AND rows, then 4 XOR
    // rows. Top row: first pixel transparent; second row: XOR set (white).
    uint16_t rows[8] = {};
    rows[0] = 0x0080;  // AND, top row, first pixel
    rows[5] = 0x00FF;  // XOR, second row, all eight pixels
    HBITMAP mask = CreateBitmap(8, 8, 1, 1, rows);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof(desc);
    desc.picType = PICTYPE_ICON;
    desc.icon.hicon = icon;
    IPicture* picture = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture)), S_OK);
    MemoryImage image;
    const bool converted = ConvertIconPicture(picture, image);
    picture->Release();
    ASSERT_TRUE(converted);
    ASSERT_EQ(image.Width(), 8);
    ASSERT_EQ(image.Height(), 4);
    EXPECT_EQ(image.ImageType(), ImageTypeIcon);
    EXPECT_TRUE(image.Alpha());
    EXPECT_EQ(PixelAt(image.BitsPointer(), 8, 0, 3), (Pixel{0, 0, 0, 0}));          // top row
    EXPECT_EQ(PixelAt(image.BitsPointer(), 8, 1, 3), (Pixel{0, 0, 0, 255}));        // black
    EXPECT_EQ(PixelAt(image.BitsPointer(), 8, 0, 2), (Pixel{255, 255, 255, 255}));  // white
    EXPECT_EQ(PixelAt(image.BitsPointer(), 8, 4, 0), (Pixel{0, 0, 0, 255}));
}

TEST(ICOparserPicture, OtherPicturesAreRefused) {
    PictureFromIcon bitmap(true, PICTYPE_BITMAP);
    ASSERT_NE(bitmap.picture, nullptr);
    MemoryImage image;
    EXPECT_FALSE(ConvertIconPicture(bitmap.picture, image));
    EXPECT_FALSE(ConvertIconPicture(nullptr, image));
    EXPECT_EQ(image.BitsPointer(), nullptr);
}

}  // namespace
}  // namespace imaging
