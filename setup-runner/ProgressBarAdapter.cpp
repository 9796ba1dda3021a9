#include "ProgressBarAdapter.h"
#include "StoredForm.h"

namespace {

// The bar's stored settings on the progress window: value 0, the third
// theme until the window picks one, its own text in Fixedsys with a white
// shadow.
constexpr wchar_t kStoredBar[] =
    L"Value=int32 0;Theme=int32 3;TextStyle=int32 3;"
    L"TextFont=font \"Fixedsys\" 12 charset=134;Text=text \"*\";"
    L"TextEffectColor=int32 &HFFFFFF&;TextEffect=int32 5";

}  // namespace

bool ProgressBarAdapter::Create(HWND parent, const RECT& bounds) {
    controls::PropertyBag stored;
    bool parsed = controls::ParseInlineBag(kStoredBar, stored);
    controls::HostCreateArgs args;
    args.parent = parent;
    args.name = L"pgbProcess";
    args.bounds = bounds;
    args.stored = parsed ? &stored : nullptr;
    args.ambient.font = controls::FontSpec{L"Fixedsys", 12};
    args.ambient.font.charset = 134;  // GB2312
    if (!bar_.Host().Create(args)) return false;
    SetWindowTextW(hwnd(), bar_.Text().c_str());
    return true;
}

void ProgressBarAdapter::SetText(const std::wstring& text) {
    bar_.SetText(text);
    if (hwnd()) SetWindowTextW(hwnd(), bar_.Text().c_str());
}
