/*
 * Works out drawing sizes from a picture, a box and a mode. The fitting modes scale both sides by
 * the smaller of the two ratios. Results are rounded down, so a thin side can reach 0: 1000 x 1 in
 * a 100 x 100 box gives 100 x 0.
 */
#include "ImageScaling.h"

#include <cmath>
#include <limits>

namespace imaging {

namespace {

int32_t FloorToInt32(double value) {
    const double floored = std::floor(value);
    // Negated so that NaN also takes this branch instead of reaching the cast.
    if (!(floored >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (floored > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return int32_t(floored);
}

}  // namespace

void ScaleToBox(int32_t width, int32_t height, int32_t destWidth, int32_t destHeight, int32_t& newWidth,
                int32_t& newHeight, int32_t scaleMode) {
    if (width <= 0 || height <= 0) return;
    switch (scaleMode) {
        case ScaleFit:
        case ScaleFitNoEnlarge: {
            float xr = float(double(destWidth) / double(width));
            float yr = float(double(destHeight) / double(height));
            // Needs both ratios above 1; otherwise the smaller one already prevents enlarging.
            if (scaleMode == ScaleFitNoEnlarge && xr > 1.0f && yr > 1.0f) xr = yr = 1.0f;
            const float r = xr > yr ? yr : xr;
            newWidth = FloorToInt32(double(r) * double(width));
            newHeight = FloorToInt32(double(r) * double(height));
            break;
        }
        case ScaleFill:
            newWidth = destWidth;
            newHeight = destHeight;
            break;
        default:
            newWidth = width;
            newHeight = height;
            break;
    }
}

}  // namespace imaging
