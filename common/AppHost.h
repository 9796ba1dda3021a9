// Application host services shared by Strendal and Veltrano: the program's
// properties, message boxes, processes, the message pump, end of program,
// resources, screen metrics, keystrokes and random numbers. Forms are in
// Form.h. Every service is a thin layer over the Win32 API; a service that
// fails reports it through its result and changes nothing else.
#pragma once
#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Handles.h"

namespace common {

// ---- start-up -------------------------------------------------------------

// Prepares the host for this process: reads the program's properties and
// creates the hidden top-level window that carries `Title`. Call once, first
// thing in WinMain. Returns false when the hidden window cannot be made.
bool Initialize(HINSTANCE instance);
HINSTANCE Instance();

// The hidden top-level window of the program; forms are owned by it.
HWND HostWindow();

// ---- application properties -----------------------------------------------

// Folder of the program file; a trailing backslash only at a drive root.
std::wstring Path();
// Program file name without its extension.
std::wstring EXEName();
// From the version resource; empty when the program carries none.
std::wstring CompanyName();
std::wstring ProductName();
// ProductVersion of the version resource ("1.0.0"); empty without one.
std::wstring Version();
// Defaults to the program's own name, the version resource's InternalName
// (EXEName when there is no version resource); ProductName is the release's.
std::wstring Title();
// Also renames the hidden top-level window, so a search by title follows it.
void SetTitle(const std::wstring& title);
// True when another copy of this program file is already running.
bool PrevInstance();

// Text that followed the program name on the command line, the blanks that
// separated it from the name left out; everything after them is kept as given.
std::wstring CommandLine();
// The same rule applied to any full command line (exposed for tests).
std::wstring ArgumentsOf(const std::wstring& fullCommandLine);

// ---- message boxes --------------------------------------------------------

// Flags and answers are the MessageBox values (MB_*, ID*). The box is owned
// by the program's active form, if any. Returns 0 when the box failed.
int ShowMessage(const std::wstring& prompt, UINT flags, const std::wstring& title);

// ---- windows and processes ------------------------------------------------

// Brings the program whose top-level window has exactly this title to the
// foreground: its visible window, restored if minimised. False when no such
// window exists.
bool ActivateByTitle(const std::wstring& title);

// Runs a command line with a normal, focused window (show state 1). Returns
// the new process id, or nullopt when the program could not be started.
std::optional<DWORD> StartProcess(const std::wstring& commandLine);

// Handles every pending message of this thread's windows, then returns.
void PumpMessages();
// Runs the message loop until the last form has unloaded (or WM_QUIT).
int RunMessageLoop();

// Ends the program at once with the exit code; no unload handler runs.
[[noreturn]] void EndProgram(int exitCode = 0);

// ---- resources ------------------------------------------------------------

// Text of a string resource of the program file; nullopt when absent.
std::optional<std::wstring> LoadResString(UINT id);
// Bytes of a custom resource by number and type name; nullopt when absent.
std::optional<std::vector<uint8_t>> LoadResData(UINT id, const std::wstring& type);

enum class PictureKind { Bitmap = 0, Icon = 1, Cursor = 2 };
// A picture loaded from the program's resources, owned as what it is: a
// bitmap, an icon or a cursor. Move-only, like its owner.
class Picture {
public:
    using Owned = std::variant<win::Bitmap, win::Icon, win::Cursor>;  // in PictureKind's order

    Picture() = default;
    explicit Picture(Owned owned) : owned_(std::move(owned)) {}
    PictureKind kind() const { return static_cast<PictureKind>(owned_.index()); }
    HANDLE handle() const {
        return std::visit([](const auto& owner) -> HANDLE { return owner.Get(); }, owned_);
    }
    HBITMAP bitmap() const;
    // The icon or the cursor (HCURSOR is an HICON); nullptr for a bitmap.
    HICON icon() const;
    explicit operator bool() const { return handle() != nullptr; }

private:
    Owned owned_;
};
// A picture resource by number and kind; an empty Picture when absent.
Picture LoadResPicture(UINT id, PictureKind kind);
// The program's own icon (IDI_PROGRAM) at the default size, for its windows:
// shared, not to be destroyed; nullptr when the program carries none.
HICON ProgramIcon();

// ---- screen, keys, random numbers -----------------------------------------

// Twips (1/1440 inch) per screen pixel: 15 at 96 dots per inch.
float TwipsPerPixelX();
float TwipsPerPixelY();

// Types a key sequence into the active window. Plain characters type
// themselves; "+", "^" and "%" hold Shift, Ctrl and Alt for the next key;
// braces name a key ("{Tab}", "{Enter}", "{Esc}", "{Left}"...) or a literal
// character ("{+}"). False when the sequence cannot be parsed or sent.
bool SendKeys(const std::wstring& keys);

// Seeds the random number source from the clock.
void Randomize();
void Randomize(uint64_t seed);
// Next value in [0, 1).
double NextRandom();

}  // namespace common
