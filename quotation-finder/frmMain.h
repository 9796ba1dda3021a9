// The search window of Veltrano: a search box with the mode choice, the
// two-column result list and the buttons Clear, Search and Exit. Laid out
// from its stored form; every visible text comes from the string table.
#pragma once

#include "Form.h"
#include "KeyedListView.h"
#include "QuotationRecord.h"
#include "StoredForm.h"

#include <optional>
#include <string>
#include <vector>

class frmMain : public host::Form {
public:
    frmMain();
    ~frmMain() override;

    // The file to search; the program's own Data.dbp unless a test sets it.
    void UseDataFile(const std::wstring& path) { dataFile_ = path; }

    // The search action: also what the search button and Enter start.
    void Search();
    // The clear action: removes every row.
    void Clear();

    veltrano::KeyedListView& lvwView() { return list_; }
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
    HWND CreateStoredControl(const controls::StoredControl& control);
    RECT PixelRectOf(const controls::StoredControl& control) const;
    // The window's font at the layout DPI.
    HFONT CreateWindowFont() const;
    void FlushHits();
    std::wstring DataFile() const;

    static LRESULT CALLBACK SearchBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                          DWORD_PTR self);

    controls::StoredForm stored_;
    bool storedLoaded_ = false;
    HFONT font_ = nullptr;
    HWND fmeFrame_[2] = {};
    HWND txtSearch_ = nullptr;
    HWND cboType_ = nullptr;
    HWND cmdClear_ = nullptr;
    HWND cmdSearch_ = nullptr;
    HWND cmdExit_ = nullptr;
    veltrano::KeyedListView list_;

    bool searching_ = false;
    std::vector<veltrano::Quotation> pendingHits_;
    std::optional<std::wstring> dataFile_;
};
