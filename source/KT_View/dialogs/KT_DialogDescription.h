#pragma once
// Dialogs described in JSON: the record tree a description reads into, and the
// tolerant reader. Every fault is one log line; reading goes on with what it
// has, and nothing is thrown for damaged input. Main thread only.

#include "KT_Rect.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KT_Dialog {

/** Text keyed by text: the override map a caller fills and the values a dialog answers with. Keys are a
    control's tag directly followed by "Text", "TranslateText", "Value" or "Size". */
using Values = std::map<std::string, std::string>;
/** A locale key to its translated text; may be empty (nothing is translated). */
using Translator = std::function<std::string(const std::string&)>;

/** The kind of a description. */
enum class Type : int32_t { Unknown = 0, Alert = 1, Dialog = 2 };

/** The kind of a control; the JSON "Type" names are the enumerator names. */
enum class ControlType : int32_t {
    Unknown = 0,
    Label = 1,
    Button = 2,
    CheckBox = 3,
    TextInput = 4,
    MultilineTextInput = 5,
    ScrollableText = 6,
    VStack = 7,
    HStack = 8,
    Spacer = 9,
    Fixed = 10,
};

/** Horizontally Leading is left and Trailing right; vertically Leading is the top. */
enum class Alignment : int32_t { None = 0, Center = 1, Leading = 2, Trailing = 3 };

struct Padding {
    float leading = 0;
    float trailing = 0;
    float top = 0;
    float bottom = 0;
    bool operator==(const Padding&) const = default;
};

/** One control of a description; owns its children (copying copies the subtree). */
struct Control {
    ControlType type = ControlType::Unknown;
    std::optional<std::string> tag;
    std::optional<std::string> text;
    std::optional<int32_t> maxTextSize;
    std::optional<std::string> value;
    std::optional<std::string> action;
    std::optional<int32_t> posX, posY;
    std::optional<int32_t> width, height;
    std::optional<Padding> padding;
    std::optional<Alignment> hAlign, vAlign;
    std::optional<int32_t> hWeight, vWeight;
    std::optional<int32_t> tabIndex;
    /** "Default" marks the dialog's default control. */
    std::vector<std::string> flags;
    std::vector<Control> children;

    // Written by the layout.
    KT_Rect rect;
    Padding effectivePadding;
    Alignment effectiveHAlign = Alignment::None;
    Alignment effectiveVAlign = Alignment::None;

    bool hasFlag(std::string_view word) const;
};

struct Description {
    Type type = Type::Unknown;
    std::string title;
    std::optional<int32_t> width, height;
    Control root;
    /** Written by the layout: the dialog in host-area coordinates. */
    KT_Rect frame;
};

/** Controls nested deeper than this (the root is level 1) are dropped with a log line, so a hostile
    description cannot exhaust the stack of the reader or the layout. */
inline constexpr int kMaxControlDepth = 32;

/** Reads a description from a parsed document; name is used only in log lines. Overrides replace texts,
    values and limits by tag; the translator translates texts marked for it. An empty description (type
    Unknown, empty root) for a document without a usable "Type". Never throws. [main] */
Description parseDescription(const nlohmann::json& document, std::string_view name, const Values& overrides,
    const Translator& translator);

/** The name of a control type ("Label"); empty outside the table. [any] */
std::string_view controlTypeName(ControlType type);
/** The control type of an exact, case-sensitive name; none for anything else. [any] */
std::optional<ControlType> controlTypeFromName(std::string_view name);
/** How log lines name a control: the type name, then ":'text'" when it has a text, then " [tag]" when it
    has a tag. [any] */
std::string describeControl(const Control& control);

/** Logs one finished line as data (never as a format). [any] */
void logLine(const std::string& line);

} // namespace KT_Dialog
