// clsBMPParser on Windows: everything but 32-bit uncompressed bitmaps goes
// through the platform's OLE picture loader and is drawn into the image.
#include <cmath>
#include <cstring>

#include "Com.h"
#include "LengthUnits.h"
#include "PictureObjects.h"
#include "PlatformDecoders.h"
#include "clsBMPParser.h"
#include "cls32bppDIB.h"
#include "mdlParsers_win.h"

namespace imaging {

namespace {

// HIMETRIC (0.01 mm) to screen pixels, nearest with halves to even.
int32_t HimetricToPixels(OLE_XSIZE_HIMETRIC length, bool horizontal) {
    const double twipsPerPixel = win::TwipsPerPixel(win::ReadScreenDpi(horizontal ? LOGPIXELSX : LOGPIXELSY));
    return int32_t(std::nearbyint(double(length) * win::kTwipsPerInch / win::kHimetricPerInch / twipsPerPixel));
}

// Bits per pixel of the bitmap behind a picture object; 0 when unknown.
uint16_t BitsOfPictureBitmap(IPicture* picture) {
    OLE_HANDLE handle = 0;
    if (FAILED(picture->get_Handle(&handle)) || !handle) return 0;
    BITMAP info{};
    if (GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(handle)), sizeof(info), &info) != sizeof(info))
        return 0;
    return info.bmBitsPixel;
}

// GDI leaves the alpha byte of what it draws at 0; a metafile page filled
// with 255 first therefore tells drawn pixels from untouched ones.
void MetafileAlphaFromUntouched(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t* px = pixels + i * 4;
        if (px[3] == 255)
            std::memset(px, 0, 4);
        else
            px[3] = 255;
    }
}

// Copies a converted picture into a host that is not a DIB of its own.
bool CopyIntoHost(const cls32bppDIB& from, HostImage& to) {
    if (!to.InitializeDIB(from.Width(), from.Height()) || !to.BitsPointer()) return true;
    std::memcpy(to.BitsPointer(), from.BitsPointer(), size_t(from.ScanWidth()) * size_t(from.Height()));
    to.SetAlpha(from.Alpha());
    to.SetImageType(from.ImageType());
    return true;
}

}  // namespace

bool ConvertBitmapPicture(IPicture* picture, cls32bppDIB& image, uint16_t bitCount) {
    SHORT kind = PICTYPE_UNINITIALIZED;
    if (!picture || FAILED(picture->get_Type(&kind)) || kind == PICTYPE_NONE) return false;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    const int32_t width = HimetricToPixels(hmWidth, true);
    const int32_t height = HimetricToPixels(hmHeight, false);

    image.InitializeDIB(width, height);
    const bool metafile = kind == PICTYPE_METAFILE || kind == PICTYPE_ENHMETAFILE;
    const size_t pixelCount = size_t(image.Width()) * size_t(image.Height());
    if (metafile && image.BitsPointer()) std::memset(image.BitsPointer(), 255, pixelCount * 4);

    if (HDC dc = image.LoadDIBinDC(true)) {
        // Source rectangle from the top with a negative height draws upright.
        picture->Render(dc, 0, 0, width, height, 0, hmHeight, hmWidth, -hmHeight, nullptr);
        image.LoadDIBinDC(false);
    }

    if (metafile) {
        if (image.BitsPointer()) MetafileAlphaFromUntouched(image.BitsPointer(), pixelCount);
        image.SetAlpha(true);
        image.SetImageType(ImageTypes(kind));
        return true;
    }
    const uint16_t bits = bitCount ? bitCount : BitsOfPictureBitmap(picture);
    image.SetImageType(ImageTypeBitmap);
    image.SetAlpha(false);
    if (bits == 32) {
        const clsBMPParser::AlphaAnalysis analysis =
            clsBMPParser::AnalyzeAlpha(image.BitsPointer(), image.Width(), image.Height(), true);
        image.SetAlpha(analysis.alpha);
        image.SetImageType(analysis.type);
    }
    return true;
}

void LendPlatformDecoders(clsBMPParser& parser) {
    parser.SetPictureLoader([](std::span<const uint8_t> bitmap, HostImage& image, uint16_t bitCount) {
        win::ScopedOleInit com;
        win::ComRef<IPicture> picture = PictureFromBytes(bitmap, 0, int64_t(bitmap.size()));
        if (!picture) return false;
        if (auto* dib = dynamic_cast<cls32bppDIB*>(&image)) return ConvertBitmapPicture(picture.Get(), *dib, bitCount);
        cls32bppDIB drawn;
        if (!ConvertBitmapPicture(picture.Get(), drawn, bitCount)) return false;
        return CopyIntoHost(drawn, image);
    });
}

}  // namespace imaging
