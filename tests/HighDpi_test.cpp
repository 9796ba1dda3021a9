// Both programs' windows and the gallery's two pages at the DPI of the
// screen they run on: 96 in the project's Wine prefix, 144 (150 %) and 192
// (200 %) in the copies scripts/with-dpi makes.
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
// a bitmap (the README's pictures in docs/ are these, as PNG).
#include "RepositoryFiles.h"
#include "StrendalFixture.h"
#include "Controls.h"
#include "VeltranoResources.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

using namespace tests;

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

// The part of `r` that the picture holds.
RECT WithinShot(const RECT& r, const Shot& shot) {
    RECT all{0, 0, shot.width, shot.height}, both{0, 0, 0, 0};
    IntersectRect(&both, &r, &all);
    return both;
}

// Ink clear of the area's edges: a row or column of background all round,
// so that no edge cuts it.
void ExpectClearOfEdges(const RECT& shown, const RECT& area) {
    EXPECT_GT(shown.left, area.left) << Show(shown) << " in " << Show(area);
    EXPECT_GT(shown.top, area.top) << Show(shown) << " in " << Show(area);
    EXPECT_LT(shown.right, area.right) << Show(shown) << " in " << Show(area);
    EXPECT_LT(shown.bottom, area.bottom) << Show(shown) << " in " << Show(area);
}

// A caption whole in `area` of the picture: its ink the size of `ink`, give
// or take `tolerance` pixels, and clear of the area's edges.
void ExpectCaptionWhole(const Shot& shot, const RECT& area, SIZE ink, Ink kind, int tolerance = 0) {
    const RECT shown = InkBox(shot.pixels, shot.width, WithinShot(area, shot), kind);
    EXPECT_NEAR(shown.right - shown.left, ink.cx, tolerance) << "caption ink " << Show(shown) << " in " << Show(area);
    EXPECT_NEAR(shown.bottom - shown.top, ink.cy, tolerance) << "caption ink " << Show(shown) << " in " << Show(area);
    ExpectClearOfEdges(shown, area);
}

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

// Sends WM_DPICHANGED for `dpi` with `suggested` as the new place, as the
// system does when the window moves to such a monitor: the window keeps the
// suggested top-left corner (its size is its layout's). Then it goes back to
// the screen's corner, where its picture is taken.
void ChangeDpi(HWND window, int dpi, const RECT& suggested) {
    SendDpiChanged(window, dpi, suggested);
    const RECT outer = ScreenRectOf(window);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    MoveToCorner(window);
}

// The pictures of a window before it moves to a monitor of the other DPI and
// after it has come back.
struct DpiRoundTrip {
    Shot before, after;
};

// Moves `window` from `dpi` to the other DPI, where `expectLaidOutAt` checks
// its layout, and back; `shoot` takes the pictures on either side.
DpiRoundTrip ChangeDpiAndBack(HWND window, int dpi, const RECT& suggestedThere, const RECT& suggestedBack,
                              Shot (*shoot)(HWND), const std::function<void(int)>& expectLaidOutAt) {
    DpiRoundTrip trip;
    trip.before = shoot(window);
    const int other = OtherDpi(dpi);
    ChangeDpi(window, other, suggestedThere);
    {
        SCOPED_TRACE("at " + std::to_string(other) + " DPI");
        expectLaidOutAt(other);
    }
    ChangeDpi(window, dpi, suggestedBack);
    trip.after = shoot(window);
    return trip;
}

// Whether the window came back from another DPI pixel for pixel as it was.
void ExpectSamePictureAfterTheTrip(const DpiRoundTrip& trip, int dpi) {
    EXPECT_EQ(trip.after.width, trip.before.width);
    EXPECT_EQ(trip.after.height, trip.before.height);
    EXPECT_TRUE(trip.after.pixels == trip.before.pixels) << "the window differs after going back to " << dpi << " DPI";
}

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
            ExpectCaptionWhole(shot, r, ink, Ink::Black);
        }
        ExpectStopSignFor(shot, ClientRectOfChild(w.window, w.cancel), dpi);
    }

    // The cancel button's stop sign is 38 pixels at 96 DPI and grows with the
    // DPI like the caption beside it: its red disc (the sign less its soft
    // rim) is at most that wide and high, and not much less.
    static void ExpectStopSignFor(const Shot& shot, const RECT& button, int dpi) {
        RECT red{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = button.top; y < button.bottom; ++y)
            for (int x = button.left; x < button.right; ++x) {
                const uint32_t p = shot.pixels[static_cast<size_t>(y) * shot.width + x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r <= g + 60 || r <= b + 60) continue;
                red = RECT{std::min<LONG>(red.left, x), std::min<LONG>(red.top, y), std::max<LONG>(red.right, x + 1),
                           std::max<LONG>(red.bottom, y + 1)};
            }
        const double size = 38.0 * dpi / 96;
        SCOPED_TRACE("stop sign " + Show(red) + " in the button " + Show(button));
        EXPECT_LE(red.right - red.left, std::ceil(size));
        EXPECT_LE(red.bottom - red.top, std::ceil(size));
        EXPECT_GE(red.right - red.left, 0.9 * size);
        EXPECT_GE(red.bottom - red.top, 0.9 * size);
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
    const DpiRoundTrip trip = ChangeDpiAndBack(w.window, dpi, RECT{20, 30, 20 + 900, 30 + 400}, RECT{0, 0, 100, 100},
                                               ShootClient, [&](int at) { ExpectLaidOutFor(w, at, nullptr); });
    ExpectSamePictureAfterTheTrip(trip, dpi);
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
    Process program;
    HWND window = nullptr;  // the program's main window, at the screen's corner

    void SetUp() override {
        window = StartWindow(program);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { program.Kill(); }

    HWND StartWindow(Process& p) {
        EXPECT_TRUE(CopyTo(BinFolder() + L"\\Veltrano.exe", dir / L"Veltrano.exe"));
        p = Start(dir / L"Veltrano.exe", L"", dir.path());
        if (!p) return nullptr;
        leftovers.Add(p.pid());
        HWND found = WaitForWindow(p.pid(), L"Veltrano", L"VeltranoMain", 15s);
        if (found) MoveToCorner(found);
        return found;
    }

    // `grown`: how much wider and taller than designed the client area is.
    // The search box, the frames and the list widen, the list grows in
    // height, the mode list keeps its distance to the right edge and the
    // buttons theirs to the right and bottom edges.
    void ExpectLaidOutFor(HWND window, int dpi, const char* shotName, SIZE grown = SIZE{0, 0}) {
        RECT client{};
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.right, TwipsToPixels(4680, dpi) + grown.cx);
        EXPECT_EQ(client.bottom, TwipsToPixels(3120, dpi) + grown.cy);
        const Shot shot = ShootClient(window);
        ASSERT_EQ(shot.pixels.size(), static_cast<size_t>(client.right) * client.bottom);
        if (shotName) KeepScreenshot(shot, shotName);
        HFONT font = MakeFont(L"宋体", 9, FW_NORMAL, GB2312_CHARSET, dpi);
        for (const VeltranoPart& part : kVeltranoParts) {
            SCOPED_TRACE(part.name);
            HWND child = GetDlgItem(window, part.id);
            ASSERT_NE(child, nullptr);
            RECT r = ClientRectOfChild(window, child);
            RECT expected = PixelsOf(part.twips, dpi);
            switch (part.id) {
                case IDC_FRAME_SEARCH:
                case IDC_SEARCH_TEXT: expected.right += grown.cx; break;
                case IDC_MODE: OffsetRect(&expected, grown.cx, 0); break;
                case IDC_FRAME_RESULTS:
                case IDC_RESULTS:
                    expected.right += grown.cx;
                    expected.bottom += grown.cy;
                    break;
                default: OffsetRect(&expected, grown.cx, grown.cy); break;
            }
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
            ExpectCaptionWhole(shot, area, ink, Ink::Dark, 1);
        }
        DeleteObject(font);
    }
};

TEST_F(VeltranoDpi, SearchWindowIsLaidOutForTheScreensDpiAndNoCaptionIsCut) {
    const int dpi = ScreenDpi();
    ASSERT_EQ(dpi, ExpectedDpi());
    ExpectLaidOutFor(window, dpi, "veltrano-search");
}

// The window started with the demo's quotations beside it, to search them.
class VeltranoDpiWithData : public VeltranoDpi {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyTo(tests::RepositoryPath("demo/Data.dbp").wstring(), dir / L"Data.dbp"));
        VeltranoDpi::SetUp();
    }
};

TEST_F(VeltranoDpiWithData, GrowsWithTheWindowAndShowsMatchesMaximized) {
    const int dpi = ScreenDpi();
    // No smaller than designed.
    const RECT designedOuter = ScreenRectOf(window);
    SetWindowPos(window, nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    {
        SCOPED_TRACE("made smaller");
        const RECT outer = ScreenRectOf(window);
        EXPECT_EQ(outer.right - outer.left, designedOuter.right - designedOuter.left);
        EXPECT_EQ(outer.bottom - outer.top, designedOuter.bottom - designedOuter.top);
        ExpectLaidOutFor(window, dpi, nullptr);
    }
    const SIZE grown{TwipsToPixels(3000, dpi), TwipsToPixels(1500, dpi)};
    SetWindowPos(window, nullptr, 0, 0, designedOuter.right - designedOuter.left + grown.cx,
                 designedOuter.bottom - designedOuter.top + grown.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MoveToCorner(window);
    {
        SCOPED_TRACE("grown");
        ExpectLaidOutFor(window, dpi, nullptr, grown);
        // The text column takes the room the list gained.
        HWND list = GetDlgItem(window, IDC_RESULTS);
        RECT listClient{};
        GetClientRect(list, &listClient);
        const int name = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        const int text = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
        EXPECT_EQ(name + text + GetSystemMetrics(SM_CXVSCROLL), listClient.right);
    }
    // A DPI change keeps the extra room, scaled.
    const int other = OtherDpi(dpi);
    RECT suggested{0, 0, 100, 100};
    SendDpiChanged(window, other, suggested);
    {
        SCOPED_TRACE("grown, at " + std::to_string(other) + " DPI");
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, TwipsToPixels(4680, other) + MulDiv(grown.cx, other, dpi));
        EXPECT_EQ(client.bottom, TwipsToPixels(3120, other) + MulDiv(grown.cy, other, dpi));
    }
    SendDpiChanged(window, dpi, suggested);
    MoveToCorner(window);
    {
        SCOPED_TRACE("grown, back at " + std::to_string(dpi) + " DPI");
        ExpectLaidOutFor(window, dpi, nullptr, grown);
    }

    // Maximized, after a search by text: the matches marked.
    HWND box = GetDlgItem(window, IDC_SEARCH_TEXT);
    SetTextOfControl(box, L"之");
    SendMessageW(GetDlgItem(window, IDC_MODE), CB_SETCURSEL, 1, 0);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(GetDlgItem(window, IDC_SEARCH), BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &ignored);
    ASSERT_GT(ListViewCount(GetDlgItem(window, IDC_RESULTS)), 20);
    ShowWindow(window, SW_MAXIMIZE);
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_GT(client.right, TwipsToPixels(4680, dpi) + grown.cx);
    for (const VeltranoPart& part : kVeltranoParts) {
        SCOPED_TRACE(part.name);
        const RECT r = ClientRectOfChild(window, GetDlgItem(window, part.id));
        EXPECT_TRUE(Inside(r, client)) << Show(r) << " outside the client area " << Show(client);
    }
    const Shot shot = ShootClient(window);
    KeepScreenshot(shot, "veltrano-maximized");
    // The highlighter's yellow shows in the text column.
    const auto marked = std::count(shot.pixels.begin(), shot.pixels.end(), 0xFFE640u);
    EXPECT_GT(marked, 100) << "no match marked on the screen";
}

TEST_F(VeltranoDpi, DpiChangedLaysTheWindowOutAgain) {
    const int dpi = ScreenDpi();
    const RECT suggested{40, 50, 40 + 700, 50 + 500};
    const DpiRoundTrip trip = ChangeDpiAndBack(window, dpi, suggested, suggested, ShootClient,
                                               [&](int at) { ExpectLaidOutFor(window, at, nullptr); });
    {
        SCOPED_TRACE("back at " + std::to_string(dpi) + " DPI");
        ExpectLaidOutFor(window, dpi, nullptr);
    }
    // Twice the DPI and back scales the list's columns without a remainder.
    if (dpi == 96) ExpectSamePictureAfterTheTrip(trip, dpi);
}

// --- Gallery -------------------------------------------------------------------------------

// The gallery's pages are larger than the test's screen at 150 % and 200 %.
// A screen copy only has what the screen shows, so a page is shot in tiles:
// the window is moved for each so that its tile lies on the screen.
std::vector<uint32_t> SettledPixels(HWND window, const RECT& screen) {
    const auto until = std::chrono::steady_clock::now() + 16s;
    for (;;) {
        std::vector<uint32_t> pixels = ScreenPixels(screen);
        Sleep(150);
        if ((Uncovered(window, screen) && ScreenPixels(screen) == pixels) || std::chrono::steady_clock::now() > until)
            return pixels;
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

Shot ShootWholeClient(HWND window) {
    Shot whole;
    RECT client{};
    GetClientRect(window, &client);
    whole.width = client.right;
    whole.height = client.bottom;
    whole.pixels.assign(static_cast<size_t>(whole.width) * whole.height, 0);
    constexpr int kAt = 8;  // where a tile's top-left corner goes on the screen
    const int tileWidth = GetSystemMetrics(SM_CXSCREEN) - 2 * kAt;
    const int tileHeight = GetSystemMetrics(SM_CYSCREEN) - 2 * kAt;
    for (int ty = 0; ty < whole.height; ty += tileHeight)
        for (int tx = 0; tx < whole.width; tx += tileWidth) {
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            const RECT outer = ScreenRectOf(window);
            SetWindowPos(window, HWND_TOP, outer.left + kAt - tx - origin.x, outer.top + kAt - ty - origin.y, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE);
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            const int w = std::min(tileWidth, whole.width - tx), h = std::min(tileHeight, whole.height - ty);
            const std::vector<uint32_t> tile = SettledPixels(window, RECT{kAt, kAt, kAt + w, kAt + h});
            for (int y = 0; y < h; ++y)
                std::copy_n(tile.begin() + static_cast<ptrdiff_t>(y) * w, w,
                            whole.pixels.begin() + static_cast<ptrdiff_t>(ty + y) * whole.width + tx);
        }
    whole.screen = RECT{0, 0, whole.width, whole.height};
    MoveToCorner(window);
    return whole;
}

std::vector<HWND> ChildrenOf(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

// The ink of a text in `font` at `dpi` (pixels), for a text the test only knows when it runs.
SIZE InkAt(const wchar_t* face, double points, int weight, const std::wstring& text, int dpi) {
    HFONT font = MakeFont(face, points, weight, DEFAULT_CHARSET, dpi);
    const SIZE ink = InkOfText(font, text, Ink::Black);
    DeleteObject(font);
    return ink;
}

struct GalleryPage {
    const char* name;
    const char* shotName;
    const wchar_t* arguments;
    const wchar_t* title;
    const wchar_t* className;
};

// Names the page in the test's output.
void PrintTo(const GalleryPage& page, std::ostream* out) { *out << page.name; }

const GalleryPage kGalleryPages[] = {
    {"ProgressBars", "gallery-progress-bar", L"", L"Progress bar gallery", L"ProgressBarGallery"},
    {"Buttons", "gallery-button", L"--page buttons", L"Push button gallery", L"ButtonGallery"},
};

class GalleryDpi : public ::testing::TestWithParam<GalleryPage> {
protected:
    Leftovers leftovers;
    Process program;
    HWND window = nullptr;  // the page, at the screen's corner

    void SetUp() override {
        window = StartPage(program);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { program.Kill(); }

    HWND StartPage(Process& p) {
        p = Start(BinFolder() + L"\\Gallery.exe", GetParam().arguments, BinFolder());
        if (!p) return nullptr;
        leftovers.Add(p.pid());
        HWND found = WaitForWindow(p.pid(), GetParam().title, GetParam().className, 15s);
        if (found) {
            MoveToCorner(found);
            Sleep(500);  // the button page puts its states on once it has shown
        }
        return found;
    }

    // Every child inside the client area and clear of the others, every
    // label's text whole in the dialog font at `dpi`, and the controls'
    // captions clear of their edges and focus rectangles. Returns the picture.
    Shot ExpectLaidOutFor(HWND window, int dpi, const char* shotName) {
        RECT client{};
        EXPECT_TRUE(GetClientRect(window, &client));
        const Shot shot = ShootWholeClient(window);
        EXPECT_EQ(shot.width, client.right);
        if (shotName) KeepScreenshot(shot, shotName);
        std::vector<std::pair<HWND, RECT>> controls;
        const std::vector<HWND> children = ChildrenOf(window);
        EXPECT_FALSE(children.empty());
        std::vector<RECT> rects;
        for (HWND child : children) rects.push_back(ClientRectOfChild(window, child));
        for (size_t i = 0; i < children.size(); ++i) {
            const RECT r = rects[i];
            EXPECT_TRUE(Inside(r, client)) << Show(r) << " outside the client area " << Show(client);
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(r, rects[j])) << Show(r) << " overlaps " << Show(rects[j]);
            const std::wstring cls = ClassOf(children[i]);
            if (_wcsicmp(cls.c_str(), L"Static") == 0) {
                const std::wstring text = TextOf(children[i]);
                if (text.empty()) continue;
                SCOPED_TRACE(std::string(text.begin(), text.end()));
                const SIZE ink = InkAt(L"MS Shell Dlg", 8, FW_NORMAL, text, dpi);
                const RECT shown = InkBox(shot.pixels, shot.width, WithinShot(r, shot), Ink::Black);
                EXPECT_EQ(shown.right - shown.left, ink.cx) << "label ink " << Show(shown) << " in " << Show(r);
                EXPECT_EQ(shown.bottom - shown.top, ink.cy) << "label ink " << Show(shown) << " in " << Show(r);
            } else if (_wcsicmp(cls.c_str(), TRACKBAR_CLASSW) != 0) {
                controls.emplace_back(children[i], r);
            }
        }
        if (GetParam().className == std::wstring(L"ProgressBarGallery"))
            ExpectBarCaptionsFit(shot, controls, dpi);
        else
            ExpectButtonCaptionsFit(shot, controls, dpi);
        return shot;
    }

    // Each bar's caption (black; its effects are white and grey) stands
    // clear of the bar's edges; the vertical bars show the value, 50.
    void ExpectBarCaptionsFit(const Shot& shot, const std::vector<std::pair<HWND, RECT>>& bars, int dpi) {
        EXPECT_EQ(bars.size(), 40u);
        const SIZE fifty = InkAt(L"Tahoma", 8, FW_BOLD, L"50", dpi);
        for (const auto& [bar, r] : bars) {
            SCOPED_TRACE("bar at " + Show(r));
            const RECT shown = InkBox(shot.pixels, shot.width, WithinShot(r, shot), Ink::Black);
            EXPECT_GT(shown.right, shown.left) << "no caption";
            ExpectClearOfEdges(shown, r);
            if (r.bottom - r.top > r.right - r.left) {
                EXPECT_EQ(shown.right - shown.left, fifty.cx);
                EXPECT_EQ(shown.bottom - shown.top, fifty.cy);
            }
        }
    }

    // The buttons stand in rows of looks 1 to 14 and columns of states. The
    // looks whose caption is plain black text inside a dotted focus
    // rectangle show it whole, inside the place of that rectangle, in the
    // states up, pointer over, focused and default.
    void ExpectButtonCaptionsFit(const Shot& shot, std::vector<std::pair<HWND, RECT>> buttons, int dpi) {
        ASSERT_EQ(buttons.size(), 14u * 7u);
        std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
            return a.second.top != b.second.top ? a.second.top < b.second.top : a.second.left < b.second.left;
        });
        const SIZE ink = InkAt(L"Tahoma", 8, FW_NORMAL, L"&Continue", dpi);
        struct Look {
            int look, focusInsetAt96;
        };
        const Look looks[] = {{2, 4}, {4, 4}, {7, 3}, {8, 3}, {9, 3}, {12, 3}};
        const int columns[] = {0, 1, 4, 5};
        for (const Look& look : looks)
            for (int column : columns) {
                const RECT r = buttons[static_cast<size_t>(look.look - 1) * 7 + column].second;
                SCOPED_TRACE("look " + std::to_string(look.look) + ", column " + std::to_string(column) + " at " +
                             Show(r));
                // Inside the dotted line, which lies `inset` pixels in.
                RECT inner = r;
                const int inset = static_cast<int>(std::nearbyint(look.focusInsetAt96 * dpi / 96.0)) + 1;
                InflateRect(&inner, -inset, -inset);
                ExpectCaptionWhole(shot, inner, ink, Ink::Black);
            }
    }
};

TEST_P(GalleryDpi, PageIsLaidOutForTheScreensDpiAndNoTextIsCut) {
    const int dpi = ScreenDpi();
    ASSERT_EQ(dpi, ExpectedDpi());
    ExpectLaidOutFor(window, dpi, GetParam().shotName);
}

// The page at another DPI is the same design scaled: its client area grows
// with the DPI, and the page comes back pixel for pixel.
TEST_P(GalleryDpi, DpiChangedLaysThePageOutAgain) {
    const int dpi = ScreenDpi();
    const RECT suggested{30, 40, 30 + 800, 40 + 600};
    Shot there;
    const DpiRoundTrip trip = ChangeDpiAndBack(window, dpi, suggested, suggested, ShootWholeClient,
                                               [&](int at) { there = ExpectLaidOutFor(window, at, nullptr); });
    // The design is in 96-DPI pixels, and one of the two DPIs is 96.
    const int other = OtherDpi(dpi);
    const Shot& small = dpi < other ? trip.before : there;
    const Shot& large = dpi < other ? there : trip.before;
    const int largeDpi = std::max(dpi, other);
    EXPECT_EQ(large.width, MulDiv(small.width, largeDpi, 96));
    EXPECT_EQ(large.height, MulDiv(small.height, largeDpi, 96));
    ExpectSamePictureAfterTheTrip(trip, dpi);
}

INSTANTIATE_TEST_SUITE_P(Pages, GalleryDpi, ::testing::ValuesIn(kGalleryPages),
                         [](const ::testing::TestParamInfo<GalleryPage>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
