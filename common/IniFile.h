// An initialisation file read once into memory, with the rules of the
// system's profile functions: sections in square brackets, key=value lines,
// names compared without regard to case, spaces and tabs around names and
// values dropped, one pair of matching quotes around a value taken off, the
// first section and the first key of a name counting, lines starting with
// ';' being comments. A file that starts with a UTF-8 or UTF-16LE
// byte-order mark is Unicode; any other is in the system's ANSI code page.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace common::mdlCommon {

class IniFile {
public:
    enum class Encoding { Absent, Ansi, Utf8, Utf16LE };

    // The longest value handed out: 254 bytes of an ANSI file (never half of
    // a double-byte character), 254 UTF-16 units of a Unicode one (never half
    // of a surrogate pair). What a profile read into 255 bytes returns.
    static constexpr size_t kValueLimit = 254;
    // A file larger than this is not read (an Options.ini is a few KB).
    static constexpr unsigned long long kSizeLimit = 64ull << 20;

    IniFile() = default;
    // Reads the file; an absent or unreadable file reads as empty (Absent).
    static IniFile Load(const std::wstring& path);
    // Parses bytes as they would be on disk (for tests).
    static IniFile Parse(const std::string& bytes);

    Encoding encoding() const { return encoding_; }
    bool exists() const { return encoding_ != Encoding::Absent; }

    // The value of the key, or the default when the section or key is absent
    // or the key line has no '='.
    std::wstring Value(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue) const;
    // The key names of a section in file order (each name once), comments
    // left out; empty when the section is absent.
    std::vector<std::wstring> KeyNames(const std::wstring& section) const;

private:
    struct Key {
        std::wstring name;
        std::wstring value;
        bool hasValue = false;
    };
    struct Section {
        std::wstring name;
        std::vector<Key> keys;
        std::unordered_map<std::wstring, size_t> index;  // folded name -> first key of it
    };
    void AddSection(std::wstring name);
    void AddKey(std::wstring name, std::wstring value, bool hasValue);
    const Section* Find(const std::wstring& section) const;

    Encoding encoding_ = Encoding::Absent;
    std::vector<Section> sections_;
    std::unordered_map<std::wstring, size_t> sectionIndex_;  // folded name -> first section of it
    // Where key lines go: none before the first section, nor in a section
    // whose name came before (the first of a name is the one read).
    Section* current_ = nullptr;
};

// Names of the encodings for messages and logs ("UTF-8", "ANSI code page 1252"...).
std::wstring EncodingName(IniFile::Encoding encoding);

}  // namespace common::mdlCommon
