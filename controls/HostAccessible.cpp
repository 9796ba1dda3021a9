/*
 * Answers a screen reader or test tool about one hosted control, as a COM object with no child
 * objects. It keeps only the window handle and the describe function, so a query asks the control
 * afresh and gets its present state. Queries about the control clear their results, have Describe
 * or Connected check that the control is still there, then fill in the answer. Pressing goes the
 * other way, as a message posted to the window. The object lives by its reference count,
 * independent of the window's life.
 */
#include "HostAccessible.h"

#include "SystemDll.h"

#include <string>

namespace controls {
namespace {

// A BSTR copy of `text`; S_FALSE (and no string) for an empty text.
HRESULT AnswerText(const std::wstring& text, BSTR* out, HRESULT whenEmpty = S_FALSE) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The caller picks the code for an empty text: S_FALSE suits a property that is merely blank,
    // DISP_E_MEMBERNOTFOUND one the control does not have.
    if (text.empty()) return whenEmpty;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// CHILDID_SELF is 0, but a zero in another variant type, or an empty variant, does not count as
// the object itself.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

class HostAccessible final : public IAccessible {
public:
    HostAccessible(HWND hwnd, DescribeWindow describe) : hwnd_(hwnd), describe_(describe) {}

    // --- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // IAccessible derives from IDispatch, which derives from IUnknown, so one pointer serves
        // all three. __uuidof is used for IAccessible for the reason given in the header.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the client gives back
            // through Release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because refs_ no longer exists once the object has
        // deleted itself.
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // --- IDispatch: no type information; clients use the IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        // Zero tells a client that there is no type information to ask for, which fits the
        // E_NOTIMPL answers of the next three methods.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // --- IAccessible: one object, no children.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        // The result is already null here, so a client that ignores the error code does not pick
        // up a stale pointer.
        if (!Connected()) return RPC_E_DISCONNECTED;
        // The window itself (its frame) is the parent of its client object.
        return win::sysdll::AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                                       reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        // Zero children is a success, not an error; only a control that is gone makes the call
        // fail.
        return Connected() ? S_OK : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        if (!child) return E_POINTER;
        *child = nullptr;
        // With no children, any child id is a bad argument as long as the control is there.
        return Connected() ? E_INVALIDARG : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        AccessibleDescription d;
        // Describe fails both for a lost control and for a child id other than the object itself;
        // Fail then nulls the string and passes the code on.
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return Fail(hr, name);
        return AnswerText(d.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return Fail(hr, value);
        // A control without a value says so with DISP_E_MEMBERNOTFOUND, whereas a missing name
        // above gives S_FALSE.
        return AnswerText(d.value, value, DISP_E_MEMBERNOTFOUND);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return Fail(hr, text);
        // No description text exists, so a valid request ends in S_FALSE with a null string.
        // Describe still runs first, so that a lost control or a wrong child id is reported.
        return AnswerText(L"", text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        // The variant is set to VT_EMPTY before anything can fail, so on an error the client finds
        // no value in it.
        VariantInit(role);
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return hr;
        role->vt = VT_I4;
        role->lVal = d.role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        VariantInit(state);
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return hr;
        state->vt = VT_I4;
        // These are the bits as describe_ gives them; accSelect relies on the focusable bit among
        // them.
        state->lVal = d.state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return Fail(hr, help);
        return AnswerText(L"", help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return Fail(hr, shortcut);
        return AnswerText(d.keyboardShortcut, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        if (!Connected()) return RPC_E_DISCONNECTED;
        // GetFocus knows only the focus of the calling thread's own message queue; focus held
        // elsewhere reads as none and gives S_FALSE.
        if (GetFocus() != hwnd_) return S_FALSE;
        focus->vt = VT_I4;
        focus->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        return Connected() ? S_FALSE : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return Fail(hr, action);
        return AnswerText(d.defaultAction, action, DISP_E_MEMBERNOTFOUND);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return hr;
        // Taking the focus is the one selection supported. The flags must equal SELFLAG_TAKEFOCUS
        // exactly, so a combination with another flag is refused too.
        if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
        if (!(d.state & STATE_SYSTEM_FOCUSABLE)) return S_FALSE;
        SetFocus(hwnd_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return hr;
        RECT r{};
        // The rectangle is in screen coordinates, as accLocation requires. Right and bottom lie
        // just outside the window, so a window from 100 to 175 is 75 wide.
        if (!GetWindowRect(hwnd_, &r)) return E_FAIL;
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        if (end) VariantInit(end);
        return Connected() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        VariantInit(hit);
        if (!Connected()) return RPC_E_DISCONNECTED;
        // The window's region decides, as it does for the pointer.
        if (WindowFromPoint(POINT{x, y}) != hwnd_) return S_FALSE;
        hit->vt = VT_I4;
        hit->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        AccessibleDescription d;
        if (const HRESULT hr = Describe(child, d); hr != S_OK) return hr;
        // A control without a default action gets no click message.
        if (d.defaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
        // Pressed from the message loop, as a click would be: a client's
        // call returns at once even when the press opens a message box.
        return PostMessageW(hwnd_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that Release is the one way to destroy the object and it cannot be made on the
    // stack or deleted from outside.
    ~HostAccessible() = default;

    // Runs a full description and throws it away, since the describe function is the only source
    // for whether the control still exists.
    bool Connected() const {
        AccessibleDescription unused;
        return describe_(hwnd_, unused);
    }

    // The control is checked before the child id, so a client of a closed window hears
    // RPC_E_DISCONNECTED even when its child id is wrong too. On E_INVALIDARG `d` is already
    // filled, so callers must go by the result.
    HRESULT Describe(const VARIANT& child, AccessibleDescription& d) const {
        if (!describe_(hwnd_, d)) return RPC_E_DISCONNECTED;
        return IsSelf(child) ? S_OK : E_INVALIDARG;
    }
    static HRESULT Fail(HRESULT hr, BSTR* out) {
        if (out) *out = nullptr;
        return hr;
    }

    // Starts at 1 for the creator, who owns that reference without calling AddRef.
    LONG refs_ = 1;
    HWND hwnd_;
    DescribeWindow describe_;
};

}  // namespace

IAccessible* CreateHostAccessible(HWND hwnd, DescribeWindow describe) { return new HostAccessible(hwnd, describe); }

}  // namespace controls
