#include "ctlProgressBar.h"

#include <oleacc.h>

#include <cmath>
#include <cstdio>

using controls::FontSpec;
using controls::PropertyBag;

namespace progress_bar {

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

controls::FontSpec ctlProgressBar::AmbientFont() const { return Host().Ambient().font; }

void ctlProgressBar::OnInitProperties() {
    SetMax(100);
    SetMin(0);
    SetValue(50);
    SetRoundedValue(5);
    SetEnabled(true);
    SetTheme(kThemeGold);
    SetTextForeColor(0);
    SetText(kNewInstanceText);
    SetTextAlignment(5);
    SetTextEffect(kEffectShadow);
    SetTextEffectColor(0xFFFFFF);
    SetTextStyle(kTextOwn);
    SetOrientations(kHorizontal);
    SetTextFont(std::make_shared<FontSpec>(AmbientFont()));
}

// Read through the write operations, Max first and value after Min, so the
// range rules settle stored values that contradict each other.
void ctlProgressBar::OnReadProperties(const PropertyBag& bag) {
    SetMax(bag.ReadInt32(keys::kMax, 100));
    SetMin(bag.ReadInt32(keys::kMin, 0));
    SetValue(bag.ReadInt32(keys::kValue, 50));
    SetRoundedValue(bag.ReadInt32(keys::kRoundedValue, 5));
    SetEnabled(bag.ReadBool(keys::kEnabled, true));
    SetTheme(bag.ReadInt32(keys::kTheme, 1));
    SetTextStyle(bag.ReadInt32(keys::kTextStyle, 1));
    SetOrientations(bag.ReadInt32(keys::kOrientations, 1));
    SetText(bag.ReadText(keys::kText, Host().Ambient().displayName));
    SetTextEffectColor(bag.ReadInt32(keys::kTextEffectColor, 0xC8C8C8));
    SetTextEffect(bag.ReadInt32(keys::kTextEffect, 1));
    SetTextAlignment(bag.ReadInt32(keys::kTextAlignment, 5));
    SetTextFont(std::make_shared<FontSpec>(bag.ReadFont(keys::kTextFont, AmbientFont())));
    SetTextForeColor(bag.ReadInt32(keys::kTextForeColor, 0));
    SetPBSCustomeColor2(bag.ReadInt32(keys::kCustomColor2, 0));
    SetPBSCustomeColor1(bag.ReadInt32(keys::kCustomColor1, 0));
}

void ctlProgressBar::OnWriteProperties(PropertyBag& bag) {
    bag.WriteInt32(keys::kOrientations, orientations_, 1);
    bag.WriteInt32(keys::kMax, max_, 100);
    bag.WriteInt32(keys::kMin, min_, 0);
    bag.WriteInt32(keys::kValue, value_, 50);
    bag.WriteInt32(keys::kRoundedValue, roundedValue_, 5);
    bag.WriteBool(keys::kEnabled, enabled_, true);
    bag.WriteInt32(keys::kTheme, theme_, 1);
    bag.WriteInt32(keys::kTextStyle, textStyle_, 1);
    bag.WriteFont(keys::kTextFont, textFont_ ? *textFont_ : AmbientFont(), AmbientFont());
    bag.WriteInt32(keys::kTextForeColor, textForeColor_, 0);
    bag.WriteInt32(keys::kTextAlignment, textAlignment_, 5);
    bag.WriteText(keys::kText, text_, L"");
    bag.WriteInt32(keys::kTextEffectColor, textEffectColor_, 0xC8C8C8);
    bag.WriteInt32(keys::kTextEffect, textEffect_, 1);
    bag.WriteInt32(keys::kCustomColor2, customColor2_, 0);
    bag.WriteInt32(keys::kCustomColor1, customColor1_, 0);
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

}  // namespace progress_bar
