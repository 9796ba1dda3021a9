#pragma once
// Writing a file so that a failure never costs the user the file that was
// there before: the new content goes completely into a temporary file in
// the same folder, is flushed to the disk, and only then takes the old
// file's place. Every file the programs and tools write goes through here.
//
// The temporary is named "unfinished-save-XXXXXXXX.tmp" (eight hex digits)
// and held open without sharing until it has taken the target's place. A
// writer that was killed leaves one behind that nobody holds: each write
// first removes such leftovers from the folder it writes to (one that
// another writer still holds cannot be deleted and stays).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// What becomes of an existing target that is read-only.
enum class ReadOnlyTarget {
    Replace,  // the library's own savers: the file is replaced regardless
    Refuse,   // the tools, as Windows' own do: the file is kept, the write fails
};

// `writeContent` writes the whole new content to the open handle (with
// WriteAll) and answers whether it succeeded. Hidden or system attributes of
// an existing target do not stop the replacement; the new file has normal
// attributes. False when anything fails, with GetLastError() saying why
// (ERROR_FILE_READ_ONLY for a refused read-only target); the target is then
// unchanged and no temporary file is left behind.
bool ReplaceFileSafely(const std::wstring& target, const std::function<bool(HANDLE file)>& writeContent,
                       ReadOnlyTarget readOnly = ReadOnlyTarget::Replace);

// Writes all `size` bytes to `file`.
bool WriteAll(HANDLE file, const void* data, size_t size);

// Whether a file name is one of our temporaries.
bool IsUnfinishedSaveName(std::wstring_view name);

// The system's description of an error code ("Access denied."), on one line;
// the code in figures when the system has no text for it.
std::wstring SystemErrorText(DWORD error);

// Why a write through ReplaceFileSafely failed, as the end of a message
// ("cannot write X: ..."): that a read-only target was refused and kept, or
// the system's description of the error.
std::wstring WhyNotWritten(DWORD error);

// For tests: writes through WriteAll stop with a failure (ERROR_DISK_FULL)
// once `bytes` more bytes have been written, as on a disk that fills up
// half-way through; nullopt writes normally again.
void SimulateFullDiskAfter(std::optional<uint64_t> bytes);

}  // namespace win
