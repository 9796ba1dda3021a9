#include "clsICOparser.h"

#include <cstdlib>

#include "ImageSizeLimit.h"

namespace imaging {
namespace {

constexpr int64_t kDirectoryBytes = 6;
constexpr int64_t kEntryBytes = 16;
// Bytes 14 and 15 of a PNG entry read as a 16-bit value: the letters "DR" of
// "IHDR". A bitmap entry has its bit count there.
constexpr uint16_t kPNGMarker = 21060;
constexpr uint16_t kPNGPlanes = 255;
constexpr uint32_t kPNGSignature0 = 0x474E5089;  // 137 'P' 'N' 'G', read little-endian
constexpr uint32_t kPNGSignature1 = 0x0A1A0A0D;
constexpr uint32_t kIHDR = 0x52444849;  // "IHDR" read little-endian

// Desired sizes below 1 mean the usual large icon.
constexpr int32_t kDefaultIconSize = 48;

int32_t EntrySize(uint8_t sizeByte) { return sizeByte == 0 ? 256 : sizeByte; }

uint32_t BigEndian32(ByteView& view, int64_t pos) {
    const uint32_t v = view.U32(pos);
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// A size read from a PNG header, as the entry's width or height byte. False
// when the size cannot be held by a directory entry.
bool SizeByteFromPNG(uint32_t size, uint8_t& sizeByte) {
    if (size == 256) {
        sizeByte = 0;
        return true;
    }
    if (size >= 1 && size <= 255) {
        sizeByte = uint8_t(size);
        return true;
    }
    return false;
}

// Bits per pixel a PNG header stands for, as an icon directory would count them.
uint16_t BitCountFromPNG(uint8_t bitDepth, uint8_t colourType) {
    if (bitDepth == 16) return 32;
    if (bitDepth == 0) return 0;
    switch (PngColourType(colourType)) {
        case PngColourType::Rgb: return 24;
        case PngColourType::GreyAlpha:
        case PngColourType::RgbAlpha: return 32;
        default: return bitDepth;
    }
}

// One row of a 1-, 4-, 8-, 16-, 24- or 32-bit BI_RGB entry into 32-bit host
// pixels (alpha byte 0; the mask step sets it).
void ExpandRow(const uint8_t* src, const uint8_t* palette, uint16_t bitCount, int32_t width, uint8_t* dst) {
    for (int32_t x = 0; x < width; ++x, dst += 4) {
        switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const uint32_t bit = uint32_t(x) * bitCount;
                const int shift = 8 - bitCount - int(bit % 8);
                const uint32_t index = (src[bit / 8] >> shift) & ((1u << bitCount) - 1);
                const uint8_t* rgbq = palette + 4 * index;  // blue, green, red, reserved
                dst[0] = rgbq[0];
                dst[1] = rgbq[1];
                dst[2] = rgbq[2];
                break;
            }
            case 16: {  // 5-5-5, each channel widened to 8 bits
                const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                const uint32_t b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
                dst[0] = uint8_t((b << 3) | (b >> 2));
                dst[1] = uint8_t((g << 3) | (g >> 2));
                dst[2] = uint8_t((r << 3) | (r >> 2));
                break;
            }
            case 24:
                dst[0] = src[3 * x];
                dst[1] = src[3 * x + 1];
                dst[2] = src[3 * x + 2];
                break;
            default:  // 32
                dst[0] = src[4 * x];
                dst[1] = src[4 * x + 1];
                dst[2] = src[4 * x + 2];
                break;
        }
        dst[3] = 0;
    }
}

bool IsSupportedBitCount(uint16_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

}  // namespace

bool clsICOparser::LoadStream(std::span<const uint8_t> inStream, int32_t desiredWidth, int32_t desiredHeight,
                              HostImage& image, int64_t streamOffset, int64_t streamLength) {
    array_ = inStream;
    dataOffset_ = streamOffset;
    data_ = ByteView(ClampedRange(inStream, streamOffset, streamLength));
    host_ = &image;
    reason_.clear();

    bool result = false;
    if (ReadDirectory() && EntryPass()) {
        result = true;
        if (desiredWidth < 1) desiredWidth = kDefaultIconSize;
        if (desiredHeight < 1) desiredHeight = kDefaultIconSize;
        const int32_t chosen = ChooseEntry(entries_, desiredWidth, desiredHeight);
        if (chosen > 0) {
            const DirectoryEntry& entry = entries_[size_t(chosen - 1)];
            if (entry.planes == kPNGPlanes)
                result = DecodePNGEntry(entry);
            else
                DecodeBitmapEntry(entry);
        } else {
            Refuse("no entry can be read");
        }
    }

    entries_.clear();
    data_ = ByteView();
    array_ = {};
    host_ = nullptr;
    return result;
}

bool clsICOparser::Refuse(const std::string& why) {
    reason_ = (type_ == 2 ? "cursor: " : "icon: ") + why;
    return false;
}

bool clsICOparser::ReadDirectory() {
    if (data_.size() < uint64_t(kDirectoryBytes)) return false;
    const uint16_t reserved = data_.U16(0);
    type_ = int16_t(data_.U16(2));
    const uint16_t count = data_.U16(4);
    if (count < 1 || reserved != 0 || (type_ != 1 && type_ != 2)) return false;

    const int64_t directoryEnd = kDirectoryBytes + kEntryBytes * count;
    if (!data_.Has(0, directoryEnd)) return Refuse("the directory runs past the end of the data");
    entries_.assign(size_t(count), DirectoryEntry{});
    uint64_t resourceBytes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t at = kDirectoryBytes + kEntryBytes * i;
        DirectoryEntry& entry = entries_[size_t(i)];
        entry.width = data_.U8(at);
        entry.height = data_.U8(at + 1);
        entry.planes = data_.U16(at + 4);
        entry.bitCount = data_.U16(at + 6);
        entry.bytesInResource = data_.U32(at + 8);
        entry.imageOffset = data_.U32(at + 12);
        resourceBytes += entry.bytesInResource;
    }
    if (!data_.ok() || uint64_t(directoryEnd) + resourceBytes > data_.size())
        return Refuse("the entries run past the end of the data");
    return true;
}

// Learns what each entry is. The last PNG entry's check, or a bitmap entry
// without any bit count, decides whether the file is taken at all.
bool clsICOparser::EntryPass() {
    bool valid = true;
    const char* why = nullptr;  // while not valid
    for (DirectoryEntry& entry : entries_) {
        entry.planes = 1;
        // An entry whose data does not lie inside the file is unreadable: it
        // is never chosen, but it does not spoil the entries that are fine.
        if (!data_.Has(entry.imageOffset, 16) || !data_.Has(entry.imageOffset, entry.bytesInResource)) {
            entry.bitCount = 0;
            continue;
        }
        const uint16_t marker = data_.U16(int64_t{entry.imageOffset} + 14);
        if (marker == kPNGMarker) {
            valid = CheckPNGEntry(entry);
            why = "a PNG entry's header cannot be read";
        } else if (marker != 0) {
            entry.bitCount = marker;
        } else if (entry.bitCount == 0) {
            valid = false;
            why = "an entry gives no bit count";
        }
        // A header bit count of 0 with one in the directory: the entry's copy
        // already holds the directory's count, which is what decoding uses.
    }
    return valid || Refuse(why);
}

bool clsICOparser::CheckPNGEntry(DirectoryEntry& entry) {
    entry.planes = kPNGPlanes;
    const int64_t at = entry.imageOffset;
    if (!data_.Has(at, 26)) {
        entry.bitCount = 0;
        return false;
    }
    if (data_.U32(at) != kPNGSignature0 || data_.U32(at + 4) != kPNGSignature1 || data_.U32(at + 12) != kIHDR)
        return false;
    // A size a directory cannot hold makes the bit count come from IHDR again.
    if (!SizeByteFromPNG(BigEndian32(data_, at + 16), entry.width)) entry.bitCount = 0;
    if (!SizeByteFromPNG(BigEndian32(data_, at + 20), entry.height)) entry.bitCount = 0;
    if (entry.bitCount == 0) entry.bitCount = BitCountFromPNG(data_.U8(at + 24), data_.U8(at + 25));
    return entry.bitCount > 0;
}

int32_t clsICOparser::ChooseEntry(std::vector<DirectoryEntry>& entries, int32_t width, int32_t height) {
    const size_t n = entries.size();
    if (n < 2) return (n == 1 && entries[0].bitCount != 0) ? 1 : 0;

    // Larger entries cost their extra size, smaller ones twice their missing
    // size (negative), and every entry its distance from 32 bits.
    int64_t best = 10000;
    int32_t chosen = 0;
    for (size_t i = 0; i < n; ++i) {
        DirectoryEntry& entry = entries[i];
        entry.score = 0;
        if (entry.bitCount == 0) continue;
        int64_t dw = int64_t{EntrySize(entry.width)} - width;
        if (dw < 0) dw *= 2;
        int64_t dh = int64_t{EntrySize(entry.height)} - height;
        if (dh < 0) dh *= 2;
        const int64_t score = entry.bitCount > 32 ? -10000 : dw + dh + std::llabs(32 - int64_t{entry.bitCount});
        entry.score = score;
        if (score == 0) return int32_t(i + 1);
        if (score > 0 && score < best) {
            best = score;
            chosen = int32_t(i + 1);
        }
    }
    if (chosen > 0) return chosen;

    // Only smaller entries (or too deep ones): walk back from the last entry;
    // the bit-depth term counts once more, ties keep the later entry. Unusable
    // entries take no part: choosing one would give no picture at all.
    for (size_t i = n; i-- > 0;) {
        const DirectoryEntry& entry = entries[i];
        if (entry.bitCount == 0) continue;
        const int64_t score = std::llabs(entry.score) + std::llabs(32 - int64_t{entry.bitCount});
        if (score < best) {
            best = score;
            chosen = int32_t(i + 1);
        }
    }
    if (chosen > 0) return chosen;
    return entries[0].bitCount != 0 ? 1 : 0;
}

bool clsICOparser::DecodePNGEntry(const DirectoryEntry& entry) {
    clsPNGParser png;
    if (maxPNGDecodedBytes_ >= 0) png.SetMaxDecodedBytes(maxPNGDecodedBytes_);
    png.SetPlatformAttempt(platformPngAttempt_);
    const bool result = png.LoadStream(array_, *host_, dataOffset_ + entry.imageOffset, entry.bytesInResource);
    if (host_->BitsPointer() != nullptr) {
        host_->SetImageType(ImageTypePNGIcon);
    } else {
        // The PNG decoder's reason without its own "PNG: ".
        const std::string& why = png.RefusalReason();
        Refuse("PNG entry: " + (why.empty() ? std::string("not PNG data") : why.substr(why.find(": ") + 2)));
    }
    return result;
}

// A bitmap entry that cannot be decoded (an unknown depth or compression, or
// pixels, colour table or mask outside the data) leaves the image empty.
void clsICOparser::DecodeBitmapEntry(const DirectoryEntry& entry) {
    const int32_t width = EntrySize(entry.width);
    const int32_t height = EntrySize(entry.height);
    if (!host_->InitializeDIB(width, height)) {
        Refuse("no memory for a " + SizeText(width, height) + " entry");
        return;
    }

    const int64_t at = entry.imageOffset;
    const int64_t headerSize = data_.U32(at);
    const uint16_t bits = entry.bitCount;
    const int64_t colorBitsOffset = at + headerSize + (bits <= 15 ? (int64_t{1} << bits) * 4 : 0);
    const int64_t maskBytes = int64_t(DibRowBytes(1, uint64_t(width))) * height;
    const int64_t maskOffset = at + int64_t{entry.bytesInResource} - maskBytes;
    const bool pixelsFit =
        bits == 32 ? data_.Has(colorBitsOffset, int64_t{width} * height * 4) : data_.Has(maskOffset, maskBytes);
    const char* why = pixelsFit ? ExpandBitmapEntry(entry, colorBitsOffset)
                                : "the entry's pixels or mask run past the end of the data";
    if (why) {
        host_->DestroyDIB();
        Refuse(why);
        return;
    }
    ApplyIconMask(*host_, data_.bytes(), bits, uint64_t(colorBitsOffset), uint64_t(maskOffset), type_ == 2);
}

const char* clsICOparser::ExpandBitmapEntry(const DirectoryEntry& entry, int64_t colorBitsOffset) {
    const uint16_t bits = entry.bitCount;
    const int32_t width = host_->Width();
    const int32_t height = host_->Height();
    const int64_t at = entry.imageOffset;
    if (!IsSupportedBitCount(bits)) return "the entry's bit count is not 1, 4, 8, 16, 24 or 32";
    // Only uncompressed pixels (a 20-byte header at least, compression 0).
    if (!data_.Has(at, 20)) return "the entry's header runs past the end of the data";
    if (data_.U32(at + 16) != 0) return "the entry is compressed";

    const uint8_t* palette = nullptr;
    if (bits <= 8) {
        const auto table = data_.Range(at + data_.U32(at), (int64_t{1} << bits) * 4);
        if (!data_.ok()) return "the entry's colour table runs past the end of the data";
        palette = table.data();
    }
    const int64_t rowBytes = int64_t(DibRowBytes(bits, uint64_t(width)));
    const auto pixels = data_.Range(colorBitsOffset, rowBytes * height);
    if (!data_.ok()) return "the entry's pixels run past the end of the data";

    // Icon rows are bottom-up like the host's: row r goes to row r.
    uint8_t* dst = host_->BitsPointer();
    for (int32_t row = 0; row < height; ++row)
        ExpandRow(pixels.data() + rowBytes * row, palette, bits, width, dst + int64_t{row} * width * 4);
    return nullptr;
}

void ApplyIconMask(HostImage& image, std::span<const uint8_t> data, uint16_t bitCount, uint64_t colorBitsOffset,
                   uint64_t maskOffset, bool cursor) {
    const uint64_t width = uint64_t(image.Width());
    const uint64_t height = uint64_t(image.Height());
    uint8_t* pixel = image.BitsPointer();
    if (pixel == nullptr) return;

    if (bitCount == 32) {
        const uint64_t bytes = width * height * 4;
        if (colorBitsOffset > data.size() || bytes > data.size() - colorBitsOffset) return;
        const uint8_t* source = data.data() + colorBitsOffset;
        for (uint64_t i = 0; i < width * height; ++i, pixel += 4) {
            const uint32_t a = source[4 * i + 3];
            if (a == 0) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            } else if (a == 255) {
                pixel[3] = 255;
            } else {
                for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(a * pixel[c] / 255);
                pixel[3] = uint8_t(a);
            }
        }
        image.SetImageType(cursor ? ImageTypeCursorAlpha : ImageTypeIconAlpha);
        image.SetAlpha(true);
        return;
    }

    const uint64_t rowBytes = DibRowBytes(1, width);
    if (maskOffset > data.size() || rowBytes * height > data.size() - maskOffset) return;
    bool anyTransparent = false;
    for (uint64_t row = 0; row < height; ++row) {
        const uint8_t* mask = data.data() + maskOffset + row * rowBytes;
        for (uint64_t x = 0; x < width; ++x, pixel += 4) {
            // The first pixel of eight is the byte's most significant bit.
            if ((mask[x >> 3] >> (7 - (x & 7))) & 1) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                anyTransparent = true;
            } else {
                pixel[3] = 255;
            }
        }
    }
    image.SetImageType(cursor ? ImageTypeCursor : ImageTypeIcon);
    image.SetAlpha(anyTransparent);
}

}  // namespace imaging
