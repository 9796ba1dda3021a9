// cls32bppDIB: lifetime, device context and the loaders in front of the
// parsers.
#include "cls32bppDIB.h"

#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "TestSupport.h"

namespace imaging {
namespace {

using testing::MakeBitmap;
using testing::Pixel;

// A 32-bit 1 x 1 bitmap of exactly `size` bytes: the pixel data offset is
// moved so that the four pixel bytes end the data. With 57 bytes it is the
// smallest picture the loaders accept.
std::vector<uint8_t> TinyBitmapOfSize(size_t size, Pixel pixel = {10, 20, 30, 255}) {
    std::vector<uint8_t> bytes = MakeBitmap(1, {{pixel}});
    bytes.resize(size);
    // The last four bytes hold the pixel. For 57 bytes the offset is 53, so the pixel begins on
    // the last byte of the 54-byte header; for 60 it is 56 and two unused bytes lie between.
    const uint32_t pixelOffset = uint32_t(size - 4);
    // The file header keeps the pixel data offset at byte 10, four bytes with the lowest first.
    testing::PutLE(bytes, 10, pixelOffset, 4);
    std::memcpy(bytes.data() + pixelOffset, &pixel, 4);
    return bytes;
}

// Loads a 2 x 2 opaque picture so that a refused load can be seen keeping it.
void LoadKnownPicture(cls32bppDIB& image) {
    const auto bytes = MakeBitmap(2, {{{1, 1, 1, 255}, {2, 2, 2, 255}}, {{3, 3, 3, 255}, {4, 4, 4, 255}}});
    ASSERT_TRUE(image.LoadPicture_Stream(bytes, 0, 0, 0, 0, false));
    // Width 2 serves as the mark of the old picture, since the tiny bitmaps are 1 pixel wide.
    ASSERT_EQ(image.Width(), 2);
}

TEST(InitializeDIB, SizesAndRefusals) {
    struct Case {
        int32_t w, h;
        bool ok;
        int32_t width, height;
    };
    // The last size is far beyond any bitmap that can be created, and its byte count does not fit
    // in 32 bits.
    const Case cases[] = {
        {10, -5, true, 10, 5},  // negative height: same size, still bottom-up
        {10, 5, true, 10, 5},  {1, 1, true, 1, 1},  {0, 5, false, 0, 0},
        {-1, 5, false, 0, 0},  {5, 0, false, 0, 0}, {INT32_MAX, INT32_MAX, false, 0, 0},
    };
    for (const Case& c : cases) {
        cls32bppDIB image;
        // Given alpha and a PNG type as well, so the checks below show that a successful and a
        // refused call both reset everything.
        ASSERT_TRUE(image.InitializeDIB(3, 3));  // an old picture that must go either way
        image.SetAlpha(true);
        image.SetImageType(ImageTypePNG);
        EXPECT_EQ(image.InitializeDIB(c.w, c.h), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(image.Width(), c.width) << c.w << "x" << c.h;
        EXPECT_EQ(image.Height(), c.height) << c.w << "x" << c.h;
        EXPECT_EQ(image.handle() != nullptr, c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(image.BitsPointer() != nullptr, c.ok) << c.w << "x" << c.h;
        EXPECT_FALSE(image.Alpha());
        EXPECT_EQ(image.ImageType(), ImageTypeNone);
        if (!c.ok) continue;
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(image.handle(), sizeof(section), &section), int(sizeof(section)));
        // A positive height in the DIB header means bottom-up rows, also for the case that asked
        // for -5.
        EXPECT_EQ(section.dsBmih.biHeight, c.height) << "rows bottom-up";
        EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
        const uint8_t* bits = image.BitsPointer();
        for (size_t i = 0; i < size_t(image.ScanWidth()) * size_t(image.Height()); ++i)
            ASSERT_EQ(bits[i], 0) << "fresh pixels are transparent black";
    }
}

TEST(cls32bppDIB, ScanWidthAndEmptyState) {
    cls32bppDIB image;
    EXPECT_EQ(image.ScanWidth(), 0);
    EXPECT_EQ(image.handle(), nullptr);
    EXPECT_FALSE(image.ManageOwnDC());
    ASSERT_TRUE(image.InitializeDIB(3, 7));
    // Three pixels of four bytes; rows of 32-bit pixels are never padded.
    EXPECT_EQ(image.ScanWidth(), 12);
    image.DestroyDIB();
    EXPECT_EQ(image.ScanWidth(), 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.BitsPointer(), nullptr);
}

TEST(cls32bppDIB, IsWin95AlphaIsFalseOnNT) {
    cls32bppDIB image;
    ASSERT_EQ(image.OsKind(), cls32bppDIB::kOsNT);
    ASSERT_TRUE(image.InitializeDIB(1, 1));
    // Alpha is switched on so that only the system kind can make the answer false.
    image.SetAlpha(true);
    EXPECT_FALSE(image.isWin95Alpha());
}

TEST(LoadDIBinDC, EmptyImageGivesNoContext) {
    cls32bppDIB image;
    EXPECT_EQ(image.LoadDIBinDC(true), nullptr);
    EXPECT_EQ(image.LoadDIBinDC(false), nullptr);
}

TEST(LoadDIBinDC, ContextLivesAsManageOwnDCSays) {
    // Runs the same steps both ways: unmanaged, the context is deleted on release; managed, it
    // stays and only gives up the DIB.
    for (bool manage : {false, true}) {
        cls32bppDIB image;
        image.SetManageOwnDC(manage);
        ASSERT_TRUE(image.InitializeDIB(4, 4));
        HDC dc = image.LoadDIBinDC(true);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), image.handle());
        // Drawing through the context reaches the pixels.
        RECT all{0, 0, 4, 4};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        // Makes GDI finish the fill before the pixel memory is read.
        GdiFlush();
        // Pixels are stored as blue, green, red, alpha, so red is at index 2.
        EXPECT_EQ(image.BitsPointer()[2], 255) << "red byte";
        EXPECT_EQ(image.LoadDIBinDC(false), nullptr);
        if (manage) {
            EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC)) << "kept";
            EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), image.handle()) << "DIB deselected";
            EXPECT_EQ(image.LoadDIBinDC(true), dc) << "the same context again";
            image.LoadDIBinDC(false);
        } else {
            // GetObjectType returns 0 for a handle that no longer exists.
            EXPECT_EQ(GetObjectType(dc), 0u) << "deleted";
        }
    }
}

TEST(LoadDIBinDC, SwitchingManageOwnDCOffDeletesTheContext) {
    cls32bppDIB image;
    ASSERT_TRUE(image.InitializeDIB(2, 2));
    image.SetManageOwnDC(true);
    HDC dc = image.LoadDIBinDC(true);
    ASSERT_NE(dc, nullptr);
    // Called while the DIB is still selected, so the context has to let go of it before being
    // deleted.
    image.SetManageOwnDC(false);
    EXPECT_EQ(GetObjectType(dc), 0u);
    // The DIB survives and can be selected into a new context.
    HDC again = image.LoadDIBinDC(true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetCurrentObject(again, OBJ_BITMAP), image.handle());
    image.LoadDIBinDC(false);
}

TEST(LoadPicture_Stream, FiftySixBytesAreTooFew) {
    cls32bppDIB image;
    LoadKnownPicture(image);
    // One byte below the limit. The loader refuses before anything is parsed, which is why the old
    // picture survives.
    EXPECT_FALSE(image.LoadPicture_Stream(TinyBitmapOfSize(56), 0, 0, 0, 0, false));
    EXPECT_EQ(image.Width(), 2) << "current picture kept";

    ASSERT_TRUE(image.LoadPicture_Stream(TinyBitmapOfSize(57), 0, 0, 0, 0, false));
    EXPECT_EQ(image.Width(), 1);
    // The pixel came from the moved offset, so the loader honours the offset field.
    EXPECT_EQ(testing::PixelAt(image.BitsPointer(), 1, 1, 0, 0), (Pixel{10, 20, 30, 255}));
}

TEST(LoadPicture_Stream, RangesAreCheckedAgainstTheArray) {
    const auto bitmap = TinyBitmapOfSize(60);
    // Five leading zero bytes and a 60-byte bitmap, 65 bytes in all, so the only valid start is 5.
    std::vector<uint8_t> array(5, 0);
    array.insert(array.end(), bitmap.begin(), bitmap.end());
    struct Case {
        const char* what;
        int64_t start, length;
        bool loads;
    };
    // Length 0 from start 5 becomes 60. Start -3 becomes 0 with length 65, which passes the range
    // checks but begins with zero bytes that no parser accepts. 61 exceeds the 60 bytes left, and
    // start 66 leaves -1. INT64_MAX would overflow if it were added to the start.
    const Case cases[] = {
        {"exact range", 5, 60, true},
        {"to the end", 5, 0, true},
        {"negative start raised to 0: not a bitmap there", -3, 0, false},
        {"length past the end", 5, 61, false},
        {"start past the end", 66, 0, false},
        {"huge length", 5, INT64_MAX, false},
    };
    for (const Case& c : cases) {
        cls32bppDIB image;
        LoadKnownPicture(image);
        // Only the result is compared, because the raised start reaches the dispatcher, which
        // empties the image, while the other refusals keep it.
        EXPECT_EQ(image.LoadPicture_Stream(array, 0, 0, c.start, c.length, false), c.loads) << c.what;
    }
    cls32bppDIB image;
    EXPECT_FALSE(image.LoadPicture_Stream({}, 0, 0, 0, 0, false)) << "empty array";
}

TEST(LoadPicture_File, MissingAndShortFilesKeepThePicture) {
    const win::testing::ScratchFolder folder(L"imaging_load");
    const std::wstring short56 = (folder / L"short56.bmp").wstring(), ok57 = (folder / L"ok57.bmp").wstring();
    win::testing::WriteWholeFile(short56, TinyBitmapOfSize(56));
    win::testing::WriteWholeFile(ok57, TinyBitmapOfSize(57));
    cls32bppDIB image;
    // Loaded once and used for all refusals, so each width check also proves that the earlier
    // calls changed nothing.
    LoadKnownPicture(image);
    EXPECT_FALSE(image.LoadPicture_File((folder / L"no_such_file.bmp").wstring(), 0, 0, false));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_FALSE(image.LoadPicture_File(short56, 0, 0, false));
    EXPECT_EQ(image.Width(), 2);
    // A folder has attributes like a file, so the loader has to look at the directory flag to
    // refuse it.
    EXPECT_FALSE(image.LoadPicture_File(folder.Path().wstring(), 0, 0, false)) << "a folder";
    EXPECT_EQ(image.Width(), 2);

    // Read-only and hidden files count as existing.
    SetFileAttributesW(ok57.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(image.LoadPicture_File(ok57, 0, 0, false));
    EXPECT_EQ(image.Width(), 1);
}

TEST(LoadPicture, UnreadableDataEmptiesTheImage) {
    std::vector<uint8_t> noise(200);
    // A fixed pattern starting 11, 48, 85, so that each run sees the same bytes. 200 of them pass
    // the length check and reach the parsers.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 37 + 11);
    cls32bppDIB image;
    LoadKnownPicture(image);
    EXPECT_FALSE(image.LoadPicture_Stream(noise, 0, 0, 0, 0, false));
    EXPECT_EQ(image.handle(), nullptr) << "the dispatcher empties the image first";
}

TEST(GetOrginalFormat, KeepsTheWholeSourceOnlyWhenAsked) {
    const auto bitmap = TinyBitmapOfSize(64);
    std::vector<uint8_t> array = bitmap;
    // The range ends before these two bytes, yet the kept source is the whole array and not just
    // the part that was parsed.
    array.insert(array.end(), {0xAB, 0xCD});  // beyond the range: kept too
    cls32bppDIB image;
    std::vector<uint8_t> out;
    ASSERT_TRUE(image.LoadPicture_Stream(array, 0, 0, 0, int64_t(bitmap.size()), true));
    ASSERT_TRUE(image.GetOrginalFormat(out));
    EXPECT_EQ(out, array);

    // The same image loads again without keeping, so the bytes kept by the first load must be
    // gone.
    ASSERT_TRUE(image.LoadPicture_Stream(array, 0, 0, 0, int64_t(bitmap.size()), false));
    // Emptied so that a refused call which still wrote bytes would be seen.
    out.clear();
    EXPECT_FALSE(image.GetOrginalFormat(out));
    EXPECT_TRUE(out.empty());

    const win::testing::ScratchFolder folder(L"imaging_keep");
    const std::wstring file = (folder / L"keep.bmp").wstring();
    win::testing::WriteWholeFile(file, bitmap);
    ASSERT_TRUE(image.LoadPicture_File(file, 0, 0, true));
    ASSERT_TRUE(image.GetOrginalFormat(out));
    EXPECT_EQ(out, bitmap);
    image.DestroyDIB();
    EXPECT_FALSE(image.GetOrginalFormat(out)) << "emptied with the picture";
}

TEST(GetOrginalFormat, PngFileReadByItsParserIsKeptWhole) {
    // The PNG parser reads a file itself; the loader then keeps the file's bytes.
    const std::string path = testing::TestDataFileUtf8("pngsuite/basn6a08.png");
    const auto file = testing::ReadFileBytes(path);
    // Makes sure the test file was really read and lies above the loader's minimum size.
    ASSERT_GT(file.size(), 57u);
    cls32bppDIB image;
    ASSERT_TRUE(image.LoadPicture_File(std::wstring(path.begin(), path.end()), 0, 0, true));
    EXPECT_EQ(image.ImageType(), ImageTypePNG);
    std::vector<uint8_t> kept;
    ASSERT_TRUE(image.GetOrginalFormat(kept));
    EXPECT_EQ(kept, file);
    // The kept bytes must survive a copy too, so the second image can give back the original PNG.
    cls32bppDIB copy;
    image.CopyImageTo(copy, true);
    kept.clear();
    ASSERT_TRUE(copy.GetOrginalFormat(kept));
    EXPECT_EQ(kept, file);
}

TEST(LoadPicture_ByHandle, RefusesWhatIsNoPicture) {
    cls32bppDIB image;
    EXPECT_FALSE(image.LoadPicture_ByHandle(nullptr));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // A brush is a GDI object but no bitmap, so it falls through to the icon test and fails there.
    EXPECT_FALSE(image.LoadPicture_ByHandle(brush));
    // The refused handle was not taken over, so the test still has to delete it.
    DeleteObject(brush);
}

TEST(LoadPicture_ByHandle, TakesABitmapOver) {
    HDC screen = GetDC(nullptr);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would yield a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 3);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 5, 3};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    // The bitmap must be out of the context before it is handed over, as GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    cls32bppDIB image;
    ASSERT_TRUE(image.LoadPicture_ByHandle(bitmap));
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.ImageType(), ImageTypeBitmap);
    EXPECT_FALSE(image.Alpha());
    EXPECT_EQ(image.BitsPointer()[0], 200) << "blue byte";
    // The bitmap is therefore not deleted by this test.
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "the picture object destroyed the handle";
}

TEST(LoadPicture_StdPicture, MetafileIsRefusedAndThePreviousPictureStays) {
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(meta, 0, 0, 20, 20);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    ASSERT_NE(emf, nullptr);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof(desc);
    desc.picType = PICTYPE_ENHMETAFILE;
    desc.emf.hemf = emf;
    IPicture* picture = nullptr;
    // TRUE makes the picture own the metafile, so the Release at the end destroys both.
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture)), S_OK);

    cls32bppDIB empty;
    // Its type is not a bitmap, so it goes to the icon converter, which loads nothing, and an
    // image that was empty stays empty.
    EXPECT_FALSE(empty.LoadPicture_StdPicture(picture));
    cls32bppDIB loaded;
    LoadKnownPicture(loaded);
    // True only because the earlier picture is still there: the loader reports whether the image
    // holds a DIB after the call.
    EXPECT_TRUE(loaded.LoadPicture_StdPicture(picture));
    EXPECT_EQ(loaded.Width(), 2);
    EXPECT_FALSE(empty.LoadPicture_StdPicture(nullptr));
    picture->Release();
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

// Resources of this test program (cls32bppDIB_test.rc.in).
constexpr int32_t kPictureBytes = 101;  // custom type "PICTURE": a 6 x 6 top-down bitmap
// A number as section selects the standard kinds, 0 for this bitmap and 1 for the icon below,
// while a text names a custom type.
constexpr int32_t kBitmap24 = 102;      // bitmap resource: the suite's rgb24.bmp
constexpr int32_t kIcon = 103;          // icon resource: a 32 x 32 icon

TEST(LoadPicture_Resource, CustomResourceBytesGoThroughTheParsers) {
    cls32bppDIB image;
    // The null module stands for the running program, whose resources these are.
    ASSERT_TRUE(image.LoadPicture_Resource(kPictureBytes, L"PICTURE", nullptr, 0, 0, 0, 0));
    EXPECT_EQ(image.Width(), 6);
    EXPECT_EQ(image.Height(), 6);
    std::vector<uint8_t> kept;
    EXPECT_FALSE(image.GetOrginalFormat(kept)) << "resources keep no source bytes";
}

TEST(LoadPicture_Resource, BitmapResourceIsConverted) {
    const auto file = testing::ReadFileBytes(testing::TestDataFileUtf8("bmp/rgb24.bmp"));
    ASSERT_GT(file.size(), 54u);
    cls32bppDIB image;
    // Section 0 goes through LoadImageW and a picture object instead of the bitmap parser, so the
    // pixels are compared with the file below.
    ASSERT_TRUE(image.LoadPicture_Resource(kBitmap24, 0, nullptr, 0, 0, 0, 0));
    ASSERT_EQ(image.Width(), 127);
    ASSERT_EQ(image.Height(), 64);
    EXPECT_EQ(image.ImageType(), ImageTypeBitmap);
    EXPECT_FALSE(image.Alpha());
    // Top-left pixel of the bottom-up 24-bit file: last row, first pixel.
    const size_t lastRow = 54 + 63 * 384;
    // A row of 127 * 3 = 381 bytes is padded to 384, so the top row, stored last, begins at 54 +
    // 63 * 384 = 24246.
    const Pixel topLeft = testing::PixelAt(image.BitsPointer(), 127, 64, 0, 0);
    EXPECT_EQ(topLeft.b, file[lastRow]);
    EXPECT_EQ(topLeft.g, file[lastRow + 1]);
    EXPECT_EQ(topLeft.r, file[lastRow + 2]);
}

TEST(LoadPicture_Resource, IconResourceGoesToTheIconConverter) {
    cls32bppDIB image;
    ASSERT_TRUE(image.LoadPicture_Resource(kIcon, 1, nullptr, 0, 0, 0, 0));
    EXPECT_EQ(image.Width(), 32);
    EXPECT_EQ(image.Height(), 32);
    // Icons carry transparency, so the converter has to switch alpha on, unlike for the bitmap
    // above.
    EXPECT_TRUE(image.Alpha());
}

TEST(LoadPicture_Resource, MissingOrWrongResourceEmptiesTheImage) {
    struct Case {
        const char* what;
        ResourceName index;
        ResourceName section;
    };
    // The first two fail in FindResourceW and the next two in LoadImageW, where a bitmap's number
    // finds no icon. Section 7 matches no kind and is refused before anything is loaded.
    const Case cases[] = {
        {"no such custom resource", 999, L"PICTURE"},
        {"no such type", kPictureBytes, L"NOSUCHTYPE"},
        {"no such bitmap", 999, 0},
        {"bitmap asked as icon", kBitmap24, 1},
        {"unknown kind", kBitmap24, 7},
    };
    for (const Case& c : cases) {
        cls32bppDIB image;
        // Gives the image a DIB first, so that a null handle afterwards proves the loader emptied
        // it.
        ASSERT_TRUE(image.InitializeDIB(2, 2));
        EXPECT_FALSE(image.LoadPicture_Resource(c.index, c.section, nullptr, 0, 0, 0, 0)) << c.what;
        EXPECT_EQ(image.handle(), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace imaging
