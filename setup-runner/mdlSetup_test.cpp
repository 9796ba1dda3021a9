#include "mdlSetup.h"
#include "mdlCommon.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(FileNameOfPath, PartAfterTheLastBackslash) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"Program\\App.exe", L"App.exe"},
        {L"C:\\a\\b\\c.inf", L"c.inf"},
        {L"App.exe", L"App.exe"},
        {L"C:\\Folder\\", L""},
        {L"", L""},
        {L"\\", L""},
        {L"a/b/c.exe", L"a/b/c.exe"},  // only backslashes separate
    };
    for (const auto& c : cases) EXPECT_EQ(mdlSetup::FileNameOfPath(c.path), c.name) << c.path;
}

TEST(GetSystemFolder, TheWindowsSystemFolderWithoutTrailingBackslash) {
    std::wstring folder = mdlSetup::GetSystemFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'\\');
    wchar_t expected[MAX_PATH];
    UINT n = GetSystemDirectoryW(expected, MAX_PATH);
    EXPECT_EQ(folder, std::wstring(expected, n));
    EXPECT_TRUE(mdlCommon::FileExists(mdlCommon::JoinPath(folder, L"RunDll32.exe")));
}
