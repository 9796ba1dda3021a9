// The progress window's stored form as the program carries it (Strendal.rc
// is linked in): each control restored from it has the settings the window
// is designed with, and the cancel button's picture loads with soft alpha.
#include "ButtonTestSupport.h"
#include "StoredFormResource.h"
#include "ctlProgressBar.h"

#include <gtest/gtest.h>

#include <array>
#include <cwchar>

namespace {

using controls::testing::Container;
using controls::testing::TestButton;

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
    progress_bar::ctlProgressBar bar;
    ASSERT_TRUE(bar.Host().Create(controls::CreateArgsFromStored(stored, window.hwnd)));
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.Theme(), 3);
    EXPECT_EQ(bar.TextStyle(), 3);
    EXPECT_EQ(bar.Text(), L"*");
    EXPECT_EQ(bar.TextEffectColor(), 0xFFFFFF);
    EXPECT_EQ(bar.TextEffect(), 5);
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
        {"BackColor", b.BackColor(), 0xF4F4F4},
        {"BackOver", b.BackOver(), 0xF4F4F4},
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
