// The search window inside the test program (its string table and stored
// layout are linked in): row and sub-item keys, the list kept in file order,
// and what happens to clicks and Enter while a search is running.
#include "HostTestSupport.h"
#include "QuotationTestSupport.h"
#include "TestEnvironment.h"
#include "VeltranoResources.h"
#include "frmMain.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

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
// message posted to a window of its own before the search is handled by the
// search's first pump.
struct DuringSearch {
    static inline frmMain* form = nullptr;
    static inline int ticks = 0;
    static inline bool buttonEnabled = false;
    static inline bool searching = false;
    static HWND Observer() {
        static HWND observer = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                if (msg != WM_APP) return DefWindowProcW(hwnd, msg, wp, lp);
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
    PostMessageW(DuringSearch::Observer(), WM_APP, 0, 0);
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
    EXPECT_EQ(form->TipTextAt(centreOf(0, 1)), longText) << "a cut-off text";
    EXPECT_EQ(form->TipTextAt(centreOf(1, 1)), L"") << "a text that fits";
    EXPECT_EQ(form->TipTextAt(centreOf(0, 0)), L"") << "a name that fits";
    EXPECT_EQ(form->TipTextAt(POINT{5, 200}), L"") << "below the rows";
}

TEST_F(SearchWindow, CopiesTheSelectedRowsAsNameTabText) {
    Open({MakeRecord(L"孔子", L"学而时习之"), MakeRecord(L"孟子", L"民为贵")});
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

    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, LPARAM(&state));
    EXPECT_EQ(form->SelectedText(), L"孟子\t民为贵");
    menu = form->MakeContextMenu();
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    DestroyMenu(menu);
    // Clearing forgets the selection with the rows.
    form->Clear();
    EXPECT_EQ(form->SelectedText(), L"");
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
