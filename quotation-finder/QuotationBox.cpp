/*
 * Runs a modal dialog that shows one quotation. Show makes a local copy and hands its own object
 * to the dialog as the creation parameter; Proc stores that pointer in the dialog's user data and
 * reads it back for each later message. box_ and shown_ are reset once the dialog has ended, and
 * box_ also tells whether a box is open.
 */
#include "QuotationBox.h"

#include "AppHost.h"
#include "RowsCopy.h"
#include "VeltranoResources.h"

namespace veltrano {

namespace {

std::wstring Str(UINT id) { return common::LoadResString(id).value_or(L""); }

}  // namespace

INT_PTR CALLBACK QuotationBox::Proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<QuotationBox*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            self = reinterpret_cast<QuotationBox*>(lp);
            SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(self));
            self->box_ = dialog;
            // A quotation without an author's name is titled with the program.
            SetWindowTextW(dialog, (self->shown_->name.empty() ? common::Title() : self->shown_->name).c_str());
            SetDlgItemTextW(dialog, IDC_QUOTATION, (self->shown_->name + L"\r\n" + self->shown_->text).c_str());
            SetDlgItemTextW(dialog, IDC_BOX_COPY, Str(IDS_COPY).c_str());
            SetDlgItemTextW(dialog, IDCANCEL, Str(IDS_CLOSE).c_str());
            return TRUE;  // the text gets the focus, all of it selected
        }
        case WM_COMMAND:
            // The pointer is null until WM_INITDIALOG has stored it; a command sent before then is
            // ignored.
            if (!self) break;
            if (LOWORD(wp) == IDC_BOX_COPY) {
                PutOnClipboard(dialog, self->shown_->name + L"\t" + self->shown_->text);
                return TRUE;
            }
            if (LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDOK) {
                self->box_ = nullptr;
                EndDialog(dialog, LOWORD(wp));
                return TRUE;
            }
            break;
        default: break;
    }
    return FALSE;
}

void QuotationBox::Show(HWND owner, const Quotation& quotation) {
    if (box_) return;
    const Quotation copy = quotation;  // the caller's may be a row that changes meanwhile
    shown_ = &copy;
    // Returns only after the dialog has ended, so the pointer to the local copy stays valid for as
    // long as Proc can use it.
    DialogBoxParamW(common::Instance(), MAKEINTRESOURCEW(IDD_QUOTATION), owner, Proc, reinterpret_cast<LPARAM>(this));
    box_ = nullptr;
    shown_ = nullptr;
}

}  // namespace veltrano
