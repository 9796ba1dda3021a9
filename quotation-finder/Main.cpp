// Start of Veltrano: one copy at a time, then the search window.
#include "frmMain.h"
#include "RunProgram.h"
#include "mdlCommon.h"

namespace {

void Main() {
    mdlCommon::ActivatePreviousInstanceOrContinue();
    static frmMain window;
    window.Show();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return host::RunProgram(instance, Main); }
