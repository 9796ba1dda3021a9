#pragma once
// The few routines of system DLLs that are not known DLLs (msimg32, version,
// comctl32, oleacc), loaded at run time from the system folder only. Imported
// statically, Windows would load a copy of such a DLL placed beside the
// program first: a program started from a Downloads folder would run
// whatever DLL of that name lies there.
//
// Each DLL is loaded on first use and stays loaded for the life of the
// process. A routine that cannot be found fails as the API says it fails
// (FALSE or 0, with the last error set).
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include "Handles.h"

namespace win::sysdll {

// msimg32
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
BOOL GradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode);

// version
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);

// comctl32: loaded through the program's activation context, so a manifest
// that asks for version 6 of the common controls still gets it.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// oleacc: handing the controls' accessible objects to clients. Without it a
// control answers as a window without an object of its own would.
LRESULT LresultFromObject(REFIID interfaceId, WPARAM wParam, LPUNKNOWN object);
HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID interfaceId, void** object);
HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID interfaceId, void** object);

// Makes the system folder the only place this process loads DLLs from by
// default, so that system DLLs loading others later (a theme DLL loading
// msimg32, say) do not look beside the program either. Called first thing
// by every program.
void SearchSystemFolderOnly();

// The module handle of a system DLL loaded from the system folder only (0
// when it is not there).
HMODULE Module(const wchar_t* name);

// A routine of a system DLL, looked up once when made. `F` is its function
// type, taken from the SDK's declaration so that the two cannot drift apart:
//     static const LateRoutine<decltype(::AlphaBlend)> routine(L"msimg32.dll", "AlphaBlend");
template <typename F>
class LateRoutine;

template <typename R, typename... Args>
class LateRoutine<R WINAPI(Args...)> {
public:
    using Pointer = R(WINAPI*)(Args...);

    LateRoutine(const wchar_t* dll, const char* name) : routine_(win::RoutineOf<Pointer>(Module(dll), name)) {}
    Pointer Get() const { return routine_; }
    // Calls the routine, or fails as the API fails: `failure`, with the last
    // error saying the routine is not there.
    R CallOr(R failure, Args... args) const {
        if (!routine_) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return failure;
        }
        return routine_(args...);
    }

private:
    Pointer routine_;
};

}  // namespace win::sysdll
