/*
 * Writes each begin and add call as a line of text at the end of one list, so the list shows both
 * the arguments and the order of the calls. Measuring is plain arithmetic on the public metric
 * fields, which must therefore be set before a layout runs. Measured input texts go to a list of
 * their own and leave the call list alone.
 */
#include "KT_DialogRecordingDelegate.h"

#include <fmt/format.h>

namespace KT_Dialog {

namespace {

// Brings its own leading space, so a control without a tab index leaves no gap at the end of its
// line.
std::string tabText(std::optional<int> tabIndex) { return tabIndex ? fmt::format(" tab {}", *tabIndex) : std::string(); }

// Shared by both input kinds so that their lines differ only in the first word, as in
// "addTextInput 0 0 50 20 'abc' [name] max 10 action 'OK' default tab 1". An empty action still
// prints as action '', which tells it apart from none.
std::string inputText(const char* kind, const KT_Rect& rect, const std::string& text, const std::string& tag,
    int maxTextSize, const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex)
{
    return fmt::format("{} {} '{}' [{}] max {}{}{}{}", kind, rectText(rect), text, tag, maxTextSize,
        action ? fmt::format(" action '{}'", *action) : std::string(), isDefault ? " default" : "", tabText(tabIndex));
}

} // namespace

std::string rectText(const KT_Rect& rect) { return fmt::format("{} {} {} {}", rect.x, rect.y, rect.w, rect.h); }

// Counts bytes, not characters: "OK" is 20 wide at the default charWidth, and a two-byte UTF-8
// letter is as wide as that.
KT_Rect RecordingDelegate::textRect(const std::string& text) const
{
    return { 0, 0, charWidth * static_cast<float>(text.size()), lineHeight };
}

void RecordingDelegate::beginDialog(const KT_Rect& frame, const std::string& title)
{
    calls.push_back(fmt::format("beginDialog {} '{}'", rectText(frame), title));
}

KT_Rect RecordingDelegate::measureTextInput(const std::string& text)
{
    // Keeps the text exactly as it was passed in, which shows what the layout had removed from it
    // beforehand.
    measuredInputs.push_back(text);
    return { 0, 0, inputWidth, lineHeight };
}

void RecordingDelegate::addLabel(const KT_Rect& rect, const std::string& text)
{
    calls.push_back(fmt::format("addLabel {} '{}'", rectText(rect), text));
}

void RecordingDelegate::addButton(const KT_Rect& rect, const std::string& text, const std::string& action,
    bool isDefault, std::optional<int> tabIndex)
{
    calls.push_back(fmt::format("addButton {} '{}' '{}'{}{}", rectText(rect), text, action, isDefault ? " default" : "",
        tabText(tabIndex)));
}

void RecordingDelegate::addCheckBox(const KT_Rect& rect, const std::string& value, const std::string& tag,
    const std::string& text, std::optional<int> tabIndex)
{
    // The value comes before the tag and the visible text after it.
    calls.push_back(fmt::format("addCheckBox {} '{}' [{}] '{}'{}", rectText(rect), value, tag, text, tabText(tabIndex)));
}

void RecordingDelegate::addTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag,
    int maxTextSize, const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex)
{
    calls.push_back(inputText("addTextInput", rect, text, tag, maxTextSize, action, isDefault, tabIndex));
}

void RecordingDelegate::addMultilineTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag,
    int maxTextSize, const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex)
{
    calls.push_back(inputText("addMultilineTextInput", rect, text, tag, maxTextSize, action, isDefault, tabIndex));
}

void RecordingDelegate::addTextView(const KT_Rect& rect, const std::string& text)
{
    calls.push_back(fmt::format("addTextView {} '{}'", rectText(rect), text));
}

} // namespace KT_Dialog
