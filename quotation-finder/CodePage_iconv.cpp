// CodePage.h for systems without the Windows converters: glibc's iconv under
// the code page's own name ("CP936" and so on), wide text as UTF-32.
#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace veltrano {

static_assert(sizeof(wchar_t) == 4, "this half holds code points in wchar_t");

namespace {

// Language (and territory where it decides) to the ANSI code page Windows
// gives a system of that locale. Anything else is Western European.
struct LocaleCodePage {
    const char* language;
    const char* territory;  // nullptr: any
    CodePage codePage;
};
constexpr LocaleCodePage kLocaleCodePages[] = {
    {"zh", "TW", 950},     {"zh", "HK", 950},     {"zh", "MO", 950},     {"zh", nullptr, 936},  {"ja", nullptr, 932},
    {"ko", nullptr, 949},  {"th", nullptr, 874},  {"vi", nullptr, 1258}, {"cs", nullptr, 1250}, {"hr", nullptr, 1250},
    {"hu", nullptr, 1250}, {"pl", nullptr, 1250}, {"ro", nullptr, 1250}, {"sk", nullptr, 1250}, {"sl", nullptr, 1250},
    {"be", nullptr, 1251}, {"bg", nullptr, 1251}, {"mk", nullptr, 1251}, {"ru", nullptr, 1251}, {"uk", nullptr, 1251},
    {"el", nullptr, 1253}, {"tr", nullptr, 1254}, {"he", nullptr, 1255}, {"ar", nullptr, 1256}, {"fa", nullptr, 1256},
    {"ur", nullptr, 1256}, {"et", nullptr, 1257}, {"lt", nullptr, 1257}, {"lv", nullptr, 1257},
};

CodePage CodePageOfLocale(const char* locale) {
    // language[_territory][.codeset][@modifier]
    const std::string name(locale);
    const std::size_t languageEnd = name.find_first_of("_.@");
    const std::string language = name.substr(0, languageEnd);
    std::string territory;
    if (languageEnd != std::string::npos && name[languageEnd] == '_') {
        const std::size_t end = name.find_first_of(".@", languageEnd + 1);
        territory = name.substr(languageEnd + 1, end == std::string::npos ? end : end - languageEnd - 1);
    }
    for (const LocaleCodePage& entry : kLocaleCodePages) {
        if (language == entry.language && (!entry.territory || territory == entry.territory)) return entry.codePage;
    }
    return 1252;
}

CodePage Resolve(CodePage codePage) { return codePage == kAnsiCodePage ? SystemAnsiCodePage() : codePage; }

std::string IconvName(CodePage codePage) {
    if (codePage == 65001) return "UTF-8";
    return "CP" + std::to_string(codePage);
}

// One open converter per direction and thread, kept for the code page used
// last: opening one costs far more than decoding a record.
class Converter {
public:
    explicit Converter(bool toWide) : toWide_(toWide) {}
    ~Converter() { Close(); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The converter for `codePage` in its initial state, or nullptr.
    iconv_t For(CodePage codePage) {
        if (!open_ || codePage != codePage_) {
            Close();
            const std::string name = IconvName(codePage);
            handle_ = toWide_ ? iconv_open("WCHAR_T", name.c_str()) : iconv_open(name.c_str(), "WCHAR_T");
            if (handle_ == reinterpret_cast<iconv_t>(-1)) return nullptr;
            open_ = true;
            codePage_ = codePage;
        }
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        return handle_;
    }

private:
    void Close() {
        if (open_) iconv_close(handle_);
        open_ = false;
    }

    bool toWide_;
    bool open_ = false;
    CodePage codePage_ = 0;
    iconv_t handle_{};
};

Converter& Decoder() {
    thread_local Converter decoder(true);
    return decoder;
}

Converter& Encoder() {
    thread_local Converter encoder(false);
    return encoder;
}

enum class Step { Complete, Incomplete, Invalid };

// Decodes `count` bytes on their own, with no replacement: whether they are
// whole characters, the start of one, or not valid.
Step Probe(iconv_t cd, const std::uint8_t* bytes, std::size_t count) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes));
    std::size_t inLeft = count;
    wchar_t out[8];
    char* to = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) return Step::Complete;
    return errno == EINVAL ? Step::Incomplete : Step::Invalid;
}

// Whether a character decodes at `in`: false where the converter stopped in
// front of bytes it refuses.
bool DecodesHere(iconv_t cd, const char* in, std::size_t inLeft) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in);
    wchar_t one;
    char* to = reinterpret_cast<char*>(&one);
    std::size_t outLeft = sizeof one;
    iconv(cd, &from, &inLeft, &to, &outLeft);
    return outLeft == 0;
}

}  // namespace

CodePage SystemAnsiCodePage() {
    static const CodePage codePage = [] {
        // The same order of precedence as setlocale(LC_CTYPE, "").
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) return CodePageOfLocale(value);
        }
        return CodePage(1252);
    }();
    return codePage;
}

bool QueryCodePage(CodePage codePage, CodePageInfo& info) {
    const iconv_t cd = Decoder().For(Resolve(codePage));
    if (!cd) return false;

    // A lead byte is one that is incomplete on its own; a code page whose lead
    // byte and a second byte can still be incomplete has longer characters.
    CodePageInfo result;
    result.maxCharSize = 1;
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t single[1] = {static_cast<std::uint8_t>(b)};
        if (Probe(cd, single, 1) != Step::Incomplete) continue;
        result.leadByte[b] = true;
        result.maxCharSize = std::max(result.maxCharSize, 2u);
        for (int t = 0; t < 256 && result.maxCharSize == 2; ++t) {
            const std::uint8_t pair[2] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(t)};
            if (Probe(cd, pair, 2) == Step::Incomplete) result.maxCharSize = 4;
        }
    }
    if (result.maxCharSize > 2) result.leadByte = {};  // as Windows: lead bytes are told for two-byte code pages only
    info = result;
    return true;
}

std::size_t DecodeText(CodePage codePage, const std::uint8_t* bytes, std::size_t count, wchar_t* out,
                       std::size_t capacity) {
    if (count == 0) return 0;
    const iconv_t cd = Decoder().For(Resolve(codePage));
    if (!cd) return 0;

    char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes));
    std::size_t inLeft = count;
    char* to = reinterpret_cast<char*>(out);
    std::size_t outLeft = capacity * sizeof(wchar_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) return 0;  // E2BIG: the result does not fit
        // A byte that starts no valid character (or one cut off by the end)
        // becomes U+FFFD, and decoding starts afresh at the next byte. Some
        // converters have already passed over the bytes they refuse (glibc's
        // CP949 over an unassigned pair): those bytes become the U+FFFD, and
        // decoding goes on where the converter stands.
        if (outLeft < sizeof(wchar_t)) return 0;
        const wchar_t replacement = 0xFFFD;
        std::memcpy(to, &replacement, sizeof replacement);
        to += sizeof replacement;
        outLeft -= sizeof replacement;
        if (inLeft > 0 && !DecodesHere(cd, in, inLeft)) {
            ++in;
            --inLeft;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Stateful code pages may hold back a character until the end.
    if (iconv(cd, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1)) return 0;
    return static_cast<std::size_t>(to - reinterpret_cast<char*>(out)) / sizeof(wchar_t);
}

bool EncodeTextExact(CodePage codePage, std::wstring_view text, std::string& bytes) {
    if (text.empty()) return false;
    const iconv_t cd = Encoder().For(Resolve(codePage));
    if (!cd) return false;

    std::wstring source(text);
    char* in = reinterpret_cast<char*>(source.data());
    std::size_t inLeft = source.size() * sizeof(wchar_t);
    std::string encoded(text.size() * 8 + 8, '\0');  // more than any code page needs
    char* to = encoded.data();
    std::size_t outLeft = encoded.size();
    // A character the code page lacks stops the conversion (EILSEQ); one it
    // can only approximate counts as an irreversible conversion.
    if (iconv(cd, &in, &inLeft, &to, &outLeft) != 0 || inLeft != 0) return false;
    if (iconv(cd, nullptr, nullptr, &to, &outLeft) != 0) return false;
    encoded.resize(static_cast<std::size_t>(to - encoded.data()));
    bytes = std::move(encoded);
    return true;
}

}  // namespace veltrano
