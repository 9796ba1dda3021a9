// The Windows half of the icon parser: icon and cursor picture objects.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdlib>
#include <vector>

#include "Graphics.h"
#include "Handles.h"
#include "PictureObjects.h"
#include "clsICOparser.h"

namespace imaging {
namespace {

// Width and height of a bitmap as GetDIBits reports them; false when it fails.
bool BitmapSize(HDC dc, HBITMAP bitmap, int32_t& width, int32_t& height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) == 0) return false;
    width = info.bmiHeader.biWidth;
    height = std::abs(info.bmiHeader.biHeight);
    return width > 0 && height > 0;
}

// A 1-bit DIB header with its two-colour table (black, white).
struct MonochromeInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

// The mask bitmap's rows, bottom-up, 1 bit a pixel; empty when it fails.
std::vector<uint8_t> ReadMaskBits(HDC dc, HBITMAP mask, int32_t width, int32_t height) {
    MonochromeInfo info{};
    info.header = win::DibHeader(width, height, 1);
    info.header.biClrUsed = 2;
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    std::vector<uint8_t> bits(size_t(DibRowBytes(1, uint64_t(width)) * uint64_t(height)));
    if (GetDIBits(dc, mask, 0, UINT(height), bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0)
        bits.clear();
    return bits;
}

bool ReadColourBits(HDC dc, HBITMAP colour, HostImage& image) {
    BITMAPINFO info{};
    info.bmiHeader = win::DibHeader(image.Width(), image.Height(), 32);  // positive: bottom-up, like the image
    info.bmiHeader.biSizeImage = DWORD(image.ScanWidth()) * DWORD(image.Height());
    return GetDIBits(dc, colour, 0, UINT(image.Height()), image.BitsPointer(), &info, DIB_RGB_COLORS) != 0;
}

// A monochrome icon keeps its picture in the mask bitmap: the top half is the
// AND mask, the bottom half the XOR mask. Drawn onto black, a set XOR bit is
// white and a clear one black; the AND mask then decides transparency.
void PaintMonochrome(HostImage& image, const std::vector<uint8_t>& maskBits) {
    const uint64_t width = uint64_t(image.Width());
    const uint64_t rowBytes = DibRowBytes(1, width);
    uint8_t* pixel = image.BitsPointer();
    for (int32_t row = 0; row < image.Height(); ++row) {
        const uint8_t* xorRow = maskBits.data() + uint64_t(row) * rowBytes;  // bottom half
        for (uint64_t x = 0; x < width; ++x, pixel += 4) {
            const uint8_t v = ((xorRow[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
            pixel[0] = pixel[1] = pixel[2] = v;
        }
    }
}

}  // namespace

bool ConvertIconPicture(IPicture* stdPic, HostImage& image) {
    if (stdPic == nullptr) return false;
    SHORT kind = 0;
    if (FAILED(stdPic->get_Type(&kind)) || kind != PICTYPE_ICON) return false;
    OLE_HANDLE handle = 0;
    if (FAILED(stdPic->get_Handle(&handle))) return false;
    ICONINFO info{};
    if (!GetIconInfo(reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), &info)) return false;
    win::Bitmap colour(info.hbmColor);
    win::Bitmap mask(info.hbmMask);
    const bool cursor = !info.fIcon;

    win::ScreenDC screen;
    int32_t maskWidth = 0, maskHeight = 0;
    if (!BitmapSize(screen.Get(), mask.Get(), maskWidth, maskHeight)) return false;
    int32_t width = maskWidth, height = maskHeight / 2;  // monochrome: AND above XOR
    if (colour.Get() && !BitmapSize(screen.Get(), colour.Get(), width, height)) return false;
    // The mask must cover the picture; its rows are read at the picture's width.
    if (width != maskWidth || height < 1 || maskHeight < height) return false;

    const std::vector<uint8_t> maskBits = ReadMaskBits(screen.Get(), mask.Get(), maskWidth, maskHeight);
    if (maskBits.empty() || !image.InitializeDIB(width, height)) return false;
    if (colour.Get()) {
        if (!ReadColourBits(screen.Get(), colour.Get(), image)) {
            image.DestroyDIB();
            return false;
        }
    } else {
        PaintMonochrome(image, maskBits);
    }
    // The AND mask is the top `height` rows, i.e. the last ones in memory.
    const uint64_t andOffset = DibRowBytes(1, uint64_t(width)) * uint64_t(maskHeight - height);
    ApplyIconMask(image, maskBits, 1, 0, andOffset, cursor);
    return true;
}

}  // namespace imaging
