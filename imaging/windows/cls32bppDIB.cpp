// cls32bppDIB: lifetime, pixel memory and its device context.
#include "cls32bppDIB.h"

#include "Graphics.h"
#include "Handles.h"
#include "ImageSizeLimit.h"

namespace imaging {

cls32bppDIB::cls32bppDIB() = default;

cls32bppDIB::~cls32bppDIB() { DestroyDIB(); }

bool cls32bppDIB::InitializeDIB(int32_t width, int32_t height) {
    DestroyDIB();
    // INT32_MIN has no positive counterpart in int32_t, so it must be refused before the negation
    // below.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    if (height < 0) height = -height;
    if (!ImageSizeAllowed(width, height)) return false;
    // Widened first so the product is formed in 64 bits. Four-byte pixels need no row padding: 5 x
    // 4 gives 80 bytes.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;

    BITMAPINFO info{};
    info.bmiHeader = win::DibHeader(width, height, 32);  // positive: rows bottom-up
    info.bmiHeader.biSizeImage = DWORD(bytes);

    win::ScreenDC screen;
    if (manageOwnDC_) memoryDC_ = win::MemoryDC(screen.Get());
    void* bits = nullptr;
    win::Bitmap dib(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) {
        DeleteMemoryDC();  // an empty image keeps no context of its own
        return false;
    }
    // The fields change only once the section exists. bits_ points into memory that dib_ owns and
    // is valid no longer than dib_ holds it.
    dib_ = std::move(dib);
    bits_ = static_cast<uint8_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

// The temporary screen DC lives until the end of the full expression, so its handle is still valid
// while the memory DC is made.
void cls32bppDIB::MakeMemoryDC() { memoryDC_ = win::MemoryDC(win::ScreenDC().Get()); }

void cls32bppDIB::DeleteMemoryDC() {
    dibSelected_.reset();  // puts back what the DIB displaced
    memoryDC_.Reset();
}

void cls32bppDIB::DestroyDIB() {
    // Must come before dib_.Reset(): GDI does not delete a bitmap that is still selected into a
    // DC.
    DeleteMemoryDC();
    if (dib_) {
        dib_.Reset();
        sourceBytes_.clear();
        sourceBytes_.shrink_to_fit();
    }
    bits_ = nullptr;
    width_ = height_ = 0;
    // InitializeDIB passes through here too, so alpha and image type have to be set after it, not
    // before.
    alpha_ = false;
    imageType_ = ImageTypeNone;
}

HDC cls32bppDIB::LoadDIBinDC(bool load) {
    if (!load) {
        if (dibSelected_) {
            dibSelected_.reset();
            if (!manageOwnDC_) DeleteMemoryDC();
        }
        return nullptr;
    }
    if (!dib_) return nullptr;
    if (!memoryDC_) MakeMemoryDC();
    if (!memoryDC_) return nullptr;
    // Selecting twice would remember our own DIB as the displaced object.
    if (!dibSelected_) {
        win::Selection selection(memoryDC_.Get());
        if (selection.Select(dib_.Get())) dibSelected_ = std::move(selection);
    }
    return memoryDC_.Get();
}

// Turning this off also ends any selection, so a DC obtained from LoadDIBinDC is no longer usable.
// Turned on without a picture, it only sets the flag, and InitializeDIB makes the context later.
void cls32bppDIB::SetManageOwnDC(bool manage) {
    if (!manage) {
        DeleteMemoryDC();
    } else if (!memoryDC_ && dib_) {
        MakeMemoryDC();
    }
    manageOwnDC_ = manage;
}

void cls32bppDIB::StoreSourceBytes(std::span<const uint8_t> bytes) { sourceBytes_.assign(bytes.begin(), bytes.end()); }

bool cls32bppDIB::GetOrginalFormat(std::vector<uint8_t>& outStream) const {
    if (sourceBytes_.empty()) return false;
    outStream = sourceBytes_;
    return true;
}

}  // namespace imaging
