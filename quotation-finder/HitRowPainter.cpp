#include "HitRowPainter.h"

#include "Handles.h"

#include <algorithm>

namespace veltrano {

namespace {

// The marker behind a match in a row that is not selected: the yellow of a
// highlighter pen, with the window's text colour on it.
constexpr COLORREF kMarker = RGB(255, 230, 64);

// The DC's colours, mode and clipping put back as they were when it leaves
// the scope: the list goes on drawing into the same DC after its rows.
class KeptDCState {
public:
    explicit KeptDCState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~KeptDCState() {
        if (saved_) RestoreDC(dc_, saved_);
    }
    KeptDCState(const KeptDCState&) = delete;
    KeptDCState& operator=(const KeptDCState&) = delete;

private:
    HDC dc_;
    int saved_;
};

struct RowColours {
    COLORREF back, text, markBack, markText;
};

RowColours ColoursFor(bool selected, bool listFocused) {
    if (selected && listFocused)
        return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                GetSysColor(COLOR_HIGHLIGHT)};
    if (selected)  // the selection shown while the focus is elsewhere
        return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT),
                GetSysColor(COLOR_BTNFACE)};
    return {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), kMarker, GetSysColor(COLOR_WINDOWTEXT)};
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// One cell: the text from the left padding on, cut at the cell's right edge
// with an ellipsis as the list would, the marked spans on their colours.
void PaintCell(HDC dc, const RECT& cell, const std::wstring& text, const std::vector<MarkSpan>& marks,
               const RowColours& colours, int padding) {
    FillSolid(dc, cell, colours.back);
    RECT area = cell;
    area.left += padding;
    area.right -= padding;
    if (area.right <= area.left || text.empty()) return;
    const KeptDCState clipped(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int y = area.top + ((area.bottom - area.top) - metrics.tmHeight) / 2;
    // What fits: the whole text, or as much as leaves room for "...".
    SIZE whole{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &whole);
    std::size_t shown = text.size();
    bool ellipsis = false;
    if (whole.cx > area.right - area.left) {
        SIZE dots{};
        GetTextExtentPoint32W(dc, L"...", 3, &dots);
        int fit = 0;
        GetTextExtentExPointW(dc, text.c_str(), int(text.size()),
                              std::max<int>(0, int(area.right - area.left) - int(dots.cx)), &fit, nullptr, &whole);
        shown = std::size_t(std::max(fit, 0));
        ellipsis = true;
    }
    SetBkMode(dc, OPAQUE);
    int x = area.left;
    std::size_t at = 0;
    auto run = [&](std::size_t end, bool marked) {
        end = std::min(end, shown);
        if (end <= at) return;
        SetTextColor(dc, marked ? colours.markText : colours.text);
        SetBkColor(dc, marked ? colours.markBack : colours.back);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str() + at, int(end - at), &size);
        ExtTextOutW(dc, x, y, 0, nullptr, text.c_str() + at, UINT(end - at), nullptr);
        x += size.cx;
        at = end;
    };
    for (const MarkSpan& mark : marks) {
        run(mark.begin, false);
        run(mark.end, true);
    }
    run(shown, false);
    if (ellipsis) {
        SetTextColor(dc, colours.text);
        SetBkColor(dc, colours.back);
        ExtTextOutW(dc, x, y, 0, nullptr, L"...", 3, nullptr);
    }
}

}  // namespace

int CellPadding(int dpi) { return MulDiv(6, dpi, 96); }

std::vector<MarkSpan> Occurrences(std::wstring_view cell, std::wstring_view text) {
    std::vector<MarkSpan> spans;
    if (text.empty()) return spans;
    for (std::size_t at = cell.find(text); at != std::wstring_view::npos; at = cell.find(text, at + text.size()))
        spans.push_back({at, at + text.size()});
    return spans;
}

void HitRowPainter::PaintRow(HDC dc, int row) const {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    if (!SendMessageW(list_, LVM_GETITEMRECT, WPARAM(row), LPARAM(&bounds))) return;
    const UINT state = UINT(SendMessageW(list_, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED | LVIS_FOCUSED));
    const bool focused = GetFocus() == list_;
    const RowColours colours = ColoursFor((state & LVIS_SELECTED) != 0, focused);
    const int padding = CellPadding(GetDeviceCaps(dc, LOGPIXELSY));
    const KeptDCState kept(dc);
    const win::Selection font(dc, HGDIOBJ(SendMessageW(list_, WM_GETFONT, 0, 0)));
    int left = bounds.left;
    for (int column = 0; column < 2; ++column) {
        const int width = int(SendMessageW(list_, LVM_GETCOLUMNWIDTH, WPARAM(column), 0));
        const RECT cell{left, bounds.top, left + width, bounds.bottom};
        left += width;
        const std::wstring text = cellText_ ? cellText_(row, column) : std::wstring();
        const std::vector<MarkSpan> marks = column == column_ ? Occurrences(text, text_) : std::vector<MarkSpan>{};
        PaintCell(dc, cell, text, marks, colours, padding);
    }
    // The rest of a row wider than its columns, as the list leaves it.
    if (left < bounds.right) FillSolid(dc, RECT{left, bounds.top, bounds.right, bounds.bottom}, colours.back);
    if ((state & LVIS_FOCUSED) && focused) {
        RECT focus{bounds.left, bounds.top, left, bounds.bottom};
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        DrawFocusRect(dc, &focus);
    }
}

LRESULT HitRowPainter::CustomDraw(NMLVCUSTOMDRAW& draw) const {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: PaintRow(draw.nmcd.hdc, int(draw.nmcd.dwItemSpec)); return CDRF_SKIPDEFAULT;
        default: return CDRF_DODEFAULT;
    }
}

}  // namespace veltrano
