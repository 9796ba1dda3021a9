// The progress window's stored form as the program carries it (Strendal.rc
// is linked in): each control restored from it has the settings the window
// is designed with, and the cancel button's picture loads with soft alpha.
#include "ButtonTestSupport.h"
#include "StoredFormResource.h"
#include "SurfaceBitmap.h"
#include "ctlProgressBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <string>
#include <vector>

namespace {

using controls::button::testing::Container;
using controls::button::testing::TestButton;

class StoredProgressWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring error;
        ASSERT_TRUE(controls::LoadStoredFormResource(nullptr, L"frmMain", form, &error)) << error;
    }
    const controls::StoredControl& Control(const wchar_t* name) {
        const controls::StoredControl* c = form.FindControl(name);
        EXPECT_NE(c, nullptr) << "no control " << std::string(name, name + wcslen(name));
        static const controls::StoredControl none;
        return c ? *c : none;
    }
    controls::StoredForm form;
    Container window;
};

TEST_F(StoredProgressWindow, WindowAndLabelSettings) {
    EXPECT_EQ(form.settings.ReadInt32(L"ClientWidth", 0), 7455);
    EXPECT_EQ(form.settings.ReadInt32(L"ClientHeight", 0), 2295);
    EXPECT_EQ(form.settings.ReadInt32(L"BorderStyle", 0), 1);
    EXPECT_FALSE(form.settings.ReadBool(L"MaxButton", true));
    controls::FontSpec font = form.settings.ReadFont(L"Font", {});
    EXPECT_EQ(font.name, L"Fixedsys");
    EXPECT_EQ(font.size, 12.0);
    EXPECT_EQ(font.charset, 134);
    EXPECT_FALSE(font.bold);
    const auto& label = Control(L"lblMessage");
    EXPECT_EQ((std::array{label.left, label.top, label.width, label.height}), (std::array{720, 300, 6015, 375}));
    EXPECT_EQ(label.bag.ReadInt32(L"Alignment", 0), 2) << "centred";
    EXPECT_EQ(label.bag.ReadInt32(L"BackStyle", 1), 0) << "transparent";
    EXPECT_FALSE(label.bag.ReadBool(L"UseMnemonic", true)) << "the catalogue's ampersands are letters";
}

TEST_F(StoredProgressWindow, BarRestoresItsStoredKeys) {
    const auto& stored = Control(L"pgbProcess");
    EXPECT_EQ((std::array{stored.left, stored.top, stored.width, stored.height}), (std::array{720, 720, 6015, 375}));
    controls::progress_bar::ctlProgressBar bar;
    ASSERT_TRUE(bar.Host().Create(controls::CreateArgsFromStored(stored, window.hwnd)));
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.Theme(), 3);
    EXPECT_EQ(bar.TextStyle(), 3);
    EXPECT_EQ(bar.Text(), L"*");
    EXPECT_EQ(bar.TextForeColor(), 0);
    EXPECT_EQ(bar.TextEffectColor(), 0xFFFFFF);
    EXPECT_EQ(bar.TextEffect(), 4);
    ASSERT_TRUE(bar.TextFont());
    EXPECT_EQ(bar.TextFont()->name, L"Fixedsys");
    EXPECT_EQ(bar.TextFont()->size, 12.0);
    EXPECT_EQ(bar.TextFont()->charset, 134);
}

TEST_F(StoredProgressWindow, CancelButtonRestoresEveryStoredKey) {
    const auto& stored = Control(L"cmdCancel");
    EXPECT_EQ((std::array{stored.left, stored.top, stored.width, stored.height}), (std::array{2760, 1200, 1935, 735}));
    TestButton b;
    ASSERT_TRUE(b.Host().Create(controls::CreateArgsFromStored(stored, window.hwnd)));
    struct Expect {
        const char* what;
        int64_t got, want;
    };
    const Expect expects[] = {
        {"ButtonType", b.ButtonType(), 8},
        {"Enabled", b.Enabled(), true},
        {"ColorScheme", b.ColorScheme(), 2},
        {"ShowFocusRect", b.ShowFocusRect(), true},
        {"BackColor", b.BackColor(), 0x80000000LL | COLOR_BTNFACE},
        {"BackOver", b.BackOver(), 0x80000000LL | COLOR_BTNFACE},
        {"ForeColor", b.ForeColor(), 0},
        {"ForeOver", b.ForeOver(), 0},
        {"MaskColor", b.MaskColor(), 0xC0C0C0},
        {"MousePointer", b.MousePointer(), 1},
        {"UseMaskColor", b.UseMaskColor(), true},
        {"SoftBevel", b.SoftBevel(), false},
        {"PicturePosition", b.PicturePosition(), 0},
        {"UseGreyscale", b.UseGreyscale(), false},
        {"SpecialEffect", b.SpecialEffect(), 0},
        {"HandPointer", b.HandPointer(), false},
        {"CheckBoxBehaviour", b.CheckBoxBehaviour(), false},
        {"value", b.value(), false},
        {"GradColor1", b.GradColor1(), 0},
        {"GradColor2", b.GradColor2(), 0},
        {"GradientDir", b.GradientDir(), 0},
    };
    for (const Expect& e : expects) EXPECT_EQ(e.got, e.want) << e.what;
    EXPECT_TRUE(b.Host().IsCancel());  // Esc presses it
    EXPECT_FALSE(b.Host().IsDefault());
    EXPECT_EQ(b.Caption(), L"*");
    const controls::FontSpec font = b.Font();
    EXPECT_EQ(font.name, L"Fixedsys");
    EXPECT_EQ(font.size, 12.0);
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.charset, 134);
}

// How well two colours tell apart as text and background: the ratio of their
// relative luminances (each lightened by 0.05), from 1 (the same) to 21
// (black on white); 4.5 is the usual least for text of this size.
double Contrast(COLORREF a, COLORREF b) {
    auto luminance = [](COLORREF c) {
        auto linear = [](int channel) {
            const double v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The bar's caption reads over the filled part and over the empty track in
// every theme the window picks from: where a letter's solid pixels meet what
// lies beside them (the bar itself, or the effect drawn round the letters),
// the two stand apart. Pixels blended from the letter's edge are part of the
// letter and are passed over. The pictures go to PROJECT_SCREENSHOT_DIR (else
// the folder the test runs in), one per theme.
TEST_F(StoredProgressWindow, BarCaptionReadsOverFillAndTrackInEveryTheme) {
    controls::progress_bar::ctlProgressBar bar;
    ASSERT_TRUE(bar.Host().Create(controls::CreateArgsFromStored(Control(L"pgbProcess"), window.hwnd)));
    bar.SetMax(100);
    bar.SetValue(50);  // the centred caption stands half over the fill, half over the track
    bar.SetText(L"Installing DirectX");
    const controls::DrawingSurface& surface = bar.Host().Surface();
    const int W = surface.Width(), H = surface.Height();
    ASSERT_GT(W, 0);
    const COLORREF text = bar.TextForeColor(), effectColour = bar.TextEffectColor();
    const int32_t effect = bar.TextEffect();
    const char* dir = std::getenv("PROJECT_SCREENSHOT_DIR");
    auto pixels = [&] {
        std::vector<COLORREF> all;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) all.push_back(surface.Pixel(x, y));
        return all;
    };
    for (int theme = 1; theme <= 9; ++theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        bar.SetTheme(theme);
        bar.SetTextEffect(0);  // the bar without its caption
        const std::vector<COLORREF> bare = pixels();
        bar.SetTextEffect(effect);
        const std::vector<COLORREF> shown = pixels();
        const std::string shot =
            std::string(dir ? dir : ".") + "\\strendal-bar-theme-" + std::to_string(theme) + ".bmp";
        EXPECT_TRUE(controls::SaveBitmap32(surface, std::wstring(shot.begin(), shot.end())));
        std::cout << "picture: " << shot << "\n";
        // The least contrast over the fill (left of the middle) and over the
        // track (right of it); the columns next to the fill's end are neither.
        double least[2] = {99, 99};
        int letters[2] = {0, 0};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (shown[y * W + x] != text || std::abs(x - W / 2) < 4) continue;
                const int half = x < W / 2 ? 0 : 1;
                ++letters[half];
                const POINT beside[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const POINT q : beside) {
                    if (q.x < 0 || q.y < 0 || q.x >= W || q.y >= H) continue;
                    const COLORREF c = shown[q.y * W + q.x];
                    if (c == text || (c != bare[q.y * W + q.x] && c != effectColour)) continue;
                    least[half] = std::min(least[half], Contrast(text, c));
                }
            }
        EXPECT_GT(letters[0], 20) << "too little of the caption over the fill";
        EXPECT_GT(letters[1], 20) << "too little of the caption over the track";
        EXPECT_GE(least[0], 4.5) << "over the fill";
        EXPECT_GE(least[1], 4.5) << "over the track";
    }
}

// The flat button is meant to sit in the window as part of it: its face is
// the window's own colour (the system's button face, which the window is
// painted with), under the pointer as well.
TEST_F(StoredProgressWindow, CancelButtonFaceIsTheWindowsColour) {
    TestButton b;
    ASSERT_TRUE(b.Host().Create(controls::CreateArgsFromStored(Control(L"cmdCancel"), window.hwnd)));
    b.SetCaption(L"");  // the face alone, with the picture in the middle
    const COLORREF window = GetSysColor(COLOR_BTNFACE);
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "pointer over" : "up");
        controls::button::ButtonStaging::SetPointerOver(b, over);
        b.Refresh();
        EXPECT_EQ(b.Host().Surface().Pixel(4, 4), window);
        EXPECT_EQ(b.Host().Surface().Pixel(b.Host().Surface().Width() - 5, b.Host().Surface().Height() - 5), window);
    }
}

// The stop sign: 38 x 38 with alpha, transparent corners, an opaque middle
// and partly transparent pixels on its rim (soft edges), premultiplied.
TEST_F(StoredProgressWindow, CancelPictureIsASoftEdgedStopSign) {
    TestButton b;
    ASSERT_TRUE(b.Host().Create(controls::CreateArgsFromStored(Control(L"cmdCancel"), window.hwnd)));
    ASSERT_TRUE(b.Internals().image());
    ASSERT_EQ(b.Internals().image()->Width(), 38);
    ASSERT_EQ(b.Internals().image()->Height(), 38);
    EXPECT_TRUE(b.Internals().image()->Alpha());
    const uint8_t* bits = b.Internals().image()->BitsPointer();
    ASSERT_NE(bits, nullptr);
    auto at = [&](int x, int y) { return bits + 4 * ((37 - y) * 38 + x); };  // rows bottom-up
    EXPECT_EQ(at(0, 0)[3], 0) << "corner";
    EXPECT_EQ(at(19, 19)[3], 255) << "middle";
    const uint8_t* middle = at(19, 10);  // the red face above the bar
    EXPECT_GT(middle[2], 150);
    EXPECT_LT(middle[1], 100);
    int soft = 0;
    for (int x = 0; x < 38; ++x) {
        const uint8_t* p = at(x, 19);
        if (p[3] > 0 && p[3] < 255) ++soft;
        EXPECT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << "premultiplied at x " << x;
    }
    EXPECT_GE(soft, 2) << "both edges of the middle row blend into the background";
    // The bytes the button stores are what the form holds.
    EXPECT_EQ(b.Imagen(), Control(L"cmdCancel").bag.ReadBytes(L"picpng", {}));
}

// The program ships its hand (cursor 101, drawn by scripts/draw-hand-cursor.py):
// HandPointer shows it, 32 x 32 with the hot spot at the fingertip.
TEST_F(StoredProgressWindow, HandPointerShowsTheProgramsHand) {
    TestButton b;
    ASSERT_TRUE(b.Host().Create(controls::CreateArgsFromStored(Control(L"cmdCancel"), window.hwnd)));
    b.SetHandPointer(true);
    ASSERT_NE(b.Host().MouseIcon(), nullptr);
    EXPECT_EQ(b.MousePointer(), controls::kPointerCustom);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(b.Host().MouseIcon(), &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 11u);
    EXPECT_EQ(info.yHotspot, 1u);
    BITMAP mask{};
    ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof(mask), &mask));
    EXPECT_EQ(mask.bmWidth, 32);
    for (HBITMAP bitmap : {info.hbmColor, info.hbmMask})
        if (bitmap) DeleteObject(bitmap);
}

}  // namespace
