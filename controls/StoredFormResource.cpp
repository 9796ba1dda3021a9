/*
 * Finds a form resource by name and hands its bytes to the parser in place, turning each failure
 * into false and a reason that names the form.
 */
#include "StoredFormResource.h"

namespace controls {

bool LoadStoredFormResource(HMODULE module, std::wstring_view name, StoredForm& form, std::wstring* error) {
    // FindResourceW needs a terminating zero, which a view does not promise.
    const std::wstring resourceName(name);
    HRSRC info = FindResourceW(module, resourceName.c_str(), kStoredFormResourceType);
    if (!info) {
        if (error) *error = L"no stored form named " + resourceName;
        return false;
    }
    // Resources live as long as the module; nothing to free.
    HGLOBAL loaded = LoadResource(module, info);
    const DWORD size = SizeofResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        if (error) *error = L"stored form " + resourceName + L" cannot be loaded";
        return false;
    }
    std::wstring why;
    // The view takes its length from SizeofResource, so no terminating zero is needed.
    if (!ParseStoredForm(std::string_view(static_cast<const char*>(data), size), form, &why)) {
        if (error) *error = L"stored form " + resourceName + L", " + why;
        return false;
    }
    return true;
}

}  // namespace controls
