// What the setup sequence and the progress window use of their progress
// bar: its range end, its position, its text and its colour theme.
#pragma once
#include <string>

namespace strendal {

class IProgressBar {
public:
    virtual ~IProgressBar() = default;
    virtual int Max() const = 0;
    virtual void SetMax(int max) = 0;
    virtual int value() const = 0;
    virtual void SetValue(int value) = 0;
    virtual std::wstring Text() const = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetTheme(int theme) = 0;
};

}  // namespace strendal
