// Start of Strendal: one copy at a time, the message catalogue, then the
// progress window that runs the setup.
#include "AppHost.h"
#include "frmMain.h"
#include "mdlCommon.h"
#include "mdlVariables.h"
#include "SystemDll.h"

namespace {

void Main() {
    mdlCommon::ActivatePreviousInstanceOrContinue();
    // Without its texts the program has nothing to say: it ends silently.
    if (!mdlVariables::LoadMessages()) host::EndProgram();
    // Loading is all Main does: the window's load handler runs the setup
    // and ends the program.
    static frmMain window;
    window.Load();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    sysdll::SearchSystemFolderOnly();
    if (!host::Initialize(instance)) return 1;
    Main();
    return host::RunMessageLoop();
}
