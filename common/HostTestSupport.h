// Starts the host services once for a test program, as WinMain would.
#pragma once
#include "AppHost.h"
#include "Form.h"

#include <string>
#include <vector>

namespace common::testing {

inline void EnsureHost() {
    static bool ready = common::Initialize(GetModuleHandleW(nullptr));
    (void)ready;
}

// A form that records its handlers and can refuse to unload.
class RecordingForm : public common::Form {
public:
    std::vector<std::string> events;
    bool refuseUnload = false;
    HWND first = nullptr, second = nullptr, third = nullptr;

protected:
    Layout Describe() const override {
        Layout l;
        l.className = L"FormTestWindow";
        l.caption = L"Recording form";
        l.clientWidth = 300;
        l.clientHeight = 120;
        return l;
    }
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
