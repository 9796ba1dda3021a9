#include "KeyedListView.h"

#include <commctrl.h>

namespace veltrano {

void KeyedListView::Attach(HWND listView)
{
    hwnd_ = listView;
    columnKeys_.clear();
    rowKeys_.clear();
}

void KeyedListView::AddColumn(int position, const std::wstring& key, const std::wstring& header,
                              int widthPixels)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(header.c_str());
    column.cx = widthPixels;
    column.iSubItem = position - 1;
    const LRESULT at = SendMessageW(hwnd_, LVM_INSERTCOLUMNW, WPARAM(position - 1), LPARAM(&column));
    if (at < 0)
        return;
    columnKeys_.insert(columnKeys_.begin() + std::min<std::size_t>(std::size_t(at), columnKeys_.size()), key);
}

void KeyedListView::AddRow(const std::wstring& key, const std::wstring& text,
                           const std::wstring& subItemKey, const std::wstring& subItemText)
{
    const int at = Count();
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = at + 1;
    const LRESULT inserted = SendMessageW(hwnd_, LVM_INSERTITEMW, 0, LPARAM(&item));
    if (inserted < 0)
        return;
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<wchar_t*>(subItemText.c_str());
    SendMessageW(hwnd_, LVM_SETITEMTEXTW, WPARAM(inserted), LPARAM(&sub));
    rowKeys_.push_back({key, subItemKey});
}

int KeyedListView::Count() const
{
    return hwnd_ ? int(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

void KeyedListView::Clear()
{
    SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
    rowKeys_.clear();
}

std::wstring KeyedListView::ColumnKey(int index) const
{
    return index >= 0 && std::size_t(index) < columnKeys_.size() ? columnKeys_[index] : L"";
}

std::wstring KeyedListView::RowKey(int index) const
{
    return index >= 0 && std::size_t(index) < rowKeys_.size() ? rowKeys_[index].row : L"";
}

std::wstring KeyedListView::SubItemKey(int index) const
{
    return index >= 0 && std::size_t(index) < rowKeys_.size() ? rowKeys_[index].subItem : L"";
}

std::wstring KeyedListView::Text(int row, int column) const
{
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    const LRESULT n = SendMessageW(hwnd_, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return std::wstring(buffer, n > 0 ? std::size_t(n) : 0);
}

void KeyedListView::BeginUpdate()
{
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void KeyedListView::EndUpdate()
{
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace veltrano
