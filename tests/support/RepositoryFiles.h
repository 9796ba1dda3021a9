#pragma once
// Where a test finds the repository's files it reads (test images, the demo's
// Data.dbp, the committed icons): below PROJECT_TEST_ROOT when that is set --
// the tests zip sets it to its own folder, which holds those files in the
// repository's layout -- and otherwise in the source tree the test was built
// from (PROJECT_SOURCE_ROOT, given by the build).
#include <cstdlib>
#include <filesystem>

namespace tests {

inline std::filesystem::path RepositoryRoot() {
#ifdef _WIN32
    // Wide, so that a folder whose name the ANSI code page cannot hold works.
    if (const wchar_t* root = _wgetenv(L"PROJECT_TEST_ROOT"); root && *root) return root;
#else
    if (const char* root = std::getenv("PROJECT_TEST_ROOT"); root && *root) return root;
#endif
    return PROJECT_SOURCE_ROOT;
}

// A file or folder given relative to the repository's root, with '/'.
inline std::filesystem::path RepositoryPath(const char* relative) {
    return (RepositoryRoot() / relative).make_preferred();
}

}  // namespace tests
