// String table, custom resources and picture resources of the program file.
#include "AppHost.h"
#include "ProgramResources.h"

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

HBITMAP Picture::bitmap() const {
    const auto* owner = std::get_if<win::Bitmap>(&owned_);
    return owner ? owner->Get() : nullptr;
}

HICON Picture::icon() const {
    if (const auto* owner = std::get_if<win::Icon>(&owned_)) return owner->Get();
    if (const auto* owner = std::get_if<win::Cursor>(&owned_)) return owner->Get();
    return nullptr;
}

Picture LoadResPicture(UINT id, PictureKind kind) {
    UINT type = kind == PictureKind::Bitmap ? IMAGE_BITMAP : kind == PictureKind::Icon ? IMAGE_ICON : IMAGE_CURSOR;
    // Icons and cursors at their default size; bitmaps as device-independent
    // sections so their pixels can be read back.
    UINT flags = kind == PictureKind::Bitmap ? LR_CREATEDIBSECTION : LR_DEFAULTSIZE;
    HANDLE h = LoadImageW(Instance(), MAKEINTRESOURCEW(id), type, 0, 0, flags);
    switch (kind) {
        case PictureKind::Bitmap: return Picture(win::Bitmap(static_cast<HBITMAP>(h)));
        case PictureKind::Icon: return Picture(win::Icon(static_cast<HICON>(h)));
        case PictureKind::Cursor: return Picture(win::Cursor(static_cast<HCURSOR>(h)));
    }
    return {};
}

HICON ProgramIcon() {
    return static_cast<HICON>(
        LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

}  // namespace common
