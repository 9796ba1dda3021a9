#pragma once
// PNG export through the platform's GDI+ PNG encoder (Windows only).
#include <cstdint>
#include <string>
#include <vector>

#include "HostImage.h"

namespace imaging {

// Writes the host's picture as PNG: to `filename`, or into `outStream` when
// the name is empty. True when GDI+ reported that the PNG was written.
//
// False, with nothing written and `outStream` unchanged, when the host holds
// no picture or GDI+ is switched off or missing. A file is first written to a
// temporary file in the target's folder and replaces an existing file
// (read-only ones too) only once the save succeeded, so a failed save never
// costs the old file. With a byte-array target `outStream` is emptied and,
// on success, receives exactly the PNG bytes. The host is only read.
bool SavePictureAsPNG(const std::wstring& filename, std::vector<uint8_t>& outStream, const HostImage& host);

}  // namespace imaging
