// The tip over the result list that shows a cell's whole text when its
// column cuts it off, following the pointer from cell to cell.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

namespace veltrano {

class CellTips {
public:
    using CellText = std::function<std::wstring(int row, int column)>;

    CellTips() = default;
    CellTips(const CellTips&) = delete;
    CellTips& operator=(const CellTips&) = delete;

    // Makes the tip window, owned by `owner` (which receives the tip's
    // notifications and forwards them to HandleNotify).
    void Create(HWND owner, HWND list, CellText cellText);

    // The text the tip shows over a point of the list's client area: the
    // cell's whole text when the column cuts it off, otherwise nothing.
    std::wstring TextAt(POINT listPoint) const;
    // The pointer moved over the list: a new cell hides the tip, so that it
    // asks for the new cell's text when it shows again.
    void Track(POINT listPoint);
    // The tip's request for its text. True (with `result`) when handled.
    bool HandleNotify(const NMHDR& header, LRESULT& result);

private:
    HWND tip_ = nullptr;
    HWND list_ = nullptr;
    CellText cellText_;
    POINT cell_{-1, -1};  // row, column under the pointer
    std::wstring shown_;  // the tip's text lives here until it asks again
};

}  // namespace veltrano
