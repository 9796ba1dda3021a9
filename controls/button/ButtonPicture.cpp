// ButtonPicture: making a picture from file bytes or from a handle, and the
// bytes it is stored as.
#include "ButtonPicture.h"

#include "BitmapFile.h"
#include "GdiHandles.h"

#include <olectl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace controls {

namespace {

// The bytes of a memory stream from its start to its current position.
std::vector<uint8_t> StreamBytes(IStream* stream) {
    std::vector<uint8_t> bytes;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    HGLOBAL global = nullptr;
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &end)) || FAILED(GetHGlobalFromStream(stream, &global))) {
        return bytes;
    }
    const SIZE_T count = std::min<SIZE_T>(GlobalSize(global), static_cast<SIZE_T>(end.QuadPart));
    if (const void* memory = GlobalLock(global)) {
        const auto* first = static_cast<const uint8_t*>(memory);
        bytes.assign(first, first + count);
        GlobalUnlock(global);
    }
    return bytes;
}

// A bitmap as a 32-bit bottom-up bitmap file (54-byte header). The
// platform's own persisted form of a bitmap is not used: some versions write
// a bit-field header without its masks, which no loader reads back.
PictureData BitmapFileBytes(HBITMAP bitmap) {
    PictureData data;
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return data;
    const uint64_t pixelBytes = uint64_t(info.bmWidth) * uint64_t(info.bmHeight) * 4;
    if (pixelBytes > (uint64_t{1} << 30)) return data;
    std::array<uint8_t, imaging::kBitmapHeaderBytes> fileHeader;
    if (!imaging::BuildBitmapFileHeader(info.bmWidth, info.bmHeight, fileHeader)) return data;
    // The rows are read in the form the file's own BITMAPINFOHEADER describes.
    BITMAPINFO header{};
    std::memcpy(&header.bmiHeader, fileHeader.data() + sizeof(BITMAPFILEHEADER), sizeof(BITMAPINFOHEADER));
    std::vector<uint8_t> bytes(fileHeader.begin(), fileHeader.end());
    bytes.resize(fileHeader.size() + pixelBytes);
    WindowDC screen(nullptr);
    const int rows = screen ? GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(info.bmHeight),
                                        bytes.data() + fileHeader.size(), &header, DIB_RGB_COLORS)
                            : 0;
    if (rows != info.bmHeight) return data;
    data.bytes = std::move(bytes);
    return data;
}

// The file bytes of a platform picture. Its persisted form may carry an
// 8-byte prefix ("lt\0\0" and the length of the file that follows), which
// is dropped so that the stored bytes are the image file itself.
PictureData SavePicture(IPicture* picture, int16_t type, HANDLE handle) {
    if (type == ButtonPicture::kTypeBitmap) return BitmapFileBytes(static_cast<HBITMAP>(handle));
    PictureData data;
    IPersistStream* persist = nullptr;
    if (FAILED(picture->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) return data;
    IStream* stream = nullptr;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        if (SUCCEEDED(persist->Save(stream, TRUE))) data.bytes = StreamBytes(stream);
        stream->Release();
    }
    persist->Release();
    std::vector<uint8_t>& bytes = data.bytes;
    if (bytes.size() >= 8 && bytes[0] == 'l' && bytes[1] == 't' && bytes[2] == 0 && bytes[3] == 0) {
        uint32_t length = 0;
        std::memcpy(&length, &bytes[4], 4);
        if (length <= bytes.size() - 8)
            bytes = std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + length);
        else
            bytes.clear();
    }
    return data;
}

// The picture's type and handle, or false when it has neither a bitmap nor an icon.
bool ReadPictureHandle(IPicture* picture, int16_t& type, HANDLE& handle) {
    SHORT pictureType = PICTYPE_NONE;
    OLE_HANDLE oleHandle = 0;
    if (FAILED(picture->get_Type(&pictureType)) || FAILED(picture->get_Handle(&oleHandle))) return false;
    if (pictureType != PICTYPE_BITMAP && pictureType != PICTYPE_ICON) return false;
    type = pictureType;
    handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(oleHandle));
    return handle != nullptr;
}

}  // namespace

ButtonPicture::~ButtonPicture() {
    if (picture_) picture_->Release();
}

PictureRef ButtonPicture::FromBytes(const PictureData& data) {
    if (data.bytes.empty() || data.bytes.size() > static_cast<size_t>(std::numeric_limits<LONG>::max())) {
        return nullptr;
    }
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, data.bytes.size());
    if (!global) return nullptr;
    if (void* target = GlobalLock(global)) {
        std::memcpy(target, data.bytes.data(), data.bytes.size());
        GlobalUnlock(global);
    }
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(global, TRUE, &stream))) {
        GlobalFree(global);
        return nullptr;
    }
    IPicture* picture = nullptr;
    const HRESULT loaded = OleLoadPicture(stream, static_cast<LONG>(data.bytes.size()), FALSE, IID_IPicture,
                                          reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(loaded) || !picture) return nullptr;

    std::shared_ptr<ButtonPicture> result(new ButtonPicture());
    result->picture_ = picture;
    if (!ReadPictureHandle(picture, result->type_, result->handle_)) return nullptr;
    result->data_ = data;
    return result;
}

PictureRef ButtonPicture::FromHandle(int16_t type, HANDLE handle) {
    if (!handle) return nullptr;
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    if (type == kTypeBitmap) {
        description.picType = PICTYPE_BITMAP;
        description.bmp.hbitmap = static_cast<HBITMAP>(handle);
    } else if (type == kTypeIcon) {
        description.picType = PICTYPE_ICON;
        description.icon.hicon = static_cast<HICON>(handle);
    } else {
        return nullptr;
    }
    IPicture* picture = nullptr;
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture))) ||
        !picture) {
        if (type == kTypeBitmap)
            DeleteObject(handle);
        else
            DestroyIcon(static_cast<HICON>(handle));
        return nullptr;
    }
    std::shared_ptr<ButtonPicture> result(new ButtonPicture());
    result->picture_ = picture;
    result->type_ = type;
    result->handle_ = handle;
    result->data_ = SavePicture(picture, type, handle);
    return result;
}

}  // namespace controls
