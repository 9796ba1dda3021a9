#pragma once
// Turns icon and cursor data into a host image: checks the directory, picks
// the entry that best fits the size asked for and decodes it, a bitmap entry
// (1, 4, 8, 16, 24 or 32 bits, with its AND mask or its own alpha) by our own
// code, a PNG entry through clsPNGParser.
//
// The caller's bytes are only read. The directory entries are copied and the
// copies carry what the entry pass learns (PNG or bitmap, the real bit
// count, the size a PNG declares), so the source that an image keeps for
// GetOrginalFormat stays exactly what was loaded.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ByteView.h"
#include "HostImage.h"
#include "clsPNGParser.h"

namespace imaging {

class clsICOparser {
public:
    // True: the data is icon or cursor data (the loader tries no other
    // parser), also when the chosen entry fails to decode and the image is
    // left empty. False: not an icon, image untouched. A desired size below 1
    // means 48.
    bool LoadStream(std::span<const uint8_t> inStream, int32_t desiredWidth, int32_t desiredHeight, HostImage& image,
                    int64_t streamOffset, int64_t streamLength);

    // Passed on to the PNG decoder of PNG entries (clsPNGParser's limit on
    // decompressed image data). Fuzzers lower it to keep every run quick.
    void SetMaxPNGDecodedBytes(int64_t bytes) { maxPNGDecodedBytes_ = bytes; }
    // Passed on to the PNG decoder of PNG entries: the platform's own PNG
    // decoder (GDI+), tried first.
    void SetPlatformPngAttempt(clsPNGParser::PlatformAttempt attempt) { platformPngAttempt_ = std::move(attempt); }

    // Why the last load left no picture although the data began as an icon
    // or cursor directory, as one line for the user ("icon: ..." or
    // "cursor: ..."); empty otherwise.
    const std::string& RefusalReason() const { return reason_; }

    // One directory entry, as copied from the file and then edited.
    struct DirectoryEntry {
        uint8_t width = 0;      // 0 means 256
        uint8_t height = 0;     // 0 means 256
        uint16_t planes = 0;    // 1 bitmap entry, 255 PNG entry
        uint16_t bitCount = 0;  // 0: not usable
        uint32_t bytesInResource = 0;
        uint32_t imageOffset = 0;
        int32_t score = 0;
    };

    // Exposed for tests: the entry chosen for a size (1-based, 0 for none).
    static int32_t ChooseEntry(std::vector<DirectoryEntry>& entries, int32_t width, int32_t height);

private:
    bool ReadDirectory();
    bool EntryPass();
    bool CheckPNGEntry(DirectoryEntry& entry);
    bool DecodePNGEntry(const DirectoryEntry& entry);
    void DecodeBitmapEntry(const DirectoryEntry& entry);
    // What is wrong with the entry's pixels, or nullptr when they were expanded.
    const char* ExpandBitmapEntry(const DirectoryEntry& entry, int64_t colorBitsOffset);
    // Records the reason under the name of what the data is (icon or cursor).
    bool Refuse(const std::string& why);

    ByteView data_;
    std::span<const uint8_t> array_;  // the caller's whole array, for PNG entries
    int64_t dataOffset_ = 0;          // where data_ starts in array_
    HostImage* host_ = nullptr;
    int16_t type_ = 0;  // 1 icon, 2 cursor
    std::vector<DirectoryEntry> entries_;
    int64_t maxPNGDecodedBytes_ = -1;  // -1: the PNG decoder's own default
    clsPNGParser::PlatformAttempt platformPngAttempt_;
    std::string reason_;
};

// The mask step shared by icon entries and icon picture objects, on the
// image's pixels in memory order. A 32-bit source brings its own alpha
// (premultiplied here); any other source is made transparent where its AND
// mask has a bit set. `data` must hold the 32-bit pixels from
// `colorBitsOffset`, or the mask rows of the image's width from `maskOffset`.
void ApplyIconMask(HostImage& image, std::span<const uint8_t> data, uint16_t bitCount, uint64_t colorBitsOffset,
                   uint64_t maskOffset, bool cursor);

}  // namespace imaging
