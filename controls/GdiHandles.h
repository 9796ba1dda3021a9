// The GDI owners under the names the control code has used; they are the
// owners of the win library. New code uses win/Handles.h directly.
#pragma once

#include "Handles.h"

namespace controls {

template <typename Handle>
using GdiObject = win::GdiObject<Handle>;
using win::Bitmap;
using win::Brush;
using win::Font;
using win::MemoryDC;
using win::Pen;
using win::Region;
using win::WindowDC;
using SelectGuard = win::Selection;

}  // namespace controls
