#include "ProgressBarAdapter.h"
#include "frmMainIds.h"

namespace strendal {

ProgressBarAdapter::~ProgressBarAdapter() {
    if (HWND window = hwnd()) RemovePropW(window, STRENDAL_THEME_PROPERTY);
}

void ProgressBarAdapter::SetText(const std::wstring& text) {
    bar_.SetText(text);
    Publish();
}

void ProgressBarAdapter::SetTheme(int theme) {
    bar_.SetTheme(theme);
    Publish();
}

void ProgressBarAdapter::Publish() {
    HWND window = hwnd();
    if (!window) return;
    SetWindowTextW(window, bar_.Text().c_str());
    // A property holds a handle-sized value; the theme is stored in it as is.
    SetPropW(window, STRENDAL_THEME_PROPERTY, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(bar_.Theme())));
}

}  // namespace strendal
