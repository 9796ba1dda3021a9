// Search through one million records (142 MB) for a text that one record in
// a thousand holds, in both modes: our search against a plain reference scan
// that decodes every record with MultiByteToWideChar and calls wcsstr, and
// against the bare time to read the file. Then the search as the window runs
// it, hits kept and shown in a virtual list view that is pumped every slice,
// for rare hits and for frequent ones (94 % of the names hold 子): its time
// and the longest gap between two pumps, during which the window answers
// nothing. Then every row of the frequent search copied as the window copies
// them, each step timed with the window's longest gap, and pasted by another
// process (this program again, `paste CHARACTERS HASH`), which checks the
// text. Run with the Chinese code page (LANG=zh_CN.UTF-8 under Wine):
// `make bench`; `quotation_search_bench copy` runs the copy part alone.
#include "KeyedListView.h"
#include "QuotationFile.h"
#include "QuotationHits.h"
#include "QuotationRecord.h"
#include "QuotationSearch.h"
#include "HitsReader.h"
#include "RowsCopy.h"
#include "ClipboardOffer.h"
#include "SystemDll.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace veltrano;

namespace {

constexpr std::size_t kRecords = 1'000'000;
constexpr int kRuns = 3;
const wchar_t kNameMark[] = L"欧阳";      // in one name of a thousand
const wchar_t kTextMark[] = L"浩然之气";  // in one text of a thousand
const wchar_t kFrequent[] = L"子";        // in 94 % of the names

std::string Ansi(const std::wstring& text) {
    std::string out(text.size() * 2, '\0');
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), int(out.size()), nullptr, nullptr);
    out.resize(std::size_t(std::max(n, 0)));
    return out;
}

std::string Utf8(const std::wstring& text) {
    std::string out(text.size() * 4, '\0');
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()), nullptr, nullptr);
    out.resize(std::size_t(std::max(n, 0)));
    return out;
}

void PutLength(std::uint8_t* at, std::size_t value) {
    for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

std::wstring MakeFile() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"quotation_bench.dbp";

    const std::wstring names[] = {L"孔子", L"孟子", L"老子", L"庄子", L"荀子", L"韩非子", L"墨子"};
    const std::wstring others[] = {L"李白", L"杜甫", L"王维", L"白居易", L"苏轼", L"陆游", L"司马迁"};
    const std::wstring common =
        L"天地人之不而以其为者也有于大子中上下一无可所曰道德仁义礼智信"
        L"山水风月花春秋日夜心生死学知言行君臣民国家事时年";
    std::mt19937 random(142);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::vector<std::uint8_t> block;
    std::size_t nameHits = 0, textHits = 0;
    for (std::size_t i = 0; i < kRecords; ++i) {
        std::wstring name =
            random() % 100 < 94 ? names[random() % std::size(names)] : others[random() % std::size(others)];
        std::wstring text;
        const std::size_t length = 12 + random() % 40;
        for (std::size_t k = 0; k < length; ++k) text.push_back(common[random() % common.size()]);
        if (random() % 1000 == 0) {
            name = kNameMark + std::wstring(L"修");
            ++nameHits;
        }
        if (random() % 1000 == 0) {
            text.insert(random() % text.size(), kTextMark);
            ++textHits;
        }
        std::uint8_t record[kRecordBytes];
        std::memset(record, ' ', sizeof record);
        const std::string n = Ansi(name), t = Ansi(text.substr(0, 59));
        std::memcpy(record + kNameOffset, n.data(), std::min(n.size(), kNameBytes));
        std::memcpy(record + kTextOffset, t.data(), std::min(t.size(), kTextBytes));
        PutLength(record + kNameLengthOffset, name.size());
        PutLength(record + kTextLengthOffset, std::min<std::size_t>(text.size(), 59));
        block.insert(block.end(), record, record + sizeof record);
        if (block.size() >= (1u << 22) || i + 1 == kRecords) {
            DWORD wrote = 0;
            WriteFile(h, block.data(), DWORD(block.size()), &wrote, nullptr);
            block.clear();
        }
    }
    CloseHandle(h);
    std::printf("file: %zu records, %.0f MB; %zu names hold %s, %zu texts hold %s\n", kRecords,
                kRecords * kRecordBytes / 1e6, nameHits, Utf8(kNameMark).c_str(), textHits, Utf8(kTextMark).c_str());
    return path;
}

double Seconds(const std::function<std::size_t()>& run, std::size_t& result) {
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        LARGE_INTEGER f, a, b;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&a);
        result = run();
        QueryPerformanceCounter(&b);
        best = std::min(best, double(b.QuadPart - a.QuadPart) / double(f.QuadPart));
    }
    return best;
}

std::size_t ReadOnly(const std::wstring& path) {
    QuotationFile file;
    file.Open(path);
    const std::uint8_t* block = nullptr;
    std::size_t sum = 0;
    while (const std::size_t n = file.ReadBlock(block)) sum += n + block[0];  // touch the data
    return sum;
}

// What a straightforward implementation does: decode both fields of every
// record, cut them to their lengths, and look for the text with wcsstr.
std::size_t Reference(const std::wstring& path, const std::wstring& text, SearchField field) {
    QuotationFile file;
    file.Open(path);
    const std::uint8_t* block = nullptr;
    std::size_t hits = 0;
    wchar_t name[kNameChars + 1], quote[kTextChars + 1];
    while (const std::size_t n = file.ReadBlock(block)) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* r = block + i * kRecordBytes;
            int a = MultiByteToWideChar(CP_ACP, 0, (const char*)r + kNameOffset, kNameBytes, name, kNameChars);
            int b = MultiByteToWideChar(CP_ACP, 0, (const char*)r + kTextOffset, kTextBytes, quote, kTextChars);
            const std::int32_t na = ReadLength(r, kNameLengthOffset);
            const std::int32_t ta = ReadLength(r, kTextLengthOffset);
            if (na < 0 || ta < 0) continue;
            for (int k = a; k < int(kNameChars); ++k) name[k] = L' ';
            for (int k = b; k < int(kTextChars); ++k) quote[k] = L' ';
            name[std::min<std::size_t>(na, kNameChars)] = 0;
            quote[std::min<std::size_t>(ta, kTextChars)] = 0;
            if (std::wcsstr(field == SearchField::Name ? name : quote, text.c_str())) ++hits;
        }
    }
    return hits;
}

std::size_t Ours(const std::wstring& path, const std::wstring& text, SearchField field, bool shortcut,
                 std::uint64_t* pumps) {
    std::size_t hits = 0;
    SearchHooks hooks;
    hooks.readQuery = [&] { return SearchQuery{text, field}; };
    hooks.onHit = [&](std::uint64_t, const std::uint8_t*) { ++hits; };
    hooks.pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    };
    SearchOptions options;
    options.byteShortcut = shortcut;
    const SearchStats stats = SearchFile(path, hooks, options);
    if (pumps) *pumps = stats.pumps;
    return hits;
}

// The search as the window runs it: hits kept as record numbers, the
// virtual list's count brought up to date and the messages pumped every
// slice, and pumped again right after a change of the count.
struct WindowRun {
    std::size_t hits = 0;
    std::uint64_t pumps = 0;
    double longestGap = 0;    // seconds between the end of one pump and the start of the next
    double longestCount = 0;  // seconds of the longest change of the list's count
    double paint = 0;         // seconds to draw the rows then on screen, read back from the file
};

// Handles pending messages and keeps the longest time the window went
// without that.
class GapClock {
public:
    GapClock() {
        QueryPerformanceFrequency(&frequency_);
        Restart();
    }
    void Restart() { QueryPerformanceCounter(&last_); }
    void Pump() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        longest_ = std::max(longest_, Between(last_, now));
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        ++pumps_;
        QueryPerformanceCounter(&last_);
    }
    double Timed(const std::function<void()>& work) const {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        work();
        QueryPerformanceCounter(&b);
        return Between(a, b);
    }
    double Since(const LARGE_INTEGER& from) const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return Between(from, now);
    }
    double Longest() const { return longest_; }
    std::uint64_t Pumps() const { return pumps_; }

private:
    double Between(const LARGE_INTEGER& a, const LARGE_INTEGER& b) const {
        return double(b.QuadPart - a.QuadPart) / double(frequency_.QuadPart);
    }
    LARGE_INTEGER frequency_{}, last_{};
    double longest_ = 0;
    std::uint64_t pumps_ = 0;
};

WindowRun AsTheWindow(const std::wstring& path, const std::wstring& text, SearchField field, HWND listView,
                      QuotationHits& held, KeyedListView& list) {
    RowCountPacer shown;
    list.Attach(listView, [&](int row, int column) {
        const Quotation* q = nullptr;
        if (held.Row(std::size_t(row), q) != QuotationHits::Read::Ok) return std::wstring();
        return column == 0 ? q->name : q->text;
    });
    HWND host = GetParent(listView);
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&list));
    GapClock clock;
    double longestCount = 0;
    auto count = [&](const std::function<void()>& change) {
        longestCount = std::max(longestCount, clock.Timed(change));
    };

    SearchHooks hooks;
    hooks.readQuery = [&] { return SearchQuery{text, field}; };
    hooks.onHit = [&](std::uint64_t number, const std::uint8_t*) { held.Add(number); };
    hooks.pump = [&] {
        clock.Pump();
        bool changed = false;
        count([&] { changed = shown.Update(list, held.size()); });
        if (changed) clock.Pump();
    };
    QuotationFile file;
    file.Open(path);
    FileStamp stamp;
    file.Stamp(stamp);
    // From the click: the window clears the rows of the last search first,
    // and answers before the first slice.
    count([&] { list.Clear(); });
    held.Start(path, stamp);
    clock.Pump();
    const SearchStats stats = SearchFile(file, hooks, {});
    clock.Pump();  // the last slice, then the last count
    count([&] { shown.Finish(list, held.size()); });
    clock.Pump();
    const double paint = clock.Timed([&] { UpdateWindow(host); });
    SetWindowLongPtrW(host, GWLP_USERDATA, 0);
    return WindowRun{held.size(), stats.pumps, clock.Longest(), longestCount, paint};
}

// Every row of the list selected (Ctrl+A) and copied as the window copies
// them: the text gathered in one pass through the file and moved into one
// block, both in slices, pumped; then offered on the clipboard. Another
// process then pastes it, the owner answering while it pumps.
struct CopyRun {
    CopyStats stats;
    int selected = 0;
    double seconds = 0;  // from Ctrl+C until the offer is made
    double longestGap = 0;
    double gather = 0, gatherGap = 0;  // the text gathered, pumped
    double move = 0, moveGap = 0;      // into one block, pumped
    double offer = 0;                  // the offer itself, one step
    double afterGap = 0;               // the longest gap in the half second after the offer
    std::uint32_t hash = 0;            // of the text copied
};

// FNV-1a over the text's UTF-16 units.
class TextHash {
public:
    void Add(const wchar_t* text, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            hash_ = (hash_ ^ std::uint32_t(text[i] & 0xFF)) * 16777619u;
            hash_ = (hash_ ^ std::uint32_t(text[i] >> 8)) * 16777619u;
        }
    }
    std::uint32_t Value() const { return hash_; }

private:
    std::uint32_t hash_ = 2166136261u;
};

CopyRun CopyAll(ClipboardOffer& offer, KeyedListView& list, const QuotationHits& held) {
    LVITEMW all{};
    all.stateMask = all.state = LVIS_SELECTED;
    SendMessageW(list.hwnd(), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&all));
    CopyRun run;
    run.selected = list.SelectedCount();
    HitsReader reader(held);
    CopyHooks hooks;
    hooks.row = [&](int row) -> const Quotation* {
        const Quotation* q = nullptr;
        return reader.Row(std::size_t(row), q) == QuotationHits::Read::Ok ? q : nullptr;
    };
    // What CopySelectedRows does, in its three steps, each timed; one clock
    // for the gaps across all of them.
    GapClock clock;
    hooks.pump = [&] {
        clock.Pump();
        return true;
    };
    LARGE_INTEGER start, step;
    QueryPerformanceCounter(&start);
    PiecedText text;
    GatherSelectedRows(list, hooks, text, run.stats);
    run.gather = clock.Since(start);
    run.gatherGap = clock.Longest();
    // Not timed: the text's hash, for the paste to compare.
    const double hashStart = clock.Since(start);
    TextHash hash;
    for (const std::wstring& piece : text.Pieces()) hash.Add(piece.data(), piece.size());
    run.hash = hash.Value();
    const double hashing = clock.Since(start) - hashStart;
    clock.Restart();
    QueryPerformanceCounter(&step);
    GapClock moving;
    win::GlobalMemory memory = MoveToGlobalMemory(
        text,
        [&] {
            clock.Pump();
            moving.Pump();
            return true;
        },
        run.stats);
    run.move = clock.Since(step);
    run.moveGap = moving.Longest();
    QueryPerformanceCounter(&step);
    run.stats.placed = offer.Offer(std::move(memory));
    run.offer = clock.Since(step);
    clock.Pump();
    run.seconds = clock.Since(start) - hashing;
    run.longestGap = clock.Longest();
    // Anything the system does at once with the offer shows here.
    GapClock after;
    QueryPerformanceCounter(&step);
    while (after.Since(step) < 0.5) {
        after.Pump();
        Sleep(1);
    }
    run.afterGap = after.Longest();
    return run;
}

// Another process pastes: it opens the clipboard, asks for the text and
// checks it. The window that copied pumps meanwhile; its longest gap shows
// whether the hand-over (on the offer's own thread) held it up.
struct PasteRun {
    DWORD exitCode = 1;
    double seconds = 0;    // from starting the paster until it ended
    double windowGap = 0;  // the copying window's longest gap meanwhile
};

PasteRun PasteInAnotherProcess(const CopyRun& copy) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" paste " + std::to_wstring(copy.stats.characters) + L" " +
                           std::to_wstring(copy.hash);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    PasteRun run;
    GapClock clock;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return run;
    // The window's loop comes round at least every 5 ms when nothing holds
    // it up; the longest round, handling included, is its gap.
    // (From the paster's start on: starting a process holds its starter up
    // a few hundred milliseconds under Wine, copying or not.)
    LARGE_INTEGER round;
    QueryPerformanceCounter(&round);
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 5, QS_ALLINPUT);
        if (woke != WAIT_TIMEOUT && woke != WAIT_OBJECT_0 + 1) break;
        clock.Pump();
        run.windowGap = std::max(run.windowGap, clock.Since(round));
        QueryPerformanceCounter(&round);
    }
    run.seconds = clock.Since(start);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

// The paster's side: 0 when the clipboard's text is exactly the one copied.
int Paste(std::size_t characters, std::uint32_t hash) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    for (int tries = 0; !OpenClipboard(nullptr); ++tries) {
        if (tries == 100) return 2;
        Sleep(20);
    }
    QueryPerformanceCounter(&a);
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    QueryPerformanceCounter(&b);
    std::size_t length = 0;
    TextHash got;
    if (const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr) {
        length = wcsnlen(text, GlobalSize(data) / sizeof(wchar_t));
        got.Add(text, length);
        GlobalUnlock(data);
    }
    CloseClipboard();
    const bool same = length == characters && got.Value() == hash;
    std::printf("    paster: GetClipboardData %.3f s, %zu characters, %s\n",
                double(b.QuadPart - a.QuadPart) / double(f.QuadPart), length,
                same ? "exactly the text copied" : "NOT THE TEXT COPIED");
    std::fflush(stdout);
    return same ? 0 : 1;
}

// The window's bound while copying: its longest gap. The slices are 15 ms;
// the rest of the bound is room for a machine shared by many.
constexpr double kCopyGapBound = 0.25;

void ReportCopies(KeyedListView& list, const QuotationHits& held) {
    ClipboardOffer offer;
    std::printf(
        "  Ctrl+A, copy all, then paste in another process (%d runs, then one closing the window before "
        "the paste):\n",
        kRuns);
    std::printf("  %4s %8s %9s %7s %10s %9s %8s %8s %8s %10s %9s %13s %12s  %s\n", "run", "rows", "M chars", "copy s",
                "gather s", "move s", "offer ms", "pumps", "gap ms", "after ms", "paste s", "paste gap ms",
                "hand-over s", "paste");
    bool allWithin = true, allPasted = true;
    double worstPasteGap = 0;
    for (int i = 0; i <= kRuns; ++i) {
        const bool closing = i == kRuns;
        const CopyRun copy = CopyAll(offer, list, held);
        double pasteGap = 0, handOver = 0;
        if (closing) {
            // The window goes with the text still offered: it hands it over
            // as it goes.
            LARGE_INTEGER a, b, f;
            QueryPerformanceFrequency(&f);
            QueryPerformanceCounter(&a);
            offer.HandOverBeforeLeaving();
            QueryPerformanceCounter(&b);
            handOver = double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
        }
        const PasteRun paste = PasteInAnotherProcess(copy);
        pasteGap = paste.windowGap;
        const bool within = copy.longestGap <= kCopyGapBound && copy.afterGap <= kCopyGapBound;
        worstPasteGap = std::max(worstPasteGap, pasteGap);
        allWithin = allWithin && within;
        allPasted = allPasted && paste.exitCode == 0 && copy.stats.placed;
        std::printf("  %4s %8zu %9.1f %7.3f %10.3f %9.3f %8.1f %8llu %8.1f %10.1f %9.3f %13.1f %12s  %s\n",
                    closing ? "close" : std::to_string(i + 1).c_str(), copy.stats.rows, copy.stats.characters / 1e6,
                    copy.seconds, copy.gather, copy.move, copy.offer * 1000, (unsigned long long)copy.stats.pumps,
                    copy.longestGap * 1000, copy.afterGap * 1000, paste.seconds, pasteGap * 1000,
                    closing ? std::to_string(handOver).substr(0, 5).c_str() : "-",
                    paste.exitCode == 0 ? "exact" : "FAILED");
        std::fflush(stdout);
    }
    std::printf(
        "  copy: every gap of the window %s the bound of %.0f ms (gap: the longest time without handling "
        "messages from Ctrl+C to the offer; after: in the half second after it); every paste %s\n",
        allWithin ? "within" : "NOT within", kCopyGapBound * 1000, allPasted ? "exact" : "NOT exact");
    std::printf(
        "  paste gap: the window's longest round while the other process pasted, at most %.0f ms; the hand-over "
        "runs on the offer's own thread, what remains is the system moving the text between the processes\n",
        worstPasteGap * 1000);
    std::printf(
        "  (hand-over: at close, the time the window spends handing the text not yet pasted to the system as it "
        "goes)\n");
}

// A window with an owner-data list view in report style, as Veltrano's.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTIFY) {
        auto* list = reinterpret_cast<KeyedListView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        LRESULT result = 0;
        if (list && list->HandleNotify(*reinterpret_cast<const NMHDR*>(lp), result)) return result;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "paste") == 0)
        return Paste(std::strtoull(argv[2], nullptr, 10), std::uint32_t(std::strtoul(argv[3], nullptr, 10)));
    // `copy`: only the search that finds most and the copy of its rows.
    const bool copyOnly = argc > 1 && std::strcmp(argv[1], "copy") == 0;
    std::printf("ANSI code page %u\n", GetACP());
    const std::wstring path = MakeFile();
    std::size_t result = 0;
    struct Mode {
        const char* name;
        std::wstring text;
        SearchField field;
    };
    if (!copyOnly) {
        const double read = Seconds([&] { return ReadOnly(path); }, result);
        std::printf("\n%-52s %9s %6s\n", "", "seconds", "hits");
        std::printf("%-52s %9.3f %6s\n", "read the file only", read, "-");

        const Mode modes[] = {{"by name", kNameMark, SearchField::Name}, {"by text", kTextMark, SearchField::Text}};
        for (const Mode& m : modes) {
            std::size_t refHits = 0, ourHits = 0, slowHits = 0;
            std::uint64_t pumps = 0;
            const double ref = Seconds([&] { return Reference(path, m.text, m.field); }, refHits);
            const double slow = Seconds([&] { return Ours(path, m.text, m.field, false, nullptr); }, slowHits);
            const double ours = Seconds([&] { return Ours(path, m.text, m.field, true, &pumps); }, ourHits);
            std::printf("%-52s %9.3f %6zu\n",
                        (std::string(m.name) + ": reference (MultiByteToWideChar + wcsstr)").c_str(), ref, refHits);
            std::printf("%-52s %9.3f %6zu\n", (std::string(m.name) + ": ours, decoding every record").c_str(), slow,
                        slowHits);
            std::printf("%-52s %9.3f %6zu  (%llu pumps)\n", (std::string(m.name) + ": ours").c_str(), ours, ourHits,
                        (unsigned long long)pumps);
            if (refHits != ourHits || refHits != slowHits) std::printf("  MISMATCH: the searches disagree\n");
        }
    }

    // As the window runs it, on a visible window with a virtual list.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    win::sysdll::InitCommonControlsEx(&icc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowW(L"BenchHost", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                              nullptr, wc.hInstance, nullptr);
    HWND listView = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                    WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0, 0, 300,
                                    200, host, nullptr, wc.hInstance, nullptr);
    // Columns as the window lays them out: the text column leaves room for a
    // vertical scroll bar, so that no horizontal one comes with it.
    KeyedListView columns;
    columns.Attach(listView, nullptr);
    RECT client{};
    GetClientRect(listView, &client);
    const int nameWidth = MulDiv(client.right, 3, 10);
    columns.AddColumn(1, L"Derivation", L"name", nameWidth);
    columns.AddColumn(2, L"Text", L"text", client.right - nameWidth - GetSystemMetrics(SM_CXVSCROLL));
    std::printf("\nas the window searches (hits kept, virtual list, pumped every 15 ms):\n");
    std::printf("%-34s %9s %8s %7s %16s %18s %10s\n", "", "seconds", "hits", "pumps", "longest gap ms",
                "of it count ms", "paint ms");
    const Mode windowModes[] = {{"rare, by name", kNameMark, SearchField::Name},
                                {"rare, by text", kTextMark, SearchField::Text},
                                {"frequent, by name", kFrequent, SearchField::Name}};
    double rare = 0, frequent = 0;
    // Visible, then hidden: the difference is what the display costs (each
    // change of the list's count redraws its scroll bar through the X server).
    for (int visible = 1; visible >= 0; --visible)
        for (const Mode& m : windowModes) {
            if (copyOnly && (!visible || m.text != kFrequent)) continue;
            ShowWindow(host, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
            WindowRun run, worst;
            QuotationHits held;
            KeyedListView list;
            const double seconds = Seconds(
                [&] {
                    run = AsTheWindow(path, m.text, m.field, listView, held, list);
                    worst.longestGap = std::max(worst.longestGap, run.longestGap);
                    worst.longestCount = std::max(worst.longestCount, run.longestCount);
                    worst.paint = std::max(worst.paint, run.paint);
                    return run.hits;
                },
                result);
            std::printf("%-34s %9.3f %8zu %7llu %16.1f %18.1f %10.1f\n",
                        (std::string(m.name) + (visible ? "" : ", list hidden")).c_str(), seconds, run.hits,
                        (unsigned long long)run.pumps, worst.longestGap * 1000, worst.longestCount * 1000,
                        worst.paint * 1000);
            if (m.field == SearchField::Name) (m.text == kFrequent ? frequent : rare) = seconds;
            if (m.text == kFrequent)
                std::printf("frequent / rare (by name%s): %.1f times\n", visible ? "" : ", list hidden",
                            frequent / rare);
            if (m.text == kFrequent && visible) {
                // The count the window shows, and every row copied.
                std::printf("  rows in the list: %d\n", list.Count());
                ReportCopies(list, held);
                list.Clear();
            }
        }
    DestroyWindow(host);
    DeleteFileW(path.c_str());
    return 0;
}
