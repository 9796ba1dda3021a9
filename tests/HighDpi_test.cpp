// Both programs' windows at the DPI of the screen they run on: 96 in the
// project's Wine prefix, 144 (150 %) in the copy scripts/with-dpi makes.
// PROJECT_EXPECT_DPI names the DPI the run is meant for, so a prefix that did
// not take its DPI fails instead of testing 96 twice.
//
// Each window is laid out from its twips at that DPI, every control lies
// inside the client area, and no text is cut: the ink of each caption on the
// screen is exactly as wide and as high as the same text drawn here in the
// font the window is meant to use at that DPI (a cut or an unscaled font
// gives other extents). A WM_DPICHANGED lays the window out again for the
// new DPI, and back.
//
// With PROJECT_SCREENSHOT_DIR set, each window's picture is written there as
// a bitmap (scripts/dpi-screenshots turns them into the README's pictures).
#include "StrendalFixture.h"
#include "Controls.h"
#include "VeltranoResources.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace strendal_e2e;

namespace {

int ExpectedDpi() {
    const char* text = std::getenv("PROJECT_EXPECT_DPI");
    return text ? std::atoi(text) : 96;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// A rectangle of twips relative to the client area.
struct TwipsRect {
    int left, top, width, height;
};

RECT PixelsOf(const TwipsRect& t, int dpi) {
    const int x = TwipsToPixels(t.left, dpi), y = TwipsToPixels(t.top, dpi);
    return RECT{x, y, x + TwipsToPixels(t.width, dpi), y + TwipsToPixels(t.height, dpi)};
}

// A child's rectangle in its parent's client coordinates.
RECT ClientRectOfChild(HWND parent, HWND child) {
    RECT r = ScreenRectOf(child);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// What counts as a caption's ink: pure black (text drawn without smoothing),
// or dark in every channel (Chinese glyphs come with grey edges, and their
// dark core is the same on any light background).
enum class Ink { Black, Dark };

bool IsInk(uint32_t pixel, Ink ink) {
    if (ink == Ink::Black) return pixel == 0;
    return (pixel & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && ((pixel >> 16) & 0xFF) < 0x60;
}

// The bounding box of the ink; empty when there is none.
RECT InkBox(const std::vector<uint32_t>& pixels, int width, const RECT& within, Ink ink) {
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (IsInk(pixels[static_cast<size_t>(y) * width + x], ink)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    if (box.left > box.right) return RECT{0, 0, 0, 0};
    return box;
}

// A font as the programs make one: points at the given DPI, nearest pixel.
HFONT MakeFont(const wchar_t* face, double points, int weight, BYTE charset, int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::nearbyint(points * dpi / 72.0));
    lf.lfWeight = weight;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// Width and height of the ink of a text drawn in black on white in the font,
// with "&" marking the access key as the programs draw it.
SIZE InkOfText(HFONT font, const std::wstring& text, Ink kind) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
    const int width = extent.right + 8, height = extent.bottom + 8;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT at{4, 4, width, height};
    DrawTextW(dc, text.c_str(), -1, &at, DT_SINGLELINE);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(bitmap);
    DeleteDC(dc);
    const RECT box = InkBox(pixels, width, all, kind);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

// The client area of a window as it shows on the screen.
struct Shot {
    RECT screen{};
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Whether nothing of another window lies over the client area (a grid of points).
bool Uncovered(HWND window, const RECT& screen) {
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const POINT at{screen.left + (screen.right - screen.left - 1) * i / 8,
                           screen.top + (screen.bottom - screen.top - 1) * j / 8};
            HWND under = WindowFromPoint(at);
            if (!under || GetAncestor(under, GA_ROOT) != window) return false;
        }
    return true;
}

// The picture once the window is uncovered and two looks 150 ms apart agree
// (other tests' windows may still be closing, the window still repainting).
// A window that stays covered is moved on, corner by corner.
Shot ShootClient(HWND window) {
    Shot s;
    const auto until = std::chrono::steady_clock::now() + 16s;
    for (int attempt = 0;; ++attempt) {
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        s.screen = client;
        s.width = client.right - client.left;
        s.height = client.bottom - client.top;
        s.pixels = ScreenPixels(client);
        Sleep(150);
        if ((Uncovered(window, client) && ScreenPixels(client) == s.pixels) || std::chrono::steady_clock::now() > until)
            return s;
        UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        POINT to{0, 0};
        if (attempt > 0 && attempt % 10 == 0) {
            const RECT outer = ScreenRectOf(window);
            const int right = GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left);
            const int bottom = GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top);
            const POINT corners[] = {{right, 0}, {0, bottom}, {right / 2, bottom / 2}, {0, 0}};
            to = corners[(attempt / 10 - 1) % 4];
            flags &= ~SWP_NOMOVE;
        }
        SetWindowPos(window, HWND_TOP, to.x, to.y, 0, 0, flags);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

// Writes the picture as a 24-bit bitmap where PROJECT_SCREENSHOT_DIR says.
void KeepScreenshot(const Shot& s, const std::string& name) {
    const char* dir = std::getenv("PROJECT_SCREENSHOT_DIR");
    if (!dir || s.pixels.empty()) return;
    const int row = (s.width * 3 + 3) / 4 * 4;
    std::string bytes(54 + static_cast<size_t>(row) * s.height, '\0');
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(s.width));
    put32(22, static_cast<uint32_t>(s.height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint32_t p = s.pixels[static_cast<size_t>(s.height - 1 - y) * s.width + x];
            char* out = &bytes[54 + static_cast<size_t>(y) * row + x * 3];
            out[0] = static_cast<char>(p & 0xFF);
            out[1] = static_cast<char>((p >> 8) & 0xFF);
            out[2] = static_cast<char>((p >> 16) & 0xFF);
        }
    std::ofstream(std::string(dir) + "/" + name + "-" + std::to_string(ScreenDpi()) + ".bmp", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Moves a window to the screen's top-left corner and lets it repaint there.
void MoveToCorner(HWND window) {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(300);
}

// A message box moved out of the way, to the screen's bottom-right corner.
void MoveAside(HWND box) {
    const RECT r = ScreenRectOf(box);
    SetWindowPos(box, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left),
                 GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The DPI of the monitor a window is moved to: 200 % from 100 %, else 100 %
// (a 300 % window would not fit the test screen).
int OtherDpi(int dpi) { return dpi == 96 ? 192 : 96; }

TEST(HighDpiScreen, RunsAtTheDpiItWasStartedFor) {
    EXPECT_EQ(ScreenDpi(), ExpectedDpi()) << "the Wine prefix's LogPixels did not take";
}

// --- Strendal ------------------------------------------------------------------------------

struct StrendalPart {
    const char* name;
    HWND ProgressWindow::*hwnd;
    TwipsRect twips;
    std::wstring caption;  // as drawn: "&" marks the access key
    int weight;
    RECT textArea;  // where the caption's ink may lie (control coordinates, filled in)
};

class StrendalDpi : public StrendalTest {
protected:
    // The window with its error box moved aside: the label, the bar and the
    // button show their texts while the box waits.
    ProgressWindow StartAndWait(Process& p, std::optional<MessageBoxInfo>& box) {
        Install("[Setup]\r\nCount=1\r\nName1=Gone\r\nPath1=Gone.inf\r\nConditions1=gone.dll\r\n");
        p = Run();
        box = WaitForMessageBox(p.pid(), 15s);
        ProgressWindow w = WaitForProgressWindow(p.pid(), 5s);
        if (box) MoveAside(box->hwnd);
        if (w.window) MoveToCorner(w.window);
        return w;
    }

    // Layout and text checks of the window at `dpi`; `shotName` keeps the picture.
    void ExpectLaidOutFor(const ProgressWindow& w, int dpi, const char* shotName) {
        RECT client{};
        ASSERT_TRUE(GetClientRect(w.window, &client));
        EXPECT_EQ(client.right, TwipsToPixels(7455, dpi));
        EXPECT_EQ(client.bottom, TwipsToPixels(2295, dpi));
        StrendalPart parts[] = {
            {"lblMessage", &ProgressWindow::label, {720, 300, 6015, 375}, L"Preparing...", FW_NORMAL, {}},
            // The sequence has named the item it is at when the error box shows.
            {"pgbProcess", &ProgressWindow::bar, {720, 720, 6015, 375}, L"Installing Gone", FW_NORMAL, {}},
            {"cmdCancel", &ProgressWindow::cancel, {2760, 1200, 1935, 735}, L"&Cancel", FW_BOLD, {}},
        };
        const Shot shot = ShootClient(w.window);
        ASSERT_EQ(shot.pixels.size(), static_cast<size_t>(client.right) * client.bottom);
        if (shotName) KeepScreenshot(shot, shotName);
        for (const StrendalPart& part : parts) {
            SCOPED_TRACE(part.name);
            HWND child = w.*part.hwnd;
            ASSERT_NE(child, nullptr);
            const RECT r = ClientRectOfChild(w.window, child);
            const RECT expected = PixelsOf(part.twips, dpi);
            EXPECT_EQ(Show(r), Show(expected));
            EXPECT_TRUE(Inside(r, client)) << Show(r) << " outside the client area " << Show(client);

            HFONT font = MakeFont(L"Fixedsys", 12, part.weight, GB2312_CHARSET, dpi);
            const SIZE ink = InkOfText(font, part.caption, Ink::Black);
            DeleteObject(font);
            // Black is the captions' colour; the bar's shadow is white, the
            // frames and the picture are other colours.
            const RECT shown = InkBox(shot.pixels, shot.width, r, Ink::Black);
            EXPECT_EQ(shown.right - shown.left, ink.cx) << "caption ink " << Show(shown) << " in " << Show(r);
            EXPECT_EQ(shown.bottom - shown.top, ink.cy) << "caption ink " << Show(shown) << " in " << Show(r);
            // Not cut by an edge: a row or column of background all round.
            EXPECT_GT(shown.left, r.left);
            EXPECT_GT(shown.top, r.top);
            EXPECT_LT(shown.right, r.right);
            EXPECT_LT(shown.bottom, r.bottom);
        }
    }
};

TEST_F(StrendalDpi, ProgressWindowIsLaidOutForTheScreensDpiAndNoCaptionIsCut) {
    const int dpi = ScreenDpi();
    ASSERT_EQ(dpi, ExpectedDpi());
    Process p;
    std::optional<MessageBoxInfo> box;
    const ProgressWindow w = StartAndWait(p, box);
    ASSERT_NE(w.window, nullptr);
    ASSERT_TRUE(box.has_value());
    ExpectLaidOutFor(w, dpi, "strendal-progress");
    PressButton(box->hwnd, IDOK);
    ExpectEnd(p, ExitCode::ItemFailed);  // its INF file is missing
}

// Moving to a monitor of another DPI and back: the window is laid out for
// each in turn and comes back pixel for pixel as it was.
TEST_F(StrendalDpi, DpiChangedLaysTheWindowOutAgain) {
    const int dpi = ScreenDpi();
    Process p;
    std::optional<MessageBoxInfo> box;
    const ProgressWindow w = StartAndWait(p, box);
    ASSERT_NE(w.window, nullptr);
    ASSERT_TRUE(box.has_value());
    const Shot before = ShootClient(w.window);

    const int other = OtherDpi(dpi);
    RECT suggested{20, 30, 20 + 900, 30 + 400};
    SendDpiChanged(w.window, other, suggested);
    RECT outer = ScreenRectOf(w.window);
    EXPECT_EQ(outer.left, 20);
    EXPECT_EQ(outer.top, 30);
    MoveToCorner(w.window);
    {
        SCOPED_TRACE("at " + std::to_string(other) + " DPI");
        ExpectLaidOutFor(w, other, nullptr);
    }

    suggested = RECT{0, 0, 100, 100};
    SendDpiChanged(w.window, dpi, suggested);
    MoveToCorner(w.window);
    const Shot after = ShootClient(w.window);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_TRUE(after.pixels == before.pixels) << "the window differs after going back to " << dpi << " DPI";
    PressButton(box->hwnd, IDOK);
    ExpectEnd(p, ExitCode::ItemFailed);  // its INF file is missing
}

// --- Veltrano ------------------------------------------------------------------------------

struct VeltranoPart {
    const char* name;
    int id;
    TwipsRect twips;       // relative to the client area
    std::wstring caption;  // drawn in the window's font; empty: no caption to check
};

const VeltranoPart kVeltranoParts[] = {
    {"fmeFrame(0)", IDC_FRAME_SEARCH, {120, 120, 4455, 615}, L"搜索"},
    {"txtSearch", IDC_SEARCH_TEXT, {240, 360, 3105, 270}, L""},
    {"cboType", IDC_MODE, {3450, 360, 1005, 300}, L"按姓名"},
    {"fmeFrame(1)", IDC_FRAME_RESULTS, {120, 840, 4455, 1695}, L"结果"},
    {"lvwView", IDC_RESULTS, {240, 1080, 4215, 1335}, L""},
    {"cmdClear", IDC_CLEAR, {120, 2640, 1095, 375}, L"清空(&C)"},
    {"cmdSearch", IDC_SEARCH, {2160, 2640, 1095, 375}, L"查询(&F)"},
    {"cmdExit", IDC_EXIT, {3360, 2640, 1215, 375}, L"退出(&X)"},
};

class VeltranoDpi : public ::testing::Test {
protected:
    TempFolder dir{L"veltrano-dpi"};
    Leftovers leftovers;

    HWND StartWindow(Process& p) {
        EXPECT_TRUE(CopyTo(BinFolder() + L"\\Veltrano.exe", dir / L"Veltrano.exe"));
        p = Start(dir / L"Veltrano.exe", L"", dir.path());
        if (!p) return nullptr;
        leftovers.Add(p.pid());
        HWND window = WaitForWindow(p.pid(), L"Veltrano", L"VeltranoMain", 15s);
        if (window) MoveToCorner(window);
        return window;
    }

    void ExpectLaidOutFor(HWND window, int dpi, const char* shotName) {
        RECT client{};
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.right, TwipsToPixels(4680, dpi));
        EXPECT_EQ(client.bottom, TwipsToPixels(3120, dpi));
        const Shot shot = ShootClient(window);
        ASSERT_EQ(shot.pixels.size(), static_cast<size_t>(client.right) * client.bottom);
        if (shotName) KeepScreenshot(shot, shotName);
        HFONT font = MakeFont(L"宋体", 9, FW_NORMAL, GB2312_CHARSET, dpi);
        for (const VeltranoPart& part : kVeltranoParts) {
            SCOPED_TRACE(part.name);
            HWND child = GetDlgItem(window, part.id);
            ASSERT_NE(child, nullptr);
            RECT r = ClientRectOfChild(window, child);
            const RECT expected = PixelsOf(part.twips, dpi);
            // The mode list's window also holds its drop-down part.
            if (part.id == IDC_MODE) r.bottom = r.top + (expected.bottom - expected.top);
            EXPECT_EQ(Show(r), Show(expected));
            EXPECT_TRUE(Inside(r, client)) << Show(r) << " outside the client area " << Show(client);
            if (part.caption.empty()) continue;

            // Where the caption's ink may lie: inside the control's frame; for
            // the mode list, left of its drop-down button.
            RECT area = r;
            const int edge = std::max(2, TwipsToPixels(30, dpi));
            InflateRect(&area, -edge, -edge);
            if (part.id == IDC_MODE) area.right -= GetSystemMetrics(SM_CXVSCROLL);
            if (part.id == IDC_FRAME_SEARCH || part.id == IDC_FRAME_RESULTS) {
                area = r;  // the caption stands on the frame's top line
                area.left += edge;
                area.bottom = area.top + TwipsToPixels(240, dpi);
            }
            // The grey edges differ by a shade with the background: one
            // pixel either way is the same text.
            const SIZE ink = InkOfText(font, part.caption, Ink::Dark);
            const RECT shown = InkBox(shot.pixels, shot.width, area, Ink::Dark);
            EXPECT_NEAR(shown.right - shown.left, ink.cx, 1) << "caption ink " << Show(shown) << " in " << Show(area);
            EXPECT_NEAR(shown.bottom - shown.top, ink.cy, 1) << "caption ink " << Show(shown) << " in " << Show(area);
            EXPECT_GT(shown.left, area.left);
            EXPECT_GT(shown.top, area.top);
            EXPECT_LT(shown.right, area.right);
            EXPECT_LT(shown.bottom, area.bottom);
        }
        DeleteObject(font);
    }
};

TEST_F(VeltranoDpi, SearchWindowIsLaidOutForTheScreensDpiAndNoCaptionIsCut) {
    const int dpi = ScreenDpi();
    ASSERT_EQ(dpi, ExpectedDpi());
    Process p;
    HWND window = StartWindow(p);
    ASSERT_NE(window, nullptr);
    ExpectLaidOutFor(window, dpi, "veltrano-search");
    p.Kill();
}

TEST_F(VeltranoDpi, DpiChangedLaysTheWindowOutAgain) {
    const int dpi = ScreenDpi();
    Process p;
    HWND window = StartWindow(p);
    ASSERT_NE(window, nullptr);
    const Shot before = ShootClient(window);
    const int other = OtherDpi(dpi);
    RECT suggested{40, 50, 40 + 700, 50 + 500};
    SendDpiChanged(window, other, suggested);
    const RECT outer = ScreenRectOf(window);
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 50);
    MoveToCorner(window);
    {
        SCOPED_TRACE("at " + std::to_string(other) + " DPI");
        ExpectLaidOutFor(window, other, nullptr);
    }
    SendDpiChanged(window, dpi, suggested);
    MoveToCorner(window);
    {
        SCOPED_TRACE("back at " + std::to_string(dpi) + " DPI");
        ExpectLaidOutFor(window, dpi, nullptr);
    }
    // Twice the DPI and back scales the list's columns without a remainder.
    if (dpi == 96) {
        const Shot after = ShootClient(window);
        EXPECT_TRUE(after.pixels == before.pixels) << "the window differs after going back to " << dpi << " DPI";
    }
    p.Kill();
}

}  // namespace
