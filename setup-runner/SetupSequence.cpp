#include "SetupSequence.h"
#include "AppHost.h"
#include "Handles.h"
#include "ProcessStart.h"
#include "IniFile.h"
#include "SetupLog.h"
#include "mdlCommon.h"
#include "mdlVariables.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace strendal {

using common::mdlCommon::FileExists;
using common::mdlCommon::FillPlaceholders;
using common::mdlCommon::JoinPath;
using mdlVariables::IsMissing;
using mdlVariables::kMissing;
using mdlVariables::Messages;

namespace {

// A value of the options as the profile reader gives it: without spaces around.
std::wstring TrimmedValue(const common::mdlCommon::IniFile& options, const wchar_t* section, const std::wstring& key,
                          const std::wstring& defaultValue) {
    const std::wstring value = options.Value(section, key, defaultValue);
    const size_t first = value.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return value.substr(first, value.find_last_not_of(L' ') - first + 1);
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
        LogLine(L"INF runner " + runner + L" not found");
        int answer = common::ShowMessage(Fill(Messages.ClassNotExist, runner), MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION,
                                         Messages.DialogError);
        switch (answer) {
            case IDABORT: LogLine(L"Abort: the run stops, nothing is installed or started"); return false;
            case IDRETRY: continue;
            case IDIGNORE:
                common::ShowMessage(Messages.ClassNotIgnore, MB_OK | MB_ICONHAND, Messages.DialogError);
                continue;
            default: return true;  // the box itself failed
        }
    }
}

// Shows an error box with an optional text of the catalogue; absent or
// <Null>, the text shows nothing.
void ShowOptionalError(const std::wstring& text, const std::wstring& value) {
    if (IsMissing(text)) return;
    common::ShowMessage(Fill(text, value), MB_OK | MB_ICONHAND, Messages.DialogError);
}

std::wstring Seconds(double seconds) {
    wchar_t text[32];
    swprintf(text, 32, L"%.2f s", seconds);
    return text;
}

// True when the item has its three keys, so that it is handled rather than passed over.
bool IsComplete(const common::mdlCommon::IniFile& options, int i) {
    const std::wstring n = std::to_wstring(i);
    for (const wchar_t* key : {L"Name", L"Path", L"Conditions"})
        if (IsMissing(TrimmedValue(options, L"Setup", key + n, kMissing))) return false;
    return true;
}

// Whether an item is installed now (or was before). An item passed over for
// a missing key is neither.
enum class ItemResult { PassedOver, Present, Installed, Failed };

ItemResult HandleItem(IProgressBar& bar, const SetupPlaces& places, const common::mdlCommon::IniFile& options, int i) {
    const std::wstring n = std::to_wstring(i);
    auto read = [&](const wchar_t* key) { return TrimmedValue(options, L"Setup", key + n, kMissing); };
    const std::wstring name = read(L"Name"), path = read(L"Path"), condition = read(L"Conditions");
    if (IsMissing(name) || IsMissing(path) || IsMissing(condition)) return ItemResult::PassedOver;

    bar.SetText(Fill(Messages.Setup, name));
    const std::wstring inf = JoinPath(places.programFolder, path);
    const std::wstring item = L"Item " + n + L" \"" + name + L"\" (INF " + inf + L", condition " + condition + L"): ";
    if (!FileExists(inf)) {
        LogLine(item + L"failed, the INF file is missing");
        common::ShowMessage(Fill(Messages.ClassFileNotFound, inf), MB_OK | MB_ICONHAND, Messages.DialogError);
        return ItemResult::Failed;
    }
    if (!IsConditionName(condition)) {
        LogLine(item + L"failed, the condition names no file of the system folder");
        ShowOptionalError(Messages.SetupFailed, name);
        return ItemResult::Failed;
    }
    const std::wstring conditionFile = JoinPath(places.systemFolder, condition);
    if (FileExists(conditionFile)) {
        LogLine(item + L"already present");
        return ItemResult::Present;
    }
    LogLine(item + L"installing: " + mdlSetup::InstallerCommandLine(inf, places.systemFolder));
    const mdlSetup::InstallRun run = mdlSetup::InstallInf(inf, places.systemFolder, places.elevation);
    std::wstring how;
    if (!run.started)
        how = L"the installer could not be started (error " + std::to_wstring(run.startError) + L")";
    else
        how = L"the installer's exit code " +
              (run.exitCode ? std::to_wstring(*run.exitCode) : std::wstring(L"unknown")) + L", " + Seconds(run.seconds);
    // The installer's own answer is not trusted (InstallHinfSection reports
    // no failure reliably): the item is installed when its file is there.
    if (FileExists(conditionFile)) {
        LogLine(item + L"installed; " + how);
        return ItemResult::Installed;
    }
    LogLine(item + L"failed, the condition file is still missing; " + how);
    ShowOptionalError(Messages.SetupFailed, name);
    return ItemResult::Failed;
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

bool IsConditionName(const std::wstring& condition) {
    // A name of the system folder itself: no folder of its own, no drive,
    // no way up, no device.
    if (condition.find_first_of(L"\\/:") != std::wstring::npos) return false;
    if (condition.find_first_not_of(L". ") == std::wstring::npos) return false;  // "", ".", "..", ". ."
    return !common::mdlCommon::IsDeviceName(condition);
}

SetupPlaces SetupPlaces::OfThisProgram() {
    SetupPlaces places;
    places.programFolder = common::Path();
    places.systemFolder = mdlSetup::GetSystemFolder();
    places.commandLine = common::CommandLine();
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

SetupOutcome RunSetupSequence(IProgressBar& pgbProcess) {
    return RunSetupSequence(pgbProcess, SetupPlaces::OfThisProgram());
}

namespace {

// The "\\?\" form of a full path, whatever its length.
std::wstring Prefixed(const std::wstring& path) {
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

// Starts the application. A path too long for the system's process start is
// named to it apart from the command line (which keeps the path as written):
// first the short form with the "\\?\" prefix (the only one Wine starts),
// then the long one with it.
std::optional<DWORD> StartApplication(const std::wstring& path, const std::wstring& commandLine, DWORD& error) {
    std::vector<std::wstring> programs;
    if (path.size() < MAX_PATH) {
        programs.push_back(L"");
    } else {
        programs.push_back(Prefixed(common::mdlCommon::PathWithinMaxPath(path)));
        if (programs[0] != common::mdlCommon::LongPath(path)) programs.push_back(common::mdlCommon::LongPath(path));
    }
    for (const std::wstring& program : programs) {
        const win::StartedProcess started = win::StartProcess(program.empty() ? nullptr : program.c_str(), commandLine);
        if (started.handle) return started.id;
        error = GetLastError();
    }
    return std::nullopt;
}

SetupOutcome::Application LaunchApplication(const SetupPlaces& places, const std::wstring& application) {
    using App = SetupOutcome::Application;
    if (application.empty()) {
        LogLine(L"No application configured");
        return App::NoneConfigured;
    }
    const std::wstring full = JoinPath(places.programFolder, application);
    if (!FileExists(full)) {
        LogLine(L"Application " + full + L": not found");
        ShowOptionalError(Messages.ExecuteFailed, full);
        return App::Missing;
    }
    // The application runs with this program's own rights, never elevated.
    const std::optional<std::wstring> line = ApplicationCommandLine(full, places.commandLine);
    if (!line) {
        LogLine(L"Application " + full +
                L": not started, the command line holds what cmd would expand (%) or a line break");
        ShowOptionalError(Messages.ExecuteFailed, full);
        return App::NotStarted;
    }
    DWORD error = 0;
    const std::optional<DWORD> pid = StartApplication(full, *line, error);
    if (!pid) {
        LogLine(L"Application: " + *line + L" could not be started (error " + std::to_wstring(error) + L")");
        ShowOptionalError(Messages.ExecuteFailed, full);
        return App::NotStarted;
    }
    LogLine(L"Application: " + *line + L" started (process id " + std::to_wstring(*pid) + L")");
    return App::Started;
}

}  // namespace

SetupOutcome RunSetupSequence(IProgressBar& bar, const SetupPlaces& places) {
    SetupOutcome outcome;
    // The options are read once; a huge [Setup] section costs one pass.
    const common::mdlCommon::IniFile options =
        common::mdlCommon::IniFile::Load(JoinPath(places.programFolder, L"Options.ini"));
    double count = CountValue(TrimmedValue(options, L"Setup", L"Count", L"0"));
    bar.SetMax(NearestEven(count + 1));

    if (!ConfirmRunnerPresent(JoinPath(places.systemFolder, L"RunDll32.exe"))) {
        outcome.aborted = true;
        common::PumpMessages();
        return outcome;
    }

    // Only the item numbers the section has keys for: a Count of a billion
    // costs no more than the keys that are there.
    const int items = NearestEven(count);
    const std::vector<int> held = items >= 1 ? HeldItemNumbers(options.KeyNames(L"Setup"), items) : std::vector<int>{};
    LogLine(L"Items: Count " + std::to_wstring(items) + L", " + std::to_wstring(held.size()) + L" with keys");
    // Items passed over for a missing key cost nothing themselves, but a
    // repaint of the bar, a pump of the window and a log line each cost up to
    // a millisecond or two under Wine, and 20,000 such keys once took half a
    // minute. A run of them moves the bar and pumps every 256 items and at its
    // last one, and is logged as one line; an item that is handled always
    // shows, is pumped after and logged.
    int runLength = 0, runFirst = 0;
    for (size_t k = 0; k < held.size(); ++k) {
        const int i = held[k];
        if (IsComplete(options, i)) {
            bar.SetValue(i);
            if (HandleItem(bar, places, options, i) == ItemResult::Failed) ++outcome.failedItems;
            common::PumpMessages();
            continue;
        }
        if (runLength++ == 0) runFirst = i;
        const bool lastOfRun = k + 1 == held.size() || IsComplete(options, held[k + 1]);
        if (lastOfRun || runLength % 256 == 0) {
            bar.SetValue(i);
            common::PumpMessages();
        }
        if (lastOfRun) {
            LogLine(runLength == 1
                        ? L"Item " + std::to_wstring(i) + L": passed over, a Name, Path or Conditions key is missing"
                        : L"Items " + std::to_wstring(runFirst) + L" to " + std::to_wstring(i) + L" (" +
                              std::to_wstring(runLength) +
                              L" with keys): passed over, a Name, Path or Conditions key is missing");
            runLength = 0;
        }
    }

    bar.SetValue(bar.Max());
    const std::wstring application = TrimmedValue(options, L"Settings", L"Application", L"");
    bar.SetText(Fill(Messages.Execute, mdlSetup::FileNameOfPath(application)));
    common::PumpMessages();
    outcome.application = LaunchApplication(places, application);
    common::PumpMessages();
    return outcome;
}

}  // namespace strendal
