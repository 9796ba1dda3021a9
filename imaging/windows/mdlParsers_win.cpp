// The Windows half of mdlParsers: files, OLE pictures from bytes, and regions
// from the alpha of an image.
#include "mdlParsers_win.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "Handles.h"
#include "HostImage.h"
#include "PictureLoaderBounds.h"
#include "MemoryStream.h"

namespace imaging {

// The size is read once, and exactly that many bytes must then arrive. A file that shrinks
// meanwhile counts as a failure, and bytes added to it later are not picked up.
bool ReadWholeFile(const std::wstring& filename, std::vector<uint8_t>& bytes) {
    bytes.clear();
    win::KernelHandle file(CreateFileW(filename.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 ||
        size.QuadPart > std::numeric_limits<int32_t>::max())
        return false;
    try {
        bytes.resize(size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // One ReadFile call may deliver less than was asked for, so the loop goes on from `done`.
    // Requests are capped at 1 GiB, so a file of 2 GiB less one byte takes at least two rounds.
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
        // Success with zero bytes means the end came early. Without that test the loop would never
        // finish.
        if (!ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr) || got == 0) {
            bytes.clear();
            return false;
        }
        done += got;
    }
    return true;
}

win::ComRef<IPicture> PictureFromBytes(std::span<const uint8_t> bytes, int64_t start, int64_t length) {
    win::ComRef<IPicture> picture;
    // The start is checked before it is subtracted, and start + length is never formed, so huge
    // values cannot overflow. With 100 bytes and start 90, length 10 passes and 11 is refused.
    if (start < 0 || length <= 0 || start > int64_t(bytes.size()) || length > int64_t(bytes.size()) - start)
        return picture;
    const std::span<const uint8_t> range = bytes.subspan(size_t(start), size_t(length));
    // The platform loader would allocate whatever the headers declare, and
    // decode pictures inside other formats that we never checked.
    if (!JudgeForPictureLoader(range).Allowed()) return picture;
    const win::ComRef<IStream> stream = win::MemoryStreamOver(range);
    if (!stream) return picture;
    // Size 0 lets the loader read the stream to its end, which is the end of `range`.
    if (FAILED(OleLoadPicture(stream.Get(), 0, FALSE, IID_IPicture, picture.ReceiveVoid()))) picture.Reset();
    return picture;
}

namespace {

// The region header occupies the two RECT records before the first
// rectangle: 32 bytes, exactly as ExtCreateRegion wants them before the list.
static_assert(sizeof(RGNDATAHEADER) == 2 * sizeof(RECT));

// Runs of pixels with non-zero alpha in one row become rectangles.
void AppendRowRuns(const uint8_t* row, int32_t width, int32_t top, std::vector<RECT>& rects, size_t& count) {
    // Each run is half open: for alpha 0, 255, 255, 0 the rectangle goes from x = 1 to 3. Records
    // 0 and 1 stay free for the header, so run number `count` lands at index count + 2.
    int32_t x = 0;
    while (x < width) {
        while (x < width && row[x * 4 + 3] == 0) ++x;
        if (x == width) break;
        const int32_t runStart = x;
        while (x < width && row[x * 4 + 3] != 0) ++x;
        // The list grows by Width * 3 records whenever it is full.
        if (count + 2 >= rects.size()) rects.resize(rects.size() + size_t(width) * 3);
        rects[count + 2] = RECT{runStart, top, x, top + 1};
        ++count;
    }
}

}  // namespace

HRGN RegionFromRects(std::vector<RECT>& rects, int64_t first, int64_t last, int32_t left, int32_t width) {
    // `first` must be at least 2, because the header is written over records first - 2 and first -
    // 1.
    if (first < 2 || last < first || last >= int64_t(rects.size())) return nullptr;
    const int64_t count = last - first + 1;
    // 2^26 rectangles of 16 bytes make 2^30 bytes, which with the 32 of the header still fits.
    if (count > (int64_t{1} << 26)) return nullptr;  // bytes must fit a DWORD
    auto* header = reinterpret_cast<RGNDATAHEADER*>(&rects[size_t(first - 2)]);
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = DWORD(count);
    header->nRgnSize = DWORD(count * sizeof(RECT));
    header->rcBound = RECT{left, rects[size_t(first)].top, left + width, rects[size_t(last)].bottom};
    return ExtCreateRegion(nullptr, DWORD(sizeof(RGNDATAHEADER) + count * sizeof(RECT)),
                           reinterpret_cast<const RGNDATA*>(header));
}

HRGN RegionFromRectBatches(std::vector<RECT>& rects, int64_t last, int32_t left, int32_t width) {
    constexpr int64_t kBatchStep = 2000;
    win::Region result;
    // Batches must go upwards: the second one (2002 to 4002) writes its header over records 2000
    // and 2001, which the first has already used. Record 2002 is in both, which does no harm under
    // RGN_OR.
    for (int64_t start = 2; start <= last; start += kBatchStep) {
        const int64_t end = std::min(last, start + kBatchStep);
        win::Region batch(RegionFromRects(rects, start, end, left, width));
        if (!batch) return nullptr;  // `result` deletes what was built so far
        if (!result) {
            result.Reset(batch.Release());
        } else if (CombineRgn(result.Get(), result.Get(), batch.Get(), RGN_OR) == ERROR) {
            return nullptr;
        }
    }
    return result.Release();
}

HRGN RegionFromAlpha(const HostImage& image) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (width <= 0) return nullptr;
    if (!image.Alpha()) return CreateRectRgn(0, 0, width, height);
    const uint8_t* pixels = image.BitsPointer();
    if (!pixels) return nullptr;

    std::vector<RECT> rects;
    size_t count = 0;
    try {
        rects.resize(size_t(width) * 3 + 1);
        // Rows are stored bottom first while region coordinates run downwards, so stored row 0 of
        // a 50-row image gets top 49.
        for (int32_t j = 0; j < height; ++j) {
            const uint8_t* row = pixels + size_t(j) * size_t(image.ScanWidth());
            AppendRowRuns(row, width, height - j - 1, rects, count);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (count == 0) return nullptr;
    // Rectangles start at index 2, so a single one gives last = 2.
    const int64_t last = int64_t(count) + 1;
    HRGN region = RegionFromRects(rects, 2, last, 0, width);
    // The failed attempt overwrote only records 0 and 1, so the list is still whole for the
    // batches.
    if (!region && count > 2000) region = RegionFromRectBatches(rects, last, 0, width);
    return region;
}

}  // namespace imaging
