/*
 * Keeps a window's parsed form, font and child windows in step. Load fills the form and font
 * description that the other methods read, Create makes the font before the children that use it,
 * and ChangeDpi remakes the font for children already built.
 */
#include "StoredFormLayout.h"

#include "DrawingSurface.h"
#include "StoredFormResource.h"
#include "Units.h"

namespace controls {

bool StoredFormLayout::Load(std::wstring_view name, const FontSpec& defaultFont, std::wstring* error) {
    const bool loaded = LoadStoredFormResource(nullptr, name, form_, error);
    // Runs after a failed load too, so a missing form leaves defaultFont.
    fontSpec_ = form_.settings.ReadFont(L"Font", defaultFont);
    return loaded;
}

SIZE StoredFormLayout::DesignedClientSize(int32_t defaultWidthTwips, int32_t defaultHeightTwips) const {
    return SIZE{TwipsToPixelsX(form_.settings.ReadInt32(L"ClientWidth", defaultWidthTwips)),
                TwipsToPixelsY(form_.settings.ReadInt32(L"ClientHeight", defaultHeightTwips))};
}

int StoredFormLayout::Create(HWND window) {
    font_ = CreateFontFor(fontSpec_);
    children_.SetWindowFont(font_.Get());
    children_.SetAmbientFont(fontSpec_);
    created_ = true;
    return children_.Create(window, form_);
}

void StoredFormLayout::ChangeDpi(int dpi) {
    SetLayoutDpi(dpi);
    // Before Create there is nothing to move yet.
    if (!created_) return;
    win::Font next = CreateFontFor(fontSpec_);
    children_.Relayout(next.Get());
    // The old font is let go only after Relayout has passed on the new one.
    if (next) font_ = std::move(next);
}

}  // namespace controls
