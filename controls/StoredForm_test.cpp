// The stored-form text: reading every value kind, writing and reading back,
// the one-control syntax of the gallery, and refusing malformed forms with the
// line that is wrong.
#include "StoredForm.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {

// Mixes spellings the parser must accept: commas with and without a space after them, plain and
// indexed control names, a bytes value continued on a second line by a trailing backslash, a
// picture without data, and a value with no kind word. The raw literal passes the backslashes on
// unchanged, so the escapes in Text are left for the parser to resolve.
const char kSearchWindow[] = R"(# The search window of the quotation finder.
Form frmMain
    Caption = text "*"
    ClientWidth = int32 4680
    ClientHeight = int32 3120
    Font = font "宋体" 9 charset=134

Control VB.Frame fmeFrame(0) at 120, 120 size 4455, 615
    Caption = text "*"
Control VB.TextBox txtSearch at 120, 240 size 3255, 270 in fmeFrame(0)
    MaxLength = int32 256
Control VB.ComboBox cboType at 3480,240 size 855,300 in fmeFrame(0)
    Style = int16 2
Control VB.Frame fmeFrame(1) at 120, 840 size 4455, 1695
Control Strendal.ctlProgressBar pgbProcess at 720, 720 size 6015, 375
    Value = int32 0
    Enabled = bool false
    TextEffectColor = int32 &HFFFFFF&
    Text = text "line \"one\"\n\u{8fdb}\\"
    TextFont = font "Fixedsys" 12 bold charset=134
    PICPNG = bytes AAEC \
        /w==
    MICON = picture
    Loose = &HC8C8C8&
)";

}  // namespace

TEST(StoredForm, ReadsWindowControlsAndEveryValueKind) {
    StoredForm form;
    std::wstring error;
    ASSERT_TRUE(ParseStoredForm(kSearchWindow, form, &error)) << WideToUtf8(error);
    EXPECT_EQ(form.name, L"frmMain");
    // Stored as ClientWidth and asked for as clientwidth: keys are matched without regard to case,
    // as is the control name TXTSEARCH below.
    EXPECT_EQ(form.settings.ReadInt32(L"clientwidth", 0), 4680);
    // The escapes spell the two characters that the form text holds directly, so this also covers
    // decoding a non-ASCII font name.
    EXPECT_EQ(form.settings.ReadFont(L"Font", {}), (FontSpec{L"\u5b8b\u4f53", 9, false, false, false, false, 134}));
    ASSERT_EQ(form.controls.size(), 5u);

    const StoredControl* text = form.FindControl(L"TXTSEARCH");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, L"VB.TextBox");
    EXPECT_EQ(text->left, 120);
    EXPECT_EQ(text->top, 240);
    EXPECT_EQ(text->width, 3255);
    EXPECT_EQ(text->height, 270);
    // The reference fmeFrame(0) is taken apart into a name and an index, which are stored
    // separately.
    EXPECT_EQ(text->container, L"fmeFrame");
    EXPECT_EQ(text->containerIndex, 0);
    EXPECT_EQ(text->bag.ReadInt32(L"MaxLength", 0), 256);
    EXPECT_EQ(form.FindControl(L"cboType")->bag.ReadInt16(L"Style", 0), 2);

    ASSERT_NE(form.FindControl(L"fmeFrame", 1), nullptr);
    EXPECT_EQ(form.FindControl(L"fmeFrame", 1)->top, 840);
    // A lookup without an index must not settle for one of the indexed controls that share the
    // name.
    EXPECT_EQ(form.FindControl(L"fmeFrame"), nullptr) << "the frames are indexed";

    const PropertyBag& bar = form.FindControl(L"pgbProcess")->bag;
    // The fallbacks here differ from the stored values, 50 against 0 and true against false, so a
    // value that was not read would show.
    EXPECT_EQ(bar.ReadInt32(L"Value", 50), 0);
    EXPECT_FALSE(bar.ReadBool(L"Enabled", true));
    EXPECT_EQ(bar.ReadInt32(L"TextEffectColor", 0), 0xFFFFFF);
    // The escapes come back as plain quotes, a line feed, the character U+8FDB and a single
    // backslash.
    EXPECT_EQ(bar.ReadText(L"Text", L""), L"line \"one\"\n\u8fdb\\");
    EXPECT_TRUE(bar.ReadFont(L"TextFont", {}).bold);
    // AAEC decodes to 0, 1, 2 and /w== to 255, so the two lines must be joined before the value is
    // complete. The key is again asked for in another case.
    EXPECT_EQ(bar.ReadBytes(L"picpng", {}), (ByteArray{0, 1, 2, 255}));
    ASSERT_NE(bar.Find(L"MICON"), nullptr);
    EXPECT_EQ(KindOf(*bar.Find(L"MICON")), ValueKind::Picture);
    // The fallback holds one byte, so an empty result proves that the stored picture was found and
    // has no data, rather than being treated as absent.
    EXPECT_TRUE(bar.ReadPicture(L"MICON", PictureData{{1}}).bytes.empty());
    EXPECT_EQ(KindOf(*bar.Find(L"Loose")), ValueKind::Raw);
    // A value without a kind word is kept as raw text and converted only when it is read, here
    // from hexadecimal notation.
    EXPECT_EQ(bar.ReadInt32(L"Loose", 0), 0xC8C8C8);
}

TEST(StoredForm, WritesWhatItReadsBack) {
    StoredForm form;
    form.name = L"frmMain";
    // Gathers characters that could break a quoted one-line value: a tab, quotes, a backslash, a
    // control character and non-ASCII text. The settings are compared as a whole after the round
    // trip.
    form.settings.Set(L"Caption", std::wstring(L"Tab\there, \"quoted\" \\ \u0001 \u8fdb\u5ea6"));
    form.settings.Set(L"BorderStyle", int16_t{1});
    StoredControl bar;
    bar.type = L"Strendal.ctlProgressBar";
    bar.name = L"pgbProcess";
    bar.left = 720;
    // A position may be negative, unlike a width or height, which the parser refuses.
    bar.top = -15;
    bar.width = 6015;
    bar.height = 375;
    // The magnitude of -2147483648 does not fit in an int32_t, so this catches a reader that
    // parses the digits as a positive number and then negates it.
    bar.bag.Set(L"Max", int32_t{INT32_MIN});
    bar.bag.Set(L"Enabled", false);
    // A fractional size, the four style flags, a charset and a weight together make the writer
    // spell out the optional font attributes as well.
    bar.bag.Set(L"TextFont", FontSpec{L"Fixedsys", 10.5, true, true, true, true, 134, 900});
    ByteArray big;
    // Because 7 is odd, i * 7 cut to eight bits runs through all 256 byte values. The 1000 bytes
    // need 334 groups of four, or 1336 base64 characters, far more than one line may hold.
    for (int i = 0; i < 1000; ++i) big.push_back(static_cast<uint8_t>(i * 7));
    bar.bag.Set(L"PICPNG", big);
    bar.bag.Set(L"MICON", PictureData{{66, 77}});
    // Raw text must return as the same characters, not as the number 16 that it stands for.
    bar.bag.Set(L"Raw", RawText{L"&H10&"});
    form.controls.push_back(bar);
    StoredControl inner;
    inner.type = L"VB.Label";
    inner.name = L"lbl";
    inner.index = 3;
    inner.container = L"pgbProcess";
    form.controls.push_back(inner);

    const std::string text = FormatStoredForm(form);
    StoredForm back;
    std::wstring error;
    ASSERT_TRUE(ParseStoredForm(text, back, &error)) << WideToUtf8(error) << "\n" << text;
    EXPECT_EQ(back.name, form.name);
    EXPECT_EQ(back.settings.Entries(), form.settings.Entries());
    ASSERT_EQ(back.controls.size(), 2u);
    const StoredControl& b = back.controls[0];
    EXPECT_EQ(b.type, bar.type);
    EXPECT_EQ(b.QualifiedName(), L"pgbProcess");
    EXPECT_EQ(b.top, -15);
    EXPECT_EQ(b.width, 6015);
    EXPECT_EQ(b.bag.Entries(), bar.bag.Entries());
    // The index shows up in the qualified name, while the bar above, which was given none, is just
    // pgbProcess.
    EXPECT_EQ(back.controls[1].QualifiedName(), L"lbl(3)");
    EXPECT_EQ(back.controls[1].container, L"pgbProcess");
    // Long byte arrays are wrapped: no line of the text is longer than 100 characters.
    size_t longest = 0, start = 0;
    // Each pass measures one line without its newline and restarts just behind it.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        longest = std::max(longest, nl - start);
    EXPECT_LT(longest, 100u);
}

// Each case breaks one rule, and the message must name the line at fault, counted from 1. A parser
// change that moves a line number or rewords the start of a message fails here.
TEST(StoredForm, RefusesMalformedFormsNamingTheLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;  // start of the message
    };
    const Case cases[] = {
        {"empty", "", "line 1: no Form line"},
        {"key before form", "Max = int32 1\nForm f\n", "line 1: a key comes after the Form line"},
        {"two forms", "Form a\nForm b\n", "line 2: a stored form holds one window"},
        {"control before form", "Control VB.Label l at 0,0 size 1,1\n", "line 1: a Control line comes after"},
        {"short control line", "Form f\nControl VB.Label l at 0,0\n", "line 2: expected: Control TYPE"},
        {"size keyword", "Form f\nControl VB.Label l at 0,0 by 1,1\n", "line 2: expected 'at LEFT"},
        {"negative width", "Form f\nControl VB.Label l at 0,0 size -1,1\n", "line 2: width and height"},
        {"bad index", "Form f\nControl VB.Label l(x) at 0,0 size 1,1\n", "line 2: bad control name"},
        {"twice", "Form f\nControl A a at 0,0 size 1,1\nControl A A at 0,0 size 1,1\n",
         "line 3: control A is stored twice"},
        {"unknown container", "Form f\nControl A a at 0,0 size 1,1 in b\n", "line 2: container b must be"},
        {"no equals", "Form f\n  Max 5\n", "line 2: expected 'Key = value'"},
        {"commas alone", "Form f\n ,, ,\n", "line 2: expected 'Key = value'"},
        {"comma first", ",", "line 1: expected 'Key = value'"},
        {"key twice", "Form f\n a = int32 1\n A = int32 2\n", "line 3: key A is stored twice"},
        {"bad int", "Form f\n a = int32 1.5\n", "line 2: bad 32-bit integer"},
        {"int16 range", "Form f\n a = int16 40000\n", "line 2: bad 16-bit integer"},
        {"bad bool", "Form f\n a = bool yes\n", "line 2: a bool is true or false"},
        {"open text", "Form f\n a = text \"abc\n", "line 2: text without closing"},
        {"text tail", "Form f\n a = text \"abc\" d\n", "line 2: characters after"},
        {"bad escape", "Form f\n a = text \"\\q\"\n", "line 2: unknown escape"},
        {"bad code point", "Form f\n a = text \"\\u{D800}\"\n", "line 2: bad code point"},
        {"font without size", "Form f\n a = font \"Arial\"\n", "line 2: a font needs a size"},
        {"font attribute", "Form f\n a = font \"Arial\" 9 wide\n", "line 2: unknown font attribute"},
        {"bare charset", "Form f\n a = font \"Arial\" 9 134\n", "line 2: unknown font attribute '134'"},
        {"font charset", "Form f\n a = font \"Arial\" 9 charset=300\n", "line 2: charset must be 0 to 255"},
        {"font weight", "Form f\n a = font \"Arial\" 9 weight=-1\n", "line 2: weight must be 0 to 1000"},
        {"font size", "Form f\n a = font \"Arial\" 0\n", "line 2: bad font size"},
        {"bad base64", "Form f\n a = bytes A*==\n", "line 2: bad base64"},
        {"continued", "Form f\n a = bytes AA \\\n  ** \n", "line 2: bad base64"},
        {"after continuation", "Form f\n a = bytes AA \\\n  AA==\n b = bool x\n", "line 4: a bool"},
        // A name ending in '\' would be written as a line that continues.
        {"form name ends the text with \\", "Form \\", "line 1: a name cannot end with '\\'"},
        {"after a continuation", "Form f\\ \\\n\nA = int32 1\n", "line 1: a name cannot end with '\\'"},
        {"control name", "Form f\nControl A a\\ at 0,0 size 1,1\n", "line 2: bad control name"},
        {"container", "Form f\nControl A a at 0,0 size 1,1\nControl A b at 0,0 size 1,1 in a\\",
         "line 3: expected 'in"},
    };
    // A new form and error for each case keep one failure from colouring the next.
    for (const Case& c : cases) {
        StoredForm form;
        std::wstring error;
        EXPECT_FALSE(ParseStoredForm(c.text, form, &error)) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the rest of the message may vary.
        EXPECT_EQ(WideToUtf8(error).rfind(c.error, 0), 0u) << c.what << ": got \"" << WideToUtf8(error) << '"';
    }
}

// After the Form line, "Form = int32 1" must be taken as a key and not refused as a second window.
TEST(StoredForm, KeysMayBeCalledFormOrControl) {
    StoredForm form;
    std::wstring error;
    ASSERT_TRUE(ParseStoredForm("Form f\n Form = int32 1\n Control = ;\n", form, &error)) << WideToUtf8(error);
    EXPECT_EQ(form.settings.ReadInt32(L"form", 0), 1);
    // A lone semicolon has no kind word, yet it can be read as text.
    EXPECT_EQ(form.settings.ReadText(L"Control", L""), L";");
    StoredForm back;
    // The writer must also produce lines for these keys that the parser does not mistake for
    // headers.
    ASSERT_TRUE(ParseStoredForm(FormatStoredForm(form), back, &error)) << WideToUtf8(error);
    EXPECT_EQ(back.settings.Entries(), form.settings.Entries());
}

TEST(StoredForm, SkipsByteOrderMarkCommentsAndBlankLines) {
    StoredForm form;
    // The text starts with the three bytes of the UTF-8 mark and mixes both kinds of line end. A
    // carriage return left on the Form line would make the name differ from w, and the comment
    // containing an equals sign must not become a key before the form.
    ASSERT_TRUE(ParseStoredForm("\xEF\xBB\xBF# c\n\n   # c = 1\r\nForm w\r\n  A = int32 1\r\n", form));
    EXPECT_EQ(form.name, L"w");
    EXPECT_EQ(form.settings.ReadInt32(L"a", 0), 1);
}

TEST(InlineBag, ReadsTheGallerysOneControlSyntax) {
    PropertyBag bag;
    std::wstring error;
    // Semicolons separate items, except inside quotes, where a;b stays together. The empty item
    // between the two semicolons is skipped, which leaves the five entries counted below. Values
    // may come without a kind word, as in theme=3, or with one, as in Min.
    ASSERT_TRUE(
        ParseInlineBag(L"theme=3; MAX=&H10&;;Text=\"a;b\\\"c\";TextFont=Fixedsys,12,bold,134;Min=int32 2", bag, &error))
        << WideToUtf8(error);
    EXPECT_EQ(bag.ReadInt32(L"Theme", 1), 3);
    // &H10& is hexadecimal, so the result is 16.
    EXPECT_EQ(bag.ReadInt32(L"Max", 100), 16);
    EXPECT_EQ(bag.ReadText(L"text", L""), L"a;b\"c");
    EXPECT_EQ(bag.ReadFont(L"TextFont", {}), (FontSpec{L"Fixedsys", 12, true, false, false, false, 134}));
    EXPECT_EQ(KindOf(*bag.Find(L"Min")), ValueKind::Int32);
    EXPECT_EQ(bag.Size(), 5u);

    PropertyBag refused;
    EXPECT_FALSE(ParseInlineBag(L"Max=1;Theme", refused, &error));
    // Items are counted from 1, so the lone Theme after Max=1 is item 2.
    EXPECT_EQ(WideToUtf8(error), "item 2: expected Key=Value");
    // An empty key is refused, and so is a quote left open.
    EXPECT_FALSE(ParseInlineBag(L"=5", refused, &error));
    EXPECT_FALSE(ParseInlineBag(L"Text=\"open", refused, &error));
}
