// Test support: a push button on a container window, with its internal
// state readable, and a recorder of the events it raises.
#pragma once

#include "ButtonInternals.h"
#include "ControlHostTestSupport.h"
#include "StoredForm.h"
#include "ctlAButton.h"

#include <string>
#include <vector>

namespace controls::button::testing {

// The container windows every control's tests share.
using namespace controls::testing;

// The button with the procedures tests call made public, and its inner
// state readable.
class TestButton : public ctlAButton {
public:
    using ctlAButton::CaptureBackground;
    using ctlAButton::DrawGradient;
    using ctlAButton::FillGradient;
    using ctlAButton::IsMouseOver;
    using ctlAButton::RecalcColors;
    using ctlAButton::Redraw;
    using ctlAButton::ResizeButton;
    using ctlAButton::SetAccessKeys;

    ButtonInternals Internals() const { return ButtonInternals(*this); }
};

// A plain top-level window to hold buttons, in the button face colour.
class Container : public ContainerWindow {
public:
    explicit Container(bool visible = false, int width = 640, int height = 480)
        : ContainerWindow(ContainerStyle{.width = width,
                                         .height = height,
                                         .visible = visible,
                                         .clipChildren = true,
                                         .background = ButtonFaceBrush()}) {}
};

// A visible, topmost container at the screen's top-left corner in the button
// face colour, for tests that move the real pointer or read the screen:
// client and screen positions are the same.
inline ContainerStyle StageStyle(int width, int height, WNDPROC procedure = DefWindowProcW) {
    return ContainerStyle{.width = width,
                          .height = height,
                          .visible = true,
                          .topmost = true,
                          .clipChildren = true,
                          .background = ButtonFaceBrush(),
                          .procedure = procedure};
}

// One event as the container saw it.
struct SeenEvent {
    int32_t id;
    std::vector<EventArg> args;
    uint8_t paintedState;  // the state of the last full paint when the event came
};

// Records every event; `onEvent` (if set) runs first and may change the arguments.
struct EventLog {
    std::vector<SeenEvent> events;
    std::function<void(int32_t, std::span<EventArg>)> onEvent;

    void Attach(TestButton& button) {
        button.Host().SetEventHandler([this, &button](ControlHost&, int32_t id, std::span<EventArg> args) {
            if (onEvent) onEvent(id, args);
            events.push_back({id, std::vector<EventArg>(args.begin(), args.end()), button.Internals().lastState()});
        });
    }
    // The painted state at each event, mouse moves left out.
    std::vector<uint8_t> StatesWithoutMoves() const {
        std::vector<uint8_t> states;
        for (const auto& e : events)
            if (e.id != events::MouseMove) states.push_back(e.paintedState);
        return states;
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& e : events) ids.push_back(e.id);
        return ids;
    }
    // Ids without the mouse moves (which depend on the pointer's path).
    std::vector<int32_t> IdsWithoutMoves() const {
        std::vector<int32_t> ids;
        for (const auto& e : events)
            if (e.id != events::MouseMove) ids.push_back(e.id);
        return ids;
    }
    int Count(int32_t id) const {
        int n = 0;
        for (const auto& e : events) n += e.id == id;
        return n;
    }
};

// Moves the real pointer (SendInput) to a screen position.
inline void MoveMouseTo(POINT screen) {
    // Absolute input is in 65536ths of the screen; rounding up lands on the pixel.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (screen.x * 65536 + width - 1) / width;
    input.mi.dy = (screen.y * 65536 + height - 1) / height;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(INPUT));
}

// Parses "Key=Value;..." into a bag, as the gallery's command line does.
inline PropertyBag Bag(const wchar_t* keys) {
    PropertyBag bag;
    ParseInlineBag(keys, bag);
    return bag;
}

// A button of width x height pixels on its own container.
class ButtonOnWindow {
public:
    ButtonOnWindow(int width, int height, const PropertyBag* stored = nullptr, bool visible = false,
                   bool userMode = true, const std::wstring& name = L"cmdCancel")
        : container(visible) {
        log.Attach(button);
        HostCreateArgs args;
        args.parent = container.hwnd;
        args.name = name;
        args.bounds = {10, 10, 10 + width, 10 + height};
        args.stored = stored;
        args.ambient.userMode = userMode;
        args.ambient.font = FontSpec{L"Tahoma", 8};
        args.canGetFocus = true;
        args.wantsArrowKeys = true;
        created = button.Host().Create(args);
    }
    COLORREF At(int x, int y) const { return button.Host().Surface().Pixel(x, y); }

    Container container;
    TestButton button;
    EventLog log;
    bool created = false;
};

}  // namespace controls::button::testing
