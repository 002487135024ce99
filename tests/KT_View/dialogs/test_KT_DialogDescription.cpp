/*
 * Feeds JSON documents to parseDescription and checks both the records it returns and the messages
 * it logs. Most tests are tables: dialogWith() wraps an element in a root stack, read() parses it
 * while capturing the log, and first() picks the resulting control. Together they fix the reader's
 * contract: a fault costs the smallest part possible, is logged or passed over silently, and does
 * not throw.
 */
#include "KT_DialogDescription.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

using namespace KT_Dialog;
using json = nlohmann::json;

namespace {

// A dialog whose root VStack holds the given elements.
json dialogWith(json elements)
{
    // In nlohmann::json a braced list of pairs that start with a string becomes an object. Callers
    // therefore build lists with json::array, which stays an array even with one element.
    return json { { "Type", "Dialog" }, { "Text", "Title" },
        { "Controls", json { { "Type", "VStack" }, { "Controls", std::move(elements) } } } };
}

Translator upper()
{
    return [](const std::string& key) {
        std::string t = key;
        for (char& c : t)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
}

struct Read {
    Description description;
    std::string log;
};

Read read(const json& document, const Values& overrides = {}, const Translator& translator = {})
{
    // Must exist before the parse to catch its messages; they are copied into the result before
    // the capture ends.
    LogCapture capture;
    Read r;
    r.description = parseDescription(document, "Test", overrides, translator);
    r.log = capture.take();
    return r;
}

// The first child of the root stack.
const Control& first(const Read& r)
{
    // Gives a failed parse an empty control to compare with, instead of calling front() on an
    // empty vector. Otherwise the reference points into the given Read, which must outlive it.
    static const Control none;
    return r.description.root.children.empty() ? none : r.description.root.children.front();
}

} // namespace

TEST(DialogDescription, ControlsObjectReadsLikeOneElementArray)
{
    const json element { { "Type", "VStack" }, { "Tag", "Root" } };
    const Read asObject = read(json { { "Type", "Dialog" }, { "Controls", element } });
    const Read asArray = read(json { { "Type", "Dialog" }, { "Controls", json::array({ element }) } });
    EXPECT_EQ(asObject.description.root.type, ControlType::VStack);
    EXPECT_EQ(asObject.description.root.tag, "Root");
    EXPECT_EQ(asArray.description.root.type, ControlType::VStack);
    EXPECT_EQ(asArray.description.root.tag, "Root");
}

TEST(DialogDescription, DocumentLevelFaultsLeaveEmptyResults)
{
    // The line is searched for as a part of the log, so other messages may stand around it.
    struct Case {
        const char* what;
        json document;
        const char* line;
        Type type;
    };
    const json vstack { { "Type", "VStack" } };
    // Faults fall into two stages. A missing, misspelt or unsupported document type leaves
    // Type::Unknown, even when the controls are valid, as in the alert row. A fault in the root
    // control keeps Type::Dialog but leaves the root empty.
    const Case cases[] = {
        { "no type", json { { "Text", "x" } }, "ERROR(dialog): dialog description Test has no type.", Type::Unknown },
        { "type not a string", json { { "Type", 2 } }, "ERROR(dialog): dialog description Test has no type.",
            Type::Unknown },
        { "type in wrong case", json { { "Type", "dialog" } }, "ERROR(dialog): dialog description Test has no type.",
            Type::Unknown },
        { "alert", json { { "Type", "Alert" }, { "Controls", vstack } },
            "ERROR(dialog): type KT_Dialog::Type::Alert not implemented.", Type::Unknown },
        { "two roots", json { { "Type", "Dialog" }, { "Controls", json::array({ vstack, vstack }) } },
            "ERROR(dialog): dialog 'Test' needs exact one root control.", Type::Dialog },
        { "no root", json { { "Type", "Dialog" } }, "ERROR(dialog): dialog 'Test' needs exact one root control.",
            Type::Dialog },
        { "root without type", json { { "Type", "Dialog" }, { "Controls", json { { "Text", "x" } } } },
            "ERROR(dialog): Dialog contains controls without Type field.", Type::Dialog },
        { "not an object", json::array({ 1, 2 }), "ERROR(dialog): dialog description Test has no type.", Type::Unknown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(c.document);
        EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log;
        EXPECT_EQ(r.description.type, c.type);
        EXPECT_EQ(r.description.root.type, ControlType::Unknown);
        EXPECT_TRUE(r.description.root.children.empty());
    }
}

TEST(DialogDescription, IntegerKeysCountOnlyForJsonIntegers)
{
    // What counts is the JSON type, not the value: 300.0 is a float and is dropped although it is
    // whole, and so are the string "3" and the boolean true. The unsigned 7 is accepted.
    // 5000000000 is an integer but exceeds 2147483647, the largest 32-bit value.
    const Read r = read(json { { "Type", "Dialog" }, { "Width", 300.0 }, { "Height", 200 },
        { "Controls",
            json { { "Type", "VStack" }, { "PosX", "3" }, { "PosY", -4 }, { "Width", 300 }, { "HWeight", true },
                { "VWeight", 7u }, { "TabIndex", 5000000000LL } } } });
    EXPECT_FALSE(r.description.width);
    EXPECT_EQ(r.description.height, 200);
    const Control& root = r.description.root;
    EXPECT_FALSE(root.posX);
    EXPECT_EQ(root.posY, -4);
    EXPECT_EQ(root.width, 300);
    EXPECT_FALSE(root.hWeight);
    EXPECT_EQ(root.vWeight, 7);
    EXPECT_FALSE(root.tabIndex) << "beyond 32 bits counts as absent";
    // Unusable integers are dropped without a message, unlike faulty padding.
    EXPECT_EQ(r.log, "");
}

TEST(DialogDescription, Padding)
{
    struct Case {
        json padding;
        std::optional<Padding> expected;
        const char* line;
    };
    // A single integer applies to all four sides. An object is all or nothing: one missing or
    // fractional side, such as 4.5, discards the other three as well. The float 4.0 does not count
    // as a number here, so it gets the same message as the string "4".
    const Case cases[] = {
        { 4, Padding { 4, 4, 4, 4 }, "" },
        { json { { "Leading", 1 }, { "Trailing", 2 }, { "Top", 3 }, { "Bottom", 4 } }, Padding { 1, 2, 3, 4 }, "" },
        { json { { "Leading", 4 }, { "Top", 2 } }, std::nullopt,
            "ERROR(dialog): object for key Padding requires int member for keys Leading, Trailing, Top, Bottom." },
        { json { { "Leading", 1 }, { "Trailing", 2 }, { "Top", 3 }, { "Bottom", 4.5 } }, std::nullopt,
            "requires int member" },
        { 4.0, std::nullopt, "ERROR(dialog): element for key Padding is neither object nor number" },
        { "4", std::nullopt, "is neither object nor number" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.padding.dump());
        const Read r = read(dialogWith(json::array({ json { { "Type", "Spacer" }, { "Padding", c.padding } } })));
        EXPECT_EQ(first(r).padding, c.expected);
        // An empty line in the table means that nothing at all may be logged.
        if (*c.line)
            EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log;
        else
            EXPECT_EQ(r.log, "");
    }
}

TEST(DialogDescription, ElementsWithoutKnownTypeAreSkipped)
{
    // Of four entries one survives. "label" in lower case and the entry without a type log one
    // message each, which makes the two counted below.
    const Read r = read(dialogWith(json::array({ json { { "Type", "label" }, { "Text", "a" } }, 7,
        json { { "Type", "Label" }, { "Text", "b" } }, json { { "Text", "c" } } })));
    ASSERT_EQ(r.description.root.children.size(), 1u);
    EXPECT_EQ(first(r).text, "b");
    size_t lines = 0;
    // Restarting one character after each hit counts all occurrences.
    for (size_t at = r.log.find("without Type field"); at != std::string::npos;
         at = r.log.find("without Type field", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << "the number 7 is skipped silently";
}

TEST(DialogDescription, TypeChecksLogAndKeepTheRecord)
{
    struct Case {
        json element;
        const char* line;
    };
    // A button's message depends on what is missing. Without text it is an error, without text and
    // action a different error, and without an action alone just a note, since the text can take
    // its place.
    const Case cases[] = {
        { json { { "Type", "Label" } }, "ERROR(dialog): Label requries name." },
        { json { { "Type", "Button" }, { "Action", "OK" } }, "ERROR(dialog): Button requries name." },
        { json { { "Type", "Button" } }, "ERROR(dialog): Button '' requires name & action." },
        { json { { "Type", "Button" }, { "Text", "OK" } },
            "NOTE(dialog): Button 'OK' has no action. Will use name as action." },
        { json { { "Type", "CheckBox" }, { "Text", "Agree" } }, "ERROR(dialog): CheckBox 'Agree' requires tag." },
        { json { { "Type", "TextInput" } }, "ERROR(dialog): TextInput/MultilineTextInput '' requires tag." },
        { json { { "Type", "MultilineTextInput" }, { "Text", "t" } },
            "ERROR(dialog): TextInput/MultilineTextInput 't' requires tag." },
        { json { { "Type", "Label" }, { "Text", "x" }, { "MaxTextSize", 5 } },
            "ERROR(dialog): Only (Multiline)TextInput can have key 'MaxTextSize'." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element.dump());
        const Read r = read(dialogWith(json::array({ c.element })));
        EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log;
        // A failed check does not remove the control, so code that uses the records must cope with
        // missing text, tags and actions.
        EXPECT_EQ(r.description.root.children.size(), 1u);
    }
    // The size is reported as misplaced on a label but is stored all the same.
    const Read label = read(dialogWith(json::array({ json { { "Type", "Label" }, { "Text", "x" }, { "MaxTextSize", 5 } } })));
    EXPECT_EQ(first(label).maxTextSize, 5);
}

TEST(DialogDescription, ButtonWithoutActionTakesItsFinalText)
{
    const Read plain = read(dialogWith(json::array({ json { { "Type", "Button" }, { "Text", "OK" } } })));
    EXPECT_EQ(first(plain).action, "OK");
    // The action is taken after translation, so "ok" gives the action "OK" and the log names the
    // button 'OK' too. A button with translated text needs an explicit Action if its action must
    // be the same in all languages.
    const Read translated = read(dialogWith(json::array({ json { { "Type", "Button" }, { "Text", "ok" }, { "TranslateText", true } } })),
        {}, upper());
    EXPECT_EQ(first(translated).text, "OK");
    EXPECT_EQ(first(translated).action, "OK");
    EXPECT_NE(translated.log.find("Button 'OK' has no action"), std::string::npos);
}

TEST(DialogDescription, TextOverridesAndTranslation)
{
    // The text is settled in two steps. The override under the tag plus "Text" replaces the
    // element's text, then the result is translated if the flag asks for it. A boolean
    // TranslateText in the element decides first; without one, the override under the tag plus
    // "TranslateText" does.
    struct Case {
        const char* what;
        json element;
        Values overrides;
        bool withTranslator;
        std::optional<std::string> text;
    };
    const json named { { "Type", "TextInput" }, { "Tag", "Name" }, { "Text", "start" } };
    // Each variant is an independent copy, so setting a flag in one leaves the others as they are.
    json noFlag = named;
    json flagFalse = named;
    flagFalse["TranslateText"] = false;
    json flagTrue = named;
    flagTrue["TranslateText"] = true;
    json flagNotBool = named;
    flagNotBool["TranslateText"] = "true";
    // Without a tag there is no prefix to build keys from, and a bare "Text" in the overrides must
    // not match either.
    json untagged { { "Type", "Label" }, { "Text", "start" } };
    const Case cases[] = {
        { "plain", noFlag, {}, true, "start" },
        { "override text", noFlag, { { "NameText", "given" } }, true, "given" },
        { "override text translated by the map", noFlag, { { "NameText", "given" }, { "NameTranslateText", "true" } },
            true, "GIVEN" },
        { "map flag must be exactly true", noFlag, { { "NameTranslateText", "TRUE" } }, true, "start" },
        { "element false wins over the map", flagFalse, { { "NameTranslateText", "true" } }, true, "start" },
        { "element true translates the override", flagTrue, { { "NameText", "given" } }, true, "GIVEN" },
        { "a string flag is no boolean", flagNotBool, {}, true, "start" },
        { "no translator", flagTrue, {}, false, "start" },
        { "untagged has no overrides", untagged, { { "Text", "x" }, { "NameText", "y" } }, true, "start" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(dialogWith(json::array({ c.element })), c.overrides, c.withTranslator ? upper() : Translator {});
        EXPECT_EQ(first(r).text, c.text);
    }
}

TEST(DialogDescription, ValueAndSizeOverrides)
{
    struct Case {
        const char* what;
        json element;
        Values overrides;
        std::optional<std::string> value;
        std::optional<int32_t> size;
        const char* line;
    };
    const json box { { "Type", "CheckBox" }, { "Tag", "Name" }, { "Text", "t" } };
    // Booleans are stored as the strings "true" and "false", while the number 1 gives no value at
    // all.
    json boolTrue = box;
    boolTrue["Value"] = true;
    json boolFalse = box;
    boolFalse["Value"] = false;
    json text = box;
    text["Value"] = "on";
    json number = box;
    number["Value"] = 1;
    // The 40 is what remains when an override cannot be used. "12ab" yields 12 from its leading
    // digits, but "ab12" has none and 99999999999 does not fit in 32 bits, so both log an error
    // and keep 40.
    const json input { { "Type", "TextInput" }, { "Tag", "Name" }, { "MaxTextSize", 40 } };
    const Case cases[] = {
        { "boolean true", boolTrue, {}, "true", std::nullopt, "" },
        { "boolean false", boolFalse, {}, "false", std::nullopt, "" },
        { "string", text, {}, "on", std::nullopt, "" },
        { "a number is no value", number, {}, std::nullopt, std::nullopt, "" },
        { "override replaces", boolTrue, { { "NameValue", "false" } }, "false", std::nullopt, "" },
        { "size from the element", input, {}, std::nullopt, 40, "" },
        { "size override", input, { { "NameSize", "12" } }, std::nullopt, 12, "" },
        { "leading digits", input, { { "NameSize", "12ab" } }, std::nullopt, 12, "" },
        { "letters first", input, { { "NameSize", "ab12" } }, std::nullopt, 40, "ERROR(dialog): MaxTextSize parameter error: " },
        { "too large", input, { { "NameSize", "99999999999" } }, std::nullopt, 40, "MaxTextSize parameter error" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(dialogWith(json::array({ c.element })), c.overrides);
        EXPECT_EQ(first(r).value, c.value);
        EXPECT_EQ(first(r).maxTextSize, c.size);
        // Rows without an expected line check just that no size message appears; other messages
        // would not fail them.
        if (*c.line)
            EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log;
        else
            EXPECT_EQ(r.log.find("MaxTextSize"), std::string::npos) << r.log;
    }
}

TEST(DialogDescription, KeysAlignmentsFlagsAndChildren)
{
    // A flag needs the JSON boolean true: neither false nor the string "true" sets Default on
    // these children.
    const json children = json::array({ json { { "Type", "Button" }, { "Text", "Go" }, { "Action", "Run" }, { "Default", false } },
        json { { "Type", "Spacer" }, { "Default", "true" } } });
    const json stackElement { { "Type", "HStack" }, { "HAlign", "Trailing" }, { "VAlign", "center" }, { "Default", true },
        { "Controls", children } };
    const Read r = read(dialogWith(json::array({ stackElement })));
    const Control& stack = first(r);
    EXPECT_EQ(stack.hAlign, Alignment::Trailing);
    EXPECT_FALSE(stack.vAlign) << "names are case-sensitive";
    EXPECT_TRUE(stack.hasFlag("Default"));
    ASSERT_EQ(stack.children.size(), 2u);
    EXPECT_EQ(stack.children[0].action, "Run");
    EXPECT_FALSE(stack.children[0].hasFlag("Default"));
    EXPECT_FALSE(stack.children[1].hasFlag("Default"));
    // The description is built from the parts that are present: type and text here, type and tag
    // below.
    EXPECT_EQ(describeControl(stack.children[0]), "Button:'Go'");
    Control tagged;
    tagged.type = ControlType::TextInput;
    tagged.tag = "Name";
    EXPECT_EQ(describeControl(tagged), "TextInput [Name]");
    // A value outside the named types must give an empty type name, not a failure.
    tagged.type = static_cast<ControlType>(42);
    EXPECT_EQ(describeControl(tagged), " [Name]");
}

TEST(DialogDescription, DeepNestingIsBounded)
{
    json element { { "Type", "Label" }, { "Text", "deep" } };
    // Wraps from the inside out, so the label ends up below 200 stacks, far beyond the limit.
    for (int i = 0; i < 200; ++i)
        element = json { { "Type", "VStack" }, { "Controls", element } };
    const Read r = read(json { { "Type", "Dialog" }, { "Controls", element } });
    int depth = 0;
    // Follows the first child at each level and counts the root as level 1, so the limit includes
    // the root.
    for (const Control* c = &r.description.root; c; c = c->children.empty() ? nullptr : &c->children.front())
        ++depth;
    EXPECT_EQ(depth, kMaxControlDepth);
    EXPECT_NE(r.log.find("nested deeper than 32 levels"), std::string::npos);
}

// Damaged documents: every kind of value in every key, arrays and objects where scalars belong. Nothing may
// throw or crash; the reader keeps what it can.
TEST(DialogDescription, DamagedDocumentsNeverThrow)
{
    const char* keys[] = { "Type", "Text", "Tag", "Action", "Value", "MaxTextSize", "TabIndex", "PosX", "PosY",
        "Width", "Height", "HAlign", "VAlign", "Padding", "HWeight", "VWeight", "Default", "Controls",
        "TranslateText" };
    // Covers each JSON kind, with an integer just beyond 32 bits, a list holding a valid button
    // and a padding-like object with a string side.
    const json values[] = { nullptr, true, -1, 4294967296LL, 1.5, "", "Label", "VStack", json::array(),
        json::object(), json::array({ json { { "Type", "Button" } } }), json { { "Leading", "x" } } };
    // The fixed seed gives the same documents on each run, so a failing round can be repeated.
    // Plain modulo keeps this true across standard libraries, which may differ in how
    // std::uniform_int_distribution draws.
    std::mt19937 random(1234);
    // These match the tag Name of the outermost stack, so the override path meets damaged elements
    // too, unless a random key replaces that tag.
    const Values overrides { { "NameText", "x" }, { "NameSize", "-7" }, { "NameValue", "" }, { "NameTranslateText", "true" } };
    LogCapture capture;
    for (int round = 0; round < 400; ++round) {
        json element { { "Type", "VStack" }, { "Tag", "Name" } };
        // Points at the object being damaged. It moves down into nested stacks, and since a parent
        // is not touched again after that, the pointer stays valid.
        json* at = &element;
        for (int k = 0; k < 12; ++k) {
            const std::string key = keys[random() % std::size(keys)];
            (*at)[key] = values[random() % std::size(values)];
            // Going on could replace the damaged list with a proper stack below, and the reader
            // would not get to see it.
            if (key == "Controls")
                break; // a damaged list ends this branch
            if (random() % 4 == 0) {
                (*at)["Controls"] = json { { "Type", "HStack" } };
                // Later keys go into the new stack, so the damage spreads over several levels.
                at = &(*at)["Controls"];
            }
        }
        // About one document in five is an Alert, which is refused at the type; the others go on
        // to the controls.
        json document { { "Type", random() % 5 ? "Dialog" : "Alert" }, { "Controls", element },
            { "Width", values[random() % std::size(values)] } };
        EXPECT_NO_THROW(parseDescription(document, "Fuzz", overrides, upper()));
    }
    // Drops the messages of all rounds, as the test is about exceptions alone.
    capture.take();
}
