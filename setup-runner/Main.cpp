// Start of Strendal: one copy at a time, the log when one is asked for, the
// message catalogue, then the progress window that runs the setup.
#include "AppHost.h"
#include "IniFile.h"
#include "SetupLog.h"
#include "frmMain.h"
#include "RunProgram.h"
#include "mdlCommon.h"
#include "mdlVariables.h"

namespace strendal {
namespace {

void Main() {
    common::mdlCommon::ActivatePreviousInstanceOrContinue();
    const std::wstring file = mdlVariables::OptionsFile();
    const common::mdlCommon::IniFile options = common::mdlCommon::IniFile::Load(file);
    OpenLog(options.Value(L"Settings", L"Log", L""), common::Path());
    const std::wstring arguments = common::CommandLine();
    LogLine(L"Strendal " + common::Version() + L" in " + common::Path() +
            (arguments.empty() ? L", no command line" : L", command line: " + arguments));
    LogLine(L"Options: " + file + L" (" +
            (options.exists() ? L"read as " + common::mdlCommon::EncodingName(options.encoding()) : L"not found") +
            L")");
    // Without its texts the program has nothing to say: it ends silently,
    // telling its caller only through the exit code.
    if (!mdlVariables::LoadMessages(options)) {
        std::wstring missing;
        for (const std::wstring& key : mdlVariables::MissingMessages()) missing += L" " + key;
        LogLine(L"Texts missing from [Starter]:" + missing);
        EndSetup(ExitCode::MessagesIncomplete);
    }
    // Loading is all Main does: the window's load handler runs the setup
    // and ends the program.
    static frmMain window;
    window.Load();
}

}  // namespace
}  // namespace strendal

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return common::RunProgram(instance, strendal::Main); }
