// Properties of the progress bar: range rules, new-instance defaults, saving
// and restoring through the property bag and the stored-form text.
#include "AccessibleTestSupport.h"
#include "ProgressBarTestSupport.h"
#include "TextCodec.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

using namespace controls::progress_bar;
using namespace controls::progress_bar::testing;
using controls::FontSpec;
using controls::PropertyBag;

namespace {

// The members stand in the order Max, Min, value, and the brace lists in the tables below are read
// in that order.
struct Range {
    int32_t max, min, value;
    friend bool operator==(const Range&, const Range&) = default;
};
// Lets a failed comparison print the three numbers by name.
std::ostream& operator<<(std::ostream& os, const Range& r) {
    return os << "Max " << r.max << ", Min " << r.min << ", value " << r.value;
}
Range RangeOf(const ctlProgressBar& bar) { return {bar.Max(), bar.Min(), bar.value()}; }

}  // namespace

// These are the defaults of a bar created without a property bag. A bar restored from an empty bag
// gets other values for TextStyle, Text, TextEffect and TextEffectColor, as
// RestoringAnEmptyBagGivesTheReadDefaults shows, so the two sets must be kept apart.
TEST(ctlProgressBar, NewInstanceDefaults) {
    BarOnWindow b(200, 25);
    ASSERT_TRUE(b.created);
    const ctlProgressBar& bar = b.bar;
    EXPECT_EQ(RangeOf(bar), (Range{100, 0, 50}));
    EXPECT_EQ(bar.RoundedValue(), 5);
    EXPECT_TRUE(bar.Enabled());
    EXPECT_EQ(bar.Theme(), 1);
    EXPECT_EQ(bar.TextForeColor(), 0);
    EXPECT_EQ(bar.Text(), L"R7QX ProgressBar");
    EXPECT_EQ(bar.TextAlignment(), 5);
    EXPECT_EQ(bar.TextEffect(), 5);
    EXPECT_EQ(bar.TextEffectColor(), 0xFFFFFF);
    EXPECT_EQ(bar.TextStyle(), 3);
    EXPECT_EQ(bar.Orientations(), 1);
    ASSERT_NE(bar.TextFont(), nullptr);
    // Both sides are dereferenced or held by value, so this compares the font's contents with the
    // host's ambient font, not the identity of the object. The assertion before it protects the
    // dereference.
    EXPECT_EQ(*bar.TextFont(), b.bar.Host().Ambient().font);
    EXPECT_EQ(bar.PBSCustomeColor1(), 0);
    EXPECT_EQ(bar.PBSCustomeColor2(), 0);
}

TEST(ctlProgressBar, RangeRulesKeepMaxAboveMinAndValueBetween) {
    struct Case {
        const char* what;
        std::function<void(ctlProgressBar&)> writes;  // on a new instance: Max 100, Min 0, value 50
        Range expected;
    };
    // The property being written gives way first, and value then follows. SetMax(0) is raised to
    // 1, just above Min 0, and value drops from 50 to 1; SetMin(100) is lowered to 99 and value
    // rises to 99. Writing Max does not move Min, nor the other way round.
    const Case cases[] = {
        {"Max 0 is stored as 1 and pulls value down", [](auto& b) { b.SetMax(0); }, {1, 0, 1}},
        {"negative Max is stored as 1", [](auto& b) { b.SetMax(-7); }, {1, 0, 1}},
        {"Max below value pulls value down", [](auto& b) { b.SetMax(30); }, {30, 0, 30}},
        {"Max not above Min becomes Min + 1",
         [](auto& b) {
             // Min 20 leaves value at 50. Max 20 is then not above Min, so it becomes 21 and pulls
             // value down to 21.
             b.SetMin(20);
             b.SetMax(20);
         },
         {21, 20, 21}},
        {"Min -5 is stored as 0", [](auto& b) { b.SetMin(-5); }, {100, 0, 50}},
        {"Min = Max is stored as Max - 1 and pushes value up", [](auto& b) { b.SetMin(100); }, {100, 99, 99}},
        {"Min above value pushes value up", [](auto& b) { b.SetMin(60); }, {100, 60, 60}},
        {"value above Max becomes Max", [](auto& b) { b.SetValue(500); }, {100, 0, 100}},
        {"value below Min becomes Min",
         [](auto& b) {
             b.SetMin(20);
             b.SetValue(5);
         },
         {100, 20, 20}},
        {"negative value becomes Min 0", [](auto& b) { b.SetValue(-3); }, {100, 0, 0}},
        {"largest range",
         [](auto& b) {
             // The extremes check that the rules do not overflow. Min stops at INT_MAX - 1, so Min
             // + 1 still fits in an int32_t, and INT_MIN as a value is simply lifted to Min.
             b.SetMax(INT_MAX);
             b.SetMin(INT_MAX);
             b.SetValue(INT_MIN);
         },
         {INT_MAX, INT_MAX - 1, INT_MAX - 1}},
        {"Max 1 forces Min 0",
         [](auto& b) {
             // Max 1 already pulls value to 1. Min 1 then becomes Max - 1 = 0, the lowest Min
             // there is, so value stays at 1.
             b.SetMax(1);
             b.SetMin(1);
         },
         {1, 0, 1}},
    };
    for (const Case& c : cases) {
        // A new bar for every case, because the expected numbers start from Max 100, Min 0 and
        // value 50.
        BarOnWindow b(100, 20);
        ASSERT_TRUE(b.created);
        c.writes(b.bar);
        EXPECT_EQ(RangeOf(b.bar), c.expected) << c.what;
    }
}

// The setters store such numbers as they are, and it is painting that copes with them: an unknown
// orientation draws no track or fill, an unknown text style or effect draws no caption, and an
// alignment outside 1 to 9 prints at (0, 0).
TEST(ctlProgressBar, OtherPropertiesTakeAnyValueUnchecked) {
    BarOnWindow b(100, 20);
    b.bar.SetTheme(-4);
    b.bar.SetTextStyle(99);
    b.bar.SetOrientations(0);
    b.bar.SetTextAlignment(12);
    b.bar.SetTextEffect(-1);
    b.bar.SetRoundedValue(-8);
    EXPECT_EQ(b.bar.Theme(), -4);
    EXPECT_EQ(b.bar.TextStyle(), 99);
    EXPECT_EQ(b.bar.Orientations(), 0);
    EXPECT_EQ(b.bar.TextAlignment(), 12);
    EXPECT_EQ(b.bar.TextEffect(), -1);
    EXPECT_EQ(b.bar.RoundedValue(), -8);
}

TEST(ctlProgressBar, EveryWriteSendsTheChangeNoticeUnderItsKey) {
    BarOnWindow b(100, 20);
    controls::ControlHost& host = b.bar.Host();
    // Creating the bar has already recorded notices for its own set-up, so the list is emptied
    // before each write under test.
    host.ClearDirty();
    b.bar.SetValue(7);
    EXPECT_EQ(host.ChangedKeys(), std::vector<std::wstring>{L"Value"});
    host.ClearDirty();
    b.bar.SetMax(5);  // pulls value down through its own write
    // Max is reported before the Value it pulls down from 7 to 5. A listener therefore hears of
    // the cause first, and of both changes.
    EXPECT_EQ(host.ChangedKeys(), (std::vector<std::wstring>{L"Max", L"Value"}));
    host.ClearDirty();
    b.bar.SetPBSCustomeColor1(1);
    b.bar.SetTextFont(std::make_shared<FontSpec>(FontSpec{L"Arial", 9}));
    EXPECT_EQ(host.ChangedKeys(), (std::vector<std::wstring>{L"PBSCustomeColor1", L"TextFont"}));
    EXPECT_EQ(host.Font().name, L"Arial") << "the text font is the host's drawing font";
}

TEST(ctlProgressBar, RestoringContradictoryBagsSettlesByTheRangeRules) {
    struct Case {
        const wchar_t* stored;
        Range expected;
    };
    // Max is read first, then Min, then Value, each passing through the same rules as a write.
    // Max=-3;Min=-2;Value=-1 becomes Max 1, then Min 0, then value 0. Min=100 meets the default
    // Max 100 and is stored as 99, which lifts the default value 50 to 99. Key names match
    // whatever their case, and &H14& is hexadecimal for 20.
    const Case cases[] = {
        {L"", {100, 0, 50}},
        {L"Min=50", {100, 50, 50}},  // no Max: 100; value at least 50
        {L"Min=50;Value=10", {100, 50, 50}},
        {L"Max=10;Value=50", {10, 0, 10}},
        {L"Max=5;Min=9", {5, 4, 5}},  // Min = Max - 1; value 50 pulled to 5
        {L"Max=0", {1, 0, 1}},
        {L"Max=-3;Min=-2;Value=-1", {1, 0, 0}},
        {L"Value=150", {100, 0, 100}},
        {L"Min=100", {100, 99, 99}},
        {L"max=300;MIN=200;vAlUe=250", {300, 200, 250}},
        {L"Max=abc;Value=&H14&", {100, 0, 20}},  // unreadable Max: default
    };
    for (const Case& c : cases) {
        const PropertyBag bag = BarOnWindow::Bag(c.stored);
        BarOnWindow b(100, 20, &bag);
        ASSERT_TRUE(b.created);
        EXPECT_EQ(RangeOf(b.bar), c.expected) << controls::WideToUtf8(c.stored);
    }
}

TEST(ctlProgressBar, RestoringAnEmptyBagGivesTheReadDefaults) {
    const PropertyBag empty;
    // An empty bag is not the same as no bag: passing one takes the restoring path with its read
    // defaults. The last argument is the control's name, which stands in for the missing Text.
    BarOnWindow b(100, 20, &empty, L"pgbProcess");
    EXPECT_EQ(b.bar.TextStyle(), 1);
    EXPECT_EQ(b.bar.TextEffect(), 1);
    EXPECT_EQ(b.bar.TextEffectColor(), 0xC8C8C8);
    EXPECT_EQ(b.bar.Text(), L"pgbProcess") << "the display name on the form";
    EXPECT_EQ(b.bar.TextAlignment(), 5);
    EXPECT_EQ(b.bar.RoundedValue(), 5);
    EXPECT_EQ(*b.bar.TextFont(), b.bar.Host().Ambient().font);
}

TEST(ctlProgressBar, NewInstanceStoresTheFourKeysWhoseDefaultsDiffer) {
    BarOnWindow b(100, 20);
    PropertyBag saved;
    // Saving leaves out a property that equals its read default. These four are the ones where a
    // new instance differs from it, for example TextStyle 3 against 1; the others would be
    // restored to the same value anyway.
    b.bar.Host().SaveProperties(saved);
    std::vector<std::wstring> keys;
    for (const auto& entry : saved.Entries()) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"TextStyle", L"Text", L"TextEffectColor", L"TextEffect"}));
    // The fallbacks passed to the Read calls differ from the expected values, so a key that was
    // not stored fails the check and is not hidden by its fallback.
    EXPECT_EQ(saved.ReadInt32(L"TextStyle", 0), 3);
    EXPECT_EQ(saved.ReadText(L"Text", L""), L"R7QX ProgressBar");
    EXPECT_EQ(saved.ReadInt32(L"TextEffectColor", 0), 0xFFFFFF);
    EXPECT_EQ(saved.ReadInt32(L"TextEffect", 0), 5);
}

// Every key away from its default: written in the stored form's order, read
// back in the order the range rules need (Max, Min, Value first), and a new
// instance set up in its own order. The order of the change notices shows it.
TEST(ctlProgressBar, StoredKeysAreWrittenReadAndSetUpInTheirOrders) {
    const PropertyBag stored = BarOnWindow::Bag(
        L"Orientations=2;Max=90;Min=10;Value=20;RoundedValue=3;Enabled=false;Theme=4;TextStyle=2;"
        L"TextFont=Arial,9;TextForeColor=1;TextAlignment=7;Text=x;TextEffectColor=2;TextEffect=3;"
        L"PBSCustomeColor2=4;PBSCustomeColor1=5");
    BarOnWindow restored(100, 20, &stored);
    // The notices from restoring have not been cleared, so their order is the order of reading.
    // Orientations stands first in the bag but is reported eighth, which shows that reading does
    // not follow the order of the entries.
    EXPECT_EQ(restored.bar.Host().ChangedKeys(),
              (std::vector<std::wstring>{L"Max", L"Min", L"Value", L"RoundedValue", L"Enabled", L"Theme", L"TextStyle",
                                         L"Orientations", L"Text", L"TextEffectColor", L"TextEffect", L"TextAlignment",
                                         L"TextFont", L"TextForeColor", L"PBSCustomeColor2", L"PBSCustomeColor1"}));
    PropertyBag saved;
    restored.bar.Host().SaveProperties(saved);
    std::vector<std::wstring> keys;
    for (const auto& [key, value] : saved.Entries()) keys.push_back(key);
    // Saving has an order of its own, again with Orientations first. A change to the reading order
    // must leave this list alone, and the reverse.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Orientations", L"Max", L"Min", L"Value", L"RoundedValue", L"Enabled",
                                               L"Theme", L"TextStyle", L"TextFont", L"TextForeColor", L"TextAlignment",
                                               L"Text", L"TextEffectColor", L"TextEffect", L"PBSCustomeColor2",
                                               L"PBSCustomeColor1"}));

    BarOnWindow fresh(100, 20);
    // Setting up a new instance sends fourteen notices in a third order. The two custom colours
    // are not among them; they simply start at 0.
    EXPECT_EQ(fresh.bar.Host().ChangedKeys(),
              (std::vector<std::wstring>{L"Max", L"Min", L"Value", L"RoundedValue", L"Enabled", L"Theme",
                                         L"TextForeColor", L"Text", L"TextAlignment", L"TextEffect", L"TextEffectColor",
                                         L"TextStyle", L"Orientations", L"TextFont"}));
}

namespace {

// Saves the bar into a stored form, writes it as text, reads the text back
// and restores a second bar from it.
void RoundTrip(BarOnWindow& from, std::unique_ptr<BarOnWindow>& to, std::string* text = nullptr) {
    // The copy and the text come back through parameters because the fatal ASSERT_TRUE below can
    // be used only in a function returning void.
    controls::StoredForm form;
    form.name = L"frmMain";
    controls::StoredControl control;
    control.type = L"Strendal.ctlProgressBar";
    control.name = L"pgbProcess";
    control.width = 6015;
    control.height = 375;
    from.bar.Host().SaveProperties(control.bag);
    form.controls.push_back(control);
    const std::string written = controls::FormatStoredForm(form);
    // Handed out before the parsing is asserted, so the caller has the text even when it cannot be
    // read back.
    if (text) *text = written;
    controls::StoredForm read;
    ASSERT_TRUE(controls::ParseStoredForm(written, read));
    // The control is looked up by the name given to it above, so the two must agree. The stored
    // width and height play no part in the size of the new bar.
    to = std::make_unique<BarOnWindow>(100, 20, &read.FindControl(L"pgbProcess")->bag);
}

}  // namespace

TEST(ctlProgressBar, RoundTripOfANewInstanceThroughTheStoredFormText) {
    BarOnWindow original(100, 20);
    std::unique_ptr<BarOnWindow> copy;
    std::string text;
    RoundTrip(original, copy, &text);
    // The stored text names the type of each value and writes numbers in decimal, so the colour
    // 0xFFFFFF appears as 16777215.
    EXPECT_NE(text.find("TextStyle = int32 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Text = text \"R7QX ProgressBar\""), std::string::npos) << text;
    EXPECT_NE(text.find("TextEffectColor = int32 16777215"), std::string::npos) << text;
    EXPECT_NE(text.find("TextEffect = int32 5"), std::string::npos) << text;
    EXPECT_EQ(text.find("Max"), std::string::npos) << "defaults are not stored";
    const ctlProgressBar& c = copy->bar;
    // Max, Min and Value are not in the text. They return through the read defaults, which for the
    // range are the same as those of a new instance.
    EXPECT_EQ(RangeOf(c), (Range{100, 0, 50}));
    EXPECT_EQ(c.TextStyle(), 3);
    EXPECT_EQ(c.Text(), L"R7QX ProgressBar");
    EXPECT_EQ(c.TextEffectColor(), 0xFFFFFF);
    EXPECT_EQ(c.TextEffect(), 5);
}

TEST(ctlProgressBar, RoundTripOfEveryPropertyThroughTheStoredFormText) {
    BarOnWindow original(100, 20);
    ctlProgressBar& o = original.bar;
    // Max, Min and value are written in an order in which no range rule steps in, so the numbers
    // stored are the numbers written here.
    o.SetMax(400);
    o.SetMin(30);
    o.SetValue(123);
    o.SetRoundedValue(0);
    o.SetEnabled(false);
    o.SetTheme(10);
    o.SetTextStyle(2);
    o.SetOrientations(2);
    // Quotes, a semicolon and two characters outside ASCII: the first two could be taken for
    // syntax, and the last must survive the change from wide text to the narrow string of the
    // form.
    o.SetText(L"Installing \"\u8fdb\u5ea6\";");
    o.SetTextEffectColor(0x123456);
    o.SetTextEffect(3);
    o.SetTextAlignment(9);
    o.SetTextFont(std::make_shared<FontSpec>(FontSpec{L"Fixedsys", 12, true, false, false, false, 134}));
    // The three colours are pure red, pure blue and pure green, so keys or channels swapped on the
    // way would show up.
    o.SetTextForeColor(0x0000FF);
    o.SetPBSCustomeColor2(0xFF0000);
    o.SetPBSCustomeColor1(0x00FF00);
    std::unique_ptr<BarOnWindow> copy;
    RoundTrip(original, copy);
    const ctlProgressBar& c = copy->bar;
    EXPECT_EQ(RangeOf(c), (Range{400, 30, 123}));
    EXPECT_EQ(c.RoundedValue(), 0);
    EXPECT_FALSE(c.Enabled());
    EXPECT_EQ(c.Theme(), 10);
    EXPECT_EQ(c.TextStyle(), 2);
    EXPECT_EQ(c.Orientations(), 2);
    EXPECT_EQ(c.Text(), o.Text());
    EXPECT_EQ(c.TextEffectColor(), 0x123456);
    EXPECT_EQ(c.TextEffect(), 3);
    EXPECT_EQ(c.TextAlignment(), 9);
    // The copy builds its own font object from the text, so the contents are compared and not the
    // pointers.
    EXPECT_EQ(*c.TextFont(), *o.TextFont());
    EXPECT_EQ(c.TextForeColor(), 0x0000FF);
    EXPECT_EQ(c.PBSCustomeColor2(), 0xFF0000);
    EXPECT_EQ(c.PBSCustomeColor1(), 0x00FF00);
}

// An empty Text does not survive a save and restore. On reading, the control's name takes its
// place, here the name RoundTrip gives the stored control.
TEST(ctlProgressBar, EmptiedTextShowsTheControlsNameAfterRestoring) {
    BarOnWindow original(100, 20);
    original.bar.SetText(L"");
    std::unique_ptr<BarOnWindow> copy;
    RoundTrip(original, copy);
    EXPECT_EQ(copy->bar.Text(), L"pgbProcess");
}

TEST(ctlProgressBar, RestoresTheProgressWindowsStoredForm) {
    // The keys are in lower case and the colour is in &H notation, both of which the reader must
    // accept. Max, Min, the alignment and the text colour are left out and have to come from the
    // read defaults.
    const char kForm[] = R"(Form frmMain
Control Strendal.ctlProgressBar pgbProcess at 720, 720 size 6015, 375
    value = int32 0
    theme = int32 3
    textstyle = int32 3
    textfont = font "Fixedsys" 12 charset=134
    text = text "*"
    texteffectcolor = int32 &HFFFFFF&
    texteffect = int32 5
)";
    controls::StoredForm form;
    ASSERT_TRUE(controls::ParseStoredForm(kForm, form));
    // The bar gets the pixel size of the stored one, at 15 stored units to the pixel: 6015 / 15 =
    // 401 and 375 / 15 = 25.
    BarOnWindow b(401, 25, &form.FindControl(L"pgbProcess")->bag);
    EXPECT_EQ(RangeOf(b.bar), (Range{100, 0, 0}));
    EXPECT_EQ(b.bar.Theme(), 3);
    EXPECT_EQ(b.bar.Text(), L"*");
    EXPECT_EQ(b.bar.TextFont()->charset, 134);
    EXPECT_EQ(b.bar.TextEffect(), 5);
    EXPECT_EQ(b.bar.TextEffectColor(), 0xFFFFFF);
    EXPECT_EQ(b.bar.TextAlignment(), 5);
    EXPECT_EQ(b.bar.TextForeColor(), 0);
}

TEST(PercentageCaption, FifteenSignificantDigitsAndTheGivenSeparator) {
    struct Case {
        double p;
        const wchar_t* separator;
        const wchar_t* expected;
    };
    // Fifteen significant digits count from the first digit that is not zero, so a third shows two
    // digits before the separator and thirteen after. Trailing zeros and a bare separator are
    // dropped, as in 50%. Very small shares turn to exponent form: 0.001 is still written out,
    // 0.00001 becomes 1E-05.
    const Case cases[] = {
        {100.0 * 1 / 3, L".", L"33.3333333333333%"},
        {100.0 * 2 / 3, L".", L"66.6666666666667%"},
        {50, L".", L"50%"},
        {0, L".", L"0%"},
        {100, L".", L"100%"},
        {12.5, L",", L"12,5%"},
        {100.0 * 1 / 7, L",", L"14,2857142857143%"},
        {0.001, L".", L"0.001%"},
        {100.0 * 1 / 10000000, L".", L"1E-05%"},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentageCaption(c.p, c.separator), c.expected);
}

// --- To assistive technology -------------------------------------------------

namespace {

// The hook callback has no parameter for user data, so it needs a place that both it and the test
// can reach. The list lives as long as the process and must be cleared before each measurement.
std::vector<std::pair<DWORD, HWND>>& SeenWinEvents() {
    static std::vector<std::pair<DWORD, HWND>> seen;
    return seen;
}

void CALLBACK RecordWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    // Keeps events about the window's client object as a whole and drops those for other objects,
    // such as the caret, or for child elements.
    if (object == OBJID_CLIENT && child == CHILDID_SELF) SeenWinEvents().emplace_back(event, hwnd);
}

// An out-of-context hook delivers its events through the message queue of the thread that set it,
// so nothing is recorded until this thread takes messages. Five rounds with short pauses give
// events still on their way time to arrive.
void PumpWinEvents() {
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
}

}  // namespace

// A progress bar to a screen reader: its role, its own text as its name, the
// share it shows filled as its value, read-only, grey when disabled; a new
// value, name or state is announced, a new theme is not.
TEST(ProgressBarAccess, AccessibleObjectAndItsWinEvents) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        // The hook takes a range of event numbers, from state change up to value change, and name
        // change lies between the two. The process id keeps out events from other programs.
        HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr,
                                             &RecordWinEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook, nullptr);
        const PropertyBag stored = BarOnWindow::Bag(L"TextStyle=3;Text=\"Waiting\";Value=20;Max=40");
        BarOnWindow b(200, 25, &stored);
        ASSERT_TRUE(b.created);
        const controls::testing::AccessibleReader a(b.bar.Host().Hwnd());
        ASSERT_EQ(a.Result(), S_OK);
        EXPECT_EQ(a.Role(), ROLE_SYSTEM_PROGRESSBAR);
        EXPECT_EQ(a.Name(), L"Waiting");
        EXPECT_EQ(a.Value(), L"50%");
        EXPECT_EQ(a.DefaultAction(), L"(none)");
        // Masks the three bits of interest, so one comparison proves that the bar is read-only and
        // neither unavailable nor focusable; other state bits may vary.
        EXPECT_EQ(a.State() & (STATE_SYSTEM_READONLY | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE),
                  STATE_SYSTEM_READONLY);

        const HWND hwnd = b.bar.Host().Hwnd();
        struct Step {
            const char* what;
            std::function<void()> change;
            DWORD event;
            bool announced;
        };
        // The steps run on one bar and build on each other: the value 30 of Max 40 and the text
        // set here are what the checks after the loop read as 75% and Installing. The theme step
        // looks for a value event because a repaint must not be announced as a new value.
        const Step steps[] = {
            {"value", [&] { b.bar.SetValue(30); }, EVENT_OBJECT_VALUECHANGE, true},
            {"theme", [&] { b.bar.SetTheme(5); }, EVENT_OBJECT_VALUECHANGE, false},
            {"text", [&] { b.bar.SetText(L"Installing"); }, EVENT_OBJECT_NAMECHANGE, true},
            {"enabled", [&] { b.bar.SetEnabled(false); }, EVENT_OBJECT_STATECHANGE, true},
        };
        for (const Step& s : steps) {
            // Drains events left over from creating the bar or from the step before, then forgets
            // them, so that what is counted afterwards was caused by this change.
            PumpWinEvents();
            SeenWinEvents().clear();
            s.change();
            PumpWinEvents();
            const bool seen =
                0 < std::count(SeenWinEvents().begin(), SeenWinEvents().end(), std::make_pair(s.event, hwnd));
            EXPECT_EQ(seen, s.announced) << s.what;
        }
        EXPECT_EQ(a.Value(), L"75%");
        EXPECT_EQ(a.Name(), L"Installing");
        EXPECT_NE(a.State() & STATE_SYSTEM_UNAVAILABLE, 0);
        // A bar showing its value or percentage has no name of its own.
        b.bar.SetTextStyle(kTextPercentage);
        // The reader reports a missing name as (none). The text Installing is still stored, but
        // with the percentage as caption it is not on screen and must not be given as the name.
        EXPECT_EQ(a.Name(), L"(none)");
        UnhookWinEvent(hook);
    }
    // The inner block has ended, so the bar and the accessibility reader are destroyed before OLE
    // is shut down.
    OleUninitialize();
}
