// The run's log, written only when Options.ini asks for one ([Settings]
// Log=file). Lines are appended as UTF-8, each with a local time stamp, and
// written at once, so a run that ends early leaves what it did. A log that
// cannot be opened or written is silently not written: it never stops or
// changes the setup.
#pragma once
#include "ExitCode.h"

#include <string>

namespace strendal {

// The file a Log= value names: environment variables (%TEMP%) expanded,
// a relative path taken from the program's folder. Empty for an empty value.
std::wstring LogPathOf(const std::wstring& setting, const std::wstring& programFolder);

// Starts appending to the file the setting names (nothing for an empty
// setting). A log already open is closed first.
void OpenLog(const std::wstring& setting, const std::wstring& programFolder);
void CloseLog();
bool IsLogOpen();

// Appends one line (time stamp, two spaces, the text).
void LogLine(const std::wstring& text);

// The log's words for an exit code: "0 (done)", "1603 (an item failed)"...
std::wstring DescribeExitCode(ExitCode code);

// Logs the exit code and ends the program with it.
[[noreturn]] void EndSetup(ExitCode code);

}  // namespace strendal
