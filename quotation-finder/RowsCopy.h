// Copying rows of the result list to the clipboard as Unicode text,
// "name<TAB>text" per row and CRLF between rows, however many rows are
// selected: the text is gathered and moved into one block in slices of time,
// and the window's messages are handled between them; the block is then
// offered on the clipboard and handed over when a program pastes
// (ClipboardOffer). So copying a million rows never leaves the window
// unanswered for longer than a slice.
#pragma once

#include "ClipboardOffer.h"
#include "Handles.h"
#include "KeyedListView.h"
#include "QuotationRecord.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrano {

struct CopyHooks {
    // Row `row` decoded, or nullptr when it cannot be read (the copy is
    // given up then: a partial copy would look whole).
    std::function<const Quotation*(int row)> row;
    // A slice has passed: handle the window's messages. False gives the copy
    // up (the rows changed meanwhile).
    std::function<bool()> pump;
};

struct CopyStats {
    std::size_t rows = 0;
    std::size_t characters = 0;  // of the text, without its final null
    std::uint64_t pumps = 0;
    bool placed = false;  // on the clipboard (offered)
};

// Text gathered in pieces, so that no piece has to be moved as it grows.
class PiecedText {
public:
    void Append(std::wstring_view text);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::vector<std::wstring>& Pieces() const { return pieces_; }
    std::wstring Joined() const;
    // The pieces, moved out: the text is empty afterwards.
    std::vector<std::wstring> TakePieces();

private:
    std::vector<std::wstring> pieces_;
    std::size_t size_ = 0;
};

// The rows selected in `list`, top to bottom; false when given up.
bool GatherSelectedRows(const KeyedListView& list, const CopyHooks& hooks, PiecedText& text, CopyStats& stats,
                        unsigned sliceMilliseconds = 15);

// `text` moved into a movable block of null-terminated UTF-16 text, piece by
// piece (each freed once copied), pumping (`pump`) between slices; empty
// when given up or when the memory cannot be had.
win::GlobalMemory MoveToGlobalMemory(PiecedText& text, const std::function<bool()>& pump, CopyStats& stats,
                                     unsigned sliceMilliseconds = 15);

// Puts a short text on the clipboard for `owner` as CF_UNICODETEXT at once.
bool PutOnClipboard(HWND owner, const std::wstring& text);

// Gathers, moves and offers: what Ctrl+C and the copy commands do.
CopyStats CopySelectedRows(ClipboardOffer& offer, const KeyedListView& list, const CopyHooks& hooks,
                           unsigned sliceMilliseconds = 15);

}  // namespace veltrano
