// Unicode text offered on the clipboard and handed over only when a program
// asks for it (delayed rendering). Handing tens of megabytes to the system
// is one call that cannot be cut into slices (Wine copies the block into its
// server: one to two seconds for the 69 MB of a million rows); offered this
// way, copying ends at once and that cost falls on the paste that needs it.
//
// The clipboard's owner is a hidden window of a thread of its own, so that
// the hand-over during a paste never holds up the window that copied: the
// paster's request (WM_RENDERFORMAT) is answered on that thread. The text is
// dropped when another copy takes the clipboard (WM_DESTROYCLIPBOARD), and
// handed over when the offer ends; a program that ends without unwinding
// calls HandOverBeforeLeaving first.
#pragma once

#include "Handles.h"
#include "WindowObject.h"

#include <windows.h>

#include <mutex>

namespace veltrano {

class ClipboardOffer : private win::WindowObject {
public:
    ClipboardOffer() = default;
    ~ClipboardOffer() override;
    ClipboardOffer(const ClipboardOffer&) = delete;
    ClipboardOffer& operator=(const ClipboardOffer&) = delete;

    // Empties the clipboard and offers `text`, a movable block holding
    // null-terminated UTF-16 text, as CF_UNICODETEXT. False (nothing
    // offered) when the clipboard cannot be had.
    bool Offer(win::GlobalMemory text);
    // The text is still ours, not yet handed over.
    bool Pending();
    // Hands the text over at once if the clipboard still holds the offer.
    void HandOverBeforeLeaving();

private:
    bool StartOwner();
    win::GlobalMemory TakeText();
    static DWORD WINAPI OwnerThread(void* self);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

    std::mutex mutex_;
    win::GlobalMemory text_;  // under mutex_
    win::KernelHandle thread_;
    DWORD threadId_ = 0;
    HWND owner_ = nullptr;  // the hidden window, made by the thread
};

}  // namespace veltrano
