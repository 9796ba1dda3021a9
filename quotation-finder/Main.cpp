// Start of Veltrano: one copy at a time, then the search window.
#include "AppHost.h"
#include "frmMain.h"
#include "mdlCommon.h"
#include "SystemDll.h"

namespace veltrano {
namespace {

void Main() {
    common::mdlCommon::ActivatePreviousInstanceOrContinue();
    static frmMain window;
    window.Show();
}

}  // namespace
}  // namespace veltrano

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    win::sysdll::SearchSystemFolderOnly();
    if (!common::Initialize(instance)) return 1;
    veltrano::Main();
    return common::RunMessageLoop();
}
