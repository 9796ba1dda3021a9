// dbp: makes and checks quotation files.
//
//   dbp build [--code-page N] IN.tsv OUT.dbp   UTF-8 lines "name<TAB>text" -> 142-byte records
//   dbp list [--code-page N] IN.dbp            records -> UTF-8 lines "name<TAB>text"
//
// Records are written in the system's ANSI code page, the one the quotation
// finder reads them with, or in code page N (936 makes a Chinese file on any
// system; the finder reads a GBK file as GBK on systems that are not East
// Asian). A line whose name or text does not fit its field, or holds a
// character that code page cannot encode, is refused with its line number
// and nothing is written.
#include "QuotationFile.h"
#include "QuotationRecord.h"
#include "SafeFileReplace.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace {

using namespace veltrano;

void WriteUtf8(FILE* to, const std::wstring& text) {
    if (text.empty()) return;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(n > 0 ? n : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), to);
}

void Fail(const std::wstring& message) { WriteUtf8(stderr, L"dbp: " + message + L"\n"); }

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return false;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Encodes one field; false with a reason when it cannot be stored exactly.
bool EncodeField(UINT codePage, const std::wstring& value, std::size_t fieldBytes, std::string& bytes,
                 std::wstring& reason) {
    bytes.clear();
    if (value.empty()) return true;
    const std::wstring named = std::to_wstring(codePage == CP_ACP ? GetACP() : codePage);
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, value.data(), int(value.size()), nullptr, 0,
                                      nullptr, &usedDefault);
    if (n <= 0 || usedDefault) {
        reason = L"cannot be written in code page " + named;
        return false;
    }
    if (std::size_t(n) > fieldBytes) {
        reason = L"takes " + std::to_wstring(n) + L" bytes, the field holds " + std::to_wstring(fieldBytes);
        return false;
    }
    bytes.resize(std::size_t(n));
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, value.data(), int(value.size()), bytes.data(), n, nullptr,
                        nullptr);
    // The decoder must give the same text back, or the record would not say
    // what the line says.
    std::wstring back(value.size() + 1, L'\0');
    const int m = MultiByteToWideChar(codePage, 0, bytes.data(), n, back.data(), int(back.size()));
    if (m != int(value.size()) || back.compare(0, value.size(), value) != 0) {
        reason = L"does not read back the same in code page " + named;
        return false;
    }
    return true;
}

void PutLength(std::uint8_t* at, std::size_t count) {
    const auto v = static_cast<std::uint32_t>(count);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

int Build(UINT codePage, const std::wstring& inPath, const std::wstring& outPath) {
    std::string input;
    if (!ReadWholeFile(inPath, input)) {
        Fail(L"cannot read " + inPath);
        return 1;
    }
    if (input.compare(0, 3, "\xEF\xBB\xBF") == 0) input.erase(0, 3);

    std::vector<std::uint8_t> out;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;  // blank lines separate groups in hand-written files

        const std::wstring where = inPath + L":" + std::to_wstring(lineNumber) + L": ";
        std::wstring wide(line.size(), L'\0');
        const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(), int(line.size()), wide.data(),
                                          int(wide.size()));
        if (n <= 0) {
            Fail(where + L"not valid UTF-8");
            return 1;
        }
        wide.resize(std::size_t(n));
        const std::size_t tab = wide.find(L'\t');
        if (tab == std::wstring::npos) {
            Fail(where + L"no TAB between name and text");
            return 1;
        }
        const std::wstring name = wide.substr(0, tab);
        const std::wstring text = wide.substr(tab + 1);

        std::string nameBytes, textBytes;
        std::wstring reason;
        if (!EncodeField(codePage, name, kNameBytes, nameBytes, reason)) {
            Fail(where + L"name " + reason);
            return 1;
        }
        if (!EncodeField(codePage, text, kTextBytes, textBytes, reason)) {
            Fail(where + L"text " + reason);
            return 1;
        }

        std::uint8_t record[kRecordBytes];
        std::memset(record, ' ', sizeof record);
        std::memcpy(record + kNameOffset, nameBytes.data(), nameBytes.size());
        std::memcpy(record + kTextOffset, textBytes.data(), textBytes.size());
        PutLength(record + kNameLengthOffset, name.size());
        PutLength(record + kTextLengthOffset, text.size());
        out.insert(out.end(), record, record + kRecordBytes);
    }

    // The previous file stays in place unless the new one was written whole;
    // a read-only one is not replaced at all.
    if (!win::ReplaceFileSafely(
            outPath, [&](HANDLE file) { return win::WriteAll(file, out.data(), out.size()); },
            win::ReadOnlyTarget::Refuse)) {
        Fail(L"cannot write " + outPath + L": " + win::WhyNotWritten(GetLastError()));
        return 1;
    }
    return 0;
}

int List(UINT codePage, const std::wstring& inPath) {
    QuotationFile file;
    if (!file.Open(inPath)) {
        Fail(L"cannot read " + inPath);
        return 1;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    std::uint64_t index = 0;
    int status = 0;
    const std::uint8_t* block = nullptr;
    while (const std::size_t n = file.ReadBlock(block)) {
        for (std::size_t i = 0; i < n; ++i, ++index) {
            Quotation q;
            if (!DecodeRecord(block + i * kRecordBytes, codePage, q)) {
                Fail(L"record " + std::to_wstring(index + 1) + L": negative length, passed over");
                status = 1;
                continue;
            }
            WriteUtf8(stdout, q.name + L"\t" + q.text + L"\n");
        }
    }
    if (file.ReadFailed()) {
        Fail(L"read error in " + inPath);
        status = 1;
    }
    if (file.TrailingBytes() != 0) {
        Fail(std::to_wstring(file.TrailingBytes()) + L" bytes at the end are not a whole record");
        status = 1;
    }
    return status;
}

void Usage(std::FILE* to) {
    std::fputs(
        "usage: dbp build [--code-page N] IN.tsv OUT.dbp\n"
        "       dbp list [--code-page N] IN.dbp\n"
        "       dbp --help | -h\n",
        to);
}

}  // namespace

namespace tools {

// The whole tool; wmain (dbpMain.cpp) only calls it, so that tests can run
// it in their own process.
int DbpRun(int argc, wchar_t** argv) {
    if (argc == 2 && (std::wcscmp(argv[1], L"--help") == 0 || std::wcscmp(argv[1], L"-h") == 0)) {
        std::fputs(
            "dbp builds and lists quotation files (Data.dbp): 142-byte records of a name and a\n"
            "quotation in the system's ANSI code page, or in code page N (936 for Chinese GBK).\n\n",
            stdout);
        Usage(stdout);
        return 0;
    }
    // The command, then --code-page N if given, then the files.
    std::vector<std::wstring> args(argv + std::min(argc, 1), argv + argc);
    UINT codePage = CP_ACP;
    if (args.size() >= 3 && args[1] == L"--code-page") {
        wchar_t* end = nullptr;
        const unsigned long n = std::wcstoul(args[2].c_str(), &end, 10);
        if (args[2].empty() || *end != L'\0' || n == 0 || n > 65535 || !IsValidCodePage(UINT(n))) {
            Fail(L"unknown code page " + args[2]);
            return 2;
        }
        codePage = UINT(n);
        args.erase(args.begin() + 1, args.begin() + 3);
    }
    if (args.size() == 3 && args[0] == L"build") return Build(codePage, args[1], args[2]);
    if (args.size() == 2 && args[0] == L"list") return List(codePage, args[1]);
    Usage(stderr);
    return 2;
}

}  // namespace tools
