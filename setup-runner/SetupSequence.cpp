#include "SetupSequence.h"
#include "AppHost.h"
#include "mdlCommon.h"
#include "mdlVariables.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

using mdlCommon::FileExists;
using mdlCommon::FillPlaceholders;
using mdlCommon::JoinPath;
using mdlVariables::Messages;

namespace {

constexpr wchar_t kMissing[] = L"<Null>";

bool IsMissing(const std::wstring& value) {
    std::wstring upper = value;
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    return upper == L"<NULL>";
}

std::wstring Fill(const std::wstring& message, const std::wstring& value) {
    return FillPlaceholders(message, {L"%1", value});
}

// Nearest whole number, an exact half going to the even neighbour.
int NearestEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// True when the INF runner is there (or the user chose to go on without
// knowing); false when the user aborted.
bool ConfirmRunnerPresent(const std::wstring& runner) {
    for (;;) {
        if (FileExists(runner)) return true;
        int answer = host::ShowMessage(Fill(Messages.ClassNotExist, runner),
                                       MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION, Messages.DialogError);
        switch (answer) {
        case IDABORT: return false;
        case IDRETRY: continue;
        case IDIGNORE:
            host::ShowMessage(Messages.ClassNotIgnore, MB_OK | MB_ICONHAND, Messages.DialogError);
            continue;
        default: return true;  // the box itself failed
        }
    }
}

void HandleItem(IProgressBar& bar, const SetupPlaces& places, const std::wstring& options, int i) {
    std::wstring n = std::to_wstring(i);
    std::wstring name = mdlCommon::ReadIniValue(L"Setup", L"Name" + n, kMissing, options);
    std::wstring path = mdlCommon::ReadIniValue(L"Setup", L"Path" + n, kMissing, options);
    std::wstring condition = mdlCommon::ReadIniValue(L"Setup", L"Conditions" + n, kMissing, options);
    if (IsMissing(name) || IsMissing(path) || IsMissing(condition)) return;

    bar.SetText(Fill(Messages.Setup, name));
    std::wstring inf = JoinPath(places.programFolder, path);
    if (!FileExists(inf)) {
        host::ShowMessage(Fill(Messages.ClassFileNotFound, inf), MB_OK | MB_ICONHAND, Messages.DialogError);
        return;
    }
    if (FileExists(JoinPath(places.systemFolder, condition))) return;  // already installed
    mdlSetup::InstallInf(inf, places.systemFolder, places.elevation);
}

}  // namespace

SetupPlaces SetupPlaces::OfThisProgram() {
    SetupPlaces places;
    places.programFolder = host::Path();
    places.systemFolder = mdlSetup::GetSystemFolder();
    places.commandLine = host::CommandLine();
    return places;
}

double CountValue(const std::wstring& text) {
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    double value = std::wcstod(start, &end);
    if (end == start) return 0;
    while (*end == L' ' || *end == L'\t') ++end;
    if (*end != L'\0' || !std::isfinite(value)) return 0;
    // Hex, infinities and NaN spellings are not counts.
    for (wchar_t c : text)
        if (std::iswalpha(c) && c != L'e' && c != L'E') return 0;
    // A count the bar's 32-bit range cannot hold is no count either.
    if (value < -2147483647.0 || value > 2147483646.0) return 0;
    return value;
}

std::wstring ApplicationCommandLine(const std::wstring& application, const std::wstring& arguments) {
    std::wstring line = L"\"" + application + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    return line;
}

void RunSetupSequence(IProgressBar& pgbProcess) { RunSetupSequence(pgbProcess, SetupPlaces::OfThisProgram()); }

void RunSetupSequence(IProgressBar& bar, const SetupPlaces& places) {
    const std::wstring options = JoinPath(places.programFolder, L"Options.ini");
    double count = CountValue(mdlCommon::ReadIniValue(L"Setup", L"Count", L"0", options));
    bar.SetMax(NearestEven(count + 1));

    if (!ConfirmRunnerPresent(JoinPath(places.systemFolder, L"RunDll32.exe"))) {
        host::PumpMessages();
        return;
    }

    const int items = NearestEven(count);
    for (int i = 1; i <= items; ++i) {
        bar.SetValue(i);
        HandleItem(bar, places, options, i);
        host::PumpMessages();
    }

    bar.SetValue(bar.Max());
    std::wstring application = mdlCommon::ReadIniValue(L"Settings", L"Application", L"", options);
    bar.SetText(Fill(Messages.Execute, mdlSetup::FileNameOfPath(application)));
    host::PumpMessages();

    std::wstring full = JoinPath(places.programFolder, application);
    // The application runs with this program's own rights, never elevated.
    if (!application.empty() && FileExists(full)) host::StartProcess(ApplicationCommandLine(full, places.commandLine));
    host::PumpMessages();
}
