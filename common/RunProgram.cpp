#include "RunProgram.h"

#include "AppHost.h"
#include "SystemDll.h"

namespace common {

int RunProgram(HINSTANCE instance, void (*main)()) {
    // Before anything loads a DLL by name.
    win::sysdll::SearchSystemFolderOnly();
    if (!Initialize(instance)) return 1;
    main();
    return RunMessageLoop();
}

}  // namespace common
