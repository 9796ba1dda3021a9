#include "ClipboardOffer.h"

namespace veltrano {

bool ClipboardOffer::Offer(HWND owner, win::GlobalMemory text) {
    if (!text || !OpenClipboard(owner)) return false;
    // Emptying tells the last owner to drop what it offered: this window's
    // own earlier text goes here.
    EmptyClipboard();
    text_ = std::move(text);
    SetClipboardData(CF_UNICODETEXT, nullptr);  // gives no handle either way
    const bool offered = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    CloseClipboard();
    if (!offered) text_.Reset();
    return offered;
}

void ClipboardOffer::HandOver() {
    // Once handed over, the block belongs to the clipboard.
    if (text_ && SetClipboardData(CF_UNICODETEXT, text_.Get())) text_.Release();
}

void ClipboardOffer::HandOverBeforeLeaving(HWND owner) {
    if (!text_) return;
    if (OpenClipboard(owner)) {
        // Only while the clipboard still holds the offer.
        if (GetClipboardOwner() == owner) HandOver();
        CloseClipboard();
    }
    text_.Reset();
}

bool ClipboardOffer::HandleMessage(HWND owner, UINT msg, WPARAM wp) {
    switch (msg) {
        case WM_RENDERFORMAT:
            // The program asking holds the clipboard open.
            if (wp == CF_UNICODETEXT) HandOver();
            return true;
        case WM_RENDERALLFORMATS:
        case WM_DESTROY: HandOverBeforeLeaving(owner); return msg == WM_RENDERALLFORMATS;
        case WM_DESTROYCLIPBOARD: text_.Reset(); return true;
        default: return false;
    }
}

}  // namespace veltrano
