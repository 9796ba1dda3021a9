/*
 * Works the standard controls of a window by messages, from outside the process that owns it.
 * Texts, combo boxes and posted clicks need no more than that. Requests to a list view pass
 * through a RemoteBuffer: the structure is copied in, the message gets its address there, and an
 * answer is copied back. SendMessageW returns only when the control has handled the message, so a
 * buffer can be freed right after the call.
 */
#include "Controls.h"

#include <commctrl.h>

namespace tests {

namespace {

// Memory inside another process for the duration of one query.
class RemoteBuffer {
public:
    // Either step can fail and leave address_ null, so the object must be tested before at() is
    // used.
    RemoteBuffer(HWND owner, std::size_t bytes) : size_(bytes) {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) address_ = VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBuffer() {
        // The memory goes first because freeing it needs the process handle; MEM_RELEASE takes a
        // size of 0 and frees the whole block.
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    explicit operator bool() const { return address_ != nullptr; }
    char* at(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(std::size_t offset, const void* data, std::size_t bytes) const {
        SIZE_T done = 0;
        return offset + bytes <= size_ && WriteProcessMemory(process_, at(offset), data, bytes, &done) && done == bytes;
    }
    bool Read(std::size_t offset, void* data, std::size_t bytes) const {
        SIZE_T done = 0;
        return offset + bytes <= size_ && ReadProcessMemory(process_, at(offset), data, bytes, &done) && done == bytes;
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    std::size_t size_;
};

constexpr int kTextChars = 1024;

// The buffer holds the LVITEMW at offset 0 and the text right behind it, so it must have room for
// both. pszText is an address in the other process and means nothing in this one.
std::wstring ItemText(HWND listView, const RemoteBuffer& remote, int row, int column, LPARAM* param) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | (param ? LVIF_PARAM : 0);
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof(LVITEMW)));
    item.cchTextMax = kTextChars;
    if (!remote.Write(0, &item, sizeof item)) return L"";
    SendMessageW(listView, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.at(0)));
    wchar_t text[kTextChars] = {};
    // One character less than the array holds is read, so text[1023] stays zero and the string
    // ends even if the cell fills the buffer.
    remote.Read(sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t));
    if (param) {
        LVITEMW back{};
        remote.Read(0, &back, sizeof back);
        *param = back.lParam;
    }
    return text;
}

}  // namespace

HWND Child(HWND parent, int id) { return GetDlgItem(parent, id); }

std::wstring TextOfControl(HWND hwnd) {
    wchar_t text[2048] = {};
    SendMessageW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text));
    return text;
}

void SetTextOfControl(HWND hwnd, const std::wstring& text) {
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<std::wstring> ComboEntries(HWND combo) {
    std::vector<std::wstring> entries;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[512] = {};
        // Up to 511 characters and the terminating null fit. A longer entry is added as an empty
        // text, so positions still match the combo box's indexes.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) < 512)
            SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

int ComboSelection(HWND combo) { return int(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

int ListViewCount(HWND listView) { return int(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<std::wstring> ListViewHeaders(HWND listView) {
    std::vector<std::wstring> headers;
    RemoteBuffer remote(listView, sizeof(LVCOLUMNW) + kTextChars * sizeof(wchar_t));
    if (!remote) return headers;
    for (int i = 0;; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof(LVCOLUMNW)));
        column.cchTextMax = kTextChars;
        remote.Write(0, &column, sizeof column);
        // Empties the text left by the previous column, so that it cannot be taken for this one's.
        const wchar_t none[1] = {0};
        remote.Write(sizeof(LVCOLUMNW), none, sizeof none);
        if (!SendMessageW(listView, LVM_GETCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(remote.at(0)))) break;
        wchar_t text[kTextChars] = {};
        remote.Read(sizeof(LVCOLUMNW), text, sizeof text - sizeof(wchar_t));
        headers.push_back(text);
    }
    return headers;
}

// Item data belongs to the row, so only column 0 asks for it. Without columns the rows have no
// texts and param stays 0.
std::vector<ListViewRow> ListViewRows(HWND listView) {
    std::vector<ListViewRow> rows;
    const int columns = int(ListViewHeaders(listView).size());
    RemoteBuffer remote(listView, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
    if (!remote) return rows;
    const int count = ListViewCount(listView);
    for (int r = 0; r < count; ++r) {
        ListViewRow row;
        for (int c = 0; c < columns; ++c)
            row.columns.push_back(ItemText(listView, remote, r, c, c == 0 ? &row.param : nullptr));
        rows.push_back(std::move(row));
    }
    return rows;
}

LRESULT SendDpiChanged(HWND window, int dpi, const RECT& suggested) {
    RemoteBuffer remote(window, sizeof(RECT));
    if (!remote || !remote.Write(0, &suggested, sizeof suggested)) return -1;
    // Both halves of wParam carry the DPI, one for x and one for y: 144 gives 0x00900090.
    return SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote.at(0)));
}

std::wstring ListViewCell(HWND listView, int row, int column) {
    RemoteBuffer remote(listView, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
    return remote ? ItemText(listView, remote, row, column, nullptr) : L"";
}

bool SelectListViewRow(HWND listView, int row) {
    RemoteBuffer remote(listView, sizeof(LVITEMW));
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!remote || !remote.Write(0, &item, sizeof item)) return false;
    return SendMessageW(listView, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(remote.at(0))) != 0;
}

RECT ListViewCellRect(HWND listView, int row, int column) {
    // LVM_GETSUBITEMRECT takes its question in the rectangle itself: left holds the part wanted,
    // top the column. For column 2 it goes in as {LVIR_LABEL, 2, 0, 0} and comes back as
    // coordinates.
    RECT r{LVIR_LABEL, column, 0, 0};
    RemoteBuffer remote(listView, sizeof r);
    if (!remote || !remote.Write(0, &r, sizeof r) ||
        !SendMessageW(listView, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(remote.at(0))) ||
        !remote.Read(0, &r, sizeof r))
        return RECT{};
    return r;
}

void PostClick(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void PostEnter(HWND hwnd) {
    // The low word is the repeat count, bits 16 to 23 the scan code: scan code 0x1C gives
    // 0x001C0001. Key up adds bits 30 and 31 (was down, is being released), giving 0xC01C0001.
    const LPARAM down = 1 | (LPARAM(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16);
    PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, down);
    PostMessageW(hwnd, WM_KEYUP, VK_RETURN, down | (LPARAM(3) << 30));
}

}  // namespace tests
