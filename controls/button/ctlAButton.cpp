// ctlAButton: properties, methods, the stored form and the lifecycle notices.
#include "ctlAButton.h"

#include <oleacc.h>

#include <cmath>
#include <limits>
#include <span>

namespace controls::button {

namespace {

// The host font before anything is applied: the Chinese sans-serif face.
FontSpec InitialHostFont() {
    FontSpec font;
    font.name = L"\u9ED1\u4F53";  // 黑体
    font.size = 9;
    font.charset = 134;  // GB2312
    return font;
}

// GetSysColor gives the plain RGB value at the moment of the call, so the result has no high bit
// and does not follow a later change of the system colours.
uint32_t SystemColour(int index) { return static_cast<uint32_t>(GetSysColor(index)); }

// Colour values travel through the bag as 32-bit integers (system colours
// keep their high bit).
int32_t AsStored(uint32_t colour) { return static_cast<int32_t>(colour); }
// The casts keep all 32 bits in both directions: the system colour 0x8000000F travels as
// -2147483633 and comes back as 0x8000000F.
uint32_t FromStored(int32_t stored) { return static_cast<uint32_t>(stored); }

}  // namespace

// --- Construction ---------------------------------------------------------------

ctlAButton::ctlAButton() : image(std::make_unique<imaging::cls32bppDIB>()) {}

// The host goes first, while the members and overrides of this class still exist; a notice raised
// later, from the base class's destructor, would no longer reach them.
ctlAButton::~ctlAButton() {
    Host().Destroy();
    ReleaseBackground();
}

// --- Properties -------------------------------------------------------------------

void ctlAButton::SetButtonType(int32_t newType) {
    // The value is kept as given, without a range check, so code that reads buttonType_ has to
    // cope with numbers outside ButtonTypes.
    buttonType_ = newType;
    // Only at design time does this look make the font bold; the zero weight leaves the decision
    // to the flag. Choosing another look afterwards does not take the bold back.
    if (newType == ThinFrame && !UserMode()) {
        FontSpec font = Host().Font();
        font.bold = true;
        font.weight = 0;
        SetHostFont(font);
    } else if (newType == Transparent && refreshAllowed) {
        // Look 11 paints over a copy of what lies behind the button, so the copy is taken before
        // the repaint. While refreshing is off this is left to Refresh or OnShow.
        CaptureBackground();
    }
    // The window region depends on the look, so a new look takes the same path as a new size
    // instead of a plain Redraw.
    ResizeButton();
    Notice(keys::BTYPE);
}

void ctlAButton::SetCaption(std::wstring_view newCaption) {
    // Stored before anything else, because the helpers called below take no text and work from
    // caption_.
    caption_ = newCaption;
    SetAccessKeys();
    CalcLayout();
    Redraw(kStateUp, true);
    Notice(keys::TX);
    // The window text changes before the event is raised, so a listener that reads it on
    // EVENT_OBJECT_NAMECHANGE finds the new caption.
    ShowCaptionAsWindowText();
    Host().NotifyAccessibility(EVENT_OBJECT_NAMECHANGE);
}

void ctlAButton::SetEnabled(bool newEnabled) {
    enabled_ = newEnabled;
    // Forced, because Redraw skips a paint when state and caption are the same as last time, and
    // enabling changes neither.
    Redraw(kStateUp, true);
    Host().SetEnabled(newEnabled);
    Notice(keys::ENAB);
}

// The host holds the font and the button keeps no copy. The setters for a single attribute
// therefore fetch the whole FontSpec, change one member and hand it all back, which leaves the
// other attributes as they were.
FontSpec ctlAButton::Font() const { return Host().Font(); }

// Unlike the setters for single attributes below, this one also sends the FONT notice.
void ctlAButton::SetFont(const FontSpec& newFont) {
    SetHostFont(newFont);
    ApplyFontChange();
    Notice(keys::FONT);
}

// Bold is judged by weight, not by the flag alone: an effective weight of 600 or more reads as
// bold, 500 does not.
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

// In the default rounding mode 8.5 reads as 8 and 9.5 as 10. Writing back a size that was read
// here can thus lose a fraction the host still had.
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
    // This runs after a refused size too, and then lays out and repaints with the font unchanged.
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
    // Painting takes its colours from the roles, so they are remade before the forced repaint. The
    // colour setters below keep the same order.
    RecalcColors();
    Redraw(kStateUp, true);
    Notice(keys::COLTYPE);
}

void ctlAButton::SetShowFocusRect(bool show) {
    showFocusRect_ = show;
    // Repainting in lastState keeps a button that is held down drawn as down, whereas SetCaption
    // and SetEnabled go back to the up state.
    Redraw(lastState, true);
    Notice(keys::FOCUSR);
}

// At design time the order of calls matters: a BackOver set first is overwritten by a later
// BackColor, so BackOver has to be set last.
void ctlAButton::SetBackColor(uint32_t theCol) {
    backColor_ = theCol;
    // While the window is designed the over colour follows; at run time it
    // keeps its own value.
    if (!UserMode()) backOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(keys::BCOL);
}

void ctlAButton::SetBackOver(uint32_t theCol) {
    backOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(keys::BCOLO);
}

void ctlAButton::SetForeColor(uint32_t theCol) {
    foreColor_ = theCol;
    // The same rule as in SetBackColor: the over colour follows at design time only.
    if (!UserMode()) foreOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(keys::FCOL);
}

void ctlAButton::SetForeOver(uint32_t theCol) {
    foreOver_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(keys::FCOLO);
}

void ctlAButton::SetMaskColor(uint32_t theCol) {
    maskColor_ = theCol;
    RecalcColors();
    Redraw(lastState, true);
    Notice(keys::MCOL);
}

int32_t ctlAButton::MousePointer() const { return Host().MousePointer(); }

void ctlAButton::SetMousePointer(int32_t newPointer) {
    // The host takes a 16-bit kind. Without this check the cast would wrap, and 65537 would arrive
    // as 1.
    if (newPointer >= std::numeric_limits<int16_t>::min() && newPointer <= std::numeric_limits<int16_t>::max()) {
        Host().SetMousePointer(static_cast<int16_t>(newPointer));
    }
    // The notice goes out even when the value was refused and the host's pointer is unchanged.
    Notice(keys::MPTR);
}

void ctlAButton::SetMouseIcon(PictureRef newIcon) {
    // Only an icon or cursor can be a pointer; a bitmap is refused.
    if (!newIcon) {
        mouseIcon_ = nullptr;
        Host().SetMouseIcon(nullptr);
    } else if (newIcon->Icon()) {
        // The host is given only the handle; the picture that owns it stays in mouseIcon_. After
        // the move newIcon is empty, so the handle is read from the member.
        mouseIcon_ = std::move(newIcon);
        Host().SetMouseIcon(static_cast<HCURSOR>(mouseIcon_->Icon()));
    }
    Notice(keys::MICON);
}

void ctlAButton::SetHandPointer(bool newVal) {
    handPointer_ = newVal;
    if (newVal) {
        // The program's cursor 101; without it a copy of the system's hand
        // (the picture owns what it holds, and a shared cursor is not ours).
        HANDLE cursor = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kHandCursorResource), IMAGE_CURSOR, 0, 0,
                                   LR_DEFAULTSIZE);
        // Without LR_SHARED, LoadImageW returns a cursor of our own, which the picture may take
        // over. Null here leads to the system's hand.
        if (!cursor) {
            if (HCURSOR hand = LoadCursorW(nullptr, IDC_HAND)) cursor = CopyCursor(hand);
        }
        // If no picture can be made, the earlier mouse icon stays in place, while the pointer kind
        // below still becomes custom.
        if (PictureRef picture = ButtonPicture::FromHandle(ButtonPicture::kTypeIcon, cursor)) {
            mouseIcon_ = std::move(picture);
            Host().SetMouseIcon(static_cast<HCURSOR>(mouseIcon_->Icon()));
        }
        Host().SetMousePointer(kPointerCustom);
    } else {
        // Switching the hand off also drops an icon set through SetMouseIcon and a kind set
        // through SetMousePointer, so a caller who wants those sets them after HandPointer.
        mouseIcon_ = nullptr;
        Host().SetMouseIcon(nullptr);
        Host().SetMousePointer(kPointerArrow);
    }
    Notice(keys::HAND);
}

void ctlAButton::SetSoftBevel(bool soft) {
    softBevel_ = soft;
    RecalcColors();
    Redraw(lastState, true);
    Notice(keys::SOFT);
}

void ctlAButton::SetPictureNormal(PictureRef newPic) {
    pictureNormal_ = std::move(newPic);
    // The size is taken first, because CalcLayout goes on to place the picture and Redraw paints
    // from the places kept.
    GetPictureSize();
    CalcLayout();
    Redraw(lastState, true);
    Notice(keys::PICN);
}

void ctlAButton::SetPictureOver(PictureRef newPic) {
    pictureOver_ = std::move(newPic);
    // Without the pointer on the button the over picture is not on show, so storing it is enough.
    if (isOver) Redraw(lastState, true);
    Notice(keys::PICO);
}

void ctlAButton::SetPicturePosition(int32_t newPicPos) {
    picturePosition_ = newPicPos;
    // Here the notice precedes the layout, so whoever handles it at once finds the new position
    // value with the picture still in its old place.
    Notice(keys::PICPOS);
    CalcLayout();
    Redraw(lastState, true);
}

void ctlAButton::SetUseMaskColor(bool use) {
    useMaskColor_ = use;
    if (pictureNormal_) Redraw(lastState, true);
    Notice(keys::UMCOL);
}

void ctlAButton::SetUseGreyscale(bool use) {
    useGreyscale_ = use;
    if (pictureNormal_) Redraw(lastState, true);
    Notice(keys::NGREY);
}

void ctlAButton::SetSpecialEffect(int32_t effect) {
    specialEffect_ = effect;
    Redraw(lastState, true);
    Notice(keys::FX);
}

void ctlAButton::SetCheckBoxBehaviour(bool behaviour) {
    checkBoxBehaviour_ = behaviour;
    Redraw(lastState, true);
    Notice(keys::CHECK);
}

void ctlAButton::Setvalue(bool newValue) {
    value_ = newValue;
    // value_ is kept even while the check-box behaviour is off; it shows once SetCheckBoxBehaviour
    // turns that on, since that setter forces a repaint as well.
    if (checkBoxBehaviour_) Redraw(kStateUp, true);
    Notice(keys::VALUE);
}

void ctlAButton::SetGradColor1(uint32_t mGRadColor) {
    gradColor1_ = mGRadColor;
    Redraw(lastState, true);
    Notice(keys::GCOLOR1);
}

void ctlAButton::SetGradColor2(uint32_t mGRadColor) {
    gradColor2_ = mGRadColor;
    Redraw(lastState, true);
    Notice(keys::GCOLOR2);
}

void ctlAButton::SetGradientDir(int32_t xGradDir) {
    gradientDir_ = xGradDir;
    Redraw(lastState, true);
    Notice(keys::GRADDIR);
}

std::vector<uint8_t> ctlAButton::Imagen() const {
    std::vector<uint8_t> bytes;
    // Clearing after a failed save makes sure a partly written stream is not returned; callers see
    // an empty vector, as they do without a picture.
    if (!image || !image->SaveToStream(bytes)) bytes.clear();
    return bytes;
}

void ctlAButton::SetImagen(const std::vector<uint8_t>& mB) {
    if (image) image->LoadPicture_Stream(mB, 0, 0, 0, 0, false);
    Host().Refresh();
    CalcPicturePos();
    GetPictureSize();
    // This must follow GetPictureSize: it places the picture again, now by the size of the newly
    // loaded image.
    CalcLayout();
    Redraw(lastState, true);
    Notice(keys::PICPNG);
}

// --- Methods ------------------------------------------------------------------------

void ctlAButton::Refresh() {
    if (buttonType_ == Transparent) CaptureBackground();
    RecalcColors();
    CalcLayout();
    // Set before Redraw, which would otherwise not paint after DisableRefresh.
    refreshAllowed = true;
    Redraw(lastState, true);
}

// Holds back painting while a caller changes several properties. The setters still store values
// and redo the layout; Refresh then shows the result in one paint, and OnShow allows painting
// again too.
void ctlAButton::DisableRefresh() { refreshAllowed = false; }

// --- Helpers --------------------------------------------------------------------------

void ctlAButton::SetHostFont(const FontSpec& font) { Host().SetFont(font); }

void ctlAButton::ApplyFontChange() {
    CalcLayout();
    Redraw(kStateUp, true);
}

// --- Lifecycle --------------------------------------------------------------------------

void ctlAButton::OnCreated() {
    // A fresh object drops whatever was loaded before creation. The constructor makes one as well,
    // so `image` is usable before the host exists.
    image = std::make_unique<imaging::cls32bppDIB>();
    refreshAllowed = true;
    // If stored properties are read next and hold no FONT key, this font stays, because the FONT
    // row passes the host's current font as its default.
    SetHostFont(InitialHostFont());
}

void ctlAButton::OnInitProperties() {
    // The fields are set directly instead of through the setters, which would send a change notice
    // and repaint for each of them.
    enabled_ = true;
    showFocusRect_ = true;
    useMaskColor_ = true;
    caption_ = Host().Ambient().displayName;
    SetHostFont(Host().Ambient().font);
    buttonType_ = Classic;
    colorScheme_ = SystemColors;
    RecalcColors();
    // RecalcColors has to run before this: in a new object the roles are all zero, which would
    // make face and text both black.
    backColor_ = backOver_ = colours.faceColor;
    foreColor_ = foreOver_ = colours.textColor;
    maskColor_ = kDefaultMaskColor;
    CalcLayout();
    ShowCaptionAsWindowText();
}

// --- The stored form ----------------------------------------------------------------

// Every stored key once, in the order a stored form holds them: how it is
// read and written and the default a reader gets for a missing key (and a
// writer leaves out). Reading takes the same order, except that the picture
// bytes come last. Most keys are read straight into their fields; "HAND"
// goes through its setter, so the pointer is what HandPointer makes it,
// whatever "MPTR" and "MICON" held.
struct StoredKeyRow {
    const wchar_t* key;
    // Plain function pointers let the table be constexpr, but the lambdas behind them cannot
    // capture anything. That is why the key is handed in again on each call.
    void (*read)(ctlAButton& b, const PropertyBag& bag, const wchar_t* key);
    void (*write)(const ctlAButton& b, PropertyBag& bag, const wchar_t* key);
    bool readLast = false;
};

// Builds the rows from pointers to members. The class is a friend of ctlAButton, so its lambdas
// can reach the private fields without going through setters.
struct ButtonStoredForm {
    using Row = StoredKeyRow;
    using B = ctlAButton;

    // Field and default are template arguments, so reading and writing share one default: a value
    // left out because it equals the default reads back as that same value.
    template <int32_t B::*Field, int32_t Default>
    static constexpr Row Whole(const wchar_t* key) {
        return {key, [](B& b, const PropertyBag& bag, const wchar_t* k) { b.*Field = bag.ReadInt32(k, Default); },
                [](const B& b, PropertyBag& bag, const wchar_t* k) { bag.WriteInt32(k, b.*Field, Default); }};
    }
    template <bool B::*Field, bool Default>
    static constexpr Row Flag(const wchar_t* key) {
        return {key, [](B& b, const PropertyBag& bag, const wchar_t* k) { b.*Field = bag.ReadBool(k, Default); },
                [](const B& b, PropertyBag& bag, const wchar_t* k) { bag.WriteBool(k, b.*Field, Default); }};
    }
    template <std::wstring B::*Field>
    static constexpr Row Words(const wchar_t* key) {
        return {key, [](B& b, const PropertyBag& bag, const wchar_t* k) { b.*Field = bag.ReadText(k, L""); },
                [](const B& b, PropertyBag& bag, const wchar_t* k) { bag.WriteText(k, b.*Field, L""); }};
    }
    // A colour whose default depends on the system or on a colour before it.
    template <uint32_t B::*Field, uint32_t (*Default)(const B&)>
    static constexpr Row Colour(const wchar_t* key) {
        // The default is a function called on each read or write, not a constant. With BCOL stored
        // as 255 and BCOLO missing, BackColor is read first and BackOver then defaults to 255.
        return {key,
                [](B& b, const PropertyBag& bag, const wchar_t* k) {
                    b.*Field = FromStored(bag.ReadInt32(k, AsStored(Default(b))));
                },
                [](const B& b, PropertyBag& bag, const wchar_t* k) {
                    // A colour equal to its default is left out. A BackColor that matches today's
                    // button face is thus not stored, and on a system with other colours it reads
                    // back as the face colour there.
                    bag.WriteInt32(k, AsStored(b.*Field), AsStored(Default(b)));
                }};
    }
    // A picture, written only when there is one.
    template <PictureRef B::*Field>
    static constexpr Row Picture(const wchar_t* key) {
        return {key,
                [](B& b, const PropertyBag& bag, const wchar_t* k) {
                    b.*Field = ButtonPicture::FromBytes(bag.ReadPicture(k, {}));
                },
                [](const B& b, PropertyBag& bag, const wchar_t* k) {
                    if (b.*Field) bag.WritePicture(k, (b.*Field)->Data(), {});
                }};
    }

    static uint32_t ButtonFace(const B&) { return SystemColour(COLOR_BTNFACE); }
    static uint32_t ButtonText(const B&) { return SystemColour(COLOR_BTNTEXT); }
    static uint32_t MaskGrey(const B&) { return kDefaultMaskColor; }
    // Relies on BCOL being read before BCOLO; in the other order a missing BCOLO would take the
    // BackColor held before reading. ForeColorHeld needs FCOL before FCOLO in the same way.
    static uint32_t BackColorHeld(const B& b) { return b.backColor_; }
    static uint32_t ForeColorHeld(const B& b) { return b.foreColor_; }

    static std::span<const Row> Rows();
};

// The rows have static storage, so the returned span stays valid for the whole run of the program.
std::span<const StoredKeyRow> ButtonStoredForm::Rows() {
    static constexpr Row kFont{
        keys::FONT,
        [](B& b, const PropertyBag& bag, const wchar_t* k) { b.SetHostFont(bag.ReadFont(k, b.Host().Font())); },
        // Always written: no font is nameless.
        [](const B& b, PropertyBag& bag, const wchar_t* k) { bag.WriteFont(k, b.Host().Font(), FontSpec{}); }};
    static constexpr Row kMousePointer{keys::MPTR,
                                       [](B& b, const PropertyBag& bag, const wchar_t* k) {
                                           b.Host().SetMousePointer(bag.ReadInt16(k, kPointerDefault));
                                       },
                                       [](const B& b, PropertyBag& bag, const wchar_t* k) {
                                           bag.WriteInt16(k, b.Host().MousePointer(), kPointerDefault);
                                       }};
    static constexpr Row kMouseIcon{
        keys::MICON,
        [](B& b, const PropertyBag& bag, const wchar_t* k) {
            b.mouseIcon_ = ButtonPicture::FromBytes(bag.ReadPicture(k, {}));
            // Null is passed on as well, so reading a form without an icon clears a cursor the
            // host had before.
            b.Host().SetMouseIcon(b.mouseIcon_ ? static_cast<HCURSOR>(b.mouseIcon_->Icon()) : nullptr);
        },
        [](const B& b, PropertyBag& bag, const wchar_t* k) {
            bag.WritePicture(k, b.mouseIcon_ ? b.mouseIcon_->Data() : PictureData{}, {});
        }};
    // This row must stay behind those for MPTR and MICON, since its setter replaces what they set.
    // A missing HAND reads as false, which drops the icon and selects the arrow.
    static constexpr Row kHandPointer{
        keys::HAND, [](B& b, const PropertyBag& bag, const wchar_t* k) { b.SetHandPointer(bag.ReadBool(k, false)); },
        [](const B& b, PropertyBag& bag, const wchar_t* k) { bag.WriteBool(k, b.handPointer_, false); }};
    // The trailing true is readLast. On writing, Imagen gives no bytes without a picture, which
    // equals the default and leaves the key out.
    static constexpr Row kImage{
        keys::PICPNG,
        [](B& b, const PropertyBag& bag, const wchar_t* k) {
            const ByteArray picture = bag.ReadBytes(k, {});
            if (b.image) b.image->LoadPicture_Stream(picture, 0, 0, 0, 0, false);
        },
        [](const B& b, PropertyBag& bag, const wchar_t* k) { bag.WriteBytes(k, b.Imagen(), {}); }, true};

    // The order here is the stored order and also carries the dependencies between rows: BCOL
    // before BCOLO, FCOL before FCOLO, and MPTR and MICON before HAND. A new stored property needs
    // a row here, placed after whatever its default depends on.
    static constexpr Row kRows[] = {
        Whole<&B::buttonType_, Classic>(keys::BTYPE),
        Words<&B::caption_>(keys::TX),
        Flag<&B::enabled_, true>(keys::ENAB),
        kFont,
        Whole<&B::colorScheme_, SystemColors>(keys::COLTYPE),
        Flag<&B::showFocusRect_, true>(keys::FOCUSR),
        Colour<&B::backColor_, ButtonFace>(keys::BCOL),
        Colour<&B::backOver_, BackColorHeld>(keys::BCOLO),
        Colour<&B::foreColor_, ButtonText>(keys::FCOL),
        Colour<&B::foreOver_, ForeColorHeld>(keys::FCOLO),
        Colour<&B::maskColor_, MaskGrey>(keys::MCOL),
        kMousePointer,
        kMouseIcon,
        Picture<&B::pictureNormal_>(keys::PICN),
        Picture<&B::pictureOver_>(keys::PICH),
        Flag<&B::useMaskColor_, true>(keys::UMCOL),
        Flag<&B::softBevel_, false>(keys::SOFT),
        Whole<&B::picturePosition_, PictureLeft>(keys::PICPOS),
        Flag<&B::useGreyscale_, false>(keys::NGREY),
        Whole<&B::specialEffect_, EffectNone>(keys::FX),
        kHandPointer,
        Flag<&B::checkBoxBehaviour_, false>(keys::CHECK),
        Flag<&B::value_, false>(keys::VALUE),
        Words<&B::pathIcon>(keys::PATHICON),
        kImage,
        Colour<&B::gradColor1_, ButtonFace>(keys::GCOLOR1),
        Colour<&B::gradColor2_, ButtonFace>(keys::GCOLOR2),
        Whole<&B::gradientDir_, GradientNone>(keys::GRADDIR),
    };
    return kRows;
}

void ctlAButton::OnReadProperties(const PropertyBag& bag) {
    // Two passes over the same table: first the ordinary rows, then those marked readLast.
    // GCOLOR1, GCOLOR2 and GRADDIR stand after PICPNG but are therefore read before it.
    for (const bool last : {false, true}) {
        for (const StoredKeyRow& row : ButtonStoredForm::Rows()) {
            if (row.readLast == last) row.read(*this, bag, row.key);
        }
    }
    // Most rows fill fields without the side effects of the setters, so these are made up for
    // here, once, with the picture size ahead of the layout. The colour roles and the first paint
    // are left to OnShow.
    Host().SetEnabled(enabled_);
    GetPictureSize();
    CalcLayout();
    SetAccessKeys();
    ShowCaptionAsWindowText();
}

void ctlAButton::OnWriteProperties(PropertyBag& bag) {
    for (const StoredKeyRow& row : ButtonStoredForm::Rows()) row.write(*this, bag, row.key);
}

void ctlAButton::OnShow() {
    PrepareBackground();
    // Set before the Redraw below. OnHide clears it, so changes made to a hidden button are only
    // stored, and this forced paint brings the picture up to date.
    refreshAllowed = true;
    RecalcColors();
    Redraw(kStateUp, true);
}

void ctlAButton::OnHide() { refreshAllowed = false; }

void ctlAButton::OnResize() { ResizeButton(); }

void ctlAButton::OnAmbientChanged(std::wstring_view /*name*/) {
    // The name is not looked at: whichever ambient property changed, the roles are remade, since a
    // scheme can take its colours from the container.
    RecalcColors();
    Redraw(lastState, true);
}

void ctlAButton::OnDestroy() {
    refreshAllowed = false;
    // The system's watch for the pointer leaving ends with the window, so a window created later
    // has to ask for it afresh.
    watchingPointer = false;
    ReleaseBackground();
}

}  // namespace controls::button
