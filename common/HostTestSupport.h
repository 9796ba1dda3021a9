// What the tests and benchmarks of the host services share: the host started
// as WinMain would, and forms of a fixed size.
#pragma once
#include "AppHost.h"
#include "Form.h"

#include <string>
#include <utility>
#include <vector>

namespace common::testing {

inline void EnsureHost() {
    static bool ready = common::Initialize(GetModuleHandleW(nullptr));
    (void)ready;
}

// A form of a fixed client size in pixels that does nothing of its own.
class PlainForm : public common::Form {
public:
    PlainForm(std::wstring className, std::wstring caption, int width, int height) {
        layout_.className = std::move(className);
        layout_.caption = std::move(caption);
        layout_.clientWidth = width;
        layout_.clientHeight = height;
    }

protected:
    Layout Describe() const override { return layout_; }

private:
    Layout layout_;
};

// A form that records its handlers and can refuse to unload.
class RecordingForm : public PlainForm {
public:
    RecordingForm() : PlainForm(L"FormTestWindow", L"Recording form", 300, 120) {}
    std::vector<std::string> events;
    bool refuseUnload = false;
    HWND first = nullptr, second = nullptr, third = nullptr;

protected:
    void OnCreate() override {
        events.push_back(IsWindowVisible(hwnd()) ? "create visible" : "create");
        for (HWND* edit : {&first, &second, &third})
            *edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                                    10 + 30 * static_cast<int>(edit - &first), 200, 24, hwnd(), nullptr,
                                    common::Instance(), nullptr);
    }
    void OnLoad() override { events.push_back("load"); }
    void OnUnload(bool& cancel) override {
        events.push_back("unload");
        cancel = refuseUnload;
    }
    void OnUnloaded() override { events.push_back("unloaded"); }
};

}  // namespace common::testing
