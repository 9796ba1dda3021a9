/*
 * Tests LoadMessages through real Options.ini files written to a temporary folder. OptionsWith
 * builds a complete [Starter] section with at most one key altered, so a changed result can be
 * traced to that key. The cases cover a complete file, each required key missing in turn, an empty
 * value and an absent file. All of them read the results from the global mdlVariables::Messages.
 */
#include "mdlVariables.h"
#include "Driver.h"

#include <gtest/gtest.h>

using namespace strendal;

namespace {

const wchar_t* const kKeys[] = {L"Loading",        L"Waiting",           L"Cancel", L"DialogError", L"ClassNotExist",
                                L"ClassNotIgnore", L"ClassFileNotFound", L"Setup",  L"Execute",     L"ExitMessage",
                                L"Alert"};

// An Options.ini with every Starter key set to "<key> text", one key
// replaced by the given line (or left out when the line is empty).
std::wstring OptionsWith(const std::wstring& key, const std::wstring& line) {
    std::wstring text = L"[Starter]\r\n";
    for (const wchar_t* k : kKeys) {
        // Compares characters, not pointers, since key is a std::wstring. With key "Cancel" and
        // line "Cancel=<null>", ten keys keep their usual text and this one gets the given line.
        if (key == k) {
            if (!line.empty()) text += line + L"\r\n";
        } else {
            text += std::wstring(k) + L"=" + k + L" text\r\n";
        }
    }
    return text;
}

}  // namespace

class LoadMessagesTest : public ::testing::Test {
protected:
    tests::TempFolder dir{L"msg"};
    // Initialised from dir, so it must stay declared after it.
    std::wstring file = dir / L"Options.ini";
    // The catalogue is global and outlives a test, so texts loaded by an earlier one would
    // otherwise still be there.
    void SetUp() override { mdlVariables::Messages = {}; }
};

TEST_F(LoadMessagesTest, CompleteFileFillsTheCatalogue) {
    ASSERT_TRUE(tests::WriteAnsi(file, OptionsWith(L"Cancel", L"Cancel=  Cancel  ")));
    EXPECT_TRUE(mdlVariables::LoadMessages(file));
    const auto& m = mdlVariables::Messages;
    EXPECT_EQ(m.Loading, L"Loading text");
    EXPECT_EQ(m.Waiting, L"Waiting text");
    EXPECT_EQ(m.Cancel, L"Cancel");
    EXPECT_EQ(m.DialogError, L"DialogError text");
    EXPECT_EQ(m.ClassNotExist, L"ClassNotExist text");
    EXPECT_EQ(m.ClassNotIgnore, L"ClassNotIgnore text");
    EXPECT_EQ(m.ClassFileNotFound, L"ClassFileNotFound text");
    EXPECT_EQ(m.Setup, L"Setup text");
    EXPECT_EQ(m.Execute, L"Execute text");
    EXPECT_EQ(m.ExitMessage, L"ExitMessage text");
    EXPECT_EQ(m.Alert, L"Alert text");
}

TEST_F(LoadMessagesTest, AnyMissingTextMakesItFalse) {
    for (const wchar_t* key : kKeys) {
        // The three forms are no line at all, the marker in lower case, and the marker in capitals
        // between spaces, which matches only once the spaces are trimmed.
        for (const std::wstring& line :
             {std::wstring(), std::wstring(key) + L"=<null>", std::wstring(key) + L"=  <NULL>  "}) {
            ASSERT_TRUE(tests::WriteAnsi(file, OptionsWith(key, line)));
            EXPECT_FALSE(mdlVariables::LoadMessages(file)) << key << L": " << line;
            // The texts after the missing one are still read.
            if (std::wstring(key) != L"Alert") {
                EXPECT_EQ(mdlVariables::Messages.Alert, L"Alert text");
            }
        }
    }
}

TEST_F(LoadMessagesTest, EmptyValueIsPresent) {
    ASSERT_TRUE(tests::WriteAnsi(file, OptionsWith(L"Waiting", L"Waiting=")));
    EXPECT_TRUE(mdlVariables::LoadMessages(file));
    // An empty text differs from the missing marker, so the key counts as present.
    EXPECT_EQ(mdlVariables::Messages.Waiting, L"");
}

TEST_F(LoadMessagesTest, MissingFile) {
    EXPECT_FALSE(mdlVariables::LoadMessages(dir / L"absent.ini"));
    EXPECT_EQ(mdlVariables::Messages.Loading, L"<Null>");
    EXPECT_EQ(mdlVariables::Messages.Alert, L"<Null>");
}
