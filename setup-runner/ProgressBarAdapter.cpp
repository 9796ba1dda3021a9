#include "ProgressBarAdapter.h"
#include "frmMainIds.h"

ProgressBarAdapter::~ProgressBarAdapter() {
    if (HWND window = hwnd()) RemovePropW(window, STRENDAL_THEME_PROPERTY);
}

bool ProgressBarAdapter::Create(HWND parent, const controls::StoredControl& stored,
                                const controls::FontSpec& parentFont, int controlId) {
    controls::HostCreateArgs args = controls::CreateArgsFromStored(stored, parent);
    args.ambient.font = parentFont;
    args.controlId = controlId;
    if (!bar_.Host().Create(args)) return false;
    Publish();
    return true;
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
