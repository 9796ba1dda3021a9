// A report-style list view whose columns, rows and sub-items carry text keys,
// as the search window relies on: two keyed columns, rows appended at the end
// with a key, a first-column text and one keyed sub-item, a row count, and
// clearing all rows.
//
// The list view is virtual (owner data): it holds no rows, only their count,
// and asks for the text of a cell when it draws or is asked for it. The rows
// live with the owner (the hits of a search), so appending and clearing cost
// the same for ten rows and for a million. Row n (counted from 1) has the key
// row prefix + n and its sub-item the key sub-item prefix + n.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace veltrano {

class KeyedListView {
public:
    // Text of a cell: row from 0, column 0 (the row's text) or 1 (the sub-item).
    using CellText = std::function<std::wstring(int row, int column)>;

    // The list view must have been created with LVS_OWNERDATA.
    void Attach(HWND listView, CellText cellText);
    HWND hwnd() const { return hwnd_; }

    void AddColumn(int position, const std::wstring& key, const std::wstring& header, int widthPixels);
    void SetRowKeys(const std::wstring& rowPrefix, const std::wstring& subItemPrefix);

    // The rows 0 .. count-1 are those the owner holds now; rows already
    // shown keep their place, selection and scroll position.
    void SetCount(int count);
    int Count() const;
    void Clear();

    std::wstring ColumnKey(int index) const;
    std::wstring RowKey(int index) const;
    std::wstring SubItemKey(int index) const;
    std::wstring Text(int row, int column) const;

    // Selected rows, top to bottom.
    std::vector<int> SelectedRows() const;
    int SelectedCount() const;

    // The list's notifications, forwarded by its parent: cell texts and the
    // type-ahead search. True (with `result`) when handled.
    bool HandleNotify(const NMHDR& header, LRESULT& result);

private:
    int FindRow(const std::wstring& prefix, int start, bool wrap, bool whole) const;

    HWND hwnd_ = nullptr;
    CellText cellText_;
    std::vector<std::wstring> columnKeys_;
    std::wstring rowPrefix_ = L"Row";
    std::wstring subItemPrefix_ = L"Item";
};

// Brings a virtual list's count up to a growing number of rows while a search
// runs. Every change of the count makes the list redraw its scroll bar at once,
// which costs milliseconds to tens of milliseconds when the display server is
// busy; so the count follows at most every `interval` milliseconds (the first
// rows at once), and Finish() shows them all.
class RowCountPacer {
public:
    explicit RowCountPacer(unsigned intervalMilliseconds = 250) : interval_(intervalMilliseconds) {}
    // True when it changed the count (and so the list redrew its scroll bar).
    bool Update(KeyedListView& list, std::size_t rows);
    void Finish(KeyedListView& list, std::size_t rows);

private:
    unsigned interval_;
    ULONGLONG last_ = 0;
};

}  // namespace veltrano
