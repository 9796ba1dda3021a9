/*
 * Forwards a few Windows calls for drawing, file versions and window subclassing to routines it
 * looks up at run time in msimg32, version and comctl32. Each wrapper keeps the API's own
 * signature, finds its routine through Routine and Module on the first call, holds the pointer in
 * a static and passes the arguments on. A routine that is not found gives the API's failure value,
 * or for subclass messages the default window procedure. SearchSystemFolderOnly stands apart: it
 * narrows the DLL search for the whole process, so it has to run before other DLLs are loaded by
 * name.
 */
#include "SystemDll.h"

namespace sysdll {
namespace {

// A routine looked up once; `F` is its function type.
template <typename F>
F* Routine(const wchar_t* dll, const char* name) {
    // A DLL that does not load and a name it does not export both end as null, the one case the
    // callers test for.
    const HMODULE module = Module(dll);
    return module ? reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

void SearchSystemFolderOnly() {
    // Looked up: older systems without the update that brought it lack it.
    using SetDefault = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault =
        kernel
            ? reinterpret_cast<SetDefault>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
            : nullptr;
    // Applies to the whole process, for later loads that name no search flags of their own.
    // Without the routine nothing changes here, and Module still passes its own flag.
    if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE Module(const wchar_t* name) {
    // Never freed: routines looked up in it stay valid for the whole run.
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
    // Set once, on the first call; a failed lookup is kept as null too and not tried again. The
    // leading :: picks the SDK's declaration, not this wrapper, for the type of the pointer.
    static auto* const routine = Routine<decltype(::AlphaBlend)>(L"msimg32.dll", "AlphaBlend");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return routine(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, blend);
}

BOOL GradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode) {
    static auto* const routine = Routine<decltype(::GradientFill)>(L"msimg32.dll", "GradientFill");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return routine(dc, vertices, vertexCount, mesh, meshCount, mode);
}

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
    static auto* const routine =
        Routine<decltype(::GetFileVersionInfoSizeW)>(L"version.dll", "GetFileVersionInfoSizeW");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return 0;
    }
    return routine(file, handle);
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data) {
    static auto* const routine = Routine<decltype(::GetFileVersionInfoW)>(L"version.dll", "GetFileVersionInfoW");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return routine(file, handle, size, data);
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
    // What comes back through buffer points into block, so block has to outlive its use.
    static auto* const routine = Routine<decltype(::VerQueryValueW)>(L"version.dll", "VerQueryValueW");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return routine(block, subBlock, buffer, length);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    static auto* const routine = Routine<decltype(::InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return routine(controls);
}

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    static auto* const routine = Routine<decltype(::SetWindowSubclass)>(L"comctl32.dll", "SetWindowSubclass");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return routine(window, procedure, id, data);
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    static auto* const routine = Routine<decltype(::RemoveWindowSubclass)>(L"comctl32.dll", "RemoveWindowSubclass");
    if (!routine) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return routine(window, procedure, id);
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only ever reached from a subclass procedure, so comctl32 is loaded.
    static auto* const routine = Routine<decltype(::DefSubclassProc)>(L"comctl32.dll", "DefSubclassProc");
    return routine ? routine(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace sysdll
