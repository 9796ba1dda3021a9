// Test support: a hosted control's accessible object read the way a screen
// reader reads it, for the object itself (not a child). The control tests
// check the role, the texts and the state flags through it.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace controls::testing {

class AccessibleReader {
public:
    // The client object of `hwnd`; OLE must be initialised.
    explicit AccessibleReader(HWND hwnd) {
        result_ = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object_));
    }
    ~AccessibleReader() {
        if (object_) object_->Release();
    }
    AccessibleReader(const AccessibleReader&) = delete;
    AccessibleReader& operator=(const AccessibleReader&) = delete;

    // What AccessibleObjectFromWindow returned; the object is there only when S_OK.
    HRESULT Result() const { return result_; }
    IAccessible* Object() const { return object_; }

    // The child id that names the object itself.
    static VARIANT Self() {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        return self;
    }

    // One of the text getters (get_accName, get_accValue, ...): the text, or
    // "(none)" when the object has none or refuses.
    std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const {
        BSTR s = nullptr;
        const HRESULT hr = (object_->*get)(Self(), &s);
        std::wstring out = hr == S_OK && s ? std::wstring(s, SysStringLen(s)) : L"(none)";
        SysFreeString(s);
        return out;
    }
    // The role, or -1 when the object does not give one.
    long Role() const { return Long(&IAccessible::get_accRole); }
    // The STATE_SYSTEM_* flags, or -1 when the object does not give them.
    long State() const { return Long(&IAccessible::get_accState); }

private:
    long Long(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) const {
        VARIANT v;
        VariantInit(&v);
        return (object_->*get)(Self(), &v) == S_OK && v.vt == VT_I4 ? v.lVal : -1;
    }

    IAccessible* object_ = nullptr;
    HRESULT result_ = E_FAIL;
};

}  // namespace controls::testing
