#pragma once
// The platform's decoders lent to the portable parsers (Windows half): GDI+
// for PNG data, and the OLE picture loader for every bitmap the own decoder
// does not take and for formats that are no bitmap at all. The image's
// loaders lend them to every parser they run; a parser made without them
// decodes on its own, as in the native build.
#include "clsBMPParser.h"
#include "clsICOparser.h"
#include "clsPNGParser.h"

namespace imaging {

// GDI+ gets the data first, from a stream over the bytes the parser checked
// (a file is read once, by the image's loaders).
void LendPlatformDecoders(clsPNGParser& parser);
void LendPlatformDecoders(clsICOparser& parser);
void LendPlatformDecoders(clsBMPParser& parser);

}  // namespace imaging
