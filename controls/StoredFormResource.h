// Loading a stored form that is compiled into the program as a resource.
//
// In the program's .rc file each window's stored form is one resource of type
// STOREDFORM named after the window, for example:
//
//     FRMMAIN STOREDFORM "forms/frmMain.form"
//
// (resource names are not case-sensitive). The file is UTF-8 text in the
// layout of controls/STORED-FORMS.md.
#pragma once

#include "StoredForm.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace controls {

inline constexpr wchar_t kStoredFormResourceType[] = L"STOREDFORM";

// Finds the resource `name` of type STOREDFORM in `module` (nullptr: the
// program itself) and parses it. False, with a reason in `error`, when the
// resource is missing or malformed.
bool LoadStoredFormResource(HMODULE module, std::wstring_view name, StoredForm& form, std::wstring* error = nullptr);

}  // namespace controls
