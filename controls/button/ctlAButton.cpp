// ctlAButton: properties, methods, the stored form and the lifecycle notices.
#include "ctlAButton.h"

#include <oleacc.h>

#include <cmath>
#include <limits>

namespace controls {

namespace {

// The host font before anything is applied: the Chinese sans-serif face.
FontSpec InitialHostFont() {
    FontSpec font;
    font.name = L"\u9ED1\u4F53";  // 黑体
    font.size = 9;
    font.charset = 134;  // GB2312
    return font;
}

uint32_t SystemColour(int index) { return static_cast<uint32_t>(GetSysColor(index)); }

// Colour values travel through the bag as 32-bit integers (system colours
// keep their high bit).
int32_t AsStored(uint32_t colour) { return static_cast<int32_t>(colour); }
uint32_t FromStored(int32_t stored) { return static_cast<uint32_t>(stored); }

}  // namespace

// --- Construction ---------------------------------------------------------------

ctlAButton::ctlAButton() : image(std::make_unique<imaging::cls32bppDIB>()) {}

ctlAButton::~ctlAButton() {
    Host().Destroy();
    ReleaseBackground();
}

// --- Properties -------------------------------------------------------------------

void ctlAButton::SetButtonType(int32_t newType) {
    buttonType_ = newType;
    if (newType == ThinFrame && !UserMode()) {
        FontSpec font = Host().Font();
        font.bold = true;
        font.weight = 0;
        SetHostFont(font);
    } else if (newType == Transparent && refreshAllowed) {
        CaptureBackground();
    }
    ResizeButton();
    Notice(button_keys::BTYPE);
}

void ctlAButton::SetCaption(std::wstring_view newCaption) {
    caption_ = newCaption;
    SetAccessKeys();
    CalcLayout();
    Redraw(kStateUp, true);
    Notice(button_keys::TX);
    ShowCaptionAsWindowText();
    Host().NotifyAccessibility(EVENT_OBJECT_NAMECHANGE);
}

void ctlAButton::SetEnabled(bool newEnabled) {
    enabled_ = newEnabled;
    Redraw(kStateUp, true);
    Host().SetEnabled(newEnabled);
    Notice(button_keys::ENAB);
}

FontSpec ctlAButton::Font() const { return Host().Font(); }

void ctlAButton::SetFont(const FontSpec& newFont) {
    SetHostFont(newFont);
    ApplyFontChange();
    Notice(button_keys::FONT);
}

bool ctlAButton::FontBold() const { return Host().Font().EffectiveWeight() >= FW_SEMIBOLD; }

void ctlAButton::SetFontBold(bool bold) {
    FontSpec font = Host().Font();
    font.bold = bold;
    font.weight = 0;  // the flag decides the weight from now on
    SetHostFont(font);
    ApplyFontChange();
}

bool ctlAButton::FontItalic() const { return Host().Font().italic; }

void ctlAButton::SetFontItalic(bool italic) {
    FontSpec font = Host().Font();
    font.italic = italic;
    SetHostFont(font);
    ApplyFontChange();
}

bool ctlAButton::FontUnderline() const { return Host().Font().underline; }

void ctlAButton::SetFontUnderline(bool underline) {
    FontSpec font = Host().Font();
    font.underline = underline;
    SetHostFont(font);
    ApplyFontChange();
}

int16_t ctlAButton::FontSize() const {
    // The host keeps fractional points; whole points round halves to even.
    return static_cast<int16_t>(std::nearbyint(Host().Font().size));
}

void ctlAButton::SetFontSize(int16_t size) {
    // A size the font cannot take is refused and the font keeps its size.
    if (IsStorableFontSize(size) && size > 0) {
        FontSpec font = Host().Font();
        font.size = size;
        SetHostFont(font);
    }
    ApplyFontChange();
}

std::wstring ctlAButton::FontName() const { return Host().Font().name; }

void ctlAButton::SetFontName(std::wstring_view name) {
    FontSpec font = Host().Font();
    font.name = name;
    SetHostFont(font);
    ApplyFontChange();
}

void ctlAButton::SetColorScheme(int32_t scheme) {
    colorScheme_ = scheme;
    RecalcColors();
    Redraw(kStateUp, true);
    Notice(button_keys::COLTYPE);
}

void ctlAButton::SetShowFocusRect(bool show) {
    showFocusRect_ = show;
    Redraw(lastState, true);
    Notice(button_keys::FOCUSR);
}

void ctlAButton::SetBackColor(uint32_t theCol) {
    backColor_ = theCol;
    // While the window is designed the over colour follows; at run time it
    // keeps its own value.
    if (!UserMode()) backOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(button_keys::BCOL);
}

void ctlAButton::SetBackOver(uint32_t theCol) {
    backOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(button_keys::BCOLO);
}

void ctlAButton::SetForeColor(uint32_t theCol) {
    foreColor_ = theCol;
    if (!UserMode()) foreOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(button_keys::FCOL);
}

void ctlAButton::SetForeOver(uint32_t theCol) {
    foreOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(button_keys::FCOLO);
}

void ctlAButton::SetMaskColor(uint32_t theCol) {
    maskColor_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(button_keys::MCOL);
}

int32_t ctlAButton::MousePointer() const { return Host().MousePointer(); }

void ctlAButton::SetMousePointer(int32_t newPointer) {
    if (newPointer >= std::numeric_limits<int16_t>::min() && newPointer <= std::numeric_limits<int16_t>::max()) {
        Host().SetMousePointer(static_cast<int16_t>(newPointer));
    }
    Notice(button_keys::MPTR);
}

void ctlAButton::SetMouseIcon(PictureRef newIcon) {
    // Only an icon or cursor can be a pointer; a bitmap is refused.
    if (!newIcon) {
        mouseIcon_ = nullptr;
        Host().SetMouseIcon(nullptr);
    } else if (newIcon->Icon()) {
        mouseIcon_ = std::move(newIcon);
        Host().SetMouseIcon(static_cast<HCURSOR>(mouseIcon_->Icon()));
    }
    Notice(button_keys::MICON);
}

void ctlAButton::SetHandPointer(bool newVal) {
    handPointer_ = newVal;
    if (newVal) {
        // The program's cursor 101; without it a copy of the system's hand
        // (the picture owns what it holds, and a shared cursor is not ours).
        HANDLE cursor = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kHandCursorResource), IMAGE_CURSOR, 0, 0,
                                   LR_DEFAULTSIZE);
        if (!cursor) {
            if (HCURSOR hand = LoadCursorW(nullptr, IDC_HAND)) cursor = CopyCursor(hand);
        }
        if (PictureRef picture = ButtonPicture::FromHandle(ButtonPicture::kTypeIcon, cursor)) {
            mouseIcon_ = std::move(picture);
            Host().SetMouseIcon(static_cast<HCURSOR>(mouseIcon_->Icon()));
        }
        Host().SetMousePointer(kPointerCustom);
    } else {
        mouseIcon_ = nullptr;
        Host().SetMouseIcon(nullptr);
        Host().SetMousePointer(kPointerArrow);
    }
    Notice(button_keys::HAND);
}

void ctlAButton::SetSoftBevel(bool soft) {
    softBevel_ = soft;
    RecalcColors();
    Redraw(lastState, true);
    Notice(button_keys::SOFT);
}

void ctlAButton::SetPictureNormal(PictureRef newPic) {
    pictureNormal_ = std::move(newPic);
    GetPictureSize();
    CalcLayout();
    Redraw(lastState, true);
    Notice(button_keys::PICN);
}

void ctlAButton::SetPictureOver(PictureRef newPic) {
    pictureOver_ = std::move(newPic);
    if (isOver) Redraw(lastState, true);
    Notice(button_keys::PICO);
}

void ctlAButton::SetPicturePosition(int32_t newPicPos) {
    picturePosition_ = newPicPos;
    Notice(button_keys::PICPOS);
    CalcLayout();
    Redraw(lastState, true);
}

void ctlAButton::SetUseMaskColor(bool use) {
    useMaskColor_ = use;
    if (pictureNormal_) Redraw(lastState, true);
    Notice(button_keys::UMCOL);
}

void ctlAButton::SetUseGreyscale(bool use) {
    useGreyscale_ = use;
    if (pictureNormal_) Redraw(lastState, true);
    Notice(button_keys::NGREY);
}

void ctlAButton::SetSpecialEffect(int32_t effect) {
    specialEffect_ = effect;
    Redraw(lastState, true);
    Notice(button_keys::FX);
}

void ctlAButton::SetCheckBoxBehaviour(bool behaviour) {
    checkBoxBehaviour_ = behaviour;
    Redraw(lastState, true);
    Notice(button_keys::CHECK);
}

void ctlAButton::Setvalue(bool newValue) {
    value_ = newValue;
    if (checkBoxBehaviour_) Redraw(kStateUp, true);
    Notice(button_keys::VALUE);
}

void ctlAButton::SetGradColor1(uint32_t mGRadColor) {
    gradColor1_ = mGRadColor;
    Redraw(lastState, true);
    Notice(button_keys::GCOLOR1);
}

void ctlAButton::SetGradColor2(uint32_t mGRadColor) {
    gradColor2_ = mGRadColor;
    Redraw(lastState, true);
    Notice(button_keys::GCOLOR2);
}

void ctlAButton::SetGradientDir(int32_t xGradDir) {
    gradientDir_ = xGradDir;
    Redraw(lastState, true);
    Notice(button_keys::GRADDIR);
}

std::vector<uint8_t> ctlAButton::Imagen() const {
    std::vector<uint8_t> bytes;
    if (!image || !image->SaveToStream(bytes)) bytes.clear();
    return bytes;
}

void ctlAButton::SetImagen(const std::vector<uint8_t>& mB) {
    if (image) image->LoadPicture_Stream(mB, 0, 0, 0, 0, false);
    Host().Refresh();
    CalcPicturePos();
    GetPictureSize();
    CalcLayout();
    Redraw(lastState, true);
    Notice(button_keys::PICPNG);
}

// --- Methods ------------------------------------------------------------------------

void ctlAButton::Refresh() {
    if (buttonType_ == Transparent) CaptureBackground();
    RecalcColors();
    CalcLayout();
    refreshAllowed = true;
    Redraw(lastState, true);
}

void ctlAButton::DisableRefresh() { refreshAllowed = false; }

// --- Helpers --------------------------------------------------------------------------

void ctlAButton::SetHostFont(const FontSpec& font) { Host().SetFont(font); }

void ctlAButton::ApplyFontChange() {
    CalcLayout();
    Redraw(kStateUp, true);
}

// --- Lifecycle --------------------------------------------------------------------------

void ctlAButton::OnCreated() {
    image = std::make_unique<imaging::cls32bppDIB>();
    refreshAllowed = true;
    SetHostFont(InitialHostFont());
}

void ctlAButton::OnInitProperties() {
    enabled_ = true;
    showFocusRect_ = true;
    useMaskColor_ = true;
    caption_ = Host().Ambient().displayName;
    SetHostFont(Host().Ambient().font);
    buttonType_ = Classic;
    colorScheme_ = SystemColors;
    RecalcColors();
    backColor_ = backOver_ = faceColor;
    foreColor_ = foreOver_ = textColor;
    maskColor_ = kDefaultMaskColor;
    CalcLayout();
    ShowCaptionAsWindowText();
}

void ctlAButton::OnReadProperties(const PropertyBag& bag) {
    namespace k = button_keys;
    buttonType_ = bag.ReadInt32(k::BTYPE, Classic);
    caption_ = bag.ReadText(k::TX, L"");
    enabled_ = bag.ReadBool(k::ENAB, true);
    SetHostFont(bag.ReadFont(k::FONT, Host().Font()));
    colorScheme_ = bag.ReadInt32(k::COLTYPE, SystemColors);
    showFocusRect_ = bag.ReadBool(k::FOCUSR, true);
    backColor_ = FromStored(bag.ReadInt32(k::BCOL, AsStored(SystemColour(COLOR_BTNFACE))));
    backOver_ = FromStored(bag.ReadInt32(k::BCOLO, AsStored(backColor_)));
    foreColor_ = FromStored(bag.ReadInt32(k::FCOL, AsStored(SystemColour(COLOR_BTNTEXT))));
    foreOver_ = FromStored(bag.ReadInt32(k::FCOLO, AsStored(foreColor_)));
    maskColor_ = FromStored(bag.ReadInt32(k::MCOL, AsStored(kDefaultMaskColor)));
    Host().SetMousePointer(bag.ReadInt16(k::MPTR, kPointerDefault));
    mouseIcon_ = ButtonPicture::FromBytes(bag.ReadPicture(k::MICON, {}));
    Host().SetMouseIcon(mouseIcon_ ? static_cast<HCURSOR>(mouseIcon_->Icon()) : nullptr);
    pictureNormal_ = ButtonPicture::FromBytes(bag.ReadPicture(k::PICN, {}));
    pictureOver_ = ButtonPicture::FromBytes(bag.ReadPicture(k::PICH, {}));
    useMaskColor_ = bag.ReadBool(k::UMCOL, true);
    softBevel_ = bag.ReadBool(k::SOFT, false);
    picturePosition_ = bag.ReadInt32(k::PICPOS, PictureLeft);
    useGreyscale_ = bag.ReadBool(k::NGREY, false);
    specialEffect_ = bag.ReadInt32(k::FX, EffectNone);
    // Through its setter, so the pointer is what HandPointer makes it,
    // whatever MPTR and MICON held.
    SetHandPointer(bag.ReadBool(k::HAND, false));
    checkBoxBehaviour_ = bag.ReadBool(k::CHECK, false);
    value_ = bag.ReadBool(k::VALUE, false);
    pathIcon = bag.ReadText(k::PATHICON, L"");
    gradColor1_ = FromStored(bag.ReadInt32(k::GCOLOR1, AsStored(SystemColour(COLOR_BTNFACE))));
    gradColor2_ = FromStored(bag.ReadInt32(k::GCOLOR2, AsStored(SystemColour(COLOR_BTNFACE))));
    gradientDir_ = bag.ReadInt32(k::GRADDIR, GradientNone);
    const ByteArray picture = bag.ReadBytes(k::PICPNG, {});
    if (image) image->LoadPicture_Stream(picture, 0, 0, 0, 0, false);

    Host().SetEnabled(enabled_);
    GetPictureSize();
    CalcLayout();
    SetAccessKeys();
    ShowCaptionAsWindowText();
}

void ctlAButton::OnWriteProperties(PropertyBag& bag) {
    namespace k = button_keys;
    const int32_t face = AsStored(SystemColour(COLOR_BTNFACE));
    bag.WriteInt32(k::BTYPE, buttonType_, Classic);
    bag.WriteText(k::TX, caption_, L"");
    bag.WriteBool(k::ENAB, enabled_, true);
    bag.WriteFont(k::FONT, Host().Font(), FontSpec{});  // always written: no font is nameless
    bag.WriteInt32(k::COLTYPE, colorScheme_, SystemColors);
    bag.WriteBool(k::FOCUSR, showFocusRect_, true);
    bag.WriteInt32(k::BCOL, AsStored(backColor_), face);
    bag.WriteInt32(k::BCOLO, AsStored(backOver_), AsStored(backColor_));
    bag.WriteInt32(k::FCOL, AsStored(foreColor_), AsStored(SystemColour(COLOR_BTNTEXT)));
    bag.WriteInt32(k::FCOLO, AsStored(foreOver_), AsStored(foreColor_));
    bag.WriteInt32(k::MCOL, AsStored(maskColor_), AsStored(kDefaultMaskColor));
    bag.WriteInt16(k::MPTR, Host().MousePointer(), kPointerDefault);
    bag.WritePicture(k::MICON, mouseIcon_ ? mouseIcon_->Data() : PictureData{}, {});
    if (pictureNormal_) bag.WritePicture(k::PICN, pictureNormal_->Data(), {});
    if (pictureOver_) bag.WritePicture(k::PICH, pictureOver_->Data(), {});
    bag.WriteBool(k::UMCOL, useMaskColor_, true);
    bag.WriteBool(k::SOFT, softBevel_, false);
    bag.WriteInt32(k::PICPOS, picturePosition_, PictureLeft);
    bag.WriteBool(k::NGREY, useGreyscale_, false);
    bag.WriteInt32(k::FX, specialEffect_, EffectNone);
    bag.WriteBool(k::HAND, handPointer_, false);
    bag.WriteBool(k::CHECK, checkBoxBehaviour_, false);
    bag.WriteBool(k::VALUE, value_, false);
    bag.WriteText(k::PATHICON, pathIcon, L"");
    bag.WriteBytes(k::PICPNG, Imagen(), {});
    bag.WriteInt32(k::GCOLOR1, AsStored(gradColor1_), face);
    bag.WriteInt32(k::GCOLOR2, AsStored(gradColor2_), face);
    bag.WriteInt32(k::GRADDIR, gradientDir_, GradientNone);
}

void ctlAButton::OnShow() {
    PrepareBackground();
    refreshAllowed = true;
    RecalcColors();
    Redraw(kStateUp, true);
}

void ctlAButton::OnHide() { refreshAllowed = false; }

void ctlAButton::OnResize() { ResizeButton(); }

void ctlAButton::OnAmbientChanged(std::wstring_view /*name*/) {
    RecalcColors();
    Redraw(lastState, true);
}

void ctlAButton::OnDestroy() {
    refreshAllowed = false;
    watchingPointer = false;
    ReleaseBackground();
}

}  // namespace controls
