// Writing a drawing surface as a 32-bit Windows bitmap file: a 54-byte header
// (14-byte file header, 40-byte BITMAPINFOHEADER), then the rows bottom-up,
// 4 bytes a pixel in the order blue, green, red, alpha. The surface has no
// alpha of its own, so every pixel is written opaque (alpha 255).
#pragma once

#include "DrawingSurface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace controls {

// The whole file; empty when the surface has no pixels.
std::vector<uint8_t> EncodeBitmap32(const DrawingSurface& surface);
// Writes the file; false when the surface is empty or the file cannot be
// written, with GetLastError() saying why (win::WhyNotWritten). A read-only
// file is not replaced.
bool SaveBitmap32(const DrawingSurface& surface, const std::wstring& path);

}  // namespace controls
