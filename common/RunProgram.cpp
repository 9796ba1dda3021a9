#include "RunProgram.h"

#include "AppHost.h"
#include "SystemDll.h"

namespace host {

int RunProgram(HINSTANCE instance, void (*main)()) {
    // Before anything loads a DLL by name.
    sysdll::SearchSystemFolderOnly();
    if (!Initialize(instance)) return 1;
    main();
    return RunMessageLoop();
}

}  // namespace host
