// The work Strendal exists for: check for the INF installer, install every
// setup item of Options.ini whose condition file is missing from the system
// folder, then start the application with the program's command line.
#pragma once
#include <vector>
#include <optional>
#include "ExitCode.h"
#include "IProgressBar.h"
#include "mdlSetup.h"

#include <string>

namespace strendal {

// Where the sequence looks; the program's own places unless a test says
// otherwise.
struct SetupPlaces {
    std::wstring programFolder;  // holds Options.ini, the INF files, the application
    std::wstring systemFolder;   // holds RunDll32.exe and the condition files
    std::wstring commandLine;    // passed on to the application
    mdlSetup::Elevation elevation = mdlSetup::Elevation::Automatic;
    static SetupPlaces OfThisProgram();
};

// The number a Count text stands for: a decimal number, or 0 when the text
// is not one (or lies outside the range of a 32-bit count).
double CountValue(const std::wstring& text);

// The application's command line: its path in quotes, then one space and
// the program's own command line when that is not empty. For a batch file
// (.bat, .cmd), which Windows runs through cmd, the characters cmd treats as
// operators are escaped so that they arrive as arguments; nothing (no start)
// when the arguments hold what cmd cannot be told to take literally (%, line
// breaks).
std::optional<std::wstring> ApplicationCommandLine(const std::wstring& application, const std::wstring& arguments);
bool IsBatchFile(const std::wstring& path);
std::optional<std::wstring> ArgumentsForCmd(const std::wstring& arguments);

// The item numbers from 1 to `last` that the [Setup] key names (Name7,
// Path7, Conditions7...) mention, ascending, each once.
std::vector<int> HeldItemNumbers(const std::vector<std::wstring>& keys, int last);

// True for a condition that names a file of the system folder: not empty,
// no path separator, drive or "..", no device name.
bool IsConditionName(const std::wstring& condition);

// Runs the sequence and tells what it came to. Every line of the log
// ([Settings] Log=) about the items and the application is written here.
SetupOutcome RunSetupSequence(IProgressBar& pgbProcess);
SetupOutcome RunSetupSequence(IProgressBar& pgbProcess, const SetupPlaces& places);

}  // namespace strendal
