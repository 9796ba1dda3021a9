// Start of Veltrano: one copy at a time, then the search window.
#include "AppHost.h"
#include "frmMain.h"
#include "mdlCommon.h"
#include "SystemDll.h"

namespace {

void Main() {
    mdlCommon::ActivatePreviousInstanceOrContinue();
    static frmMain window;
    window.Show();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    win::sysdll::SearchSystemFolderOnly();
    if (!host::Initialize(instance)) return 1;
    Main();
    return host::RunMessageLoop();
}
