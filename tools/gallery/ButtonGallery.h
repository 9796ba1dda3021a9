// The push button's part of Gallery.exe: one button painted into a bitmap,
// and a window with every look in each of its states.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tools::gallery {

// The state a button is shown in.
enum class ButtonState { Up, Down, Over, Disabled, Focus, Default };

// "up", "down", "over", "disabled", "focus" or "default"; nothing for any other text.
std::optional<ButtonState> ParseButtonState(std::wstring_view text);

// Restores one button of `size` pixels from the stored keys in `keys`
// ("Key=Value;..."), paints it in `state` and writes its drawing surface to
// `out` as a 32-bit bitmap. 0 on success, 1 when the button cannot be made or
// written, 2 for keys that do not parse (with a message on the error output).
int RenderOneButton(const std::wstring& keys, SIZE size, const std::wstring& out, ButtonState state);

// Opens the window with all fourteen looks in their states; returns when it closes.
int RunButtonPage();

}  // namespace tools::gallery
