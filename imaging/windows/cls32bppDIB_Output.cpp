// cls32bppDIB: drawing, scaling, copying and saving.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "BitmapFile.h"
#include "Handles.h"
#include "ImageScaling.h"
#include "SafeFileReplace.h"
#include "cls32bppDIB.h"
#include "SystemDll.h"

namespace imaging {

namespace {

// MB_DEFBUTTON2 makes No the default, so pressing Enter without reading keeps the file.
constexpr UINT kOverwriteQuestionStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;  // 292

// 100, 200 and -100 are opaque, 150 is 50; 1 to 99 stay as they are.
int32_t NormalizedOpacity(int32_t opacity) {
    // Widened to 64 bits because the absolute value of INT32_MIN does not fit in 32.
    const int64_t percent = std::llabs(int64_t{opacity}) % 100;
    return percent == 0 ? 100 : int32_t(percent);
}

// Halves round to the even neighbour in the default rounding mode: 50 gives 127.5 and so 128,
// while 30 gives 76.5 and so 76.
BYTE SourceConstantAlpha(int32_t opacityPercent) {
    return BYTE(std::nearbyint(255.0 * (double(opacityPercent) / 100.0)));
}

}  // namespace

// Stretches the whole image to dx by dy. A size below 1 is replaced by the image's own, and the
// width used goes back to the caller through `dx`.
bool cls32bppDIB::Render(HDC destinationDC, int32_t x, int32_t y, int32_t& dx, int32_t dy, int32_t opacity) {
    if (!dib_ || !destinationDC) return false;
    // Must come before NormalizedOpacity, which would turn 0 into fully opaque.
    if (opacity == 0) return true;
    const int32_t percent = NormalizedOpacity(opacity);
    if (dx < 1) dx = width_;
    if (dy < 1) dy = height_;

    // Leave the image's own context as it was found: selected stays selected.
    const bool madeContext = !memoryDC_;
    if (madeContext) MakeMemoryDC();
    if (!memoryDC_) return false;
    win::Selection selection(memoryDC_.Get());
    if (madeContext || !dibSelected_) selection.Select(dib_.Get());

    const int oldMode = SetStretchBltMode(destinationDC, HALFTONE);
    // AC_SRC_ALPHA expects premultiplied pixels. Without it the alpha bytes are ignored and only
    // the constant alpha counts.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, SourceConstantAlpha(percent), BYTE(alpha_ ? AC_SRC_ALPHA : 0)};
    const BOOL drawn =
        win::sysdll::AlphaBlend(destinationDC, x, y, dx, dy, memoryDC_.Get(), 0, 0, width_, height_, blend);
    // A result of 0 means that setting the mode failed, so there is nothing to put back.
    if (oldMode) SetStretchBltMode(destinationDC, oldMode);

    // The DIB has to leave the context before a temporary context is deleted.
    selection.Restore();
    if (madeContext) memoryDC_.Reset();
    return drawn != FALSE;
}

void cls32bppDIB::ScaleImage(int32_t destWidth, int32_t destHeight, int32_t& newWidth, int32_t& newHeight,
                             int32_t scaleMode) const {
    if (!dib_) return;
    ScaleToBox(width_, height_, destWidth, destHeight, newWidth, newHeight, scaleMode);
}

// Copying onto itself must stop here, because DestroyDIB on the target would free the very pixels
// to be copied. Alpha and image type are set after InitializeDIB, which resets both.
void cls32bppDIB::CopyImageTo(cls32bppDIB& target, bool copyOriginalFormat) const {
    if (!dib_ || &target == this) return;
    target.DestroyDIB();
    target.InitializeDIB(width_, height_);
    if (!target.BitsPointer()) return;
    // Equal widths mean equal row lengths, so one block copy covers all rows.
    std::memcpy(target.BitsPointer(), bits_, size_t(ScanWidth()) * size_t(height_));
    target.SetAlpha(alpha_);
    target.SetImageType(imageType_);
    if (copyOriginalFormat && !sourceBytes_.empty()) target.StoreSourceBytes(sourceBytes_);
}

bool cls32bppDIB::SaveToFile(const std::wstring& filename, bool promptOverwrite) const {
    if (filename.empty() || !dib_) return false;
    std::array<uint8_t, kBitmapHeaderBytes> header;
    // Built before the question, so the user is not asked about a save that cannot happen.
    if (!BuildBitmapFileHeader(width_, height_, header)) return false;
    if (promptOverwrite && GetFileAttributesW(filename.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (MessageBoxW(nullptr, L"Overwrite current file?", L"Overwrite Confirmation", kOverwriteQuestionStyle) !=
            IDYES)
            return false;
    }
    const size_t pixelBytes = size_t(ScanWidth()) * size_t(height_);
    // A failed write returns false to ReplaceFileSafely, which decides what happens to the old
    // file. The pixels can follow the header as they are, since the DIB already holds 32-bit
    // bottom-up rows.
    return win::ReplaceFileSafely(filename, [&](HANDLE file) {
        return win::WriteAll(file, header.data(), header.size()) && win::WriteAll(file, bits_, pixelBytes);
    });
}

// Without a picture `outStream` keeps its contents.
bool cls32bppDIB::SaveToStream(std::vector<uint8_t>& outStream) const {
    if (!dib_) return false;
    return WriteBitmapFile(*this, outStream);
}

}  // namespace imaging
