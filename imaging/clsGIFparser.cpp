#include "clsGIFparser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ImageSizeLimit.h"

#include "LZWDecoder.h"
#include "PictureLoaderBounds.h"

namespace imaging {
namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr int64_t kGraphicControlLength = 8;  // 0x21, 0xF9, 4, packed, delay(2), index, 0
constexpr const char* kCutShort = "the data ends before the first image is complete";

// Entries of the colour table a packed byte announces (bit 7 set), else 0.
int32_t TableEntries(uint8_t packed) { return (packed & 0x80) ? (2 << (packed & 7)) : 0; }

bool HasGIFSignature(std::span<const uint8_t> first6) {
    char text[7] = {};
    for (size_t i = 0; i < 6; ++i) text[i] = char(std::tolower(static_cast<unsigned char>(first6[i])));
    return std::strcmp(text, "gif89a") == 0 || std::strcmp(text, "gif87a") == 0;
}

}  // namespace

bool clsGIFparser::LoadStream(std::span<const uint8_t> inStream, HostImage& image, int64_t streamOffset,
                              int64_t streamLength) {
    source_ = ByteView(ClampedRange(inStream, streamOffset, streamLength));
    host_ = &image;
    reason_.clear();
    const bool result = ParseFirstFrame();
    std::vector<uint8_t>().swap(work_);
    source_ = ByteView();
    host_ = nullptr;
    return result;
}

// A read past the end of the data, or a frame refused: the GIF is ours, but
// there is no picture.
bool clsGIFparser::Damaged(const std::string& why) {
    host_->DestroyDIB();
    reason_ = "GIF: " + why;
    return true;
}

bool clsGIFparser::Refused(const std::string& why) {
    reason_ = "GIF: " + why;
    return false;
}

bool clsGIFparser::ParseFirstFrame() {
    // Too short for a signature is simply not a GIF.
    if (!source_.Has(0, 6) || !HasGIFSignature(source_.bytes().first(6))) return false;

    const uint8_t screenPacked = source_.U8(10);
    if (!source_.ok()) return Damaged(kCutShort);
    int32_t entries = TableEntries(screenPacked);
    const int64_t headerLength = 13 + 3 * int64_t{entries};

    // Blocks before the first image: extensions, and stray zero bytes.
    int64_t p = headerLength;
    int64_t controlBlock = -1;
    bool transparent = false;
    int32_t transparentIndex = -1;
    uint8_t introducer;
    for (;;) {
        introducer = source_.U8(p);
        if (!source_.ok()) return Damaged(kCutShort);
        if (introducer == 0) {
            ++p;
            continue;
        }
        if (introducer != kExtensionIntroducer) break;
        const int64_t label = p + 1;
        const uint8_t kind = source_.U8(label);
        if (kind == kApplicationLabel) {
            p = SkipSubBlocks(label + source_.U8(label + 1) + 2);
        } else if (kind == kGraphicControlLabel) {
            // A later control block replaces an earlier one.
            controlBlock = p;
            transparent = (source_.U8(label + 2) & 1) != 0;
            transparentIndex = source_.U8(label + 5);
            p = label + 7;
        } else {
            p = SkipSubBlocks(label + 1);
        }
        if (!source_.ok()) return Damaged(kCutShort);
    }
    if (introducer != kImageSeparator) return Refused("no image before the end of the data or an unknown block");

    // The image block: descriptor, local table, code size, data sub-blocks.
    const int64_t imageBlock = p;
    const uint8_t imagePacked = source_.U8(imageBlock + 9);
    int64_t tablePosition = 13;
    if (imagePacked & 0x80) {
        entries = TableEntries(imagePacked);
        tablePosition = imageBlock + 10;
    }
    p = SkipSubBlocks(imageBlock + 11 + 3 * int64_t{TableEntries(imagePacked)});
    if (!source_.ok()) return Damaged(kCutShort);
    const int64_t imageBlockLength = p - imageBlock;
    if (imageBlockLength < 4) return Refused("the first image block is too short");
    if (entries == 0) return Refused("no colour table");

    BuildOneFrameGIF(controlBlock, headerLength, imageBlock, imageBlockLength);
    if (!source_.ok()) return Damaged(kCutShort);
    tableEntries_ = entries;
    // The decoded indices are mapped through the source's own table below, so
    // the work copy's table needs no grey ramp to keep indices apart (that was
    // only needed while a picture loader resolved colours on our behalf).
    return RenderFrame(transparent ? transparentIndex : -1, tablePosition);
}

int64_t clsGIFparser::SkipSubBlocks(int64_t position) {
    uint8_t size = source_.U8(position);
    while (size != 0 && source_.ok()) {
        position += int64_t{size} + 1;
        size = source_.U8(position);
    }
    return position + 1;
}

// Header, screen descriptor and global table; the frame's control block; the
// image block placed at the top left of a screen of its own size; a trailer.
void clsGIFparser::BuildOneFrameGIF(int64_t controlBlock, int64_t headerLength, int64_t imageBlock,
                                    int64_t imageBlockLength) {
    const auto header = source_.Range(0, headerLength);
    const auto control =
        controlBlock >= 0 ? source_.Range(controlBlock, kGraphicControlLength) : std::span<const uint8_t>{};
    const auto block = source_.Range(imageBlock, imageBlockLength);
    if (!source_.ok()) return;

    work_.clear();
    work_.reserve(header.size() + control.size() + block.size() + 1);
    work_.insert(work_.end(), header.begin(), header.end());
    work_.insert(work_.end(), control.begin(), control.end());
    workImageBlock_ = int64_t(work_.size());
    work_.insert(work_.end(), block.begin(), block.end());
    work_.push_back(kTrailer);

    uint8_t* image = work_.data() + workImageBlock_;
    std::fill(image + 1, image + 5, uint8_t{0});         // left, top
    std::copy(image + 5, image + 9, work_.begin() + 6);  // screen width, height
}

namespace {

// The LZW data bytes of an image block (descriptor, table, code size,
// sub-blocks) and its minimum code size.
uint64_t LzwDataBytes(std::span<const uint8_t> block, int& minCodeSize) {
    minCodeSize = 0;
    if (block.size() < 10) return 0;
    size_t p = 10 + ((block[9] & 0x80) ? 3 * (size_t(2) << (block[9] & 7)) : 0);
    if (p >= block.size()) return 0;
    minCodeSize = block[p++];
    uint64_t bytes = 0;
    while (p < block.size() && block[p] != 0) {
        const size_t size = block[p];
        bytes += std::min(size, block.size() - p - 1);
        p += size + 1;
    }
    return bytes;
}

}  // namespace

bool clsGIFparser::RenderFrame(int32_t transparentIndex, int64_t tablePosition) {
    IndexedBitmap frame;
    const auto oneFrame = std::span<const uint8_t>(work_).subspan(size_t(workImageBlock_));
    // A frame beyond the library's size limit is refused before anything is
    // decoded or allocated for it: taken as a GIF, no picture.
    const int32_t frameWidth = int32_t(oneFrame[5]) | int32_t(oneFrame[6]) << 8;
    const int32_t frameHeight = int32_t(oneFrame[7]) | int32_t(oneFrame[8]) << 8;
    if (oneFrame.size() >= 9 && frameWidth > 0 && frameHeight > 0 && !ImageSizeAllowed(frameWidth, frameHeight))
        return Damaged("frame " + SizeOverLimitText(frameWidth, frameHeight, ImageSizeLimitPixels()));
    // Data that cannot give the frame's pixels does not back its size: no
    // picture of that size is made for it.
    int minCodeSize = 0;
    const uint64_t lzwBytes = LzwDataBytes(oneFrame, minCodeSize);
    const uint64_t most = MaxLzwPixels(lzwBytes, minCodeSize);
    if (frameWidth > 0 && frameHeight > 0 && most < uint64_t(frameWidth) * uint64_t(frameHeight))
        return Damaged("frame " + SizeText(frameWidth, frameHeight) + " but its " + std::to_string(lzwBytes) +
                       " bytes of LZW data give at most " + std::to_string(most) + " pixels");
    if (!DecodeGIFImageBlock(oneFrame, frame, maxFramePixels_)) {
        if (frameWidth == 0 || frameHeight == 0) return Refused("frame of width or height 0");
        if (uint64_t(frameWidth) * uint64_t(frameHeight) > maxFramePixels_)
            return Refused("frame " + SizeOverLimitText(frameWidth, frameHeight, maxFramePixels_));
        return Refused("LZW code size outside 2 to 8");
    }

    const auto table = source_.Range(tablePosition, 3 * int64_t{tableEntries_});
    if (!source_.ok()) return Damaged(kCutShort);
    if (!host_->InitializeDIB(frame.width, frame.height))
        return Damaged("no memory for a " + SizeText(frame.width, frame.height) + " frame");

    // Opaque frames keep alpha bytes of 0, as drawing the frame through GDI
    // would leave them; Alpha false tells readers to ignore them.
    const bool withAlpha = transparentIndex >= 0;
    const uint8_t opaque = withAlpha ? 255 : 0;
    const int bpp = frame.bitsPerPixel;
    const uint32_t indexMask = (1u << bpp) - 1;
    const uint64_t width = uint64_t(frame.width);
    uint8_t* pixel = host_->BitsPointer();
    for (int32_t row = 0; row < frame.height; ++row) {
        const uint8_t* bits = frame.bits.data() + uint64_t(row) * frame.rowBytes;
        int bitPosition = 8 - bpp;
        for (uint64_t x = 0; x < width; ++x, pixel += 4) {
            const int32_t index = int32_t((*bits >> bitPosition) & indexMask);
            bitPosition -= bpp;
            if (bitPosition < 0) {
                bitPosition = 8 - bpp;
                ++bits;
            }
            if (index == transparentIndex) continue;  // stays 0, 0, 0, 0
            // An index past the table has no colour of its own: black.
            if (index < tableEntries_) {
                const uint8_t* rgb = table.data() + 3 * index;
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
            }
            pixel[3] = opaque;
        }
    }
    host_->SetAlpha(withAlpha);
    host_->SetImageType(ImageTypeGIF);
    return true;
}

}  // namespace imaging
