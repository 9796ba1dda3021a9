#pragma once
// The image object of the library (Windows): one 32-bit DIB section with
// per-pixel alpha, its loaders (which offer the data to the format parsers
// in a fixed order), and its output: drawing, scaling, copying and saving as
// a 32-bit bitmap.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Handles.h"
#include "HostImage.h"

namespace imaging {

// A resource named by number or by text.
class ResourceName {
public:
    ResourceName(int32_t number) : number_(number) {}
    ResourceName(const wchar_t* text) : text_(text ? text : L""), isText_(true) {}
    ResourceName(std::wstring text) : text_(std::move(text)), isText_(true) {}
    bool IsText() const { return isText_; }
    int32_t Number() const { return number_; }
    // The form FindResourceW and LoadImageW take.
    const wchar_t* ForApi() const { return isText_ ? text_.c_str() : MAKEINTRESOURCEW(uint16_t(number_)); }

private:
    int32_t number_ = 0;
    std::wstring text_;
    bool isText_ = false;
};

class cls32bppDIB final : public HostImage {
public:
    cls32bppDIB();
    ~cls32bppDIB() override;
    cls32bppDIB(const cls32bppDIB&) = delete;
    cls32bppDIB& operator=(const cls32bppDIB&) = delete;

    // --- Lifetime and memory (host-image interface) ---
    // A new all-zero bottom-up image; a negative height counts as its
    // absolute value. False (image empty) for width < 1, height 0 or a
    // failed DIB section.
    bool InitializeDIB(int32_t width, int32_t height) override;
    // Frees the DIB, the device context and the kept source bytes; resets
    // every property but ManageOwnDC.
    void DestroyDIB() override;

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    uint8_t* BitsPointer() const override { return bits_; }
    bool Alpha() const override { return alpha_; }
    void SetAlpha(bool alpha) override { alpha_ = alpha; }
    ImageTypes ImageType() const override { return imageType_; }
    void SetImageType(ImageTypes type) override { imageType_ = type; }

    HBITMAP handle() const { return dib_.Get(); }
    bool ManageOwnDC() const { return manageOwnDC_; }
    void SetManageOwnDC(bool manage);
    // True only on Windows 95 with per-pixel alpha (that system cannot blend),
    // where a 64-bit program never runs.
    bool isWin95Alpha() const { return false; }

    // True: selects the DIB into the image's memory DC (made when missing)
    // and returns that DC; 0 when there is no picture. False: undoes it
    // (deleting the DC unless ManageOwnDC) and returns 0.
    HDC LoadDIBinDC(bool load);

    // --- Loaders; each answers whether the image holds a picture afterwards ---
    bool LoadPicture_File(const std::wstring& filename, int32_t iconCx, int32_t iconCy, bool saveFormat);
    // streamLength 0 means "to the end". A range outside the array is
    // refused like data too short to be a picture: False, picture kept.
    bool LoadPicture_Stream(std::span<const uint8_t> inStream, int32_t iconCx, int32_t iconCy, int64_t streamStart,
                            int64_t streamLength, bool saveFormat);
    // Text section: custom resource of that type, read as bytes. Number
    // section: 0 bitmap, 1 icon, 2 cursor resource. `resourceHost` 0 means
    // this program.
    bool LoadPicture_Resource(const ResourceName& resIndex, const ResourceName& resSection, HMODULE resourceHost,
                              int32_t iconCx, int32_t iconCy, int64_t streamStart, int64_t streamLength);
    // Does not empty the image first: a refused picture leaves the old one.
    bool LoadPicture_StdPicture(IPicture* picture);
    // Takes the handle over (a bitmap, metafile, enhanced metafile, icon or
    // cursor); the caller must not use it afterwards.
    bool LoadPicture_ByHandle(HANDLE handle);
    // Why the last LoadPicture_File or LoadPicture_Stream left no picture,
    // as one line for the user (UTF-8, e.g. "PNG: CRC mismatch in IDAT");
    // empty after a picture was loaded.
    const std::string& RefusalReason() const { return refusalReason_; }
    // The source bytes kept by a load with saveFormat; False when none.
    bool GetOrginalFormat(std::vector<uint8_t>& outStream) const;
    // Library-internal: replaces the kept source bytes with a copy.
    void StoreSourceBytes(std::span<const uint8_t> bytes);

    // --- Output ---
    // Draws the whole picture into (x, y, dx, dy) with its alpha at
    // `opacity` percent. dx/dy below 1 mean the picture's own size; the
    // caller's dx receives the width used.
    bool Render(HDC destinationDC, int32_t x, int32_t y, int32_t& dx, int32_t dy, int32_t opacity);
    // Size to draw at in a destWidth x destHeight box: 0 fit keeping the
    // aspect, 1 fit without enlarging, 2 fill, other: own size.
    void ScaleImage(int32_t destWidth, int32_t destHeight, int32_t& newWidth, int32_t& newHeight,
                    int32_t scaleMode) const;
    void CopyImageTo(cls32bppDIB& target, bool copyOriginalFormat) const;
    // Writes a 32-bit bitmap. The new file is written completely beside the
    // old one and only then replaces it, so a failed save leaves an existing
    // file as it was.
    bool SaveToFile(const std::wstring& filename, bool promptOverwrite) const;
    bool SaveToStream(std::vector<uint8_t>& outStream) const;

    // The system family the image adapts its drawing to: always the NT
    // family, the only one a 64-bit program runs on.
    static constexpr int kOsNT = 0;
    static constexpr int OsKind() { return kOsNT; }

private:
    bool LoadPicture_Dispatch(const std::wstring& filename, std::span<const uint8_t> inStream, int32_t iconCx,
                              int32_t iconCy, int64_t streamOffset, int64_t streamLength, bool saveFormat);
    // The image's own memory DC, compatible with the screen.
    void MakeMemoryDC();
    void DeleteMemoryDC();
    // Records why a load left no picture; answers false.
    bool Refuse(std::string why);

    win::Bitmap dib_;
    uint8_t* bits_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool alpha_ = false;
    ImageTypes imageType_ = ImageTypeNone;
    bool manageOwnDC_ = false;
    win::Owner<win::NullMeansNone<HDC, &DeleteDC>> memoryDC_;  // empty until a caller needs the DC
    std::optional<win::Selection> dibSelected_;                // the DIB in memoryDC_, while LoadDIBinDC has it there
    std::vector<uint8_t> sourceBytes_;
    std::string refusalReason_;
};

}  // namespace imaging
