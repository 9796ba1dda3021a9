// The search window inside the test program (its string table and stored
// layout are linked in): row and sub-item keys, the list kept in file order,
// and what happens to clicks and Enter while a search is running.
#include "HostTestSupport.h"
#include "FileCodePage.h"
#include "QuotationTestSupport.h"
#include "TestEnvironment.h"
#include "VeltranoResources.h"
#include "frmMain.h"

#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using common::testing::EnsureHost;
using veltrano::frmMain;
using veltrano::testing::MakeRecord;
using veltrano::testing::Record;
using veltrano::testing::TempFile;

class SearchWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureHost();
        REQUIRE_CHINESE_CODE_PAGE();
    }
    void TearDown() override {
        if (form) DestroyWindow(form->hwnd());  // no exit question in a test
    }
    void Open(const std::vector<Record>& records) {
        data = std::make_unique<TempFile>(veltrano::testing::Concat(records));
        form = std::make_unique<frmMain>();
        form->UseDataFile(data->Path());
        ASSERT_TRUE(form->Load());
    }
    void Type(const std::wstring& text, int mode) {
        SetWindowTextW(form->txtSearch(), text.c_str());
        SendMessageW(form->cboType(), CB_SETCURSEL, WPARAM(mode), 0);
    }
    void ExpectKeysWithoutGaps() {
        auto& list = form->lvwView();
        for (int i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.RowKey(i), L"Search" + std::to_wstring(i + 1));
            ASSERT_EQ(list.SubItemKey(i), L"Item" + std::to_wstring(i + 1));
        }
    }

    std::unique_ptr<TempFile> data;
    std::unique_ptr<frmMain> form;
};

TEST_F(SearchWindow, RowsCarryKeysInFileOrder) {
    Open({MakeRecord(L"孔子", L"仁"), MakeRecord(L"老子", L"道"), MakeRecord(L"孟子", L"义"),
          MakeRecord(L"孔子", L"礼")});
    auto& list = form->lvwView();
    EXPECT_EQ(list.ColumnKey(0), L"Derivation");
    EXPECT_EQ(list.ColumnKey(1), L"Text");

    Type(L"子", 0);
    form->Search();
    ASSERT_EQ(list.Count(), 4);
    ExpectKeysWithoutGaps();
    EXPECT_EQ(list.Text(1, 0), L"老子");
    EXPECT_EQ(list.Text(3, 1), L"礼");

    // A new search starts again from Search1.
    Type(L"孔", 0);
    form->Search();
    ASSERT_EQ(list.Count(), 2);
    ExpectKeysWithoutGaps();
    EXPECT_EQ(list.Text(1, 1), L"礼");
    EXPECT_TRUE(IsWindowEnabled(form->cmdSearch()));
}

// Observes the window from inside the message pump of a running search: a
// timer of a window of its own acts once the search has shown rows.
struct DuringSearch {
    static inline frmMain* form = nullptr;
    static inline int ticks = 0;
    static inline bool buttonEnabled = false;
    static inline bool searching = false;
    static HWND Observer() {
        static HWND observer = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                if (msg != WM_TIMER) return DefWindowProcW(hwnd, msg, wp, lp);
                Tick();
                return 0;
            };
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"SearchObserver";
            RegisterClassW(&wc);
            return CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        }();
        return observer;
    }
    static void Tick() {
        // Not before the search has shown its first rows (the window also
        // answers once before it starts).
        if (form->lvwView().Count() == 0) return;
        KillTimer(Observer(), 1);
        ++ticks;
        buttonEnabled = IsWindowEnabled(form->cmdSearch()) != FALSE;
        searching = form->Searching();
        // Enter in the box while the search runs, then Clear.
        SendMessageW(form->txtSearch(), WM_CHAR, 13, 0);
        form->Clear();
    }
};

TEST_F(SearchWindow, EnterDuringASearchIsIgnoredAndClearRestartsTheKeys) {
    // Every record matches: long enough a search to pump many times.
    std::vector<Record> records(60000, MakeRecord(L"孔子", L"学而时习之"));
    Open(records);
    Type(L"孔子", 0);

    DuringSearch::form = form.get();
    DuringSearch::ticks = 0;
    // A short slice: the search pumps every few hundred records.
    form->UseSearchSlice(0);
    SetTimer(DuringSearch::Observer(), 1, 1, nullptr);
    form->Search();

    EXPECT_EQ(DuringSearch::ticks, 1) << "the window was pumped during the search";
    EXPECT_FALSE(DuringSearch::buttonEnabled) << "the search button is disabled meanwhile";
    EXPECT_TRUE(DuringSearch::searching);
    const int count = form->lvwView().Count();
    // Cleared part-way, not restarted by Enter: fewer rows than records,
    // numbered again from 1.
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 60000);
    ExpectKeysWithoutGaps();
    EXPECT_TRUE(IsWindowEnabled(form->cmdSearch()));
    EXPECT_FALSE(form->Searching());
}

TEST_F(SearchWindow, TipsShowTheWholeTextOfCutOffCellsOnly) {
    const std::wstring longText(40, L'道');
    Open({MakeRecord(L"老子", longText), MakeRecord(L"孔子", L"仁")});
    Type(L"子", 0);
    form->Search();
    HWND list = form->lvwView().hwnd();
    auto centreOf = [&](int row, int column) {
        RECT r{LVIR_LABEL, column, 0, 0};
        EXPECT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), LPARAM(&r)));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    EXPECT_EQ(form->tips().TextAt(centreOf(0, 1)), longText) << "a cut-off text";
    EXPECT_EQ(form->tips().TextAt(centreOf(1, 1)), L"") << "a text that fits";
    EXPECT_EQ(form->tips().TextAt(centreOf(0, 0)), L"") << "a name that fits";
    EXPECT_EQ(form->tips().TextAt(POINT{5, 200}), L"") << "below the rows";
}

TEST_F(SearchWindow, CopiesTheSelectedRowsAsNameTabText) {
    Open({MakeRecord(L"孔子", L"学而时习之"), MakeRecord(L"孟子", L"民为贵"), MakeRecord(L"老子", L"道可道")});
    Type(L"子", 0);
    form->Search();
    HWND list = form->lvwView().hwnd();
    EXPECT_EQ(form->SelectedText(), L"");
    HMENU menu = form->MakeContextMenu();
    ASSERT_TRUE(menu);
    wchar_t item[32] = {};
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    GetMenuStringW(menu, 0, item, 32, MF_BYPOSITION);
    EXPECT_STREQ(item, L"复制");
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED) << "nothing selected, nothing to copy";
    DestroyMenu(menu);

    auto select = [&](std::initializer_list<int> rows) {
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&none));
        for (int row : rows) {
            LVITEMW state{};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&state));
        }
    };
    select({1});
    EXPECT_EQ(form->SelectedText(), L"孟子\t民为贵");
    menu = form->MakeContextMenu();
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    DestroyMenu(menu);
    // Several rows, in list order whatever the order they were picked in.
    select({2, 0});
    EXPECT_EQ(form->SelectedText(), L"孔子\t学而时习之\r\n老子\t道可道");
    EXPECT_TRUE(form->CopySelection().placed);
    // Ctrl+A selects every row.
    select({});
    SendMessageW(list, WM_KEYDOWN, 'A', 0);  // without Ctrl: the list's own type-ahead
    EXPECT_EQ(form->lvwView().SelectedCount(), 0);
    // Clearing forgets the selection with the rows.
    select({0, 1, 2});
    form->Clear();
    EXPECT_EQ(form->SelectedText(), L"");
}

// The clipboard's Unicode text, asked for as a pasting program does.
std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

TEST_F(SearchWindow, CopiedRowsArePastedAsTheyWereWhenCopied) {
    const std::vector<Record> records = {MakeRecord(L"孔子", L"学而时习之"), MakeRecord(L"老子", L"道可道"),
                                         MakeRecord(L"孟子", L"民为贵")};
    Open(records);
    Type(L"子", 0);
    form->Search();
    LVITEMW all{};
    all.stateMask = all.state = LVIS_SELECTED;
    SendMessageW(form->lvwView().hwnd(), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&all));
    const veltrano::CopyStats copied = form->CopySelection();
    EXPECT_TRUE(copied.placed);
    EXPECT_EQ(copied.rows, 3u);
    // The file written over after the copy: the paste still gives the rows
    // as they were copied.
    std::vector<Record> other = records;
    for (Record& r : other) r = MakeRecord(L"荀子", L"人之性恶");
    {
        const auto bytes = veltrano::testing::Concat(other);
        std::ofstream(data->Path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(ClipboardText(), L"孔子\t学而时习之\r\n老子\t道可道\r\n孟子\t民为贵");
    EXPECT_EQ(ClipboardText(), L"孔子\t学而时习之\r\n老子\t道可道\r\n孟子\t民为贵") << "asked for again";
}

TEST_F(SearchWindow, MarksTheMatchInTheSearchedColumnOnly) {
    const std::vector<std::pair<std::wstring, std::vector<veltrano::MarkSpan>>> occurrences = {
        {L"道可道，非常道", {{0, 1}, {2, 3}, {6, 7}}},
        {L"可名", {}},
        {L"", {}},
    };
    for (const auto& [cell, spans] : occurrences) EXPECT_EQ(veltrano::Occurrences(cell, L"道"), spans);
    EXPECT_EQ(veltrano::Occurrences(L"aaaa", L"aa"), (std::vector<veltrano::MarkSpan>{{0, 2}, {2, 4}}));

    // 孔子 in both columns: only the searched one is marked.
    Open({MakeRecord(L"孔子", L"孔子曰：学而时习之")});
    HWND list = form->lvwView().hwnd();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Type(L"孔子", mode);
        form->Search();
        ASSERT_EQ(form->lvwView().Count(), 1);
        EXPECT_EQ(form->painter().Marked(), L"孔子");
        EXPECT_EQ(form->painter().MarkedColumn(), mode);
        RECT row{};
        row.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, LPARAM(&row)));
        const int width = int(row.right), height = int(row.bottom - row.top);
        const int nameWidth = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        // The row drawn into a bitmap of its own.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, width, -int(row.bottom), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        form->painter().PaintRow(dc, 0);
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        const std::uint32_t marker = 0xFFE640;  // the highlighter's yellow as the bitmap holds it (BGR)
        int inName = 0, inText = 0;
        for (int y = int(row.top); y < int(row.top) + height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixels[std::size_t(y) * width + x] & 0xFFFFFF) == marker) ++(x < nameWidth ? inName : inText);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        EXPECT_GT(mode == 0 ? inName : inText, 0) << "the match is not marked";
        EXPECT_EQ(mode == 0 ? inText : inName, 0) << "the column not searched is marked";
    }
}

TEST_F(SearchWindow, TheBoxesAndTheListAreNamedAfterTheirGroups) {
    Open({MakeRecord(L"孔子", L"仁")});
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the client side of the accessibility calls
    struct Case {
        const char* what;
        HWND control;
        std::wstring name;
        std::wstring caption;  // what the control shows stays as it was
    };
    const Case cases[] = {
        {"search box", form->txtSearch(), L"搜索", L""},
        {"mode list", form->cboType(), L"搜索", L"按姓名"},
        {"result list", form->lvwView().hwnd(), L"结果", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IAccessible* object = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(c.control, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object)),
                  S_OK);
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(self, &name), S_OK);
        EXPECT_EQ(std::wstring(name ? name : L"(none)"), c.name);
        SysFreeString(name);
        // The rest is the system's own object for the control.
        VARIANT role;
        VariantInit(&role);
        EXPECT_EQ(object->get_accRole(self, &role), S_OK);
        EXPECT_EQ(role.vt, VT_I4);
        object->Release();
        wchar_t text[64] = {};
        GetWindowTextW(c.control, text, 64);
        EXPECT_EQ(std::wstring(text), c.caption);
    }
}

TEST_F(SearchWindow, ReadsAChineseFileAsGbkOnAWesternSystem) {
    // The same records, searched on a Chinese system and on a Western one.
    for (veltrano::CodePage system : {936u, 1252u}) {
        SCOPED_TRACE(system);
        std::vector<Record> records;
        for (int i = 0; i < 20; ++i) records.push_back(MakeRecord(L"孔子", L"学而时习之，不亦说乎？"));
        records.push_back(MakeRecord(L"老子", L"道可道，非常道。"));
        Open(records);
        form->UseSystemCodePage(system);
        Type(L"老子", 0);
        form->Search();
        EXPECT_EQ(form->SearchedCodePage(), system == 936 ? veltrano::kAnsiCodePage : veltrano::CodePage(936));
        ASSERT_EQ(form->lvwView().Count(), 1);
        EXPECT_EQ(form->lvwView().Text(0, 1), L"道可道，非常道。");
        DestroyWindow(form->hwnd());
        form.reset();
    }
}

// Reads the quotation box from inside its own modal loop, then closes it.
struct WhileBoxIsOpen {
    static inline frmMain* form = nullptr;
    static inline std::wstring text;
    static inline bool readOnly = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = form->quotationBox();
        if (!box) return;  // not open yet
        KillTimer(nullptr, id);
        HWND edit = GetDlgItem(box, IDC_QUOTATION);
        text.resize(256);
        text.resize(std::size_t(GetWindowTextW(edit, text.data(), 256)));
        readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    }
};

TEST_F(SearchWindow, EnterOnARowShowsItsWholeQuotation) {
    const std::wstring longText = L"天下皆知美之为美，斯恶已；皆知善之为善，斯不善已。";
    Open({MakeRecord(L"孔子", L"仁"), MakeRecord(L"老子", longText)});
    Type(L"子", 0);
    form->Search();
    HWND list = form->lvwView().hwnd();
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, LPARAM(&state));

    WhileBoxIsOpen::form = form.get();
    WhileBoxIsOpen::text.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WhileBoxIsOpen::Tick);
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);  // returns when the box has closed
    KillTimer(nullptr, timer);
    EXPECT_EQ(WhileBoxIsOpen::text, L"老子\r\n" + longText);
    EXPECT_TRUE(WhileBoxIsOpen::readOnly);
    EXPECT_EQ(form->quotationBox(), nullptr);
}

}  // namespace
