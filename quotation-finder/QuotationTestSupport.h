// Builds records and quotation files for the tests of this folder.
#pragma once

#include "QuotationRecord.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace veltrano::testing {

using Record = std::array<std::uint8_t, kRecordBytes>;

inline std::string Ansi(const std::wstring& text, UINT codePage = CP_ACP)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string bytes(n > 0 ? n : 0, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), bytes.data(), n, nullptr,
                        nullptr);
    return bytes;
}

inline void PutLength(Record& r, std::size_t offset, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        r[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Raw bytes for each field (cut to the field), filler after them, and the
// two length fields as given.
inline Record RawRecord(const std::string& nameBytes, std::int32_t nameLength,
                        const std::string& textBytes, std::int32_t textLength,
                        std::uint8_t filler = ' ')
{
    Record r;
    r.fill(filler);
    std::memcpy(r.data() + kNameOffset, nameBytes.data(), std::min(nameBytes.size(), kNameBytes));
    std::memcpy(r.data() + kTextOffset, textBytes.data(), std::min(textBytes.size(), kTextBytes));
    PutLength(r, kNameLengthOffset, nameLength);
    PutLength(r, kTextLengthOffset, textLength);
    return r;
}

// A well-formed record: lengths are the texts' lengths in characters.
inline Record MakeRecord(const std::wstring& name, const std::wstring& text)
{
    return RawRecord(Ansi(name), std::int32_t(name.size()), Ansi(text), std::int32_t(text.size()));
}

class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes)
    {
        wchar_t folder[MAX_PATH];
        wchar_t name[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"dbp", 0, name);
        path_ = name;
        HANDLE h = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 24));
            if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0)
                break;
            done += wrote;
        }
        CloseHandle(h);
    }
    ~TempFile() { DeleteFileW(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

inline std::vector<std::uint8_t> Concat(const std::vector<Record>& records)
{
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records)
        bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

}  // namespace veltrano::testing
