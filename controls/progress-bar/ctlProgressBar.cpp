#include "ctlProgressBar.h"

#include <oleacc.h>

#include <cmath>
#include <cstdio>
#include <iterator>

using controls::FontSpec;
using controls::PropertyBag;

namespace controls::progress_bar {

// --- Caption text ----------------------------------------------------------

std::wstring PercentageCaption(double percentage, std::wstring_view decimalSeparator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", percentage);
    std::wstring out;
    for (const char* p = buffer; *p; ++p) {
        if (*p == '.')
            out += decimalSeparator;
        else
            out.push_back(static_cast<wchar_t>(*p));
    }
    return out + L"%";
}

std::wstring SystemDecimalSeparator() {
    wchar_t separator[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 1) return separator;
    return L".";
}

// --- Life ------------------------------------------------------------------

ctlProgressBar::ctlProgressBar() = default;

ctlProgressBar::~ctlProgressBar() { Host().Destroy(); }

// --- Stored properties -------------------------------------------------------------

namespace {

// One stored property: its key, the default a reader gets for a missing key
// (and a writer leaves out), what a new instance starts with, and how the
// bar's own write operation and getter reach it. The table lists them in the
// order a stored form holds them; restoring and setting up a new instance go
// through the same rows in their own order (`readStep`, `newStep`): Max before
// Min before value, so that the range rules settle values that contradict
// each other.
struct StoredProperty {
    const wchar_t* key;
    int readStep;
    int newStep;  // 0: a new instance leaves the property as it is
    void (*read)(ctlProgressBar& bar, const PropertyBag& bag, const StoredProperty& row);
    void (*write)(const ctlProgressBar& bar, PropertyBag& bag, const StoredProperty& row);
    void (*setUp)(ctlProgressBar& bar, const StoredProperty& row);  // a new instance
    int32_t storedDefault = 0;                                      // whole-number and boolean rows
    int32_t newValue = 0;
};

// Colours the bar starts with or falls back to.
constexpr int32_t kBlack = win::Rgb(0, 0, 0);
constexpr int32_t kWhite = win::Rgb(255, 255, 255);
constexpr int32_t kLightGrey = win::Rgb(200, 200, 200);

FontSpec AmbientFontOf(const ctlProgressBar& bar) { return bar.Host().Ambient().font; }

template <auto Get, auto Set>
constexpr StoredProperty Whole(const wchar_t* key, int32_t storedDefault, int readStep, int newStep = 0,
                               int32_t newValue = 0) {
    return {key,
            readStep,
            newStep,
            [](ctlProgressBar& bar, const PropertyBag& bag, const StoredProperty& row) {
                (bar.*Set)(bag.ReadInt32(row.key, row.storedDefault));
            },
            [](const ctlProgressBar& bar, PropertyBag& bag, const StoredProperty& row) {
                bag.WriteInt32(row.key, (bar.*Get)(), row.storedDefault);
            },
            [](ctlProgressBar& bar, const StoredProperty& row) { (bar.*Set)(row.newValue); },
            storedDefault,
            newValue};
}

constexpr StoredProperty kEnabledRow{
    keys::kEnabled,
    5,
    5,
    [](ctlProgressBar& bar, const PropertyBag& bag, const StoredProperty& row) {
        bar.SetEnabled(bag.ReadBool(row.key, row.storedDefault != 0));
    },
    [](const ctlProgressBar& bar, PropertyBag& bag, const StoredProperty& row) {
        bag.WriteBool(row.key, bar.Enabled(), row.storedDefault != 0);
    },
    [](ctlProgressBar& bar, const StoredProperty& row) { bar.SetEnabled(row.newValue != 0); },
    true,
    true};

// Written only when it is not empty; a missing text reads as the bar's name on
// its window, and a new instance gets its own caption.
constexpr StoredProperty kTextRow{keys::kText,
                                  9,
                                  8,
                                  [](ctlProgressBar& bar, const PropertyBag& bag, const StoredProperty& row) {
                                      bar.SetText(bag.ReadText(row.key, bar.Host().Ambient().displayName));
                                  },
                                  [](const ctlProgressBar& bar, PropertyBag& bag, const StoredProperty& row) {
                                      bag.WriteText(row.key, bar.Text(), L"");
                                  },
                                  [](ctlProgressBar& bar, const StoredProperty&) { bar.SetText(kNewInstanceText); }};

// The container's ambient font is the default and a new instance's font.
constexpr StoredProperty kTextFontRow{
    keys::kTextFont,
    13,
    14,
    [](ctlProgressBar& bar, const PropertyBag& bag, const StoredProperty& row) {
        bar.SetTextFont(std::make_shared<FontSpec>(bag.ReadFont(row.key, AmbientFontOf(bar))));
    },
    [](const ctlProgressBar& bar, PropertyBag& bag, const StoredProperty& row) {
        const FontSpec ambient = AmbientFontOf(bar);
        bag.WriteFont(row.key, bar.TextFont() ? *bar.TextFont() : ambient, ambient);
    },
    [](ctlProgressBar& bar, const StoredProperty&) {
        bar.SetTextFont(std::make_shared<FontSpec>(AmbientFontOf(bar)));
    }};

using B = ctlProgressBar;
constexpr StoredProperty kStoredProperties[] = {
    // key, stored default, read step, new-instance step and value
    Whole<&B::Orientations, &B::SetOrientations>(keys::kOrientations, kHorizontal, 8, 13, kHorizontal),
    Whole<&B::Max, &B::SetMax>(keys::kMax, 100, 1, 1, 100),
    Whole<&B::Min, &B::SetMin>(keys::kMin, 0, 2, 2, 0),
    Whole<&B::value, &B::SetValue>(keys::kValue, 50, 3, 3, 50),
    Whole<&B::RoundedValue, &B::SetRoundedValue>(keys::kRoundedValue, 5, 4, 4, 5),
    kEnabledRow,
    Whole<&B::Theme, &B::SetTheme>(keys::kTheme, kThemeGold, 6, 6, kThemeGold),
    Whole<&B::TextStyle, &B::SetTextStyle>(keys::kTextStyle, kTextValue, 7, 12, kTextOwn),
    kTextFontRow,
    Whole<&B::TextForeColor, &B::SetTextForeColor>(keys::kTextForeColor, kBlack, 14, 7, kBlack),
    Whole<&B::TextAlignment, &B::SetTextAlignment>(keys::kTextAlignment, kAlignCentreMiddle, 12, 9, kAlignCentreMiddle),
    kTextRow,
    Whole<&B::TextEffectColor, &B::SetTextEffectColor>(keys::kTextEffectColor, kLightGrey, 10, 11, kWhite),
    Whole<&B::TextEffect, &B::SetTextEffect>(keys::kTextEffect, kEffectPlain, 11, 10, kEffectShadow),
    Whole<&B::PBSCustomeColor2, &B::SetPBSCustomeColor2>(keys::kCustomColor2, kBlack, 15),
    Whole<&B::PBSCustomeColor1, &B::SetPBSCustomeColor1>(keys::kCustomColor1, kBlack, 16),
};

// Calls `step` for each row in the order `stepOf` gives (1, 2, ...; rows
// without a step are left out).
template <typename Step>
void InOrder(int StoredProperty::*stepOf, Step step) {
    for (int at = 1; at <= static_cast<int>(std::size(kStoredProperties)); ++at) {
        for (const StoredProperty& row : kStoredProperties) {
            if (row.*stepOf == at) step(row);
        }
    }
}

}  // namespace

void ctlProgressBar::OnInitProperties() {
    InOrder(&StoredProperty::newStep, [this](const StoredProperty& row) { row.setUp(*this, row); });
}

void ctlProgressBar::OnReadProperties(const PropertyBag& bag) {
    InOrder(&StoredProperty::readStep, [&](const StoredProperty& row) { row.read(*this, bag, row); });
}

void ctlProgressBar::OnWriteProperties(PropertyBag& bag) {
    for (const StoredProperty& row : kStoredProperties) row.write(*this, bag, row);
}

void ctlProgressBar::OnResize() { PaintBar(); }

void ctlProgressBar::Changed(const wchar_t* key) {
    Host().PropertyChanged(key);
    PaintBar();
    Announce();
}

// --- To assistive technology ---------------------------------------------------

bool ctlProgressBar::DescribeAccessible(controls::AccessibleDescription& out) const {
    out.role = ROLE_SYSTEM_PROGRESSBAR;
    if (textStyle_ == kTextOwn) out.name = text_;
    // The share of the bar that is filled, as it is drawn: value / Max.
    const double percentage = max_ > 0 ? 100.0 * value_ / max_ : 0.0;
    out.value = std::to_wstring(static_cast<int64_t>(std::nearbyint(percentage))) + L"%";
    out.state = STATE_SYSTEM_READONLY;
    if (!enabled_) out.state |= STATE_SYSTEM_UNAVAILABLE;
    return true;
}

void ctlProgressBar::Announce() {
    controls::AccessibleDescription now;
    DescribeAccessible(now);
    controls::ControlHost& host = Host();
    if (now.name != announced_.name) host.NotifyAccessibility(EVENT_OBJECT_NAMECHANGE);
    if (now.value != announced_.value) host.NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
    if (now.state != announced_.state) host.NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
    announced_ = std::move(now);
}

// --- Property writes ---------------------------------------------------------

void ctlProgressBar::SetValue(int32_t value) {
    if (value > max_) value = max_;
    if (value < min_) value = min_;
    value_ = value;
    Changed(keys::kValue);
}

void ctlProgressBar::SetMax(int32_t max) {
    if (max <= 0) max = 1;
    if (max <= min_) max = min_ + 1;  // min_ < max_ <= INT32_MAX, so no overflow
    max_ = max;
    Changed(keys::kMax);
    if (value_ > max_) SetValue(max_);
}

void ctlProgressBar::SetMin(int32_t min) {
    if (min >= max_) min = max_ - 1;
    if (min < 0) min = 0;
    min_ = min;
    Changed(keys::kMin);
    if (value_ < min_) SetValue(min_);
}

void ctlProgressBar::SetRoundedValue(int32_t pixels) {
    roundedValue_ = pixels;
    Changed(keys::kRoundedValue);
}
void ctlProgressBar::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Changed(keys::kEnabled);
}
void ctlProgressBar::SetTheme(int32_t theme) {
    theme_ = theme;
    Changed(keys::kTheme);
}
void ctlProgressBar::SetTextStyle(int32_t style) {
    textStyle_ = style;
    Changed(keys::kTextStyle);
}
void ctlProgressBar::SetOrientations(int32_t orientation) {
    orientations_ = orientation;
    Changed(keys::kOrientations);
}
void ctlProgressBar::SetTextAlignment(int32_t alignment) {
    textAlignment_ = alignment;
    Changed(keys::kTextAlignment);
}
void ctlProgressBar::SetText(std::wstring_view text) {
    text_ = std::wstring(text);
    Changed(keys::kText);
}
void ctlProgressBar::SetTextEffectColor(int32_t colour) {
    textEffectColor_ = colour;
    Changed(keys::kTextEffectColor);
}
void ctlProgressBar::SetTextEffect(int32_t effect) {
    textEffect_ = effect;
    Changed(keys::kTextEffect);
}
void ctlProgressBar::SetTextForeColor(int32_t colour) {
    textForeColor_ = colour;
    Changed(keys::kTextForeColor);
}
void ctlProgressBar::SetPBSCustomeColor1(int32_t colour) {
    customColor1_ = colour;
    Changed(keys::kCustomColor1);
}
void ctlProgressBar::SetPBSCustomeColor2(int32_t colour) {
    customColor2_ = colour;
    Changed(keys::kCustomColor2);
}

void ctlProgressBar::SetTextFont(std::shared_ptr<FontSpec> font) {
    if (!font) return;  // nothing to refer to: the write is skipped
    textFont_ = std::move(font);
    Host().SetFont(*textFont_);
    Changed(keys::kTextFont);
}

}  // namespace controls::progress_bar
