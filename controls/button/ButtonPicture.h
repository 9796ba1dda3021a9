// ButtonPicture: a picture property of the push button (PictureNormal,
// PictureOver, MouseIcon) and how it goes to and comes back from the
// property bag: the bytes of the image file it was made from, or for a
// picture made from a handle the bytes the button writes for it.
#pragma once

#include "Com.h"
#include "PropertyBag.h"

#include <windows.h>
#include <ocidl.h>

#include <cstdint>
#include <memory>

namespace controls::button {

// A picture object (PictureNormal, PictureOver, MouseIcon): a bitmap or an
// icon/cursor, with the file bytes it is stored as. Immutable once made, so
// the container and the button can share one.
class ButtonPicture {
public:
    // Platform picture types (PICTYPE_*): 1 bitmap, 3 icon (cursors too).
    static constexpr int16_t kTypeBitmap = 1;
    static constexpr int16_t kTypeIcon = 3;

    // From the bytes of a bitmap, icon or cursor file; null when they do not load.
    static std::shared_ptr<const ButtonPicture> FromBytes(const PictureData& data);
    // Takes over a bitmap (kTypeBitmap) or an icon/cursor (kTypeIcon) handle;
    // null when it cannot be wrapped (the handle is then destroyed).
    static std::shared_ptr<const ButtonPicture> FromHandle(int16_t type, HANDLE handle);

    ~ButtonPicture();
    ButtonPicture(const ButtonPicture&) = delete;
    ButtonPicture& operator=(const ButtonPicture&) = delete;

    int16_t Type() const { return type_; }
    HANDLE Handle() const { return handle_; }
    HBITMAP Bitmap() const { return type_ == kTypeBitmap ? static_cast<HBITMAP>(handle_) : nullptr; }
    HICON Icon() const { return type_ == kTypeIcon ? static_cast<HICON>(handle_) : nullptr; }
    // The bytes to store it as (empty when the platform cannot write it).
    const PictureData& Data() const { return data_; }

private:
    ButtonPicture() = default;
    win::ComRef<IPicture> picture_;  // owns the handle
    int16_t type_ = 0;
    HANDLE handle_ = nullptr;
    PictureData data_;
};
using PictureRef = std::shared_ptr<const ButtonPicture>;

}  // namespace controls::button
