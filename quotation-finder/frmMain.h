// The search window of Veltrano: a search box with the mode choice, the
// two-column result list and the buttons Clear, Search and Exit. Laid out
// from its stored form; every visible text comes from the string table.
//
// The window holds the layout (which grows with the window), the search
// driver and the keyboard focus; the result list's parts sit beside it: the
// rows and their keys (KeyedListView), their drawing with the match marked
// (HitRowPainter), the tips over cut-off cells (CellTips), the box that shows
// one quotation (QuotationBox) and copying rows (RowsCopy).
#pragma once

#include "CellTips.h"
#include "ClipboardOffer.h"
#include "Form.h"
#include "Handles.h"
#include "HitRowPainter.h"
#include "HitsReader.h"
#include "KeyedListView.h"
#include "QuotationBox.h"
#include "QuotationHits.h"
#include "QuotationRecord.h"
#include "QuotationSearch.h"
#include "RowsCopy.h"
#include "StoredFormLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrano {

class frmMain : public common::Form {
public:
    frmMain();
    ~frmMain() override;

    // The file to search; the program's own Data.dbp unless a test sets it.
    void UseDataFile(const std::wstring& path) { dataFile_ = path; }
    // How long the search runs between two pumps; a test shortens it so that
    // a small file is searched across several pumps.
    void UseSearchSlice(unsigned milliseconds) { sliceMilliseconds_ = milliseconds; }
    // The ANSI code page the window takes the system's to be; a test sets
    // another to see how a file is read on such a system.
    void UseSystemCodePage(veltrano::CodePage codePage) { systemCodePage_ = codePage; }

    // The search action: also what the search button and Enter start.
    void Search();
    // The clear action: removes every row.
    void Clear();

    // The whole quotation of a row in a box of its own (Enter, double click).
    void ShowQuotation(int row);
    // The selected rows as "name<TAB>text" lines, CRLF between them.
    std::wstring SelectedText();
    // The same onto the clipboard as Unicode text (Ctrl+C, the context
    // menu's copy item), offered there and handed over when a program pastes
    // or the window goes; handles the window's messages while it gathers.
    veltrano::CopyStats CopySelection();
    // The list's context menu (the caller destroys it).
    HMENU MakeContextMenu() const;

    veltrano::KeyedListView& lvwView() { return list_; }
    const veltrano::CellTips& tips() const { return tips_; }
    const veltrano::HitRowPainter& painter() const { return painter_; }
    HWND quotationBox() const { return quotationBox_.hwnd(); }
    HWND txtSearch() const { return layout_.Children().Hwnd(L"txtSearch"); }
    HWND cboType() const { return layout_.Children().Hwnd(L"cboType"); }
    HWND cmdSearch() const { return layout_.Children().Hwnd(L"cmdSearch"); }
    HWND resultsFrame() const { return frame(1); }
    bool Searching() const { return searching_; }
    // The code page the last search read its file in.
    veltrano::CodePage SearchedCodePage() const { return hits_.Encoding(); }

protected:
    Layout Describe() const override;
    void OnCreate() override;
    void OnLoad() override;
    void OnUnload(bool& cancel) override;
    void OnDpiChanged(int dpi) override;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    SIZE DesignedClientSize() const;
    // Where each control lies at the designed size, at the layout DPI.
    void RememberDesignedPlaces();
    // Moves the controls for the client size: the search box and the list
    // widen, the list grows in height, the mode list and the buttons keep
    // their distance to the right (and bottom) edge.
    void FitToClient();
    void FitColumns();
    std::wstring DataFile() const;
    void ShowDataFileError(const std::wstring& file);
    std::wstring CellText(int row, int column) const;
    // Hit `row` decoded, or nullptr; when the data file has changed since
    // the search, says so once (kDataFileChanged).
    const veltrano::Quotation* Row(int row) const;
    // The same read through `reader`, for the rows of a copy.
    const veltrano::Quotation* Row(int row, veltrano::HitsReader& reader) const;
    // The row read, or nullptr; says so once when the file has changed.
    const veltrano::Quotation* Checked(veltrano::QuotationHits::Read read, const veltrano::Quotation* quotation) const;
    void ShowCount();
    // The search's turn between slices: messages handled, the rows found so
    // far shown, and messages again after a change of the count.
    void SearchPump();
    veltrano::CodePage CodePageFor(const std::wstring& file, const veltrano::FileStamp& stamp);
    void RestoreFocus();
    bool HandleListNotify(const NMHDR& header, LRESULT& result);
    void ContextMenuAt(POINT screen);

    // The child windows the code speaks to by name (nullptr before OnCreate).
    HWND frame(int index) const { return layout_.Children().Hwnd(L"fmeFrame", index); }
    HWND cmdClear() const { return layout_.Children().Hwnd(L"cmdClear"); }
    HWND cmdExit() const { return layout_.Children().Hwnd(L"cmdExit"); }

    static LRESULT CALLBACK SearchBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);

    controls::StoredFormLayout layout_;
    veltrano::KeyedListView list_;
    veltrano::HitRowPainter painter_;
    veltrano::CellTips tips_;
    veltrano::QuotationBox quotationBox_;

    // Each control's place at the designed client size (client coordinates).
    struct Place {
        HWND hwnd;
        RECT designed;
    };
    std::vector<Place> places_;
    // How much larger than designed the client area was before a DPI
    // change, scaled to the new DPI: the window keeps its extra room.
    SIZE grown_{0, 0};
    int nameColumnWidth_ = 0;

    HWND focus_ = nullptr;  // the control that had the focus when the window was left

    bool searching_ = false;
    bool copying_ = false;
    // The rows copied last, until a program pastes them or the window goes.
    veltrano::ClipboardOffer clipboard_;
    // Each search and clear changes it: a copy running meanwhile stops.
    unsigned rowsGeneration_ = 0;
    // What the list shows: the hits of the last search, read back and
    // decoded on demand.
    veltrano::QuotationHits hits_;
    mutable bool fileChanged_ = false;  // found so since the search began
    unsigned searches_ = 0;             // searches begun, to tell their messages apart
    veltrano::RowCountPacer shown_;
    std::size_t countShown_ = SIZE_MAX;  // in the frame's caption; SIZE_MAX: none
    // The code page decided for the file last searched, and what it looked like then.
    std::optional<std::pair<veltrano::FileStamp, veltrano::CodePage>> fileCodePage_;
    std::optional<veltrano::CodePage> systemCodePage_;
    std::optional<std::wstring> dataFile_;
    unsigned sliceMilliseconds_ = veltrano::SearchOptions{}.sliceMilliseconds;
};

}  // namespace veltrano
