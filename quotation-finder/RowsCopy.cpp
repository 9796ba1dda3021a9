/*
 * Gathers the selected list rows into pieces of text, packs the pieces into one global memory
 * block and offers that block on the clipboard. CopySelectedRows runs these steps in order and
 * stops at the first that fails, while one CopyStats collects the counts along the way. Both long
 * loops watch a SliceTimer and call the pump hook when a slice is over; a false answer ends the
 * copy before anything is offered. PutOnClipboard stands apart and places a short text directly.
 */
#include "RowsCopy.h"

#include "Handles.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace veltrano {

namespace {

// A piece of text: large enough that pieces are few, small enough that
// allocating one never takes long.
constexpr std::size_t kPieceCharacters = std::size_t(1) << 16;
// Rows (or characters copied, in pieces) between two looks at the clock.
constexpr std::size_t kRowsPerLook = 256;

class SliceTimer {
public:
    explicit SliceTimer(unsigned milliseconds) {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        // Multiplying before dividing keeps the precision: 10,000,000 ticks a second and 15 ms
        // give 150,000 ticks.
        ticks_ = frequency.QuadPart * milliseconds / 1000;
        Restart();
    }
    bool Elapsed() const { return Now() - start_ >= ticks_; }
    void Restart() { start_ = Now(); }

private:
    static long long Now() {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    long long ticks_ = 0;
    long long start_ = 0;
};

}  // namespace

// Fills the last piece before starting another, so a row may be split between two. Into an empty
// text, 70,000 characters go as 65,536 and 4,464.
void PiecedText::Append(std::wstring_view text) {
    while (!text.empty()) {
        if (pieces_.empty() || pieces_.back().size() == kPieceCharacters) {
            pieces_.emplace_back();
            pieces_.back().reserve(kPieceCharacters);
        }
        std::wstring& piece = pieces_.back();
        const std::size_t n = std::min(text.size(), kPieceCharacters - piece.size());
        piece.append(text.substr(0, n));
        text.remove_prefix(n);
        size_ += n;
    }
}

std::vector<std::wstring> PiecedText::TakePieces() {
    size_ = 0;
    return std::exchange(pieces_, {});
}

std::wstring PiecedText::Joined() const {
    std::wstring all;
    all.reserve(size_);
    for (const std::wstring& piece : pieces_) all += piece;
    return all;
}

// `stats.rows` must start at 0, as it decides whether a line break goes before a row. A false
// return can leave some rows in `text`.
bool GatherSelectedRows(const KeyedListView& list, const CopyHooks& hooks, PiecedText& text, CopyStats& stats,
                        unsigned sliceMilliseconds) {
    HWND hwnd = list.hwnd();
    const int count = list.Count();
    if (!hwnd || count <= 0 || !hooks.row) return false;
    // All rows selected (Ctrl+A) need no walk through the selection.
    const int selected = int(SendMessageW(hwnd, LVM_GETSELECTEDCOUNT, 0, 0));
    const bool all = selected >= count;
    SliceTimer timer(sliceMilliseconds);
    int row = all ? 0 : int(SendMessageW(hwnd, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    std::size_t sinceLook = 0;
    while (row >= 0 && row < count) {
        // The row is copied before the hook is called again or messages are pumped, so the hook
        // may reuse one Quotation for every row.
        const Quotation* q = hooks.row(row);
        if (!q) return false;
        if (stats.rows > 0) text.Append(L"\r\n");
        text.Append(q->name);
        text.Append(L"\t");
        text.Append(q->text);
        ++stats.rows;
        // A list of 1,000 selected rows looks at the clock three times, after rows 256, 512 and
        // 768.
        if (++sinceLook == kRowsPerLook) {
            sinceLook = 0;
            if (timer.Elapsed()) {
                ++stats.pumps;
                if (hooks.pump && !hooks.pump()) return false;
                // Time spent pumping is not charged to the next slice.
                timer.Restart();
            }
        }
        if (all) {
            ++row;
        } else {
            const int next = int(SendMessageW(hwnd, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED));
            if (next <= row) break;  // the end (some lists start over from the top)
            row = next;
        }
    }
    stats.characters = text.size();
    return stats.rows > 0;
}

win::GlobalMemory MoveToGlobalMemory(PiecedText& text, const std::function<bool()>& pump, CopyStats& stats,
                                     unsigned sliceMilliseconds) {
    // Must come before TakePieces, which sets the size to 0. The extra character is the final
    // null: 3 characters need 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    std::vector<std::wstring> pieces = text.TakePieces();
    win::GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return {};
    auto* to = static_cast<wchar_t*>(GlobalLock(memory.Get()));
    if (!to) return {};
    SliceTimer timer(sliceMilliseconds);
    bool givenUp = false;
    for (std::wstring& piece : pieces) {
        std::memcpy(to, piece.data(), piece.size() * sizeof(wchar_t));
        to += piece.size();
        std::wstring().swap(piece);  // the text is never held twice whole
        if (timer.Elapsed()) {
            ++stats.pumps;
            if (pump && !pump()) {
                givenUp = true;
                break;
            }
            timer.Restart();
        }
    }
    *to = L'\0';
    // Reached after giving up too, so the lock is undone either way.
    GlobalUnlock(memory.Get());
    if (givenUp) return {};
    return memory;
}

// The block is allocated and filled before the clipboard is opened, so running out of memory
// leaves the old contents alone.
bool PutOnClipboard(HWND owner, const std::wstring& text) {
    win::GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
    auto* to = memory ? static_cast<wchar_t*>(GlobalLock(memory.Get())) : nullptr;
    if (!to) return false;
    // The count includes the null that c_str() ends with.
    std::memcpy(to, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory.Get());
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    // Once handed over, the memory belongs to the clipboard.
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory.Get()) != nullptr;
    CloseClipboard();
    // If the clipboard refused the block, `memory` keeps it.
    if (placed) memory.Release();
    return placed;
}

CopyStats CopySelectedRows(ClipboardOffer& offer, const KeyedListView& list, const CopyHooks& hooks,
                           unsigned sliceMilliseconds) {
    CopyStats stats;
    PiecedText text;
    if (!GatherSelectedRows(list, hooks, text, stats, sliceMilliseconds)) return stats;
    win::GlobalMemory memory = MoveToGlobalMemory(text, hooks.pump, stats, sliceMilliseconds);
    if (memory) stats.placed = offer.Offer(std::move(memory));
    return stats;
}

}  // namespace veltrano
