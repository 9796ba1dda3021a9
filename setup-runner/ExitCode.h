// What Strendal tells its caller when it ends: the process exit code. The
// values follow the Windows Installer's, which deployment tools already
// read. Documented for users in README.md and dist/README.txt.
#pragma once

namespace strendal {

enum class ExitCode : int {
    // Every item is present (installed now or before) and the application
    // was started, or none is configured.
    Done = 0,
    // The application names no file or could not be started.
    ApplicationNotStarted = 2,
    // The user stopped the run (Yes to the ExitMessage question) or answered
    // Abort when the INF runner was missing.
    Cancelled = 1602,
    // At least one item failed: its condition file is still missing after
    // its installer, its INF file is missing, or its condition names no file
    // of the system folder.
    ItemFailed = 1603,
    // Options.ini is missing or lacks one of the eleven required texts: the
    // program ends without showing anything.
    MessagesIncomplete = 1610,
};

// What a finished run came to; the exit code follows from it.
struct SetupOutcome {
    enum class Application { NoneConfigured, Started, Missing, NotStarted };
    bool aborted = false;  // Abort at the missing INF runner: no item, no start
    int failedItems = 0;
    Application application = Application::NoneConfigured;
};

// Where more than one applies, the first of this order wins: a cancel, a
// failed item, the application not started.
inline ExitCode ExitCodeOf(const SetupOutcome& outcome) {
    if (outcome.aborted) return ExitCode::Cancelled;
    if (outcome.failedItems > 0) return ExitCode::ItemFailed;
    if (outcome.application == SetupOutcome::Application::Missing ||
        outcome.application == SetupOutcome::Application::NotStarted)
        return ExitCode::ApplicationNotStarted;
    return ExitCode::Done;
}

}  // namespace strendal
