// StoredFormChildren: makes the child windows of a window from its stored
// form, and lays them out again when the window's DPI changes.
//
// Each stored control becomes a child window of the window, placed at its
// twips relative to its container, summed up the chain of containers (a
// control in a frame in a frame), converted at the layout DPI (Units.h).
// The controls are made in the order of their "TabIndex" keys (the file's
// order among equal ones), so that Tab follows it; frames are then put behind
// the controls they hold.
//
// Two kinds of controls are made:
//   - standard Win32 controls for the stored types the builder knows
//     (VB.Label, VB.Frame, VB.TextBox, VB.ComboBox, VB.CommandButton,
//     MSComctlLib.ListView), from their stored keys;
//   - our own hosted controls (ctlProgressBar, ctlAButton, ...) through their
//     control host: either the window's own instance, bound to the control's
//     name, or one the builder makes (and owns) with a factory registered for
//     the stored type.
// A stored control of another type, or one whose chain of containers names a
// control the form does not hold or runs in a circle, is not made: it is
// listed in Skipped(). The form is outside input; nothing in it can make the
// builder hang or fail.
//
// Typical window code:
//
//     children_.SetWindowFont(font);                 // standard controls
//     children_.SetAmbientFont(fontSpec);            // hosted controls
//     children_.SetControlIds(kIds);                 // child-window identifiers by name
//     children_.Bind(L"cmdCancel", -1, cmdCancel_);  // the window's own hosted control
//     children_.Create(hwnd(), stored_);
//     txtSearch_ = children_.Hwnd(L"txtSearch");
//     ...
//     // on WM_DPICHANGED, after SetLayoutDpi and with the font made anew:
//     children_.Relayout(font);
#pragma once

#include "ControlHost.h"
#include "StoredForm.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

// A control's position in the window's client area, in twips: its own
// position plus that of each container up the chain. nullopt when a container
// named on the way is not in the form, or the chain comes back to itself.
struct TwipsPoint {
    int64_t left = 0;
    int64_t top = 0;
};
std::optional<TwipsPoint> TwipsOriginInWindow(const StoredForm& form, const StoredControl& control);

// The child-window identifier a stored control gets, by name and index
// (-1: a control without index).
struct StoredChildId {
    const wchar_t* name;
    int32_t index;
    int id;
};

// What the builder is about to make for one stored control. The window's
// prepare hook may change it (styles, create arguments) before it is made.
struct StoredChildRequest {
    explicit StoredChildRequest(const StoredControl& control) : stored(control) {}

    const StoredControl& stored;
    int controlId = 0;
    // A standard control: its window class and styles.
    const wchar_t* windowClass = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    // A hosted control (hosted != nullptr): the arguments of its Create.
    HostedControl* hosted = nullptr;
    HostCreateArgs args;
};

class StoredFormChildren {
public:
    using HostedFactory = std::function<std::unique_ptr<HostedControl>()>;
    using PrepareHook = std::function<void(StoredChildRequest&)>;

    StoredFormChildren() = default;
    StoredFormChildren(const StoredFormChildren&) = delete;
    StoredFormChildren& operator=(const StoredFormChildren&) = delete;

    // --- Before Create.
    // The font the standard controls are given (not owned; may be nullptr).
    void SetWindowFont(HFONT font) { windowFont_ = font; }
    // The ambient font of the hosted controls: the window's font.
    void SetAmbientFont(const FontSpec& font) { ambientFont_ = font; }
    // Identifiers of the child windows; a control not listed gets 0.
    void SetControlIds(std::span<const StoredChildId> ids) { ids_.assign(ids.begin(), ids.end()); }
    // The window's own instance for the stored control of that name and index.
    void Bind(std::wstring_view name, int32_t index, HostedControl& control);
    // Stored controls of `storedType` without a bound instance are made with `make`.
    void AddHostedType(std::wstring_view storedType, HostedFactory make);
    void SetPrepareHook(PrepareHook prepare) { prepare_ = std::move(prepare); }

    // Makes the children of `window` from `form`. Returns the number made.
    // Done once per window; the form need not outlive the call.
    int Create(HWND window, const StoredForm& form);

    // --- After Create.
    // The child window of a stored control, or nullptr when it was not made.
    HWND Hwnd(std::wstring_view name, int32_t index = -1) const;
    // The hosted control of a stored control, or nullptr.
    HostedControl* Hosted(std::wstring_view name, int32_t index = -1) const;
    template <class Control>
    Control* HostedAs(std::wstring_view name, int32_t index = -1) const {
        return dynamic_cast<Control*>(Hosted(name, index));
    }
    // Qualified names ("name(index)") of the stored controls not made.
    const std::vector<std::wstring>& Skipped() const { return skipped_; }

    // The layout DPI changed (SetLayoutDpi): every child goes to its place at
    // the new DPI; standard controls get `font` when it is not nullptr (the
    // caller keeps it alive), hosted controls make their host font again.
    void Relayout(HFONT font);

private:
    struct Child {
        std::wstring name;
        int32_t index = -1;
        TwipsPoint origin;  // in the window's client area
        int32_t width = 0;  // twips
        int32_t height = 0;
        int dropDownPixels = 0;  // at 96 DPI: room for a combo box's list below its stored height
        HWND hwnd = nullptr;
        HostedControl* hosted = nullptr;
        std::unique_ptr<HostedControl> owned;
        bool behind = false;  // a frame: drawn behind what it holds
    };
    RECT PixelRectOf(const Child& child) const;
    const Child* Find(std::wstring_view name, int32_t index) const;
    int IdOf(const StoredControl& stored) const;
    bool MakeStandard(const StoredControl& stored, Child& child, HWND window);
    bool MakeHosted(const StoredControl& stored, Child& child, HWND window);

    struct Binding {
        std::wstring name;
        int32_t index;
        HostedControl* control;
    };
    struct Factory {
        std::wstring storedType;
        HostedFactory make;
    };
    HFONT windowFont_ = nullptr;
    FontSpec ambientFont_{L"MS Sans Serif", 8};
    std::vector<StoredChildId> ids_;
    std::vector<Binding> bindings_;
    std::vector<Factory> factories_;
    PrepareHook prepare_;
    std::vector<Child> children_;  // in the order they were made
    std::vector<std::wstring> skipped_;
};

}  // namespace controls
