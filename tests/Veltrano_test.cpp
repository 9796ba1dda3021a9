// Veltrano.exe end to end, with the Chinese ANSI code page: the real program
// in a folder of its own with a Data.dbp written for each test, driven from
// outside through its controls, its list view read back row by row.
#include "Controls.h"
#include "Driver.h"
#include "VeltranoResources.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace driver;

namespace {

struct Quote {
    std::wstring name, text;
};

const Quote kQuotes[] = {
    {L"孔子", L"学而时习之，不亦说乎？"},
    {L"司马迁", L"人固有一死，或重于泰山，或轻于鸿毛。"},
    {L"Laozi", L"The Tao that can be told is not the eternal Tao."},
    {L"laozi", L"the tao that can be told"},
    {L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"},
    {L"孔子", L"己所不欲，勿施于人。"},
};

std::string Ansi(const std::wstring& text)
{
    std::string out(text.size() * 2, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(),
                                      int(out.size()), nullptr, nullptr);
    out.resize(std::size_t(n > 0 ? n : 0));
    return out;
}

// 142-byte records: name (15 bytes), its length in characters, text (119
// bytes), its length; space filler.
std::string DataFile(const std::vector<Quote>& quotes)
{
    std::string bytes;
    for (const Quote& q : quotes) {
        std::string record(142, ' ');
        const std::string name = Ansi(q.name), text = Ansi(q.text);
        record.replace(0, name.size(), name);
        record.replace(19, text.size(), text);
        const std::uint32_t nameLength = std::uint32_t(q.name.size());
        const std::uint32_t textLength = std::uint32_t(q.text.size());
        std::memcpy(&record[15], &nameLength, 4);
        std::memcpy(&record[138], &textLength, 4);
        bytes += record;
    }
    return bytes;
}

class VeltranoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 936u) << "run with LANG=zh_CN.UTF-8";
        ASSERT_TRUE(CopyTo(BinFolder() + L"\\Veltrano.exe", dir / L"Veltrano.exe"));
    }
    void TearDown() override { app.Kill(); }

    void Launch(bool withData = true)
    {
        if (withData) {
            ASSERT_TRUE(WriteBytes(dir / L"Data.dbp",
                                   DataFile(std::vector<Quote>(std::begin(kQuotes), std::end(kQuotes)))));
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
    void Search(const std::wstring& text, int modeIndex, bool withEnter = false)
    {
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
    void Settle()
    {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
        Sleep(100);
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(search) != FALSE; }, 20s));
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
    }
    std::vector<std::vector<std::wstring>> Rows()
    {
        std::vector<std::vector<std::wstring>> rows;
        for (const ListViewRow& r : ListViewRows(list))
            rows.push_back(r.columns);
        return rows;
    }

    TempFolder dir{L"veltrano"};
    Process app;
    HWND window = nullptr, box = nullptr, mode = nullptr, list = nullptr, search = nullptr;
};

using Table = std::vector<std::vector<std::wstring>>;

TEST_F(VeltranoTest, ShowsItsTextsFromTheStringTable)
{
    Launch();
    EXPECT_EQ(TextOfControl(Child(window, IDC_FRAME_SEARCH)), L"搜索");
    EXPECT_EQ(TextOfControl(Child(window, IDC_FRAME_RESULTS)), L"结果");
    EXPECT_EQ(TextOfControl(Child(window, IDC_CLEAR)), L"清空(&C)");
    EXPECT_EQ(TextOfControl(search), L"查询(&F)");
    EXPECT_EQ(TextOfControl(Child(window, IDC_EXIT)), L"退出(&X)");
    EXPECT_EQ(ListViewHeaders(list), (std::vector<std::wstring>{L"姓名", L"文本"}));
    EXPECT_EQ(ComboEntries(mode), (std::vector<std::wstring>{L"按姓名", L"按文字"}));
    EXPECT_EQ(ComboSelection(mode), 0);
    // A drop-down list: no edit field to type into.
    EXPECT_EQ(GetWindowLongW(mode, GWL_STYLE) & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST);
    EXPECT_EQ(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), 256);
    // Fixed border, no maximize box.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
}

TEST_F(VeltranoTest, SearchesByNameAndByTextWithBothColumns)
{
    Launch();
    Search(L"孔", 0);
    EXPECT_EQ(Rows(), (Table{{L"孔子", L"学而时习之，不亦说乎？"}, {L"孔子", L"己所不欲，勿施于人。"}}));

    Search(L"马", 0);  // the middle of a name
    EXPECT_EQ(Rows(), (Table{{L"司马迁", L"人固有一死，或重于泰山，或轻于鸿毛。"}}));

    Search(L"老", 1, /*withEnter=*/true);
    EXPECT_EQ(Rows(), (Table{{L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"}}));

    Search(L"老", 0);  // no name holds it
    EXPECT_TRUE(Rows().empty());

    // Every row's item data is its number, counted from 1, in file order.
    Search(L"，", 1);
    const auto rows = ListViewRows(list);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].param, LPARAM(i + 1));
    EXPECT_EQ(rows[2].columns[0], L"孟子");
    EXPECT_EQ(rows[3].columns[1], L"己所不欲，勿施于人。");
    EXPECT_TRUE(IsWindowEnabled(search));
}

TEST_F(VeltranoTest, MatchesCaseAndIgnoresOuterSpaces)
{
    Launch();
    Search(L"Tao", 1);
    EXPECT_EQ(Rows(), (Table{{L"Laozi", L"The Tao that can be told is not the eternal Tao."}}));
    Search(L"tao", 1);
    EXPECT_EQ(Rows(), (Table{{L"laozi", L"the tao that can be told"}}));
    Search(L"LAOZI", 0);
    EXPECT_TRUE(Rows().empty());

    Search(L"   孟子  ", 0, /*withEnter=*/true);
    EXPECT_EQ(Rows(), (Table{{L"孟子", L"老吾老，以及人之老；幼吾幼，以及人之幼。"}}));
    Search(L"  tao that ", 1);  // the inner space is searched for
    EXPECT_EQ(Rows().size(), 1u);
    Search(L"taothat", 1);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(VeltranoTest, EmptyTextShowsMessage103AndKeepsTheList)
{
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);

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

TEST_F(VeltranoTest, MissingDataFileShowsMessage104AndKeepsTheList)
{
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);
    ASSERT_TRUE(DeleteFileW((dir / L"Data.dbp").c_str()));

    SetTextOfControl(box, L"孟");
    PostClick(search);
    auto message = WaitForMessageBox(app.pid());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, L"错误");
    EXPECT_EQ(message->text, L"词典文件错误!");
    PressButton(message->hwnd, IDOK);
    ASSERT_TRUE(WaitForWindowGone(message->hwnd));
    Settle();
    EXPECT_EQ(ListViewCount(list), 2);
}

TEST_F(VeltranoTest, ClearEmptiesTheList)
{
    Launch();
    Search(L"子", 0);
    ASSERT_EQ(ListViewCount(list), 3);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Child(window, IDC_CLEAR), BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &ignored);
    EXPECT_EQ(ListViewCount(list), 0);
    EXPECT_EQ(TextOfControl(box), L"子");
}

TEST_F(VeltranoTest, AccessKeysPressTheButtons)
{
    Launch();
    // Alt+F searches, Alt+C clears, from the search box.
    SetTextOfControl(box, L"子");
    PostMessageW(box, WM_SYSCHAR, L'f', LPARAM(1) << 29);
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

TEST_F(VeltranoTest, ClosingAsksAndNoKeepsEverything)
{
    Launch();
    Search(L"孔", 0);
    ASSERT_EQ(ListViewCount(list), 2);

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
    EXPECT_EQ(app.WaitForExit(10s), std::optional<DWORD>(0));
}

TEST_F(VeltranoTest, EmptyDataFileListsNothingAndSaysNothing)
{
    ASSERT_TRUE(WriteBytes(dir / L"Data.dbp", ""));
    Launch(/*withData=*/false);
    Search(L"孔", 0);
    EXPECT_EQ(ListViewCount(list), 0);
    EXPECT_FALSE(WaitForMessageBox(app.pid(), 300ms));
}

}  // namespace
