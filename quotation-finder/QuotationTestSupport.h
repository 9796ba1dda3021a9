// Builds records and quotation files for the tests of this folder.
#pragma once

#include "QuotationRecord.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrano::testing {

using Record = std::array<std::uint8_t, kRecordBytes>;

// The text's bytes in the code page; the tests only write texts it has.
inline std::string Ansi(const std::wstring& text, CodePage codePage = kAnsiCodePage) {
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets
    // whatever `bytes` holds.
    std::string bytes;
    if (!text.empty() && !EncodeTextExact(codePage, text, bytes))
        ADD_FAILURE() << "a test text is not in code page " << codePage;
    return bytes;
}

// The characters `bytes` decode to on their own.
inline std::wstring Decoded(const std::string& bytes, CodePage codePage = kAnsiCodePage) {
    // Room for one character per byte; the text is then cut to the count DecodeText returns.
    std::wstring text(bytes.size(), L'\0');
    text.resize(DecodeText(codePage, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), text.data(),
                           text.size()));
    return text;
}

// Stores the value low byte first whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00,
// and -1 becomes four FF bytes.
inline void PutLength(Record& r, std::size_t offset, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) r[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Raw bytes for each field (cut to the field), filler after them, and the
// two length fields as given.
inline Record RawRecord(const std::string& nameBytes, std::int32_t nameLength, const std::string& textBytes,
                        std::int32_t textLength, std::uint8_t filler = ' ') {
    // The lengths are not checked against the bytes, so a test can store a pair that disagrees.
    Record r;
    r.fill(filler);
    std::memcpy(r.data() + kNameOffset, nameBytes.data(), std::min(nameBytes.size(), kNameBytes));
    std::memcpy(r.data() + kTextOffset, textBytes.data(), std::min(textBytes.size(), kTextBytes));
    PutLength(r, kNameLengthOffset, nameLength);
    PutLength(r, kTextLengthOffset, textLength);
    return r;
}

// A well-formed record: lengths are the texts' lengths in characters.
inline Record MakeRecord(const std::wstring& name, const std::wstring& text) {
    // Characters and bytes differ in a double-byte code page: two characters of two bytes each
    // take 4 bytes but store length 2. A text too long for its field is cut, yet its length still
    // counts it whole.
    return RawRecord(Ansi(name), std::int32_t(name.size()), Ansi(text), std::int32_t(text.size()));
}

// Keeps one file in the temporary folder for as long as the object lives. The constructor closes
// it again, so the code under test can open it by path.
class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes) {
#ifdef _WIN32
        wchar_t folder[MAX_PATH];
        wchar_t name[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // With 0 as its number the call itself creates an empty file under a unique name;
        // CREATE_ALWAYS then reopens it.
        GetTempFileNameW(folder, L"dbp", 0, name);
        path_ = name;
        HANDLE h = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            // WriteFile takes a 32-bit count, so a chunk is at most 16 MiB: 40 MiB goes out as 16,
            // 16 and 8.
            const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 24));
            if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) break;
            done += wrote;
        }
        CloseHandle(h);
#else
        std::string name = (std::filesystem::temp_directory_path() / "dbpXXXXXX").string();
        // mkstemp overwrites the six X in place, so path_ takes the name only afterwards.
        const int fd = mkstemp(name.data());
        path_ = name;
        std::size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) break;
            done += std::size_t(wrote);
        }
        if (fd >= 0) close(fd);
#endif
        if (done != bytes.size()) ADD_FAILURE() << "cannot write the test file " << path_;
    }
    ~TempFile() {
        // This overload reports through the code instead of throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // Two copies would both remove the same file.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Records lie back to back without a header, so record i starts at i * kRecordBytes.
inline std::vector<std::uint8_t> Concat(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

}  // namespace veltrano::testing
