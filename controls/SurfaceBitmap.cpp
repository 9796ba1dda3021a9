/*
 * Builds the complete file in memory before the disk is touched: EncodeBitmap32 puts the pixels
 * behind a header, and SaveBitmap32 passes those bytes to the replacing write. An empty result is
 * how the first tells the second that there is nothing to save.
 */
#include "SurfaceBitmap.h"

#include "BitmapFile.h"
#include "SafeFileReplace.h"

#include <windows.h>

#include <cstring>

namespace controls {

std::vector<uint8_t> EncodeBitmap32(const DrawingSurface& surface) {
    const int width = surface.Width(), height = surface.Height();
    std::array<uint8_t, imaging::kBitmapHeaderBytes> header;
    if (!surface.Bits() || !imaging::BuildBitmapFileHeader(width, height, header)) return {};
    std::vector<uint8_t> out(header.begin(), header.end());
    out.resize(header.size() + static_cast<size_t>(width) * height * 4);
    GdiFlush();                             // GDI may still be drawing into the surface
    const uint32_t* bits = surface.Bits();  // top row first
    uint8_t* target = out.data() + header.size();
    // Two rows are written as row 1, then row 0. At four bytes a pixel a row already ends on the
    // four-byte boundary the format asks for, so no padding is added.
    for (int row = height - 1; row >= 0; --row) {
        const uint32_t* source = bits + static_cast<size_t>(row) * width;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = source[x] | 0xFF000000u;
            std::memcpy(target, &p, 4);  // little-endian: blue, green, red, alpha
            target += 4;
        }
    }
    return out;
}

bool SaveBitmap32(const DrawingSurface& surface, const std::wstring& path) {
    const std::vector<uint8_t> bytes = EncodeBitmap32(surface);
    if (bytes.empty()) {
        // No system call has failed here, so the reason is set by hand.
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A failed write leaves whatever file was there before.
    return win::ReplaceFileSafely(
        path, [&](HANDLE file) { return win::WriteAll(file, bytes.data(), bytes.size()); },
        win::ReadOnlyTarget::Refuse);
}

}  // namespace controls
