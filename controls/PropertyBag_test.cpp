// The property bag: keys without regard to case, write-with-default, and the
// conversions applied to untyped (raw) values when they are read.
#include "PropertyBag.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

namespace {
// Failure messages stream narrow characters, so wide test inputs are turned into UTF-8 before they
// are printed.
std::string Utf8Of(const wchar_t* text) { return controls::WideToUtf8(text); }
}  // namespace

using namespace controls;

TEST(PropertyBag, KeysCompareWithoutRegardToCase) {
    PropertyBag bag;
    bag.Set(L"TextFont", FontSpec{L"Arial", 9});
    bag.Set(L"btype", int32_t{8});
    EXPECT_EQ(bag.ReadInt32(L"BTYPE", 2), 8);
    EXPECT_EQ(bag.ReadFont(L"textfont", FontSpec{}).name, L"Arial");
    bag.Set(L"BType", int32_t{9});  // same key: replaced, not added
    EXPECT_EQ(bag.Size(), 2u);
    EXPECT_EQ(bag.ReadInt32(L"btype", 2), 9);
    EXPECT_TRUE(bag.Remove(L"TEXTFONT"));
    EXPECT_FALSE(bag.Contains(L"TextFont"));
}

TEST(PropertyBag, AbsentKeyGivesTheDefault) {
    const PropertyBag bag;
    EXPECT_EQ(bag.ReadInt16(L"MPTR", 7), 7);
    EXPECT_EQ(bag.ReadInt32(L"Max", 100), 100);
    EXPECT_TRUE(bag.ReadBool(L"Enabled", true));
    EXPECT_EQ(bag.ReadText(L"Text", L"pgbProcess"), L"pgbProcess");
    EXPECT_EQ(bag.ReadBytes(L"PICPNG", ByteArray{1, 2}), (ByteArray{1, 2}));
}

TEST(PropertyBag, WriteOfTheDefaultStoresNothing) {
    PropertyBag bag;
    bag.WriteInt32(L"Max", 100, 100);
    bag.WriteBool(L"Enabled", true, true);
    bag.WriteText(L"Text", L"", L"");
    bag.WriteFont(L"TextFont", FontSpec{L"Tahoma", 8}, FontSpec{L"Tahoma", 8});
    bag.WriteBytes(L"PICPNG", ByteArray{}, ByteArray{});
    EXPECT_TRUE(bag.Empty());

    bag.WriteInt32(L"Max", 200, 100);
    bag.WriteInt16(L"MPTR", 99, 0);
    bag.WriteText(L"Text", L"Waiting", L"");
    // Max, MPTR and Text are the three entries. The write of Max as 100 just below then leaves
    // two, although it spells the key MAX.
    EXPECT_EQ(bag.Size(), 3u);
    // Writing the default later drops what an earlier write stored.
    bag.WriteInt32(L"MAX", 100, 100);
    EXPECT_FALSE(bag.Contains(L"Max"));
    EXPECT_EQ(bag.Size(), 2u);
}

TEST(PropertyBag, KeepsTheOrderOfFirstWrite) {
    PropertyBag bag;
    bag.WriteInt32(L"Orientations", 2, 1);
    bag.WriteInt32(L"Max", 7, 100);
    bag.WriteInt32(L"Min", 3, 0);
    bag.WriteInt32(L"orientations", 3, 1);
    // ASSERT stops the test here on a wrong count, because the lines below index Entries() and
    // would read past its end.
    ASSERT_EQ(bag.Size(), 3u);
    EXPECT_EQ(bag.Entries()[0].first, L"Orientations");
    // std::get throws when the entry holds another kind, so this checks the stored type as well as
    // the value.
    EXPECT_EQ(std::get<int32_t>(bag.Entries()[0].second), 3);
    EXPECT_EQ(bag.Entries()[1].first, L"Max");
    EXPECT_EQ(bag.Entries()[2].first, L"Min");
}

TEST(PropertyBag, TypedValuesConvertBetweenIntegerKinds) {
    PropertyBag bag;
    bag.Set(L"a", int16_t{-3});
    // 70000 is above 32767, so the 16-bit reader below falls back to its default 5, while the bool
    // reader only needs the number to be non-zero.
    bag.Set(L"b", int32_t{70000});
    bag.Set(L"c", true);
    bag.Set(L"d", std::wstring(L"text"));
    EXPECT_EQ(bag.ReadInt32(L"a", 0), -3);
    EXPECT_EQ(bag.ReadInt16(L"b", 5), 5) << "does not fit in 16 bits: default";
    EXPECT_EQ(bag.ReadInt32(L"c", 0), -1) << "true is -1 as a number";
    EXPECT_EQ(bag.ReadInt32(L"d", 4), 4) << "a typed text is not a number";
    EXPECT_TRUE(bag.ReadBool(L"b", false));
    EXPECT_EQ(bag.ReadFont(L"b", FontSpec{L"x", 3}).name, L"x");
}

// One raw text and what three readers make of it. An expected 12345 or 321 means the conversion
// failed and the default came back. A false in asBool can mean either: "0" converts to false,
// "12abc" falls back to it.
struct RawCase {
    const wchar_t* raw;
    int32_t asInt32;  // with default 12345
    int16_t asInt16;  // with default 321
    bool asBool;      // with default false... (see the cases)
};

TEST(PropertyBag, RawTextConvertsToTheDefaultsKind) {
    // Hexadecimal and decimal differ for the 16-bit reader: &HFFFF& is taken as a bit pattern and
    // gives -1, while decimal 40000 is out of range and gives the default 321. The 32-bit reader
    // takes both as they are, 65535 and 40000.
    const RawCase cases[] = {
        {L"42", 42, 42, true},
        {L" -5 ", -5, -5, true},
        {L"0", 0, 0, false},
        {L"&HC8C8C8&", 0xC8C8C8, 321, true},  // too big for 16 bits
        {L"&hFFFFFF", 0xFFFFFF, 321, true},   // closing '&' optional
        {L"0x10", 16, 16, true},
        {L"&H80000000&", INT32_MIN, 321, true},  // hexadecimal is the bit pattern
        {L"&HFFFF&", 0xFFFF, -1, true},          // 16-bit pattern for a 16-bit reader
        {L"2147483648", 12345, 321, false},      // out of range: default
        {L"40000", 40000, 321, true},
        {L"12abc", 12345, 321, false},
        {L"", 12345, 321, false},
        {L"True", 12345, 321, true},
        {L"false", 12345, 321, false},
        {L"&H&", 12345, 321, false},
        {L"&H123456789&", 12345, 321, false},
    };
    for (const RawCase& c : cases) {
        PropertyBag bag;
        bag.Set(L"k", RawText{c.raw});
        EXPECT_EQ(bag.ReadInt32(L"k", 12345), c.asInt32) << "raw \"" << Utf8Of(c.raw) << '"';
        EXPECT_EQ(bag.ReadInt16(L"k", 321), c.asInt16) << "raw \"" << Utf8Of(c.raw) << '"';
        EXPECT_EQ(bag.ReadBool(L"k", false), c.asBool) << "raw \"" << Utf8Of(c.raw) << '"';
        // Reading raw text as text cannot fail and changes nothing: " -5 " keeps its spaces and
        // "12abc" comes back whole.
        EXPECT_EQ(bag.ReadText(L"k", L"d"), c.raw);
    }
}

TEST(PropertyBag, RawTextConvertsToFonts) {
    struct FontCase {
        const wchar_t* raw;
        bool ok;
        FontSpec expected;
    };
    // The refused rows mark the limits: a bare 300 is no charset because that ends at 255, and the
    // empty word in "Arial,9,,bold" is an error, not skipped.
    const FontCase cases[] = {
        {L"Fixedsys,12", true, {L"Fixedsys", 12}},
        {L"Fixedsys,12,bold,134", true, {L"Fixedsys", 12, true, false, false, false, 134}},
        {L" Arial , 9.75 , italic , underline , charset=0 ", true, {L"Arial", 9.75, false, true, true, false, 0}},
        {L"Tahoma,8,strikethrough,weight=600", true, {L"Tahoma", 8, false, false, false, true, 1, 600}},
        {L"Arial", false, {}},
        {L"Arial,", false, {}},
        {L",9", false, {}},
        {L"Arial,0", false, {}},
        {L"Arial,nine", false, {}},
        {L"Arial,9,heavy", false, {}},
        {L"Arial,9,300", false, {}},
        {L"Arial,9,charset=256", false, {}},
        {L"Arial,9,weight=1001", false, {}},
        {L"Arial,9,,bold", false, {}},
    };
    // No row uses this name or size, so a result equal to it can only come from a failed
    // conversion.
    const FontSpec fallback{L"Fallback", 5};
    for (const FontCase& c : cases) {
        PropertyBag bag;
        bag.Set(L"TextFont", RawText{c.raw});
        const FontSpec got = bag.ReadFont(L"TEXTFONT", fallback);
        EXPECT_EQ(got, c.ok ? c.expected : fallback) << Utf8Of(c.raw);
    }
}

TEST(PropertyBag, RawTextConvertsToBytesFromBase64) {
    PropertyBag bag;
    // AAEC carries the 24 bits of 0, 1, 2; the six bits of '/' (63) and the first two of 'w' (48)
    // make 255.
    bag.Set(L"good", RawText{L"AAEC/w=="});
    bag.Set(L"bad", RawText{L"AA*C"});
    EXPECT_EQ(bag.ReadBytes(L"good", {}), (ByteArray{0, 1, 2, 255}));
    EXPECT_EQ(bag.ReadPicture(L"good", {}).bytes, (ByteArray{0, 1, 2, 255}));
    EXPECT_EQ(bag.ReadBytes(L"bad", ByteArray{9}), ByteArray{9});
}

TEST(TextCodec, Base64RoundTripsAndRefusesMalformedText) {
    // Steps of 7 give lengths 0, 7, 14, 21 and so on, which leave 0, 1 and 2 bytes over in turn
    // when divided by 3, so each padding form is tried.
    for (size_t n = 0; n < 70; n += 7) {
        ByteArray bytes;
        for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
        const std::string text = Base64Encode(bytes);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        // At n = 0 this also demands that empty text decodes to an empty array; a failed decode
        // would not compare equal.
        EXPECT_EQ(Base64Decode(Utf8ToWide(text)), bytes) << n;
    }
    EXPECT_EQ(Base64Encode({'M', 'a'}), "TWE=");
    // White space inside the text is skipped, which the wrapped base64 values of a stored form
    // depend on.
    EXPECT_EQ(Base64Decode(L"TW E=\n"), (ByteArray{'M', 'a'}));
    EXPECT_FALSE(Base64Decode(L"T"));     // six bits hold no byte
    EXPECT_FALSE(Base64Decode(L"TW=E"));  // data after padding
    EXPECT_FALSE(Base64Decode(L"TWE==="));
    EXPECT_FALSE(Base64Decode(L"TW-E"));
}

TEST(TextCodec, Utf8RoundTripsAndReplacesMalformedSequences) {
    const std::wstring wide = L"R7QX \u8fdb\u5ea6 \u00e9 " + std::wstring(Utf8ToWide("\xF0\x9F\x98\x80"));
    EXPECT_EQ(Utf8ToWide(WideToUtf8(wide)), wide);
    EXPECT_EQ(WideToUtf8(L"\u8fdb"), "\xE8\xBF\x9B");
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // "\xFFb" would be read as one escape.
    EXPECT_EQ(Utf8ToWide("a\xFF"
                         "b"),
              L"a\uFFFDb");
    // In this and the next two checks the whole malformed run gives one U+FFFD, not one for each
    // byte.
    EXPECT_EQ(Utf8ToWide("a\xC0\xAF"), L"a\uFFFD");    // overlong '/'
    EXPECT_EQ(Utf8ToWide("a\xE8\xBF"), L"a\uFFFD");    // cut short
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), L"\uFFFD");  // encoded surrogate
}
