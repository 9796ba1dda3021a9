// Search through one million records (142 MB) for a text that one record in
// a thousand holds, in both modes: our search against a plain reference scan
// that decodes every record with MultiByteToWideChar and calls wcsstr, and
// against the bare time to read the file. Then the search as the window runs
// it, hits kept and shown in a virtual list view that is pumped every slice,
// for rare hits and for frequent ones (94 % of the names hold 子): its time
// and the longest gap between two pumps, during which the window answers
// nothing. Run with the Chinese code page (LANG=zh_CN.UTF-8 under Wine):
// `make bench`.
#include "KeyedListView.h"
#include "QuotationFile.h"
#include "QuotationHits.h"
#include "QuotationRecord.h"
#include "QuotationSearch.h"
#include "RowsCopy.h"
#include "SystemDll.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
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
// them: the text gathered and handed to the clipboard in slices, pumped.
struct CopyRun {
    CopyStats stats;
    int selected = 0;
    double seconds = 0;
    double longestGap = 0;
    double gather = 0, gatherGap = 0;      // the text gathered, pumped
    double handOver = 0, handOverGap = 0;  // into the clipboard's memory, pumped, then handed over
};

CopyRun CopyAll(HWND owner, KeyedListView& list, const QuotationHits& held) {
    LVITEMW all{};
    all.stateMask = all.state = LVIS_SELECTED;
    SendMessageW(list.hwnd(), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&all));
    CopyRun run;
    run.selected = list.SelectedCount();
    CopyHooks hooks;
    hooks.row = [&](int row) -> const Quotation* {
        const Quotation* q = nullptr;
        return held.Row(std::size_t(row), q) == QuotationHits::Read::Ok ? q : nullptr;
    };
    // What CopySelectedRows does, in its two phases, each timed.
    GapClock gathering;
    hooks.pump = [&] {
        gathering.Pump();
        return true;
    };
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    PiecedText text;
    GatherSelectedRows(list, hooks, text, run.stats);
    gathering.Pump();
    run.gather = gathering.Since(start);
    run.gatherGap = gathering.Longest();
    GapClock handing;
    LARGE_INTEGER handStart;
    QueryPerformanceCounter(&handStart);
    run.stats.placed = PutOnClipboard(
        owner, text,
        [&] {
            handing.Pump();
            return true;
        },
        run.stats);
    handing.Pump();
    run.handOver = handing.Since(handStart);
    run.handOverGap = handing.Longest();
    run.seconds = gathering.Since(start);
    run.longestGap = std::max(run.gatherGap, run.handOverGap);
    // The clipboard's copy goes, so that the next run starts from the same.
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        CloseClipboard();
    }
    return run;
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

int main() {
    std::printf("ANSI code page %u\n", GetACP());
    const std::wstring path = MakeFile();
    std::size_t result = 0;
    const double read = Seconds([&] { return ReadOnly(path); }, result);
    std::printf("\n%-52s %9s %6s\n", "", "seconds", "hits");
    std::printf("%-52s %9.3f %6s\n", "read the file only", read, "-");

    struct Mode {
        const char* name;
        std::wstring text;
        SearchField field;
    };
    const Mode modes[] = {{"by name", kNameMark, SearchField::Name}, {"by text", kTextMark, SearchField::Text}};
    for (const Mode& m : modes) {
        std::size_t refHits = 0, ourHits = 0, slowHits = 0;
        std::uint64_t pumps = 0;
        const double ref = Seconds([&] { return Reference(path, m.text, m.field); }, refHits);
        const double slow = Seconds([&] { return Ours(path, m.text, m.field, false, nullptr); }, slowHits);
        const double ours = Seconds([&] { return Ours(path, m.text, m.field, true, &pumps); }, ourHits);
        std::printf("%-52s %9.3f %6zu\n", (std::string(m.name) + ": reference (MultiByteToWideChar + wcsstr)").c_str(),
                    ref, refHits);
        std::printf("%-52s %9.3f %6zu\n", (std::string(m.name) + ": ours, decoding every record").c_str(), slow,
                    slowHits);
        std::printf("%-52s %9.3f %6zu  (%llu pumps)\n", (std::string(m.name) + ": ours").c_str(), ours, ourHits,
                    (unsigned long long)pumps);
        if (refHits != ourHits || refHits != slowHits) std::printf("  MISMATCH: the searches disagree\n");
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
                CopyRun best, worst;
                best.seconds = 1e9;
                for (int i = 0; i < kRuns; ++i) {
                    const CopyRun copy = CopyAll(host, list, held);
                    if (copy.seconds < best.seconds) best = copy;
                    worst.longestGap = std::max(worst.longestGap, copy.longestGap);
                    worst.gatherGap = std::max(worst.gatherGap, copy.gatherGap);
                    worst.handOverGap = std::max(worst.handOverGap, copy.handOverGap);
                }
                std::printf(
                    "  Ctrl+A, copy all: %d rows selected, %zu rows copied (%s), %.1f M characters, "
                    "%.3f s, %llu pumps, longest gap %.1f ms\n",
                    best.selected, best.stats.rows, best.stats.placed ? "on the clipboard" : "NOT PLACED",
                    best.stats.characters / 1e6, best.seconds, (unsigned long long)best.stats.pumps,
                    worst.longestGap * 1000);
                std::printf(
                    "    of it: gathering %.3f s (longest gap %.1f ms), into the clipboard %.3f s (longest "
                    "gap %.1f ms: the handover to the system at the end)\n",
                    best.gather, worst.gatherGap * 1000, best.handOver, worst.handOverGap * 1000);
                list.Clear();
            }
        }
    DestroyWindow(host);
    DeleteFileW(path.c_str());
    return 0;
}
