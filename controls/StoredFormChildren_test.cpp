// The stored-form child builder: where each child lands (summed up its chain
// of containers, at the layout DPI), what it skips (unknown types, missing or
// circular containers), the order it makes children in, the hosted controls
// it makes or fills in, and the new layout after a DPI change.
#include "StoredFormChildren.h"

#include "ControlHostTestSupport.h"
#include "Units.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

using namespace controls;
using controls::testing::ContainerWindow;

namespace {

// A control in a frame in a frame, a type nobody knows, and hosted controls:
// one the window binds, one the factory makes and one of a type without a
// factory. Controls whose containers cannot be found are added in code.
constexpr char kForm[] = R"(Form frmTest
    ClientWidth = int32 6000

Control VB.Frame fmeOuter at 300, 150 size 4500, 3000
    Caption  = text "Outer"
    TabIndex = int32 6
Control VB.Frame fmeInner at 150, 300 size 3000, 1500 in fmeOuter
    TabIndex = int32 5
Control VB.Label lblDeep at 75, 45 size 1500, 300 in fmeInner
    Caption     = text "A & B"
    UseMnemonic = bool false
    TabIndex    = int32 4
Control VB.TextBox txtName(2) at 30, 60 size 900, 270 in fmeOuter
    MaxLength = int32 5
    TabIndex  = int32 1
Control VB.ComboBox cboKind at 1500, 90 size 900, 300
    Style    = int32 2
    TabIndex = int32 2
Control VB.Shape shpBox at 15, 15 size 150, 150
Control Test.Gauge gauBound at 600, 2400 size 1200, 300 in fmeOuter
    Number   = int32 5
    TabIndex = int32 3
Control Test.Gauge gauMade at 15, 3300 size 600, 150
    Number   = int32 9
    TabIndex = int32 7
Control Test.Dial dialUnknown at 15, 3450 size 600, 150
)";

// Parses kForm, then appends four labels whose containers cannot be resolved, which gives 13
// controls in all.
StoredForm ParsedForm() {
    StoredForm form;
    std::wstring error;
    EXPECT_TRUE(ParseStoredForm(kForm, form, &error)) << std::string(error.begin(), error.end());
    // The reader refuses a container that is not stored before what it
    // holds, but a form put together in code can name any.
    auto add = [&form](const wchar_t* name, const wchar_t* container) {
        // The label has no TabIndex, so it sorts as 0, ahead of the numbered controls. Its 15
        // twips are one pixel at 96 DPI.
        StoredControl label;
        label.type = L"VB.Label";
        label.name = name;
        label.left = label.top = 15;
        label.width = label.height = 150;
        label.container = container;
        form.controls.push_back(label);
    };
    add(L"lblLost", L"fmeNowhere");
    add(L"lblRoundA", L"lblRoundB");
    add(L"lblRoundB", L"lblRoundA");
    add(L"lblSelf", L"lblSelf");
    return form;
}

// A hosted control that keeps its stored number.
class Gauge : public HostedControl {
public:
    // The window is destroyed while the Gauge part still exists; once the base destructor runs,
    // virtual calls no longer reach Gauge's overrides.
    ~Gauge() override { Host().Destroy(); }
    // The default of -1 differs from the stored 5 and 9, so a key that was not read shows up in
    // the tests.
    void OnReadProperties(const PropertyBag& bag) override { number = bag.ReadInt32(L"Number", -1); }
    int32_t number = -1;
};

// GetWindowRect answers in screen coordinates. Mapping from nullptr, the screen, to the parent
// converts the RECT as its two corner points.
RECT RectInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// RECT has no comparison or printing of its own, so the tests compare text. The outer frame reads
// "20,10 300x200" at 96 DPI.
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The order of the members matters: they are destroyed from the last to the first, so the builder
// with the gauge it owns goes first, then the bound gauge, and the parent window after both.
class StoredChildren : public ::testing::Test {
protected:
    void SetUp() override {
        // The DPI has to be set before Create, which converts the twips to pixels. At 96 DPI a
        // pixel is 15 twips.
        SetLayoutDpi(96);
        form = ParsedForm();
        children.SetControlIds(kIds);
        children.Bind(L"gauBound", -1, bound);
        // Registered in lower case while the form says Test.Gauge, so the match must ignore case.
        // Both gauges are of this type, yet gauBound must still get the bound instance.
        children.AddHostedType(L"test.gauge", [] { return std::make_unique<Gauge>(); });
        // The hook notes the order in which requests arrive and changes one argument, so that
        // tests can see both that it ran and that its change took effect.
        children.SetPrepareHook([this](StoredChildRequest& request) {
            prepared.push_back(request.stored.QualifiedName());
            if (request.hosted == &bound) request.args.canGetFocus = true;
        });
        ASSERT_TRUE(container.hwnd);
        made = children.Create(container.hwnd, form);
    }
    // The setting would outlive the fixture, and the relayout test leaves it at 144.
    void TearDown() override { SetLayoutDpi(0); }

    // cboKind is left out on purpose, to show that an unlisted control gets 0.
    static constexpr StoredChildId kIds[] = {{L"lblDeep", -1, 41}, {L"txtName", 2, 42}, {L"gauBound", -1, 43}};
    StoredForm form;
    ContainerWindow container{500, 400};
    Gauge bound;
    StoredFormChildren children;
    std::vector<std::wstring> prepared;
    int made = 0;
};

// Calls the function without making a window, so a wrong sum shows here apart from pixel
// conversion. For lblDeep the lefts are 75 + 150 + 300 = 525 and the tops 45 + 300 + 150 = 495.
TEST(TwipsOriginInWindow, SumsTheChainOfContainersAndRefusesBrokenOnes) {
    const StoredForm form = ParsedForm();
    struct Case {
        const wchar_t* name;
        std::optional<TwipsPoint> origin;
        const char* why;
    };
    const Case cases[] = {
        {L"fmeOuter", TwipsPoint{300, 150}, "on the window: its own position"},
        {L"fmeInner", TwipsPoint{450, 450}, "in one frame"},
        {L"lblDeep", TwipsPoint{525, 495}, "in a frame in a frame"},
        {L"lblLost", std::nullopt, "its container is not in the form"},
        {L"lblRoundA", std::nullopt, "two controls that hold each other"},
        {L"lblSelf", std::nullopt, "a control that holds itself"},
    };
    for (const Case& c : cases) {
        const StoredControl* control = form.FindControl(c.name);
        ASSERT_NE(control, nullptr) << c.why;
        const std::optional<TwipsPoint> got = TwipsOriginInWindow(form, *control);
        ASSERT_EQ(got.has_value(), c.origin.has_value()) << c.why;
        // Both sides are empty at this point, as the assertion before has shown, so there is no
        // origin to compare.
        if (!got) continue;
        EXPECT_EQ(got->left, c.origin->left) << c.why;
        EXPECT_EQ(got->top, c.origin->top) << c.why;
    }
    // A container named with its index is that element of the array.
    StoredForm arrays;
    ASSERT_TRUE(
        ParseStoredForm("Form f\n"
                        "Control VB.Frame fme(0) at 100, 100 size 10, 10\n"
                        "Control VB.Frame fme(1) at 700, 900 size 10, 10\n"
                        "Control VB.Label lbl at 1, 2 size 10, 10 in fme(1)\n",
                        arrays));
    const std::optional<TwipsPoint> inSecond = TwipsOriginInWindow(arrays, *arrays.FindControl(L"lbl"));
    ASSERT_TRUE(inSecond);
    // 700 + 1 and 900 + 2; taking fme(0) by mistake would give 101 and 102.
    EXPECT_EQ(inSecond->left, 701);
    EXPECT_EQ(inSecond->top, 902);
}

TEST_F(StoredChildren, PlacesEachChildAtItsSummedOffsetAndSkipsWhatItCannotPlaceOrMake) {
    struct Case {
        const wchar_t* name;
        int32_t index;
        RECT pixels;  // in the window's client area at 96 DPI
        const char* why;
    };
    // Each rectangle is the summed twips divided by 15. For lblDeep, 525 and 495 give 35 and 33,
    // and the size of 1500 by 300 gives 100 by 20, so the corners are 35,33 and 135,53.
    const Case cases[] = {
        {L"fmeOuter", -1, {20, 10, 320, 210}, "on the window"},
        {L"fmeInner", -1, {30, 30, 230, 130}, "in a frame"},
        {L"lblDeep", -1, {35, 33, 135, 53}, "in a frame in a frame"},
        {L"txtName", 2, {22, 14, 82, 32}, "a control-array element in a frame"},
        {L"gauBound", -1, {60, 170, 140, 190}, "a hosted control in a frame"},
        {L"gauMade", -1, {1, 220, 41, 230}, "a hosted control made by its factory"},
    };
    for (const Case& c : cases) {
        HWND hwnd = children.Hwnd(c.name, c.index);
        ASSERT_NE(hwnd, nullptr) << c.why;
        EXPECT_EQ(GetParent(hwnd), container.hwnd) << c.why;
        EXPECT_EQ(Show(RectInParent(hwnd)), Show(c.pixels)) << c.why;
    }
    // Seven made and six skipped account for the 13 controls of the form.
    EXPECT_EQ(made, 7);
    // None of the six has a TabIndex, so they keep the order of the form, with the labels added in
    // code at the end.
    EXPECT_EQ(children.Skipped(), (std::vector<std::wstring>{L"shpBox", L"dialUnknown", L"lblLost", L"lblRoundA",
                                                             L"lblRoundB", L"lblSelf"}));
    for (const wchar_t* name : {L"lblLost", L"lblRoundA", L"shpBox", L"dialUnknown"})
        EXPECT_EQ(children.Hwnd(name), nullptr);
    EXPECT_EQ(children.Hwnd(L"txtName"), nullptr) << "without its index it is another control";
}

TEST_F(StoredChildren, StandardControlsTakeTheirStoredKeys) {
    HWND label = children.Hwnd(L"lblDeep");
    wchar_t text[32] = {};
    GetWindowTextW(label, text, 32);
    EXPECT_STREQ(text, L"A & B");
    EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX) << "UseMnemonic false";
    EXPECT_EQ(GetDlgCtrlID(label), 41);

    HWND box = children.Hwnd(L"txtName", 2);
    EXPECT_EQ(GetDlgCtrlID(box), 42);
    EXPECT_EQ(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), 5) << "MaxLength";
    EXPECT_TRUE(GetWindowLongW(box, GWL_STYLE) & WS_TABSTOP);

    HWND combo = children.Hwnd(L"cboKind");
    // The combo box kind is a number in the two lowest style bits, not a set of flags.
    // CBS_DROPDOWNLIST is 3, so testing a single bit would also accept another kind.
    EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & 3, CBS_DROPDOWNLIST) << "Style 2";
    EXPECT_EQ(GetDlgCtrlID(combo), 0) << "not in the identifier table";
    // The height is left out of the comparison because the system decides how tall the closed part
    // is.
    const RECT closed = RectInParent(combo);
    EXPECT_EQ((std::vector<LONG>{closed.left, closed.top, closed.right - closed.left}),
              (std::vector<LONG>{100, 6, 60}));
    RECT dropped{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    MapWindowPoints(nullptr, container.hwnd, reinterpret_cast<POINT*>(&dropped), 2);
    // The system takes its own share of the window for the closed part; the
    // stored height alone would leave the list no room at all.
    EXPECT_GE(dropped.bottom, 6 + 20 + 80) << "room for the list below the stored height";
}

TEST_F(StoredChildren, MakesChildrenInTabOrderWithFramesBehind) {
    // The order of the window's children from the top: Tab follows it.
    std::vector<HWND> expected;
    // The first five follow their TabIndex values 1, 2, 3, 4 and 7. The frames, with 5 and 6, come
    // last because they were sent to the bottom one after the other, the outer one later.
    for (const wchar_t* name : {L"txtName", L"cboKind", L"gauBound", L"lblDeep", L"gauMade", L"fmeInner", L"fmeOuter"})
        expected.push_back(name == std::wstring(L"txtName") ? children.Hwnd(name, 2) : children.Hwnd(name));
    std::vector<HWND> got;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so this walks the z-order
    // downwards.
    for (HWND child = GetWindow(container.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        got.push_back(child);
    EXPECT_EQ(got, expected);
    // The skipped controls sort earlier with TabIndex 0, but they fail before the hook is called,
    // so the first request is for the control with TabIndex 1.
    EXPECT_EQ(prepared.front(), L"txtName(2)");
}

TEST_F(StoredChildren, HostedControlsAreTheBoundInstanceOrMadeByTheirFactory) {
    EXPECT_EQ(children.Hosted(L"gauBound"), &bound);
    EXPECT_EQ(bound.number, 5) << "restored from its stored keys";
    EXPECT_EQ(bound.Host().Ambient().displayName, L"gauBound");
    EXPECT_EQ(GetDlgCtrlID(bound.Host().Hwnd()), 43);
    EXPECT_TRUE(GetWindowLongW(bound.Host().Hwnd(), GWL_STYLE) & WS_TABSTOP) << "the prepare hook's change";

    // The cast to Gauge succeeds only if the factory's object was kept; its number 9 then shows
    // that it read its own keys and not those of the bound gauge.
    Gauge* made = children.HostedAs<Gauge>(L"gauMade");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &bound);
    EXPECT_EQ(made->number, 9);
    EXPECT_EQ(made->Host().Hwnd(), children.Hwnd(L"gauMade"));
    EXPECT_EQ(children.Hosted(L"lblDeep"), nullptr) << "a standard control has no host";
}

TEST_F(StoredChildren, RelayoutPlacesEveryChildAgainAtTheNewDpi) {
    // The new DPI must be in force before Relayout reads it. At 144 DPI a pixel is 10 twips.
    SetLayoutDpi(144);
    // Without a font the standard controls keep the one they have and are only moved and sized.
    children.Relayout(nullptr);
    struct Case {
        const wchar_t* name;
        int32_t index;
        RECT pixels;
    };
    // The right edge of lblDeep is 52 + 150 = 202, the rounded left plus the converted width, and
    // not the rounded sum of both in twips. For gauBound, 900 and 2550 twips give 90 and 255.
    const Case cases[] = {
        {L"lblDeep", -1, {52, 50, 202, 80}},     // 525 and 495 twips: 52.5 and 49.5 go to the even neighbour
        {L"txtName", 2, {33, 21, 123, 48}},      //
        {L"gauBound", -1, {90, 255, 210, 285}},  //
        {L"fmeOuter", -1, {30, 15, 480, 315}},   //
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(RectInParent(children.Hwnd(c.name, c.index))), Show(c.pixels))
            << std::string(c.name, c.name + wcslen(c.name));
}

// With no controls, sorting, making and laying out must all pass over empty lists without creating
// a window or noting a skipped name.
TEST(StoredFormChildrenEmpty, AFormWithoutControlsMakesNothing) {
    ContainerWindow container;
    StoredForm form;
    StoredFormChildren children;
    EXPECT_EQ(children.Create(container.hwnd, form), 0);
    EXPECT_EQ(GetWindow(container.hwnd, GW_CHILD), nullptr);
    children.Relayout(nullptr);  // nothing to move
    EXPECT_TRUE(children.Skipped().empty());
}

}  // namespace
