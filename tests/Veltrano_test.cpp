// Veltrano.exe end to end, with the Chinese ANSI code page: searching, the
// messages, the buttons, and reading and copying the hits.
#include "VeltranoFixture.h"

#include <cstdio>
#include <functional>

using namespace tests;

namespace {

using Table = std::vector<std::vector<std::wstring>>;

TEST_F(VeltranoTest, ShowsItsTextsFromTheStringTable) {
    Launch();
    EXPECT_EQ(TextOfControl(Child(window, IDC_FRAME_SEARCH)), L"搜索");
    EXPECT_EQ(TextOfControl(Child(window, IDC_FRAME_RESULTS)), L"结果");
    // The ampersands are part of the text read back; they mark the access keys C, F and X.
    EXPECT_EQ(TextOfControl(Child(window, IDC_CLEAR)), L"清空(&C)");
    EXPECT_EQ(TextOfControl(search), L"查询(&F)");
    EXPECT_EQ(TextOfControl(Child(window, IDC_EXIT)), L"退出(&X)");
    EXPECT_EQ(ListViewHeaders(list), (std::vector<std::wstring>{L"姓名", L"文本"}));
    // The order matters to all the tests: Search picks the mode by its index, 0 for the name and 1
    // for the text.
    EXPECT_EQ(ComboEntries(mode), (std::vector<std::wstring>{L"按姓名", L"按文字"}));
    EXPECT_EQ(ComboSelection(mode), 0);
    // A drop-down list: no edit field to type into.
    EXPECT_EQ(GetWindowLongW(mode, GWL_STYLE) & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST);
    EXPECT_EQ(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), 256);
    // A window that grows: a sizing border and a maximize box.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_THICKFRAME);
}

TEST_F(VeltranoTest, SearchesByNameAndByTextWithBothColumns) {
    Launch();
    Search(L"孔", 0);
    // Records 0 and 5 of kQuotes, in file order. Each later search must replace these rows, not
    // add to them.
    EXPECT_EQ(Rows(), (Table{{L"孔子", L"学而时习之，不亦说乎？"}, {L"孔子", L"己所不欲，勿施于人。"}}));

    Search(L"马", 0);  // the middle of a name
    EXPECT_EQ(Rows(), (Table{{L"司马迁", L"人固有一死，或重于泰山，或轻于鸿毛。"}}));

    Search(L"老", 1, /*withEnter=*/true);
    EXPECT_EQ(Rows(), (Table{{L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"}}));

    // The character occurs only in a quotation, so this would find a row if the mode were ignored.
    Search(L"老", 0);  // no name holds it
    EXPECT_TRUE(Rows().empty());

    // Rows in file order.
    Search(L"，", 1);
    // The full-width comma is in the texts of records 0, 1, 4 and 5; the two English quotations
    // have none. Rows 0 and 3 bear the same name, so the last one is told apart by its text.
    const auto rows = ListViewRows(list);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].columns[0], L"孔子");
    EXPECT_EQ(rows[1].columns[0], L"司马迁");
    EXPECT_EQ(rows[2].columns[0], L"孟子");
    EXPECT_EQ(rows[3].columns[1], L"己所不欲，勿施于人。");
    EXPECT_TRUE(IsWindowEnabled(search));
}

TEST_F(VeltranoTest, MatchesCaseAndIgnoresOuterSpaces) {
    Launch();
    // The word occurs twice in this quotation, yet the record is listed once.
    Search(L"Tao", 1);
    EXPECT_EQ(Rows(), (Table{{L"Laozi", L"The Tao that can be told is not the eternal Tao."}}));
    Search(L"tao", 1);
    EXPECT_EQ(Rows(), (Table{{L"laozi", L"the tao that can be told"}}));
    Search(L"LAOZI", 0);
    EXPECT_TRUE(Rows().empty());

    Search(L"   孟子  ", 0, /*withEnter=*/true);
    EXPECT_EQ(Rows(), (Table{{L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"}}));
    // Without its outer spaces this is "tao that", which only the lowercase record holds; the
    // other one writes Tao.
    Search(L"  tao that ", 1);  // the inner space is searched for
    EXPECT_EQ(Rows().size(), 1u);
    Search(L"taothat", 1);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(VeltranoTest, EmptyTextShowsMessage103AndKeepsTheList) {
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);

    // The key and the click are posted, not made through Search: a sent click would not return
    // while the message box is open, and the test could not answer it.
    for (bool withEnter : {true, false}) {
        SetTextOfControl(box, L"    ");
        if (withEnter)
            PostEnter(box);
        else
            PostClick(search);
        auto message = WaitForMessageBox(app.pid());
        ASSERT_TRUE(message);
        EXPECT_EQ(message->title, L"错误");
        EXPECT_EQ(message->text, L"请输入搜索内容!");
        EXPECT_EQ(message->buttons, (std::vector<int>{IDOK}));
        PressButton(message->hwnd, IDOK);
        ASSERT_TRUE(WaitForWindowGone(message->hwnd));
        Settle();
        EXPECT_EQ(ListViewCount(list), 2);
    }
}

TEST_F(VeltranoTest, MissingDataFileShowsMessage104AndKeepsTheList) {
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);
    // Deleting succeeds only if the program does not keep the file open in a way that forbids it,
    // so this also shows that a finished search leaves the file free.
    ASSERT_TRUE(DeleteFileW((dir / L"Data.dbp").c_str()));

    SetTextOfControl(box, L"孟");
    PostClick(search);
    ASSERT_NO_FATAL_FAILURE(ExpectDataFileErrorAndDismiss());
    // The new text would have matched one record, so two rows can only be the hits of the earlier
    // search.
    EXPECT_EQ(ListViewCount(list), 2);
}

TEST_F(VeltranoTest, ClearEmptiesTheList) {
    Launch();
    Search(L"子", 0);
    ASSERT_EQ(ListViewCount(list), 3);
    DWORD_PTR ignored = 0;
    // Sent, so the list can be checked as soon as the call returns; the timeout keeps a hanging
    // program from hanging the test.
    SendMessageTimeoutW(Child(window, IDC_CLEAR), BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &ignored);
    EXPECT_EQ(ListViewCount(list), 0);
    EXPECT_EQ(TextOfControl(box), L"子");
}

TEST_F(VeltranoTest, AccessKeysPressTheButtons) {
    Launch();
    // Alt+F searches, Alt+C clears, from the search box.
    SetTextOfControl(box, L"子");
    // Bit 29 of the last parameter says that Alt is held down. The message is posted so that it
    // passes through the program's message loop, where dialog keys are turned into button presses.
    PostMessageW(box, WM_SYSCHAR, L'f', LPARAM(1) << 29);
    // Sent messages are handled ahead of posted ones, so Settle alone could finish before the key
    // has started anything.
    Sleep(300);
    Settle();
    EXPECT_EQ(ListViewCount(list), 3);
    PostMessageW(box, WM_SYSCHAR, L'c', LPARAM(1) << 29);
    Sleep(300);
    Settle();
    EXPECT_EQ(ListViewCount(list), 0);
    // Alt+X asks the exit question.
    PostMessageW(box, WM_SYSCHAR, L'x', LPARAM(1) << 29);
    auto question = WaitForMessageBox(app.pid());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, L"真的要退出吗?");
    PressButton(question->hwnd, IDNO);
}

TEST_F(VeltranoTest, ClosingAsksAndNoKeepsEverything) {
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);

    // Both ways out must ask the same question, and after No the program, its hits and the search
    // text must be unchanged. The second round therefore starts from the same state as the first.
    for (HWND trigger : {window, Child(window, IDC_EXIT)}) {
        if (trigger == window)
            PostClose(window);  // the close box
        else
            PostClick(trigger);  // the Exit button
        auto question = WaitForMessageBox(app.pid());
        ASSERT_TRUE(question);
        EXPECT_EQ(question->title, L"提示");
        EXPECT_EQ(question->text, L"真的要退出吗?");
        EXPECT_EQ(question->buttons, (std::vector<int>{IDYES, IDNO}));
        // No is the default button: Enter would answer it.
        const LONG noStyle = GetWindowLongW(GetDlgItem(question->hwnd, IDNO), GWL_STYLE);
        // The button type is a value in the low bits, not a set of flags, so it is masked out and
        // compared whole.
        const LONG yesStyle = GetWindowLongW(GetDlgItem(question->hwnd, IDYES), GWL_STYLE);
        EXPECT_EQ(noStyle & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        EXPECT_EQ(yesStyle & BS_TYPEMASK, BS_PUSHBUTTON);
        PressButton(question->hwnd, IDNO);
        ASSERT_TRUE(WaitForWindowGone(question->hwnd));
        Settle();
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(ListViewCount(list), 2);
        EXPECT_EQ(TextOfControl(box), L"孔");
        EXPECT_TRUE(app.IsRunning());
    }

    PostClose(window);
    auto question = WaitForMessageBox(app.pid());
    ASSERT_TRUE(question);
    PressButton(question->hwnd, IDYES);
    // The comparison is with a filled optional, so a result without an exit code fails as well.
    EXPECT_EQ(app.WaitForExit(10s), std::optional<DWORD>(0));
}

TEST_F(VeltranoTest, DataFileThatCannotBeOpenedShowsMessage104AndKeepsTheList) {
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);

    struct Case {
        const char* what;
        std::function<HANDLE()> spoil;  // makes Data.dbp unopenable; a handle to hold meanwhile
    };
    const std::wstring data = dir / L"Data.dbp";
    // The order counts: the first case leaves the file intact once its handle is closed, while the
    // second replaces it with a folder for good. Share mode 0 in the first makes every other
    // attempt to open the file fail while the handle is held.
    const Case cases[] = {
        {"a file held open without sharing",
         [&] { return CreateFileW(data.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); }},
        {"a folder named Data.dbp",
         [&] {
             // CreateFileW does not open a folder unless asked to with a special flag, so the name
             // exists but cannot be read as a file. The invalid handle returned below means that
             // there is nothing to hold.
             DeleteFileW(data.c_str());
             CreateDirectoryW(data.c_str(), nullptr);
             return INVALID_HANDLE_VALUE;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE held = c.spoil();
        SetTextOfControl(box, L"孟");
        PostClick(search);
        ASSERT_NO_FATAL_FAILURE(ExpectDataFileErrorAndDismiss());
        EXPECT_EQ(ListViewCount(list), 2);
        // The old hits must still be readable while the file is not, not merely counted.
        EXPECT_EQ(ListViewCell(list, 1, 1), L"己所不欲，勿施于人。");
        // Held until the checks are done, and closed before the next case, which could not delete
        // the file otherwise.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
    RemoveDirectoryW(data.c_str());
}

TEST_F(VeltranoTest, DataFileChangedUnderItsHitsShowsMessage104AndClearsTheList) {
    // 3,000 hits: more than the window reads back at once, so a row far down
    // has to come from the file again.
    const std::vector<Quote> quotes(std::begin(kQuotes), std::end(kQuotes));
    // 6,000 records are 1,000 rounds of the six quotations, and three names in each round hold the
    // character: 3,000 hits.
    ASSERT_TRUE(WriteBytes(dir / L"Data.dbp", RepeatedDataFile(quotes, 6000)));
    Launch(/*withData=*/false);
    Search(L"子", 0);
    ASSERT_EQ(ListViewCount(list), 3000);
    // Hits repeat in threes, and 2999 % 3 is 2, so the last row shows the third hit of a round.
    EXPECT_EQ(ListViewCell(list, 2999, 1), L"己所不欲，勿施于人。");
    EXPECT_EQ(ListViewCell(list, 0, 1), L"学而时习之，不亦说乎？");

    // The same size, other records: written in place, as an editor would.
    std::vector<Quote> other(quotes.rbegin(), quotes.rend());
    // Both versions are 6,000 * 142 = 852,000 bytes, so the file's size cannot give the change
    // away.
    ASSERT_TRUE(WriteBytes(dir / L"Data.dbp", RepeatedDataFile(other, 6000)));
    // Asking for this row is what makes the program turn to the file and notice the change; the
    // error box below follows from it.
    EXPECT_EQ(ListViewCell(list, 1500, 0), L"") << "a row of the new content shown as a hit of the old";
    ASSERT_NO_FATAL_FAILURE(ExpectDataFileErrorAndDismiss());
    // Unlike a search that cannot open the file, this failure empties the list: its rows no longer
    // match what the file holds.
    EXPECT_EQ(ListViewCount(list), 0);
    EXPECT_FALSE(WaitForMessageBox(app.pid(), 300ms)) << "said once";

    // A new search reads the new content.
    Search(L"孔", 0);
    // Two names a round hold the character, so 2,000 hits. The order is reversed now, so the
    // second hit of each round, here row 1999, is the first quotation of kQuotes.
    EXPECT_EQ(ListViewCount(list), 2000);
    EXPECT_EQ(ListViewCell(list, 1999, 1), L"学而时习之，不亦说乎？");
}

// The box that a row opens: its window, and the text it shows.
struct QuotationBox {
    HWND hwnd = nullptr;
    HWND text = nullptr;
};

// Looks for a visible dialog of the process that has the quotation control, since message boxes
// share the dialog class. Both handles stay null if none appears within ten seconds, so callers
// check hwnd before using the text.
QuotationBox WaitForQuotationBox(DWORD pid) {
    QuotationBox found;
    WaitUntil(
        [&] {
            for (HWND w : VisibleWindowsOf(pid))
                if (ClassOf(w) == L"#32770" && GetDlgItem(w, IDC_QUOTATION)) {
                    found = {w, GetDlgItem(w, IDC_QUOTATION)};
                    return true;
                }
            return false;
        },
        10s);
    return found;
}

TEST_F(VeltranoTest, EnterOrADoubleClickShowsTheWholeQuotationReadOnly) {
    Launch();
    Search(L"，", 1);
    ASSERT_EQ(ListViewCount(list), 4);

    for (bool withEnter : {true, false}) {
        SCOPED_TRACE(withEnter ? "Enter" : "double click");
        // The four hits are records 0, 1, 4 and 5 of kQuotes, so row 1 is record 1 and row 2 is
        // record 4, the indexes used for the expected quotation below.
        const int row = withEnter ? 1 : 2;
        if (withEnter) {
            ASSERT_TRUE(SelectListViewRow(list, row));
            PostEnter(list);
        } else {
            const RECT cell = ListViewCellRect(list, row, 1);
            const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            // Windows reports a double click as down, up, double click, up; the four are queued in
            // that order. Their position is in the list's client coordinates, as the cell's
            // rectangle is.
            PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(list, WM_LBUTTONUP, 0, at);
            PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            PostMessageW(list, WM_LBUTTONUP, 0, at);
        }
        const QuotationBox shown = WaitForQuotationBox(app.pid());
        ASSERT_TRUE(shown.hwnd);
        const Quote& q = kQuotes[withEnter ? 1 : 4];
        EXPECT_EQ(TextOfControl(shown.text), q.name + L"\r\n" + q.text);
        EXPECT_EQ(TextOf(shown.hwnd), q.name) << "titled with the author";
        EXPECT_EQ(TextOfControl(GetDlgItem(shown.hwnd, IDC_BOX_COPY)), L"复制");
        EXPECT_EQ(TextOfControl(GetDlgItem(shown.hwnd, IDCANCEL)), L"关闭");
        EXPECT_TRUE(GetWindowLongW(shown.text, GWL_STYLE) & ES_READONLY);
        // It can be copied from: the text can be selected.
        SendMessageW(shown.text, EM_SETSEL, 0, -1);
        // Starting values that differ from the expected ones, so a message that fills in nothing
        // cannot pass.
        DWORD from = 1, to = 0;
        SendMessageW(shown.text, EM_GETSEL, WPARAM(&from), LPARAM(&to));
        EXPECT_EQ(from, 0u);
        // The 2 is the line break between name and text. For row 1 that makes 3 + 2 + 18 = 23
        // characters.
        EXPECT_EQ(to, DWORD(q.name.size() + 2 + q.text.size()));
        // Its copy button puts the quotation on the clipboard as a row is copied.
        PutOnClipboard(L"before");
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(GetDlgItem(shown.hwnd, IDC_BOX_COPY), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &ignored);
        // The copy has a tab where the box shows a line break, and the text put there before must
        // be gone.
        EXPECT_EQ(ClipboardText(), q.name + L"\t" + q.text);
        // Esc closes it; the list is as it was.
        PostMessageW(shown.hwnd, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitForWindowGone(shown.hwnd));
        Settle();
        EXPECT_EQ(ListViewCount(list), 4);
    }
}

TEST_F(VeltranoTest, CtrlCAndTheContextMenuCopyTheSelectedRows) {
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);
    ASSERT_TRUE(SelectListViewRow(list, 1));

    // Ctrl+C: the character the keyboard makes of it.
    PutOnClipboard(L"before");
    PostMessageW(list, WM_CHAR, 3, 1);
    Settle();
    EXPECT_EQ(ClipboardText(), L"孔子\t己所不欲，勿施于人。");

    // The context menu's only item, chosen with the keyboard.
    // Row 0 selected too (row 1 stays selected: several rows can be).
    PutOnClipboard(L"before");
    ASSERT_TRUE(SelectListViewRow(list, 0));
    const RECT cell = ListViewCellRect(list, 0, 0);
    // A point just inside the first cell; WM_CONTEXTMENU carries screen coordinates, hence the
    // conversion.
    POINT at{cell.left + 4, cell.top + 4};
    ClientToScreen(list, &at);
    PostMessageW(list, WM_CONTEXTMENU, WPARAM(list), MAKELPARAM(at.x, at.y));
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND w : VisibleWindowsOf(app.pid()))
                if (ClassOf(w) == L"#32768") menu = w;
            return menu != nullptr;
        },
        10s));
    // While a menu is open its own loop takes the thread's keyboard messages, so keys posted to
    // the list steer the menu: Down marks the item, Enter chooses it.
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }, 10s));
    Settle();
    // Row 0 was selected after row 1 but comes first: the copy follows the order of the list, not
    // of the selection.
    EXPECT_EQ(ClipboardText(), L"孔子\t学而时习之，不亦说乎？\r\n孔子\t己所不欲，勿施于人。");
}

TEST_F(VeltranoTest, CopiedRowsArePastedExactlyAlsoAfterTheWindowCloses) {
    Launch();
    Search(L"子", 0);
    ASSERT_EQ(ListViewCount(list), 3);
    for (int row = 0; row < 3; ++row) ASSERT_TRUE(SelectListViewRow(list, row));
    const std::wstring all =
        L"孔子\t学而时习之，不亦说乎？\r\n孟子\t老吾老，以及人之老；幼吾幼，以及人之幼。\r\n"
        L"孔子\t己所不欲，勿施于人。";
    // Pasted while the window is there (this process asks, the window hands
    // the text over), then copied again and not pasted before the window
    // closes: the text stays on the clipboard.
    PutOnClipboard(L"before");
    PostMessageW(list, WM_CHAR, 3, 1);
    Settle();
    EXPECT_EQ(ClipboardText(), all);
    // Overwritten again, so the final check cannot be met by the text of the first copy.
    PutOnClipboard(L"before");
    PostMessageW(list, WM_CHAR, 3, 1);
    Settle();
    PostClose(window);
    auto question = WaitForMessageBox(app.pid());
    ASSERT_TRUE(question);
    PressButton(question->hwnd, IDYES);
    // The process must be gone before the clipboard is read; from then on the program can no
    // longer supply the text on request.
    ASSERT_EQ(app.WaitForExit(10s), std::optional<DWORD>(0));
    EXPECT_EQ(ClipboardText(), all);
}

// A file of no bytes holds no records and is not an error, whereas a missing one brings up message
// 104.
TEST_F(VeltranoTest, EmptyDataFileListsNothingAndSaysNothing) {
    ASSERT_TRUE(WriteBytes(dir / L"Data.dbp", ""));
    Launch(/*withData=*/false);
    Search(L"孔", 0);
    EXPECT_EQ(ListViewCount(list), 0);
    EXPECT_FALSE(WaitForMessageBox(app.pid(), 300ms));
}

}  // namespace
