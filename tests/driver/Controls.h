// Reading and driving the standard controls of another process's window:
// texts, the list view's rows and columns, combo boxes and keys. Messages
// whose data the system does not carry between processes (list view items
// and columns) go through a buffer allocated inside the other process.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace tests {

// A child window by its control id (GetDlgItem works across processes).
HWND Child(HWND parent, int id);

// The window's text through WM_GETTEXT, which the system carries between
// processes (GetWindowText does not ask another process's window).
std::wstring TextOfControl(HWND hwnd);
void SetTextOfControl(HWND hwnd, const std::wstring& text);

// Entries of a combo box's list and its selected index.
std::vector<std::wstring> ComboEntries(HWND combo);
int ComboSelection(HWND combo);

struct ListViewRow {
    std::vector<std::wstring> columns;  // one text per column
    LPARAM param = 0;                   // the row's item data
};
int ListViewCount(HWND listView);
std::vector<std::wstring> ListViewHeaders(HWND listView);
std::vector<ListViewRow> ListViewRows(HWND listView);
// One cell's text (row and column from 0), without reading the whole list.
std::wstring ListViewCell(HWND listView, int row, int column);
// Selects and focuses one row (row from 0).
bool SelectListViewRow(HWND listView, int row);
// A cell's text rectangle in the list's client coordinates; empty on failure.
RECT ListViewCellRect(HWND listView, int row, int column);

// Sends WM_DPICHANGED as the system does when a window moves to a monitor
// of another DPI: the new DPI, and the suggested window rectangle in a
// buffer inside the window's process (the system does not carry it over).
LRESULT SendDpiChanged(HWND window, int dpi, const RECT& suggested);

// Posts a click to a button, as the mouse would; returns at once.
void PostClick(HWND button);
// Posts Enter to a window as the keyboard would: key down and key up; the
// program's own message loop makes the character of it.
void PostEnter(HWND hwnd);

}  // namespace tests
