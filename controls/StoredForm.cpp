/*
 * Reads a window's stored settings from text and writes them back in the same form. Reading joins
 * continued lines into one logical line, then takes it as a Form header, a Control header or a key
 * line; the current bag pointer carries the last header over to the keys below it. Writing goes
 * through one value formatter, whose quoting, escapes and line wrapping are undone by the reading
 * helpers, so a change on one side needs its match on the other. Inline item lists share the value
 * parser but not the line handling. Reading stops at the first error and describes it in a
 * message.
 */
#include "StoredForm.h"

#include "TextCodec.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace controls {
namespace {

// A line feed is not in the list because stored forms are split on it beforehand. '\r' is, so
// lines that end in CR LF lose it when they are trimmed.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; }

// The result is a view into the caller's characters and must not outlive them.
std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::wstring Narrate(size_t line, std::wstring_view what) {
    return L"line " + std::to_wstring(line) + L": " + std::wstring(what);
}

// Reads a double-quoted text starting at s[pos] == '"'. Escapes: \\ \" \n \r
// \t and \u{hex} (a code point). Leaves pos after the closing quote.
bool ReadQuoted(std::wstring_view s, size_t& pos, std::wstring& out, std::wstring& why) {
    if (pos >= s.size() || s[pos] != L'"') {
        why = L"a text must start with '\"'";
        return false;
    }
    ++pos;
    out.clear();
    while (pos < s.size()) {
        const wchar_t c = s[pos++];
        // The only successful way out; pos has already moved past the quote, so callers can check
        // what follows it.
        if (c == L'"') return true;
        if (c != L'\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character has nothing to escape, so it ends in the missing-quote
        // error below.
        if (pos >= s.size()) break;
        const wchar_t e = s[pos++];
        switch (e) {
            case L'\\': out.push_back(L'\\'); break;
            case L'"': out.push_back(L'"'); break;
            case L'n': out.push_back(L'\n'); break;
            case L'r': out.push_back(L'\r'); break;
            case L't': out.push_back(L'\t'); break;
            case L'u': {
                const size_t close = s.find(L'}', pos);
                if (pos >= s.size() || s[pos] != L'{' || close == s.npos || close - pos - 1 == 0 ||
                    close - pos - 1 > 6) {
                    why = L"\\u must be followed by {hex digits}";
                    return false;
                }
                const std::optional<int32_t> cp = ParseInt32(L"&H" + std::wstring(s.substr(pos + 1, close - pos - 1)));
                if (!cp || *cp < 0 || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) {
                    why = L"bad code point in \\u{...}";
                    return false;
                }
                // Where wchar_t has 16 bits, a code point above U+FFFF becomes a surrogate pair.
                // For 1F600, v is F600: the high part is D800 + 3D = D83D and the low part DC00 +
                // 200 = DE00.
                if constexpr (sizeof(wchar_t) == 2) {
                    if (*cp >= 0x10000) {
                        const int32_t v = *cp - 0x10000;
                        out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
                        out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
                        pos = close + 1;
                        // Leaves only the switch, so reading goes on after the '}'; without it the
                        // code point would be appended a second time, cut to 16 bits.
                        break;
                    }
                }
                out.push_back(static_cast<wchar_t>(*cp));
                pos = close + 1;
                break;
            }
            default: why = std::wstring(L"unknown escape \\") + e; return false;
        }
    }
    why = L"text without closing '\"'";
    return false;
}

// Splits at blanks and commas alike, so "10, 20" and "10 20" give the same words and a run of
// separators gives no empty one. The words are views into s, which must outlive them.
std::vector<std::wstring_view> Words(std::wstring_view s) {
    std::vector<std::wstring_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (IsSpace(s[i]) || s[i] == L',')) ++i;
        const size_t start = i;
        while (i < s.size() && !IsSpace(s[i]) && s[i] != L',') ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// A name that ends in '\' cannot be written: the line it ends would continue
// on the next one. The reader only meets one on the last line of a text (or
// after a continuation that ran into it), and refuses it there too, so that
// every form it reads is one the writer can write back.
bool IsStorableName(std::wstring_view name) { return !name.empty() && name.back() != L'\\'; }

// "name" or "name(3)".
bool SplitIndexedName(std::wstring_view word, std::wstring& name, int32_t& index) {
    // -1 stands for "no index"; negative indexes are refused below, so a written index cannot be
    // mistaken for it.
    index = -1;
    const size_t open = word.find(L'(');
    if (open == word.npos) {
        name = std::wstring(word);
        return IsStorableName(name);
    }
    if (open == 0 || word.back() != L')') return false;
    // In "Bar(12)" open is 3 and the length 7, so two characters from position 4 are read. The
    // closing ')' tested above lies after the '(', so the subtraction cannot go below zero.
    const std::optional<int32_t> v = ParseInt32(word.substr(open + 1, word.size() - open - 2));
    if (!v || *v < 0) return false;
    name = std::wstring(word.substr(0, open));
    index = *v;
    return IsStorableName(name);
}

bool ParseFontValue(std::wstring_view rest, FontSpec& font, std::wstring& why) {
    size_t pos = 0;
    std::wstring name;
    if (!ReadQuoted(rest, pos, name, why)) return false;
    if (name.empty()) {
        why = L"a font needs a name";
        return false;
    }
    // Starts from the defaults, so a style word that is absent means off, not whatever the
    // caller's font held before.
    font = FontSpec{};
    font.name = name;
    const std::vector<std::wstring_view> words = Words(rest.substr(pos));
    // Bare numbers are not taken as a charset here, unlike in the short form; it has to be written
    // charset=N.
    return ParseFontWords(words, false, font, why);
}

// The value after "Key =": typed when it starts with a type word, raw otherwise.
bool ParseValue(std::wstring_view text, StoredValue& value, std::wstring& why) {
    text = Trim(text);
    size_t wordEnd = 0;
    while (wordEnd < text.size() && !IsSpace(text[wordEnd])) ++wordEnd;
    // The first word alone decides the kind. A raw value that begins with a type word therefore
    // has to be quoted: text here is an error, while "text here" in quotes is kept as raw text.
    const std::wstring_view word = text.substr(0, wordEnd);
    const std::wstring_view rest = Trim(text.substr(wordEnd));

    if (KeysEqual(word, L"int32") || KeysEqual(word, L"int16")) {
        const bool wide = KeysEqual(word, L"int32");
        if (wide) {
            const auto v = ParseInt32(rest);
            if (!v) {
                why = L"bad 32-bit integer";
                return false;
            }
            // The type of *v picks the variant's alternative, int32_t here and int16_t in the
            // other branch, so the two must stay separate for the kind to survive.
            value = *v;
        } else {
            const auto v = ParseInt16(rest);
            if (!v) {
                why = L"bad 16-bit integer";
                return false;
            }
            value = *v;
        }
        return true;
    }
    if (KeysEqual(word, L"bool")) {
        // Stricter than the conversion of raw text: with the type word, numbers are refused.
        if (KeysEqual(rest, L"true"))
            value = true;
        else if (KeysEqual(rest, L"false"))
            value = false;
        else {
            why = L"a bool is true or false";
            return false;
        }
        return true;
    }
    if (KeysEqual(word, L"text")) {
        size_t pos = 0;
        std::wstring out;
        if (!ReadQuoted(rest, pos, out, why)) return false;
        if (!Trim(rest.substr(pos)).empty()) {
            why = L"characters after the closing '\"'";
            return false;
        }
        value = std::move(out);
        return true;
    }
    if (KeysEqual(word, L"font")) {
        FontSpec font;
        if (!ParseFontValue(rest, font, why)) return false;
        value = std::move(font);
        return true;
    }
    if (KeysEqual(word, L"bytes") || KeysEqual(word, L"picture")) {
        // Continued lines reach this point joined by spaces, which the decoder skips. Nothing
        // after the type word gives an empty array, not an error.
        std::optional<ByteArray> bytes = Base64Decode(rest);
        if (!bytes) {
            why = L"bad base64 data";
            return false;
        }
        if (KeysEqual(word, L"bytes"))
            value = std::move(*bytes);
        else
            value = PictureData{std::move(*bytes)};
        return true;
    }
    // Raw text, converted when read. A quoted raw value loses its quotes.
    if (!text.empty() && text.front() == L'"') {
        size_t pos = 0;
        std::wstring out;
        if (!ReadQuoted(text, pos, out, why)) return false;
        if (!Trim(text.substr(pos)).empty()) {
            why = L"characters after the closing '\"'";
            return false;
        }
        value = RawText{std::move(out)};
        return true;
    }
    // The whole trimmed text is kept, first word included, so Arial,9,bold stays complete for a
    // font reader. Nothing after the '=' gives empty raw text.
    value = RawText{std::wstring(text)};
    return true;
}

// '=' would end the key early, ';' would end an inline item and '"' would open a quoted part, so
// none of them can be in a key, nor can blanks inside it.
bool IsKeyName(std::wstring_view key) {
    if (key.empty()) return false;
    for (const wchar_t c : key) {
        if (IsSpace(c) || c == L'=' || c == L';' || c == L'"') return false;
    }
    return true;
}

// Works by word position: "Control pgb Bar(1) at 0, 120 size 900, 300" has nine words, and "in
// Frame" makes eleven. On failure the control may be half filled, so the caller must drop it.
bool ParseControlHeader(const std::vector<std::wstring_view>& w, StoredControl& control, std::wstring& why) {
    // Control TYPE NAME at LEFT, TOP size WIDTH, HEIGHT [in CONTAINER]
    if (w.size() != 9 && w.size() != 11) {
        why = L"expected: Control TYPE NAME at LEFT, TOP size WIDTH, HEIGHT [in CONTAINER]";
        return false;
    }
    control = StoredControl{};
    control.type = std::wstring(w[1]);
    if (!SplitIndexedName(w[2], control.name, control.index)) {
        why = L"bad control name";
        return false;
    }
    if (!KeysEqual(w[3], L"at") || !KeysEqual(w[6], L"size")) {
        why = L"expected 'at LEFT, TOP size WIDTH, HEIGHT'";
        return false;
    }
    const auto left = ParseInt32(w[4]), top = ParseInt32(w[5]), width = ParseInt32(w[7]), height = ParseInt32(w[8]);
    if (!left || !top || !width || !height) {
        why = L"position and size are whole numbers of twips";
        return false;
    }
    // Only the size is limited; left and top may be negative.
    if (*width < 0 || *height < 0) {
        why = L"width and height cannot be negative";
        return false;
    }
    control.left = *left;
    control.top = *top;
    control.width = *width;
    control.height = *height;
    if (w.size() == 11) {
        if (!KeysEqual(w[9], L"in") || !SplitIndexedName(w[10], control.container, control.containerIndex)) {
            why = L"expected 'in CONTAINER'";
            return false;
        }
    }
    return true;
}

// --- Writing ----------------------------------------------------------------

std::wstring QuoteText(std::wstring_view text) {
    std::wstring out = L"\"";
    for (const wchar_t c : text) {
        switch (c) {
            case L'\\': out += L"\\\\"; break;
            case L'"': out += L"\\\""; break;
            // Line breaks must be escaped because the reader cuts the text into lines before it
            // looks at quotes.
            case L'\n': out += L"\\n"; break;
            case L'\r': out += L"\\r"; break;
            case L'\t': out += L"\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    wchar_t buffer[16];
                    std::swprintf(buffer, 16, L"\\u{%X}", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out.push_back(c);
                }
        }
    }
    // With the closing quote last, a text that ends in a backslash does not end its line with one,
    // which would make the reader join the next line.
    out.push_back(L'"');
    return out;
}

// Counts in whole ten-thousandths, so rounding carries into the integer part: 0.99996 gives 10000
// and prints as 1. 9.75 gives 97500, that is 9 and 7500, and prints as 9.75.
std::wstring FormatDecimal(double v) {
    // Up to four decimals, trailing zeros dropped; never localised.
    const long long scaled = std::llround(std::fabs(v) * 10000.0);
    // A negative value that rounds to zero gets no sign, so -0.00001 prints as 0.
    std::wstring out = v < 0 && scaled != 0 ? L"-" : L"";
    out += std::to_wstring(scaled / 10000);
    long long frac = scaled % 10000;
    if (frac != 0) {
        std::wstring digits = std::to_wstring(frac);
        // Puts back the zeros an integer loses: 0.05 has the fraction 500, which must become 0500
        // before its trailing zeros go, leaving 05.
        digits.insert(0, 4 - digits.size(), L'0');
        while (!digits.empty() && digits.back() == L'0') digits.pop_back();
        out += L"." + digits;
    }
    return out;
}

std::wstring FormatValueWide(const StoredValue& value) {
    // The words written here are the ones ParseValue looks for. A new kind needs a case in both
    // places, or it will not come back as the same kind.
    switch (KindOf(value)) {
        case ValueKind::Int16: return L"int16 " + std::to_wstring(std::get<int16_t>(value));
        case ValueKind::Int32: return L"int32 " + std::to_wstring(std::get<int32_t>(value));
        case ValueKind::Bool: return std::get<bool>(value) ? L"bool true" : L"bool false";
        case ValueKind::Text: return L"text " + QuoteText(std::get<std::wstring>(value));
        case ValueKind::Font: {
            const FontSpec& f = std::get<FontSpec>(value);
            std::wstring out = L"font " + QuoteText(f.name) + L" " + FormatDecimal(f.size);
            if (f.bold) out += L" bold";
            if (f.italic) out += L" italic";
            if (f.underline) out += L" underline";
            if (f.strikethrough) out += L" strikethrough";
            out += L" charset=" + std::to_wstring(f.charset);
            // Weight 0 is what the reader starts from, so leaving it out loses nothing.
            if (f.weight != 0) out += L" weight=" + std::to_wstring(f.weight);
            return out;
        }
        case ValueKind::Picture: return L"picture " + Utf8ToWide(Base64Encode(std::get<PictureData>(value).bytes));
        case ValueKind::Bytes: return L"bytes " + Utf8ToWide(Base64Encode(std::get<ByteArray>(value)));
        case ValueKind::Raw: {
            // Kept untyped: quoted without a type word, it reads back as raw
            // text, converted by whoever reads it.
            return QuoteText(std::get<RawText>(value).text);
        }
    }
    return L"";
}

// Long base64 values are wrapped with a trailing '\' so lines stay readable.
void AppendKeyLine(std::wstring& out, const std::wstring& key, const StoredValue& value) {
    const std::wstring formatted = FormatValueWide(value);
    const std::wstring head = L"    " + key + L" = ";
    const ValueKind kind = KindOf(value);
    constexpr size_t kWrap = 76;
    // Only base64 may be split: the reader trims each piece and puts a space between them, which
    // would change a quoted text.
    if ((kind != ValueKind::Bytes && kind != ValueKind::Picture) || formatted.size() <= kWrap) {
        out += head + formatted + L"\n";
        return;
    }
    const size_t space = formatted.find(L' ');
    // The type word stays on the first line and the data starts on the next. Joined again, the
    // pieces read as "bytes AAEC...", the same shape as a short value.
    out += head + formatted.substr(0, space) + L" \\\n";
    const std::wstring data = formatted.substr(space + 1);
    for (size_t i = 0; i < data.size(); i += kWrap) {
        out += L"        " + data.substr(i, kWrap);
        // The last piece gets no '\', or the next key would be joined to the data. With 152
        // characters the piece at 0 continues (76 < 152) and the one at 76 ends (152 is not less
        // than 152).
        out += (i + kWrap < data.size()) ? L" \\\n" : L"\n";
    }
}

// A control's name and index as one key, letters folded: names compare
// without regard to case.
std::wstring ControlKey(std::wstring_view name, int32_t index) {
    std::wstring key(name);
    for (wchar_t& c : key) {
        // Folds just the letters that KeysEqual treats as equal, so the set of stored controls and
        // FindControl agree on what one name is.
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    }
    // The index is part of the key even when there is none: Bar gives bar(-1) and Bar(0) gives
    // bar(0), so the two can stand side by side.
    return key + L'(' + std::to_wstring(index) + L')';
}

std::wstring IndexedName(const std::wstring& name, int32_t index) {
    return index >= 0 ? name + L"(" + std::to_wstring(index) + L")" : name;
}

}  // namespace

std::wstring StoredControl::QualifiedName() const { return IndexedName(name, index); }

const StoredControl* StoredForm::FindControl(std::wstring_view wanted, int32_t index) const {
    for (const StoredControl& c : controls) {
        // The index must match exactly; -1 finds only a control without one, not the first of a
        // group.
        if (c.index == index && KeysEqual(c.name, wanted)) return &c;
    }
    return nullptr;
}

StoredControl* StoredForm::FindControl(std::wstring_view wanted, int32_t index) {
    // Casting const away is allowed because this overload is called on a form that is not const;
    // the search itself stays in one place.
    return const_cast<StoredControl*>(static_cast<const StoredForm*>(this)->FindControl(wanted, index));
}

bool ParseStoredForm(std::string_view utf8, StoredForm& form, std::wstring* error) {
    // A byte order mark would stick to the first word, and the Form line would not be recognised.
    if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    const std::wstring text = Utf8ToWide(utf8);
    // The caller's form is emptied before anything is read. After a failure it holds what came
    // before the bad line, not its old contents.
    form = StoredForm{};
    bool haveForm = false;
    // Stays null until the Form line, which is how a key placed too early is noticed.
    PropertyBag* current = nullptr;
    std::wstring why;
    std::unordered_set<std::wstring> storedControls;  // ControlKey of each control read so far

    auto fail = [&](size_t line, std::wstring_view what) {
        if (error) *error = Narrate(line, what);
        return false;
    };

    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // Gather one logical line: physical lines ending in '\' continue.
        const size_t firstLine = lineNumber + 1;
        std::wstring logical;
        for (;;) {
            const size_t end = text.find(L'\n', pos);
            std::wstring_view physical(text.data() + pos, (end == text.npos ? text.size() : end) - pos);
            pos = end == text.npos ? text.size() : end + 1;
            ++lineNumber;
            physical = Trim(physical);
            // The line is trimmed first, so blanks after the '\' do not stop the continuation. On
            // the last line there is nothing to join, and the backslash stays as a character.
            if (!physical.empty() && physical.back() == L'\\' && pos < text.size()) {
                physical.remove_suffix(1);
                logical += std::wstring(Trim(physical));
                logical += L' ';
                continue;
            }
            logical += std::wstring(physical);
            break;
        }
        const std::wstring_view line = Trim(logical);
        // Runs after the joining, so a comment that ends in '\' takes the next line with it.
        if (line.empty() || line.front() == L'#') continue;

        // "Form NAME" and "Control ..." open a block; "Form = ..." is a key
        // that happens to be called Form.
        size_t tokenEnd = 0;
        while (tokenEnd < line.size() && !IsSpace(line[tokenEnd])) ++tokenEnd;
        const std::wstring_view first = line.substr(0, tokenEnd);
        const std::wstring_view afterFirst = Trim(line.substr(tokenEnd));
        const bool header = afterFirst.empty() || afterFirst.front() != L'=';
        const std::vector<std::wstring_view> words = Words(line);
        if (header && KeysEqual(first, L"Form")) {
            if (haveForm) return fail(firstLine, L"a stored form holds one window");
            // "Form Text=1" also has two words, so the '=' has to be looked for separately.
            if (words.size() != 2 || line.find(L'=') != line.npos) return fail(firstLine, L"expected: Form NAME");
            if (!IsStorableName(words[1])) return fail(firstLine, L"a name cannot end with '\\'");
            form.name = std::wstring(words[1]);
            haveForm = true;
            current = &form.settings;
            continue;
        }
        if (header && KeysEqual(first, L"Control")) {
            if (!haveForm) return fail(firstLine, L"a Control line comes after the Form line");
            StoredControl control;
            if (!ParseControlHeader(words, control, why)) return fail(firstLine, why);
            std::wstring controlKey = ControlKey(control.name, control.index);
            // Asked before the container check and the insert. As the control's own key goes in
            // only afterwards, a control that names itself as its container is refused too.
            if (storedControls.contains(controlKey))
                return fail(firstLine, L"control " + control.QualifiedName() + L" is stored twice");
            if (!control.container.empty() &&
                !storedControls.contains(ControlKey(control.container, control.containerIndex)))
                return fail(firstLine, L"container " + IndexedName(control.container, control.containerIndex) +
                                           L" must be stored before the controls it holds");
            storedControls.insert(std::move(controlKey));
            form.controls.push_back(std::move(control));
            // Taken after the push_back, because the local control has been moved from and ends
            // with this block.
            current = &form.controls.back().bag;
            continue;
        }
        // The first '=' separates key and value; later ones, such as base64 padding, belong to the
        // value.
        const size_t equals = line.find(L'=');
        if (equals == line.npos) return fail(firstLine, L"expected 'Key = value', 'Form' or 'Control'");
        if (!current) return fail(firstLine, L"a key comes after the Form line");
        const std::wstring_view key = Trim(line.substr(0, equals));
        if (!IsKeyName(key)) return fail(firstLine, L"bad key name");
        StoredValue value;
        if (!ParseValue(line.substr(equals + 1), value, why)) return fail(firstLine, why);
        // Set would quietly replace the earlier value, so a repeated key has to be caught before
        // it.
        if (current->Contains(key)) return fail(firstLine, L"key " + std::wstring(key) + L" is stored twice");
        current->Set(key, std::move(value));
    }
    if (!haveForm) return fail(lineNumber == 0 ? 1 : lineNumber, L"no Form line");
    return true;
}

// Controls are written in the order they stand in the form, so a container must come before the
// controls it holds or the reader will refuse the text. Names go out unchecked and unquoted.
std::string FormatStoredForm(const StoredForm& form) {
    std::wstring out = L"Form " + form.name + L"\n";
    for (const auto& [key, value] : form.settings.Entries()) AppendKeyLine(out, key, value);
    for (const StoredControl& c : form.controls) {
        out += L"\nControl " + c.type + L" " + c.QualifiedName() + L" at " + std::to_wstring(c.left) + L", " +
               std::to_wstring(c.top) + L" size " + std::to_wstring(c.width) + L", " + std::to_wstring(c.height);
        if (!c.container.empty()) out += L" in " + IndexedName(c.container, c.containerIndex);
        out += L"\n";
        for (const auto& [key, value] : c.bag.Entries()) AppendKeyLine(out, key, value);
    }
    return WideToUtf8(out);
}

// Gives the value as it would stand on a key line, but on one line however long it is.
std::string FormatStoredValue(const StoredValue& value) { return WideToUtf8(FormatValueWide(value)); }

// Adds to the bag without clearing it, and a repeated key replaces the earlier value instead of
// failing as in a stored form. After an error the items before the bad one remain in the bag.
bool ParseInlineBag(std::wstring_view text, PropertyBag& bag, std::wstring* error) {
    std::wstring why;
    size_t pos = 0;
    int item = 0;
    // pos may equal the length: that last round sees an empty item and skips it, so empty text and
    // a trailing ';' both succeed.
    while (pos <= text.size()) {
        // An item ends at the first ';' outside double quotes.
        size_t end = pos;
        bool quoted = false;
        while (end < text.size() && (quoted || text[end] != L';')) {
            // Inside quotes a backslash takes the next character with it, so \" does not end the
            // quoted part and a ';' after it stays in the value. Outside quotes it is an ordinary
            // character.
            if (text[end] == L'\\' && quoted && end + 1 < text.size()) {
                end += 2;
                continue;
            }
            if (text[end] == L'"') quoted = !quoted;
            ++end;
        }
        const std::wstring_view itemText = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Empty items count as well, so in "A=1;;B" the faulty one is reported as item 3.
        ++item;
        if (itemText.empty()) continue;
        const size_t equals = itemText.find(L'=');
        const std::wstring_view key = equals == itemText.npos ? itemText : Trim(itemText.substr(0, equals));
        if (equals == itemText.npos || !IsKeyName(key)) {
            if (error) *error = L"item " + std::to_wstring(item) + L": expected Key=Value";
            return false;
        }
        StoredValue value;
        if (!ParseValue(itemText.substr(equals + 1), value, why)) {
            if (error) *error = L"item " + std::to_wstring(item) + L" (" + std::wstring(key) + L"): " + why;
            return false;
        }
        bag.Set(key, std::move(value));
    }
    return true;
}

}  // namespace controls
