// Draws the rows of the result list itself (through the list's custom-draw
// notifications), so that the text the search matched stands out in the
// column that was searched: every occurrence on a marker background in an
// unselected row, in the inverted selection colours in a selected one.
//
// The list still does everything but the drawing of its rows: selection,
// focus, scrolling, the header. The cells are drawn with the padding below,
// the same at every DPI in 96-DPI pixels, which the tips use to tell whether
// a cell's text is cut off.
#pragma once

#include "QuotationRecord.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {

// Space left of and right of a cell's text, in pixels at `dpi`.
int CellPadding(int dpi);

// Where the occurrences of `text` lie in `cell`: [begin, end) pairs, in order.
struct MarkSpan {
    std::size_t begin, end;
    bool operator==(const MarkSpan&) const = default;
};
std::vector<MarkSpan> Occurrences(std::wstring_view cell, std::wstring_view text);

class HitRowPainter {
public:
    using CellText = std::function<std::wstring(int row, int column)>;

    void Attach(HWND list, CellText cellText) {
        list_ = list;
        cellText_ = std::move(cellText);
    }
    // What to mark, and in which column; an empty text marks nothing.
    void Mark(const std::wstring& text, SearchField field) {
        text_ = text;
        column_ = field == SearchField::Name ? 0 : 1;
    }
    void Unmark() { text_.clear(); }
    const std::wstring& Marked() const { return text_; }
    int MarkedColumn() const { return column_; }

    // The list's NM_CUSTOMDRAW, forwarded by its parent.
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw) const;

    // Draws row `row` into `dc` (the list's own DC or any other).
    void PaintRow(HDC dc, int row) const;

private:
    HWND list_ = nullptr;
    CellText cellText_;
    std::wstring text_;
    int column_ = 0;
};

}  // namespace veltrano
