// Names for controls that have no label of their own: the search box, the
// mode list and the result list sit in group boxes whose captions ("搜索",
// "结果") say what they are, but a screen reader does not take a group box's
// caption as the name of what it holds.
//
// The name is given through the system's annotation service
// (IAccPropServices), which leaves the control's own accessible object as it
// is and only answers its name. Where the service refuses (Wine implements
// none of it), the control answers WM_GETOBJECT with the system's standard
// object for it, wrapped so that only the name differs.
#pragma once

#include <windows.h>

#include <string>

namespace veltrano {

// Gives `control` the accessible name `name`; false when neither way works.
// The control keeps the name until it is destroyed.
bool SetAccessibleName(HWND control, const std::wstring& name);

}  // namespace veltrano
