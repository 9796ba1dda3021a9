#pragma once
// Run-time switches for the optional services of the image library. zlib is
// always linked in and GDI+ is present on every Windows, but the library
// must behave correctly without either: tests and `imgconv --no-zlib
// --no-gdiplus` turn them off to exercise those paths.
#include <cstdint>

namespace imaging {

// The default size limit: 16384 × 16384 pixels still load.
inline constexpr uint64_t kDefaultMaxImageBytes = uint64_t{1} << 30;

struct LibrarySwitches {
    bool zlibEnabled = true;
    bool gdiplusEnabled = true;
    // Largest pixel memory (width × height × 4) of any image a loader makes;
    // ImageSizeLimit.h applies it. Fuzz harnesses set a small one.
    uint64_t maxImageBytes = kDefaultMaxImageBytes;
};

// The process-wide switches (single UI thread; set them before loading).
inline LibrarySwitches& Switches() {
    static LibrarySwitches switches;
    return switches;
}

}  // namespace imaging
