/*
 * Opens dialogs and message boxes on behalf of the editor. A dialog given by name is loaded as
 * JSON from the host's archive and passed to the overload that takes a document, which reads it,
 * checks that it can be ended, lays it out and hands its controls to a delegate. Its answer
 * arrives later through the callback, and the return value only tells whether it was shown.
 * Message boxes instead gather an alert, run it and return the pressed button's answer directly.
 */
#include "KT_DialogFrontEnd.h"

#include "KT_DialogAlerts.h"
#include "KT_DialogBuilder.h"
#include "KT_DialogHost.h"
#include "KT_DialogLayout.h"
#include "KT_FileArchive.h"
#include "KT_FileView.h"
#include "KT_Unicode.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>


namespace KT_Dialog {

// A host that overrides neither of these shows no dialogs: without a reader the lookup by name
// returns false, and without a view the document overload does.
std::unique_ptr<KT_FileArchive::Reader> Host::getDialogReader() { return nullptr; }
DialogView* Host::getDialogView() { return nullptr; }

namespace {

// Whether the user can end the dialog: a button (which always reports an action) or a text input that sends
// its own action.
bool hasEndingControl(const Control& c)
{
    // Reading a description has already given a button with a text but no action its text as
    // action, so such a button counts here.
    if (c.type == ControlType::Button && c.action)
        return true;
    if ((c.type == ControlType::TextInput || c.type == ControlType::MultilineTextInput) && c.action)
        return true;
    for (const Control& child : c.children)
        if (hasEndingControl(child))
            return true;
    return false;
}

} // namespace

// Needs a description that has been through the layout, because it reads rect and
// effectivePadding. A parent is added before its children, and no parent offset is added to a
// child's rect, so the rects must already share one coordinate system.
void addControls(const Control& c, Delegate& delegate)
{
    const Padding& p = c.effectivePadding;
    // Padding shrinks the rect from both sides: x 10 and width 100 with leading 5 and trailing 15
    // give x 15 and width 80.
    const KT_Rect inner { c.rect.x + p.leading, c.rect.y + p.top, c.rect.w - p.leading - p.trailing,
        c.rect.h - p.top - p.bottom };
    const std::string text = c.text.value_or(std::string());
    const std::string tag = c.tag.value_or(std::string());
    const bool isDefault = c.hasFlag("Default");
    switch (c.type) {
    case ControlType::Label:
        delegate.addLabel(inner, text);
        break;
    case ControlType::Button:
        delegate.addButton(inner, text, c.action.value_or(std::string()), isDefault, c.tabIndex);
        break;
    case ControlType::CheckBox:
        delegate.addCheckBox(inner, c.value.value_or(std::string()), tag, text, c.tabIndex);
        break;
    case ControlType::TextInput: {
        // A single-line field cannot show line breaks or tabs, so control characters are taken out
        // of a copy; the multiline input gets its text unchanged.
        std::string clean = text;
        KT_STD::removeControlCharacters(clean);
        // A missing limit is passed on as 0.
        delegate.addTextInput(inner, clean, tag, c.maxTextSize.value_or(0), c.action, isDefault, c.tabIndex);
        break;
    }
    case ControlType::MultilineTextInput:
        delegate.addMultilineTextInput(inner, text, tag, c.maxTextSize.value_or(0), c.action, isDefault, c.tabIndex);
        break;
    case ControlType::ScrollableText:
        delegate.addTextView(inner, text);
        break;
    // Stacks, spacers and the other remaining types add no widget of their own, but their children
    // are still visited below.
    default:
        break;
    }
    for (const Control& child : c.children)
        addControls(child, delegate);
}

bool showDialog(Host* viewMan, const nlohmann::json& document, std::string_view name, ResultCallback callback,
    const Values& overrides)
{
    if (!viewMan)
        return false;
    // Holds the plain host pointer, which is enough because the translator is used only during the
    // parse that follows.
    const Translator translator = [viewMan](const std::string& key) { return viewMan->translate(key.c_str()); };
    Description description = parseDescription(document, name, overrides, translator);
    // A dialog nobody could end would hold the editor modal until it is replaced.
    if (description.type != Type::Dialog || !hasEndingControl(description.root)) {
        logLine(fmt::format("ERROR(showDialog): dialog '{}' has no control that ends it and is not shown.", name));
        return false;
    }
    if (!viewMan->getDialogView()) {
        logLine(fmt::format("ERROR(showDialog): no editor view to show dialog '{}'.", name));
        return false;
    }
    // Installed only after all checks have passed, so a rejected dialog leaves the host's present
    // modal handler alone. The returned pointer must not be used after releaseModalHandler().
    Delegate* delegate = viewMan->setModalHandler(Impl::makeDelegate(viewMan, std::move(callback)));
    try {
        // The order matters: the layout writes the frame that beginDialog takes and the rects that
        // addControls reads, and the dialog is shown once its controls are in place.
        Layout::layoutDialog(description, *delegate);
        delegate->beginDialog(description.frame, description.title);
        addControls(description.root, *delegate);
        delegate->showDialog();
        return true;
    } catch (const std::exception& e) {
        logLine(fmt::format("Error: while displaying dialog '{}' '{}'", name, e.what()));
        // The handler was installed before the failure, so it has to be taken back or the host
        // would stay modal without a finished dialog.
        viewMan->releaseModalHandler();
        return false;
    }
}

namespace {
// A mark of 0 means literal text; otherwise the text is a locale key. Without a host the key
// itself is shown.
std::string resolve(Host* viewMan, const KT_Locale::MarkedText& marked)
{
    return viewMan && marked.mark != 0 ? viewMan->translate(marked.text.c_str()) : marked.text;
}
} // namespace

std::optional<int> showMessageBox(Host* viewMan, const KT_Locale::MarkedText& title, const KT_Locale::MarkedText& text,
    int mask, int style)
{
    const auto buttons = buttonsOfMask(mask);
    Alert alert { resolve(viewMan, title), resolve(viewMan, text), {}, style, buttons.size() == 1 ? 1 : mask };
    std::vector<std::string> actions;
    for (const auto& button : buttons) {
        // The label shown is translated while the action keeps the untranslated name, so the names
        // do not depend on the language.
        alert.buttons.push_back(viewMan ? viewMan->translate(button.first.c_str()) : button.first);
        actions.push_back(button.first);
    }
    alert.names = actions;
    // Every mask offers a safe button; the guard keeps a bad index from reading past the list.
    const int pressed = runDrawnAlert(viewMan, alert, actions);
    // Turns the index of the pressed button into its answer code; an index outside the list, such
    // as -1, selects the first button.
    return buttons[pressed >= 0 && pressed < int(buttons.size()) ? static_cast<size_t>(pressed) : 0].second;
}

int showPlainMessageBox(Host* viewMan, const std::string& title, const std::string& text, int mask, int style)
{
    // Dereferencing is valid because showMessageBox always returns a value. The marks of 0 keep
    // title and text literal, while the button names are still translated.
    return *showMessageBox(viewMan, KT_Locale::MarkedText { title, 0 }, KT_Locale::MarkedText { text, 0 }, mask, style);
}

std::string showMessageBoxWithButtons(Host* viewMan, const KT_Locale::MarkedText& title,
    const KT_Locale::MarkedText& text, const std::vector<std::string>& labels, int style)
{
    // The safe-default bit is taken out of the style handed on, as it is dealt with here after the
    // buttons are known.
    Alert alert { resolve(viewMan, title), resolve(viewMan, text), {}, style & ~kStyleSafeDefault, 0, labels };
    for (const std::string& label : labels)
        alert.buttons.push_back(viewMan ? viewMan->translate(label.c_str()) : label);
    // Has to follow the loop, since safeAnswer is given the alert with its buttons filled in.
    if (style & kStyleSafeDefault)
        alert.defaultButton = safeAnswer(alert);
    // No safe button among the caller's labels: the empty answer, which every caller takes as "do nothing".
    const int pressed = runDrawnAlert(viewMan, alert, labels);
    // Returns the caller's own label and not its translation, so the result can be compared with
    // the labels passed in.
    return pressed >= 0 && pressed < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(pressed)]
                                                                     : std::string();
}

bool showDialog(Host* viewMan, const char* name, ResultCallback callback, const Values& overrides)
{
    if (!viewMan || !name)
        return false;
    std::unique_ptr<KT_FileArchive::Reader> reader = viewMan->getDialogReader();
    if (!reader)
        return false;
    try {
        // The name "About" leads to "dialogs/About.json".
        const boost::filesystem::path path = boost::filesystem::path("dialogs") / (std::string(name) + ".json");
        const auto file = reader->getFile(path);
        if (!file) {
            logLine(fmt::format("ERROR(showDialog): Can't find '{}' in dialogs '{}'.", path.string(), reader->getPath().string()));
            return false;
        }
        const char* begin = file->data();
        // The last two arguments make syntax errors throw, which the handler below logs, and treat
        // comments in the JSON as errors.
        const nlohmann::json document = nlohmann::json::parse(begin, begin + file->size(), nullptr, true, false);
        // The document may go away once this returns, because the description holds copies of its
        // strings.
        return showDialog(viewMan, document, name, std::move(callback), overrides);
    } catch (const std::exception& e) {
        logLine(fmt::format("ERROR(dialog): Could not parse dialogs named '{}'. Error: {}", name, e.what()));
        return false;
    }
}

} // namespace KT_Dialog
