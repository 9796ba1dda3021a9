// The search window of Veltrano: a search box with the mode choice, the
// two-column result list and the buttons Clear, Search and Exit. Laid out
// from its stored form; every visible text comes from the string table.
#pragma once

#include "Form.h"
#include "Handles.h"
#include "KeyedListView.h"
#include "QuotationHits.h"
#include "QuotationRecord.h"
#include "QuotationSearch.h"
#include "StoredForm.h"
#include "StoredFormChildren.h"

#include <optional>
#include <string>
#include <vector>

class frmMain : public host::Form {
public:
    frmMain();
    ~frmMain() override;

    // The file to search; the program's own Data.dbp unless a test sets it.
    void UseDataFile(const std::wstring& path) { dataFile_ = path; }
    // How long the search runs between two pumps; a test shortens it so that
    // a small file is searched across several pumps.
    void UseSearchSlice(unsigned milliseconds) { sliceMilliseconds_ = milliseconds; }

    // The search action: also what the search button and Enter start.
    void Search();
    // The clear action: removes every row.
    void Clear();

    // The whole quotation of a row (author and text) in a read-only box from
    // which it can be copied; Enter and a double click on a row open it.
    void ShowQuotation(int row);
    // The selected rows as "name<TAB>text" lines, and onto the clipboard as
    // Unicode text (Ctrl+C, the context menu's copy item).
    std::wstring SelectedText() const;
    bool CopySelection();
    // The text the tip shows over a point of the list's client area: the
    // cell's whole text when the column cuts it off, otherwise nothing.
    std::wstring TipTextAt(POINT listPoint) const;
    // The list's context menu (the caller destroys it).
    HMENU MakeContextMenu() const;

    veltrano::KeyedListView& lvwView() { return list_; }
    HWND quotationBox() const { return quotationBox_; }
    HWND txtSearch() const { return txtSearch_; }
    HWND cboType() const { return cboType_; }
    HWND cmdSearch() const { return cmdSearch_; }
    bool Searching() const { return searching_; }

protected:
    Layout Describe() const override;
    void OnCreate() override;
    void OnLoad() override;
    void OnUnload(bool& cancel) override;
    void OnDpiChanged(int dpi) override;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    // The window's font at the layout DPI.
    win::Font CreateWindowFont() const;
    void FlushHits();
    std::wstring DataFile() const;
    std::wstring CellText(int row, int column) const;
    // Reads hit `row` back; when the data file has changed since the search,
    // says so once (kDataFileChanged) and gives false.
    bool ReadHit(int row, veltrano::Quotation& out) const;
    void CreateTip();
    void TrackTip(POINT listPoint);
    bool HandleListNotify(const NMHDR& header, LRESULT& result);

    static LRESULT CALLBACK SearchBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    static INT_PTR CALLBACK QuotationBoxProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

    controls::StoredForm stored_;
    bool storedLoaded_ = false;
    win::Font font_;
    controls::StoredFormChildren children_;
    HWND fmeFrame_[2] = {};
    HWND txtSearch_ = nullptr;
    HWND cboType_ = nullptr;
    HWND cmdClear_ = nullptr;
    HWND cmdSearch_ = nullptr;
    HWND cmdExit_ = nullptr;
    veltrano::KeyedListView list_;

    bool searching_ = false;
    // What the list shows: the hits of the last search, read back and
    // decoded on demand (the last one decoded is kept, as a row is asked for
    // column by column).
    veltrano::QuotationHits hits_;
    mutable bool fileChanged_ = false;  // found so since the search began
    unsigned searches_ = 0;             // searches begun, to tell their messages apart
    veltrano::RowCountPacer shown_;
    mutable int decodedRow_ = -1;
    mutable veltrano::Quotation decoded_;
    HWND tip_ = nullptr;
    POINT tipCell_{-1, -1};  // row, column under the pointer
    HWND quotationBox_ = nullptr;
    std::optional<std::wstring> dataFile_;
    unsigned sliceMilliseconds_ = veltrano::SearchOptions{}.sliceMilliseconds;
};
