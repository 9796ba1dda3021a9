// A save that fails part-way must leave the file that was there before.
#include "SafeFileReplace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace files {
namespace {

class ReplaceFileSafelyTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        // One folder per test: CTest runs the cases as parallel processes.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = std::wstring(temp) + L"safe_replace_" + std::wstring(name.begin(), name.end()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        ClearFolder();
        target_ = folder_ + L"picture.bmp";
    }
    void TearDown() override {
        ClearFolder();
        RemoveDirectoryW(folder_.c_str());
    }
    void ClearFolder() {
        for (const std::wstring& name : FilesInFolder()) {
            const std::wstring path = folder_ + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
    }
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
    bool Write(const std::string& text, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        return ReplaceFileSafely(target_, [&](HANDLE file) { return WriteAll(file, text.data(), text.size()); }) &&
               (attributes == FILE_ATTRIBUTE_NORMAL || SetFileAttributesW(target_.c_str(), attributes));
    }
    std::wstring folder_;
    std::wstring target_;
};

TEST_F(ReplaceFileSafelyTest, CreatesAndReplaces) {
    ASSERT_TRUE(Write("first"));
    EXPECT_EQ(Content(), "first");
    ASSERT_TRUE(Write("second, longer"));
    EXPECT_EQ(Content(), "second, longer");
    EXPECT_EQ(FilesInFolder(), std::vector<std::wstring>{L"picture.bmp"}) << "no temporary left";
}

TEST_F(ReplaceFileSafelyTest, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(Write("the user's picture", FILE_ATTRIBUTE_READONLY));
    // The write stops half-way, as on a full disk.
    const bool saved = ReplaceFileSafely(target_, [](HANDLE file) { return WriteAll(file, "new", 3) && false; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(Content(), "the user's picture");
    EXPECT_TRUE(GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(FilesInFolder(), std::vector<std::wstring>{L"picture.bmp"}) << "no temporary left";
}

TEST_F(ReplaceFileSafelyTest, TargetThatIsAFolderIsNotReplaced) {
    const std::wstring sub = folder_ + L"sub.bmp";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_FALSE(ReplaceFileSafely(sub, [](HANDLE file) { return WriteAll(file, "x", 1); }));
    EXPECT_EQ(GetFileAttributesW(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(FilesInFolder().empty()) << "no temporary left";
    RemoveDirectoryW(sub.c_str());
}

}  // namespace
}  // namespace files
