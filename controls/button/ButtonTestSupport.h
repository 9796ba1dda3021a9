// Test support: a push button on a container window, with its internal
// state readable, and a recorder of the events it raises.
#pragma once

#include "StoredForm.h"
#include "ctlAButton.h"

#include <string>
#include <vector>

namespace controls::testing {

// The button with the members tests look at made public.
class TestButton : public ctlAButton {
public:
    using ctlAButton::backgroundDC;
    using ctlAButton::captionHeight;
    using ctlAButton::captionRect;
    using ctlAButton::captionWidth;
    using ctlAButton::CaptureBackground;
    using ctlAButton::capturing;
    using ctlAButton::clientHeight;
    using ctlAButton::clientWidth;
    using ctlAButton::darkShadowColor;
    using ctlAButton::DrawGradient;
    using ctlAButton::faceColor;
    using ctlAButton::FillGradient;
    using ctlAButton::focusRect;
    using ctlAButton::hasFocus;
    using ctlAButton::highlightColor;
    using ctlAButton::image;
    using ctlAButton::IsMouseOver;
    using ctlAButton::isOver;
    using ctlAButton::lastButton;
    using ctlAButton::lastCaption;
    using ctlAButton::lastCaptionState;
    using ctlAButton::lastKeyCode;
    using ctlAButton::lastState;
    using ctlAButton::lightColor;
    using ctlAButton::lightFaceColor;
    using ctlAButton::maskKeyColor;
    using ctlAButton::OverTimer;
    using ctlAButton::pathIcon;
    using ctlAButton::pictureHeight;
    using ctlAButton::pictureWidth;
    using ctlAButton::pictureX;
    using ctlAButton::pictureY;
    using ctlAButton::pressedCaptionRect;
    using ctlAButton::RecalcColors;
    using ctlAButton::Redraw;
    using ctlAButton::refreshAllowed;
    using ctlAButton::ResizeButton;
    using ctlAButton::selectionColor;
    using ctlAButton::selectionLightColor;
    using ctlAButton::SetAccessKeys;
    using ctlAButton::shadowColor;
    using ctlAButton::textColor;
    using ctlAButton::textOverColor;
};

// A plain top-level window to hold buttons.
class Container {
public:
    explicit Container(bool visible = false, int width = 640, int height = 480) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"ButtonTestContainer";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), 0, 0,
                               width, height, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~Container() { DestroyWindow(hwnd); }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    HWND hwnd;
};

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
            events.push_back({id, std::vector<EventArg>(args.begin(), args.end()), button.lastState});
        });
    }
    // The painted state at each event, mouse moves left out.
    std::vector<uint8_t> StatesWithoutMoves() const {
        std::vector<uint8_t> states;
        for (const auto& e : events)
            if (e.id != button_events::MouseMove) states.push_back(e.paintedState);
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
            if (e.id != button_events::MouseMove) ids.push_back(e.id);
        return ids;
    }
    int Count(int32_t id) const {
        int n = 0;
        for (const auto& e : events) n += e.id == id;
        return n;
    }
};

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

}  // namespace controls::testing
