/*
 * Runs a list view that asks for its cell text when it needs it, and gives its columns and rows
 * string keys. The parent passes the list's notifications to HandleNotify, which fetches text
 * through the callback given to Attach and answers searches through FindRow. Attach has to come
 * first, since the other methods send their messages to the window it stores. RowCountPacer limits
 * how often a growing row count reaches the list.
 */
#include "KeyedListView.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

namespace veltrano {

void KeyedListView::Attach(HWND listView, CellText cellText) {
    hwnd_ = listView;
    cellText_ = std::move(cellText);
    columnKeys_.clear();
}

void KeyedListView::AddColumn(int position, const std::wstring& key, const std::wstring& header, int widthPixels) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(header.c_str());
    column.cx = widthPixels;
    // `position` counts from 1, the control's columns from 0: position 2 becomes subitem 1.
    column.iSubItem = position - 1;
    const LRESULT at = SendMessageW(hwnd_, LVM_INSERTCOLUMNW, WPARAM(position - 1), LPARAM(&column));
    if (at < 0) return;
    // Uses the index the control reports, not the one asked for, so that `columnKeys_` stays in
    // the order of the columns.
    columnKeys_.insert(columnKeys_.begin() + std::min<std::size_t>(std::size_t(at), columnKeys_.size()), key);
}

void KeyedListView::SetRowKeys(const std::wstring& rowPrefix, const std::wstring& subItemPrefix) {
    rowPrefix_ = rowPrefix;
    subItemPrefix_ = subItemPrefix;
}

void KeyedListView::SetCount(int count) {
    if (!hwnd_ || count == Count()) return;
    // Only rows that come into view are drawn; the view stays where it is.
    SendMessageW(hwnd_, LVM_SETITEMCOUNT, WPARAM(std::max(count, 0)), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

int KeyedListView::Count() const { return hwnd_ ? int(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0)) : 0; }

void KeyedListView::Clear() {
    // Also forgets the selection and the focused row.
    SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(hwnd_, LVM_SETITEMCOUNT, 0, 0);
}

std::wstring KeyedListView::ColumnKey(int index) const {
    return index >= 0 && std::size_t(index) < columnKeys_.size() ? columnKeys_[index] : L"";
}

// Keys count from 1: row 0 gets the prefix followed by "1". A row outside the list gets an empty
// key.
std::wstring KeyedListView::RowKey(int index) const {
    return index >= 0 && index < Count() ? rowPrefix_ + std::to_wstring(index + 1) : L"";
}

std::wstring KeyedListView::SubItemKey(int index) const {
    return index >= 0 && index < Count() ? subItemPrefix_ + std::to_wstring(index + 1) : L"";
}

std::wstring KeyedListView::Text(int row, int column) const {
    if (row < 0 || row >= Count() || column < 0 || column > 1 || !cellText_) return L"";
    return cellText_(row, column);
}

std::vector<int> KeyedListView::SelectedRows() const {
    std::vector<int> rows;
    if (!hwnd_) return rows;
    int row = -1;
    // The search excludes the row it starts from, so -1 lets row 0 be found.
    while ((row = int(SendMessageW(hwnd_, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED))) >= 0) {
        // Rows must strictly increase; a repeated or earlier one ends the loop instead of letting
        // it run forever.
        if (!rows.empty() && row <= rows.back()) break;
        rows.push_back(row);
    }
    return rows;
}

int KeyedListView::SelectedCount() const { return hwnd_ ? int(SendMessageW(hwnd_, LVM_GETSELECTEDCOUNT, 0, 0)) : 0; }

int KeyedListView::FindRow(const std::wstring& prefix, int start, bool wrap, bool whole) const {
    // The list's own type-ahead: the first row from `start` whose text
    // begins with what was typed (or is it, when `whole`), letters compared
    // without regard to case.
    const int count = Count();
    if (prefix.empty() || count == 0) return -1;
    const int first = std::clamp(start, 0, count);
    // With 5 rows and `start` 3, wrapping visits 3, 4, 0, 1, 2; without it only 3 and 4.
    const int steps = wrap ? count : count - first;
    for (int k = 0; k < steps; ++k) {
        const int row = (first + k) % count;
        const std::wstring text = Text(row, 0);
        // The length test comes first because the comparison reads `prefix.size()` characters from
        // `text`.
        if (text.size() >= prefix.size() && (!whole || text.size() == prefix.size()) &&
            CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), int(prefix.size()), prefix.c_str(),
                           int(prefix.size())) == CSTR_EQUAL)
            return row;
    }
    return -1;
}

bool KeyedListView::HandleNotify(const NMHDR& header, LRESULT& result) {
    if (header.hwndFrom != hwnd_ || !hwnd_) return false;
    if (header.code == LVN_GETDISPINFOW) {
        // The answer goes back inside the notification itself, hence the cast that removes const.
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header)).item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const std::wstring text = Text(item.iItem, item.iSubItem);
            // `cchTextMax` includes the terminator: a buffer of 260 takes at most 259 characters,
            // and longer text is cut.
            const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(item.cchTextMax) - 1);
            std::copy_n(text.data(), n, item.pszText);
            item.pszText[n] = L'\0';
        }
        result = 0;
        return true;
    }
    if (header.code == LVN_ODFINDITEMW) {
        const NMLVFINDITEMW& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
        // -1 tells the list that no row matches; it also stands for searches that are not by text.
        result = -1;
        if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) && find.lvfi.psz)
            result = FindRow(find.lvfi.psz, find.iStart, (find.lvfi.flags & LVFI_WRAP) != 0,
                             !(find.lvfi.flags & LVFI_PARTIAL));
        return true;
    }
    return false;
}

bool RowCountPacer::Update(KeyedListView& list, std::size_t rows) {
    const ULONGLONG now = GetTickCount64();
    const int shown = list.Count();
    // An empty list gets its first rows at once; after that a change waits until `interval_` has
    // passed since the last one. A skipped count is not remembered, so the final one needs Finish.
    if (std::size_t(shown) == rows || (shown > 0 && now - last_ < interval_)) return false;
    Finish(list, rows);
    return true;
}

void RowCountPacer::Finish(KeyedListView& list, std::size_t rows) {
    // The control counts rows in an `int`, so larger counts are capped.
    list.SetCount(int(std::min<std::size_t>(rows, INT_MAX)));
    last_ = GetTickCount64();
}

}  // namespace veltrano
