/*
 * Gives the tests their hold on files, processes, windows and the screen. A test can fill a
 * TempFolder with WriteBytes, WriteAnsi or CopyTo, run a program with Start or RunConsoleProgram,
 * and find its windows by process id through WaitForWindow or WaitForMessageBox. Clicks and closes
 * are posted, so the caller goes on while the other program reacts and has to wait for the effect
 * itself. Failures show as false, null, an empty value or nullopt.
 */
#include "Driver.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <utility>

namespace tests {

// ---- files ------------------------------------------------------------------

TempFolder::TempFolder(const std::wstring& hint) {
    wchar_t base[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, base);
    std::wstring root = n ? std::wstring(base, n) : L"C:\\";
    static LONG counter = 0;
    // The process id separates test programs running side by side, the counter the folders within
    // one. If a name is taken, the next number is tried: dist-1234-1, then dist-1234-2. After 1000
    // failures path_ stays empty and the destructor removes nothing.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"%ls-%lu-%ld", hint.c_str(), GetCurrentProcessId(), InterlockedIncrement(&counter));
        std::wstring candidate = root + name;
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
    }
}

TempFolder::~TempFolder() {
    if (!path_.empty()) RemoveTree(path_);
}

std::wstring TempFolder::operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

// Makes the missing folders from the top down. For C:\a\b the backslash at index 4 leads to C:\a
// first; that one's backslash is at index 2, so the recursion stops before the bare drive C:. A
// file in the folder's place gives false.
bool MakeFolders(const std::wstring& path) {
    if (path.empty()) return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    auto slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos && slash > 2) MakeFolders(path.substr(0, slash));
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    auto slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos) MakeFolders(path.substr(0, slash));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool WriteAnsi(const std::wstring& path, const std::wstring& text) {
    std::string bytes;
    // WideCharToMultiByte refuses a length of 0, so an empty text skips it and gives an empty
    // file. The explicit length keeps a terminating null out of the bytes.
    if (!text.empty()) {
        int n =
            WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        bytes.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    }
    return WriteBytes(path, bytes);
}

std::optional<std::string> ReadBytes(const std::wstring& path) {
    // Sharing for writing lets a file be read while a program still has it open for writing,
    // provided that program shares reading.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

bool CopyTo(const std::wstring& from, const std::wstring& to) {
    auto slash = to.find_last_of(L'\\');
    if (slash != std::wstring::npos) MakeFolders(to.substr(0, slash));
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

void RemoveTree(const std::wstring& given) {
    // Trees deeper than MAX_PATH (tests of long paths) go through the "\\?\" form.
    const std::wstring path = given.size() >= 248 && given.compare(0, 4, L"\\\\?\\") != 0 ? L"\\\\?\\" + given : given;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            // DeleteFileW refuses read-only files, so the attribute is cleared first.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(search, &found));
        // The search is closed before the folder is removed below, since its open handle would
        // hold on to the folder.
        FindClose(search);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

std::wstring ThisProgramFolder() {
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    std::wstring path(buffer, n);
    auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring BinFolder() {
    std::wstring tests = ThisProgramFolder();
    auto slash = tests.find_last_of(L'\\');
    return (slash == std::wstring::npos ? tests : tests.substr(0, slash)) + L"\\bin";
}

// ---- processes ----------------------------------------------------------------

std::optional<DWORD> Process::WaitForExit(Millis timeout) const {
    if (!*this) return std::nullopt;
    // The exit code is read only after the wait has succeeded, since a running process would give
    // STILL_ACTIVE (259). No process, a timeout and a failure all give nullopt.
    if (WaitForSingleObject(handle(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(handle(), &code)) return std::nullopt;
    return code;
}

bool Process::IsRunning() const { return *this && WaitForSingleObject(handle(), 0) == WAIT_TIMEOUT; }

void Process::Kill() {
    if (IsRunning()) {
        TerminateProcess(handle(), 99);
        // TerminateProcess can return before the process is gone; the wait of up to five seconds
        // gives it time to let go of its files.
        WaitForSingleObject(handle(), 5000);
    }
}

Process Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& workingFolder) {
    // The program is quoted here, but the arguments go in as they are, so a caller must quote
    // those with spaces itself.
    std::wstring line = L"\"" + program + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    return Process(win::StartProcess(program.c_str(), line, workingFolder.empty() ? nullptr : workingFolder.c_str()));
}

namespace {

// A child process gets a handle only if the handle is marked inheritable and CreateProcessW is
// told to inherit, so the TRUE here and the one in RunConsoleProgram belong together.
HANDLE InheritableFile(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

// Output goes to files, not pipes, so the child cannot block on a full pipe while this function
// waits for it. After a timeout exitCode keeps the value of a new ConsoleRun, but the output
// written so far is still read. A failed start returns a new ConsoleRun unchanged.
ConsoleRun RunConsoleProgram(const std::wstring& program, const std::wstring& arguments, const TempFolder& scratch,
                             Millis timeout) {
    const std::wstring outFile = scratch / L"stdout.txt", errFile = scratch / L"stderr.txt";
    HANDLE out = InheritableFile(outFile), err = InheritableFile(errFile);
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = err;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started =
        out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    ConsoleRun run;
    if (!started) return run;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &run.exitCode);
    else
        TerminateProcess(process.hProcess, 0xFFFFFFFF);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.output = ReadBytes(outFile).value_or("");
    run.errors = ReadBytes(errFile).value_or("");
    return run;
}

// ---- windows ------------------------------------------------------------------

std::wstring TextOf(HWND hwnd) {
    // WM_GETTEXT works across processes for any window, unlike
    // GetWindowText, which reads only the caption of other programs' windows.
    LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // One more for the terminating null. The text is then cut to what was really copied, as the
    // reported length can be larger than the text.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT n = SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    int n = GetClassNameW(hwnd, name, 256);
    return std::wstring(name, n > 0 ? static_cast<size_t>(n) : 0);
}

DWORD ProcessOfWindow(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid, bool visibleOnly) {
    // EnumWindows takes a plain function pointer, so the callback cannot capture anything and the
    // query travels through the LPARAM.
    struct Query {
        DWORD pid;
        bool visibleOnly;
        std::vector<HWND> found;
    } query{pid, visibleOnly, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* q = reinterpret_cast<Query*>(lp);
            if (ProcessOfWindow(hwnd) == q->pid && (!q->visibleOnly || IsWindowVisible(hwnd))) q->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// An empty title or className matches any window; if both are given, the same window must have
// both. Null means that the time ran out.
HWND WaitForWindow(DWORD pid, const std::wstring& title, const std::wstring& className, Millis timeout) {
    HWND result = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : VisibleWindowsOf(pid)) {
                if (!title.empty() && TextOf(w) != title) continue;
                if (!className.empty() && ClassOf(w) != className) continue;
                result = w;
                return true;
            }
            return false;
        },
        timeout);
    return result;
}

std::optional<MessageBoxInfo> WaitForMessageBox(DWORD pid, Millis timeout) {
    std::optional<MessageBoxInfo> info;
    WaitUntil(
        [&] {
            for (HWND w : VisibleWindowsOf(pid)) {
                if (ClassOf(w) != L"#32770") continue;
                MessageBoxInfo box;
                box.hwnd = w;
                box.title = TextOf(w);
                // The prompt is the static control with id 0xFFFF.
                if (HWND text = GetDlgItem(w, 0xFFFF)) box.text = TextOf(text);
                for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
                    if (GetDlgItem(w, id)) box.buttons.push_back(id);
                info = box;
                return true;
            }
            return false;
        },
        timeout);
    return info;
}

// Returns before the dialog has acted: true says only that the message was queued, false also that
// there is no such button.
bool PressButton(HWND dialog, int commandId) {
    HWND button = GetDlgItem(dialog, commandId);
    if (!button) return false;
    // The dialog's own route for a click: WM_COMMAND with BN_CLICKED.
    return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED), reinterpret_cast<LPARAM>(button)) !=
           FALSE;
}

void ClickButton(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

int DefaultButtonOf(HWND dialog) {
    // The button drawn as the default one (Wine's message boxes do not all
    // answer DM_GETDEFID for it).
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        HWND button = GetDlgItem(dialog, id);
        // The low four bits of the style hold the button type; the others are separate flags and
        // must not take part in the comparison.
        if (button && (GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) return id;
    }
    return 0;
}

// Direct children only. A process keeps its parent's id after the parent has ended, so children of
// a program that is already gone are found too.
std::vector<DWORD> ChildProcessesOf(DWORD pid) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == pid && entry.th32ProcessID != pid) children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

bool TerminateById(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    BOOL ok = TerminateProcess(process, 99);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
    return ok != FALSE;
}

void PostClose(HWND hwnd) { PostMessageW(hwnd, WM_CLOSE, 0, 0); }

// Pixels come row by row from the top left, as 0x00RRGGBB. A rectangle 4 wide and 2 high gives 8
// of them, and the one in column 1 of row 1 has index 1 * 4 + 1 = 5. An empty rectangle or a
// failed copy gives an empty vector.
std::vector<uint32_t> ScreenPixels(const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) {
            // GDI may hold drawing calls back in a batch, so the bits are read only after the
            // flush.
            GdiFlush();
            const auto* p = static_cast<const uint32_t*>(bits);
            pixels.assign(p, p + static_cast<size_t>(width) * height);
            // The top byte carries no colour in BI_RGB; clearing it lets pixels be compared as
            // whole numbers.
            for (uint32_t& px : pixels) px &= 0x00FFFFFFu;
        }
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

RECT ScreenRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// p is in the client coordinates of hwnd. The messages go straight to that window, so the cursor
// does not move. The release has a wParam of 0 because no button is held any more.
void PostLeftClick(HWND hwnd, POINT p) {
    const LPARAM at = MAKELPARAM(p.x, p.y);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

// A hidden window still counts as there; only a destroyed one ends the wait early.
bool WaitForWindowGone(HWND hwnd, Millis timeout) {
    return WaitUntil([&] { return !IsWindow(hwnd); }, timeout);
}

}  // namespace tests
