#include "SurfaceBitmap.h"

#include <windows.h>

#include <cstring>

#include "SafeFileReplace.h"

namespace controls {
namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeBitmap32(const DrawingSurface& surface) {
    const int width = surface.Width(), height = surface.Height();
    if (!surface.Bits() || width <= 0 || height <= 0) return {};
    constexpr uint32_t kHeaderBytes = 54;
    const uint64_t pixelBytes = static_cast<uint64_t>(width) * height * 4;
    if (pixelBytes > 0x7FFFFFFF - kHeaderBytes) return {};  // the file's size field is 32 bits
    std::vector<uint8_t> out(kHeaderBytes + static_cast<size_t>(pixelBytes), 0);
    // BITMAPFILEHEADER
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, kHeaderBytes);
    // BITMAPINFOHEADER: positive height, so rows are stored bottom-up.
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(width));
    Put32(out, 22, static_cast<uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, 32);
    Put32(out, 30, BI_RGB);
    Put32(out, 34, static_cast<uint32_t>(pixelBytes));
    GdiFlush();                             // GDI may still be drawing into the surface
    const uint32_t* bits = surface.Bits();  // top row first
    uint8_t* target = out.data() + kHeaderBytes;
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
    if (bytes.empty()) return false;
    // A failed write leaves whatever file was there before.
    return files::ReplaceFileSafely(path,
                                    [&](HANDLE file) { return files::WriteAll(file, bytes.data(), bytes.size()); });
}

}  // namespace controls
