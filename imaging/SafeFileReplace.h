#pragma once
// Writing a file so that a failure never costs the user the file that was
// there before (Windows): the new content goes completely into a temporary
// file in the same folder, and only then takes the old file's place.
#include <windows.h>

#include <functional>
#include <string>

namespace imaging {

// `writeContent` writes the whole new content to the open handle and
// answers whether it succeeded. Read-only, hidden or system attributes of
// an existing target do not stop the replacement; the new file has normal
// attributes. False when anything fails; the target is then unchanged and
// no temporary file is left behind.
bool ReplaceFileSafely(const std::wstring& target,
                       const std::function<bool(HANDLE file)>& writeContent);

// Writes all `size` bytes to `file`.
bool WriteAll(HANDLE file, const void* data, size_t size);

}  // namespace imaging
