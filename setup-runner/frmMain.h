// The progress window of Strendal: a line of text, the progress bar and a
// cancel button, laid out from its stored form (frmMain.form, compiled in as
// a resource). Its load handler runs the whole setup; closing it early asks
// first.
#pragma once
#include "Form.h"
#include "Handles.h"
#include "ProgressBarAdapter.h"
#include "SetupSequence.h"
#include "StoredFormLayout.h"
#include "ctlAButton.h"

#include <optional>
#include <string>

namespace strendal {

// The bar's theme for a random value in [0, 1): one of the fixed themes 1 to
// 9, each equally likely; the custom theme 10 is never chosen.
int ThemeForRandom(double random);

// `font` made again with a character cell of `height` pixels when its own cell
// is taller (the caller owns the result), or nullptr when it fits already.
HFONT FontFittingHeight(HFONT font, int height);

class frmMain : public common::Form {
public:
    frmMain();
    // Places for the sequence (the program's own unless a test sets them).
    void UsePlaces(const SetupPlaces& places) { places_ = places; }
    IProgressBar& pgbProcess() { return bar_; }

protected:
    Layout Describe() const override;
    void OnCreate() override;
    void OnLoad() override;
    void OnUnload(bool& cancel) override;
    void OnDpiChanged(int dpi) override;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void SetMessageCaption(const std::wstring& caption);
    void SetCancelCaption(const std::wstring& caption);
    void RefreshCancel();

    win::Font labelFont_;  // the window's font made to fit the label, when it does not
    HWND lblMessage_ = nullptr;
    bool messageTransparent_ = false;
    ProgressBarAdapter bar_;
    controls::button::ctlAButton cmdCancel_;
    controls::StoredFormLayout layout_;  // after the controls it binds: gone before them
    bool finished_ = false;
    SetupOutcome outcome_;
    std::optional<SetupPlaces> places_;
};

}  // namespace strendal
