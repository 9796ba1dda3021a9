/*
 * Makes child windows from a parsed form in one pass, then sends the frames to the bottom in a
 * second. For each control, TwipsOriginInWindow first settles the place, then the table of
 * standard kinds decides between MakeStandard and MakeHosted, and both pass their request through
 * the prepare hook before the window exists. What was made is kept in children_ with its place and
 * size still in twips; the names of the rest go to skipped_. The lookups and Relayout work from
 * children_ alone, so bindings, factories, identifiers and the hook count only if they are set
 * before Create.
 */
#include "StoredFormChildren.h"

#include "Units.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

namespace controls {

namespace {

// Stored settings of the standard controls that the builder understands.
enum LabelAlignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };
enum ComboStyle : int32_t { kComboDropDown = 0, kComboSimple = 1, kComboDropDownList = 2 };
enum ListViewView : int32_t { kViewIcon = 0, kViewSmallIcon = 1, kViewList = 2, kViewReport = 3 };

DWORD LabelStyle(const PropertyBag& bag) {
    // Without mnemonics an ampersand is a letter like any other.
    DWORD style = bag.ReadBool(L"UseMnemonic", true) ? 0 : SS_NOPREFIX;
    switch (bag.ReadInt32(L"Alignment", kAlignLeft)) {
        case kAlignRight: return style | SS_RIGHT;
        case kAlignCentre: return style | SS_CENTER;
        default: return style | SS_LEFT;
    }
}

// A drop-down list has no edit field, so it alone goes without CBS_AUTOHSCROLL. An unknown Style
// number is treated as the ordinary drop-down.
DWORD ComboStyleOf(const PropertyBag& bag) {
    switch (bag.ReadInt32(L"Style", kComboDropDown)) {
        case kComboSimple: return CBS_SIMPLE | CBS_AUTOHSCROLL;
        case kComboDropDownList: return CBS_DROPDOWNLIST;
        default: return CBS_DROPDOWN | CBS_AUTOHSCROLL;
    }
}

// The two flags are the reverse of their keys: the style bit is set when the key is false. With no
// keys stored the result is an icon view with single selection that hides its selection when focus
// leaves.
DWORD ListViewStyle(const PropertyBag& bag) {
    DWORD style = 0;
    switch (bag.ReadInt32(L"View", kViewIcon)) {
        case kViewSmallIcon: style = LVS_SMALLICON; break;
        case kViewList: style = LVS_LIST; break;
        case kViewReport: style = LVS_REPORT; break;
        default: style = LVS_ICON; break;
    }
    if (!bag.ReadBool(L"MultiSelect", false)) style |= LVS_SINGLESEL;
    if (!bag.ReadBool(L"HideSelection", true)) style |= LVS_SHOWSELALWAYS;
    return style;
}

// Fills the keyStyle slot of kinds without such keys, so that MakeStandard can call the pointer
// without a null check; Nothing does the same for afterCreate.
DWORD NoStyle(const PropertyBag&) { return 0; }

// Zero or a negative MaxLength leaves the edit control's own limit in place. EM_LIMITTEXT
// restrains typing, not text already there, so a longer stored Text stays whole.
void LimitText(HWND hwnd, const PropertyBag& bag) {
    const int32_t maxLength = bag.ReadInt32(L"MaxLength", 0);
    if (maxLength > 0) SendMessageW(hwnd, EM_LIMITTEXT, WPARAM(maxLength), 0);
}

// List-view extended styles are not window styles and can be set only by message once the window
// exists. The mask equals the value, so the other extended bits stay as they are.
void ListViewExtras(HWND hwnd, const PropertyBag& bag) {
    if (bag.ReadBool(L"FullRowSelect", false))
        SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void Nothing(HWND, const PropertyBag&) {}

// A combo box's stored height is that of the closed control; its window
// also holds the dropped-down list, which needs room for a few entries.
constexpr int kDropDownPixels = 120;

// One row describes how a stored type maps to a window class. Both function pointers are called
// unchecked and must never be null.
struct StandardKind {
    const wchar_t* storedType;
    const wchar_t* windowClass;
    DWORD style;  // besides WS_CHILD, WS_VISIBLE and what the stored keys choose
    DWORD exStyle;
    const wchar_t* textKey;  // the stored key of the window text
    DWORD (*keyStyle)(const PropertyBag&);
    void (*afterCreate)(HWND, const PropertyBag&);
    bool tabStop;
    bool behind;  // drawn behind the controls it holds
};

const StandardKind kStandardKinds[] = {
    {L"VB.Label", L"STATIC", 0, 0, L"Caption", LabelStyle, Nothing, false, false},
    {L"VB.Frame", L"BUTTON", BS_GROUPBOX, 0, L"Caption", NoStyle, Nothing, false, true},
    {L"VB.TextBox", L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, L"Text", NoStyle, LimitText, true, false},
    {L"VB.ComboBox", L"COMBOBOX", WS_VSCROLL, 0, L"Text", ComboStyleOf, Nothing, true, false},
    {L"VB.CommandButton", L"BUTTON", BS_PUSHBUTTON, 0, L"Caption", NoStyle, Nothing, true, false},
    {L"MSComctlLib.ListView", WC_LISTVIEWW, 0, WS_EX_CLIENTEDGE, L"Text", ListViewStyle, ListViewExtras, true, false},
};

const StandardKind* StandardKindOf(std::wstring_view storedType) {
    for (const StandardKind& kind : kStandardKinds)
        if (KeysEqual(kind.storedType, storedType)) return &kind;
    return nullptr;
}

// Offsets are summed in 64 bits but converted to pixels as int. Clamping holds an extreme sum at
// the end of the int range, where a plain cast could wrap it to the opposite side.
int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

std::optional<TwipsPoint> TwipsOriginInWindow(const StoredForm& form, const StoredControl& control) {
    // The 64-bit fields keep a long chain of large int32 positions from overflowing while they are
    // added up.
    TwipsPoint origin{control.left, control.top};
    // A chain longer than the form has controls has come back to one it passed.
    const StoredControl* at = &control;
    // Among n controls an honest chain climbs at most n - 1 containers, so a step count of n
    // proves a circle. A control that names itself as container is stopped here too.
    for (std::size_t steps = 0; !at->container.empty(); ++steps) {
        if (steps >= form.controls.size()) return std::nullopt;
        at = form.FindControl(at->container, at->containerIndex);
        if (!at) return std::nullopt;
        origin.left += at->left;
        origin.top += at->top;
    }
    return origin;
}

// Only the address is kept, so the control must outlive this builder's use of it. If a name and
// index are bound twice, MakeHosted takes the later binding.
void StoredFormChildren::Bind(std::wstring_view name, int32_t index, HostedControl& control) {
    bindings_.push_back(Binding{std::wstring(name), index, &control});
}

// When one type is registered twice, MakeHosted uses the first factory.
void StoredFormChildren::AddHostedType(std::wstring_view storedType, HostedFactory make) {
    factories_.push_back(Factory{std::wstring(storedType), std::move(make)});
}

int StoredFormChildren::IdOf(const StoredControl& stored) const {
    for (const StoredChildId& id : ids_)
        if (id.index == stored.index && KeysEqual(id.name, stored.name)) return id.id;
    return 0;
}

// The summed twips are converted once, so rounding does not build up from container to container.
// Position and size are rounded apart, and the right edge is the rounded left plus the rounded
// width. A combo box stored 300 twips high gets 20 + 120 = 140 pixels at 96 DPI.
RECT StoredFormChildren::PixelRectOf(const Child& child) const {
    const int x = TwipsToPixelsX(ClampToInt(child.origin.left));
    const int y = TwipsToPixelsY(ClampToInt(child.origin.top));
    const int height =
        TwipsToPixelsY(child.height) + (child.dropDownPixels ? ScaleFixedPixels(child.dropDownPixels) : 0);
    return RECT{x, y, x + TwipsToPixelsX(child.width), y + height};
}

int StoredFormChildren::Create(HWND window, const StoredForm& form) {
    // Made in the order of their tab index, so that Tab follows it.
    std::vector<const StoredControl*> order;
    order.reserve(form.controls.size());
    for (const StoredControl& c : form.controls) order.push_back(&c);
    // A control without a TabIndex counts as 0 and so comes before those numbered from 1. The sort
    // must be stable to keep the file's order among equals.
    std::stable_sort(order.begin(), order.end(), [](const StoredControl* a, const StoredControl* b) {
        return a->bag.ReadInt32(L"TabIndex", 0) < b->bag.ReadInt32(L"TabIndex", 0);
    });

    int made = 0;
    for (const StoredControl* stored : order) {
        Child child;
        child.name = stored->name;
        child.index = stored->index;
        child.width = stored->width;
        child.height = stored->height;
        const std::optional<TwipsPoint> origin = TwipsOriginInWindow(form, *stored);
        bool ok = origin.has_value();
        if (ok) {
            child.origin = *origin;
            // The standard table is asked first, so a binding or factory for a type listed there
            // is never consulted.
            ok = StandardKindOf(stored->type) ? MakeStandard(*stored, child, window)
                                              : MakeHosted(*stored, child, window);
        }
        // Leaving the loop body here also destroys the local child, and with it a control its
        // factory had already made.
        if (!ok) {
            skipped_.push_back(stored->QualifiedName());
            continue;
        }
        children_.push_back(std::move(child));
        ++made;
    }
    // A frame has no tab stop, so moving it down leaves the Tab order of the other controls as it
    // was made.
    for (const Child& child : children_)
        if (child.behind) SetWindowPos(child.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return made;
}

// Looks the kind up again without a null check: call it only for a type that StandardKindOf knows.
bool StoredFormChildren::MakeStandard(const StoredControl& stored, Child& child, HWND window) {
    const StandardKind& kind = *StandardKindOf(stored.type);
    const PropertyBag& bag = stored.bag;
    // A simple combo box shows its list all the time inside its stored height, so it gets no extra
    // room.
    if (kind.windowClass == std::wstring_view(L"COMBOBOX") && bag.ReadInt32(L"Style", kComboDropDown) != kComboSimple)
        child.dropDownPixels = kDropDownPixels;
    child.behind = kind.behind;

    StoredChildRequest request(stored);
    request.controlId = IdOf(stored);
    request.windowClass = kind.windowClass;
    request.style = WS_CHILD | kind.style | kind.keyStyle(bag);
    if (bag.ReadBool(L"Visible", true)) request.style |= WS_VISIBLE;
    if (!bag.ReadBool(L"Enabled", true)) request.style |= WS_DISABLED;
    if (kind.tabStop && bag.ReadBool(L"TabStop", true)) request.style |= WS_TABSTOP;
    request.exStyle = kind.exStyle;
    // The hook runs after the stored keys have been applied, so its changes win over them.
    if (prepare_) prepare_(request);

    const RECT r = PixelRectOf(child);
    const std::wstring text = bag.ReadText(kind.textKey, L"");
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    // For a child window the menu argument carries the control identifier.
    child.hwnd = CreateWindowExW(request.exStyle, request.windowClass, text.c_str(), request.style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(request.controlId)), instance, nullptr);
    if (!child.hwnd) return false;
    if (windowFont_) SendMessageW(child.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_), FALSE);
    kind.afterCreate(child.hwnd, bag);
    return true;
}

bool StoredFormChildren::MakeHosted(const StoredControl& stored, Child& child, HWND window) {
    HostedControl* control = nullptr;
    // A binding matches by name and index alone; the stored type is not compared.
    for (const Binding& b : bindings_)
        if (b.index == stored.index && KeysEqual(b.name, stored.name)) control = b.control;
    if (!control) {
        for (const Factory& f : factories_) {
            if (!KeysEqual(f.storedType, stored.type)) continue;
            child.owned = f.make();
            control = child.owned.get();
            break;
        }
    }
    if (!control) return false;  // a type this window does not know

    StoredChildRequest request(stored);
    request.controlId = IdOf(stored);
    request.hosted = control;
    request.args = CreateArgsFromStored(stored, window);
    request.args.bounds = PixelRectOf(child);  // the stored position is relative to the container
    request.args.ambient.font = ambientFont_;
    if (prepare_) prepare_(request);
    // Copied after the hook, so an identifier the hook sets in request.controlId reaches the host,
    // while one set in args.controlId is overwritten.
    request.args.controlId = request.controlId;
    if (!control->Host().Create(request.args)) return false;
    child.hosted = control;
    child.hwnd = control->Host().Hwnd();
    return true;
}

const StoredFormChildren::Child* StoredFormChildren::Find(std::wstring_view name, int32_t index) const {
    for (const Child& child : children_)
        if (child.index == index && KeysEqual(child.name, name)) return &child;
    return nullptr;
}

HWND StoredFormChildren::Hwnd(std::wstring_view name, int32_t index) const {
    const Child* child = Find(name, index);
    return child ? child->hwnd : nullptr;
}

// The result is nullptr both for a control that was not made and for a standard one.
HostedControl* StoredFormChildren::Hosted(std::wstring_view name, int32_t index) const {
    const Child* child = Find(name, index);
    return child ? child->hosted : nullptr;
}

// Call this after SetLayoutDpi, since the conversion uses the current layout DPI. Places are
// worked out from the stored twips and not from the present pixels, so repeated DPI changes add no
// rounding drift, but a child the window has moved itself goes back to its stored place.
void StoredFormChildren::Relayout(HFONT font) {
    for (const Child& child : children_) {
        if (child.hosted) {
            child.hosted->Host().DpiChanged();
        } else if (font) {
            SendMessageW(child.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        const RECT r = PixelRectOf(child);
        // SWP_NOZORDER keeps the frames behind their contents and the Tab order unchanged.
        SetWindowPos(child.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace controls
