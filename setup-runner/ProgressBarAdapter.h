// The window's progress bar (ctlProgressBar) as the setup sequence sees it.
// The bar's text is also its window text, and its theme a window property
// (frmMainIds.h), so tools that look at windows (screen readers, test
// drivers) can follow the run.
#pragma once
#include "IProgressBar.h"
#include "ctlProgressBar.h"

#include <windows.h>

namespace strendal {

class ProgressBarAdapter : public IProgressBar {
public:
    ProgressBarAdapter() = default;
    ~ProgressBarAdapter() override;
    // The window has made the bar's window (the bar's host is made by the
    // window's stored-form children): its text and theme are published.
    void Created() { Publish(); }
    HWND hwnd() const { return bar_.Host().Hwnd(); }
    controls::progress_bar::ctlProgressBar& bar() { return bar_; }

    int Max() const override { return bar_.Max(); }
    void SetMax(int max) override { bar_.SetMax(max); }
    int value() const override { return bar_.value(); }
    void SetValue(int value) override { bar_.SetValue(value); }
    std::wstring Text() const override { return bar_.Text(); }
    void SetText(const std::wstring& text) override;
    void SetTheme(int theme) override;

private:
    void Publish();

    controls::progress_bar::ctlProgressBar bar_;
};

}  // namespace strendal
