#include "frmMain.h"
#include "AppHost.h"
#include "DrawingSurface.h"
#include "SetupLog.h"
#include "Units.h"
#include "frmMainIds.h"
#include "mdlVariables.h"

namespace strendal {

using mdlVariables::Messages;

namespace {

// Stored settings that this window understands.
enum BackStyle : int32_t { kBackTransparent = 0, kBackOpaque = 1 };
enum BorderStyle : int32_t { kBorderFixedSingle = 1, kBorderSizable = 2 };

DWORD WindowStyleOf(const controls::PropertyBag& settings) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (settings.ReadInt32(L"BorderStyle", kBorderSizable) == kBorderSizable) style |= WS_THICKFRAME;
    if (settings.ReadBool(L"MinButton", true)) style |= WS_MINIMIZEBOX;
    if (settings.ReadBool(L"MaxButton", true)) style |= WS_MAXIMIZEBOX;
    return style;
}

const controls::StoredChildId kIds[] = {
    {L"lblMessage", -1, IDC_LBLMESSAGE},
    {L"pgbProcess", -1, IDC_PGBPROCESS},
    {L"cmdCancel", -1, IDC_CMDCANCEL},
};

}  // namespace

HFONT FontFittingHeight(HFONT font, int height) {
    // A label clips its text at its bottom edge. The window's font is sized
    // for a raster face whose character cell fills the label; a stand-in face
    // (a scalable CJK face in its place) can have a taller cell and lose the
    // descenders of g and p. Such a font is made again with the label's
    // height as its cell height; a font that fits is left alone (nullptr).
    if (!font || height <= 0) return nullptr;
    win::ScreenDC screen;
    if (!screen) return nullptr;
    TEXTMETRICW metrics{};
    bool measured = false;
    {
        win::Selection selection(screen.Get(), font);
        measured = GetTextMetricsW(screen.Get(), &metrics) != FALSE;
    }
    if (!measured || metrics.tmHeight <= height) return nullptr;
    LOGFONTW lf{};
    if (!GetObjectW(font, sizeof lf, &lf)) return nullptr;
    lf.lfHeight = height;  // positive: the cell height, not the character height
    return CreateFontIndirectW(&lf);
}

int ThemeForRandom(double random) { return 1 + static_cast<int>(9 * random); }

frmMain::frmMain() {
    // Without its stored form the window still runs the setup, only bare.
    layout_.Load(L"frmMain", controls::FontSpec{L"MS Sans Serif", 8});
}

common::Form::Layout frmMain::Describe() const {
    Layout layout;
    layout.className = L"StrendalMain";
    layout.caption = layout_.Settings().ReadText(L"Caption", L"");
    layout.style = WindowStyleOf(layout_.Settings());
    const SIZE designed = layout_.DesignedClientSize(7455, 2295);
    layout.clientWidth = designed.cx;
    layout.clientHeight = designed.cy;
    layout.dpi = controls::ScreenDpiY();
    layout.icon = common::ProgramIcon();
    return layout;
}

void frmMain::OnCreate() {
    // What the button pumps while it takes its background is this program's
    // pump: the dialog keys and a pending quit request stay with the window.
    controls::ControlHost::SetMessagePump(common::PumpMessages);
    controls::StoredFormChildren& children = layout_.Children();
    children.SetControlIds(kIds);
    children.Bind(L"pgbProcess", -1, bar_.bar());
    children.Bind(L"cmdCancel", -1, cmdCancel_);
    children.SetPrepareHook([this](controls::StoredChildRequest& request) {
        if (request.hosted != &cmdCancel_) return;
        request.args.canGetFocus = true;
        request.args.wantsArrowKeys = true;  // the button moves the focus with them itself
    });
    cmdCancel_.Host().SetEventHandler([this](controls::ControlHost&, int32_t eventId, std::span<controls::EventArg>) {
        if (eventId == controls::button::events::Click) Unload();
    });
    layout_.Create(hwnd());

    lblMessage_ = children.Hwnd(L"lblMessage");
    if (lblMessage_) {
        const controls::StoredControl* label = layout_.Form().FindControl(L"lblMessage");
        messageTransparent_ = label && label->bag.ReadInt32(L"BackStyle", kBackOpaque) == kBackTransparent;
        // A label without a font of its own takes the window's, made to fit
        // the label when it does not.
        RECT r{};
        GetClientRect(lblMessage_, &r);
        labelFont_.Reset(FontFittingHeight(layout_.WindowFont(), r.bottom - r.top));
        if (labelFont_) SendMessageW(lblMessage_, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.Get()), FALSE);
    }
    if (bar_.hwnd()) bar_.Created();
    if (cmdCancel_.hWnd()) SetCancelCaption(cmdCancel_.Caption());
}

void frmMain::OnDpiChanged(int dpi) {
    // The window's font at the new DPI goes to the standard controls (the label).
    layout_.ChangeDpi(dpi);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void frmMain::SetMessageCaption(const std::wstring& caption) {
    if (!lblMessage_) return;
    SetWindowTextW(lblMessage_, caption.c_str());
    if (!messageTransparent_) return;
    // A transparent label does not erase its old text: the window repaints
    // what lies behind it first.
    RECT r{};
    GetWindowRect(lblMessage_, &r);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(hwnd(), &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void frmMain::SetCancelCaption(const std::wstring& caption) {
    // The button's window text follows: tools that read window texts see it.
    cmdCancel_.SetCaption(caption);
}

void frmMain::RefreshCancel() { cmdCancel_.Refresh(); }

void frmMain::OnLoad() {
    common::Randomize();
    finished_ = false;
    SetCaption(common::Title());
    Hide();
    common::PumpMessages();

    SetMessageCaption(Messages.Loading);
    bar_.SetText(Messages.Waiting);
    SetCancelCaption(Messages.Cancel);
    bar_.SetTheme(ThemeForRandom(common::NextRandom()));

    Show();
    common::PumpMessages();
    RefreshCancel();
    common::PumpMessages();

    outcome_ = RunSetupSequence(bar_, places_ ? *places_ : SetupPlaces::OfThisProgram());
    finished_ = true;
    Unload();
}

void frmMain::OnUnload(bool& cancel) {
    if (finished_) EndSetup(ExitCodeOf(outcome_));
    const int answer =
        common::ShowMessage(Messages.ExitMessage, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Messages.Alert);
    // An installer already started keeps running on its own.
    if (answer == IDYES) {
        LogLine(L"Cancelled by the user");
        EndSetup(ExitCode::Cancelled);
    }
    cancel = true;
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lp) == lblMessage_ && messageTransparent_) {
                HDC dc = reinterpret_cast<HDC>(wp);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            }
            break;
        case WM_SETFOCUS:
            // As in a dialog: the focus goes on to the control that takes it, so
            // Space presses Cancel from the start.
            if (HWND button = cmdCancel_.hWnd(); button && IsWindowVisible(button) && IsWindowEnabled(button)) {
                SetFocus(button);
                return 0;
            }
            break;
        case WM_SYSCHAR: {
            // Alt+letter with the focus on the window itself: the controls'
            // access keys.
            MSG m{hwnd(), msg, wp, lp, 0, {}};
            if (controls::ControlHost::PreTranslateMessage(m)) return 0;
            break;
        }
        case WM_COMMAND:
        case DM_GETDEFID: {
            // Enter and Esc as in a dialog: cmdCancel is the cancel button.
            LRESULT result = 0;
            if (controls::ControlHost::HandleDialogMessage(hwnd(), msg, wp, lp, result)) return result;
            break;
        }
        default: break;
    }
    return Form::HandleMessage(msg, wp, lp);
}

}  // namespace strendal
