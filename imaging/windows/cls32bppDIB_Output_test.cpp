// cls32bppDIB: Render, ScaleImage, CopyImageTo, SaveToStream, SaveToFile.
#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "SafeFileReplace.h"

#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "cls32bppDIB.h"

namespace imaging {
namespace {

using testing::Pixel;

// A 32-bit drawing surface with its own memory DC, filled with one colour.
class Canvas {
public:
    // A constructor cannot use the fatal ASSERT macros, so a failed DIB is reported with EXPECT
    // and left by hand; dc() is then null.
    Canvas(int32_t width, int32_t height, Pixel fill) : width_(width), height_(height) {
        EXPECT_TRUE(dib_.InitializeDIB(width, height));
        if (!dib_.BitsPointer()) return;
        // Asks the DIB to keep its context, which stays valid and selected for as long as the
        // canvas lives.
        dib_.SetManageOwnDC(true);
        dc_ = dib_.LoadDIBinDC(true);
        // Rows of 32-bit pixels need no padding, so pixel i starts at byte i * 4.
        for (int32_t i = 0; i < width * height; ++i) std::memcpy(dib_.BitsPointer() + size_t(i) * 4, &fill, 4);
    }
    HDC dc() const { return dc_; }
    Pixel At(int32_t x, int32_t y) {
        // GDI may queue drawing calls. They must be carried out before the pixels are read
        // directly from memory.
        GdiFlush();
        return testing::PixelAt(dib_.BitsPointer(), width_, height_, x, y);
    }

private:
    cls32bppDIB dib_;
    // Borrowed from `dib_`, which owns and deletes it.
    HDC dc_ = nullptr;
    int32_t width_, height_;
};

// An image of one colour; `alpha` says whether its alpha bytes count.
void FillImage(cls32bppDIB& image, int32_t width, int32_t height, Pixel pixel, bool alpha) {
    // A fatal failure leaves only this helper; the calling test carries on.
    ASSERT_TRUE(image.InitializeDIB(width, height));
    for (int32_t i = 0; i < width * height; ++i) std::memcpy(image.BitsPointer() + size_t(i) * 4, &pixel, 4);
    image.SetAlpha(alpha);
    image.SetImageType(alpha ? ImageTypeBitmapPremultiplied : ImageTypeBitmap);
}

TEST(Render, OpacityBecomesTheConstantAlpha) {
    // White over black: each colour byte of the result is the constant alpha.
    struct Case {
        int32_t opacity;
        uint8_t expected;
    };
    // The sign and the hundreds drop out first: 250 becomes 50, then 127.5, then 128. -30 becomes
    // 30, then 76.5, then 76, since halves go to the even number. 1 gives 2.55 and so 3.
    const Case cases[] = {
        {100, 255}, {200, 255}, {-100, 255}, {250, 128}, {150, 128}, {50, 128},
        {30, 76},   {70, 178},  {80, 204},   {1, 3},     {-30, 76},
    };
    cls32bppDIB image;
    FillImage(image, 1, 1, {255, 255, 255, 255}, true);
    for (const Case& c : cases) {
        // Each case needs a fresh black canvas, because the result is blended with what is already
        // there.
        Canvas canvas(1, 1, {0, 0, 0, 0});
        int32_t dx = 1;
        ASSERT_TRUE(image.Render(canvas.dc(), 0, 0, dx, 1, c.opacity)) << c.opacity;
        EXPECT_EQ(canvas.At(0, 0).g, c.expected) << "opacity " << c.opacity;
    }
}

TEST(Render, OpacityZeroDrawsNothingButSucceeds) {
    cls32bppDIB image;
    FillImage(image, 1, 1, {255, 255, 255, 255}, true);
    // A grey that is neither black nor white shows both a stray drawing and a cleared background.
    Canvas canvas(1, 1, {9, 9, 9, 0});
    int32_t dx = 1;
    EXPECT_TRUE(image.Render(canvas.dc(), 0, 0, dx, 1, 0));
    EXPECT_EQ(canvas.At(0, 0), (Pixel{9, 9, 9, 0}));
}

TEST(Render, RefusesWithoutPictureOrContext) {
    cls32bppDIB empty;
    Canvas canvas(1, 1, {});
    int32_t dx = 0;
    EXPECT_FALSE(empty.Render(canvas.dc(), 0, 0, dx, 0, 100));
    // The refusal comes before the width is filled in, so the caller's 0 is still there.
    EXPECT_EQ(dx, 0);
    cls32bppDIB image;
    FillImage(image, 1, 1, {255, 255, 255, 255}, true);
    EXPECT_FALSE(image.Render(nullptr, 0, 0, dx, 0, 100));
}

// The size drawn: 0 x 0 is the picture's own size, reported back in the
// width; any other size stretches the whole picture to it.
TEST(Render, DrawsAtItsOwnSizeOrStretchedWhole) {
    struct Case {
        const char* what;
        int32_t imageWidth, imageHeight, dx, dy;
        // Right and bottom are exclusive, as PtInRect expects: {1, 1, 4, 3} covers columns 1 to 3
        // and rows 1 to 2.
        RECT drawn;  // on the canvas
    };
    const Case cases[] = {
        {"zero size: its own 3 x 2", 3, 2, 0, 0, {1, 1, 4, 3}},
        {"2 x 2 stretched to 6 x 4", 2, 2, 6, 4, {1, 1, 7, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cls32bppDIB image;
        FillImage(image, c.imageWidth, c.imageHeight, {0, 0, 255, 255}, true);
        Canvas canvas(8, 6, {0, 0, 0, 0});
        int32_t dx = c.dx;
        // Drawn at 1,1 on a larger canvas, so that pixels outside the expected area would show on
        // every side.
        ASSERT_TRUE(image.Render(canvas.dc(), 1, 1, dx, c.dy, 100));
        // For size zero the 0 has become the picture's width 3; a given width of 6 comes back
        // unchanged.
        EXPECT_EQ(dx, c.drawn.right - c.drawn.left);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool inside = PtInRect(&c.drawn, POINT{x, y});
                EXPECT_EQ(canvas.At(x, y).r, inside ? 255 : 0) << x << "," << y;
            }
    }
}

TEST(Render, AlphaBytesCountOnlyWhenAlphaIsSet) {
    // Pixel bytes white with alpha 0: ignored alpha draws white; used alpha
    // (a premultiplied transparent pixel must be all 0) leaves the background.
    for (bool alpha : {false, true}) {
        cls32bppDIB image;
        FillImage(image, 1, 1, alpha ? Pixel{0, 0, 0, 0} : Pixel{255, 255, 255, 0}, alpha);
        Canvas canvas(1, 1, {40, 40, 40, 0});
        int32_t dx = 1;
        ASSERT_TRUE(image.Render(canvas.dc(), 0, 0, dx, 1, 100));
        EXPECT_EQ(canvas.At(0, 0).b, alpha ? 40 : 255) << "alpha " << alpha;
    }
    // Per-pixel alpha: half-transparent red over white.
    cls32bppDIB image;
    // The red is already multiplied by its alpha. The white background keeps (255 - 128) / 255 of
    // itself, which is 127, so red reaches 128 + 127 = 255 while green and blue stay at 127. The
    // tolerance of 1 allows for rounding in the blend.
    FillImage(image, 1, 1, {0, 0, 128, 128}, true);
    Canvas canvas(1, 1, {255, 255, 255, 0});
    int32_t dx = 1;
    ASSERT_TRUE(image.Render(canvas.dc(), 0, 0, dx, 1, 100));
    const Pixel p = canvas.At(0, 0);
    EXPECT_NEAR(p.r, 255, 1);
    EXPECT_NEAR(p.g, 127, 1);
    EXPECT_NEAR(p.b, 127, 1);
}

TEST(Render, LeavesTheImagesContextAsItWas) {
    cls32bppDIB image;
    FillImage(image, 2, 2, {255, 255, 255, 255}, true);
    // Leaves the DIB selected in the image's own context, which is the state Render has to give
    // back.
    HDC own = image.LoadDIBinDC(true);
    ASSERT_NE(own, nullptr);
    Canvas canvas(2, 2, {});
    int32_t dx = 0;
    ASSERT_TRUE(image.Render(canvas.dc(), 0, 0, dx, 0, 100));
    EXPECT_EQ(GetCurrentObject(own, OBJ_BITMAP), image.handle()) << "still selected";
    EXPECT_EQ(GetObjectType(own), DWORD(OBJ_MEMDC));
    image.LoadDIBinDC(false);

    // With a context kept but the DIB not in it, Render selects and deselects.
    cls32bppDIB managed;
    // Set so that the context outlives the LoadDIBinDC(false) below, which then only deselects the
    // DIB.
    managed.SetManageOwnDC(true);
    FillImage(managed, 2, 2, {255, 255, 255, 255}, true);
    HDC kept = managed.LoadDIBinDC(true);
    managed.LoadDIBinDC(false);
    // `dx` is 2 by now, written back by the first Render, which equals this picture's own width.
    ASSERT_TRUE(managed.Render(canvas.dc(), 0, 0, dx, 0, 100));
    EXPECT_EQ(GetObjectType(kept), DWORD(OBJ_MEMDC));
    // Render selected the DIB for the drawing and must have taken it out again.
    EXPECT_NE(GetCurrentObject(kept, OBJ_BITMAP), managed.handle());
}

TEST(ScaleImage, SinglePrecisionAndNoPicture) {
    cls32bppDIB image;
    ASSERT_TRUE(image.InitializeDIB(3, 3));
    int32_t w = 0, h = 0;
    // Exact arithmetic would give 5. The factor 5 / 3 in single precision is 1.66666663, so three
    // times it lies just below 5, and its whole part is 4.
    image.ScaleImage(5, 100, w, h, 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    ASSERT_TRUE(image.InitializeDIB(100, 50));
    // With mode 1 a picture that already fits the box is not enlarged.
    image.ScaleImage(300, 300, w, h, 1);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    cls32bppDIB empty;
    // An arbitrary value that would be overwritten if ScaleImage wrote its results without a
    // picture.
    w = h = 77;
    empty.ScaleImage(300, 300, w, h, 2);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 77);
}

TEST(CopyImageTo, CopiesPixelsKindAndOptionallyTheSource) {
    // One row of two pixels. No colour byte exceeds its alpha, which lets the loader class the
    // bitmap as premultiplied.
    const auto bitmap = testing::MakeBitmap(2, {{{1, 2, 3, 200}, {0, 0, 0, 0}}});
    cls32bppDIB source;
    // Loaded with saveFormat on, since otherwise there would be no source bytes for the copy to
    // take along.
    ASSERT_TRUE(source.LoadPicture_Stream(bitmap, 0, 0, 0, 0, true));
    for (bool withSource : {false, true}) {
        cls32bppDIB target;
        // Differs from the source, whose setting is off, so the check below shows that the copy
        // leaves the target's own setting alone.
        target.SetManageOwnDC(true);
        // An old picture of another size, which the copy must replace completely.
        ASSERT_TRUE(target.InitializeDIB(9, 9));
        source.CopyImageTo(target, withSource);
        ASSERT_EQ(target.Width(), 2);
        ASSERT_EQ(target.Height(), 1);
        // The target has a DIB of its own; sharing the handle would tie the two lifetimes
        // together.
        EXPECT_NE(target.handle(), source.handle());
        // Two pixels of four bytes make 8 bytes.
        EXPECT_EQ(0, std::memcmp(target.BitsPointer(), source.BitsPointer(), 8));
        EXPECT_EQ(target.Alpha(), source.Alpha());
        EXPECT_EQ(target.ImageType(), ImageTypeBitmapPremultiplied);
        EXPECT_TRUE(target.ManageOwnDC());
        std::vector<uint8_t> kept;
        EXPECT_EQ(target.GetOrginalFormat(kept), withSource);
        if (withSource) {
            EXPECT_EQ(kept, bitmap);
        }
    }
    cls32bppDIB empty, target;
    ASSERT_TRUE(target.InitializeDIB(4, 4));
    empty.CopyImageTo(target, true);
    EXPECT_EQ(target.Width(), 4) << "nothing happens without a picture";
    source.CopyImageTo(source, true);
    EXPECT_EQ(source.Width(), 2) << "copying onto itself changes nothing";
}

TEST(SaveToStream, TwoByOneImage) {
    cls32bppDIB image;
    ASSERT_TRUE(image.InitializeDIB(2, 1));
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(image.BitsPointer(), pixels, 8);
    std::vector<uint8_t> out;
    ASSERT_TRUE(image.SaveToStream(out));
    // 54 header bytes and 2 pixels of 4 bytes.
    ASSERT_EQ(out.size(), 62u);
    // Reads `n` bytes, at most 4, with the lowest byte first: 0x42 and 0x4D give 0x4D42, which is
    // 19778.
    auto le = [&](size_t at, size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint32_t(out[at + i]) << (8 * i);
        return v;
    };
    EXPECT_EQ(le(0, 2), 19778u);  // "BM"
    // The fields in file order: file size, reserved, pixel offset 14 + 40 = 54, info header size,
    // width, height, planes, bits per pixel, compression, and pixel size 2 * 1 * 4 = 8. The
    // positive height marks bottom-up rows.
    EXPECT_EQ(le(2, 4), 62u);
    EXPECT_EQ(le(6, 4), 0u);
    EXPECT_EQ(le(10, 4), 54u);
    EXPECT_EQ(le(14, 4), 40u);
    EXPECT_EQ(le(18, 4), 2u);
    EXPECT_EQ(le(22, 4), 1u);
    EXPECT_EQ(le(26, 2), 1u);
    EXPECT_EQ(le(28, 2), 32u);
    EXPECT_EQ(le(30, 4), 0u);
    EXPECT_EQ(le(34, 4), 8u);
    // The two resolutions and the two colour counts, four bytes each, are all written as 0.
    for (size_t i = 38; i < 54; ++i) EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(0, std::memcmp(out.data() + 54, pixels, 8));

    cls32bppDIB empty;
    // Holds one byte so that a refused save which cleared or extended the vector would be noticed.
    std::vector<uint8_t> untouched = {7};
    EXPECT_FALSE(empty.SaveToStream(untouched));
    EXPECT_EQ(untouched, std::vector<uint8_t>{7});
}

TEST(SaveToStream, PremultipliedImageLoadsBackUnchanged) {
    cls32bppDIB image;
    ASSERT_TRUE(image.InitializeDIB(3, 2));
    // No colour byte exceeds its pixel's alpha, as premultiplied data requires. The mix of
    // transparent, partly transparent and opaque pixels lets the loader recognise it as such.
    const Pixel pixels[6] = {{0, 0, 0, 0}, {10, 20, 30, 40}, {255, 0, 128, 255},
                             {5, 5, 5, 5}, {0, 0, 0, 0},     {1, 2, 3, 200}};
    std::memcpy(image.BitsPointer(), pixels, sizeof(pixels));
    image.SetAlpha(true);
    // The type given here is not stored in the bitmap. The reloaded image gets its type from the
    // bytes, so it differs from this one.
    image.SetImageType(ImageTypePNG);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image.SaveToStream(bytes));

    cls32bppDIB back;
    ASSERT_TRUE(back.LoadPicture_Stream(bytes, 0, 0, 0, 0, false));
    EXPECT_EQ(back.ImageType(), ImageTypeBitmapPremultiplied);
    EXPECT_TRUE(back.Alpha());
    ASSERT_EQ(back.Width(), 3);
    ASSERT_EQ(back.Height(), 2);
    EXPECT_EQ(0, std::memcmp(back.BitsPointer(), pixels, sizeof(pixels)));
}

// --- SaveToFile ---

void WriteAllTo(const std::wstring& path, const std::vector<uint8_t>& bytes, DWORD attributes) {
    win::testing::WriteWholeFile(path, bytes);
    // Set after writing, because a file that is already read-only could not be opened for writing.
    SetFileAttributesW(path.c_str(), attributes);
}

// Answers the overwrite question from another thread, as a user would, and
// records the question's text and its default button.
class QuestionAnswerer {
public:
    // The thread starts looking at once, so the object must be created before the call that opens
    // the message box. That call blocks until somebody answers.
    explicit QuestionAnswerer(int answer) : thread_([this, answer] { Run(answer); }) {}
    ~QuestionAnswerer() {
        // Ends the search within about one sleep if no box ever came, then waits for the thread,
        // which uses the members of this object.
        stop_ = true;
        thread_.join();
    }
    // Check this before reading the text or the default button: both are written before the atomic
    // flag is set, so a true result makes them visible to the test's thread.
    bool asked() const { return asked_; }
    std::wstring text() const { return text_; }
    int defaultButton() const { return defaultButton_; }

private:
    void Run(int answer) {
        // Gives up after 3000 rounds of 10 ms, about half a minute, so a missing box cannot hang
        // the test.
        for (int i = 0; i < 3000 && !stop_; ++i) {
            HWND box = OwnQuestionBox();
            if (box) {
                wchar_t text[256] = {};
                GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message box's static text
                text_ = text;
                for (int id : {IDYES, IDNO}) {
                    HWND button = GetDlgItem(box, id);
                    // The button kind sits in the low style bits and must be masked out before
                    // comparing. A dialog marks its default button with BS_DEFPUSHBUTTON.
                    if (button && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                        defaultButton_ = id;
                }
                asked_ = true;
                // Posted, not sent, so this thread does not wait for the box to close. The box's
                // own message loop handles it like a click on the button.
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), LPARAM(GetDlgItem(box, answer)));
                return;
            }
            Sleep(10);
        }
    }
    // Only this process's box: other test programs may ask at the same time.
    static HWND OwnQuestionBox() {
        HWND box = nullptr;
        // #32770 is the window class of system dialogs. Passing the previous hit makes the search
        // continue behind it, so a box of another process is skipped instead of found again.
        while ((box = FindWindowExW(nullptr, box, L"#32770", L"Overwrite Confirmation"))) {
            DWORD pid = 0;
            GetWindowThreadProcessId(box, &pid);
            if (pid == GetCurrentProcessId()) return box;
        }
        return nullptr;
    }
    std::atomic<bool> stop_{false};
    std::atomic<bool> asked_{false};
    std::wstring text_;
    int defaultButton_ = 0;
    // Must stay the last member: members are initialised in order, and the thread uses the flags
    // and the text as soon as it starts.
    std::thread thread_;
};

class SaveToFileTest : public ::testing::Test {
protected:
    // Takes the expected bytes from SaveToStream, whose layout TwoByOneImage checks field by
    // field, so these tests only compare file and stream.
    void SetUp() override {
        image_.InitializeDIB(2, 1);
        const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(image_.BitsPointer(), pixels, 8);
        ASSERT_TRUE(image_.SaveToStream(expected_));
    }
    cls32bppDIB image_;
    std::vector<uint8_t> expected_;
    // Declared before `path_`, which is built from it during initialisation.
    const win::testing::ScratchFolder folder_{L"imaging_save"};
    const std::wstring path_ = (folder_ / L"picture.bmp").wstring();
    const std::vector<uint8_t> old_ = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
};

TEST_F(SaveToFileTest, WritesTheBitmapBytes) {
    // Asks for the prompt, yet no QuestionAnswerer is running: a box appearing here would block
    // the test.
    ASSERT_TRUE(image_.SaveToFile(path_, true));  // no file yet: nothing to ask
    EXPECT_EQ(win::testing::ReadWholeFile(path_), expected_);
}

TEST_F(SaveToFileTest, RefusesWithoutNameOrPicture) {
    EXPECT_FALSE(image_.SaveToFile(L"", false));
    cls32bppDIB empty;
    EXPECT_FALSE(empty.SaveToFile(path_, false));
    // The refused saves must not leave an empty file behind either.
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SaveToFileTest, ReplacesAReadOnlyFileWithoutAsking) {
    WriteAllTo(path_, old_, FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(image_.SaveToFile(path_, false));
    EXPECT_EQ(win::testing::ReadWholeFile(path_), expected_);
    // The new file does not inherit the read-only flag of the one it replaced.
    EXPECT_FALSE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(SaveToFileTest, AnswerNoKeepsTheFile) {
    WriteAllTo(path_, old_, FILE_ATTRIBUTE_READONLY);
    // Starts as the opposite of the expected result, so a value that was not assigned cannot pass.
    bool saved = true;
    {
        // Lives in its own block, so that its thread has ended before the file is examined.
        QuestionAnswerer user(IDNO);
        saved = image_.SaveToFile(path_, true);
        EXPECT_TRUE(user.asked());
        EXPECT_EQ(user.text(), L"Overwrite current file?");
        // No is the default button, as the question's style demands.
        EXPECT_EQ(user.defaultButton(), IDNO);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(win::testing::ReadWholeFile(path_), old_);
    EXPECT_TRUE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(SaveToFileTest, AnswerYesReplacesTheFile) {
    // Hidden and read-only together: the file still counts as existing, so the question comes, and
    // neither flag may stop the replacement.
    WriteAllTo(path_, old_, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    bool saved = false;
    {
        QuestionAnswerer user(IDYES);
        saved = image_.SaveToFile(path_, true);
        EXPECT_TRUE(user.asked());
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(win::testing::ReadWholeFile(path_), expected_);
}

TEST_F(SaveToFileTest, WriteThatFailsHalfWayKeepsTheFile) {
    WriteAllTo(path_, old_, FILE_ATTRIBUTE_NORMAL);
    // 30 bytes are fewer than the 54 of the header, so the very first write fails.
    win::SimulateFullDiskAfter(30);  // inside the header: the disk is full
    // EXPECT and not ASSERT, because the simulated full disk must be lifted on the next line even
    // when this check fails.
    EXPECT_FALSE(image_.SaveToFile(path_, false));
    win::SimulateFullDiskAfter(std::nullopt);
    EXPECT_EQ(win::testing::ReadWholeFile(path_), old_);
}

TEST_F(SaveToFileTest, MissingFolderFailsCleanly) {
    EXPECT_FALSE(image_.SaveToFile((folder_ / L"no such folder" / L"x.bmp").wstring(), false));
}

}  // namespace
}  // namespace imaging
