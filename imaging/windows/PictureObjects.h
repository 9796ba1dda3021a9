#pragma once
// OLE picture objects into images: the halves of the bitmap and icon parsers
// that only Windows has. The image's loaders use them for picture objects
// (LoadPicture_StdPicture, _ByHandle, _Resource), and the bitmap parser's
// lent picture loader for whatever the OLE picture loader made of the data.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>

#include "HostImage.h"

namespace imaging {

class cls32bppDIB;

// Draws a bitmap or metafile picture object into the image. `bitCount` is
// the source's bits per pixel when known, else 0 (then asked of the bitmap).
// (clsBMPParser_win.cpp)
bool ConvertBitmapPicture(IPicture* picture, cls32bppDIB& image, uint16_t bitCount);

// An OLE picture object holding an icon or cursor into the image; false for
// any other kind of picture. (clsICOparser_win.cpp)
bool ConvertIconPicture(IPicture* stdPic, HostImage& image);

}  // namespace imaging
