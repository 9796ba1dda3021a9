// The program's properties and the hidden top-level window that carries its
// title, so that another copy can find the running one by title.
#include "AppHost.h"
#include "Handles.h"
#include "SystemDll.h"

#include <cwctype>

namespace common {
namespace {

struct HostState {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    std::wstring modulePath;
    std::wstring title;
    std::wstring company;
    std::wstring product;
    std::wstring internalName;
    std::wstring version;
    bool prevInstance = false;
    win::KernelHandle instanceMutex;  // held for the life of the process
};

HostState& State() {
    static HostState state;
    return state;
}

constexpr wchar_t kHostWindowClass[] = L"StrendalVeltranoHost";

std::wstring ModuleFileName(HMODULE module) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

// One string of the version resource's first language block.
std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
    struct LangCodePage {
        WORD language;
        WORD codePage;
    };
    LangCodePage* translations = nullptr;
    UINT bytes = 0;
    if (!win::sysdll::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                                     reinterpret_cast<void**>(&translations), &bytes) ||
        bytes < sizeof(LangCodePage))
        return {};
    wchar_t query[64];
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage, name);
    wchar_t* value = nullptr;
    UINT chars = 0;
    if (!win::sysdll::VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&value), &chars) || !value) return {};
    std::wstring text(value, chars);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

void ReadVersionStrings(HostState& s) {
    DWORD ignored = 0;
    DWORD size = win::sysdll::GetFileVersionInfoSizeW(s.modulePath.c_str(), &ignored);
    if (size == 0) return;
    std::vector<BYTE> info(size);
    if (!win::sysdll::GetFileVersionInfoW(s.modulePath.c_str(), 0, size, info.data())) return;
    s.company = VersionString(info, L"CompanyName");
    s.product = VersionString(info, L"ProductName");
    s.internalName = VersionString(info, L"InternalName");
    s.version = VersionString(info, L"ProductVersion");
}

// Copies of one program file share the mutex; copies of the program in other
// folders are other installations and run side by side. The name is a hash
// of the lower-cased full path because object names may not hold backslashes.
std::wstring InstanceMutexName(const std::wstring& modulePath) {
    std::wstring lower = modulePath;
    for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (wchar_t c : lower) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t name[96];
    swprintf(name, 96, L"Local\\StrendalVeltrano.Instance.%016llx", static_cast<unsigned long long>(hash));
    return name;
}

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

HWND CreateHostWindow(HINSTANCE instance, const std::wstring& title) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kHostWindowClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    // A top-level popup that is never shown: it carries the title and owns
    // the forms, which keeps them together in the z-order.
    return CreateWindowExW(WS_EX_TOOLWINDOW, kHostWindowClass, title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           instance, nullptr);
}

}  // namespace

bool Initialize(HINSTANCE instance) {
    HostState& s = State();
    if (s.window) return true;  // once per process
    s.instance = instance;
    s.modulePath = ModuleFileName(instance);
    ReadVersionStrings(s);
    // ProductName names the release all programs belong to; each program's
    // windows and its single-instance search go by its own name.
    s.title = !s.internalName.empty() ? s.internalName : EXEName();

    s.instanceMutex.Reset(CreateMutexW(nullptr, FALSE, InstanceMutexName(s.modulePath).c_str()));
    s.prevInstance = s.instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS;

    s.window = CreateHostWindow(instance, s.title);
    return s.window != nullptr;
}

HINSTANCE Instance() { return State().instance ? State().instance : GetModuleHandleW(nullptr); }
HWND HostWindow() { return State().window; }

std::wstring Path() {
    const std::wstring& full = State().modulePath.empty() ? ModuleFileName(nullptr) : State().modulePath;
    auto slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {};
    // Keep the backslash of a drive root ("C:\"), drop it everywhere else.
    if (slash == 2 && full[1] == L':') return full.substr(0, 3);
    return full.substr(0, slash);
}

std::wstring EXEName() {
    const std::wstring& full = State().modulePath.empty() ? ModuleFileName(nullptr) : State().modulePath;
    auto slash = full.find_last_of(L'\\');
    std::wstring name = slash == std::wstring::npos ? full : full.substr(slash + 1);
    auto dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

std::wstring CompanyName() { return State().company; }
std::wstring ProductName() { return State().product; }
std::wstring Version() { return State().version; }
std::wstring Title() { return State().title; }

void SetTitle(const std::wstring& title) {
    State().title = title;
    if (State().window) SetWindowTextW(State().window, title.c_str());
}

bool PrevInstance() { return State().prevInstance; }

std::wstring ArgumentsOf(const std::wstring& line) {
    size_t i = 0;
    // The program name ends at the closing quote when it starts with one,
    // otherwise at the first blank (the rule Windows uses for argv[0]).
    if (i < line.size() && line[i] == L'"') {
        auto close = line.find(L'"', 1);
        i = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
    }
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    return line.substr(i);
}

std::wstring CommandLine() { return ArgumentsOf(GetCommandLineW()); }

}  // namespace common
