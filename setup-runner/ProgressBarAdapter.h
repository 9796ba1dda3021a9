// The window's progress bar (ctlProgressBar) as the setup sequence sees it.
// The bar's text is also its window text, so tools that read window texts
// (screen readers, test drivers) can follow the run.
#pragma once
#include "IProgressBar.h"
#include "ctlProgressBar.h"

#include <windows.h>

class ProgressBarAdapter : public IProgressBar {
public:
    // Creates the bar on parent (rectangle in parent pixels) with the
    // settings the progress window stores for it.
    bool Create(HWND parent, const RECT& bounds);
    HWND hwnd() const { return bar_.Host().Hwnd(); }
    progress_bar::ctlProgressBar& bar() { return bar_; }

    int Max() const override { return bar_.Max(); }
    void SetMax(int max) override { bar_.SetMax(max); }
    int value() const override { return bar_.value(); }
    void SetValue(int value) override { bar_.SetValue(value); }
    std::wstring Text() const override { return bar_.Text(); }
    void SetText(const std::wstring& text) override;
    void SetTheme(int theme) override { bar_.SetTheme(theme); }

private:
    progress_bar::ctlProgressBar bar_;
};
