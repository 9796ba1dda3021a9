#include "OneControl.h"

#include "SurfaceBitmap.h"

#include <cstdio>

namespace gallery {
namespace {

HWND CreateHiddenContainer() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GalleryHiddenContainer";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
}

int Render(controls::HostedControl& control, const controls::HostCreateArgs& args, const wchar_t* what,
           const std::wstring& out, const std::function<void()>& prepare) {
    const LONG width = args.bounds.right - args.bounds.left, height = args.bounds.bottom - args.bounds.top;
    controls::ControlHost& host = control.Host();
    if (!host.Create(args) || host.Surface().Width() != width || host.Surface().Height() != height) {
        std::fwprintf(stderr, L"Gallery: cannot make a %ls of %ldx%ld pixels\n", what, width, height);
        return 1;
    }
    if (prepare) prepare();
    if (!controls::SaveBitmap32(host.Surface(), out)) {
        std::fwprintf(stderr, L"Gallery: cannot write %ls\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int RenderControlToBitmap(controls::HostedControl& control, controls::HostCreateArgs args, const wchar_t* what,
                          const std::wstring& out, const std::function<void()>& prepare) {
    args.parent = CreateHiddenContainer();
    if (!args.parent) {
        std::fwprintf(stderr, L"Gallery: cannot make a window for the %ls\n", what);
        return 1;
    }
    const int result = Render(control, args, what, out, prepare);
    // The control's window goes before its container's.
    control.Host().Destroy();
    DestroyWindow(args.parent);
    return result;
}

}  // namespace gallery
