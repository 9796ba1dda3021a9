// Placeholder until the painting work lands.
#include "ctlAButton.h"

namespace controls {

void ctlAButton::Redraw(uint8_t, bool) {}
void ctlAButton::RecalcColors() {}
COLORREF ctlAButton::ShiftColor(COLORREF colour, int32_t, bool) const { return colour; }
COLORREF ctlAButton::MixWithWhite(COLORREF colour, int32_t) { return colour; }
COLORREF ctlAButton::TranslateColor(uint32_t) { return 0; }
void ctlAButton::DrawBox(int32_t, int32_t, int32_t, int32_t, COLORREF, bool) {}
void ctlAButton::DrawLine(int32_t, int32_t, int32_t, int32_t, COLORREF) {}
void ctlAButton::DrawEllipse(int32_t, int32_t, int32_t, int32_t, COLORREF, COLORREF) {}
void ctlAButton::DrawBevel(COLORREF, COLORREF, COLORREF, COLORREF, int32_t, bool) {}
void ctlAButton::DrawFocus() {}
void ctlAButton::DrawCaption(uint32_t) {}
void ctlAButton::DrawCaptionEffect(const RECT&) {}

}  // namespace controls
