/*
 * Runs one tooltip for a whole list view and works out, each time the tip asks for text, whether
 * the cell under the pointer is cut off. Create comes first, as it stores the list handle and the
 * text callback the rest relies on. Mouse moves go to Track, which pops the tip when the cell
 * changes; its next request arrives in HandleNotify, which has TextAt measure the cell.
 */
#include "CellTips.h"

#include "AppHost.h"
#include "Handles.h"
#include "HitRowPainter.h"

namespace veltrano {

void CellTips::Create(HWND owner, HWND list, CellText cellText) {
    list_ = list;
    cellText_ = std::move(cellText);
    tip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, common::Instance(), nullptr);
    if (!tip_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    // The tool is the list window itself, and TTF_SUBCLASS lets the tip see its mouse messages
    // without relaying.
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    // Wide enough for a whole quotation on a few lines.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
}

std::wstring CellTips::TextAt(POINT listPoint) const {
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    if (SendMessageW(list_, LVM_SUBITEMHITTEST, 0, LPARAM(&hit)) < 0 || hit.iItem < 0 || !(hit.flags & LVHT_ONITEM))
        return L"";
    // The message takes its input in the rectangle: the column in top, the kind of bounds in left.
    RECT cell{};
    cell.top = hit.iSubItem;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list_, LVM_GETSUBITEMRECT, WPARAM(hit.iItem), LPARAM(&cell))) return L"";
    // The first column's bounds are the whole row's: its width is the column's.
    const int width = int(SendMessageW(list_, LVM_GETCOLUMNWIDTH, WPARAM(hit.iSubItem), 0));
    const std::wstring text = cellText_ ? cellText_(hit.iItem, hit.iSubItem) : std::wstring();
    if (text.empty()) return L"";
    win::WindowDC dc(list_);
    if (!dc) return L"";
    // Without the list's own font the measured width would not match what is drawn.
    const win::Selection font(dc.Get(), HGDIOBJ(SendMessageW(list_, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), int(text.size()), &size);
    const int padding = CellPadding(GetDeviceCaps(dc.Get(), LOGPIXELSY));
    // With a padding of 6, text 90 wide needs 102: a column of 100 gives the tip, one of 102 does
    // not.
    return size.cx + 2 * padding > width ? text : L"";
}

void CellTips::Track(POINT listPoint) {
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    SendMessageW(list_, LVM_SUBITEMHITTEST, 0, LPARAM(&hit));
    // Off the items the row is -1, so leaving a cell for empty space also hides the tip.
    const POINT cell{(hit.flags & LVHT_ONITEM) ? hit.iItem : -1, hit.iSubItem};
    if (cell.x == cell_.x && cell.y == cell_.y) return;
    cell_ = cell;
    if (tip_) SendMessageW(tip_, TTM_POP, 0, 0);
}

bool CellTips::HandleNotify(const NMHDR& header, LRESULT& result) {
    if (!tip_ || header.hwndFrom != tip_ || header.code != TTN_GETDISPINFOW) return false;
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(const_cast<NMHDR&>(header));
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(list_, &cursor);
    shown_ = TextAt(cursor);
    // Empty text here keeps the tip from showing.
    info.lpszText = shown_.data();
    info.szText[0] = L'\0';
    info.hinst = nullptr;
    result = 0;
    return true;
}

}  // namespace veltrano
