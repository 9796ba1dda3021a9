#pragma once
// The size at which to draw a picture into a box. Portable.
#include <cstdint>

namespace imaging {

enum ScaleModes : int32_t {
    ScaleFit = 0,           // fit the box, keeping the aspect ratio
    ScaleFitNoEnlarge = 1,  // the same, but never larger than the picture
    ScaleFill = 2,          // exactly the box
    // any other value: the picture's own size
};

// The ratios are held in single precision on purpose: drawing sizes must
// match what the stored layouts were made with (a 3 x 3 picture in a 5 x 100
// box becomes 4 x 4, not 5 x 5). A picture of width 0 or less leaves the
// outputs untouched.
void ScaleToBox(int32_t width, int32_t height, int32_t destWidth, int32_t destHeight, int32_t& newWidth,
                int32_t& newHeight, int32_t scaleMode);

}  // namespace imaging
