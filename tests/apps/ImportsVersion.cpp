// The control case of the planted-DLL test: a program that imports
// version.dll statically, as Strendal once did, so that the test can show
// that a planted copy would be loaded.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    DWORD ignored = 0;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return GetFileVersionInfoSizeW(self, &ignored) > 0 ? 0 : 1;
}
