/*
 * Turns the bytes of an initialisation file into sections and keys in memory and answers lookups
 * from them. Load reads the whole file and passes it to Parse, which picks the encoding from the
 * byte-order mark, splits the text into trimmed lines and feeds AddSection and AddKey. Between
 * lines the only state is current_, the section that takes the next key, so lines must be handled
 * in file order. Names are kept as written but indexed in folded form, which is why Find and Value
 * trim and fold the names they are asked for.
 */
#include "IniFile.h"
#include "Handles.h"
#include "mdlCommon.h"

#include <windows.h>

namespace common::mdlCommon {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Serves byte strings and wide strings alike. In an all-blank text first runs up to last, which
// gives an empty result.
template <typename Text>
Text Trim(const Text& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(static_cast<wchar_t>(text[first]))) ++first;
    while (last > first && IsBlank(static_cast<wchar_t>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// A value written in quotes ('...' or "...") is read without them.
template <typename Text>
Text Unquote(const Text& value) {
    // The size check keeps a lone quote as it is; otherwise the same character would count as both
    // the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Upper-cased with the system's case table, whatever the thread's locale.
std::wstring Folded(const std::wstring& name) {
    std::wstring folded = name;
    if (!folded.empty()) CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

std::wstring Decode(UINT codePage, const char* bytes, size_t length) {
    if (length == 0) return {};
    // The first call only measures. The explicit length means no terminator is needed or counted,
    // and a result of zero is a failure that reads as empty text.
    const int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return {};
    std::wstring text(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), text.data(), n);
    return text;
}

// At most kValueLimit bytes of an ANSI value, never the lead byte of a
// double-byte character without its trail byte.
std::string CutAnsi(const std::string& value) {
    size_t end = 0;
    while (end < value.size()) {
        // A lead byte moves on by two. With one single-byte character before a run of double-byte
        // ones, end goes 1, 3, ... 253; the next step would reach 255, so the cut falls at 253. A
        // lead byte that ends the value is dropped too.
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(value[end])) ? 2 : 1;
        if (end + step > IniFile::kValueLimit || end + step > value.size()) break;
        end += step;
    }
    return value.substr(0, end);
}

// At most kValueLimit UTF-16 units, never half of a surrogate pair.
std::wstring CutUnicode(const std::wstring& value) {
    if (value.size() <= IniFile::kValueLimit) return value;
    size_t end = IniFile::kValueLimit;
    // A high surrogate in the last kept place has its other half beyond the cut, so it goes as
    // well and 253 units remain.
    if (value[end - 1] >= 0xD800 && value[end - 1] <= 0xDBFF) --end;
    return value.substr(0, end);
}

// A section line's name: what lies between '[' and the first ']' (the rest
// of the line when there is none).
std::wstring SectionName(const std::wstring& line) {
    // For "[ Settings ]" the bracket is found at 11, so the ten characters from 1 are taken and
    // trimmed to "Settings".
    const size_t close = line.find(L']', 1);
    return Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
}

}  // namespace

std::wstring EncodingName(IniFile::Encoding encoding) {
    switch (encoding) {
        case IniFile::Encoding::Absent: return L"absent";
        case IniFile::Encoding::Utf8: return L"UTF-8";
        case IniFile::Encoding::Utf16LE: return L"UTF-16LE";
        case IniFile::Encoding::Ansi: break;
    }
    return L"ANSI code page " + std::to_wstring(GetACP());
}

IniFile IniFile::Load(const std::wstring& path) {
    // Sharing for write and delete lets the file be read while another program has it open for
    // writing.
    win::KernelHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    LARGE_INTEGER size{};
    // Checked before the buffer is allocated. The limit also keeps the byte count passed to
    // ReadFile within a DWORD.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > kSizeLimit)
        return {};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    // ReadFile may deliver less than was asked for, so reading goes on until the buffer is full or
    // the file ends. An error drops what was read so far and gives an absent file, not half of
    // one.
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr))
            return {};
        if (got == 0) break;  // shorter than it said: what was read counts
        done += got;
    }
    bytes.resize(done);
    return Parse(bytes);
}

IniFile IniFile::Parse(const std::string& bytes) {
    IniFile ini;
    // CR and LF each end a line, so CR LF yields an extra empty line, which the handlers skip. The
    // last line needs no line end.
    auto eachLine = [](const auto& text, size_t start, auto&& handle) {
        while (start < text.size()) {
            size_t end = start;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
            handle(Trim(text.substr(start, end - start)));
            start = end + 1;
        }
    };
    auto unicodeLine = [&ini](const std::wstring& line) {
        if (line.empty() || line[0] == L';') return;
        if (line[0] == L'[') return ini.AddSection(SectionName(line));
        const size_t equals = line.find(L'=');
        // A line without '=' still takes its name: KeyNames lists it, Value gives the default for
        // it, and a later key=value line of that name is ignored.
        if (equals == std::wstring::npos) return ini.AddKey(line, {}, false);
        // The order matters: blanks outside the quotes go first, those inside survive, and the
        // quotes do not count towards the limit. Splitting at the first '=' keeps later ones in
        // the value.
        ini.AddKey(Trim(line.substr(0, equals)), CutUnicode(Unquote(Trim(line.substr(equals + 1)))), true);
    };

    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        ini.encoding_ = Encoding::Utf8;
        eachLine(Decode(CP_UTF8, bytes.data() + 3, bytes.size() - 3), 0, unicodeLine);
    } else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
        ini.encoding_ = Encoding::Utf16LE;
        // Halving drops an odd last byte. The casts to uint8_t below stop a negative char from
        // spreading its sign bits over the other half of the unit.
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (size_t k = 0; k < text.size(); ++k)
            text[k] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[2 + 2 * k]) |
                                           (static_cast<uint8_t>(bytes[3 + 2 * k]) << 8));
        eachLine(text, 0, unicodeLine);
    } else {
        // Split on the bytes themselves: '=', CR and LF are never the second
        // byte of a double-byte character, and the value is cut in bytes.
        ini.encoding_ = Encoding::Ansi;
        eachLine(bytes, 0, [&ini](const std::string& line) {
            if (line.empty() || line[0] == ';') return;
            if (line[0] == '[') return ini.AddSection(SectionName(Decode(CP_ACP, line.data(), line.size())));
            const size_t equals = line.find('=');
            if (equals == std::string::npos) return ini.AddKey(Decode(CP_ACP, line.data(), line.size()), {}, false);
            const std::string name = Trim(line.substr(0, equals));
            // Cut before decoding, because the limit for ANSI files counts bytes, not characters.
            const std::string value = CutAnsi(Unquote(Trim(line.substr(equals + 1))));
            ini.AddKey(Decode(CP_ACP, name.data(), name.size()), Decode(CP_ACP, value.data(), value.size()), true);
        });
    }
    return ini;
}

void IniFile::AddSection(std::wstring name) {
    // Cleared before the check for a repeat, so the keys under a repeated section are dropped
    // instead of landing in the section before it.
    current_ = nullptr;
    std::wstring folded = Folded(name);
    if (sectionIndex_.count(folded)) return;
    // The size before push_back is the new section's position. Positions stay valid when the
    // vector grows, while current_ has to be set again after each push.
    sectionIndex_.emplace(std::move(folded), sections_.size());
    sections_.push_back(Section{std::move(name), {}, {}});
    current_ = &sections_.back();
}

void IniFile::AddKey(std::wstring name, std::wstring value, bool hasValue) {
    // This also drops a line such as "=x", which has no name.
    if (!current_ || name.empty()) return;
    std::wstring folded = Folded(name);
    if (current_->index.count(folded)) return;
    current_->index.emplace(std::move(folded), current_->keys.size());
    current_->keys.push_back(Key{std::move(name), std::move(value), hasValue});
}

const IniFile::Section* IniFile::Find(const std::wstring& section) const {
    auto at = sectionIndex_.find(Folded(Trim(section)));
    return at == sectionIndex_.end() ? nullptr : &sections_[at->second];
}

std::wstring IniFile::Value(const std::wstring& section, const std::wstring& key,
                            const std::wstring& defaultValue) const {
    const Section* s = Find(section);
    if (!s) return defaultValue;
    auto at = s->index.find(Folded(Trim(key)));
    // A key written as "Empty=" has a value, so it gives an empty string and not the default.
    if (at == s->index.end() || !s->keys[at->second].hasValue) return defaultValue;
    return s->keys[at->second].value;
}

std::vector<std::wstring> IniFile::KeyNames(const std::wstring& section) const {
    std::vector<std::wstring> names;
    if (const Section* s = Find(section))
        for (const Key& k : s->keys) names.push_back(k.name);
    return names;
}

}  // namespace common::mdlCommon
