/*
 * Tests three path helpers of mdlSetup. FileNameOfPath is checked against a table of inputs, while
 * the other two tests compare their results with what Windows itself reports. The last one builds
 * a folder tree deeper than MAX_PATH in the temp folder and removes it at the end.
 */
#include "mdlSetup.h"
#include "Driver.h"
#include "mdlCommon.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace strendal;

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
    // On success the return value is the length without the terminating null, so the string built
    // from it below holds exactly the path.
    UINT n = GetSystemDirectoryW(expected, MAX_PATH);
    EXPECT_EQ(folder, std::wstring(expected, n));
    EXPECT_TRUE(common::mdlCommon::FileExists(common::mdlCommon::JoinPath(folder, L"RunDll32.exe")));
}

// A path the installer's MAX_PATH buffers cannot hold is handed over in a
// form they can, naming the same file.
TEST(InstallerInfPath, LongPathsShortenedOrPrefixed) {
    EXPECT_EQ(mdlSetup::InstallerInfPath(L"C:\\Setup\\a.inf"), L"C:\\Setup\\a.inf");
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"installer-inf-path";
    // Kept because the loop lengthens folder, and the cleanup has to start from the first level it
    // adds.
    const std::wstring top = folder;
    while (folder.size() < 300) folder += L"\\a folder named at length";
    const std::wstring inf = folder + L"\\Item.inf";
    ASSERT_TRUE(tests::WriteBytes(L"\\\\?\\" + inf, "; item\r\n"));

    const std::wstring given = mdlSetup::InstallerInfPath(inf);
    // A length below MAX_PATH, at most 259 characters, leaves room for the terminating null. rfind
    // from position 0 can match only at the start, so it tests the prefix.
    EXPECT_TRUE(given.size() < MAX_PATH || given.rfind(L"\\\\?\\", 0) == 0) << given.size();
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    auto identity = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileInformationByHandle(h, &info) != FALSE;
        CloseHandle(h);
        return ok;
    };
    ASSERT_TRUE(identity(L"\\\\?\\" + inf, a));
    ASSERT_TRUE(identity(given, b)) << "the path handed over opens";
    // The two index halves identify a file within its volume, so equal values show that both
    // spellings lead to one file.
    EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
    EXPECT_EQ(a.nFileIndexHigh, b.nFileIndexHigh);

    tests::RemoveTree(top);
}
