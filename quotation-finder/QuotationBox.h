// The box that shows one whole quotation: the text in a read-only field from
// which any part can be selected and copied, the author's name as the box's
// title, and the buttons 复制 (the whole quotation onto the clipboard, as a
// row of the list is copied) and 关闭 (Esc too).
#pragma once

#include "QuotationRecord.h"

#include <windows.h>

namespace veltrano {

class QuotationBox {
public:
    // Shows `quotation` modally over `owner`; returns when the box is closed.
    void Show(HWND owner, const Quotation& quotation);
    // The open box, or nullptr.
    HWND hwnd() const { return box_; }

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

    HWND box_ = nullptr;
    const Quotation* shown_ = nullptr;
};

}  // namespace veltrano
