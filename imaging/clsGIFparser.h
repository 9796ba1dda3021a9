#pragma once
// Loads the first frame of a GIF into a host image, its transparent colour
// turned into fully transparent pixels.
//
// The parser walks the blocks up to the first image, copies header, colour
// table, the frame's graphic control block and its image block into a
// one-frame GIF, decodes that frame's LZW data into palette indices and maps
// the indices to colours itself.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ByteView.h"
#include "HostImage.h"
#include "LZWDecoder.h"

namespace imaging {

class clsGIFparser {
public:
    // Reads `streamLength` bytes of `inStream` from `streamOffset` in place.
    // False: not a GIF, the image is untouched and the loader goes on.
    // True: taken as a GIF, also when it turned out damaged; the image is then
    // left empty.
    bool LoadStream(std::span<const uint8_t> inStream, HostImage& image, int64_t streamOffset, int64_t streamLength);

    // A frame with more pixels is treated like one the picture loader
    // refuses (answer false, image untouched). Fuzzers lower it to keep
    // every run quick; the default is the decoder's limit.
    void SetMaxFramePixels(uint64_t pixels) { maxFramePixels_ = pixels; }

    // Why the last load left no picture although the data began as a GIF,
    // as one line for the user ("GIF: ..."); empty otherwise.
    const std::string& RefusalReason() const { return reason_; }

private:
    bool ParseFirstFrame();
    // Taken as a GIF, but no picture: the image is emptied.
    bool Damaged(const std::string& why);
    // Not taken (the loader goes on), though the data began as a GIF.
    bool Refused(const std::string& why);
    bool RenderFrame(int32_t transparentIndex, int64_t tablePosition);
    int64_t SkipSubBlocks(int64_t position);
    void BuildOneFrameGIF(int64_t controlBlock, int64_t headerLength, int64_t imageBlock, int64_t imageBlockLength);

    ByteView source_;
    HostImage* host_ = nullptr;
    std::vector<uint8_t> work_;  // the one-frame GIF
    int64_t workImageBlock_ = 0;
    int32_t tableEntries_ = 0;
    uint64_t maxFramePixels_ = kMaxGIFFramePixels;
    std::string reason_;
};

}  // namespace imaging
