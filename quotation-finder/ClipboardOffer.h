// Unicode text offered on the clipboard and handed over only when a program
// asks for it (delayed rendering). Handing tens of megabytes to the system
// is one call that cannot be cut into slices (Wine copies the block into its
// server: about a second for the 69 MB of a million rows); offered this way,
// copying ends at once and that cost falls on the paste that needs it.
//
// The owner window passes its clipboard messages to HandleMessage: the text
// is handed over when asked for (WM_RENDERFORMAT), before the window goes
// (WM_RENDERALLFORMATS, or its destruction), and dropped when another copy
// takes the clipboard (WM_DESTROYCLIPBOARD).
#pragma once

#include "Handles.h"

#include <windows.h>

namespace veltrano {

class ClipboardOffer {
public:
    // Empties the clipboard and offers `text`, a movable block holding
    // null-terminated UTF-16 text, as CF_UNICODETEXT owned by `owner`.
    // False (nothing offered) when the clipboard cannot be had.
    bool Offer(HWND owner, win::GlobalMemory text);
    // True for the clipboard messages, which it answers.
    bool HandleMessage(HWND owner, UINT msg, WPARAM wp);
    // The text is still ours, not yet handed over.
    bool Pending() const { return bool(text_); }
    // Hands the text over at once if the clipboard still holds the offer:
    // what the owner does before it goes, when its last messages may not
    // reach HandleMessage.
    void HandOverBeforeLeaving(HWND owner);

private:
    void HandOver();  // with the clipboard open

    win::GlobalMemory text_;
};

}  // namespace veltrano
