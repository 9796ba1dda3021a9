/*
 * Forwards calls to routines of system DLLs that are loaded only when first needed. Each wrapper
 * keeps a static LateRoutine, which loads the DLL through Module and looks the routine up on the
 * wrapper's first call; later calls reuse the pointer. A failed lookup is kept as well and not
 * tried again, so the wrapper then gives its failure value for the rest of the run.
 */
#include "SystemDll.h"

namespace win::sysdll {

// Changes the default search for the whole process, but only for loads that come after it, so it
// has to run before them. Where the routine is missing, nothing changes; Module still names the
// system folder itself.
void SearchSystemFolderOnly() {
    // Looked up: older systems without the update that brought it lack it.
    using SetDefault = BOOL(WINAPI*)(DWORD);
    // GetModuleHandleW adds no reference, so there is nothing to free.
    const auto setDefault = win::RoutineOf<SetDefault>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE Module(const wchar_t* name) {
    // Never freed: routines looked up in it stay valid for the whole run.
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
    // The leading :: matters: a plain AlphaBlend would name this wrapper and not the SDK's
    // declaration. The same holds for the wrappers below.
    static const LateRoutine<decltype(::AlphaBlend)> routine(L"msimg32.dll", "AlphaBlend");
    return routine.CallOr(FALSE, destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                          blend);
}

BOOL GradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode) {
    static const LateRoutine<decltype(::GradientFill)> routine(L"msimg32.dll", "GradientFill");
    return routine.CallOr(FALSE, dc, vertices, vertexCount, mesh, meshCount, mode);
}

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
    static const LateRoutine<decltype(::GetFileVersionInfoSizeW)> routine(L"version.dll", "GetFileVersionInfoSizeW");
    // 0 is how this API reports failure, as no version data has that size.
    return routine.CallOr(0, file, handle);
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data) {
    static const LateRoutine<decltype(::GetFileVersionInfoW)> routine(L"version.dll", "GetFileVersionInfoW");
    return routine.CallOr(FALSE, file, handle, size, data);
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
    static const LateRoutine<decltype(::VerQueryValueW)> routine(L"version.dll", "VerQueryValueW");
    return routine.CallOr(FALSE, block, subBlock, buffer, length);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    static const LateRoutine<decltype(::InitCommonControlsEx)> routine(L"comctl32.dll", "InitCommonControlsEx");
    return routine.CallOr(FALSE, controls);
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    static const LateRoutine<decltype(::SetWindowSubclass)> routine(L"comctl32.dll", "SetWindowSubclass");
    return routine.CallOr(FALSE, window, procedure, id, data);
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    static const LateRoutine<decltype(::RemoveWindowSubclass)> routine(L"comctl32.dll", "RemoveWindowSubclass");
    return routine.CallOr(FALSE, window, procedure, id);
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only ever reached from a subclass procedure, so comctl32 is loaded.
    static const LateRoutine<decltype(::DefSubclassProc)> routine(L"comctl32.dll", "DefSubclassProc");
    // CallOr does not fit here: its failure value is worked out before the call, so DefWindowProcW
    // would handle every message, even when the routine is there and handles it again.
    return routine.Get() ? routine.Get()(window, message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT LresultFromObject(REFIID interfaceId, WPARAM wParam, LPUNKNOWN object) {
    static const LateRoutine<decltype(::LresultFromObject)> routine(L"oleacc.dll", "LresultFromObject");
    // Success and failure share one return value: errors are negative, and E_NOTIMPL stays
    // negative when widened to LRESULT.
    return routine.CallOr(LRESULT(E_NOTIMPL), interfaceId, wParam, object);
}

HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID interfaceId, void** object) {
    static const LateRoutine<decltype(::AccessibleObjectFromWindow)> routine(L"oleacc.dll",
                                                                             "AccessibleObjectFromWindow");
    // CallOr leaves the arguments alone when the routine is missing, so the out pointer is cleared
    // here. A caller that looks at it despite the error then finds null and no stray value.
    if (!routine.Get() && object) *object = nullptr;
    return routine.CallOr(E_NOTIMPL, window, objectId, interfaceId, object);
}

HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID interfaceId, void** object) {
    static const LateRoutine<decltype(::CreateStdAccessibleObject)> routine(L"oleacc.dll", "CreateStdAccessibleObject");
    if (!routine.Get() && object) *object = nullptr;
    return routine.CallOr(E_NOTIMPL, window, objectId, interfaceId, object);
}

}  // namespace win::sysdll
