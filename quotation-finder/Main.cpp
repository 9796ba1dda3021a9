// Start of Veltrano: one copy at a time, then the search window.
#include "frmMain.h"
#include "RunProgram.h"
#include "mdlCommon.h"

namespace veltrano {
namespace {

void Main() {
    common::mdlCommon::ActivatePreviousInstanceOrContinue();
    static frmMain window;
    window.Show();
}

}  // namespace
}  // namespace veltrano

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return common::RunProgram(instance, veltrano::Main); }
