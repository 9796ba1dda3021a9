// Screen metrics, keystrokes and random numbers.
#include "AppHost.h"

#include "LengthUnits.h"

#include <chrono>
#include <cmath>
#include <cwctype>
#include <random>

namespace common {
namespace {

// Read each time: the answer follows the screen, not a cached value.
float TwipsPerPixel(int axis) { return static_cast<float>(win::TwipsPerPixel(win::ReadScreenDpi(axis))); }

// Names that can stand between braces in SendKeys. They must be in upper case, because the name
// typed is upper-cased before it is compared.
struct NamedKey {
    const wchar_t* name;
    WORD vk;
};
constexpr NamedKey kNamedKeys[] = {
    {L"TAB", VK_TAB}, {L"ENTER", VK_RETURN},  {L"ESC", VK_ESCAPE},  {L"ESCAPE", VK_ESCAPE}, {L"BACKSPACE", VK_BACK},
    {L"BS", VK_BACK}, {L"DELETE", VK_DELETE}, {L"DEL", VK_DELETE},  {L"INSERT", VK_INSERT}, {L"HOME", VK_HOME},
    {L"END", VK_END}, {L"PGUP", VK_PRIOR},    {L"PGDN", VK_NEXT},   {L"LEFT", VK_LEFT},     {L"RIGHT", VK_RIGHT},
    {L"UP", VK_UP},   {L"DOWN", VK_DOWN},     {L"SPACE", VK_SPACE}, {L"F1", VK_F1},         {L"F2", VK_F2},
    {L"F3", VK_F3},   {L"F4", VK_F4},         {L"F5", VK_F5},       {L"F10", VK_F10},
};

INPUT KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// With KEYEVENTF_UNICODE the character travels in wScan and wVk must stay zero, so any UTF-16 unit
// can be typed whatever the keyboard layout.
INPUT CharInput(wchar_t c, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wScan = c;
    in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

// One key with the modifiers held around it.
void AppendKey(std::vector<INPUT>& out, const std::vector<WORD>& modifiers, WORD vk, wchar_t ch) {
    for (WORD m : modifiers) out.push_back(KeyInput(m, false));
    if (vk) {
        out.push_back(KeyInput(vk, false));
        out.push_back(KeyInput(vk, true));
    } else {
        out.push_back(CharInput(ch, false));
        out.push_back(CharInput(ch, true));
    }
    // Released in reverse order, so the modifiers nest: "^+a" gives Ctrl down, Shift down, a down,
    // a up, Shift up, Ctrl up.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) out.push_back(KeyInput(*it, true));
}

// One generator serves the whole program. Its fixed seed gives the same sequence on each run until
// Randomize is called.
std::mt19937_64& Generator() {
    static std::mt19937_64 generator(0x5eed);
    return generator;
}

}  // namespace

float TwipsPerPixelX() { return TwipsPerPixel(LOGPIXELSX); }
float TwipsPerPixelY() { return TwipsPerPixel(LOGPIXELSY); }

// Translates the whole text into one list of events before sending any, so a malformed brace group
// returns false without a key having been pressed.
bool SendKeys(const std::wstring& keys) {
    std::vector<INPUT> inputs;
    std::vector<WORD> modifiers;
    for (size_t i = 0; i < keys.size(); ++i) {
        wchar_t c = keys[i];
        if (c == L'+' || c == L'^' || c == L'%') {
            // Modifiers pile up until the next key, which uses them all. In "+ab" only the a is
            // shifted.
            modifiers.push_back(c == L'+' ? VK_SHIFT : c == L'^' ? VK_CONTROL : VK_MENU);
            continue;
        }
        WORD vk = 0;
        wchar_t ch = c;
        if (c == L'{') {
            // "{+}" and "{}}" name the brace characters themselves.
            size_t close = keys.find(L'}', i + 2);
            // The search started two places on, so in "{}}" the first '}' is the name and the
            // second closes the group, while a bare "{}" finds no end and fails.
            if (close == std::wstring::npos) return false;
            std::wstring name = keys.substr(i + 1, close - i - 1);
            i = close;
            // A single character in braces is typed as it is, which is how '+', '^', '%' and '~'
            // lose their special meaning.
            if (name.size() == 1) {
                ch = name[0];
            } else {
                for (auto& n : name) n = static_cast<wchar_t>(std::towupper(n));
                for (const auto& k : kNamedKeys)
                    if (name == k.name) vk = k.vk;
                if (!vk) return false;
            }
        } else if (c == L'~') {
            vk = VK_RETURN;
        }
        AppendKey(inputs, modifiers, vk, ch);
        modifiers.clear();
    }
    // Nothing to send counts as success, and SendInput is not called with an empty list.
    if (inputs.empty()) return true;
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

void Randomize() {
    auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
               std::chrono::system_clock::now().time_since_epoch().count();
    Randomize(static_cast<uint64_t>(now));
}

void Randomize(uint64_t seed) { Generator().seed(seed); }

double NextRandom() {
    // 53 random bits scaled into [0, 1): never 1, unlike generate_canonical
    // in some standard libraries.
    uint64_t bits = Generator()() >> 11;
    // The divisor is 2 to the power 53, so the largest value of bits, one less than that, still
    // gives a result below 1.
    return static_cast<double>(bits) * (1.0 / 9007199254740992.0);
}

}  // namespace common
