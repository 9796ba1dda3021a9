// ButtonPicture: making a picture from file bytes or from a handle, and the
// bytes it is stored as.
#include "ButtonPicture.h"

#include "BitmapFile.h"
#include "Handles.h"
#include "MemoryStream.h"

#include <olectl.h>

#include <array>
#include <cstring>
#include <limits>

namespace controls::button {

namespace {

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
    const win::ScreenDC screen;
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
    win::ComRef<IPersistStream> persist;
    if (FAILED(picture->QueryInterface(IID_IPersistStream, persist.ReceiveVoid()))) return data;
    const win::ComRef<IStream> stream = win::MemoryStreamOver({});
    if (stream && SUCCEEDED(persist->Save(stream.Get(), TRUE))) data.bytes = win::MemoryStreamBytes(stream.Get());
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

ButtonPicture::~ButtonPicture() = default;

PictureRef ButtonPicture::FromBytes(const PictureData& data) {
    if (data.bytes.empty() || data.bytes.size() > static_cast<size_t>(std::numeric_limits<LONG>::max())) {
        return nullptr;
    }
    const win::ComRef<IStream> stream = win::MemoryStreamOver(data.bytes);
    if (!stream) return nullptr;
    win::ComRef<IPicture> picture;
    const HRESULT loaded =
        OleLoadPicture(stream.Get(), static_cast<LONG>(data.bytes.size()), FALSE, IID_IPicture, picture.ReceiveVoid());
    if (FAILED(loaded) || !picture) return nullptr;

    std::shared_ptr<ButtonPicture> result(new ButtonPicture());
    if (!ReadPictureHandle(picture.Get(), result->type_, result->handle_)) return nullptr;
    result->picture_ = std::move(picture);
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
    // Until a picture owns the handle it is ours to destroy.
    win::Bitmap ownedBitmap(type == kTypeBitmap ? static_cast<HBITMAP>(handle) : nullptr);
    win::Icon ownedIcon(type == kTypeIcon ? static_cast<HICON>(handle) : nullptr);
    win::ComRef<IPicture> picture;
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, picture.ReceiveVoid())) || !picture) {
        return nullptr;
    }
    ownedBitmap.Release();
    ownedIcon.Release();
    std::shared_ptr<ButtonPicture> result(new ButtonPicture());
    result->type_ = type;
    result->handle_ = handle;
    result->data_ = SavePicture(picture.Get(), type, handle);
    result->picture_ = std::move(picture);
    return result;
}

}  // namespace controls::button
