// A plain progress bar: a framed child window filled up to value / Max with
// its text centred on it. The window text is the bar's Text, so tools that
// read window texts can follow the run.
#pragma once
#include "IProgressBar.h"

#include <windows.h>

class PlainProgressBar : public IProgressBar {
public:
    // Creates the bar as a child of parent; rectangle in parent pixels.
    bool Create(HWND parent, const RECT& rect, HFONT font);
    HWND hwnd() const { return hwnd_; }

    int Max() const override { return max_; }
    void SetMax(int max) override;
    int value() const override { return value_; }
    void SetValue(int value) override;
    std::wstring Text() const override { return text_; }
    void SetText(const std::wstring& text) override;
    void SetTheme(int theme) override;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Paint(HDC dc, const RECT& client) const;
    void Repaint();
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;  // not owned
    int max_ = 100;
    int value_ = 0;
    int theme_ = 1;
    std::wstring text_;
};
