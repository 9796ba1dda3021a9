// StoredForm: the readable text layout in which a window and its controls keep
// their stored properties (one file per window, compiled into the program as a
// resource and read when the window loads). The syntax is described, with an
// example, in controls/STORED-FORMS.md.
//
// The reader is general: it knows nothing about particular control types. It
// gives the window's own settings as a property bag and, per control, its type,
// name (with an optional index for control arrays), position and size in twips
// relative to its container, the name of that container (empty: the window),
// and the control's stored keys as a property bag.
//
// Portable C++ (no windows.h); the Windows-side resource loader is in
// StoredFormResource.h.
#pragma once

#include "PropertyBag.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

struct StoredControl {
    std::wstring type;   // e.g. "Strendal.ctlProgressBar", "VB.TextBox"
    std::wstring name;   // e.g. "pgbProcess", "fmeFrame"
    int32_t index = -1;  // control-array index, -1 when the control has none
    int32_t left = 0;    // twips, relative to the container
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::wstring container;       // name of the enclosing control; empty: the window
    int32_t containerIndex = -1;  // its control-array index, -1 when none
    PropertyBag bag;              // the stored keys

    // "name" or "name(index)".
    std::wstring QualifiedName() const;
};

struct StoredForm {
    std::wstring name;                    // e.g. "frmMain"
    PropertyBag settings;                 // the window's own stored settings
    std::vector<StoredControl> controls;  // in the order of the file

    // By name (without regard to case) and index (-1: a control without index).
    const StoredControl* FindControl(std::wstring_view name, int32_t index = -1) const;
    StoredControl* FindControl(std::wstring_view name, int32_t index = -1);
};

// Parses a stored form held as UTF-8 text (a leading byte-order mark is
// skipped). On failure returns false, leaves `form` unspecified and, when
// `error` is given, sets it to "line N: what is wrong".
bool ParseStoredForm(std::string_view utf8, StoredForm& form, std::wstring* error = nullptr);

// Writes a stored form as UTF-8 text that ParseStoredForm reads back to the
// same form (every value typed, long byte arrays wrapped). Names cannot end in
// '\' (the reader refuses them: the line would continue).
std::string FormatStoredForm(const StoredForm& form);

// One value as it appears after "Key = " in a stored form, e.g. `int32 5`,
// `text "R7QX ProgressBar"`, `font "Fixedsys" 12 charset=134`.
std::string FormatStoredValue(const StoredValue& value);

// Parses "Key=Value;Key=Value;..." — the one-control syntax of the gallery's
// command line. Values are raw text (converted when read), except a value in
// double quotes, which is taken with the quotes and escapes removed (so it may
// hold ';'), and a value written with a type word as in a stored form
// ("Key=int32 5"). Empty items are skipped. Returns false on a malformed item.
bool ParseInlineBag(std::wstring_view text, PropertyBag& bag, std::wstring* error = nullptr);

}  // namespace controls
