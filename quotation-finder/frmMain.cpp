#include "frmMain.h"

#include "AccessibleName.h"
#include "AppHost.h"
#include "FileCodePage.h"
#include "QuotationFile.h"
#include "SystemDll.h"
#include "Units.h"
#include "VeltranoResources.h"
#include "mdlCommon.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

namespace veltrano {

namespace {

enum ControlId : int {
    kFrame0 = IDC_FRAME_SEARCH,
    kFrame1 = IDC_FRAME_RESULTS,
    kSearchBox = IDC_SEARCH_TEXT,
    kModeList = IDC_MODE,
    kResultList = IDC_RESULTS,
    kClearButton = IDC_CLEAR,
    kSearchButton = IDC_SEARCH,
    kExitButton = IDC_EXIT,
};

std::wstring Str(UINT id) { return common::LoadResString(id).value_or(L""); }

std::wstring WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(std::size_t(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(std::size_t(std::max(got, 0)));
    return text;
}

// Child-window identifiers of the stored controls.
const controls::StoredChildId kIds[] = {
    {L"fmeFrame", 0, kFrame0},         {L"fmeFrame", 1, kFrame1},     {L"txtSearch", -1, kSearchBox},
    {L"cboType", -1, kModeList},       {L"lvwView", -1, kResultList}, {L"cmdClear", -1, kClearButton},
    {L"cmdSearch", -1, kSearchButton}, {L"cmdExit", -1, kExitButton},
};

// Posted when the hits can no longer be read back because the data file is
// gone or has changed since the search: said from a message of its own, as
// the rows are read while the list paints or answers a notification.
constexpr UINT kDataFileChanged = WM_APP + 1;

int PointX(LPARAM lp) { return int(short(LOWORD(lp))); }
int PointY(LPARAM lp) { return int(short(HIWORD(lp))); }

RECT PlaceInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A count in the user's number format ("348,336"), without decimals.
std::wstring FormatCount(std::size_t count) {
    const std::wstring digits = std::to_wstring(count);
    NUMBERFMTW format{};
    wchar_t grouping[16] = L"3;0", decimal[8] = L".", thousand[8] = L",";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand, 8);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, 16);
    // "3;0" means groups of three throughout, which the format calls 30.
    UINT groups = 0;
    for (const wchar_t* p = grouping; *p; ++p)
        if (*p >= L'0' && *p <= L'9') groups = groups * 10 + UINT(*p - L'0');
    format.Grouping = groups % 10 == 0 ? groups / 10 : groups * 10;
    format.lpDecimalSep = decimal;
    format.lpThousandSep = thousand;
    format.LeadingZero = 1;
    wchar_t out[64];
    if (GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits.c_str(), &format, out, 64) > 0) return out;
    return digits;
}

}  // namespace

frmMain::frmMain() {
    controls::FontSpec font{L"宋体", 9.0};
    font.charset = GB2312_CHARSET;
    layout_.Load(L"frmMain", font);
}

frmMain::~frmMain() = default;

SIZE frmMain::DesignedClientSize() const { return layout_.DesignedClientSize(4680, 3120); }

common::Form::Layout frmMain::Describe() const {
    Layout layout;
    layout.className = L"VeltranoMain";
    layout.caption = common::Title();
    // A sizing border and a maximize box: the designed size is the smallest.
    layout.style = WS_OVERLAPPEDWINDOW;
    const SIZE designed = DesignedClientSize();
    layout.clientWidth = designed.cx + grown_.cx;
    layout.clientHeight = designed.cy + grown_.cy;
    layout.dpi = controls::ScreenDpiY();
    layout.icon = common::ProgramIcon();
    return layout;
}

void frmMain::OnCreate() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    win::sysdll::InitCommonControlsEx(&icc);

    controls::StoredFormChildren& children = layout_.Children();
    children.SetControlIds(kIds);
    children.SetPrepareHook([](controls::StoredChildRequest& request) {
        // The list holds no rows of its own: they are the hits, asked for as
        // they are shown.
        if (request.windowClass == std::wstring_view(WC_LISTVIEWW)) request.style |= LVS_OWNERDATA;
    });
    layout_.Create(hwnd());
    auto cellText = [this](int row, int column) { return CellText(row, column); };
    if (HWND list = children.Hwnd(L"lvwView")) {
        list_.Attach(list, cellText);
        list_.SetRowKeys(L"Search", L"Item");
        painter_.Attach(list, cellText);
        tips_.Create(hwnd(), list, cellText);
        win::sysdll::SetWindowSubclass(list, ListProc, 2, reinterpret_cast<DWORD_PTR>(this));
    }
    if (txtSearch()) win::sysdll::SetWindowSubclass(txtSearch(), SearchBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
    RememberDesignedPlaces();
    focus_ = txtSearch();
}

void frmMain::RememberDesignedPlaces() {
    places_.clear();
    for (HWND child : {frame(0), txtSearch(), cboType(), frame(1), list_.hwnd(), cmdClear(), cmdSearch(), cmdExit()})
        if (child) places_.push_back(Place{child, PlaceInParent(child)});
}

void frmMain::FitToClient() {
    RECT client{};
    if (!GetClientRect(hwnd(), &client) || places_.empty()) return;
    const SIZE designed = DesignedClientSize();
    const int wider = std::max(0, int(client.right) - int(designed.cx));
    const int taller = std::max(0, int(client.bottom) - int(designed.cy));
    // Deferred together, so that the controls move in one step.
    HDWP moves = BeginDeferWindowPos(int(places_.size()));
    for (const Place& place : places_) {
        RECT r = place.designed;
        if (place.hwnd == frame(0) || place.hwnd == txtSearch()) {
            r.right += wider;
        } else if (place.hwnd == cboType()) {
            OffsetRect(&r, wider, 0);
        } else if (place.hwnd == frame(1) || place.hwnd == list_.hwnd()) {
            r.right += wider;
            r.bottom += taller;
        } else {  // the buttons
            OffsetRect(&r, wider, taller);
        }
        if (moves)
            moves = DeferWindowPos(moves, place.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves) EndDeferWindowPos(moves);
    // Group boxes draw their frame where they were too; the window's
    // background under them is drawn again.
    InvalidateRect(hwnd(), nullptr, TRUE);
    FitColumns();
}

void frmMain::FitColumns() {
    HWND list = list_.hwnd();
    if (!list || nameColumnWidth_ <= 0) return;
    RECT client{};
    GetClientRect(list, &client);
    // The text column takes the rest, less room for a vertical scroll bar
    // (so that a scroll bar coming never brings a horizontal one with it).
    const int textWidth = int(client.right) - nameColumnWidth_ - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(nameColumnWidth_, 0));
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(std::max(textWidth, 40), 0));
}

void frmMain::OnDpiChanged(int dpi) {
    const int oldDpi = controls::ScreenDpiY();
    // The extra room the user gave the window grows with the DPI too.
    if (layout_.Created()) {
        RECT client{};
        GetClientRect(hwnd(), &client);
        const SIZE designed = DesignedClientSize();
        grown_ = SIZE{MulDiv(std::max(0, int(client.right - designed.cx)), dpi, oldDpi),
                      MulDiv(std::max(0, int(client.bottom - designed.cy)), dpi, oldDpi)};
    }
    layout_.ChangeDpi(dpi);
    // Before OnCreate there is nothing to move yet.
    if (!layout_.Created()) return;
    RememberDesignedPlaces();
    if (nameColumnWidth_ > 0) nameColumnWidth_ = MulDiv(nameColumnWidth_, dpi, oldDpi);
    FitToClient();
}

void frmMain::OnLoad() {
    SetCaption(common::Title());
    SetWindowTextW(frame(0), Str(IDS_FRAME_SEARCH).c_str());
    SetWindowTextW(frame(1), Str(IDS_FRAME_RESULTS).c_str());
    SetWindowTextW(cmdClear(), Str(IDS_CLEAR).c_str());
    SetWindowTextW(cmdSearch(), Str(IDS_FIND).c_str());
    SetWindowTextW(cmdExit(), Str(IDS_EXIT).c_str());
    // The boxes and the list are named after their group, for screen readers.
    veltrano::SetAccessibleName(txtSearch(), Str(IDS_FRAME_SEARCH));
    veltrano::SetAccessibleName(cboType(), Str(IDS_FRAME_SEARCH));
    veltrano::SetAccessibleName(list_.hwnd(), Str(IDS_FRAME_RESULTS));

    // The name column is wide enough for seven characters; the text column
    // takes the rest.
    RECT client{};
    GetClientRect(list_.hwnd(), &client);
    nameColumnWidth_ = MulDiv(client.right, 3, 10);
    list_.AddColumn(1, L"Derivation", Str(IDS_COLUMN_NAME), nameColumnWidth_);
    list_.AddColumn(2, L"Text", Str(IDS_COLUMN_TEXT), 40);
    FitColumns();

    SendMessageW(cboType(), CB_ADDSTRING, 0, LPARAM(Str(IDS_BY_NAME).c_str()));
    SendMessageW(cboType(), CB_ADDSTRING, 0, LPARAM(Str(IDS_BY_TEXT).c_str()));
    SendMessageW(cboType(), CB_SETCURSEL, 0, 0);
}

std::wstring frmMain::DataFile() const {
    return dataFile_ ? *dataFile_ : common::mdlCommon::JoinPath(common::Path(), L"Data.dbp");
}

void frmMain::ShowDataFileError(const std::wstring& file) {
    // Which file: the one beside the program is not always the one the user
    // thinks of (a copy of the program started from another folder).
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(file.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = GetFullPathNameW(file.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    full.resize(n > 0 && n < full.size() ? n : 0);
    if (full.empty()) full = file;
    common::ShowMessage(Str(IDS_DICTIONARY) + L"\r\n" + full, MB_OK | MB_ICONERROR, Str(IDS_ERROR));
}

void frmMain::Clear() {
    list_.Clear();
    hits_.Clear();
    ++rowsGeneration_;
    countShown_ = SIZE_MAX;
    SetWindowTextW(frame(1), Str(IDS_FRAME_RESULTS).c_str());
}

void frmMain::ShowCount() {
    const std::size_t count = std::size_t(std::max(list_.Count(), 0));
    if (count == countShown_) return;
    countShown_ = count;
    const std::wstring caption =
        common::mdlCommon::FillPlaceholders(Str(IDS_RESULTS_COUNT), {L"%1", FormatCount(count)});
    SetWindowTextW(frame(1), caption.c_str());
}

const veltrano::Quotation* frmMain::Row(int row) const {
    if (row < 0) return nullptr;
    const veltrano::Quotation* quotation = nullptr;
    const veltrano::QuotationHits::Read read = hits_.Row(std::size_t(row), quotation);
    return Checked(read, quotation);
}

const veltrano::Quotation* frmMain::Row(int row, veltrano::HitsReader& reader) const {
    if (row < 0) return nullptr;
    const veltrano::Quotation* quotation = nullptr;
    const veltrano::QuotationHits::Read read = reader.Row(std::size_t(row), quotation);
    return Checked(read, quotation);
}

const veltrano::Quotation* frmMain::Checked(veltrano::QuotationHits::Read read,
                                            const veltrano::Quotation* quotation) const {
    if (read == veltrano::QuotationHits::Read::Gone && !fileChanged_) {
        fileChanged_ = true;
        PostMessageW(hwnd(), kDataFileChanged, WPARAM(searches_), 0);
    }
    return read == veltrano::QuotationHits::Read::Ok ? quotation : nullptr;
}

std::wstring frmMain::CellText(int row, int column) const {
    const veltrano::Quotation* quotation = Row(row);
    if (!quotation) return L"";
    return column == 0 ? quotation->name : quotation->text;
}

veltrano::CodePage frmMain::CodePageFor(const std::wstring& file, const veltrano::FileStamp& stamp) {
    // Decided once for a file, as long as it stays as it was.
    if (fileCodePage_ && fileCodePage_->first == stamp) return fileCodePage_->second;
    const veltrano::CodePage system = systemCodePage_.value_or(veltrano::SystemAnsiCodePage());
    const veltrano::CodePage chosen = veltrano::CodePageForFile(system, file);
    fileCodePage_.emplace(stamp, chosen);
    return chosen;
}

void frmMain::SearchPump() {
    common::PumpMessages();
    // A change of the count redraws the list's scroll bar at once, which
    // takes tens of milliseconds on a busy display: messages are handled
    // again after it, so that it never adds to a slice.
    if (shown_.Update(list_, hits_.size())) {
        ShowCount();
        common::PumpMessages();
    }
}

void frmMain::Search() {
    // Enter in the search box during a search does nothing: the search
    // button is disabled for the same reason, and a nested search would
    // clear the list under the running one.
    if (searching_) return;

    const std::wstring text = veltrano::TrimSpaces(WindowText(txtSearch()));
    if (text.empty()) {
        common::ShowMessage(Str(IDS_ENTER_TEXT), MB_OK | MB_ICONERROR, Str(IDS_ERROR));
        return;
    }
    // A file that exists but cannot be read (a folder of that name, a file
    // locked or without permission) is as unusable as a missing one: say so
    // instead of listing nothing.
    const std::wstring file = DataFile();
    veltrano::QuotationFile data;
    if (!common::mdlCommon::FileExists(file) || !data.Open(file)) {
        ShowDataFileError(file);
        return;
    }

    // The hits are read back from this file as they are shown; what it looks
    // like now tells later whether it is still the file searched.
    // (A file whose stamp cannot be taken is never read back: the first row
    // shown says so.)
    veltrano::FileStamp stamp;
    data.Stamp(stamp);
    veltrano::SearchOptions options;
    options.codePage = CodePageFor(file, stamp);
    options.sliceMilliseconds = sliceMilliseconds_;

    // The search button goes grey; the keyboard focus must not go with it.
    // It waits in the search box and comes back when the button does.
    const bool buttonHadFocus = GetFocus() == cmdSearch();
    if (buttonHadFocus) SetFocus(txtSearch());
    EnableWindow(cmdSearch(), FALSE);
    searching_ = true;

    // Clearing the rows redraws the list's scroll bar at once; the window
    // answers in between, before the first slice.
    list_.Clear();
    hits_.Start(file, stamp, options.codePage);
    ++rowsGeneration_;
    fileChanged_ = false;
    ++searches_;
    ShowCount();
    common::PumpMessages();

    // The query the search starts with is the one checked above: the box
    // may be emptied while the window answers before the first slice, and an
    // empty text would match every record. Later re-reads that find the box
    // empty keep the query too, as the search does.
    auto readMode = [this] {
        return SendMessageW(cboType(), CB_GETCURSEL, 0, 0) == 0 ? veltrano::SearchField::Name
                                                                : veltrano::SearchField::Text;
    };
    veltrano::SearchQuery current{text, readMode()};
    painter_.Mark(current.text, current.field);
    veltrano::SearchHooks hooks;
    hooks.readQuery = [this, &current, readMode] {
        veltrano::SearchQuery query{veltrano::TrimSpaces(WindowText(txtSearch())), readMode()};
        if (query.text.empty()) return current;
        // The rows are marked with the query that found them.
        current = query;
        painter_.Mark(query.text, query.field);
        return query;
    };
    hooks.onHit = [this](std::uint64_t number, const std::uint8_t*) { hits_.Add(number); };
    hooks.pump = [this] { SearchPump(); };
    // A file found changed while its first hits were shown is not searched on.
    hooks.stop = [this] { return fileChanged_; };
    veltrano::SearchFile(data, hooks, options);
    // A pump between the last slice and the final change of the count, so
    // that the window never waits for both at once.
    common::PumpMessages();
    shown_.Finish(list_, hits_.size());
    ShowCount();

    searching_ = false;
    EnableWindow(cmdSearch(), TRUE);
    if (buttonHadFocus && GetFocus() == txtSearch()) SetFocus(cmdSearch());
}

void frmMain::OnUnload(bool& cancel) {
    const int answer =
        common::ShowMessage(Str(IDS_EXIT_QUESTION), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Str(IDS_NOTICE));
    if (answer == IDYES) {
        // Rows copied and not yet pasted stay on the clipboard.
        clipboard_.HandOverBeforeLeaving();
        Hide();
        common::PumpMessages();
        common::EndProgram();
    }
    cancel = true;
    common::PumpMessages();
}

void frmMain::RestoreFocus() {
    HWND to = focus_ && IsWindow(focus_) && IsWindowEnabled(focus_) && IsWindowVisible(focus_) ? focus_ : txtSearch();
    if (to) SetFocus(to);
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case kDataFileChanged:
            // The rows would have to come from a file that is no longer the
            // one searched: they go, and the user is told as for a file that
            // cannot be read. (Unless a new search has begun since the message
            // left.)
            if (wp != WPARAM(searches_)) return 0;
            Clear();
            ShowDataFileError(DataFile());
            return 0;
        case WM_ACTIVATE:
            // As a dialog does: the control that had the focus when the window
            // was left has it again when the window comes back (the search box
            // the first time), never the bare window.
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focused = GetFocus();
                if (focused && IsChild(hwnd(), focused)) focus_ = focused;
            } else if (!HIWORD(wp)) {
                RestoreFocus();
            }
            return 0;
        case WM_SETFOCUS: RestoreFocus(); return 0;
        case WM_SIZE:
            if (wp != SIZE_MINIMIZED) FitToClient();
            return 0;
        case WM_GETMINMAXINFO: {
            // The designed size is the smallest: frame and caption added as
            // the window has them now.
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            RECT outer{}, client{};
            if (info && GetWindowRect(hwnd(), &outer) && GetClientRect(hwnd(), &client)) {
                const SIZE designed = DesignedClientSize();
                info->ptMinTrackSize.x = designed.cx + (outer.right - outer.left) - client.right;
                info->ptMinTrackSize.y = designed.cy + (outer.bottom - outer.top) - client.bottom;
            }
            return 0;
        }
        case WM_NOTIFY:
            if (lp) {
                LRESULT result = 0;
                if (HandleListNotify(*reinterpret_cast<const NMHDR*>(lp), result)) return result;
            }
            break;
        case WM_COMMAND:
            if (HIWORD(wp) == BN_CLICKED) {
                switch (LOWORD(wp)) {
                    case kSearchButton: Search(); return 0;
                    case kClearButton: Clear(); return 0;
                    case kExitButton: Unload(); return 0;
                    default: break;
                }
            }
            break;
        default: break;
    }
    return Form::HandleMessage(msg, wp, lp);
}

LRESULT CALLBACK frmMain::SearchBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    // Enter belongs to the box (the dialog keys would otherwise turn it into
    // the default button); its character starts the search and is swallowed.
    if (msg == WM_GETDLGCODE && lp) {
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
            return win::sysdll::DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTALLKEYS;
    }
    if (msg == WM_CHAR && wp == 13) {
        reinterpret_cast<frmMain*>(self)->Search();
        return 0;
    }
    return win::sysdll::DefSubclassProc(hwnd, msg, wp, lp);
}

// ---- the result list ---------------------------------------------------------

bool frmMain::HandleListNotify(const NMHDR& header, LRESULT& result) {
    if (tips_.HandleNotify(header, result)) return true;
    if (header.hwndFrom != list_.hwnd()) return false;
    if (list_.HandleNotify(header, result)) return true;
    switch (header.code) {
        case NM_CUSTOMDRAW:
            result = painter_.CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(header)));
            return true;
        case NM_DBLCLK: {
            const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
            if (activate.iItem >= 0) ShowQuotation(activate.iItem);
            result = 0;
            return true;
        }
        default: return false;
    }
}

std::wstring frmMain::SelectedText() {
    veltrano::CopyHooks hooks;
    veltrano::HitsReader reader(hits_);
    hooks.row = [this, &reader](int row) { return Row(row, reader); };
    veltrano::PiecedText text;
    veltrano::CopyStats stats;
    veltrano::GatherSelectedRows(list_, hooks, text, stats);
    return text.Joined();
}

veltrano::CopyStats frmMain::CopySelection() {
    if (copying_) return {};
    copying_ = true;
    const unsigned generation = rowsGeneration_;
    veltrano::CopyHooks hooks;
    // Read in one pass through the file, not through the list's reads.
    veltrano::HitsReader reader(hits_);
    hooks.row = [this, &reader](int row) { return Row(row, reader); };
    // The user may search or clear meanwhile: then the rows are no longer
    // the ones selected, and nothing is copied.
    hooks.pump = [this, generation] {
        common::PumpMessages();
        return generation == rowsGeneration_ && !fileChanged_;
    };
    const veltrano::CopyStats stats = veltrano::CopySelectedRows(clipboard_, list_, hooks, sliceMilliseconds_);
    copying_ = false;
    return stats;
}

HMENU frmMain::MakeContextMenu() const {
    HMENU menu = CreatePopupMenu();
    if (menu)
        AppendMenuW(menu, MF_STRING | (list_.SelectedCount() == 0 ? MF_GRAYED : 0), IDC_COPY, Str(IDS_COPY).c_str());
    return menu;
}

void frmMain::ShowQuotation(int row) {
    if (quotationBox_.hwnd() || row < 0 || row >= list_.Count()) return;
    const veltrano::Quotation* quotation = Row(row);
    if (quotation) quotationBox_.Show(hwnd(), *quotation);
}

void frmMain::ContextMenuAt(POINT at) {
    HWND list = list_.hwnd();
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the focused row
        RECT r{};
        r.left = LVIR_LABEL;
        const int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
        if (row < 0 || !SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&r))) r = RECT{};
        at = POINT{r.left, r.bottom};
        ClientToScreen(list, &at);
    }
    if (HMENU menu = MakeContextMenu()) {
        const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd(), nullptr));
        DestroyMenu(menu);
        if (chosen == IDC_COPY) CopySelection();
    }
}

LRESULT CALLBACK frmMain::ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* form = reinterpret_cast<frmMain*>(self);
    switch (msg) {
        case WM_GETDLGCODE:
            // Enter opens the focused row instead of pressing a button.
            if (lp) {
                const MSG* m = reinterpret_cast<const MSG*>(lp);
                if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
                    return win::sysdll::DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTALLKEYS;
            }
            break;
        case WM_KEYDOWN:
            if (wp == VK_RETURN) {
                const int focused = int(SendMessageW(hwnd, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
                const int row =
                    focused >= 0 ? focused : int(SendMessageW(hwnd, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
                form->ShowQuotation(row);
                return 0;
            }
            if (wp == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {  // Ctrl+A: every row
                LVITEMW all{};
                all.stateMask = all.state = LVIS_SELECTED;
                SendMessageW(hwnd, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&all));
                return 0;
            }
            break;
        case WM_CHAR:
            if (wp == 13 || wp == 1) return 0;  // Enter and Ctrl+A: handled as keys above
            if (wp == 3) {                      // Ctrl+C
                form->CopySelection();
                return 0;
            }
            break;
        case WM_CONTEXTMENU: form->ContextMenuAt(POINT{PointX(lp), PointY(lp)}); return 0;
        case WM_MOUSEMOVE: form->tips_.Track(POINT{PointX(lp), PointY(lp)}); break;
        default: break;
    }
    return win::sysdll::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace veltrano
