// imgconv: loads any picture the image library reads and writes it as a
// 32-bit bitmap or as PNG, or prints what was read. A thin shell over
// cls32bppDIB and clsPNGParser.
//
//   imgconv [options] IN OUT.bmp
//   imgconv [options] IN OUT.png
//   imgconv [options] --info IN
//   options: --icon WxH  --no-gdiplus  --no-zlib  --stream
//   imgconv --help (or -h) prints the usage.
//
// Exit codes: 0 loaded (and written), 1 not loaded or not written, 2 usage.
// Every failure is one line on standard error, "imgconv: " and what went
// wrong; a picture that is not loaded is named with the library's reason:
// "imgconv: IN: PNG: CRC mismatch in IDAT"; an output that is not written
// with the system's reason: "imgconv: cannot write OUT: Access denied.".
// A read-only output is not replaced (as Windows' own tools refuse it).
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <array>
#include <cwchar>
#include <string>
#include <vector>

#include "BitmapFile.h"
#include "LibrarySwitches.h"
#include "SafeFileReplace.h"
#include "SystemDll.h"
#include "cls32bppDIB.h"
#include "clsPNGParser.h"
#include "mdlParsers_win.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNotLoaded = 1;
constexpr int kExitUsage = 2;

const wchar_t kUsage[] =
    L"usage: imgconv [--icon WxH] [--no-gdiplus] [--no-zlib] [--stream] (IN OUT.bmp | IN OUT.png | --info IN)";

void WriteLine(DWORD stdHandle, const std::wstring& text) {
    const std::wstring line = text + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), utf8.data(), size, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(stdHandle), utf8.data(), DWORD(utf8.size()), &written, nullptr);
}

void Message(const std::wstring& text) { WriteLine(STD_ERROR_HANDLE, L"imgconv: " + text); }

struct Options {
    int32_t iconCx = 0;
    int32_t iconCy = 0;
    bool noGdiplus = false;
    bool noZlib = false;
    bool stream = false;
    bool info = false;
    bool png = false;  // PNG output (through GDI+'s encoder) instead of a bitmap
    std::wstring input;
    std::wstring output;
};

// "WxH" with two whole numbers from 0 up (0 asks for the parser's default).
bool ParseSize(const std::wstring& text, int32_t& cx, int32_t& cy) {
    const size_t x = text.find_first_of(L"xX");
    if (x == std::wstring::npos || x == 0 || x + 1 == text.size()) return false;
    auto number = [](const std::wstring& digits, int32_t& value) {
        if (digits.empty() || digits.size() > 9) return false;
        for (wchar_t c : digits)
            if (c < L'0' || c > L'9') return false;
        value = int32_t(std::wcstol(digits.c_str(), nullptr, 10));
        return true;
    };
    return number(text.substr(0, x), cx) && number(text.substr(x + 1), cy);
}

bool EndsWith(const std::wstring& name, const wchar_t* extension) {
    const size_t n = std::wcslen(extension);
    return name.size() > n && _wcsicmp(name.c_str() + name.size() - n, extension) == 0;
}

// Empty string when the arguments are fine, else what is wrong.
std::wstring ParseArguments(const std::vector<std::wstring>& args, Options& options) {
    std::vector<std::wstring> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (a == L"--icon") {
            if (i + 1 == args.size() || !ParseSize(args[i + 1], options.iconCx, options.iconCy))
                return L"--icon needs a size such as 32x32";
            ++i;
        } else if (a == L"--no-gdiplus") {
            options.noGdiplus = true;
        } else if (a == L"--no-zlib") {
            options.noZlib = true;
        } else if (a == L"--stream") {
            options.stream = true;
        } else if (a == L"--info") {
            options.info = true;
        } else if (a.size() > 1 && a[0] == L'-' && a[1] == L'-') {
            return L"unknown option " + a;
        } else {
            files.push_back(a);
        }
    }
    if (options.info) {
        if (files.size() != 1) return L"--info takes one input file";
        options.input = files[0];
        return {};
    }
    if (files.size() != 2) return L"expected an input and an output file";
    options.input = files[0];
    options.output = files[1];
    options.png = EndsWith(options.output, L".png");
    if (!options.png && !EndsWith(options.output, L".bmp")) return L"the output must be a .bmp or .png file";
    if (options.png && options.noGdiplus) return L"a .png output needs GDI+ (its PNG encoder): leave out --no-gdiplus";
    return {};
}

std::wstring FromUtf8(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

// Writes the picture to the output file; empty when written, else why not.
std::wstring WriteOutput(const Options& options, const imaging::cls32bppDIB& image) {
    std::vector<uint8_t> png;
    std::array<uint8_t, imaging::kBitmapHeaderBytes> header{};
    if (options.png) {
        if (!imaging::clsPNGParser().SaveTo(L"", png, image)) return L"GDI+ could not encode the picture as PNG";
    } else if (!imaging::BuildBitmapFileHeader(image.Width(), image.Height(), header)) {
        return L"the picture is too large for a bitmap file";
    }
    // The bitmap is written from the picture's own pixels, not from a copy.
    const size_t pixelBytes = size_t(image.ScanWidth()) * size_t(image.Height());
    const bool written = win::ReplaceFileSafely(
        options.output,
        [&](HANDLE file) {
            return options.png ? win::WriteAll(file, png.data(), png.size())
                               : win::WriteAll(file, header.data(), header.size()) &&
                                     win::WriteAll(file, image.BitsPointer(), pixelBytes);
        },
        win::ReadOnlyTarget::Refuse);
    return written ? std::wstring() : win::WhyNotWritten(GetLastError());
}

int Run(const std::vector<std::wstring>& args) {
    if (args.size() == 1 && (args[0] == L"--help" || args[0] == L"-h")) {
        WriteLine(STD_OUTPUT_HANDLE,
                  L"imgconv loads any picture the image library reads (PNG, GIF, icon, cursor, bitmap) and\n"
                  L"writes it as a 32-bit bitmap or as PNG, or prints what was read (--info).\n");
        WriteLine(STD_OUTPUT_HANDLE, std::wstring(kUsage) + L"\n       imgconv --help | -h");
        return kExitOk;
    }
    Options options;
    const std::wstring problem = ParseArguments(args, options);
    if (!problem.empty()) {
        Message(problem);
        WriteLine(STD_ERROR_HANDLE, kUsage);
        return kExitUsage;
    }
    imaging::Switches().gdiplusEnabled = !options.noGdiplus;
    imaging::Switches().zlibEnabled = !options.noZlib;

    imaging::cls32bppDIB image;
    bool loaded = false;
    if (options.stream) {
        std::vector<uint8_t> bytes;
        if (!imaging::ReadWholeFile(options.input, bytes)) {
            Message(options.input + L": the file cannot be read");
            return kExitNotLoaded;
        }
        loaded = image.LoadPicture_Stream(bytes, options.iconCx, options.iconCy, 0, 0, false);
    } else {
        loaded = image.LoadPicture_File(options.input, options.iconCx, options.iconCy, false);
    }
    if (!loaded) {
        Message(options.input + L": " + FromUtf8(image.RefusalReason()));
        return kExitNotLoaded;
    }
    if (options.info) {
        WriteLine(STD_OUTPUT_HANDLE, L"width=" + std::to_wstring(image.Width()) + L" height=" +
                                         std::to_wstring(image.Height()) + L" alpha=" + (image.Alpha() ? L"1" : L"0") +
                                         L" type=" + std::to_wstring(int(image.ImageType())));
        return kExitOk;
    }
    const std::wstring notWritten = WriteOutput(options, image);
    if (!notWritten.empty()) {
        Message(L"cannot write " + options.output + L": " + notWritten);
        return kExitNotLoaded;
    }
    return kExitOk;
}

}  // namespace

int main() {
    win::sysdll::SearchSystemFolderOnly();
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < count; ++i) args.emplace_back(argv[i]);
    if (argv) LocalFree(argv);

    const bool ole = SUCCEEDED(OleInitialize(nullptr));
    const int code = Run(args);
    if (ole) OleUninitialize();
    return code;
}
