// Helpers both programs share: the single-instance start, paths, and the
// reading of initialisation files.
#pragma once
#include <string>
#include <vector>

namespace mdlCommon {

// First step of both programs' Main: when another copy of this program is
// running, bring that copy to the front and end this one without showing
// anything. Returns only when this is the first copy.
void ActivatePreviousInstanceOrContinue();

// True when the path names an existing file or folder, whatever its
// attributes (hidden, system and read-only files count).
bool FileExists(const std::wstring& path);

// Folder and name joined by exactly one backslash at the seam; nothing else
// is normalised.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// A value of an initialisation file in the system's ANSI code page: the
// value, or the default when the key or the file is absent, cut to 254 bytes
// and without leading and trailing spaces.
std::wstring ReadIniValue(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue,
                          const std::wstring& file);

// The key names of one section of an initialisation file, in file order,
// read in one call (empty when the file or the section is absent).
std::vector<std::wstring> ReadIniKeyNames(const std::wstring& section, const std::wstring& file);

// Fills the template with the pairs of the list (placeholder, value,
// placeholder, value...): every occurrence of each placeholder is replaced,
// case-sensitively. The search goes on after each inserted value, so a
// value that holds its own placeholder is inserted once. An empty
// placeholder and a last element without a partner are ignored.
std::wstring FillPlaceholders(const std::wstring& text, const std::vector<std::wstring>& pairs);

}  // namespace mdlCommon
