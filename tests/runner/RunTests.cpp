// RunTests.exe: runs the Windows test programs of the tests zip one after the
// other and writes one JUnit XML report of them all.
//
//   RunTests.exe [--report FILE] [--timeout MINUTES] [PROGRAM...]
//
// The programs and the one environment variable each needs come from
// programs.txt beside it ("name" or "name<TAB>VAR=value" a line); naming
// programs on the command line runs only those. Each program writes its own
// GoogleTest XML report; this program gathers their <testsuite> elements
// under one <testsuites> root with the totals. A program that ends without a
// report (a crash, a hang ended after the time limit, a program that is
// missing) shows in the report as a suite with one test in error, so a fault
// is never a silent gap. Exit code 0 when every test passed or was skipped.
//
// The programs run one at a time: many of them show windows and need the
// keyboard focus, which programs running side by side would take away.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Program {
    std::wstring name;
    std::wstring environment;  // "VAR=value" or empty
};

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::wstring ThisFolder() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    buffer.resize(n);
    return FolderOf(buffer);
}

std::wstring Widen(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), n);
    return text;
}

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<Program> ReadPrograms(const std::wstring& list) {
    std::vector<Program> programs;
    std::istringstream lines(ReadFile(list));
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        programs.push_back({Widen(line.substr(0, tab)), tab == std::string::npos ? L"" : Widen(line.substr(tab + 1))});
    }
    return programs;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The value of attribute `name` in the first tag that starts at `from`.
long long Attribute(const std::string& xml, size_t from, const char* name) {
    const size_t end = xml.find('>', from);
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = xml.find(key, from);
    if (at == std::string::npos || at > end) return 0;
    return std::atoll(xml.c_str() + at + key.size());
}

struct Totals {
    long long tests = 0, failures = 0, errors = 0, disabled = 0, skipped = 0;
};

// Runs one program with its GoogleTest report going to `report`; its exit
// code, or nothing when it could not be started or did not end in time.
bool RunProgram(const std::wstring& folder, const Program& program, const std::wstring& report, DWORD timeoutMs,
                DWORD& exitCode, std::string& problem) {
    const std::wstring exe = folder + L"\\" + program.name + L".exe";
    if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        problem = "no such test program: " + Utf8(exe);
        return false;
    }
    std::wstring command = L"\"" + exe + L"\" \"--gtest_output=xml:" + report + L"\"";
    std::wstring name, value;
    if (const size_t eq = program.environment.find(L'='); eq != std::wstring::npos) {
        name = program.environment.substr(0, eq);
        value = program.environment.substr(eq + 1);
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi);
    if (!name.empty()) SetEnvironmentVariableW(name.c_str(), nullptr);
    if (!started) {
        problem = "could not start " + Utf8(exe) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(pi.hThread);
    bool ended = WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 10000);
        problem = "did not end within " + std::to_string(timeoutMs / 60000) + " minutes and was ended";
    }
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    return ended;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring folder = ThisFolder();
    std::wstring reportPath = FolderOf(folder) + L"\\test-report.xml";
    DWORD timeoutMs = 20 * 60 * 1000;
    std::vector<std::wstring> chosen;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--report") == 0 && i + 1 < argc) {
            reportPath = argv[++i];
        } else if (std::wcscmp(argv[i], L"--timeout") == 0 && i + 1 < argc) {
            timeoutMs = DWORD(std::wcstoul(argv[++i], nullptr, 10)) * 60 * 1000;
        } else if (argv[i][0] == L'-') {
            std::fprintf(stderr, "usage: RunTests.exe [--report FILE] [--timeout MINUTES] [PROGRAM...]\n");
            return 2;
        } else {
            chosen.push_back(argv[i]);
        }
    }

    std::vector<Program> programs;
    if (chosen.empty()) {
        programs = ReadPrograms(folder + L"\\programs.txt");
        if (programs.empty()) {
            std::fprintf(stderr, "RunTests: no programs listed in %ls\\programs.txt\n", folder.c_str());
            return 2;
        }
    } else {
        const std::vector<Program> listed = ReadPrograms(folder + L"\\programs.txt");
        for (const std::wstring& name : chosen) {
            Program program{name, L""};
            for (const Program& p : listed)
                if (_wcsicmp(p.name.c_str(), name.c_str()) == 0) program = p;
            programs.push_back(program);
        }
    }

    const std::wstring reports = folder + L"\\reports";
    CreateDirectoryW(reports.c_str(), nullptr);
    Totals totals;
    std::string suites;
    int failedPrograms = 0;
    for (const Program& program : programs) {
        std::printf("RunTests: %ls\n", program.name.c_str());
        std::fflush(stdout);
        const std::wstring report = reports + L"\\" + program.name + L".xml";
        DeleteFileW(report.c_str());
        DWORD exitCode = 0;
        std::string problem;
        const bool ended = RunProgram(folder, program, report, timeoutMs, exitCode, problem);
        const std::string xml = ended ? ReadFile(report) : std::string();
        const size_t root = xml.find("<testsuites");
        const size_t first = root == std::string::npos ? root : xml.find("<testsuite ", root);
        const size_t close = xml.rfind("</testsuites>");
        if (ended && root != std::string::npos && close != std::string::npos) {
            totals.tests += Attribute(xml, root, "tests");
            totals.failures += Attribute(xml, root, "failures");
            totals.errors += Attribute(xml, root, "errors");
            totals.disabled += Attribute(xml, root, "disabled");
            // GoogleTest counts skipped tests per suite only.
            for (size_t at = xml.find("<testsuite ", root); at != std::string::npos && at < close;
                 at = xml.find("<testsuite ", at + 1))
                totals.skipped += Attribute(xml, at, "skipped");
            if (first != std::string::npos && first < close) suites += xml.substr(first, close - first);
            const bool failed = exitCode != 0 || Attribute(xml, root, "failures") + Attribute(xml, root, "errors") > 0;
            if (failed) ++failedPrograms;
            if (exitCode != 0 && Attribute(xml, root, "failures") + Attribute(xml, root, "errors") == 0) {
                // A report without failures but a failing exit: the program
                // broke down after writing it. Say so in the report.
                problem = "exit code " + std::to_string(exitCode) + " after a report without failures";
            } else {
                continue;
            }
        } else {
            ++failedPrograms;
            if (problem.empty()) problem = "ended with exit code " + std::to_string(exitCode) + " and wrote no report";
        }
        const std::string name = Escape(Utf8(program.name));
        suites += "  <testsuite name=\"" + name +
                  "\" tests=\"1\" failures=\"0\" errors=\"1\" time=\"0\">\n"
                  "    <testcase name=\"program\" classname=\"" +
                  name +
                  "\">\n"
                  "      <error message=\"" +
                  Escape(problem) +
                  "\"/>\n"
                  "    </testcase>\n"
                  "  </testsuite>\n";
        totals.tests += 1;
        totals.errors += 1;
        std::printf("RunTests: %ls: %s\n", program.name.c_str(), problem.c_str());
    }

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"AllTests\" tests=\"" +
                      std::to_string(totals.tests) + "\" failures=\"" + std::to_string(totals.failures) +
                      "\" errors=\"" + std::to_string(totals.errors) + "\" disabled=\"" +
                      std::to_string(totals.disabled) + "\" skipped=\"" + std::to_string(totals.skipped) + "\">\n" +
                      suites + "</testsuites>\n";
    std::ofstream file(std::filesystem::path(reportPath), std::ios::binary);
    file << out;
    file.close();
    if (!file) {
        std::fprintf(stderr, "RunTests: could not write %ls\n", reportPath.c_str());
        return 1;
    }
    std::printf(
        "RunTests: %lld tests, %lld failures, %lld errors, %lld skipped, %lld disabled in %zu programs; "
        "report: %ls\n",
        totals.tests, totals.failures, totals.errors, totals.skipped, totals.disabled, programs.size(),
        reportPath.c_str());
    return failedPrograms == 0 ? 0 : 1;
}
