/*
 * Turns a parsed JSON document into a tree of Control records. The reading goes top down: the
 * document's kind is settled first, then title and size, then the one root control, whose children
 * are read by recursion. Small typed lookups sit underneath and answer "absent" both for a missing
 * key and for a value of the wrong JSON type, so the callers have one case to handle. Overrides
 * are found by a control's tag and take effect while that control is read, before its checks run.
 * Faults end in log lines, and what was read up to then is mostly kept.
 */
#include "KT_DialogDescription.h"

#include "KT_Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace KT_Dialog {

namespace {

using json = nlohmann::json;

// The position in this table is the enumerator's value, and both lookups below cast between the
// two. A new control type therefore needs its name at the matching index: "Button" sits at 2
// because ControlType::Button is 2.
constexpr std::array<std::string_view, 11> kControlTypeNames { "Unknown", "Label", "Button", "CheckBox",
    "TextInput", "MultilineTextInput", "ScrollableText", "VStack", "HStack", "Spacer", "Fixed" };
// Indexed by the value of Type, so the order must follow that enum.
constexpr std::array<std::string_view, 3> kTypeNames { "Unknown", "Alert", "Dialog" };
// Indexed by the value of Alignment: "Leading" is found at 2 and cast to Alignment::Leading.
constexpr std::array<std::string_view, 4> kAlignmentNames { "None", "Center", "Leading", "Trailing" };

// Gives a pointer into the document rather than a copy, valid as long as the document lives
// unchanged. A JSON null is still a member, so it comes back as a non-null pointer and fails the
// type tests of the callers.
const json* member(const json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto at = object.find(key);
    return at == object.end() ? nullptr : &*at;
}

// No conversion takes place: the number 5 counts as absent, while an empty string counts as
// present.
std::optional<std::string> stringKey(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> boolKey(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

// Only JSON integers count; one outside the 32-bit range counts as absent too, rather than wrapping into a
// size or position nobody wrote.
std::optional<int32_t> intValue(const json& value)
{
    // The unsigned test has to come first, because is_number_integer() is also true for unsigned
    // values. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check
    // below. Here 3000000000 exceeds 2147483647 and gives none.
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(v);
    }
    // Reached by floating-point numbers too, so 12.0 is not taken as 12.
    return std::nullopt;
}

std::optional<int32_t> intKey(const json& object, const char* key)
{
    const json* value = member(object, key);
    return value ? intValue(*value) : std::nullopt;
}

// An unrecognised name gives the same result as a missing key. "None" is different: it yields a
// present Alignment::None.
std::optional<Alignment> parseAlignment(const json& object, const char* key)
{
    const auto name = stringKey(object, key);
    if (!name)
        return std::nullopt;
    for (size_t i = 0; i < kAlignmentNames.size(); ++i)
        if (*name == kAlignmentNames[i])
            return static_cast<Alignment>(i);
    return std::nullopt;
}

// Accepts two forms: one integer for all sides, so 8 becomes {8, 8, 8, 8}, or an object naming the
// four sides. A missing key is silent, whereas a present value that fits neither form is logged.
std::optional<Padding> parsePadding(const json& object)
{
    const json* value = member(object, "Padding");
    if (!value)
        return std::nullopt;
    if (value->is_object()) {
        const auto leading = intKey(*value, "Leading");
        const auto trailing = intKey(*value, "Trailing");
        const auto top = intKey(*value, "Top");
        const auto bottom = intKey(*value, "Bottom");
        // All four sides are required; an object with only "Leading" loses its padding entirely.
        // The tests ask whether a value is present, so a side of 0 is accepted.
        if (leading && trailing && top && bottom)
            return Padding { static_cast<float>(*leading), static_cast<float>(*trailing), static_cast<float>(*top),
                static_cast<float>(*bottom) };
        logLine(fmt::format("ERROR(dialog): object for key {} requires int member for keys {}, {}, {}, {}.", "Padding",
            "Leading", "Trailing", "Top", "Bottom"));
        return std::nullopt;
    }
    if (const auto all = intValue(*value)) {
        const auto v = static_cast<float>(*all);
        return Padding { v, v, v, v };
    }
    logLine(fmt::format("ERROR(dialog): element for key {} is neither object nor number", "Padding"));
    return std::nullopt;
}

// Recognises "Unknown" and "Alert" as well; it is parseDescription that turns down kinds other
// than Dialog.
std::optional<Type> parseType(const json& document)
{
    const auto name = stringKey(document, "Type");
    if (!name)
        return std::nullopt;
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (*name == kTypeNames[i])
            return static_cast<Type>(i);
    return std::nullopt;
}

// The pointers refer into the document, which must outlive the list. Array elements are taken as
// they are, objects or not, so [5] yields a list of one that passes the root count and is only
// dropped in parseControls.
std::vector<const json*> getControlList(const json& object)
{
    std::vector<const json*> list;
    const json* controls = member(object, "Controls");
    if (!controls)
        return list;
    if (controls->is_array()) {
        for (const json& element : *controls)
            list.push_back(&element);
    } else if (controls->is_object()) {
        // A lone object needs no array around it and is treated as a list of one.
        list.push_back(controls);
    }
    return list;
}

// Decimal conversion that stops at the first non-digit, as "12ab" gives 12.
std::optional<int32_t> parseSize(const std::string& text, std::string& error)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars skips no blanks and takes no plus sign, so both are stepped over by hand. "
    // +12ab" thus reads as 12, and an empty or blank text ends as "not a decimal number".
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    int32_t size = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, size);
    if (ec == std::errc::invalid_argument) {
        error = fmt::format("'{}' is not a decimal number", text);
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        error = fmt::format("'{}' is out of range", text);
        return std::nullopt;
    }
    return size;
}

// The key is the tag with the suffix joined on directly: tag "user" and suffix "Value" look up
// "userValue". A control without a tag cannot be overridden. An empty override is still found and
// replaces the value, since only a null result means "no override".
const std::string* findOverride(const Values& overrides, const std::optional<std::string>& tag, const char* suffix)
{
    if (!tag)
        return nullptr;
    const auto at = overrides.find(*tag + suffix);
    return at == overrides.end() ? nullptr : &at->second;
}

// Runs on a finished control, so a text supplied by an override satisfies the checks. The faults
// are only logged and the control stays in the tree; the one change made here is the action filled
// in for a button.
void checkControl(Control& c)
{
    const auto textOrEmpty = [&c] { return c.text.value_or(std::string()); };
    switch (c.type) {
    case ControlType::Label:
        if (!c.text)
            logLine("ERROR(dialog): Label requries name.");
        break;
    case ControlType::Button:
        if (c.action && !c.text) {
            logLine("ERROR(dialog): Button requries name.");
        } else if (!c.action && !c.text) {
            logLine(fmt::format("ERROR(dialog): Button '{}' requires name & action.", ""));
        } else if (!c.action) {
            // The text has already been overridden and translated at this point, so the action
            // takes the wording that is shown. A button with neither text nor action stays without
            // one and does not count as a way to end the dialog in hasEndingControl.
            c.action = c.text;
            logLine(fmt::format("NOTE(dialog): Button '{}' has no action. Will use name as action.", *c.text));
        }
        break;
    case ControlType::CheckBox:
        if (!c.tag)
            logLine(fmt::format("ERROR(dialog): CheckBox '{}' requires tag.", textOrEmpty()));
        break;
    case ControlType::TextInput:
    case ControlType::MultilineTextInput:
        if (!c.tag)
            logLine(fmt::format("ERROR(dialog): TextInput/MultilineTextInput '{}' requires tag.", textOrEmpty()));
        break;
    default:
        break;
    }
    // The limit stays on the control after the log line; addControls reads it just for the two
    // text input types.
    if (c.maxTextSize && c.type != ControlType::TextInput && c.type != ControlType::MultilineTextInput)
        logLine(fmt::format("ERROR(dialog): Only (Multiline)TextInput can have key '{}'.", "MaxTextSize"));
}

std::vector<Control> parseControls(const std::vector<const json*>& elements, const Values& overrides,
    const Translator& translator, int depth)
{
    std::vector<Control> result;
    // The root is read at depth 1, so a control at level 32 is kept while its children, at depth
    // 33, are dropped.
    if (depth > kMaxControlDepth) {
        if (!elements.empty())
            logLine(fmt::format("ERROR(dialog): controls nested deeper than {} levels are dropped.", kMaxControlDepth));
        return result;
    }
    for (const json* element : elements) {
        if (!element->is_object())
            continue;
        const auto typeName = stringKey(*element, "Type");
        const auto type = typeName ? controlTypeFromName(*typeName) : std::nullopt;
        // Covers a missing name as well as an unrecognised one. Skipping the element also skips
        // its children.
        if (!type) {
            logLine("ERROR(dialog): Dialog contains controls without Type field.");
            continue;
        }
        Control c;
        c.type = *type;
        c.text = stringKey(*element, "Text");
        c.tag = stringKey(*element, "Tag");
        // The tag must be read before this lookup, and the override must be applied before
        // translation, so that an override can itself be a locale key.
        if (const std::string* text = findOverride(overrides, c.tag, "Text"))
            c.text = *text;
        if (c.text && translator) {
            // A boolean in the document decides alone: with false there, an override of "true" has
            // no effect. The override is consulted only when the key is absent or not a boolean,
            // and it must be exactly "true".
            if (const auto translate = boolKey(*element, "TranslateText")) {
                if (*translate)
                    c.text = translator(*c.text);
            } else if (const std::string* flag = findOverride(overrides, c.tag, "TranslateText"); flag && *flag == "true") {
                c.text = translator(*c.text);
            }
        }
        c.action = stringKey(*element, "Action");
        // Checkboxes may state their value as a JSON boolean, which is stored as "true" or
        // "false"; a number leaves the value unset.
        if (const auto value = stringKey(*element, "Value"))
            c.value = value;
        else if (const auto flag = boolKey(*element, "Value"))
            c.value = *flag ? "true" : "false";
        if (const std::string* value = findOverride(overrides, c.tag, "Value"))
            c.value = *value;
        c.maxTextSize = intKey(*element, "MaxTextSize");
        // An override that cannot be parsed leaves the document's limit in force: with MaxTextSize
        // 20, "40" gives 40 and "abc" keeps 20.
        if (const std::string* size = findOverride(overrides, c.tag, "Size")) {
            std::string error;
            if (const auto parsed = parseSize(*size, error))
                c.maxTextSize = parsed;
            else
                logLine(fmt::format("ERROR(dialog): MaxTextSize parameter error: {}", error));
        }
        c.tabIndex = intKey(*element, "TabIndex");
        c.posX = intKey(*element, "PosX");
        c.posY = intKey(*element, "PosY");
        c.width = intKey(*element, "Width");
        c.height = intKey(*element, "Height");
        c.hAlign = parseAlignment(*element, "HAlign");
        c.vAlign = parseAlignment(*element, "VAlign");
        c.padding = parsePadding(*element);
        c.hWeight = intKey(*element, "HWeight");
        c.vWeight = intKey(*element, "VWeight");
        if (boolKey(*element, "Default").value_or(false))
            c.flags.emplace_back("Default");
        const auto children = getControlList(*element);
        // Testing for children first ends the recursion at leaves.
        if (!children.empty()) {
            const Translator copy = translator;
            c.children = parseControls(children, overrides, copy, depth + 1);
        }
        checkControl(c);
        result.push_back(std::move(c));
    }
    return result;
}

} // namespace

void logLine(const std::string& line) { debugPrint("%s", line.c_str()); }

bool Control::hasFlag(std::string_view word) const
{
    return std::find(flags.begin(), flags.end(), word) != flags.end();
}

std::string_view controlTypeName(ControlType type)
{
    // A negative enumerator becomes a huge index in the cast, so the single comparison guards both
    // ends of the table.
    const auto index = static_cast<size_t>(type);
    return index < kControlTypeNames.size() ? kControlTypeNames[index] : std::string_view();
}

std::optional<ControlType> controlTypeFromName(std::string_view name)
{
    for (size_t i = 0; i < kControlTypeNames.size(); ++i)
        if (name == kControlTypeNames[i])
            return static_cast<ControlType>(i);
    return std::nullopt;
}

std::string describeControl(const Control& control)
{
    std::string text(controlTypeName(control.type));
    if (control.text)
        text += fmt::format(":'{}'", *control.text);
    if (control.tag)
        text += fmt::format(" [{}]", *control.tag);
    return text;
}

// Works in stages, and the result shows how far it got. A missing or unsupported kind gives an
// empty description. A bad root gives type Dialog with title and size but a default root, so
// callers must look at the root as well as the type.
Description parseDescription(const json& document, std::string_view name, const Values& overrides,
    const Translator& translator)
{
    Description description;
    try {
        const auto type = parseType(document);
        if (!type) {
            logLine(fmt::format("ERROR(dialog): dialog description {} has no type.", name));
            return {};
        }
        if (*type != Type::Dialog) {
            logLine(fmt::format("ERROR(dialog): type KT_Dialog::Type::{} not implemented.",
                kTypeNames[static_cast<size_t>(*type)]));
            return {};
        }
        description.type = Type::Dialog;
        description.title = stringKey(document, "Text").value_or(std::string());
        description.width = intKey(document, "Width");
        description.height = intKey(document, "Height");
        const auto roots = getControlList(document);
        // The count is of raw elements, before any are rejected.
        if (roots.size() != 1) {
            logLine(fmt::format("ERROR(dialog): dialog '{}' needs exact one root control.", name));
            return description;
        }
        auto parsed = parseControls(roots, overrides, translator, 1);
        // The list is empty when the root element was no object or had no usable type; the default
        // root then stays.
        if (!parsed.empty())
            description.root = std::move(parsed.front());
    } catch (const std::exception& e) {
        // A throwing translator or an allocation failure: keep what was read so far.
        logLine(fmt::format("ERROR(dialog): reading dialog '{}' failed: {}", name, e.what()));
    }
    return description;
}

} // namespace KT_Dialog
