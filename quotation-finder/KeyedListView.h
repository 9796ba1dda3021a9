// A report-style list view whose columns, rows and sub-items carry text keys,
// as the search window relies on: two keyed columns, rows appended at the end
// with a key, a first-column text and one keyed sub-item, a row count, and
// clearing all rows. Each row's number (counted from 1) is also its lParam,
// so another process can read which row it is.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace veltrano {

class KeyedListView {
public:
    void Attach(HWND listView);
    HWND hwnd() const { return hwnd_; }

    void AddColumn(int position, const std::wstring& key, const std::wstring& header, int widthPixels);
    void AddRow(const std::wstring& key, const std::wstring& text, const std::wstring& subItemKey,
                const std::wstring& subItemText);
    int Count() const;
    void Clear();

    std::wstring ColumnKey(int index) const;
    std::wstring RowKey(int index) const;
    std::wstring SubItemKey(int index) const;
    std::wstring Text(int row, int column) const;

    // Rows added between these two calls are drawn once, at the end.
    void BeginUpdate();
    void EndUpdate();

private:
    struct RowKeys {
        std::wstring row, subItem;
    };
    HWND hwnd_ = nullptr;
    std::vector<std::wstring> columnKeys_;
    std::vector<RowKeys> rowKeys_;
};

}  // namespace veltrano
