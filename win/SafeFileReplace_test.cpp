// A save that fails part-way must leave the file that was there before.
#include "SafeFileReplace.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace win {
namespace {

// Gives each test a scratch folder and one target path in it. The helpers look at the folder and
// the file with plain Win32 calls, so what they report does not depend on the code being tested.
class ReplaceFileSafelyTest : public ::testing::Test {
protected:
    // Names of the plain files, in whatever order the file system lists them. Folders are skipped,
    // which also drops "." and "..".
    std::vector<std::wstring> FilesInFolder() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return names;
    }
    // At most the first 64 bytes of the target, enough for the short texts used here. A target
    // that cannot be opened gives "<missing>", so a comparison fails with a readable value.
    std::string Content() const {
        std::string bytes(64, '\0');
        HANDLE file = CreateFileW(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<missing>";
        DWORD got = 0;
        ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
        CloseHandle(file);
        bytes.resize(got);
        return bytes;
    }
    // Makes an empty file that nobody holds open. It returns void because ASSERT_NE leaves the
    // function with a plain return; a failure here does not stop the calling test by itself.
    void Create(const std::wstring& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        HANDLE file =
            CreateFileW((folder_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    // Attributes are set after the replacement, because the new file arrives with normal ones. The
    // default policy applies, so an earlier read-only target does not stop it.
    bool Write(const std::string& text, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        return ReplaceFileSafely(target_, [&](HANDLE file) { return WriteAll(file, text.data(), text.size()); }) &&
               (attributes == FILE_ATTRIBUTE_NORMAL || SetFileAttributesW(target_.c_str(), attributes));
    }
    testing::ScratchFolder scratch_{L"safe_replace"};
    // Members are initialised in the order they are declared: folder_ needs scratch_, and target_
    // needs folder_.
    const std::wstring folder_ = scratch_.Path().wstring() + L"\\";
    const std::wstring target_ = folder_ + L"picture.bmp";
};

TEST_F(ReplaceFileSafelyTest, CreatesAndReplaces) {
    ASSERT_TRUE(Write("first"));
    EXPECT_EQ(Content(), "first");
    ASSERT_TRUE(Write("second, longer"));
    EXPECT_EQ(Content(), "second, longer");
    EXPECT_EQ(FilesInFolder(), std::vector<std::wstring>{L"picture.bmp"}) << "no temporary left";
}

// The callback writes its three bytes and then answers false, so the replacement gives up before
// it touches the target. That is why the read-only attribute must still be there afterwards.
TEST_F(ReplaceFileSafelyTest, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(Write("the user's picture", FILE_ATTRIBUTE_READONLY));
    // The write stops half-way, as on a full disk.
    const bool saved = ReplaceFileSafely(target_, [](HANDLE file) { return WriteAll(file, "new", 3) && false; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(Content(), "the user's picture");
    EXPECT_TRUE(GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(FilesInFolder(), std::vector<std::wstring>{L"picture.bmp"}) << "no temporary left";
}

// A folder is found out only at the rename: the temporary has been written in full by then and has
// to be deleted again.
TEST_F(ReplaceFileSafelyTest, TargetThatIsAFolderIsNotReplaced) {
    const std::wstring sub = folder_ + L"sub.bmp";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_FALSE(ReplaceFileSafely(sub, [](HANDLE file) { return WriteAll(file, "x", 1); }));
    EXPECT_EQ(GetFileAttributesW(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(FilesInFolder().empty()) << "no temporary left";
    RemoveDirectoryW(sub.c_str());
}

TEST_F(ReplaceFileSafelyTest, AReadOnlyTargetIsReplacedOrRefusedAsAsked) {
    struct Case {
        ReadOnlyTarget policy;
        bool replaced;
    } cases[] = {{ReadOnlyTarget::Replace, true}, {ReadOnlyTarget::Refuse, false}};
    for (const Case& c : cases) {
        scratch_.Clear();
        ASSERT_TRUE(Write("the user's picture", FILE_ATTRIBUTE_READONLY));
        // Set by the callback, to tell a target refused beforehand from a write that failed later.
        bool asked = false;
        SetLastError(0);
        const bool saved = ReplaceFileSafely(
            target_, [&](HANDLE file) { return asked = true, WriteAll(file, "new", 3); }, c.policy);
        // Taken at once, since the file calls behind the checks below may overwrite the last
        // error.
        const DWORD error = GetLastError();
        EXPECT_EQ(saved, c.replaced);
        EXPECT_EQ(Content(), c.replaced ? "new" : "the user's picture");
        // The new file has normal attributes, so the read-only one survives only where the old
        // file was kept.
        EXPECT_EQ((GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, !c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(error, DWORD(ERROR_FILE_READ_ONLY));
            EXPECT_FALSE(asked) << "nothing is written for a target that is refused";
        }
        EXPECT_EQ(FilesInFolder(), std::vector<std::wstring>{L"picture.bmp"}) << "no temporary left";
    }
}

TEST_F(ReplaceFileSafelyTest, AFailureSaysWhy) {
    // With room for 2 bytes, WriteAll writes 2 of the 3, finds no room left on its second round
    // and fails with ERROR_DISK_FULL. That code must outlast the closing and deleting of the
    // temporary.
    SimulateFullDiskAfter(2);
    SetLastError(0);
    EXPECT_FALSE(ReplaceFileSafely(target_, [](HANDLE file) { return WriteAll(file, "new", 3); }));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    // The limit is shared by the whole process and would make later tests fail if it stayed.
    SimulateFullDiskAfter(std::nullopt);

    SetLastError(0);
    // No temporary can be created in a missing folder, so the callback never runs and its true
    // does not count.
    EXPECT_FALSE(ReplaceFileSafely(folder_ + L"no such folder\\x.bmp", [](HANDLE) { return true; }));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(ReplaceFileSafelyTest, TheTemporaryIsRecognisableWhileItIsWritten) {
    std::vector<std::wstring> during;
    ASSERT_TRUE(ReplaceFileSafely(target_, [&](HANDLE file) {
        // Listed from inside the callback, while the temporary is open. The target does not exist
        // yet, so the temporary is the only file.
        during = FilesInFolder();
        return WriteAll(file, "x", 1);
    }));
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(IsUnfinishedSaveName(during[0])) << std::string(during[0].begin(), during[0].end());
}

TEST_F(ReplaceFileSafelyTest, LeftoversOfKilledWritersGoOnTheNextWrite) {
    const std::wstring leftover = L"unfinished-save-0123ABCD.tmp";
    // Its lower-case digits match the form too, so only the open handle below keeps it from being
    // deleted.
    const std::wstring held = L"unfinished-save-89abcdef.tmp";  // a writer at work
    // Near misses that must stay: seven digits, a G that is no hex digit, something after the
    // suffix, something before the prefix, and an unrelated temporary.
    const std::vector<std::wstring> others = {
        L"unfinished-save-0123ABC.tmp",
        L"unfinished-save-0123ABCG.tmp",
        L"unfinished-save-0123ABCD.tmp.bak",
        L"my-unfinished-save-0123ABCD.tmp",
        L"new1234.tmp",
    };
    Create(leftover);
    Create(held);
    for (const std::wstring& name : others) Create(name);
    Create(L"unfinished-save-FFFFFFFF.tmp", FILE_ATTRIBUTE_READONLY);  // protected by someone: left alone
    // Share mode 0 makes every other open fail, including the one for deletion. The handle must
    // stay open until the write below is over.
    HANDLE writer =
        CreateFileW((folder_ + held).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);

    ASSERT_TRUE(Write("picture"));
    CloseHandle(writer);

    // Everything but `leftover` is expected to remain, together with the new picture.
    std::vector<std::wstring> expected = others;
    expected.insert(expected.end(), {held, L"unfinished-save-FFFFFFFF.tmp", L"picture.bmp"});
    std::vector<std::wstring> present = FilesInFolder();
    // The folder's listing order is not part of the test, so both lists are sorted before they are
    // compared.
    std::sort(expected.begin(), expected.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, expected);
}

TEST(SystemErrorText, OneLineOfTheSystemsTextOrTheNumber) {
    const std::wstring denied = SystemErrorText(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(denied.empty());
    EXPECT_EQ(denied.find_first_of(L"\r\n"), std::wstring::npos);
    // ERROR_ACCESS_DENIED is 5, so "error 5" would mean that the system's text was not found.
    EXPECT_NE(denied, L"error 5");
    // 0x2FFFFFFF is 805306367. It has bit 29 set, which Windows reserves for applications' own
    // codes, so the system has no text for it.
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF), L"error 805306367");
}

}  // namespace
}  // namespace win
