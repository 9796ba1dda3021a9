// What a push button costs while the pointer rests on it: the process's CPU
// time over a few seconds with the pointer on a live button, against the same
// time with the pointer on the bare window beside it.
//
//   hover_rest_bench [SECONDS]
//
// A visible window holds one button of each shape family (rectangular, cut
// corners, ellipse). For each, the pointer is put on the button and a mouse
// move lets the button take it as entering; then the program waits in its
// message loop for SECONDS (default 5), as a program does while nobody moves
// the mouse. Wine's server does the system's part of the work; its CPU time
// is outside this process and is not counted here.
#include "ButtonInternals.h"
#include "CpuTime.h"
#include "ctlAButton.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Handles messages as they come for `seconds`, sleeping in between.
void Idle(double seconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

struct Rest {
    double cpuSeconds;
    double wallSeconds;
};

// The pointer at `at` (screen), a move delivered to `window` there, then rest.
Rest RestAt(POINT at, HWND window, double seconds) {
    SetCursorPos(at.x, at.y);
    POINT client = at;
    ScreenToClient(window, &client);
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    Idle(0.3);  // let what the move started settle
    const double cpu = win::ProcessCpuSeconds();
    const ULONGLONG start = GetTickCount64();
    Idle(seconds);
    return {win::ProcessCpuSeconds() - cpu, static_cast<double>(GetTickCount64() - start) / 1000.0};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const double seconds = argc > 1 ? _wtof(argv[1]) : 5.0;
    if (seconds <= 0) {
        std::fwprintf(stderr, L"usage: hover_rest_bench [SECONDS]\n");
        return 2;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"HoverRestBench";
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Hover benchmark", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                        0, 420, 200, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 1;

    struct Subject {
        const wchar_t* what;
        const wchar_t* keys;
        RECT bounds;
    } subjects[] = {
        {L"rectangular button (look 2)", L"BTYPE=2;TX=Rest", {20, 20, 132, 51}},
        {L"button with cut corners (look 3)", L"BTYPE=3;TX=Rest", {20, 70, 132, 101}},
        {L"oval button (look 13)", L"BTYPE=13;TX=Rest", {20, 120, 132, 151}},
    };
    std::wprintf(L"CPU time of this process while the pointer rests, %.1f s each\n", seconds);
    for (const Subject& s : subjects) {
        controls::button::ctlAButton button;
        controls::PropertyBag stored;
        controls::ParseInlineBag(s.keys, stored);
        controls::HostCreateArgs args;
        args.parent = window;
        args.name = L"cmdRest";
        args.bounds = s.bounds;
        args.stored = &stored;
        if (!button.Host().Create(args)) return 1;
        UpdateWindow(window);
        Idle(0.3);
        const POINT centre{(s.bounds.left + s.bounds.right) / 2, (s.bounds.top + s.bounds.bottom) / 2};
        const Rest on = RestAt(centre, button.hWnd(), seconds);
        const bool entered = controls::button::ButtonInternals(button).isOver();
        const Rest beside = RestAt(POINT{300, centre.y}, window, seconds);
        std::wprintf(L"  %ls: on it %.2f %% of a core (%.0f ms CPU in %.1f s, %ls), beside it %.2f %% (%.0f ms)\n",
                     s.what, 100.0 * on.cpuSeconds / on.wallSeconds, on.cpuSeconds * 1000, on.wallSeconds,
                     entered ? L"taken as over" : L"NOT taken as over", 100.0 * beside.cpuSeconds / beside.wallSeconds,
                     beside.cpuSeconds * 1000);
    }
    DestroyWindow(window);
    return 0;
}
