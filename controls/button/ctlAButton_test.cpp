// The button's properties, setters' notices and side effects, and its stored form.
#include "ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace controls::button::testing {
namespace {

// Both colour helpers ask the system on each call, so expectations follow the colours of the
// machine that runs the tests instead of a fixed number.
uint32_t ButtonFace() { return GetSysColor(COLOR_BTNFACE); }
uint32_t ButtonText() { return GetSysColor(COLOR_BTNTEXT); }

// A 32-bit bottom-up bitmap file of width x height opaque pixels, each
// pixel's colour derived from its position.
std::vector<uint8_t> Bitmap32(int width, int height) {
    // Four bytes per pixel make each row a multiple of four by itself, so no row padding enters
    // the size. A 3 x 2 image gives 24 bytes of pixels and a 78-byte file.
    const uint32_t imageSize = static_cast<uint32_t>(width * height * 4);
    std::vector<uint8_t> file(54 + imageSize, 0);
    // The fields are copied byte by byte because some start at offsets that are not multiples of
    // four, such as 2 and 10.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    // The pixels start after a 14-byte file header and a 40-byte info header, hence the 54 used
    // throughout. Header fields not set here, compression among them, keep the zero the vector was
    // filled with.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height is what marks the rows as bottom-up, so pixel 0 of the loop below is the
    // bottom left one.
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 32);
    put32(34, imageSize);
    for (int i = 0; i < width * height; ++i) {
        // Bytes go blue, green, red, alpha. Pixel 5 becomes 50, 185, 36, 255. The casts keep only
        // the low byte, so blue wraps from pixel 26 on (260 becomes 4).
        file[54 + 4 * i + 0] = static_cast<uint8_t>(10 * i);
        file[54 + 4 * i + 1] = static_cast<uint8_t>(200 - 3 * i);
        file[54 + 4 * i + 2] = static_cast<uint8_t>(7 * i + 1);
        // Full opacity matters to ImagenRoundTrip, which expects the pixel bytes back unchanged.
        file[54 + 4 * i + 3] = 255;
    }
    return file;
}

// A small bitmap picture object.
PictureRef SmallBitmapPicture() {
    // Compatibility with the screen's context gives the bitmap the screen's colour format. Nothing
    // is drawn into it, so tests can rely on its presence and type but not on its contents.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    return ButtonPicture::FromHandle(ButtonPicture::kTypeBitmap, bitmap);
}

TEST(ButtonModel, VersionIsFixed) {
    TestButton button;
    EXPECT_EQ(button.Version(), L"2.1.0");
}

// No stored properties are passed, so these are the values of a button just placed on a form. They
// differ from those of a button loaded from an empty bag, which ReadingDefaults checks: there the
// caption is empty and the gradient colours are the button face.
TEST(ButtonModel, NewInstanceValues) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    const TestButton& x = b.button;
    EXPECT_EQ(x.ButtonType(), Classic);
    EXPECT_EQ(x.ColorScheme(), SystemColors);
    EXPECT_EQ(x.Caption(), L"cmdCancel");
    EXPECT_TRUE(x.Enabled());
    EXPECT_TRUE(x.ShowFocusRect());
    EXPECT_TRUE(x.UseMaskColor());
    // 12632256 is 0xC0C0C0, the grey with 192 in each channel.
    EXPECT_EQ(x.MaskColor(), 12632256u);
    EXPECT_EQ(x.BackColor(), x.Internals().faceColor());
    EXPECT_EQ(x.BackOver(), x.Internals().faceColor());
    EXPECT_EQ(x.ForeColor(), x.Internals().textColor());
    EXPECT_EQ(x.ForeOver(), x.Internals().textColor());
    // No gradient shows on a new instance: both colours black, no direction.
    EXPECT_EQ(x.GradColor1(), 0u);
    EXPECT_EQ(x.GradColor2(), 0u);
    EXPECT_EQ(x.GradientDir(), GradientNone);
    EXPECT_FALSE(x.SoftBevel());
    EXPECT_FALSE(x.HandPointer());
    EXPECT_FALSE(x.CheckBoxBehaviour());
    EXPECT_FALSE(x.value());
    EXPECT_FALSE(x.UseGreyscale());
    EXPECT_EQ(x.PicturePosition(), PictureLeft);
    EXPECT_EQ(x.SpecialEffect(), EffectNone);
    EXPECT_EQ(x.PictureNormal(), nullptr);
    EXPECT_EQ(x.PictureOver(), nullptr);
    EXPECT_TRUE(x.Imagen().empty());
    // The host's ambient font.
    EXPECT_EQ(x.FontName(), L"Tahoma");
    EXPECT_EQ(x.FontSize(), 8);
    EXPECT_TRUE(x.Internals().refreshAllowed());
    EXPECT_FALSE(x.Internals().watchingPointer());
}

// The bag holds a caption but no FONT key, so the button must keep the font its host gives it.
// That font includes a charset, which has to survive along with the name and size.
TEST(ButtonModel, StoredFormWithoutFontKeepsTheChineseHostFont) {
    const PropertyBag stored = Bag(L"TX=OK");
    ButtonOnWindow b(112, 31, &stored);
    ASSERT_TRUE(b.created);
    const FontSpec font = b.button.Font();
    EXPECT_EQ(font.name, L"\u9ED1\u4F53");
    EXPECT_EQ(font.size, 9.0);
    EXPECT_EQ(font.charset, 134);
}

// Each setter sends its own notice (or none), whatever else it does.
TEST(ButtonModel, SettersSendTheirNotices) {
    // One row of the table: a single setter call and the one key it may report. The call takes the
    // base class, so each row works through the button's own interface.
    struct Case {
        const wchar_t* expected;  // nullptr: no notice
        std::function<void(ctlAButton&)> set;
    };
    // Keys are expected exactly, so side effects must stay silent: HAND also changes the pointer
    // kind and icon, yet neither MPTR nor MICON may appear. The five setters for single font
    // attributes send nothing, and therefore do not mark the host dirty either.
    const Case cases[] = {
        {L"BTYPE", [](ctlAButton& b) { b.SetButtonType(8); }},
        {L"TX", [](ctlAButton& b) { b.SetCaption(L"Go"); }},
        {L"ENAB", [](ctlAButton& b) { b.SetEnabled(false); }},
        {L"FONT",
         [](ctlAButton& b) {
             // Replacing the font as a whole is reported as FONT, unlike the attribute setters in
             // the rows after it.
             b.SetFont(FontSpec{L"Arial", 10});
         }},
        {nullptr, [](ctlAButton& b) { b.SetFontBold(true); }},
        {nullptr, [](ctlAButton& b) { b.SetFontItalic(true); }},
        {nullptr, [](ctlAButton& b) { b.SetFontUnderline(true); }},
        {nullptr, [](ctlAButton& b) { b.SetFontSize(12); }},
        {nullptr, [](ctlAButton& b) { b.SetFontName(L"Arial"); }},
        {L"COLTYPE", [](ctlAButton& b) { b.SetColorScheme(2); }},
        {L"FOCUSR", [](ctlAButton& b) { b.SetShowFocusRect(false); }},
        {L"BCOL", [](ctlAButton& b) { b.SetBackColor(0x123456); }},
        {L"BCOLO", [](ctlAButton& b) { b.SetBackOver(0x123456); }},
        {L"FCOL", [](ctlAButton& b) { b.SetForeColor(0x123456); }},
        {L"FCOLO", [](ctlAButton& b) { b.SetForeOver(0x123456); }},
        {L"MCOL", [](ctlAButton& b) { b.SetMaskColor(0xFF00FF); }},
        {L"MPTR", [](ctlAButton& b) { b.SetMousePointer(2); }},
        {L"MICON", [](ctlAButton& b) { b.SetMouseIcon(nullptr); }},
        {L"HAND", [](ctlAButton& b) { b.SetHandPointer(true); }},
        {L"SOFT", [](ctlAButton& b) { b.SetSoftBevel(true); }},
        {L"PICN", [](ctlAButton& b) { b.SetPictureNormal(SmallBitmapPicture()); }},
        {L"PICO", [](ctlAButton& b) { b.SetPictureOver(SmallBitmapPicture()); }},
        {L"PICPOS", [](ctlAButton& b) { b.SetPicturePosition(PictureTop); }},
        {L"UMCOL", [](ctlAButton& b) { b.SetUseMaskColor(false); }},
        {L"NGREY", [](ctlAButton& b) { b.SetUseGreyscale(true); }},
        {L"FX", [](ctlAButton& b) { b.SetSpecialEffect(EffectSunken); }},
        {L"CHECK", [](ctlAButton& b) { b.SetCheckBoxBehaviour(true); }},
        {L"VALUE", [](ctlAButton& b) { b.Setvalue(true); }},
        {L"GCOLOR1", [](ctlAButton& b) { b.SetGradColor1(0xFF); }},
        {L"GCOLOR2", [](ctlAButton& b) { b.SetGradColor2(0xFF); }},
        {L"GRADDIR", [](ctlAButton& b) { b.SetGradientDir(GradientVertical); }},
        {L"PICPNG", [](ctlAButton& b) { b.SetImagen(Bitmap32(3, 2)); }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        // A fresh button for each row keeps one setter's effects out of the next row's result.
        ButtonOnWindow b(112, 31);
        ASSERT_TRUE(b.created);
        // Creation itself can leave traces, as reading a stored form sends HAND, so the record is
        // cleared just before the setter under test runs.
        b.button.Host().ClearDirty();
        cases[i].set(b.button);
        // The whole list is compared, so a missing, repeated or additional notice fails the row. A
        // null key stands for an empty list.
        const std::vector<std::wstring> expected =
            cases[i].expected ? std::vector<std::wstring>{cases[i].expected} : std::vector<std::wstring>{};
        EXPECT_EQ(b.button.Host().ChangedKeys(), expected);
        EXPECT_EQ(b.button.Host().Dirty(), cases[i].expected != nullptr);
    }
}

// Values must come back as given, without tidying: the doubled ampersand stays doubled, the system
// colour keeps its high bit instead of being resolved to RGB, and the negative effect is not
// clamped.
TEST(ButtonModel, SettersStoreWhatTheyAreGiven) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    TestButton& x = b.button;
    x.SetButtonType(Oval);
    x.SetCaption(L"A&&B");
    x.SetColorScheme(ClassicPalette);
    x.SetMaskColor(0x80000005);  // a system colour stays a colour value
    x.SetGradColor1(0x010203);
    x.SetGradColor2(0x040506);
    x.SetGradientDir(GradientDiagonalUp);
    x.SetSpecialEffect(-4);
    x.SetPicturePosition(PictureBehind);
    EXPECT_EQ(x.ButtonType(), Oval);
    EXPECT_EQ(x.Caption(), L"A&&B");
    EXPECT_EQ(x.ColorScheme(), ClassicPalette);
    EXPECT_EQ(x.MaskColor(), 0x80000005u);
    EXPECT_EQ(x.GradColor1(), 0x010203u);
    EXPECT_EQ(x.GradColor2(), 0x040506u);
    EXPECT_EQ(x.GradientDir(), GradientDiagonalUp);
    EXPECT_EQ(x.SpecialEffect(), -4);
    EXPECT_EQ(x.PicturePosition(), PictureBehind);
    x.SetEnabled(false);
    EXPECT_FALSE(x.Enabled());
    // Enabled has to reach the real window as well as the stored property, in both directions.
    EXPECT_FALSE(IsWindowEnabled(x.hWnd()));
    x.SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(x.hWnd()));
}

// While the window is designed the over colours follow BackColor and
// ForeColor; at run time they keep their own values.
TEST(ButtonModel, OverColoursFollowOnlyAtDesignTime) {
    for (bool userMode : {false, true}) {
        SCOPED_TRACE(userMode ? "run time" : "design time");
        ButtonOnWindow b(112, 31, nullptr, false, userMode);
        ASSERT_TRUE(b.created);
        // The over colours get their own values first, so that following shows up. At design time
        // SetBackColor replaces 0x111111 with 0xABCDEF; at run time 0x111111 stays. Setting them
        // after BackColor and ForeColor would hide the difference.
        b.button.SetBackOver(0x111111);
        b.button.SetForeOver(0x222222);
        b.button.SetBackColor(0x00ABCDEF);
        b.button.SetForeColor(0x00123456);
        EXPECT_EQ(b.button.BackColor(), 0x00ABCDEFu);
        EXPECT_EQ(b.button.ForeColor(), 0x00123456u);
        EXPECT_EQ(b.button.BackOver(), userMode ? 0x111111u : 0x00ABCDEFu);
        EXPECT_EQ(b.button.ForeOver(), userMode ? 0x222222u : 0x00123456u);
    }
}

// Look 5 chosen while the window is designed makes the font bold.
TEST(ButtonModel, ThinFrameAtDesignTimeMakesTheFontBold) {
    for (bool userMode : {false, true}) {
        ButtonOnWindow b(112, 31, nullptr, false, userMode);
        ASSERT_TRUE(b.created);
        // The font must start out not bold, or the check after the look change would prove
        // nothing.
        ASSERT_FALSE(b.button.FontBold());
        b.button.SetButtonType(ThinFrame);
        EXPECT_EQ(b.button.FontBold(), !userMode) << (userMode ? "run time" : "design time");
    }
}

TEST(ButtonModel, FontAttributesGoToTheHostFont) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    TestButton& x = b.button;
    // All five setters work on the same font, one after another. Name and size come last, so the
    // checks also show that changing them leaves bold, italic and underline in place.
    x.SetFontBold(true);
    x.SetFontItalic(true);
    x.SetFontUnderline(true);
    x.SetFontName(L"Arial");
    x.SetFontSize(14);
    // Read from the host rather than the button, because the host is where the font is kept.
    const FontSpec font = x.Host().Font();
    EXPECT_TRUE(font.bold);
    EXPECT_TRUE(font.italic);
    EXPECT_TRUE(font.underline);
    EXPECT_EQ(font.name, L"Arial");
    EXPECT_EQ(font.size, 14.0);
    x.SetFontBold(false);
    EXPECT_FALSE(x.FontBold());
}

// FontSize reads whole points with halves going to the even neighbour.
TEST(ButtonModel, FontSizeRoundsHalvesToEven) {
    // The two halves tell the rounding rules apart: rounding half up would turn 8.5 into 9, and
    // cutting off the fraction would turn 9.5 into 9. The other rows show plain rounding to the
    // nearest point.
    const struct {
        double points;
        int16_t expected;
    } cases[] = {
        {8.5, 8}, {9.5, 10}, {10.25, 10}, {10.75, 11}, {12.0, 12},
    };
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    for (const auto& c : cases) {
        b.button.SetFont(FontSpec{L"Arial", c.points});
        EXPECT_EQ(b.button.FontSize(), c.expected) << c.points;
    }
}

TEST(ButtonModel, MousePointerOutside16BitsIsRefused) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    // A pointer other than the arrow is set first, so that a refused value can be told from a
    // reset. Merely cutting 70000 to 16 bits would give 4464, which the check would also catch.
    b.button.SetMousePointer(kPointerCross);
    b.button.SetMousePointer(70000);
    EXPECT_EQ(b.button.MousePointer(), kPointerCross);
    b.button.SetMousePointer(-70000);
    EXPECT_EQ(b.button.MousePointer(), kPointerCross);
}

// This test program holds no cursor 101: the pointer is a copy of the
// system's hand, the kind the custom one. Off again: arrow and no icon.
TEST(ButtonModel, HandPointerSetsThePointerKind) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    // Precondition: with a cursor resource in the test program, the button could take that one and
    // the comparison with the system's hand would not hold.
    ASSERT_EQ(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kHandCursorResource), IMAGE_CURSOR, 0, 0, 0),
              nullptr);
    b.button.SetHandPointer(true);
    EXPECT_TRUE(b.button.HandPointer());
    EXPECT_EQ(b.button.MousePointer(), kPointerCustom);
    ASSERT_NE(b.button.Host().MouseIcon(), nullptr);
    // LoadCursorW returns a shared system cursor that nobody may destroy, so the button needs a
    // handle of its own. Handles therefore differ, and the hotspots below serve to show that it is
    // the same shape.
    EXPECT_NE(b.button.Host().MouseIcon(), LoadCursorW(nullptr, IDC_HAND)) << "a copy the button owns";
    ICONINFO hand{}, shown{};
    ASSERT_TRUE(GetIconInfo(LoadCursorW(nullptr, IDC_HAND), &hand));
    ASSERT_TRUE(GetIconInfo(b.button.Host().MouseIcon(), &shown));
    EXPECT_EQ(shown.xHotspot, hand.xHotspot);
    EXPECT_EQ(shown.yHotspot, hand.yHotspot);
    // GetIconInfo creates new bitmaps on each call and leaves them to the caller to delete. The
    // colour bitmap is null for a monochrome cursor, hence the test.
    for (HBITMAP bitmap : {hand.hbmColor, hand.hbmMask, shown.hbmColor, shown.hbmMask})
        if (bitmap) DeleteObject(bitmap);
    b.button.SetHandPointer(false);
    EXPECT_EQ(b.button.MousePointer(), kPointerArrow);
    // Both views must be cleared: the handle the host uses and the picture object the button
    // reports.
    EXPECT_EQ(b.button.Host().MouseIcon(), nullptr);
    EXPECT_EQ(b.button.MouseIcon(), nullptr);
}

TEST(ButtonModel, MouseIconTakesIconsOnly) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    // The copy gives the picture an icon handle of its own instead of the system's shared arrow.
    // Windows lets cursors and icons stand in for each other here.
    HICON arrow = CopyIcon(LoadCursorW(nullptr, IDC_ARROW));
    PictureRef icon = ButtonPicture::FromHandle(ButtonPicture::kTypeIcon, arrow);
    ASSERT_NE(icon, nullptr);
    b.button.SetMouseIcon(icon);
    // The host receives the very handle inside the picture, not a further copy.
    EXPECT_EQ(b.button.Host().MouseIcon(), static_cast<HCURSOR>(arrow));
    // A bitmap cannot be a pointer: the icon stays.
    b.button.SetMouseIcon(SmallBitmapPicture());
    EXPECT_EQ(b.button.MouseIcon(), icon);
    // Null is not treated like a wrong picture type: a bitmap is refused and the icon stays, while
    // null removes it.
    b.button.SetMouseIcon(nullptr);
    EXPECT_EQ(b.button.Host().MouseIcon(), nullptr);
}

// The surface's pixels, to tell whether a paint happened.
std::vector<uint32_t> Pixels(const ctlAButton& b) {
    const DrawingSurface& surface = b.Host().Surface();
    // GDI may hold drawing calls back in a batch, so they must be flushed before the surface's
    // memory is read directly.
    GdiFlush();
    // Without pixels the result is empty, and two empty results compare equal. A check for no
    // repaint therefore means something only once the button has a surface.
    if (!surface.Bits()) return {};
    // A copy is returned, so a snapshot stays as it was when the button paints again.
    return std::vector<uint32_t>(surface.Bits(), surface.Bits() + surface.Width() * surface.Height());
}

TEST(ButtonModel, DisableRefreshHoldsUntilRefreshOrShow) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    UpdateWindow(b.button.hWnd());  // the first repaint is the show notice
    // A short caption comes first, painted while refreshing is still allowed, so that the longer
    // one below must widen the layout.
    b.button.SetCaption(L"Go");
    b.button.DisableRefresh();
    EXPECT_FALSE(b.button.Internals().refreshAllowed());
    const std::vector<uint32_t> before = Pixels(b.button);
    const int32_t widthBefore = b.button.Internals().captionWidth();
    b.button.SetCaption(L"A much longer caption");
    EXPECT_FALSE(b.button.Internals().refreshAllowed());
    EXPECT_GT(b.button.Internals().captionWidth(), widthBefore) << "the layout follows the caption";
    EXPECT_EQ(Pixels(b.button), before) << "but nothing is painted";
    // Refresh both lifts the hold and paints at once, so the longer caption appears without
    // another setter call.
    b.button.Refresh();
    EXPECT_TRUE(b.button.Internals().refreshAllowed());
    EXPECT_NE(Pixels(b.button), before);
    // Hiding the window stops refreshing by itself, with no call to DisableRefresh.
    ShowWindow(b.button.hWnd(), SW_HIDE);
    EXPECT_FALSE(b.button.Internals().refreshAllowed());
    // The hold is requested once more while hidden, to show that showing the window lifts an
    // explicit request too.
    b.button.DisableRefresh();
    ShowWindow(b.button.hWnd(), SW_SHOW);
    // The show notice comes with the first repaint, so the pending paint is forced before the flag
    // is read.
    UpdateWindow(b.button.hWnd());
    EXPECT_TRUE(b.button.Internals().refreshAllowed());
}

// Setters that only sometimes repaint.
TEST(ButtonModel, ConditionalRepaints) {
    ButtonOnWindow b(112, 31, nullptr, true);
    ASSERT_TRUE(b.created);
    UpdateWindow(b.button.hWnd());
    // PictureOver only shows under the pointer.
    std::vector<uint32_t> before = Pixels(b.button);
    b.button.SetPictureOver(SmallBitmapPicture());
    EXPECT_EQ(Pixels(b.button), before);
    // value paints only a two-state button, which then stays down.
    b.button.Setvalue(true);
    EXPECT_EQ(b.button.Internals().lastState(), kStateUp);
    EXPECT_EQ(Pixels(b.button), before);
    // The value set above was stored without effect on the look. Turning on the two-state
    // behaviour applies it, so the button goes down and repaints without a second Setvalue.
    b.button.SetCheckBoxBehaviour(true);
    EXPECT_EQ(b.button.Internals().lastState(), kStateDown);
    EXPECT_NE(Pixels(b.button), before);
    b.button.Setvalue(false);
    EXPECT_EQ(b.button.Internals().lastState(), kStateUp);
}

// --- Stored form ---------------------------------------------------------------

// Keys in the order a button writes them.
std::vector<std::wstring> KeysOf(const PropertyBag& bag) {
    // The order of the bag's entries is kept, because the tests below compare order as well as
    // presence.
    std::vector<std::wstring> keys;
    for (const auto& entry : bag.Entries()) keys.push_back(entry.first);
    return keys;
}

// Sets every property to something other than its default.
void SetEverything(ctlAButton& x) {
    x.SetButtonType(RoundedRaised);
    x.SetCaption(L"Save && E&xit");
    x.SetEnabled(false);
    x.SetFont(FontSpec{L"Arial", 11, true});
    x.SetColorScheme(CustomColors);
    x.SetShowFocusRect(false);
    // BackColor goes before BackOver, and ForeColor before ForeOver, because at design time the
    // plain colours overwrite the over ones. Swapped, the over colours could end up equal to the
    // plain ones.
    x.SetBackColor(0x00102030);
    x.SetBackOver(0x00405060);
    x.SetForeColor(0x00708090);
    x.SetForeOver(0x00A0B0C0);
    x.SetMaskColor(0x00FF00FF);
    // HandPointer is deliberately absent from this function: its setter decides the pointer kind
    // and icon, and would replace the two values set here.
    x.SetMousePointer(kPointerCross);
    x.SetMouseIcon(ButtonPicture::FromHandle(ButtonPicture::kTypeIcon, CopyIcon(LoadCursorW(nullptr, IDC_ARROW))));
    x.SetPictureNormal(SmallBitmapPicture());
    x.SetPictureOver(SmallBitmapPicture());
    x.SetUseMaskColor(false);
    x.SetSoftBevel(true);
    x.SetPicturePosition(PictureBottom);
    x.SetUseGreyscale(true);
    x.SetSpecialEffect(EffectRaised);
    x.SetCheckBoxBehaviour(true);
    x.Setvalue(true);
    x.SetGradColor1(0x00112233);
    x.SetGradColor2(0x80000005);
    x.SetGradientDir(GradientVerticalMirror);
    x.SetImagen(Bitmap32(4, 3));
}

TEST(ButtonStoredForm, WritesEveryKeyInOrder) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    SetEverything(b.button);
    ButtonStaging::SetPathIcon(b.button, L"C:\\icons\\save.ico");
    PropertyBag bag;
    b.button.Host().SaveProperties(bag);
    // HAND holds its default here and is not written.
    const std::vector<std::wstring> expected = {
        L"BTYPE", L"TX",   L"ENAB",  L"FONT",  L"COLTYPE",  L"FOCUSR", L"BCOL",    L"BCOLO",   L"FCOL",
        L"FCOLO", L"MCOL", L"MPTR",  L"MICON", L"PICN",     L"PICH",   L"UMCOL",   L"SOFT",    L"PICPOS",
        L"NGREY", L"FX",   L"CHECK", L"VALUE", L"PATHICON", L"PICPNG", L"GCOLOR1", L"GCOLOR2", L"GRADDIR",
    };
    // The over picture is stored under PICH although its setter's notice says PICO. The keys of
    // the two lists are not interchangeable.
    EXPECT_EQ(KeysOf(bag), expected);
}

// Defaults are not written, except the font, which is always stored.
TEST(ButtonStoredForm, NewInstanceWritesOnlyWhatDiffers) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    PropertyBag bag;
    // Writing the black gradient colours matters for loading: left out, they would read back as
    // the button face.
    b.button.Host().SaveProperties(bag);
    // The caption (the display name) and the font differ from the reading
    // defaults; so do the black gradient colours of a new instance.
    const std::vector<std::wstring> expected = {L"TX", L"FONT", L"GCOLOR1", L"GCOLOR2"};
    EXPECT_EQ(KeysOf(bag), expected);
}

// Save, write as stored-form text, parse, restore: every property comes back.
TEST(ButtonStoredForm, RoundTripThroughText) {
    ButtonOnWindow original(112, 31);
    ASSERT_TRUE(original.created);
    SetEverything(original.button);
    ButtonStaging::SetPathIcon(original.button, L"icons\\save.ico");

    StoredForm form;
    form.name = L"frmMain";
    StoredControl control;
    control.type = L"Strendal.ctlAButton";
    control.name = L"cmdCancel";
    // The bag is filled before the control is added to the form, because push_back copies the
    // control as it is at that moment.
    original.button.Host().SaveProperties(control.bag);
    form.controls.push_back(control);
    StoredForm parsed;
    std::wstring error;
    ASSERT_TRUE(ParseStoredForm(FormatStoredForm(form), parsed, &error)) << error;
    // Stops here on a wrong count, since the first control is indexed next.
    ASSERT_EQ(parsed.controls.size(), 1u);

    // The bag belongs to parsed, which is declared earlier and so outlives the restored button.
    ButtonOnWindow restored(112, 31, &parsed.controls[0].bag);
    ASSERT_TRUE(restored.created);
    const TestButton& a = original.button;
    const TestButton& r = restored.button;
    EXPECT_EQ(r.ButtonType(), a.ButtonType());
    EXPECT_EQ(r.Caption(), a.Caption());
    EXPECT_EQ(r.Enabled(), a.Enabled());
    // The stored false must disable the window itself, not just the property.
    EXPECT_FALSE(IsWindowEnabled(r.hWnd()));
    EXPECT_EQ(r.Font(), a.Font());
    EXPECT_EQ(r.ColorScheme(), a.ColorScheme());
    EXPECT_EQ(r.ShowFocusRect(), a.ShowFocusRect());
    EXPECT_EQ(r.BackColor(), a.BackColor());
    EXPECT_EQ(r.BackOver(), a.BackOver());
    EXPECT_EQ(r.ForeColor(), a.ForeColor());
    EXPECT_EQ(r.ForeOver(), a.ForeOver());
    EXPECT_EQ(r.MaskColor(), a.MaskColor());
    EXPECT_EQ(r.MousePointer(), kPointerArrow);  // HAND false decides the pointer
    // The restored pictures are separate objects, so they are checked for presence, and the over
    // picture for its type, rather than compared with the originals.
    ASSERT_NE(r.PictureNormal(), nullptr);
    ASSERT_NE(r.PictureOver(), nullptr);
    EXPECT_EQ(r.PictureOver()->Type(), ButtonPicture::kTypeBitmap);
    EXPECT_EQ(r.UseMaskColor(), a.UseMaskColor());
    EXPECT_EQ(r.SoftBevel(), a.SoftBevel());
    EXPECT_EQ(r.PicturePosition(), a.PicturePosition());
    EXPECT_EQ(r.UseGreyscale(), a.UseGreyscale());
    EXPECT_EQ(r.SpecialEffect(), a.SpecialEffect());
    EXPECT_EQ(r.CheckBoxBehaviour(), a.CheckBoxBehaviour());
    EXPECT_EQ(r.value(), a.value());
    EXPECT_EQ(r.Internals().pathIcon(), a.Internals().pathIcon());
    EXPECT_EQ(r.GradColor1(), a.GradColor1());
    EXPECT_EQ(r.GradColor2(), a.GradColor2());
    EXPECT_EQ(r.GradientDir(), a.GradientDir());
    // The 4 x 3 size comes from the bitmap SetEverything passes to SetImagen.
    EXPECT_EQ(r.Internals().image()->Width(), 4);
    EXPECT_EQ(r.Internals().image()->Height(), 3);
    EXPECT_EQ(r.Imagen(), a.Imagen());
    // The access key comes from the restored caption.
    EXPECT_EQ(r.Host().AccessKeys(), L"x");
}

// Keys compare without regard to case: the progress window stores them in lower case.
TEST(ButtonStoredForm, LowerCaseKeysLoadLikeUpperCase) {
    const PropertyBag lower = Bag(L"btype=8;coltype=2;tx=\"&Cancel\";bcol=255;focusr=false;gcolor1=16;graddir=3");
    const PropertyBag upper = Bag(L"BTYPE=8;COLTYPE=2;TX=\"&Cancel\";BCOL=255;FOCUSR=false;GCOLOR1=16;GRADDIR=3");
    ButtonOnWindow a(112, 31, &lower);
    ButtonOnWindow b(112, 31, &upper);
    ASSERT_TRUE(a.created && b.created);
    // Both buttons face the same expectations, so the case of the keys can make no difference. The
    // checks also tie the stored numbers to their meaning: 8 is HotTrack, 2 is CustomColors and 3
    // is GradientVertical.
    for (const TestButton* x : {&a.button, &b.button}) {
        EXPECT_EQ(x->ButtonType(), HotTrack);
        EXPECT_EQ(x->ColorScheme(), CustomColors);
        EXPECT_EQ(x->Caption(), L"&Cancel");
        EXPECT_EQ(x->BackColor(), 255u);
        EXPECT_EQ(x->BackOver(), 255u);  // defaults to the BackColor just read
        EXPECT_FALSE(x->ShowFocusRect());
        EXPECT_EQ(x->GradColor1(), 16u);
        EXPECT_EQ(x->GradientDir(), GradientVertical);
        // The access key is reported in lower case although the caption has a capital C.
        EXPECT_EQ(x->Host().AccessKeys(), L"c");
    }
}

TEST(ButtonStoredForm, ReadingDefaults) {
    // An empty bag is not the same as passing none: it sends the button through reading, where
    // each absent key takes its reading default.
    const PropertyBag empty;
    ButtonOnWindow b(112, 31, &empty);
    ASSERT_TRUE(b.created);
    const TestButton& x = b.button;
    EXPECT_EQ(x.ButtonType(), Classic);
    EXPECT_EQ(x.Caption(), L"");
    EXPECT_TRUE(x.Enabled());
    EXPECT_EQ(x.ColorScheme(), SystemColors);
    EXPECT_TRUE(x.ShowFocusRect());
    EXPECT_EQ(x.BackColor(), ButtonFace());
    EXPECT_EQ(x.BackOver(), ButtonFace());
    EXPECT_EQ(x.ForeColor(), ButtonText());
    EXPECT_EQ(x.ForeOver(), ButtonText());
    EXPECT_EQ(x.MaskColor(), 12632256u);
    EXPECT_TRUE(x.UseMaskColor());
    // Absent gradient colours read as the button face, not black.
    EXPECT_EQ(x.GradColor1(), ButtonFace());
    EXPECT_EQ(x.GradColor2(), ButtonFace());
    EXPECT_EQ(x.GradientDir(), GradientNone);
    // The image object exists even without a picture, and a width of 0 tells that it is empty.
    EXPECT_EQ(x.Internals().image()->Width(), 0);
}

// "HAND" is applied through its setter, so it decides the pointer whatever
// "MPTR" held, and its notice is sent while reading.
TEST(ButtonStoredForm, HandDecidesThePointer) {
    // The first row has no HAND key at all and still ends with the arrow: an absent key is applied
    // as false, which overrides the stored pointer 2.
    const struct {
        const wchar_t* keys;
        int32_t pointer;
    } cases[] = {
        {L"MPTR=2", kPointerArrow},
        {L"MPTR=2;HAND=false", kPointerArrow},
        {L"MPTR=2;HAND=true", kPointerCustom},
        {L"HAND=true", kPointerCustom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.keys);
        const PropertyBag stored = Bag(c.keys);
        ButtonOnWindow b(112, 31, &stored);
        ASSERT_TRUE(b.created);
        EXPECT_EQ(b.button.MousePointer(), c.pointer);
        // Exactly one notice is expected in each row, so reading MPTR must stay silent.
        EXPECT_EQ(b.button.Host().ChangedKeys(), std::vector<std::wstring>{L"HAND"});
    }
}

// The picture is read last, from the bitmap bytes; data too short to be an
// image leaves the button without one.
TEST(ButtonStoredForm, PicturesFromStoredBytes) {
    std::vector<uint8_t> tooShort = Bitmap32(1, 1);  // 58 bytes
    // At 56 bytes the 54-byte header is complete but only two of the pixel's four bytes remain, so
    // the header alone looks valid and the length has to be checked.
    tooShort.resize(56);
    const struct {
        std::vector<uint8_t> bytes;
        int width, height;
    } cases[] = {
        {Bitmap32(5, 2), 5, 2},
        {tooShort, 0, 0},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytes.size() << " bytes");
        PropertyBag stored;
        stored.Set(L"picpng", c.bytes);
        ButtonOnWindow b(112, 31, &stored);
        ASSERT_TRUE(b.created);
        EXPECT_EQ(b.button.Internals().image()->Width(), c.width);
        EXPECT_EQ(b.button.Internals().image()->Height(), c.height);
        // Imagen must be empty exactly when there is no picture.
        EXPECT_EQ(b.button.Imagen().empty(), c.width == 0);
    }
}

// Picture objects from stored bytes that are no picture: none, and no harm.
TEST(ButtonStoredForm, BrokenPictureBytesGiveNoPicture) {
    // The header claims 2^20 x 2^20 pixels while the file holds 70 bytes. The pixel count, 2^40,
    // does not fit in 32 bits and would wrap to 0 there, so a size check done in 32 bits could be
    // fooled. Offsets 18 and 22 are the width and height Bitmap32 writes.
    std::vector<uint8_t> huge = Bitmap32(2, 2);
    const int32_t side = 1 << 20;
    std::memcpy(&huge[18], &side, 4);
    std::memcpy(&huge[22], &side, 4);
    const std::vector<uint8_t> garbage(300, 0x5A);
    // Three kinds of damage: a plausible header with impossible dimensions, bytes without the BM
    // signature, and a signature with nothing after it.
    for (const auto& bytes : {huge, garbage, std::vector<uint8_t>{'B', 'M'}}) {
        SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes");
        PropertyBag stored;
        stored.Set(L"PICN", PictureData{bytes});
        stored.Set(L"PICH", PictureData{bytes});
        stored.Set(L"MICON", PictureData{bytes});
        ButtonOnWindow b(112, 31, &stored);
        // Broken pictures must not stop the button from being created.
        ASSERT_TRUE(b.created);
        EXPECT_EQ(b.button.PictureNormal(), nullptr);
        EXPECT_EQ(b.button.PictureOver(), nullptr);
        EXPECT_EQ(ButtonPicture::FromBytes(PictureData{bytes}), nullptr);
    }
}

// Imagen hands out the 32-bit bitmap of the picture, and takes such bytes back.
TEST(ButtonModel, ImagenRoundTrip) {
    ButtonOnWindow b(112, 31);
    ASSERT_TRUE(b.created);
    const std::vector<uint8_t> file = Bitmap32(4, 3);
    b.button.SetImagen(file);
    ASSERT_EQ(b.button.Internals().image()->Width(), 4);
    const std::vector<uint8_t> out = b.button.Imagen();
    // The sizes must match before the pixels are compared, because std::equal takes its length
    // from the first range only and would read past a shorter second one.
    ASSERT_EQ(out.size(), file.size());
    // Opaque pixels come back as they went in.
    EXPECT_TRUE(std::equal(out.begin() + 54, out.end(), file.begin() + 54));
    // Empty bytes do not clear the picture through the setter.
    b.button.SetImagen({});
    EXPECT_EQ(b.button.Internals().image()->Width(), 4) << "a refused stream keeps the picture";
}

}  // namespace
}  // namespace controls::button::testing
