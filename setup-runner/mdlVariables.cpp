#include "mdlVariables.h"
#include "AppHost.h"
#include "mdlCommon.h"

#include <cwctype>

namespace mdlVariables {

MessageCatalogue Messages;

bool IsMissing(const std::wstring& value) {
    std::wstring upper = value;
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    return upper == L"<NULL>";
}

std::wstring OptionsFile() { return mdlCommon::JoinPath(host::Path(), L"Options.ini"); }

bool LoadMessages() { return LoadMessages(OptionsFile()); }

bool LoadMessages(const std::wstring& file) {
    struct Entry {
        const wchar_t* key;
        std::wstring MessageCatalogue::*text;
    };
    static const Entry kEntries[] = {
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
    bool complete = true;
    for (const Entry& e : kEntries) {
        Messages.*e.text = mdlCommon::ReadIniValue(L"Starter", e.key, kMissing, file);
        if (IsMissing(Messages.*e.text)) complete = false;
    }
    return complete;
}

}  // namespace mdlVariables
