// Placeholder until the painting work lands.
#include "ctlAButton.h"

namespace controls {

void ctlAButton::GetPictureSize() {}
void ctlAButton::CalcLayout() {}
void ctlAButton::CalcPicturePos() {}
void ctlAButton::DrawPicture(int32_t) {}
void ctlAButton::DrawMaskedPicture(HDC, int32_t, int32_t, int32_t, int32_t, const ButtonPicture*, COLORREF) {}

}  // namespace controls
