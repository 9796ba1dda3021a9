// String table, custom resources and picture resources of the program file.
#include "AppHost.h"

#include <utility>

namespace common {

std::optional<std::wstring> LoadResString(UINT id) {
    // With a zero buffer size LoadStringW hands out a pointer into the
    // resource itself, so strings of any length come back whole.
    const wchar_t* text = nullptr;
    int n = LoadStringW(Instance(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) return std::nullopt;
    return std::wstring(text, static_cast<size_t>(n));
}

std::optional<std::vector<uint8_t>> LoadResData(UINT id, const std::wstring& type) {
    HMODULE module = Instance();
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type.c_str());
    if (!info) return std::nullopt;
    DWORD size = SizeofResource(module, info);
    HGLOBAL loaded = LoadResource(module, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return std::nullopt;
    auto* first = static_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(first, first + size);
}

Picture::Picture(Picture&& other) noexcept : kind_(other.kind_), handle_(std::exchange(other.handle_, nullptr)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
    if (this != &other) {
        reset();
        kind_ = other.kind_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void Picture::reset() {
    if (!handle_) return;
    switch (kind_) {
        case PictureKind::Bitmap: DeleteObject(handle_); break;
        case PictureKind::Icon: DestroyIcon(static_cast<HICON>(handle_)); break;
        case PictureKind::Cursor: DestroyCursor(static_cast<HCURSOR>(handle_)); break;
    }
    handle_ = nullptr;
}

Picture LoadResPicture(UINT id, PictureKind kind) {
    UINT type = kind == PictureKind::Bitmap ? IMAGE_BITMAP : kind == PictureKind::Icon ? IMAGE_ICON : IMAGE_CURSOR;
    // Icons and cursors at their default size; bitmaps as device-independent
    // sections so their pixels can be read back.
    UINT flags = kind == PictureKind::Bitmap ? LR_CREATEDIBSECTION : LR_DEFAULTSIZE;
    HANDLE h = LoadImageW(Instance(), MAKEINTRESOURCEW(id), type, 0, 0, flags);
    if (!h) return {};
    return Picture(kind, h);
}

}  // namespace common
