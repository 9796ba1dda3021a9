// Helpers both programs share: the single-instance start, paths, and the
// reading of initialisation files.
#pragma once
#include <string>
#include <vector>

namespace common::mdlCommon {

// First step of both programs' Main: when another copy of this program is
// running, bring that copy to the front and end this one without showing
// anything. Returns only when this is the first copy.
void ActivatePreviousInstanceOrContinue();

// True when the path names an existing file, whatever its attributes
// (hidden, system and read-only files count). A folder is no file, nor is
// a device name (CON, NUL, COM1.txt...). A pattern ("*.inf") is true when a
// plain file matches it. Paths of any length.
bool FileExists(const std::wstring& path);

// True when the last name of the path is one the system keeps for a device
// in every folder: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (also
// with an extension or spaces before it: "nul.txt", "com1 .inf"), CONIN$,
// CONOUT$.
bool IsDeviceName(const std::wstring& path);

// Paths from this length on go to the system with the "\\?\" prefix,
// which lifts the 260-character limit of the file functions.
inline constexpr size_t kLongPathFrom = 248;
// The path as the file functions take it at any length: a long one made
// full and given the "\\?\" (or "\\?\UNC\") prefix; a shorter one, or one
// already prefixed, unchanged.
std::wstring LongPath(const std::wstring& path);
// The path for a program or function that holds paths in MAX_PATH characters
// whatever the prefix (the INF installer, the process start): unchanged
// below MAX_PATH; longer, its short (8.3) form where the volume has short
// names and that form is below MAX_PATH; else the LongPath form.
std::wstring PathWithinMaxPath(const std::wstring& path);

// Folder and name joined by exactly one backslash at the seam; nothing else
// is normalised.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// A value of an initialisation file (IniFile: Unicode when it starts with a
// byte-order mark, else the system's ANSI code page): the value, or the
// default when the key or the file is absent, cut to 254 bytes (characters
// in a Unicode file) and without leading and trailing spaces.
std::wstring ReadIniValue(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue,
                          const std::wstring& file);

// The key names of one section of an initialisation file, in file order,
// read in one go (empty when the file or the section is absent).
std::vector<std::wstring> ReadIniKeyNames(const std::wstring& section, const std::wstring& file);

// Fills the template with the pairs of the list (placeholder, value,
// placeholder, value...): every occurrence of each placeholder is replaced,
// case-sensitively. The search goes on after each inserted value, so a
// value that holds its own placeholder is inserted once. An empty
// placeholder and a last element without a partner are ignored.
std::wstring FillPlaceholders(const std::wstring& text, const std::vector<std::wstring>& pairs);

}  // namespace common::mdlCommon
