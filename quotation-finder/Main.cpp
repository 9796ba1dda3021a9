// Start of Veltrano: one copy at a time, then the search window.
#include "AppHost.h"
#include "Form.h"
#include "ProgramResources.h"
#include "mdlCommon.h"

namespace {

// Stand-in for the search window until it exists: an empty window with the
// program's title, so the program can be started, found and closed.
class frmPlaceholder : public host::Form {
protected:
    Layout Describe() const override {
        Layout layout;
        layout.className = L"VeltranoMain";
        layout.caption = host::Title();
        layout.clientWidth = 480;
        layout.clientHeight = 320;
        layout.icon = static_cast<HICON>(LoadImageW(host::Instance(), MAKEINTRESOURCEW(IDI_PROGRAM),
                                                    IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        return layout;
    }
};

void Main() {
    mdlCommon::ActivatePreviousInstanceOrContinue();
    static frmPlaceholder window;
    window.Show();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (!host::Initialize(instance)) return 1;
    Main();
    return host::RunMessageLoop();
}
