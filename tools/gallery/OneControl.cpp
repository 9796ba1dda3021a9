/*
 * Renders one hosted control off screen and saves its drawing surface as a bitmap.
 * RenderControlToBitmap makes a hidden striped container, Render creates the control in it, checks
 * the surface size, runs the caller's preparation and saves, and both windows are then destroyed
 * whatever the result. PrintParentInto goes the other way: it has a control's parent paint itself
 * into a given device context, which the container answers with the same stripes as for an erase.
 */
#include "OneControl.h"

#include "Handles.h"
#include "SafeFileReplace.h"
#include "SurfaceBitmap.h"

#include <algorithm>
#include <cstdio>

namespace tools::gallery {
namespace {

// The container paints a pattern of light diagonal stripes, so that a control
// that shows its parent (the transparent button) shows something to see.
void PaintPattern(HWND hwnd, HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const COLORREF colours[] = {RGB(214, 232, 255), RGB(255, 238, 204)};
    constexpr int kStripe = 6;
    for (int y = client.top; y < client.bottom; ++y) {
        for (int x = client.left; x < client.right;) {
            const int band = (x + y) / kStripe;
            // The run ends where x + y reaches the next multiple of 6, so the stripes shift left
            // by one pixel a row. For y = 2 the runs start at x = 0, 4 and 10.
            const int end = std::min<int>(client.right, (band + 1) * kStripe - y);
            const RECT run{x, y, end, y + 1};
            const win::Brush brush(CreateSolidBrush(colours[band % 2]));
            FillRect(dc, &run, brush.Get());
            x = end;
        }
    }
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: PaintPattern(hwnd, reinterpret_cast<HDC>(wParam)); return 1;
        case WM_PRINTCLIENT: PaintPattern(hwnd, reinterpret_cast<HDC>(wParam)); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

HWND CreateHiddenContainer(const RECT& bounds) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ContainerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GalleryHiddenContainer";
    // On a second call the class already exists and registration fails; the window is then made
    // from the first registration, so the result is not needed.
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, std::max<LONG>(1, bounds.right),
                           std::max<LONG>(1, bounds.bottom), nullptr, nullptr, wc.hInstance, nullptr);
}

int Render(controls::HostedControl& control, const controls::HostCreateArgs& args, const wchar_t* what,
           const std::wstring& out, const std::function<void()>& prepare) {
    const LONG width = args.bounds.right - args.bounds.left, height = args.bounds.bottom - args.bounds.top;
    controls::ControlHost& host = control.Host();
    if (!host.Create(args) || host.Surface().Width() != width || host.Surface().Height() != height) {
        std::fwprintf(stderr, L"Gallery: cannot make a %ls of %ldx%ld pixels\n", what, width, height);
        return 1;
    }
    // An empty function must not be called: it would throw std::bad_function_call.
    if (prepare) prepare();
    if (!controls::SaveBitmap32(host.Surface(), out)) {
        // The error code is read before any other call can replace it.
        const std::wstring why = win::WhyNotWritten(GetLastError());
        std::fwprintf(stderr, L"Gallery: cannot write %ls: %ls\n", out.c_str(), why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

void PrintParentInto(HWND control, HDC dc) {
    const HWND parent = control ? GetParent(control) : nullptr;
    if (!parent || !dc) return;
    POINT origin{0, 0};
    MapWindowPoints(control, parent, &origin, 1);
    POINT previous{};
    // A control at (10, 5) moves the origin to (-10, -5), so the parent's point under its corner
    // lands on (0, 0).
    SetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

int RenderControlToBitmap(controls::HostedControl& control, controls::HostCreateArgs args, const wchar_t* what,
                          const std::wstring& out, const std::function<void()>& prepare) {
    args.parent = CreateHiddenContainer(args.bounds);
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

}  // namespace tools::gallery
