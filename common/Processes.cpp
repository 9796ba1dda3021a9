// Message boxes, activation by title, process start, the message pump and
// the end of the program.
#include "AppHost.h"
#include "Form.h"
#include "ProcessStart.h"

#include <utility>
#include <vector>

namespace common {
namespace {

std::wstring WindowTitle(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int n = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

// The window the user knows as the program: the matched window itself when
// visible, else the last active visible window it owns, else any visible
// top-level window of the same process (the hidden host window of a program
// carries its title, its forms are what the user sees).
HWND VisibleWindowOf(HWND match, const std::vector<HWND>& all) {
    if (IsWindowVisible(match)) return match;
    HWND popup = GetLastActivePopup(match);
    if (popup && popup != match && IsWindowVisible(popup)) return popup;
    for (HWND w : all)
        if (GetWindow(w, GW_OWNER) == match && IsWindowVisible(w)) return w;
    DWORD pid = ProcessOf(match);
    for (HWND w : all)
        if (ProcessOf(w) == pid && IsWindowVisible(w)) return w;
    return nullptr;
}

// A quit request met by PumpMessages, kept for the message loop: taking it
// out of the queue lets the pump go on with paints and timers, which the
// queue would otherwise hold back behind it.
std::optional<int>& PendingQuit() {
    static std::optional<int> code;
    return code;
}

}  // namespace

int ShowMessage(const std::wstring& prompt, UINT flags, const std::wstring& title) {
    Form* owner = Form::Active();
    return MessageBoxW(owner ? owner->hwnd() : nullptr, prompt.c_str(), title.c_str(), flags);
}

bool ActivateByTitle(const std::wstring& title) {
    std::vector<HWND> all = TopLevelWindows();
    HWND fallback = nullptr;
    for (HWND w : all) {
        if (WindowTitle(w) != title) continue;
        if (!fallback) fallback = w;
        HWND target = VisibleWindowOf(w, all);
        if (!target) continue;
        if (IsIconic(target)) ShowWindow(target, SW_RESTORE);
        SetForegroundWindow(target);
        BringWindowToTop(target);
        return true;
    }
    // A program that shows nothing yet still counts as found.
    return fallback != nullptr;
}

std::optional<DWORD> StartProcess(const std::wstring& commandLine) {
    const win::StartedProcess started = win::StartProcess(nullptr, commandLine);
    if (!started.handle) return std::nullopt;
    return started.id;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PendingQuit() = static_cast<int>(msg.wParam);
            continue;
        }
        if (Form::PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int RunMessageLoop() {
    MSG msg;
    for (;;) {
        if (auto code = std::exchange(PendingQuit(), std::nullopt)) return *code;
        if (Form::LoadedCount() == 0) return 0;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) return got == 0 ? static_cast<int>(msg.wParam) : 0;
        if (Form::PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void EndProgram(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace common
