// Start of Strendal: one copy at a time, the message catalogue, then the
// progress window that runs the setup.
#include "AppHost.h"
#include "mdlCommon.h"
#include "mdlVariables.h"

namespace {

void Main() {
    mdlCommon::ActivatePreviousInstanceOrContinue();
    // Without its texts the program has nothing to say: it ends silently.
    if (!mdlVariables::LoadMessages()) host::EndProgram();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (!host::Initialize(instance)) return 1;
    Main();
    return host::RunMessageLoop();
}
