// StoredFormLayout: what a top-level window takes from its stored form,
// held in one place: the form, the window's font made from the form's
// "Font" at the layout DPI, the client size it was designed with, and the
// child windows built from it, moved and given the font again when the DPI
// changes.
//
//     layout_.Load(L"frmMain", defaultFont);          // in the constructor
//     layout_.DesignedClientSize(7455, 2295);         // in Describe
//     layout_.Children().SetControlIds(kIds);         // before Create
//     layout_.Create(hwnd());                         // when the window exists
//     layout_.ChangeDpi(dpi);                         // from OnDpiChanged
#pragma once

#include "Handles.h"
#include "StoredForm.h"
#include "StoredFormChildren.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace controls {

class StoredFormLayout {
public:
    StoredFormLayout() = default;
    StoredFormLayout(const StoredFormLayout&) = delete;
    StoredFormLayout& operator=(const StoredFormLayout&) = delete;

    // Reads the form from the program's STOREDFORM resource `name`;
    // `defaultFont` is the window's font where the form names none. False,
    // with the reason in `error`, when the resource is missing or broken: the
    // window is then made bare, from an empty form.
    bool Load(std::wstring_view name, const FontSpec& defaultFont, std::wstring* error = nullptr);

    const StoredForm& Form() const { return form_; }
    const PropertyBag& Settings() const { return form_.settings; }
    const FontSpec& WindowFontSpec() const { return fontSpec_; }
    // The client area the form was designed with, in pixels at the layout
    // DPI; the defaults (twips) where the form does not say.
    SIZE DesignedClientSize(int32_t defaultWidthTwips, int32_t defaultHeightTwips) const;

    // Set up the builder (ids, bindings, hook) before Create.
    StoredFormChildren& Children() { return children_; }
    const StoredFormChildren& Children() const { return children_; }
    // Makes the window's font and, in it, the children of `window`. Returns
    // the number of children made.
    int Create(HWND window);
    bool Created() const { return created_; }
    // The window's font at the layout DPI; nullptr before Create.
    HFONT WindowFont() const { return font_.Get(); }

    // The window is now at `dpi`: it becomes the layout DPI, and once the
    // children exist the font is made again for it and they go to their
    // places at it.
    void ChangeDpi(int dpi);

private:
    StoredForm form_;
    FontSpec fontSpec_;
    win::Font font_;
    StoredFormChildren children_;  // after the font its standard controls use: gone before it
    bool created_ = false;
};

}  // namespace controls
