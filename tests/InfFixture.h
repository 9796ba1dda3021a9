// Real INF files for tests against the system's INF installer: each copies
// one marker file of a unique name into the system folder, so a test can
// tell whether (and which) installer ran. Markers are removed afterwards.
#pragma once
#include "Driver.h"

#include <string>
#include <vector>

namespace tests {

inline std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH];
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return std::wstring(buffer, n);
}

// A marker name no other test or run uses.
inline std::wstring UniqueMarker(const wchar_t* tag) {
    static LONG counter = 0;
    wchar_t name[96];
    swprintf(name, 96, L"strendal_%ls_%lu_%ld_%lu.txt", tag, GetCurrentProcessId(), InterlockedIncrement(&counter),
             GetTickCount());
    return name;
}

// Writes infPath and, beside it, the marker file it installs.
inline bool WriteMarkerInf(const std::wstring& infPath, const std::wstring& marker) {
    std::string m(marker.begin(), marker.end());  // markers are ASCII
    std::string inf =
        "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n"
        "[DefaultInstall]\r\nCopyFiles=MarkerFiles\r\n\r\n"
        "[DestinationDirs]\r\nMarkerFiles=11\r\n\r\n"
        "[MarkerFiles]\r\n" +
        m +
        "\r\n\r\n"
        "[SourceDisksNames]\r\n1=\"test\",,,\r\n\r\n"
        "[SourceDisksFiles]\r\n" +
        m + "=1\r\n";
    auto slash = infPath.find_last_of(L'\\');
    return tests::WriteBytes(infPath, inf) &&
           tests::WriteBytes(infPath.substr(0, slash + 1) + marker, "marker " + m + "\r\n");
}

inline bool Installed(const std::wstring& marker) {
    return GetFileAttributesW((SystemFolder() + L"\\" + marker).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes the markers from the system folder when the test ends.
class Markers {
public:
    std::wstring New(const wchar_t* tag) {
        names_.push_back(UniqueMarker(tag));
        return names_.back();
    }
    ~Markers() {
        for (const auto& n : names_) DeleteFileW((SystemFolder() + L"\\" + n).c_str());
    }

private:
    std::vector<std::wstring> names_;
};

}  // namespace tests
