#pragma once
// The platform's decoders lent to the portable parsers (Windows half): GDI+
// for PNG data, and the OLE picture loader for every bitmap the own decoder
// does not take and for formats that are no bitmap at all. The image's
// loaders lend them to every parser they run; a parser made without them
// decodes on its own, as in the native build.
#include <string>

#include "clsBMPParser.h"
#include "clsICOparser.h"
#include "clsPNGParser.h"

namespace imaging {

// GDI+ gets the data first: by file name when `filename` is given (the file
// the data was read from), else from a stream over the data.
void LendPlatformDecoders(clsPNGParser& parser, std::wstring filename = {});
void LendPlatformDecoders(clsICOparser& parser);
void LendPlatformDecoders(clsBMPParser& parser);

}  // namespace imaging
