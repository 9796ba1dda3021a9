#pragma once
// The format parsers as the image's loaders reach them (Windows). Defined in
// LoadPictureDispatch.cpp, the one place that knows which parsers exist.
#include <ole2.h>
#include <olectl.h>

namespace imaging {

class cls32bppDIB;

// Icon and cursor picture objects; False when no icon parser takes it.
bool OfferPictureToIconParser(IPicture* picture, cls32bppDIB& image);

}  // namespace imaging
