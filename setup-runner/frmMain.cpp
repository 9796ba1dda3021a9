#include "frmMain.h"
#include "AppHost.h"
#include "ProgramResources.h"
#include "mdlVariables.h"

#include <cmath>

using mdlVariables::Messages;

namespace {

constexpr int kCancelId = 1001;

// Layout in twips, as the window is designed; converted to pixels at load.
struct TwipsRect { int left, top, width, height; };
constexpr TwipsRect kMessage{720, 360, 6015, 255};
constexpr TwipsRect kBar{720, 720, 6015, 375};
constexpr TwipsRect kCancel{2760, 1200, 1935, 735};
constexpr int kClientWidth = 7455, kClientHeight = 2295;

int PixelsX(int twips) { return static_cast<int>(std::lround(twips / host::TwipsPerPixelX())); }
int PixelsY(int twips) { return static_cast<int>(std::lround(twips / host::TwipsPerPixelY())); }

RECT ToPixels(const TwipsRect& t) {
    int x = PixelsX(t.left), y = PixelsY(t.top);
    return RECT{x, y, x + PixelsX(t.width), y + PixelsY(t.height)};
}

}  // namespace

host::Form::Layout frmMain::Describe() const {
    Layout layout;
    layout.className = L"StrendalMain";
    layout.caption = host::Title();
    layout.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed single border
    layout.clientWidth = PixelsX(kClientWidth);
    layout.clientHeight = PixelsY(kClientHeight);
    layout.icon = static_cast<HICON>(LoadImageW(host::Instance(), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                                0, 0, LR_DEFAULTSIZE | LR_SHARED));
    return layout;
}

void frmMain::OnCreate() {
    font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    RECT m = ToPixels(kMessage);
    lblMessage_ = CreateWindowExW(0, L"STATIC", L"*", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                                  m.left, m.top, m.right - m.left, m.bottom - m.top, hwnd(), nullptr,
                                  host::Instance(), nullptr);
    bar_.Create(hwnd(), ToPixels(kBar));
    RECT c = ToPixels(kCancel);
    cmdCancel_ = CreateWindowExW(0, L"BUTTON", L"*", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                 c.left, c.top, c.right - c.left, c.bottom - c.top, hwnd(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), host::Instance(),
                                 nullptr);
    for (HWND w : {lblMessage_, cmdCancel_}) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void frmMain::OnLoad() {
    host::Randomize();
    finished_ = false;
    SetCaption(host::Title());
    Hide();
    host::PumpMessages();

    SetWindowTextW(lblMessage_, Messages.Loading.c_str());
    bar_.SetText(Messages.Waiting);
    SetWindowTextW(cmdCancel_, Messages.Cancel.c_str());
    bar_.SetTheme(1 + static_cast<int>(9 * host::NextRandom()));

    Show();
    host::PumpMessages();
    RedrawWindow(cmdCancel_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    host::PumpMessages();

    RunSetupSequence(bar_, places_ ? *places_ : SetupPlaces::OfThisProgram());
    finished_ = true;
    Unload();
}

void frmMain::OnUnload(bool& cancel) {
    if (finished_) host::EndProgram();
    int answer = host::ShowMessage(Messages.ExitMessage, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Messages.Alert);
    // An installer already started keeps running on its own.
    if (answer == IDYES) host::EndProgram();
    cancel = true;
}

LRESULT frmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == kCancelId && HIWORD(wp) == BN_CLICKED) {
        Unload();
        return 0;
    }
    return Form::HandleMessage(msg, wp, lp);
}
