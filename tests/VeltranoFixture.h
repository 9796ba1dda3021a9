// The fixture of the Veltrano end-to-end tests: the real program in a folder
// of its own with a Data.dbp written for each test, driven from outside
// through its controls, its list view read back row by row.
#pragma once
#include "Controls.h"
#include "Driver.h"
#include "TestEnvironment.h"
#include "VeltranoResources.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tests {

struct Quote {
    std::wstring name, text;
};

inline const Quote kQuotes[] = {
    {L"孔子", L"学而时习之，不亦说乎？"},
    {L"司马迁", L"人固有一死，或重于泰山，或轻于鸿毛。"},
    {L"Laozi", L"The Tao that can be told is not the eternal Tao."},
    {L"laozi", L"the tao that can be told"},
    {L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"},
    {L"孔子", L"己所不欲，勿施于人。"},
};

inline std::string Ansi(const std::wstring& text) {
    std::string out(text.size() * 2, '\0');
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), int(out.size()), nullptr, nullptr);
    out.resize(std::size_t(n > 0 ? n : 0));
    return out;
}

// 142-byte records: name (15 bytes), its length in characters, text (119
// bytes), its length; space filler.
inline std::string Record(const Quote& q) {
    std::string record(142, ' ');
    const std::string name = Ansi(q.name), text = Ansi(q.text);
    record.replace(0, name.size(), name);
    record.replace(19, text.size(), text);
    const std::uint32_t nameLength = std::uint32_t(q.name.size());
    const std::uint32_t textLength = std::uint32_t(q.text.size());
    std::memcpy(&record[15], &nameLength, 4);
    std::memcpy(&record[138], &textLength, 4);
    return record;
}

inline std::string DataFile(const std::vector<Quote>& quotes) {
    std::string bytes;
    for (const Quote& q : quotes) bytes += Record(q);
    return bytes;
}

// `count` records taking turns through `quotes`.
inline std::string RepeatedDataFile(const std::vector<Quote>& quotes, std::size_t count) {
    std::vector<std::string> records;
    for (const Quote& q : quotes) records.push_back(Record(q));
    std::string bytes;
    bytes.reserve(count * 142);
    for (std::size_t i = 0; i < count; ++i) bytes += records[i % records.size()];
    return bytes;
}

// The clipboard's Unicode text (empty when there is none).
inline std::wstring ClipboardText() {
    std::wstring text;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

inline void PutOnClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

class VeltranoTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_CHINESE_CODE_PAGE();
        ASSERT_TRUE(CopyTo(BinFolder() + L"\\Veltrano.exe", dir / L"Veltrano.exe"));
    }
    void TearDown() override { app.Kill(); }

    void Launch(bool withData = true) {
        if (withData) {
            ASSERT_TRUE(
                WriteBytes(dir / L"Data.dbp", DataFile(std::vector<Quote>(std::begin(kQuotes), std::end(kQuotes)))));
        }
        app = Start(dir / L"Veltrano.exe", L"", dir.path());
        ASSERT_TRUE(app);
        window = WaitForWindow(app.pid(), L"Veltrano", L"VeltranoMain", 20s);
        ASSERT_TRUE(window);
        box = Child(window, IDC_SEARCH_TEXT);
        mode = Child(window, IDC_MODE);
        list = Child(window, IDC_RESULTS);
        search = Child(window, IDC_SEARCH);
        ASSERT_TRUE(box && mode && list && search);
    }

    // Types the text, picks the mode and starts the search with the button
    // (or Enter in the box); returns when the search has ended.
    void Search(const std::wstring& text, int modeIndex, bool withEnter = false) {
        SetTextOfControl(box, text);
        SendMessageW(mode, CB_SETCURSEL, WPARAM(modeIndex), 0);
        if (withEnter) {
            // The key goes through the program's own message loop; give it
            // time to reach the box before waiting for the search to end.
            PostEnter(box);
            Sleep(300);
        } else {
            // A sent click returns when the click handler, and so the
            // search, has finished.
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(search, BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &ignored);
        }
        Settle();
    }
    // Waits until the program has handled everything sent so far and no
    // search is running (a running search answers messages too, from its
    // pump, but keeps the search button disabled).
    void Settle() {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
        Sleep(100);
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(search) != FALSE; }, 20s));
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
    }
    // Waits for the data-file error box (message 104), checks its texts (the
    // message, then the file's full path on a line of its own), and answers
    // it; returns when the program has handled the answer.
    void ExpectDataFileErrorAndDismiss() {
        auto message = WaitForMessageBox(app.pid());
        ASSERT_TRUE(message);
        EXPECT_EQ(message->title, L"错误");
        EXPECT_EQ(message->text, L"词典文件错误!\r\n" + (dir / L"Data.dbp"));
        PressButton(message->hwnd, IDOK);
        ASSERT_TRUE(WaitForWindowGone(message->hwnd));
        Settle();
    }
    std::vector<std::vector<std::wstring>> Rows() {
        std::vector<std::vector<std::wstring>> rows;
        for (const ListViewRow& r : ListViewRows(list)) rows.push_back(r.columns);
        return rows;
    }

    TempFolder dir{L"veltrano"};
    Process app;
    HWND window = nullptr, box = nullptr, mode = nullptr, list = nullptr, search = nullptr;
};

}  // namespace tests
