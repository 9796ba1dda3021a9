#include "ClipboardOffer.h"

#include <utility>

namespace veltrano {

namespace {

const wchar_t kOwnerClass[] = L"VeltranoClipboardOwner";

struct Start {
    ClipboardOffer* offer;
    win::KernelHandle ready;
};

}  // namespace

ClipboardOffer::~ClipboardOffer() {
    if (!thread_) return;
    // The owner goes: text not yet pasted stays on the clipboard.
    HandOverBeforeLeaving();
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_.Get(), 5000);
}

win::GlobalMemory ClipboardOffer::TakeText() {
    std::lock_guard lock(mutex_);
    return std::move(text_);
}

bool ClipboardOffer::Pending() {
    std::lock_guard lock(mutex_);
    return bool(text_);
}

DWORD WINAPI ClipboardOffer::OwnerThread(void* start) {
    auto* how = static_cast<Start*>(start);
    ClipboardOffer* self = how->offer;
    WNDCLASSW wc{};
    wc.lpfnWndProc = win::WindowObject::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kOwnerClass;
    RegisterClassW(&wc);  // fails harmlessly when already there
    self->owner_ =
        CreateWindowExW(0, kOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, self->CreateParam());
    // The message queue exists now: the quit message can come.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(how->ready.Get());
    if (!self->owner_) return 1;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(self->owner_);
    return 0;
}

bool ClipboardOffer::StartOwner() {
    if (thread_) return owner_ != nullptr;
    Start start{this, win::KernelHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
    if (!start.ready) return false;
    thread_.Reset(CreateThread(nullptr, 0, OwnerThread, &start, 0, &threadId_));
    if (!thread_) return false;
    WaitForSingleObject(start.ready.Get(), INFINITE);
    return owner_ != nullptr;
}

LRESULT ClipboardOffer::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_RENDERFORMAT:
            // The program asking holds the clipboard open. Once handed over,
            // the block belongs to the clipboard.
            if (wp == CF_UNICODETEXT) {
                win::GlobalMemory text = TakeText();
                if (text && SetClipboardData(CF_UNICODETEXT, text.Get())) text.Release();
            }
            return 0;
        case WM_RENDERALLFORMATS: HandOverBeforeLeaving(); return 0;
        case WM_DESTROYCLIPBOARD: TakeText(); return 0;
        default: return DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

bool ClipboardOffer::Offer(win::GlobalMemory text) {
    if (!text || !StartOwner() || !OpenClipboard(owner_)) return false;
    // Emptying tells the last owner to drop what it offered: this offer's
    // own earlier text goes here.
    EmptyClipboard();
    {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    SetClipboardData(CF_UNICODETEXT, nullptr);  // gives no handle either way
    const bool offered = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    CloseClipboard();
    if (!offered) TakeText();
    return offered;
}

void ClipboardOffer::HandOverBeforeLeaving() {
    win::GlobalMemory text = TakeText();
    if (!text || !owner_ || !OpenClipboard(owner_)) return;
    // Only while the clipboard still holds the offer.
    if (GetClipboardOwner() == owner_ && SetClipboardData(CF_UNICODETEXT, text.Get())) text.Release();
    CloseClipboard();
}

}  // namespace veltrano
