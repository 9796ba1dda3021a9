// cls32bppDIB: the loaders in front of the central dispatcher.
#include <algorithm>
#include <string>

#include "Com.h"
#include "PictureObjects.h"
#include "cls32bppDIB.h"
#include "mdlParsers.h"

namespace imaging {

namespace {

// Shorter data cannot be any picture we read (a bitmap header alone is 54 bytes).
constexpr int64_t kMinPictureBytes = 57;

// Makes a picture object that owns `handle`; when none can be made the
// handle is destroyed here, since the caller has handed it over.
win::ComRef<IPicture> PictureFromHandle(HANDLE handle, SHORT kind) {
    // Zeroed first, so the union fields that the chosen kind does not use stay null.
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof(PICTDESC);
    desc.picType = UINT(kind);
    if (kind == PICTYPE_ICON)
        desc.icon.hicon = static_cast<HICON>(handle);
    else
        desc.bmp.hbitmap = static_cast<HBITMAP>(handle);
    win::ComRef<IPicture> picture;
    // The TRUE argument hands the handle to the picture object, which destroys it on its last
    // release. That is why only the failing branch below deletes it.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, picture.ReceiveVoid()))) {
        picture.Reset();
        if (kind == PICTYPE_ICON)
            DestroyIcon(static_cast<HICON>(handle));
        else
            DeleteObject(handle);
    }
    return picture;
}

std::string TooShortText(int64_t length) { return std::to_string(length) + " bytes, too short for a picture"; }

// Reads the directory entry without opening the file. A missing path or a folder gives false and
// leaves `length` untouched.
bool FileLength(const std::wstring& filename, int64_t& length) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(filename.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    length = int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return true;
}

}  // namespace

// Both refusals come before the dispatcher is called, so a missing or short file leaves the
// current picture in place.
bool cls32bppDIB::LoadPicture_File(const std::wstring& filename, int32_t iconCx, int32_t iconCy, bool saveFormat) {
    // Hidden, system, read-only and archive files all count as existing.
    int64_t length = 0;
    if (filename.empty() || !FileLength(filename, length)) return Refuse("no such file");
    if (length < kMinPictureBytes) return Refuse(TooShortText(length));
    return LoadPicture_Dispatch(filename, {}, iconCx, iconCy, 0, 0, saveFormat);
}

// Settles the range first, then hands it on. A negative start becomes 0 and a length of 0 means up
// to the end: 65 bytes with start 5 and length 0 give a length of 60. A refusal here leaves the
// current picture alone.
bool cls32bppDIB::LoadPicture_Stream(std::span<const uint8_t> inStream, int32_t iconCx, int32_t iconCy,
                                     int64_t streamStart, int64_t streamLength, bool saveFormat) {
    if (ArrayIsEmpty(inStream)) return Refuse(TooShortText(0));
    const int64_t size = int64_t(inStream.size());
    if (streamStart < 0) streamStart = 0;
    if (streamLength == 0) streamLength = size - streamStart;
    // A start beyond the end has made the length negative by now (size 65, start 66 gives -1), so
    // it is refused here and reported as 0 bytes.
    if (streamLength < kMinPictureBytes) return Refuse(TooShortText(std::max<int64_t>(streamLength, 0)));
    // Compares with the remaining size instead of adding start and length, because that sum would
    // overflow for a length near INT64_MAX.
    if (streamStart >= size || streamLength > size - streamStart) return Refuse("the range lies outside the data");
    return LoadPicture_Dispatch({}, inStream, iconCx, iconCy, streamStart, streamLength, saveFormat);
}

// Keeps the reason and returns false, so a loader can refuse in one return statement. The picture
// itself is not touched.
bool cls32bppDIB::Refuse(std::string why) {
    refusalReason_ = std::move(why);
    return false;
}

// Unlike the file and stream loaders this empties the image first, so a resource that cannot be
// found leaves no picture. A text section names a custom type whose bytes go through
// LoadPicture_Stream; a numeric one selects a bitmap, icon or cursor that Windows loads itself.
// The icon size and the stream range matter only for the text case.
bool cls32bppDIB::LoadPicture_Resource(const ResourceName& resIndex, const ResourceName& resSection,
                                       HMODULE resourceHost, int32_t iconCx, int32_t iconCy, int64_t streamStart,
                                       int64_t streamLength) {
    DestroyDIB();
    HMODULE module = resourceHost ? resourceHost : GetModuleHandleW(nullptr);
    if (resSection.IsText()) {
        HRSRC found = FindResourceW(module, resIndex.ForApi(), resSection.ForApi());
        if (!found) return false;
        HGLOBAL loaded = LoadResource(module, found);
        // The pointer leads straight into the loaded module, so there is nothing to free, but the
        // module must stay loaded until the stream loader returns.
        const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
        const DWORD size = SizeofResource(module, found);
        if (!bytes || size == 0) return false;
        return LoadPicture_Stream({bytes, size}, iconCx, iconCy, streamStart, streamLength, false);
    }
    UINT imageKind = 0;
    SHORT pictureKind = PICTYPE_ICON;
    // Cursors keep the icon picture kind, since Windows lets an HCURSOR be used as an HICON.
    switch (resSection.Number()) {
        case 0:
            imageKind = IMAGE_BITMAP;
            pictureKind = PICTYPE_BITMAP;
            break;
        case 1: imageKind = IMAGE_ICON; break;
        case 2: imageKind = IMAGE_CURSOR; break;
        default: return false;
    }
    // Declared before the picture so that it is destroyed after it: the picture must be released
    // while OLE is still initialised.
    win::ScopedOleInit com;
    // LR_CREATEDIBSECTION keeps the bitmap in its stored colour format instead of converting it to
    // the display's.
    const UINT flags = imageKind == IMAGE_BITMAP ? LR_CREATEDIBSECTION : LR_DEFAULTCOLOR;
    HANDLE handle = LoadImageW(module, resIndex.ForApi(), imageKind, 0, 0, flags);
    if (!handle) return false;
    win::ComRef<IPicture> picture = PictureFromHandle(handle, pictureKind);
    return picture && LoadPicture_StdPicture(picture.Get());
}

// The result tells whether the image holds a DIB afterwards, not what the converter did. If a
// converter leaves an earlier picture in place, the answer is true.
bool cls32bppDIB::LoadPicture_StdPicture(IPicture* picture) {
    if (!picture) return false;
    SHORT kind = PICTYPE_UNINITIALIZED;
    // A picture whose type cannot be read is treated as a bitmap.
    if (FAILED(picture->get_Type(&kind)) || kind == PICTYPE_BITMAP)
        ConvertBitmapPicture(picture, *this, 0);
    else
        ConvertIconPicture(picture, *this);
    return bool(dib_);
}

// Takes the handle over once a picture object is attempted: it is then destroyed with the picture,
// or by PictureFromHandle on failure. A handle refused before that still belongs to the caller.
bool cls32bppDIB::LoadPicture_ByHandle(HANDLE handle) {
    if (!handle) return false;
    win::ScopedOleInit com;
    win::ComRef<IPicture> picture;
    const DWORD objectType = GetObjectType(static_cast<HGDIOBJ>(handle));
    if (objectType == OBJ_BITMAP || objectType == OBJ_METAFILE || objectType == OBJ_ENHMETAFILE) {
        picture = PictureFromHandle(handle, PICTYPE_BITMAP);
    } else {
        // Icons are not GDI objects, so GetObjectType does not know them. GetIconInfo is the test
        // here, and other handles such as a brush fail it.
        ICONINFO info{};
        if (!GetIconInfo(static_cast<HICON>(handle), &info)) return false;
        // GetIconInfo creates new bitmaps that the caller must delete. A black-and-white icon has
        // no colour bitmap, hence the null checks.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        picture = PictureFromHandle(handle, PICTYPE_ICON);
    }
    return picture && LoadPicture_StdPicture(picture.Get());
}

}  // namespace imaging
