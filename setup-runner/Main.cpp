// Start of Strendal: one copy at a time, the log when one is asked for, the
// message catalogue, then the progress window that runs the setup.
#include "AppHost.h"
#include "IniFile.h"
#include "SetupLog.h"
#include "frmMain.h"
#include "RunProgram.h"
#include "mdlCommon.h"
#include "mdlVariables.h"

namespace {

void Main() {
    mdlCommon::ActivatePreviousInstanceOrContinue();
    const std::wstring file = mdlVariables::OptionsFile();
    const mdlCommon::IniFile options = mdlCommon::IniFile::Load(file);
    setup_log::Open(options.Value(L"Settings", L"Log", L""), host::Path());
    const std::wstring arguments = host::CommandLine();
    setup_log::Line(L"Strendal " + host::Version() + L" in " + host::Path() +
                    (arguments.empty() ? L", no command line" : L", command line: " + arguments));
    setup_log::Line(L"Options: " + file + L" (" +
                    (options.exists() ? L"read as " + mdlCommon::EncodingName(options.encoding()) : L"not found") +
                    L")");
    // Without its texts the program has nothing to say: it ends silently,
    // telling its caller only through the exit code.
    if (!mdlVariables::LoadMessages(options)) {
        std::wstring missing;
        for (const std::wstring& key : mdlVariables::MissingMessages()) missing += L" " + key;
        setup_log::Line(L"Texts missing from [Starter]:" + missing);
        EndSetup(ExitCode::MessagesIncomplete);
    }
    // Loading is all Main does: the window's load handler runs the setup
    // and ends the program.
    static frmMain window;
    window.Load();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return host::RunProgram(instance, Main); }
