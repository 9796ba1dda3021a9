// Veltrano.exe end to end on files of several hundred thousand hits: the
// window keeps answering while it searches and clears, and an emptied search
// box does not change the search; and the tips that follow the pointer. Run
// on their own: a busy machine delays every answer and these tests time them,
// and the pointer is the whole screen's.
#include "VeltranoFixture.h"

#include <atomic>
#include <cstdio>
#include <thread>

using namespace tests;

namespace {

// Sends WM_GETTEXT to a window from a thread of its own, over and over, and
// keeps the longest wait for an answer of each phase the test names.
class Responsiveness {
public:
    explicit Responsiveness(HWND target) : target_(target), thread_([this] { Run(); }) {}
    ~Responsiveness() {
        stop_ = true;
        thread_.join();
    }
    void Phase(int phase) { phase_ = phase; }
    // Longest wait in milliseconds for the phase, and how many answers it got.
    double Longest(int phase) const { return longest_[phase].load() / 1000.0; }
    int Answers(int phase) const { return answers_[phase].load(); }

private:
    void Run() {
        LARGE_INTEGER frequency, a, b;
        QueryPerformanceFrequency(&frequency);
        while (!stop_) {
            const int phase = phase_;
            wchar_t text[64];
            DWORD_PTR got = 0;
            QueryPerformanceCounter(&a);
            const LRESULT ok = SendMessageTimeoutW(target_, WM_GETTEXT, 64, LPARAM(text), SMTO_NORMAL, 5000, &got);
            QueryPerformanceCounter(&b);
            const long long micros = (b.QuadPart - a.QuadPart) * 1000000 / frequency.QuadPart;
            if (ok) {
                ++answers_[phase];
            }
            long long seen = longest_[phase].load();
            while (micros > seen && !longest_[phase].compare_exchange_weak(seen, micros)) {}
            Sleep(2);
        }
    }
    HWND target_;
    std::atomic<bool> stop_{false};
    std::atomic<int> phase_{0};
    std::atomic<long long> longest_[5] = {};
    std::atomic<int> answers_[5] = {};
    std::thread thread_;
};

TEST_F(VeltranoTest, StaysResponsiveThroughAHugeSearchItsClearAndTheNextSearch) {
    // 420,000 records, every name holds 子; every second one also 孔.
    constexpr std::size_t kRecords = 420000;
    ASSERT_TRUE(
        WriteBytes(dir / L"Data.dbp",
                   RepeatedDataFile({{L"孔子", L"学而时习之，不亦说乎？"}, {L"老子", L"道可道，非常道。"}}, kRecords)));
    Launch(/*withData=*/false);
    HWND clear = Child(window, IDC_CLEAR);
    SetTextOfControl(box, L"子");

    enum { kIdle = 0, kSearch = 1, kClear = 2, kNewSearch = 3, kUnmeasured = 4 };
    auto ended = [&](int count) {
        return WaitUntil([&] { return IsWindowEnabled(search) && ListViewCount(list) == count; }, 60s);
    };
    {
        Responsiveness probe(box);
        Sleep(2000);  // what the machine costs an idle window
        probe.Phase(kSearch);
        PostClick(search);
        EXPECT_TRUE(ended(int(kRecords)));
        probe.Phase(kClear);
        PostClick(clear);
        EXPECT_TRUE(ended(0));
        Sleep(300);
        // Fill the list again, then search anew: the search clears the list
        // it fills first.
        probe.Phase(kUnmeasured);
        Search(L"子", 0);
        ASSERT_EQ(ListViewCount(list), int(kRecords));
        SetTextOfControl(box, L"孔");
        probe.Phase(kNewSearch);
        PostClick(search);
        EXPECT_TRUE(ended(int(kRecords / 2)));
        Sleep(200);
        // Within 100 ms of what the machine itself costs an idle window
        // (a busy machine delays every answer a little, busy or not).
        const double allowed = 100.0 + probe.Longest(kIdle);
        for (int phase : {kSearch, kClear, kNewSearch}) {
            EXPECT_GT(probe.Answers(phase), 0) << "phase " << phase;
            EXPECT_LT(probe.Longest(phase), allowed) << "phase " << phase << ": the window did not answer in time";
        }
        std::printf("longest wait for WM_GETTEXT: idle %.1f ms, search %.1f ms, clear %.1f ms, new search %.1f ms\n",
                    probe.Longest(kIdle), probe.Longest(kSearch), probe.Longest(kClear), probe.Longest(kNewSearch));
    }
    EXPECT_EQ(ListViewCell(list, 0, 0), L"孔子");
    EXPECT_EQ(ListViewCell(list, int(kRecords / 2) - 1, 1), L"学而时习之，不亦说乎？");
}

TEST_F(VeltranoTest, EmptyingTheBoxDuringASearchKeepsItsQuery) {
    constexpr std::size_t kRecords = 400000;
    ASSERT_TRUE(WriteBytes(dir / L"Data.dbp", RepeatedDataFile({{L"孔子", L"仁"}, {L"老子", L"道"}}, kRecords)));
    Launch(/*withData=*/false);
    SetTextOfControl(box, L"孔");
    PostClick(search);
    // As soon as the search runs, the user empties the box.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(search); }, 10s));
    SetTextOfControl(box, L"");
    const bool emptiedWhileSearching = !IsWindowEnabled(search);
    Settle();
    ASSERT_TRUE(emptiedWhileSearching) << "the search ended before the box was emptied";
    EXPECT_EQ(ListViewCount(list), int(kRecords / 2));
    EXPECT_EQ(ListViewCell(list, int(kRecords / 2) - 1, 0), L"孔子");
}

TEST_F(VeltranoTest, ThePointerOnACutOffCellShowsItsWholeTextInATip) {
    const std::wstring longText = L"天下皆知美之为美，斯恶已；皆知善之为善，斯不善已。故有无相生，难易相成。";
    ASSERT_TRUE(WriteBytes(dir / L"Data.dbp", DataFile({{L"老子", longText}, {L"孔子", L"仁"}})));
    Launch(/*withData=*/false);
    Search(L"子", 0);
    ASSERT_EQ(ListViewCount(list), 2);
    SetForegroundWindow(window);

    auto tipOver = [&](int row, int column) {
        const RECT cell = ListViewCellRect(list, row, column);
        POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(list, &at);
        SetCursorPos(at.x - 3, at.y);
        Sleep(50);
        SetCursorPos(at.x, at.y);
        std::wstring shown;
        WaitUntil(
            [&] {
                for (HWND w : VisibleWindowsOf(app.pid()))
                    if (ClassOf(w) == L"tooltips_class32") shown = TextOfControl(w);
                return !shown.empty();
            },
            3s);
        return shown;
    };
    EXPECT_EQ(tipOver(0, 1), longText);
    EXPECT_EQ(tipOver(1, 1), L"") << "a cell that shows its whole text has no tip";
    SetCursorPos(0, 0);
}

}  // namespace
