#pragma once
// Writing a file so that a failure never costs the user the file that was
// there before: the new content goes completely into a temporary file in
// the same folder, is flushed to the disk, and only then takes the old
// file's place. Every file the programs and tools write goes through here.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace files {

// `writeContent` writes the whole new content to the open handle (with
// WriteAll) and answers whether it succeeded. Read-only, hidden or system
// attributes of an existing target do not stop the replacement; the new file
// has normal attributes. False when anything fails; the target is then
// unchanged and no temporary file is left behind.
bool ReplaceFileSafely(const std::wstring& target, const std::function<bool(HANDLE file)>& writeContent);

// Writes all `size` bytes to `file`.
bool WriteAll(HANDLE file, const void* data, size_t size);

// For tests: writes through WriteAll stop with a failure once `bytes` more
// bytes have been written, as on a disk that fills up half-way through;
// nullopt writes normally again.
void SimulateFullDiskAfter(std::optional<uint64_t> bytes);

}  // namespace files
