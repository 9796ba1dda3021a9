#include "frmMain.h"

#include "AppHost.h"
#include "DrawingSurface.h"
#include "MemoryStream.h"
#include "ProgramResources.h"
#include "QuotationFile.h"
#include "QuotationSearch.h"
#include "StoredFormResource.h"
#include "Units.h"
#include "VeltranoResources.h"
#include "mdlCommon.h"
#include "SystemDll.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstring>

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

std::wstring Str(UINT id) { return host::LoadResString(id).value_or(L""); }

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

}  // namespace

frmMain::frmMain() {
    std::wstring error;
    storedLoaded_ = controls::LoadStoredFormResource(nullptr, L"frmMain", stored_, &error);
}

frmMain::~frmMain() = default;

host::Form::Layout frmMain::Describe() const {
    Layout layout;
    layout.className = L"VeltranoMain";
    layout.caption = host::Title();
    // Fixed single border without a maximize box.
    layout.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    layout.clientWidth = controls::TwipsToPixelsX(stored_.settings.ReadInt32(L"ClientWidth", 4680));
    layout.clientHeight = controls::TwipsToPixelsY(stored_.settings.ReadInt32(L"ClientHeight", 3120));
    layout.dpi = controls::ScreenDpiY();
    layout.icon = static_cast<HICON>(
        LoadImageW(host::Instance(), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    return layout;
}

void frmMain::OnCreate() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    sysdll::InitCommonControlsEx(&icc);

    font_ = CreateWindowFont();

    children_.SetWindowFont(font_.Get());
    children_.SetControlIds(kIds);
    children_.SetPrepareHook([](controls::StoredChildRequest& request) {
        // The list holds no rows of its own: they are the hits, asked for as
        // they are shown. The selection stays visible while the focus is away.
        if (request.windowClass == std::wstring_view(WC_LISTVIEWW)) request.style |= LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    });
    children_.Create(hwnd(), stored_);
    fmeFrame_[0] = children_.Hwnd(L"fmeFrame", 0);
    fmeFrame_[1] = children_.Hwnd(L"fmeFrame", 1);
    txtSearch_ = children_.Hwnd(L"txtSearch");
    cboType_ = children_.Hwnd(L"cboType");
    cmdClear_ = children_.Hwnd(L"cmdClear");
    cmdSearch_ = children_.Hwnd(L"cmdSearch");
    cmdExit_ = children_.Hwnd(L"cmdExit");
    if (HWND list = children_.Hwnd(L"lvwView")) {
        list_.Attach(list, [this](int row, int column) { return CellText(row, column); });
        list_.SetRowKeys(L"Search", L"Item");
    }
    if (txtSearch_) sysdll::SetWindowSubclass(txtSearch_, SearchBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
    if (list_.hwnd()) {
        sysdll::SetWindowSubclass(list_.hwnd(), ListProc, 2, reinterpret_cast<DWORD_PTR>(this));
        CreateTip();
    }
}

win::Font frmMain::CreateWindowFont() const {
    controls::FontSpec spec{L"宋体", 9.0};
    spec.charset = GB2312_CHARSET;
    return controls::CreateFontFor(stored_.settings.ReadFont(L"Font", spec));
}

void frmMain::OnDpiChanged(int dpi) {
    const int oldDpi = controls::ScreenDpiY();
    controls::SetLayoutDpi(dpi);
    // Before OnCreate there is nothing to move yet.
    if (!font_) return;
    win::Font next = CreateWindowFont();
    children_.Relayout(next.Get());
    if (next) font_ = std::move(next);
    // The columns keep their share of the list.
    if (HWND list = list_.hwnd()) {
        for (int column = 0; column < 2; ++column) {
            const int width = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(column), 0));
            if (width > 0)
                SendMessageW(list, LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(MulDiv(width, dpi, oldDpi), 0));
        }
    }
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void frmMain::OnLoad() {
    SetCaption(host::Title());
    SetWindowTextW(fmeFrame_[0], Str(IDS_FRAME_SEARCH).c_str());
    SetWindowTextW(fmeFrame_[1], Str(IDS_FRAME_RESULTS).c_str());
    SetWindowTextW(cmdClear_, Str(IDS_CLEAR).c_str());
    SetWindowTextW(cmdSearch_, Str(IDS_FIND).c_str());
    SetWindowTextW(cmdExit_, Str(IDS_EXIT).c_str());

    // The name column is wide enough for seven characters; the text column
    // takes the rest, less a vertical scroll bar.
    RECT client{};
    GetClientRect(list_.hwnd(), &client);
    const int nameWidth = MulDiv(client.right, 3, 10);
    const int textWidth = client.right - nameWidth - GetSystemMetrics(SM_CXVSCROLL);
    list_.AddColumn(1, L"Derivation", Str(IDS_COLUMN_NAME), nameWidth);
    list_.AddColumn(2, L"Text", Str(IDS_COLUMN_TEXT), std::max(textWidth, 40));

    SendMessageW(cboType_, CB_ADDSTRING, 0, LPARAM(Str(IDS_BY_NAME).c_str()));
    SendMessageW(cboType_, CB_ADDSTRING, 0, LPARAM(Str(IDS_BY_TEXT).c_str()));
    SendMessageW(cboType_, CB_SETCURSEL, 0, 0);
}

std::wstring frmMain::DataFile() const {
    return dataFile_ ? *dataFile_ : mdlCommon::JoinPath(host::Path(), L"Data.dbp");
}

void frmMain::Clear() {
    list_.Clear();
    hits_.Clear();
    decodedRow_ = -1;
}

void frmMain::FlushHits() {
    // The rows are the hits themselves: showing the new ones is a count.
    shown_.Update(list_, hits_.size());
}

bool frmMain::ReadHit(int row, veltrano::Quotation& out) const {
    if (row < 0) return false;
    const veltrano::QuotationHits::Read read = hits_.Get(std::size_t(row), out);
    if (read == veltrano::QuotationHits::Read::Gone && !fileChanged_) {
        fileChanged_ = true;
        PostMessageW(hwnd(), kDataFileChanged, WPARAM(searches_), 0);
    }
    return read == veltrano::QuotationHits::Read::Ok;
}

std::wstring frmMain::CellText(int row, int column) const {
    if (row != decodedRow_) {
        decodedRow_ = -1;
        if (!ReadHit(row, decoded_)) return L"";
        decodedRow_ = row;
    }
    return column == 0 ? decoded_.name : decoded_.text;
}

void frmMain::Search() {
    // Enter in the search box during a search does nothing: the search
    // button is disabled for the same reason, and a nested search would
    // clear the list under the running one.
    if (searching_) return;

    const std::wstring text = veltrano::TrimSpaces(WindowText(txtSearch_));
    if (text.empty()) {
        host::ShowMessage(Str(IDS_ENTER_TEXT), MB_OK | MB_ICONERROR, Str(IDS_ERROR));
        return;
    }
    // A file that exists but cannot be read (a folder of that name, a file
    // locked or without permission) is as unusable as a missing one: say so
    // instead of listing nothing.
    const std::wstring file = DataFile();
    veltrano::QuotationFile data;
    if (!mdlCommon::FileExists(file) || !data.Open(file)) {
        host::ShowMessage(Str(IDS_DICTIONARY), MB_OK | MB_ICONERROR, Str(IDS_ERROR));
        return;
    }

    // The hits are read back from this file as they are shown; what it looks
    // like now tells later whether it is still the file searched.
    // (A file whose stamp cannot be taken is never read back: the first row
    // shown says so.)
    veltrano::FileStamp stamp;
    data.Stamp(stamp);
    hits_.Start(file, stamp);
    decodedRow_ = -1;
    fileChanged_ = false;
    ++searches_;
    EnableWindow(cmdSearch_, FALSE);
    searching_ = true;

    veltrano::SearchHooks hooks;
    hooks.readQuery = [this] {
        const LRESULT mode = SendMessageW(cboType_, CB_GETCURSEL, 0, 0);
        return veltrano::SearchQuery{veltrano::TrimSpaces(WindowText(txtSearch_)),
                                     mode == 0 ? veltrano::SearchField::Name : veltrano::SearchField::Text};
    };
    hooks.onHitRecord = [this](std::uint64_t number, const std::uint8_t*) { hits_.Add(number); };
    hooks.pump = [] { host::PumpMessages(); };
    // A file found changed while its first hits were shown is not searched on.
    hooks.stop = [this] { return fileChanged_; };
    // Clearing the rows redraws the list's scroll bar at once, which takes
    // tens of milliseconds when the display is busy: it counts in the first
    // slice instead of adding to it.
    hooks.begin = [this] { list_.Clear(); };
    // Rows found so far are shown as the search goes; a Clear during the
    // search clears the hits as well as the rows.
    hooks.show = [this] { FlushHits(); };
    veltrano::SearchOptions options;
    options.sliceMilliseconds = sliceMilliseconds_;
    veltrano::SearchFile(data, hooks, options);
    // A pump between the last slice and the final change of the count, so
    // that the window never waits for both at once.
    host::PumpMessages();
    shown_.Finish(list_, hits_.size());

    searching_ = false;
    EnableWindow(cmdSearch_, TRUE);
}

void frmMain::OnUnload(bool& cancel) {
    const int answer =
        host::ShowMessage(Str(IDS_EXIT_QUESTION), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Str(IDS_NOTICE));
    if (answer == IDYES) {
        Hide();
        host::PumpMessages();
        host::EndProgram();
    }
    cancel = true;
    host::PumpMessages();
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kDataFileChanged) {
        // The rows would have to come from a file that is no longer the one
        // searched: they go, and the user is told as for a file that cannot
        // be read. (Unless a new search has begun since the message left.)
        if (wp != WPARAM(searches_)) return 0;
        Clear();
        host::ShowMessage(Str(IDS_DICTIONARY), MB_OK | MB_ICONERROR, Str(IDS_ERROR));
        return 0;
    }
    if (msg == WM_NOTIFY && lp) {
        LRESULT result = 0;
        if (HandleListNotify(*reinterpret_cast<const NMHDR*>(lp), result)) return result;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        switch (LOWORD(wp)) {
            case kSearchButton: Search(); return 0;
            case kClearButton: Clear(); return 0;
            case kExitButton: Unload(); return 0;
            default: break;
        }
    }
    return Form::HandleMessage(msg, wp, lp);
}

LRESULT CALLBACK frmMain::SearchBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    // Enter belongs to the box (the dialog keys would otherwise turn it into
    // the default button); its character starts the search and is swallowed.
    if (msg == WM_GETDLGCODE && lp) {
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
            return sysdll::DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTALLKEYS;
    }
    if (msg == WM_CHAR && wp == 13) {
        reinterpret_cast<frmMain*>(self)->Search();
        return 0;
    }
    return sysdll::DefSubclassProc(hwnd, msg, wp, lp);
}

// ---- reading and copying the hits --------------------------------------------

bool frmMain::HandleListNotify(const NMHDR& header, LRESULT& result) {
    if (tip_ && header.hwndFrom == tip_ && header.code == TTN_GETDISPINFOW) {
        auto& info = reinterpret_cast<NMTTDISPINFOW&>(const_cast<NMHDR&>(header));
        // The tool's text lives here until the tip asks again.
        static std::wstring text;
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(list_.hwnd(), &cursor);
        text = TipTextAt(cursor);
        info.lpszText = text.data();
        info.szText[0] = L'\0';
        info.hinst = nullptr;
        result = 0;
        return true;
    }
    if (header.hwndFrom != list_.hwnd()) return false;
    if (list_.HandleNotify(header, result)) return true;
    if (header.code == NM_DBLCLK) {
        const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (activate.iItem >= 0) ShowQuotation(activate.iItem);
        result = 0;
        return true;
    }
    return false;
}

std::wstring frmMain::SelectedText() const {
    std::wstring text;
    for (int row : list_.SelectedRows()) {
        veltrano::Quotation q;
        if (!ReadHit(row, q)) continue;
        if (!text.empty()) text += L"\r\n";
        text += q.name + L"\t" + q.text;
    }
    return text;
}

bool frmMain::CopySelection() {
    const std::wstring text = SelectedText();
    if (text.empty()) return false;
    win::GlobalMemory memory = win::CopyToGlobalMemory(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    if (!memory || !OpenClipboard(hwnd())) return false;
    EmptyClipboard();
    // Once handed over, the memory belongs to the clipboard.
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory.Get()) != nullptr;
    CloseClipboard();
    if (placed) memory.Release();
    return placed;
}

HMENU frmMain::MakeContextMenu() const {
    HMENU menu = CreatePopupMenu();
    if (menu)
        AppendMenuW(menu, MF_STRING | (list_.SelectedRows().empty() ? MF_GRAYED : 0), IDC_COPY, Str(IDS_COPY).c_str());
    return menu;
}

namespace {

struct QuotationBoxData {
    std::wstring caption;
    std::wstring text;
    HWND* box;
};

}  // namespace

INT_PTR CALLBACK frmMain::QuotationBoxProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            const auto* data = reinterpret_cast<const QuotationBoxData*>(lp);
            SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(data->box));
            *data->box = dialog;
            SetWindowTextW(dialog, data->caption.c_str());
            SetDlgItemTextW(dialog, IDC_QUOTATION, data->text.c_str());
            return TRUE;  // the text gets the focus, all of it selected
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDOK) {
                if (auto* box = reinterpret_cast<HWND*>(GetWindowLongPtrW(dialog, DWLP_USER))) *box = nullptr;
                EndDialog(dialog, LOWORD(wp));
                return TRUE;
            }
            break;
        default: break;
    }
    return FALSE;
}

void frmMain::ShowQuotation(int row) {
    veltrano::Quotation q;
    if (quotationBox_ || row < 0 || row >= list_.Count() || !ReadHit(row, q)) return;
    QuotationBoxData data{host::Title(), q.name + L"\r\n" + q.text, &quotationBox_};
    DialogBoxParamW(host::Instance(), MAKEINTRESOURCEW(IDD_QUOTATION), hwnd(), QuotationBoxProc,
                    reinterpret_cast<LPARAM>(&data));
    quotationBox_ = nullptr;
}

// ---- tips over cut-off cells ---------------------------------------------------

std::wstring frmMain::TipTextAt(POINT listPoint) const {
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    if (SendMessageW(list_.hwnd(), LVM_SUBITEMHITTEST, 0, LPARAM(&hit)) < 0 || hit.iItem < 0 ||
        !(hit.flags & LVHT_ONITEM))
        return L"";
    RECT cell{};
    cell.top = hit.iSubItem;
    cell.left = LVIR_LABEL;
    if (!SendMessageW(list_.hwnd(), LVM_GETSUBITEMRECT, WPARAM(hit.iItem), LPARAM(&cell))) return L"";
    const std::wstring text = list_.Text(hit.iItem, hit.iSubItem);
    if (text.empty()) return L"";
    // The list leaves a few pixels of margin on both sides of a cell's text.
    constexpr int kMargins = 12;
    HDC dc = GetDC(list_.hwnd());
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(list_.hwnd(), WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(list_.hwnd(), dc);
    return size.cx + kMargins > cell.right - cell.left ? text : L"";
}

void frmMain::CreateTip() {
    tip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr, host::Instance(), nullptr);
    if (!tip_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(list_.hwnd());
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    // Wide enough for a whole quotation on a few lines.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
}

void frmMain::TrackTip(POINT listPoint) {
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    SendMessageW(list_.hwnd(), LVM_SUBITEMHITTEST, 0, LPARAM(&hit));
    const POINT cell{(hit.flags & LVHT_ONITEM) ? hit.iItem : -1, hit.iSubItem};
    if (cell.x == tipCell_.x && cell.y == tipCell_.y) return;
    tipCell_ = cell;
    // Another cell: hide the tip, so that it asks for the new text when it
    // shows again.
    if (tip_) SendMessageW(tip_, TTM_POP, 0, 0);
}

LRESULT CALLBACK frmMain::ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* form = reinterpret_cast<frmMain*>(self);
    switch (msg) {
        case WM_GETDLGCODE:
            // Enter opens the focused row instead of pressing a button.
            if (lp) {
                const MSG* m = reinterpret_cast<const MSG*>(lp);
                if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
                    return sysdll::DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTALLKEYS;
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
            break;
        case WM_CHAR:
            if (wp == 13) return 0;  // handled as a key above
            if (wp == 3) {           // Ctrl+C
                form->CopySelection();
                return 0;
            }
            break;
        case WM_CONTEXTMENU: {
            POINT at{PointX(lp), PointY(lp)};
            if (at.x == -1 && at.y == -1) {  // from the keyboard: at the focused row
                RECT r{};
                r.left = LVIR_LABEL;
                const int row = int(SendMessageW(hwnd, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
                if (row < 0 || !SendMessageW(hwnd, LVM_GETITEMRECT, WPARAM(row), LPARAM(&r))) r = RECT{};
                at = POINT{r.left, r.bottom};
                ClientToScreen(hwnd, &at);
            }
            if (HMENU menu = form->MakeContextMenu()) {
                const UINT chosen =
                    UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, form->hwnd(), nullptr));
                DestroyMenu(menu);
                if (chosen == IDC_COPY) form->CopySelection();
            }
            return 0;
        }
        case WM_MOUSEMOVE: form->TrackTip(POINT{PointX(lp), PointY(lp)}); break;
        default: break;
    }
    return sysdll::DefSubclassProc(hwnd, msg, wp, lp);
}
