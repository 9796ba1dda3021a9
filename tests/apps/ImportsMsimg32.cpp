// The control case of the planted-DLL test: a program that imports
// msimg32.dll statically, as Strendal once did, so that the test can show
// that a planted copy would be loaded. It never calls the routine, so the
// planted copy's missing exports do not matter.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    if (commandLine && commandLine[0] == L'!') return AlphaBlend(nullptr, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, {}) ? 0 : 1;
    return 0;
}
