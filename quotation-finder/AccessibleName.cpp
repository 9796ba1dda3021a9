/*
 * Gives a control a name for screen readers, trying the system's annotation service first and a
 * window subclass second. In the second case the subclass procedure answers WM_GETOBJECT for the
 * client area with the system's standard object inside a wrapper, which replaces the name of the
 * control itself and passes the other accessibility calls on. The name lives in a heap block that
 * belongs to the subclass and is freed when the window is destroyed. Both ways need COM on the
 * calling thread, which is set up on first use.
 */
#include "AccessibleName.h"

#include "Com.h"
#include "SystemDll.h"

#include <initguid.h>  // the annotation service's class and interface ids, defined here
#include <oleacc.h>

#include <memory>

namespace veltrano {

namespace {

HRESULT CreateStandardAccessible(HWND hwnd, IAccessible** object) {
    return win::sysdll::CreateStdAccessibleObject(hwnd, static_cast<LONG>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(object));
}

// The returned value keeps the object alive for the client by itself, so the caller may drop its
// own reference afterwards.
LRESULT LresultOf(WPARAM wp, IAccessible* object) {
    return win::sysdll::LresultFromObject(__uuidof(IAccessible), wp, object);
}

bool ComReady() {
    // The window's thread joins COM the first time it needs it, and stays.
    thread_local const bool ready = [] {
        // RPC_E_CHANGED_MODE means the thread already joined COM with another threading model. COM
        // is usable then too, so it counts as ready. The answer is kept per thread, a failure
        // included.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    }();
    return ready;
}

// The system's object for a control with another name for the control
// itself (not for its children: the rows of a list keep theirs).
class NamedAccessible final : public IAccessible {
public:
    // Takes over the reference the caller holds on `inner`; NamingProc hands it in through
    // standard.Release().
    NamedAccessible(IAccessible* inner, std::wstring name) : inner_(inner), name_(std::move(name)) {}

    // IUnknown. Other interfaces the system's object has (IEnumVARIANT,
    // IOleWindow) come from it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // These three must lead to the wrapper. If they were passed on, the client would get the
        // inner object and with it the old name.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return inner_->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // The object frees itself with the last reference, so no member may be touched after this;
        // `left` was copied for that reason.
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
        return inner_->GetTypeInfo(i, l, t);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
        return inner_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                     UINT* a) override {
        return inner_->Invoke(d, r, l, f, p, v, e, a);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        // CHILDID_SELF is 0 and stands for the control. A list row asks with its own number, say
        // 3, and gets its name from the inner object.
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
            *name = SysAllocString(name_.c_str());
            return *name ? S_OK : E_OUTOFMEMORY;
        }
        return inner_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return inner_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return inner_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return inner_->get_accChild(c, p); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return inner_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
        return inner_->get_accDescription(c, d);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override { return inner_->get_accRole(c, r); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return inner_->get_accState(c, s); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return inner_->get_accHelp(c, h); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
        return inner_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
        return inner_->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* f) override { return inner_->get_accFocus(f); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* s) override { return inner_->get_accSelection(s); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
        return inner_->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return inner_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return inner_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override {
        return inner_->accNavigate(d, s, e);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override { return inner_->accHitTest(x, y, c); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return inner_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return inner_->put_accName(c, n); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return inner_->put_accValue(c, v); }

private:
    // Private, so that the object cannot live on the stack or be deleted from outside; Release is
    // the way out.
    ~NamedAccessible() = default;

    win::ComRef<IAccessible> inner_;
    std::wstring name_;
    // Starts at 1 for the creator's reference, which `named` in NamingProc takes over and
    // releases.
    ULONG references_ = 1;
};

// The name a subclassed control answers with; owned by the subclass.
struct NameHolder {
    std::wstring name;
};

LRESULT CALLBACK NamingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    auto* holder = reinterpret_cast<NameHolder*>(data);
    // Only the low 32 bits are compared, because OBJID_CLIENT (-4) may arrive in a 64-bit LPARAM
    // as 0xFFFFFFFC or sign-extended. Requests for other parts of the window go to the default
    // handling.
    if (msg == WM_GETOBJECT && static_cast<LONG>(lp) == static_cast<LONG>(OBJID_CLIENT) && ComReady()) {
        win::ComRef<IAccessible> standard;
        if (SUCCEEDED(CreateStandardAccessible(hwnd, standard.Receive())) && standard) {
            // The wrapper copies the name, so a client that still holds it after the window is
            // gone does not depend on `holder`.
            const win::ComRef<IAccessible> named(new NamedAccessible(standard.Release(), holder->name));
            const LRESULT result = LresultOf(wp, named.Get());
            // A failure is a negative error code: the system gives its own object then.
            if (result > 0) return result;
        }
    }
    // This is the last message a window gets, so nothing needs the holder afterwards. The subclass
    // is removed before the holder is deleted, and the message still goes down the chain below.
    if (msg == WM_NCDESTROY) {
        win::sysdll::RemoveWindowSubclass(hwnd, NamingProc, id);
        delete holder;
    }
    return win::sysdll::DefSubclassProc(hwnd, msg, wp, lp);
}

// The procedure and this id together identify the subclass, so removing it takes the same pair
// that installed it.
constexpr UINT_PTR kNamingSubclass = 0x4E414D45;  // "NAME"

}  // namespace

bool SetAccessibleName(HWND control, const std::wstring& name) {
    if (!control) return false;
    // Any failure in here, from COM itself to the service refusing the property, falls through to
    // the subclass instead of ending the call.
    if (ComReady()) {
        win::ComRef<IAccPropServices> service;
        if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                       service.ReceiveVoid())) &&
            service &&
            SUCCEEDED(service->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                              name.c_str())))
            return true;
    }
    // The unique_ptr still owns the holder while the subclass is being installed, so a refusal
    // frees it on return. Ownership passes on only after success; releasing earlier would leak it.
    auto holder = std::make_unique<NameHolder>(NameHolder{name});
    if (!win::sysdll::SetWindowSubclass(control, NamingProc, kNamingSubclass,
                                        reinterpret_cast<DWORD_PTR>(holder.get())))
        return false;
    holder.release();  // the subclass frees it when the control goes
    return true;
}

}  // namespace veltrano
