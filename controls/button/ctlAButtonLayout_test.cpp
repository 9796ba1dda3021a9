// Caption and picture layout of the push button, and how the picture is
// drawn: its opacity and offset in each state, PictureOver with its mask
// colour, and the caption drawn again over a picture behind it.
#include "ButtonPaintTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace controls;
using namespace controls::button;
using namespace controls::button::testing;

namespace {

// Fills the button's image with one opaque colour, then lays it out again.
void GivePicture(PaintButton& b, int width, int height, COLORREF colour) {
    imaging::cls32bppDIB& image = ButtonStaging::Image(b);
    // A failed ASSERT leaves only this helper, so the lambda that called it goes on with the
    // picture not laid out. Read an InitializeDIB failure first and the pixel mismatches after it
    // second.
    ASSERT_TRUE(image.InitializeDIB(width, height));
    uint8_t* bits = image.BitsPointer();
    // Four bytes a pixel in B, G, R, A order, so a 21 x 11 picture fills 924 bytes. With one
    // colour throughout, the row order does not matter, and at alpha 255 straight and
    // premultiplied colour are the same bytes.
    for (int i = 0; i < width * height; ++i) {
        bits[i * 4 + 0] = GetBValue(colour);
        bits[i * 4 + 1] = GetGValue(colour);
        bits[i * 4 + 2] = GetRValue(colour);
        bits[i * 4 + 3] = 255;
    }
    // The order matters: CalcLayout reads the pictureWidth and pictureHeight that GetPictureSize
    // sets, and the redraw uses the pictureX and pictureY that CalcLayout sets. Swapped, the
    // picture would be placed by its old size.
    b.GetPictureSize();
    b.CalcLayout();
    b.Redraw(b.Internals().lastState(), true);
}

// `over` drawn at `percent` on `under`, as a constant-alpha blend does it.
COLORREF Blend(COLORREF over, COLORREF under, int percent) {
    // The alpha is rounded to a whole number, halves to even in the default rounding mode: 70 % is
    // 178.5 and becomes 178, 30 % is 76.5 and becomes 76. Red at 70 % on a channel of 192 then
    // gives (255 * 178 + 192 * 77) / 255 = 235 for red, and 192 * 77 / 255 = 57 for green and
    // blue.
    const int alpha = static_cast<int>(std::nearbyint(255.0 * percent / 100.0));
    auto mix = [alpha](int o, int u) { return (o * alpha + u * (255 - alpha)) / 255; };
    return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
               mix(GetBValue(over), GetBValue(under)));
}

::testing::AssertionResult Near(COLORREF got, COLORREF expected) {
    // Two steps of slack in each channel, because a blend may round or truncate differently from
    // the sum in Blend. Pixels that no blend touches are compared exactly instead.
    auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
    if (close(GetRValue(got), GetRValue(expected)) && close(GetGValue(got), GetGValue(expected)) &&
        close(GetBValue(got), GetBValue(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(got) << ", expected about " << Describe(expected);
}

// The face the ClassicPalette tests expect behind the picture, and so the `under` colour of their
// blends.
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);

}  // namespace

// ---------------------------------------------------------------- layout

TEST(ButtonLayout, EmptyOrBlankCaptionCentresThePictureWhateverItsPosition) {
    // IsBlank counts an empty string and one of spaces alone as the same thing, and CalcPicturePos
    // then centres the picture before it looks at the position. PictureBehind takes that branch
    // with any caption.
    for (const wchar_t* caption : {L"", L"   "}) {
        for (int32_t position = PictureLeft; position <= PictureBehind; ++position) {
            PaintedButton p(100, 40, [&](PaintButton& b) {
                b.SetCaption(caption);
                b.SetPicturePosition(position);
                GivePicture(b, 21, 11, kRed);
            });
            // (100 - 21) / 2 = 39 and (40 - 11) / 2 = 14. The odd remainders are dropped, so the
            // spare pixel ends up on the right and at the bottom.
            EXPECT_EQ(p.button.Internals().pictureX(), 39) << "position " << position;
            EXPECT_EQ(p.button.Internals().pictureY(), 14) << "position " << position;
        }
    }
}

// The expected place is worked out again here from the caption size the button reports, so the
// test does not depend on the font's metrics. It checks where the caption goes, not how large it
// was measured.
TEST(ButtonLayout, CaptionAndPictureSitTogetherNearTheMiddle) {
    // The caption is measured in a start rectangle that leaves room for the
    // picture, then moved by half of what is left (truncating division).
    struct Case {
        const char* what;
        int32_t position;
        int width, height, pictureWidth, pictureHeight;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {"no image, left: centred in columns 1 to the right edge", PictureLeft, 120, 40, 0, 0, L"OK"},
        {"38 x 38 left of a one-line caption", PictureLeft, 120, 50, 38, 38, L"Continue"},
        {"right", PictureRight, 120, 40, 20, 10, L"OK"},
        {"top", PictureTop, 120, 60, 20, 10, L"OK"},
        {"bottom", PictureBottom, 120, 60, 20, 10, L"OK"},
        {"behind", PictureBehind, 120, 40, 20, 10, L"OK"},
        {"caption wider than the button", PictureLeft, 31, 40, 5, 5, L"WWWWWWWWWW"},
    };
    for (const Case& c : cases) {
        PaintedButton p(c.width, c.height, [&](PaintButton& b) {
            b.SetCaption(c.caption);
            b.SetPicturePosition(c.position);
            // With no image, GetPictureSize gives 0 x 0, so the first row starts its caption at
            // column 1 like a button with text alone.
            if (c.pictureWidth > 0) GivePicture(b, c.pictureWidth, c.pictureHeight, kRed);
        });
        const ButtonInternals in = p.button.Internals();
        SCOPED_TRACE(std::string(c.what) + ": caption at " + Describe(in.captionRect()));
        const int W = c.width, H = c.height, pw = c.pictureWidth, ph = c.pictureHeight;
        const int cw = in.captionWidth(), ch = in.captionHeight();
        ASSERT_GT(cw, 0);
        ASSERT_GT(ch, 0);
        // DT_CALCRECT moves only the right and bottom edges, so the caption keeps the start
        // rectangle's left and top, and left + cw is the measured right edge. These values suit
        // right, bottom and behind; the other two positions override one of them.
        int left = 1, top = 1, dx = 0, dy = 0;
        switch (c.position) {
            case PictureLeft:
                left = pw + 1;
                // With a 38-pixel picture and, say, a caption 50 wide on a 120-pixel button, left
                // is 39 and dx = (120 - 89) / 2 = 15. The caption starts at 54 and the picture at
                // 54 - 38 - 4 = 12. For a caption wider than the button dx is negative and
                // truncates towards zero: -95 / 2 is -47, so a shift or a floor would be one off.
                dx = (W - (left + cw)) / 2;
                dy = (H - (top + ch)) / 2;
                break;
            case PictureRight:
                // Nothing in the start rectangle's left edge accounts for a picture on the right,
                // so its width and the gap come off here. With W = 120, pw = 20 and a caption 20
                // wide, dx = (120 - 21 - 24) / 2 = 37: the caption covers 38 to 58 and the picture
                // starts at 62.
                dx = (W - (left + cw) - pw - 4) / 2;
                dy = (H - (top + ch)) / 2;
                break;
            case PictureTop:
                top = ph + 1;
                dx = (W - (left + cw)) / 2;
                dy = (H - (top + ch)) / 2;
                break;
            case PictureBottom:
                dx = (W - (left + cw)) / 2;
                // The caption moves up for a gap of 4, although the picture is then set only 2
                // below it. The two numbers come from LayOutCaption and CalcPicturePos and are
                // meant to differ here.
                dy = (H - (top + ch) - ph - 4) / 2;
                break;
            default:
                dx = (W - (left + cw)) / 2;
                dy = (H - (top + ch)) / 2;
                break;
        }
        EXPECT_EQ(in.captionRect().left, left + dx);
        EXPECT_EQ(in.captionRect().top, top + dy);
        EXPECT_EQ(in.captionRect().right, left + dx + cw);
        EXPECT_EQ(in.captionRect().bottom, top + dy + ch);
        EXPECT_EQ(in.pressedCaptionRect().left, in.captionRect().left + 1);
        EXPECT_EQ(in.pressedCaptionRect().bottom, in.captionRect().bottom + 1);
        // Centred on both axes to begin with. Each side position replaces one coordinate, and
        // PictureBehind keeps both.
        int x = (W - pw) / 2, y = (H - ph) / 2;
        switch (c.position) {
            case PictureLeft: x = in.captionRect().left - pw - 4; break;
            case PictureRight: x = in.captionRect().right + 4; break;
            case PictureTop: y = in.captionRect().top - ph - 2; break;
            case PictureBottom: y = in.captionRect().bottom + 2; break;
            default: break;
        }
        EXPECT_EQ(in.pictureX(), x);
        EXPECT_EQ(in.pictureY(), y);
    }
}

// On a denser screen the fixed gaps and insets grow with the DPI: the gap
// between picture and caption, and the focus rectangle's inset by look. The
// picture's pixels are 96-DPI pixels too: it is laid out and drawn larger.
TEST(ButtonLayout, GapsAndFocusInsetsScaleWithTheLayoutDpi) {
    struct Case {
        int dpi;
        int beside, above, inset2, inset8, inset14;
        int pictureWidth, pictureHeight;  // of a 20 x 10 image
    };
    // At 144 DPI the insets 3 and 5 become 4.5 and 7.5, and the table expects 4 and 8, the even
    // neighbour in both cases. Rounding halves up would give 5 for the first.
    const Case cases[] = {
        {96, 4, 2, 4, 3, 5, 20, 10},
        {144, 6, 3, 6, 4, 8, 30, 15},
        {192, 8, 4, 8, 6, 10, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Set before any button of this round is built, since ScaleFixedPixels is applied while
        // the picture is sized and the caption laid out.
        SetLayoutDpi(c.dpi);
        const int pw = c.pictureWidth, ph = c.pictureHeight;
        // PictureBehind is left out because it has no gap to measure.
        for (int32_t position : {PictureLeft, PictureRight, PictureTop, PictureBottom}) {
            PaintedButton p(200, 120, [&](PaintButton& b) {
                b.SetColorScheme(ClassicPalette);
                b.SetCaption(L"OK");
                b.SetPicturePosition(position);
                GivePicture(b, 20, 10, kRed);
            });
            const PaintButton& b = p.button;
            EXPECT_EQ(b.Internals().pictureWidth(), pw);
            EXPECT_EQ(b.Internals().pictureHeight(), ph);
            switch (position) {
                case PictureLeft:
                    EXPECT_EQ(b.Internals().captionRect().left - (b.Internals().pictureX() + pw), c.beside);
                    break;
                case PictureRight:
                    EXPECT_EQ(b.Internals().pictureX() - b.Internals().captionRect().right, c.beside);
                    break;
                case PictureTop:
                    EXPECT_EQ(b.Internals().captionRect().top - (b.Internals().pictureY() + ph), c.above);
                    break;
                default: EXPECT_EQ(b.Internals().pictureY() - b.Internals().captionRect().bottom, c.above); break;
            }
            // Drawn over exactly that place, at the up state's 70 %.
            const int x = b.Internals().pictureX(), y = b.Internals().pictureY();
            // The first and last pixels of the scaled picture, then the pixels just past its right
            // and bottom edges, pin its drawn size exactly. Where the caption lies on that side,
            // the pixel past the edge falls in the gap, which is at least 2 wide, so it still
            // shows plain face.
            EXPECT_TRUE(Near(p.At(x, y), Blend(kRed, kFace, 70)));
            EXPECT_TRUE(Near(p.At(x + pw - 1, y + ph - 1), Blend(kRed, kFace, 70)));
            EXPECT_EQ(p.At(x + pw, y + ph / 2), kFace);
            EXPECT_EQ(p.At(x + pw / 2, y + ph), kFace);
        }
        struct Look {
            int32_t type;
            int inset;
        };
        for (const Look& look : {Look{2, c.inset2}, Look{8, c.inset8}, Look{14, c.inset14}}) {
            PaintedButton p(100, 40, [&](PaintButton& b) { b.SetButtonType(look.type); });
            SCOPED_TRACE(look.type);
            const int offset = look.type == 14 ? 1 : 0;  // the gradient frame's rectangle sits one pixel in
            EXPECT_EQ(p.button.Internals().focusRect().left, look.inset + offset);
            // The offset moves the whole rectangle, so it is added to the bottom edge as well:
            // look 14 at 96 DPI has left 5 + 1 = 6 and bottom 40 - 5 + 1 = 36.
            EXPECT_EQ(p.button.Internals().focusRect().bottom, 40 - look.inset + offset);
        }
    }
    // The layout DPI is not tied to a button, so it is put back for the tests that follow. The
    // loop holds only EXPECT checks, so a failed one still gets here.
    SetLayoutDpi(0);
}

// For a position outside the enumeration LayOutCaption starts from pressedCaptionRect and moves
// nothing, and CalcPicturePos leaves pictureX and pictureY alone. The caption must not be blank,
// or the picture would be centred instead.
TEST(ButtonLayout, UnknownPositionKeepsThePressedRectangleAsStartAndThePicturePlace) {
    PaintedButton p(120, 40, [](PaintButton& b) {
        b.SetCaption(L"OK");
        GivePicture(b, 20, 10, kRed);
    });
    PaintButton& b = p.button;
    // Copied before the position changes, because each layout writes a new pressedCaptionRect one
    // pixel further down and right. The checks below therefore expect SetPicturePosition to lay
    // out exactly once.
    const RECT pressed = b.Internals().pressedCaptionRect();
    const int x = b.Internals().pictureX(), y = b.Internals().pictureY();
    b.SetPicturePosition(7);
    EXPECT_EQ(b.Internals().captionRect().left, pressed.left);
    EXPECT_EQ(b.Internals().captionRect().top, pressed.top);
    EXPECT_EQ(b.Internals().pictureX(), x);
    EXPECT_EQ(b.Internals().pictureY(), y);
}

TEST(ButtonLayout, LongCaptionWrapsAtWordBreaks) {
    PaintedButton one(200, 60, [](PaintButton& b) { b.SetCaption(L"Save all"); });
    PaintedButton two(40, 60, [](PaintButton& b) { b.SetCaption(L"Save all"); });
    EXPECT_GE(two.button.Internals().captionHeight(), 2 * one.button.Internals().captionHeight());
    // The start rectangle runs from 1 to 40 - 2 = 38, which leaves 37 columns. This holds only
    // while each single word fits, since DrawText widens the rectangle for a word that is too
    // long.
    EXPECT_LE(two.button.Internals().captionWidth(), 37);
}

// ---------------------------------------------------------------- the picture

TEST(ButtonPicture, OpacityAndOffsetFollowTheState) {
    struct Case {
        Paint state;
        int percent;
        int offset;
    };
    const Case cases[] = {{Paint::Up, 70, 0}, {Paint::Over, 100, 0}, {Paint::Down, 80, 1}, {Paint::Disabled, 30, 1}};
    for (const Case& c : cases) {
        PaintedButton p(60, 30, [&](PaintButton& b) {
            b.SetColorScheme(ClassicPalette);
            b.SetButtonType(10);  // face and picture only
            GivePicture(b, 10, 10, kRed);
            // Painted last, so that the pixels read below belong to this state and not to the
            // redraw at the end of GivePicture.
            PaintIn(b, c.state);
        });
        // pictureX and pictureY stay at the resting place in every state. The shift of a pressed
        // or disabled picture is added only while drawing, so the test adds it too.
        const int x = p.button.Internals().pictureX() + c.offset, y = p.button.Internals().pictureY() + c.offset;
        SCOPED_TRACE("opacity " + std::to_string(c.percent));
        EXPECT_TRUE(Near(p.At(x, y), Blend(kRed, kFace, c.percent)));
        EXPECT_TRUE(Near(p.At(x + 9, y + 9), Blend(kRed, kFace, c.percent)));
        // With an offset of 1 this is the resting picture's own first pixel. Finding plain face
        // there shows that the picture moved and that nothing of the earlier paint remains.
        EXPECT_EQ(p.At(x - 1, y - 1), kFace);
        EXPECT_EQ(p.At(x + 10, y + 10), kFace);
    }
}

// The faint copy covers x + 1 to x + 10 and the full picture, drawn after it, x - 1 to x + 8. Only
// a strip two pixels wide at the right and bottom stays faint, and in the other order the copy
// would tint the raised picture.
TEST(ButtonPicture, FlatSelectUnderThePointerRaisesThePictureOverAFaintCopy) {
    PaintedButton p(60, 30, [](PaintButton& b) {
        b.SetColorScheme(ClassicPalette);
        b.SetButtonType(FlatSelect);
        GivePicture(b, 10, 10, kRed);
        ButtonStaging::SetPointerOver(b, true);
        b.Redraw(kStateUp, true);
    });
    const int x = p.button.Internals().pictureX(), y = p.button.Internals().pictureY();
    // What this look fills the button with under the pointer. The faint copy is blended on it, and
    // the pixel at (x + 11, y + 11), just past that copy, must match it exactly.
    const COLORREF fill = RGB(173, 173, 209);
    EXPECT_TRUE(Near(p.At(x - 1, y - 1), kRed)) << "the picture, up and left";
    EXPECT_TRUE(Near(p.At(x + 8, y + 8), kRed));
    EXPECT_TRUE(Near(p.At(x + 10, y + 10), Blend(kRed, fill, 30))) << "the faint copy, down and right";
    EXPECT_EQ(p.At(x + 11, y + 11), fill);
}

// The picture is as large as the button, so it covers the caption drawn before it: fully at 100 %
// under the pointer, and tinted green at 70 % otherwise. Pixels in the exact text colour can then
// come only from the DrawCaption call at the end of DrawPicture.
TEST(ButtonPicture, PictureBehindHasTheCaptionDrawnAgainOnTop) {
    const COLORREF text = RGB(10, 20, 30), textOver = RGB(200, 0, 0);
    for (bool over : {false, true}) {
        PaintedButton p(80, 30, [&](PaintButton& b) {
            b.SetButtonType(HotTrack);
            b.SetBackColor(RGB(100, 100, 100));
            b.SetForeColor(text);
            b.SetForeOver(textOver);
            b.SetColorScheme(CustomColors);
            b.SetCaption(L"HI");
            b.SetPicturePosition(PictureBehind);
            GivePicture(b, 80, 30, RGB(0, 255, 0));  // covers the whole button
            ButtonStaging::SetPointerOver(b, over);
            b.Redraw(kStateUp, true);
        });
        EXPECT_GT(p.CountOf(over ? textOver : text), 0) << "caption over the picture, over = " << over;
    }
}

namespace {

// A 10 x 10 bitmap: the left half in the mask colour, the right half blue.
PictureRef HalfMaskedBitmap() {
    // The bitmap is made compatible with the screen because a new memory DC holds a one-pixel
    // monochrome bitmap, and a bitmap compatible with that would have no colours.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
    {
        // The block ends the selection before the bitmap is handed on. GDI lets a bitmap be
        // selected into only one DC at a time, and DrawMaskedPicture has to select it into its
        // own.
        win::MemoryDC dc(screen);
        win::Selection select(dc.Get(), bitmap);
        win::Brush mask(CreateSolidBrush(RGB(192, 192, 192))), blue(CreateSolidBrush(RGB(0, 0, 255)));
        // FillRect leaves out the right and bottom edges, so the halves meet at column 5 without
        // overlap, and each holds 5 x 10 = 50 pixels.
        const RECT left{0, 0, 5, 10}, right{5, 0, 10, 10};
        FillRect(dc.Get(), &left, mask.Get());
        FillRect(dc.Get(), &right, blue.Get());
    }
    ReleaseDC(nullptr, screen);
    return ButtonPicture::FromHandle(ButtonPicture::kTypeBitmap, bitmap);
}

}  // namespace

// DrawPicture uses PictureOver only in the pressed and disabled states, and on FlatSelect not even
// there. No mask colour is set here, so the see-through rows rest on the button starting with the
// grey that HalfMaskedBitmap paints.
TEST(ButtonPicture, PictureOverReplacesThePictureWhenPressedOrDisabledWithItsMaskSeeThrough) {
    const COLORREF blue = RGB(0, 0, 255), face = RGB(100, 100, 100), grey = RGB(192, 192, 192);
    struct Case {
        const char* what;
        int32_t look;
        Paint state;
        bool useMask;
        int offset;         // where the picture's top-left lands, from (pictureX, pictureY)
        COLORREF maskPart;  // what shows where the picture holds the mask colour
        bool shown;
    };
    const Case cases[] = {
        {"never in the up state", Classic, Paint::Up, true, 0, 0, false},
        {"nor under the pointer", Classic, Paint::Over, true, 0, 0, false},
        {"pressed: one pixel down and right", Classic, Paint::Down, true, 1, face, true},
        {"disabled", Classic, Paint::Disabled, true, 1, face, true},
        {"pressed without the mask colour", Classic, Paint::Down, false, 1, grey, true},
        {"thin frame: no press offset", ThinFrame, Paint::Down, true, 0, RGB(52, 52, 52), true},
        {"never on flat select", FlatSelect, Paint::Down, true, 0, 0, false},
    };
    const PictureRef picture = HalfMaskedBitmap();
    ASSERT_TRUE(picture);
    for (const Case& c : cases) {
        PaintedButton p(60, 30, [&](PaintButton& b) {
            b.SetButtonType(c.look);
            b.SetBackColor(face);
            b.SetColorScheme(CustomColors);
            b.SetUseMaskColor(c.useMask);
            b.SetPictureOver(picture);
            // The red image still matters when PictureOver is drawn: it supplies the 10 x 10 size
            // and the place, and its colour shows nowhere in those cases.
            GivePicture(b, 10, 10, kRed);
            PaintIn(b, c.state);
        });
        SCOPED_TRACE(c.what);
        const int x = p.button.Internals().pictureX() + c.offset, y = p.button.Internals().pictureY() + c.offset;
        if (!c.shown) {
            EXPECT_EQ(p.CountOf(blue), 0);
            continue;
        }
        // All 50 blue pixels and no more, so the picture is neither stretched, cut off nor drawn
        // twice. Columns 4 and 5 below then check both sides of the boundary between mask and
        // blue.
        EXPECT_EQ(p.CountOf(blue), 50);
        EXPECT_EQ(p.At(x + 5, y), blue);
        EXPECT_EQ(p.At(x + 9, y + 9), blue);
        EXPECT_EQ(p.At(x + 4, y + 5), c.maskPart);
        EXPECT_EQ(p.At(x, y), c.maskPart);
    }
}

// The size passed for PictureOver is the image's. Without an image it is 0 x 0, and
// DrawMaskedPicture returns before it draws anything.
TEST(ButtonPicture, PictureOverNeedsAnImageForItsSize) {
    PaintedButton p(60, 30, [](PaintButton& b) {
        b.SetButtonType(Classic);
        b.SetPictureOver(HalfMaskedBitmap());
        b.Redraw(kStateDown, true);
    });
    EXPECT_EQ(p.CountOf(RGB(0, 0, 255)), 0);
}

TEST(ButtonPicture, PictureOverIconShowsTheFaceThroughItsTransparentParts) {
    // A 10 x 10 icon: the left half transparent, the right half blue.
    std::vector<uint8_t> maskBits(2 * 10, 0);                     // one bit a pixel, rows padded to 16 bits
    for (int row = 0; row < 10; ++row) maskBits[row * 2] = 0xF8;  // first five pixels: see-through
    win::Bitmap mask(CreateBitmap(10, 10, 1, 1, maskBits.data()));
    // The see-through half stays 0 because a set mask bit shows the background only where the
    // colour is black. The alpha byte is 0 in every pixel, so Windows treats the icon as having no
    // alpha channel and goes by the mask.
    std::vector<uint32_t> colourBits(100, 0);
    for (int row = 0; row < 10; ++row)
        for (int col = 5; col < 10; ++col) colourBits[row * 10 + col] = 0x000000FF;  // blue in B, G, R, A order
    win::Bitmap colour(CreateBitmap(10, 10, 1, 32, colourBits.data()));
    // TRUE makes it an icon rather than a cursor, for which the hot spot is ignored.
    // CreateIconIndirect copies both bitmaps, so the wrappers may free theirs.
    ICONINFO info{TRUE, 0, 0, mask.Get(), colour.Get()};
    const PictureRef icon = ButtonPicture::FromHandle(ButtonPicture::kTypeIcon, CreateIconIndirect(&info));
    ASSERT_TRUE(icon);

    const COLORREF face = RGB(100, 100, 100), blue = RGB(0, 0, 255);
    PaintedButton p(60, 30, [&](PaintButton& b) {
        b.SetBackColor(face);
        b.SetColorScheme(CustomColors);
        // The icon is drawn on a canvas of this colour, and pixels that still hold it are skipped
        // afterwards. It must differ from the blue and the face, or the last check could not tell
        // a leftover from the icon or the background.
        b.SetMaskColor(RGB(255, 0, 255));  // a colour a 32-bit surface shows exactly
        b.SetPictureOver(icon);
        GivePicture(b, 10, 10, kRed);
        b.Redraw(kStateDown, true);
    });
    const int x = p.button.Internals().pictureX() + 1, y = p.button.Internals().pictureY() + 1;
    EXPECT_EQ(p.At(x + 2, y + 5), face);
    EXPECT_EQ(p.At(x + 7, y + 5), blue);
    EXPECT_EQ(p.CountOf(blue), 50);
    EXPECT_EQ(p.CountOf(RGB(255, 0, 255)), 0) << "no mask colour left over";
}

namespace {

const COLORREF kCaptionText = RGB(10, 20, 30);

// The lambda keeps the pointer and not the text, so the caption must outlive it. The string
// literals passed in this file do.
std::function<void(PaintButton&)> PlainCaption(const wchar_t* caption) {
    return [caption](PaintButton& b) {
        b.SetButtonType(HotTrack);
        b.SetForeColor(kCaptionText);
        b.SetColorScheme(CustomColors);
        b.SetCaption(caption);
    };
}

}  // namespace

// DrawText leaves the mark out when it measures, so both captions get the same rectangle and can
// be compared pixel by pixel. The captions have no letters that reach below the baseline; a g or y
// would lower the plain text's bottom edge and could hide the underline from the last check.
TEST(ButtonCaptionText, AnAmpersandUnderlinesTheNextLetterInsteadOfShowing) {
    // Where the text without the mark has its letters, the marked text has
    // exactly the same pixels; the underline lies below them.
    struct Case {
        const wchar_t* caption;
        const wchar_t* shown;
    };
    for (const Case& c : {Case{L"&OK", L"OK"}, Case{L"Save E&xit", L"Save Exit"}}) {
        PaintedButton marked(200, 40, PlainCaption(c.caption)), plain(200, 40, PlainCaption(c.shown));
        const RECT letters = plain.BoundsOf(kCaptionText);
        // Guards the comparison: if no text were drawn the bounds would be empty, the loop would
        // not run and zero differences would prove nothing.
        ASSERT_GT(letters.right, letters.left);
        int differing = 0;
        for (int y = letters.top; y < letters.bottom; ++y)
            for (int x = 0; x < 200; ++x) differing += marked.At(x, y) != plain.At(x, y);
        EXPECT_EQ(differing, 0) << "caption " << Describe(letters);
        EXPECT_GT(marked.BoundsOf(kCaptionText).bottom, letters.bottom) << "the underline";
    }
}

// Taken as a mark, the pair would leave just the two letters of the plain caption and the widths
// would be equal. The extra width is the ampersand itself, and an underline would push the bottom
// edge lower.
TEST(ButtonCaptionText, ADoubledAmpersandShowsOneAndUnderlinesNothing) {
    PaintedButton doubled(200, 40, PlainCaption(L"A&&B")), plain(200, 40, PlainCaption(L"AB"));
    const RECT a = doubled.BoundsOf(kCaptionText), b = plain.BoundsOf(kCaptionText);
    EXPECT_GT(a.right - a.left, b.right - b.left) << "a character more";
    EXPECT_EQ(a.bottom, b.bottom) << "no underline";
}
