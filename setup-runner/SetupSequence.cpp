#include "SetupSequence.h"
#include "AppHost.h"
#include "mdlCommon.h"
#include "mdlVariables.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

using mdlCommon::FileExists;
using mdlCommon::FillPlaceholders;
using mdlCommon::JoinPath;
using mdlVariables::IsMissing;
using mdlVariables::kMissing;
using mdlVariables::Messages;

namespace {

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
        int answer = host::ShowMessage(Fill(Messages.ClassNotExist, runner), MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION,
                                       Messages.DialogError);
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

// The item number in a key "Name7", "Path7" or "Conditions7" (letters in any
// case, the number in decimal without leading zeros); 0 for any other key.
int ItemNumberOfKey(const std::wstring& key) {
    static const wchar_t* const kPrefixes[] = {L"name", L"path", L"conditions"};
    for (const wchar_t* prefix : kPrefixes) {
        const size_t length = std::wcslen(prefix);
        if (key.size() <= length || key.size() > length + 10) continue;
        bool same = true;
        for (size_t k = 0; k < length && same; ++k) same = std::towlower(key[k]) == prefix[k];
        if (!same || key[length] < L'1' || key[length] > L'9') continue;
        long long number = 0;
        for (size_t k = length; k < key.size(); ++k) {
            if (key[k] < L'0' || key[k] > L'9') return 0;
            number = number * 10 + (key[k] - L'0');
        }
        return number <= 2147483647 ? static_cast<int>(number) : 0;
    }
    return 0;
}

}  // namespace

std::vector<int> HeldItemNumbers(const std::vector<std::wstring>& keys, int last) {
    std::vector<int> numbers;
    for (const std::wstring& key : keys) {
        const int n = ItemNumberOfKey(key);
        if (n >= 1 && n <= last) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool IsBatchFile(const std::wstring& path) {
    // Windows drops trailing dots and spaces from a file name: "run.bat. " is run.bat.
    size_t end = path.size();
    while (end > 0 && (path[end - 1] == L'.' || path[end - 1] == L' ')) --end;
    if (end < 4 || path[end - 4] != L'.') return false;
    std::wstring extension = path.substr(end - 3, 3);
    for (auto& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension == L"bat" || extension == L"cmd";
}

std::optional<std::wstring> ArgumentsForCmd(const std::wstring& arguments) {
    std::wstring escaped;
    bool quoted = false;
    for (wchar_t c : arguments) {
        // cmd expands %NAME% even inside quotes, and a line break ends its
        // command: neither can be passed on as plain text.
        if (c == L'%' || c == L'\r' || c == L'\n') return std::nullopt;
        if (c == L'"')
            quoted = !quoted;
        else if (!quoted && std::wcschr(L"&|<>^()", c))
            escaped += L'^';
        escaped += c;
    }
    return escaped;
}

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

std::optional<std::wstring> ApplicationCommandLine(const std::wstring& application, const std::wstring& arguments) {
    std::wstring line = L"\"" + application + L"\"";
    if (arguments.empty()) return line;
    if (!IsBatchFile(application)) return line + L" " + arguments;
    // Windows runs a batch file through cmd, which would take &, |, < and >
    // in our command line as its own operators and run what follows them.
    const std::optional<std::wstring> escaped = ArgumentsForCmd(arguments);
    if (!escaped) return std::nullopt;
    return line + L" " + *escaped;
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

    // Only the item numbers the section has keys for, read in one go: a
    // Count of a billion costs no more than the keys that are there.
    const int items = NearestEven(count);
    const std::vector<int> held =
        items >= 1 ? HeldItemNumbers(mdlCommon::ReadIniKeyNames(L"Setup", options), items) : std::vector<int>{};
    for (int i : held) {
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
    if (!application.empty() && FileExists(full)) {
        const std::optional<std::wstring> line = ApplicationCommandLine(full, places.commandLine);
        if (line) host::StartProcess(*line);  // a command line cmd would misread is not started
    }
    host::PumpMessages();
}
