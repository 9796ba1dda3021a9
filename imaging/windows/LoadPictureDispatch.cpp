// The central loader of cls32bppDIB: the data is read once (a file as a
// whole) and offered to the format parsers in a fixed order -- PNG, GIF,
// icon and cursor, bitmap -- and the first one that recognises it fills the
// image. The platform's decoders (GDI+, the OLE picture loader) are lent to
// the parsers that use them.
#include <vector>

#include "PlatformDecoders.h"
#include "cls32bppDIB.h"
#include "clsBMPParser.h"
#include "clsGIFparser.h"
#include "clsICOparser.h"
#include "clsPNGParser.h"
#include "mdlParsers_win.h"

namespace imaging {

bool cls32bppDIB::LoadPicture_Dispatch(const std::wstring& filename, std::span<const uint8_t> inStream, int32_t iconCx,
                                       int32_t iconCy, int64_t streamOffset, int64_t streamLength, bool saveFormat) {
    DestroyDIB();
    refusalReason_.clear();
    std::vector<uint8_t> fileBytes;  // owns the data when it came from a file
    if (!filename.empty()) {
        if (!ReadWholeFile(filename, fileBytes)) return Refuse("the file cannot be read");
        inStream = fileBytes;
        streamOffset = 0;
        streamLength = int64_t(fileBytes.size());
    }
    if (iconCx < 0) iconCx = 0;
    if (iconCy < 0) iconCy = 0;

    clsPNGParser png;
    clsGIFparser gif;
    clsICOparser icon;
    clsBMPParser bitmap;
    LendPlatformDecoders(png);
    LendPlatformDecoders(icon);
    LendPlatformDecoders(bitmap);
    bool taken = png.LoadStream(inStream, *this, streamOffset, streamLength);
    if (!taken) taken = gif.LoadStream(inStream, *this, streamOffset, streamLength);
    if (!taken) taken = icon.LoadStream(inStream, iconCx, iconCy, *this, streamOffset, streamLength);
    if (!taken) bitmap.LoadStream(inStream, *this, streamOffset, streamLength);

    if (!dib_) {
        // The parser that took the data knows best; else the first that
        // recognised its format before declining it.
        for (const std::string* why :
             {&png.RefusalReason(), &gif.RefusalReason(), &icon.RefusalReason(), &bitmap.RefusalReason()}) {
            if (!why->empty()) return Refuse(*why);
        }
        return Refuse("not a picture format this library reads");
    }
    if (saveFormat) StoreSourceBytes(inStream);
    return true;
}

}  // namespace imaging
