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
    // "(none)" when there is no object, or it has no text or refuses.
    std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const {
        BSTR s = nullptr;
        if (!object_ || (object_->*get)(Self(), &s) != S_OK || !s) return L"(none)";
        std::wstring out(s, SysStringLen(s));
        SysFreeString(s);
        return out;
    }
    std::wstring Name() const { return Text(&IAccessible::get_accName); }
    std::wstring Value() const { return Text(&IAccessible::get_accValue); }
    std::wstring DefaultAction() const { return Text(&IAccessible::get_accDefaultAction); }
    std::wstring Shortcut() const { return Text(&IAccessible::get_accKeyboardShortcut); }
    // The role, or -1 when the object does not give one.
    long Role() const { return Long(&IAccessible::get_accRole); }
    // The STATE_SYSTEM_* flags, or -1 when the object does not give them.
    long State() const { return Long(&IAccessible::get_accState); }
    HRESULT DoDefaultAction() const { return object_ ? object_->accDoDefaultAction(Self()) : E_POINTER; }

private:
    long Long(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) const {
        VARIANT v;
        VariantInit(&v);
        return object_ && (object_->*get)(Self(), &v) == S_OK && v.vt == VT_I4 ? v.lVal : -1;
    }

    IAccessible* object_ = nullptr;
    HRESULT result_ = E_FAIL;
};

}  // namespace controls::testing
