#pragma once
// A HostImage over plain heap memory: the portable stand-in for the DIB
// section, used by native tests, fuzzers and benchmarks.
#include <memory>

#include "HostImage.h"

namespace imaging {

class MemoryImage final : public HostImage {
public:
    bool InitializeDIB(int32_t width, int32_t height) override;
    // Plain memory is not cleared for it (a DIB section's fresh pages are,
    // by the system).
    bool InitializeForOverwrite(int32_t width, int32_t height) override;
    void DestroyDIB() override;

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    uint8_t* BitsPointer() const override { return pixels_.get(); }

    bool Alpha() const override { return alpha_; }
    void SetAlpha(bool alpha) override { alpha_ = alpha; }
    ImageTypes ImageType() const override { return type_; }
    void SetImageType(ImageTypes type) override { type_ = type; }

private:
    bool Allocate(int32_t width, int32_t height, bool cleared);

    std::unique_ptr<uint8_t[]> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool alpha_ = false;
    ImageTypes type_ = ImageTypeNone;
};

}  // namespace imaging
