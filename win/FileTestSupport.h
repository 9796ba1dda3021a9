// Test support for the tests that write files: a scratch folder in the temp
// folder, with whole-file reads and writes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace win::testing {

// An empty folder of its own for the running test, named after `hint`, the
// process and the test (CTest runs the cases as parallel processes); it goes
// with everything in it, read-only files too, when the object does.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& hint) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string testName = test ? test->name() : "";
        path_ = std::filesystem::temp_directory_path() / (hint + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                                          std::wstring(testName.begin(), testName.end()));
        Clear();
    }
    ~ScratchFolder() { Remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // Empties the folder.
    void Clear() const {
        Remove();
        std::error_code ignored;
        std::filesystem::create_directories(path_, ignored);
    }

private:
    void Remove() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path path_;
};

// The whole file; empty when it cannot be read.
inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file, replacing what was there.
inline void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace win::testing
