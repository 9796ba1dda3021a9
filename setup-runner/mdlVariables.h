// The message catalogue of Strendal: the eleven texts of the [Starter]
// section of Options.ini, read once at start-up, and two optional ones.
#pragma once
#include <string>
#include <vector>

namespace common::mdlCommon {
class IniFile;
}

namespace strendal::mdlVariables {

struct MessageCatalogue {
    std::wstring Loading;            // label above the bar for the whole run
    std::wstring Waiting;            // first text inside the bar
    std::wstring Cancel;             // caption of the cancel button
    std::wstring DialogError;        // title of the error boxes
    std::wstring ClassNotExist;      // INF runner missing; %1 = its path
    std::wstring ClassNotIgnore;     // after Ignore on the box above
    std::wstring ClassFileNotFound;  // an item's INF file missing; %1 = its path
    std::wstring Setup;              // bar text per item; %1 = the item's name
    std::wstring Execute;            // bar text before the launch; %1 = file name
    std::wstring ExitMessage;        // question when the user stops early
    std::wstring Alert;              // title of that question
    // Optional: absent or <Null> shows no box, and the catalogue is complete
    // without them.
    std::wstring SetupFailed;    // an item is still missing after its installer; %1 = the item's name
    std::wstring ExecuteFailed;  // the application is missing or cannot be started; %1 = its path
};

// The catalogue, filled by LoadMessages and only read afterwards.
extern MessageCatalogue Messages;

// What an Options.ini read is given to answer for a key that is not there.
inline constexpr wchar_t kMissing[] = L"<Null>";
// True for kMissing in any letter case: a key written "<null>" counts as absent too.
bool IsMissing(const std::wstring& value);

// Options.ini in the program's folder.
std::wstring OptionsFile();

// Reads the eleven texts from the program's Options.ini. True when every one
// is present; a missing key or one written "<Null>" (any case) makes it
// false. All eleven are read and stored either way.
bool LoadMessages();
bool LoadMessages(const std::wstring& optionsFile);
bool LoadMessages(const common::mdlCommon::IniFile& options);

// The keys of the required texts that the catalogue lacks, in reading order.
std::vector<std::wstring> MissingMessages();

}  // namespace strendal::mdlVariables
