#include "frmMain.h"

#include "AppHost.h"
#include "ProgramResources.h"
#include "QuotationSearch.h"
#include "StoredFormResource.h"
#include "Units.h"
#include "VeltranoResources.h"
#include "mdlCommon.h"
#include "SystemDll.h"

#include <commctrl.h>

#include <algorithm>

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

std::wstring WindowText(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(std::size_t(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(std::size_t(std::max(got, 0)));
    return text;
}

struct ControlKind {
    const wchar_t* storedType;
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

// The stored control types this window uses, as Win32 controls.
const ControlKind kKinds[] = {
    {L"VB.Frame", L"BUTTON", BS_GROUPBOX, 0},
    {L"VB.TextBox", L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {L"VB.ComboBox", L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
    {L"MSComctlLib.ListView", WC_LISTVIEWW,
     WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, WS_EX_CLIENTEDGE},
    {L"VB.CommandButton", L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0},
};

const ControlKind* KindOf(const std::wstring& storedType)
{
    for (const ControlKind& kind : kKinds)
        if (controls::KeysEqual(kind.storedType, storedType))
            return &kind;
    return nullptr;
}

int IdOf(const controls::StoredControl& c)
{
    struct Named {
        const wchar_t* name;
        int index;
        int id;
    };
    const Named ids[] = {
        {L"fmeFrame", 0, kFrame0},      {L"fmeFrame", 1, kFrame1},       {L"txtSearch", -1, kSearchBox},
        {L"cboType", -1, kModeList},    {L"lvwView", -1, kResultList},   {L"cmdClear", -1, kClearButton},
        {L"cmdSearch", -1, kSearchButton}, {L"cmdExit", -1, kExitButton},
    };
    for (const Named& n : ids)
        if (controls::KeysEqual(n.name, c.name) && n.index == c.index)
            return n.id;
    return 0;
}

// The mode list's drop-down part needs room for its entries; the stored
// height is that of the closed list.
constexpr int kDropDownExtraPixels = 120;

}  // namespace

frmMain::frmMain()
{
    std::wstring error;
    storedLoaded_ = controls::LoadStoredFormResource(nullptr, L"frmMain", stored_, &error);
}

frmMain::~frmMain()
{
    if (font_)
        DeleteObject(font_);
}

host::Form::Layout frmMain::Describe() const
{
    Layout layout;
    layout.className = L"VeltranoMain";
    layout.caption = host::Title();
    // Fixed single border without a maximize box.
    layout.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    layout.clientWidth = controls::TwipsToPixelsX(stored_.settings.ReadInt32(L"ClientWidth", 4680));
    layout.clientHeight = controls::TwipsToPixelsY(stored_.settings.ReadInt32(L"ClientHeight", 3120));
    layout.icon = static_cast<HICON>(LoadImageW(host::Instance(), MAKEINTRESOURCEW(IDI_PROGRAM),
                                                IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    return layout;
}

RECT frmMain::PixelRectOf(const controls::StoredControl& control) const
{
    // Positions are relative to the container; walk up to the window.
    int left = control.left, top = control.top;
    const controls::StoredControl* container = &control;
    for (int depth = 0; depth < 8 && !container->container.empty(); ++depth) {
        container = stored_.FindControl(container->container, container->containerIndex);
        if (!container)
            break;
        left += container->left;
        top += container->top;
    }
    const int x = controls::TwipsToPixelsX(left);
    const int y = controls::TwipsToPixelsY(top);
    return RECT{x, y, x + controls::TwipsToPixelsX(control.width),
                y + controls::TwipsToPixelsY(control.height)};
}

HWND frmMain::CreateStoredControl(const controls::StoredControl& control)
{
    const ControlKind* kind = KindOf(control.type);
    if (!kind)
        return nullptr;
    RECT r = PixelRectOf(control);
    if (kind->windowClass == std::wstring_view(L"COMBOBOX"))
        r.bottom += kDropDownExtraPixels;
    const std::wstring caption = control.bag.ReadText(L"Caption", L"");
    HWND hwnd = CreateWindowExW(kind->exStyle, kind->windowClass, caption.c_str(),
                                WS_CHILD | WS_VISIBLE | kind->style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, this->hwnd(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(control))),
                                host::Instance(), nullptr);
    if (!hwnd)
        return nullptr;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    const int maxLength = control.bag.ReadInt32(L"MaxLength", 0);
    if (maxLength > 0)
        SendMessageW(hwnd, EM_LIMITTEXT, WPARAM(maxLength), 0);
    if (kind->windowClass == std::wstring_view(WC_LISTVIEWW) && control.bag.ReadBool(L"FullRowSelect", false))
        SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    return hwnd;
}

void frmMain::OnCreate()
{
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    sysdll::InitCommonControlsEx(&icc);

    controls::FontSpec spec{L"宋体", 9.0};
    spec.charset = GB2312_CHARSET;
    spec = stored_.settings.ReadFont(L"Font", spec);
    LOGFONTW lf{};
    HDC screen = GetDC(nullptr);
    lf.lfHeight = -MulDiv(int(spec.size * 100 + 0.5), GetDeviceCaps(screen, LOGPIXELSY), 7200);
    ReleaseDC(nullptr, screen);
    lf.lfWeight = spec.EffectiveWeight();
    lf.lfItalic = spec.italic;
    lf.lfUnderline = spec.underline;
    lf.lfStrikeOut = spec.strikethrough;
    lf.lfCharSet = BYTE(spec.charset);
    lstrcpynW(lf.lfFaceName, spec.name.c_str(), LF_FACESIZE);
    font_ = CreateFontIndirectW(&lf);

    // Created in the order of their tab index, so Tab follows it.
    std::vector<const controls::StoredControl*> order;
    for (const controls::StoredControl& c : stored_.controls)
        order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        return a->bag.ReadInt32(L"TabIndex", 0) < b->bag.ReadInt32(L"TabIndex", 0);
    });
    for (const controls::StoredControl* c : order) {
        HWND hwnd = CreateStoredControl(*c);
        switch (IdOf(*c)) {
        case kFrame0: fmeFrame_[0] = hwnd; break;
        case kFrame1: fmeFrame_[1] = hwnd; break;
        case kSearchBox: txtSearch_ = hwnd; break;
        case kModeList: cboType_ = hwnd; break;
        case kResultList: list_.Attach(hwnd); break;
        case kClearButton: cmdClear_ = hwnd; break;
        case kSearchButton: cmdSearch_ = hwnd; break;
        case kExitButton: cmdExit_ = hwnd; break;
        default: break;
        }
    }
    // Frames are drawn behind the controls they hold.
    for (HWND frame : fmeFrame_)
        if (frame)
            SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (txtSearch_)
        sysdll::SetWindowSubclass(txtSearch_, SearchBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void frmMain::OnLoad()
{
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

std::wstring frmMain::DataFile() const
{
    return dataFile_ ? *dataFile_ : mdlCommon::JoinPath(host::Path(), L"Data.dbp");
}

void frmMain::Clear() { list_.Clear(); }

void frmMain::FlushHits()
{
    if (pendingHits_.empty())
        return;
    list_.BeginUpdate();
    for (const veltrano::Quotation& q : pendingHits_) {
        const std::wstring n = std::to_wstring(list_.Count() + 1);
        list_.AddRow(L"Search" + n, q.name, L"Item" + n, q.text);
    }
    list_.EndUpdate();
    pendingHits_.clear();
}

void frmMain::Search()
{
    // Enter in the search box during a search does nothing: the search
    // button is disabled for the same reason, and a nested search would
    // clear the list under the running one.
    if (searching_)
        return;

    const std::wstring text = veltrano::TrimSpaces(WindowText(txtSearch_));
    if (text.empty()) {
        host::ShowMessage(Str(IDS_ENTER_TEXT), MB_OK | MB_ICONERROR, Str(IDS_ERROR));
        return;
    }
    const std::wstring file = DataFile();
    if (!mdlCommon::FileExists(file)) {
        host::ShowMessage(Str(IDS_DICTIONARY), MB_OK | MB_ICONERROR, Str(IDS_ERROR));
        return;
    }

    Clear();
    EnableWindow(cmdSearch_, FALSE);
    searching_ = true;

    veltrano::SearchHooks hooks;
    hooks.readQuery = [this] {
        const LRESULT mode = SendMessageW(cboType_, CB_GETCURSEL, 0, 0);
        return veltrano::SearchQuery{veltrano::TrimSpaces(WindowText(txtSearch_)),
                                     mode == 0 ? veltrano::SearchField::Name
                                               : veltrano::SearchField::Text};
    };
    hooks.onHit = [this](const veltrano::Quotation& q) { pendingHits_.push_back(q); };
    hooks.pump = [this] {
        // Rows found so far go in before any click is handled, so that a
        // Clear during the search clears them too.
        FlushHits();
        host::PumpMessages();
    };
    veltrano::SearchFile(file, hooks);
    FlushHits();

    searching_ = false;
    EnableWindow(cmdSearch_, TRUE);
}

void frmMain::OnUnload(bool& cancel)
{
    const int answer = host::ShowMessage(Str(IDS_EXIT_QUESTION),
                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Str(IDS_NOTICE));
    if (answer == IDYES) {
        Hide();
        host::PumpMessages();
        host::EndProgram();
    }
    cancel = true;
    host::PumpMessages();
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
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

LRESULT CALLBACK frmMain::SearchBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                        DWORD_PTR self)
{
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
