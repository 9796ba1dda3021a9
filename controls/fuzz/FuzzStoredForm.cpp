// Fuzz target for the stored-form text and the gallery's one-control syntax.
//
// Checks beyond the sanitizers: a form that reads is written so that it reads
// back, and writing that again gives the same text (the writer and the reader
// agree on every value they can hold); every stored value can be read as every
// kind without harm.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "StoredForm.h"
#include "TextCodec.h"

using namespace controls;

namespace {

void ReadEveryKind(const PropertyBag& bag) {
    for (const auto& entry : bag.Entries()) {
        const std::wstring& key = entry.first;
        (void)bag.ReadInt16(key, 0);
        (void)bag.ReadInt32(key, 0);
        (void)bag.ReadBool(key, false);
        (void)bag.ReadText(key, L"");
        (void)bag.ReadFont(key, FontSpec{});
        (void)bag.ReadPicture(key, PictureData{});
        (void)bag.ReadBytes(key, ByteArray{});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StoredForm form;
    if (ParseStoredForm(text, form)) {
        ReadEveryKind(form.settings);
        for (const StoredControl& c : form.controls) ReadEveryKind(c.bag);
        const std::string once = FormatStoredForm(form);
        StoredForm again;
        if (!ParseStoredForm(once, again)) std::abort();    // the writer wrote what the reader refuses
        if (FormatStoredForm(again) != once) std::abort();  // a value changed on the way
        if (again.controls.size() != form.controls.size()) std::abort();
    }
    PropertyBag bag;
    if (ParseInlineBag(Utf8ToWide(text), bag)) ReadEveryKind(bag);
    return 0;
}
