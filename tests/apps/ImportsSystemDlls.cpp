// The control case of the planted-DLL test: a program that imports
// msimg32.dll and oleacc.dll statically, as Strendal once did, so that the
// test can show that planted copies would be loaded. It never calls the
// routines, so the planted copies' missing exports do not matter.
#include <windows.h>
#include <oleacc.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    if (commandLine && commandLine[0] == L'!')
        return AlphaBlend(nullptr, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, {}) && LresultFromObject(IID_IUnknown, 0, nullptr)
                   ? 0
                   : 1;
    return 0;
}
