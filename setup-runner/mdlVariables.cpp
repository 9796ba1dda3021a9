/*
 * Fills the global Messages from the [Starter] section of Options.ini and tells which required
 * texts are absent. The LoadMessages overloads lead from the default path to a loaded IniFile,
 * where the reading happens. An absent key is stored as kMissing itself, and MissingMessages later
 * finds it by that value, so no separate flag is kept.
 */
#include "mdlVariables.h"
#include "AppHost.h"
#include "IniFile.h"
#include "mdlCommon.h"

#include <cwctype>

namespace strendal::mdlVariables {

MessageCatalogue Messages;

bool IsMissing(const std::wstring& value) {
    std::wstring upper = value;
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    return upper == L"<NULL>";
}

std::wstring OptionsFile() { return common::mdlCommon::JoinPath(common::Path(), L"Options.ini"); }

bool LoadMessages() { return LoadMessages(OptionsFile()); }

namespace {

struct Entry {
    const wchar_t* key;
    // A pointer to member names a field without an object; Messages.*e.text applies it to the
    // catalogue.
    std::wstring MessageCatalogue::*text;
};
// A text without a row here is neither loaded nor reported, and the row order is the order
// MissingMessages returns.
const Entry kRequired[] = {
    {L"Loading", &MessageCatalogue::Loading},
    {L"Waiting", &MessageCatalogue::Waiting},
    {L"Cancel", &MessageCatalogue::Cancel},
    {L"DialogError", &MessageCatalogue::DialogError},
    {L"ClassNotExist", &MessageCatalogue::ClassNotExist},
    {L"ClassNotIgnore", &MessageCatalogue::ClassNotIgnore},
    {L"ClassFileNotFound", &MessageCatalogue::ClassFileNotFound},
    {L"Setup", &MessageCatalogue::Setup},
    {L"Execute", &MessageCatalogue::Execute},
    {L"ExitMessage", &MessageCatalogue::ExitMessage},
    {L"Alert", &MessageCatalogue::Alert},
};
const Entry kOptional[] = {
    {L"SetupFailed", &MessageCatalogue::SetupFailed},
    {L"ExecuteFailed", &MessageCatalogue::ExecuteFailed},
};

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    // For "  Cancel  " first is 2 and the last non-space is 7, so 6 characters are kept. Tabs
    // stay.
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

bool LoadMessages(const std::wstring& file) { return LoadMessages(common::mdlCommon::IniFile::Load(file)); }

bool LoadMessages(const common::mdlCommon::IniFile& options) {
    for (const Entry& e : kRequired) Messages.*e.text = Trimmed(options.Value(L"Starter", e.key, kMissing));
    for (const Entry& e : kOptional) Messages.*e.text = Trimmed(options.Value(L"Starter", e.key, kMissing));
    return MissingMessages().empty();
}

std::vector<std::wstring> MissingMessages() {
    std::vector<std::wstring> missing;
    for (const Entry& e : kRequired)
        if (IsMissing(Messages.*e.text)) missing.push_back(e.key);
    return missing;
}

}  // namespace strendal::mdlVariables
