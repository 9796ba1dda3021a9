// The progress window of Strendal: a line of text, the progress bar and a
// cancel button. Its load handler runs the whole setup; closing it early
// asks first.
#pragma once
#include "Form.h"
#include "ProgressBarAdapter.h"
#include "SetupSequence.h"

#include <optional>

class frmMain : public host::Form {
public:
    // Places for the sequence (the program's own unless a test sets them).
    void UsePlaces(const SetupPlaces& places) { places_ = places; }
    IProgressBar& pgbProcess() { return bar_; }

protected:
    Layout Describe() const override;
    void OnCreate() override;
    void OnLoad() override;
    void OnUnload(bool& cancel) override;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    HWND lblMessage_ = nullptr;
    HWND cmdCancel_ = nullptr;
    ProgressBarAdapter bar_;
    HFONT font_ = nullptr;
    bool finished_ = false;
    std::optional<SetupPlaces> places_;
};
