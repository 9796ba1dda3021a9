// Where ctlAButton's caption and picture go, and how the picture is drawn:
// the image at an opacity that follows the state, or PictureOver with its
// mask colour see-through.
#include "ButtonPainter.h"
#include "ctlAButton.h"

#include "Graphics.h"
#include "Handles.h"
#include "Units.h"

#include <vector>

namespace controls::button {
namespace {

bool IsBlank(const std::wstring& text) { return text.find_first_not_of(L' ') == std::wstring::npos; }

// A 24-bit bottom-up DIB header of w x h pixels, fresh for each call that
// may fill in the one it is given.
BITMAPINFO Header24(int32_t w, int32_t h) {
    BITMAPINFO info{};
    info.bmiHeader = win::DibHeader(w, h, 24);
    return info;
}

}  // namespace

void ctlAButton::GetPictureSize() {
    // A picture's pixels are 96-DPI pixels, like the rest of the button's
    // design: on a denser screen it is drawn larger, in step with the caption
    // beside it.
    pictureWidth = image ? ScaleFixedPixels(image->Width()) : 0;
    pictureHeight = image ? ScaleFixedPixels(image->Height()) : 0;
}

ctlAButton::CaptionPlace ctlAButton::LayOutCaption() const {
    const int32_t W = clientWidth, H = clientHeight;
    // The gap between picture and caption is 4 pixels at 96 DPI.
    const int32_t gap = ScaleFixedPixels(4);
    RECT r{};
    switch (picturePosition_) {
        case PictureLeft: r = {pictureWidth + 1, 1, W - 2, H - 2}; break;
        case PictureRight: r = {1, 1, W - pictureWidth - 2, H - 2}; break;
        case PictureTop: r = {1, pictureHeight + 1, W - 2, H - 2}; break;
        case PictureBottom: r = {1, 1, W - 2, H - pictureHeight - 2}; break;
        case PictureBehind: r = {1, 1, W - 2, H - 2}; break;
        default: r = pressedCaptionRect; break;
    }
    // Measured in the font the DC holds now: the host's, or the bold face
    // look 14 draws a default button's caption in.
    DrawTextW(Host().Hdc(), caption_.c_str(), static_cast<int>(caption_.size()), &r, DT_CALCRECT | DT_WORDBREAK);
    CaptionPlace place;
    place.rect = r;
    place.width = r.right - r.left;
    place.height = r.bottom - r.top;
    int32_t dx = 0, dy = 0;
    switch (picturePosition_) {
        case PictureLeft:
        case PictureTop:
        case PictureBehind:
            dx = (W - r.right) / 2;
            dy = (H - r.bottom) / 2;
            break;
        case PictureRight:
            dx = (W - r.right - pictureWidth - gap) / 2;
            dy = (H - r.bottom) / 2;
            break;
        case PictureBottom:
            dx = (W - r.right) / 2;
            dy = (H - r.bottom - pictureHeight - gap) / 2;
            break;
        default: break;
    }
    OffsetRect(&place.rect, dx, dy);
    place.pressedRect = place.rect;
    OffsetRect(&place.pressedRect, 1, 1);
    return place;
}

void ctlAButton::CalcLayout() {
    const CaptionPlace place = LayOutCaption();
    captionRect = place.rect;
    pressedCaptionRect = place.pressedRect;
    captionWidth = place.width;
    captionHeight = place.height;
    CalcPicturePos();
}

void ctlAButton::CalcPicturePos() {
    const int32_t W = clientWidth, H = clientHeight;
    // 4 pixels beside the caption, 2 above or below it, at 96 DPI.
    const int32_t beside = ScaleFixedPixels(4), above = ScaleFixedPixels(2);
    if (IsBlank(caption_) || picturePosition_ == PictureBehind) {
        pictureX = (W - pictureWidth) / 2;
        pictureY = (H - pictureHeight) / 2;
        return;
    }
    switch (picturePosition_) {
        case PictureLeft:
            pictureX = captionRect.left - pictureWidth - beside;
            pictureY = (H - pictureHeight) / 2;
            break;
        case PictureRight:
            pictureX = captionRect.right + beside;
            pictureY = (H - pictureHeight) / 2;
            break;
        case PictureTop:
            pictureX = (W - pictureWidth) / 2;
            pictureY = captionRect.top - pictureHeight - above;
            break;
        case PictureBottom:
            pictureX = (W - pictureWidth) / 2;
            pictureY = captionRect.bottom + above;
            break;
        default: break;
    }
}

void ButtonPainter::DrawPicture(int32_t state) const {
    auto render = [&](int32_t x, int32_t y, int32_t opacity) {
        // At the picture's size for the DPI; at 96 DPI that is its own size.
        int32_t width = b.pictureWidth;
        if (b.image) b.image->Render(dc, x, y, width, b.pictureHeight, opacity);
    };
    const int32_t pictureX = b.pictureX, pictureY = b.pictureY;
    const bool imageOnly = !b.pictureOver_ || b.buttonType_ == FlatSelect;
    switch (state) {
        case kPictureDown:
        case kPictureDisabled:
            if (imageOnly) {
                render(pictureX + 1, pictureY + 1, state == kPictureDown ? 80 : 30);
            } else {
                const int32_t k = b.buttonType_ == ThinFrame ? 0 : 1;
                DrawMaskedPicture(pictureX + k, pictureY + k, b.pictureWidth, b.pictureHeight, b.pictureOver_.get(),
                                  c.maskKeyColor);
            }
            break;
        default:
            if (b.isOver && b.buttonType_ == FlatSelect) {
                render(pictureX + 1, pictureY + 1, 30);   // a faint copy down and right
                render(pictureX - 1, pictureY - 1, 100);  // the picture raised up and left
            } else {
                render(pictureX, pictureY, b.isOver ? 100 : 70);
            }
            break;
    }
    // Behind the picture the caption comes again, as this paint (or the one
    // before) last drew it.
    if (b.picturePosition_ == PictureBehind) DrawCaption(drawnCaption_.value_or(b.lastCaptionState));
}

void ButtonPainter::DrawMaskedPicture(int32_t x, int32_t y, int32_t w, int32_t h, const ButtonPicture* picture,
                                      COLORREF key) const {
    if (w == 0 || h == 0 || !picture) return;
    // The picture at w x h: a bitmap as it is, an icon drawn over the mask
    // colour so that its see-through parts take the key.
    win::MemoryDC pictureDC(dc);
    win::Bitmap iconCanvas;
    win::Selection selectPicture(pictureDC.Get());  // the picture's own bitmap is only lent
    if (picture->Type() == ButtonPicture::kTypeBitmap) {
        selectPicture.Select(picture->Bitmap());
    } else {
        iconCanvas.Reset(CreateCompatibleBitmap(dc, w, h));
        selectPicture.Select(iconCanvas.Get());
        win::Brush background(CreateSolidBrush(c.maskKeyColor));
        DrawIconEx(pictureDC.Get(), 0, 0, picture->Icon(), 0, 0, 0, background.Get(), DI_NORMAL);
    }

    // Copies of the destination and of the picture, read back as 24-bit rows.
    win::MemoryDC destinationCopyDC(dc), pictureCopyDC(dc);
    win::Bitmap destinationCopy(CreateCompatibleBitmap(dc, w, h)), pictureCopy(CreateCompatibleBitmap(dc, w, h));
    {
        win::Selection selectDestinationCopy(destinationCopyDC.Get(), destinationCopy.Get());
        win::Selection selectPictureCopy(pictureCopyDC.Get(), pictureCopy.Get());
        BitBlt(destinationCopyDC.Get(), 0, 0, w, h, dc, x, y, SRCCOPY);
        BitBlt(pictureCopyDC.Get(), 0, 0, w, h, pictureDC.Get(), 0, 0, SRCCOPY);
    }
    selectPicture.Restore();

    BITMAPINFO header = Header24(w, h);
    const size_t rowBytes = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> destinationBits(rowBytes * static_cast<size_t>(h));
    std::vector<uint8_t> pictureBits(destinationBits.size());
    if (!GetDIBits(dc, destinationCopy.Get(), 0, static_cast<UINT>(h), destinationBits.data(), &header, DIB_RGB_COLORS))
        return;
    header = Header24(w, h);
    if (!GetDIBits(dc, pictureCopy.Get(), 0, static_cast<UINT>(h), pictureBits.data(), &header, DIB_RGB_COLORS)) return;

    for (int32_t row = 0; row < h; ++row) {
        uint8_t* to = destinationBits.data() + rowBytes * static_cast<size_t>(row);
        const uint8_t* from = pictureBits.data() + rowBytes * static_cast<size_t>(row);
        for (int32_t col = 0; col < w; ++col, to += 3, from += 3) {
            const COLORREF shown = GetNearestColor(dc, RGB(from[2], from[1], from[0]));
            if (b.useMaskColor_ && shown == key) continue;  // see-through: the destination stays
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    header = Header24(w, h);
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                      destinationBits.data(), &header, DIB_RGB_COLORS);
}

}  // namespace controls::button
