/*
 * Asks the screen for its resolution, holding its device context only during the call.
 */
#include "LengthUnits.h"

#include "Handles.h"

namespace win {

int ReadScreenDpi(int axis) {
    ScreenDC screen;
    const int dpi = screen ? GetDeviceCaps(screen.Get(), axis) : 0;
    return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace win
