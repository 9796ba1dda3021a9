// A window's layout from its stored form: the defaults of a window whose form
// is missing, and the window's font made with the children and again at a
// new DPI.
#include "StoredFormLayout.h"

#include "ControlHostTestSupport.h"
#include "Units.h"

#include <gtest/gtest.h>

using namespace controls;
using controls::testing::ContainerWindow;

namespace {

int FontHeight(HFONT font) {
    LOGFONTW lf{};
    return GetObjectW(font, sizeof lf, &lf) ? lf.lfHeight : 0;
}

TEST(StoredFormLayout, MissingFormLeavesABareWindowOfTheDefaults) {
    SetLayoutDpi(96);
    StoredFormLayout layout;
    std::wstring error;
    EXPECT_FALSE(layout.Load(L"frmNone", FontSpec{L"Arial", 10}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(layout.WindowFontSpec().name, L"Arial");
    const SIZE designed = layout.DesignedClientSize(1500, 750);
    EXPECT_EQ(designed.cx, 100);
    EXPECT_EQ(designed.cy, 50);
    SetLayoutDpi(0);
}

TEST(StoredFormLayout, FontComesWithTheChildrenAndIsMadeAgainAtANewDpi) {
    SetLayoutDpi(96);
    StoredFormLayout layout;
    ASSERT_TRUE(layout.Load(L"frmTest", FontSpec{L"Arial", 9}));  // 12 pixels at 96 DPI
    EXPECT_EQ(layout.Settings().ReadText(L"Caption", L""), L"*");

    // Before the window exists only the layout DPI follows.
    layout.ChangeDpi(192);
    EXPECT_FALSE(layout.Created());
    EXPECT_EQ(layout.WindowFont(), nullptr);
    EXPECT_EQ(layout.DesignedClientSize(1500, 750).cx, 200);

    layout.ChangeDpi(96);
    ContainerWindow window(400, 300);
    layout.Create(window.hwnd);
    ASSERT_TRUE(layout.Created());
    ASSERT_NE(layout.WindowFont(), nullptr);
    const int at96 = FontHeight(layout.WindowFont());
    EXPECT_NE(at96, 0);
    layout.ChangeDpi(192);
    EXPECT_EQ(FontHeight(layout.WindowFont()), 2 * at96);
    SetLayoutDpi(0);
}

}  // namespace
