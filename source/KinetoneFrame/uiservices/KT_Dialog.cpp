#include "KT_Dialog.h"
#include "KT_MessageBox.h"

#include "KT_Log.h"
#include "PlatformRunLoop.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace KT_Dialog {

namespace {

AlertAnswerer& alertAnswerer()
{
    static AlertAnswerer instance;
    return instance;
}

OpenPanelAnswerer& panelAnswerer()
{
    static OpenPanelAnswerer instance;
    return instance;
}

// Boxes open on this thread; a box opened from the nested loop of another stacks on it.
thread_local int openBoxes = 0;

// The open editors, the one opened last at the back.
std::vector<std::pair<const void*, EditorAsker>>& editors()
{
    static std::vector<std::pair<const void*, EditorAsker>> instance;
    return instance;
}

const std::string& nameOf(const Alert& alert, size_t i)
{
    return i < alert.names.size() ? alert.names[i] : alert.buttons[i];
}
// Long enough not to spin, short enough that a pressed button closes the box at once to the eye.
constexpr double kNestedSlice = 0.01;

} // namespace

void setAlertAnswerer(AlertAnswerer answerer) { alertAnswerer() = std::move(answerer); }

void setAnswerer(Answerer answerer)
{
    if (!answerer) {
        alertAnswerer() = nullptr;
        return;
    }
    // A result bit names the button that carries it; a box with labels counts bit n as button n.
    alertAnswerer() = [answerer = std::move(answerer)](const Alert& alert) {
        const int bit = answerer(alert.title, alert.text, alert.mask, alert.style);
        if (bit <= 0)
            return -1;
        if (alert.mask) {
            const auto buttons = buttonsOfMask(alert.mask);
            for (size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i].second == bit)
                    return static_cast<int>(i);
            return 0;
        }
        return std::countr_zero(static_cast<unsigned>(bit));
    };
}

std::vector<std::pair<std::string, int>> buttonsOfMask(int mask)
{
    switch (mask) {
    case 3:
        return { { "OK", kButtonOk }, { "Cancel", kButtonCancel } };
    case 12:
        return { { "Yes", kButtonYes }, { "No", kButtonNo } };
    case 14:
        return { { "Yes", kButtonYes }, { "No", kButtonNo }, { "Cancel", kButtonCancel } };
    default:
        return { { "OK", kButtonOk } };
    }
}

int safeAnswer(const Alert& alert)
{
    for (const char* safe : { "Cancel", "No", "Stop", "Skip" })
        for (size_t i = 0; i < alert.buttons.size(); ++i)
            if (nameOf(alert, i) == safe)
                return static_cast<int>(i);
    return alert.buttons.size() == 1 ? 0 : -1;
}

void attachEditor(const void* editor, EditorAsker asker)
{
    detachEditor(editor);
    editors().emplace_back(editor, std::move(asker));
}

void detachEditor(const void* editor)
{
    auto& list = editors();
    list.erase(std::remove_if(list.begin(), list.end(), [editor](const auto& e) { return e.first == editor; }),
        list.end());
}

size_t attachedEditorCount() { return editors().size(); }

int runAlert(const Alert& alert)
{
    // A question goes to the editor opened last; a note without an editor of its own (a single button, nothing
    // to decide) is only logged, so no editor is covered by another's message.
    if (!editors().empty() && alert.buttons.size() > 1) {
        // A copy: the editor may close (and detach) while its box is up.
        const EditorAsker asker = editors().back().second;
        if (asker.ask)
            return asker.ask(alert);
    }
    return answerWithoutEditor(alert);
}

int answerWithoutEditor(const Alert& alert) { return runAlert(alert, nullptr); }

int runAlert(const Alert& alert, const std::function<int()>& pressed)
{
    debugPrint("message box \"%s\": %s", alert.title.c_str(), alert.text.c_str());
    const int count = static_cast<int>(alert.buttons.size());
    const int safe = safeAnswer(alert);
    const auto valid = [count, safe](int index) { return index >= 0 && index < count ? index : safe; };
    if (!alertAnswerer() && !pressed) {
        // Nobody to ask: never the destructive answer.
        debugPrint("message box \"%s\": no editor open to ask \"%s\"; answered \"%s\"", alert.title.c_str(),
            alert.text.c_str(), safe >= 0 ? nameOf(alert, static_cast<size_t>(safe)).c_str() : "(nothing)");
        return safe;
    }
    // A copy: the answerer may replace itself while the box is up.
    const AlertAnswerer answer = alertAnswerer();
    int index = answer ? answer(alert) : -1;
    if (index >= 0)
        return valid(index);
    struct Open {
        Open() { ++openBoxes; }
        ~Open() { --openBoxes; }
    } open;
    platform::RunLoop& loop = platform::RunLoop::current();
    for (;;) {
        loop.runFor(kNestedSlice, platform::RunLoopMode::EventTracking);
        if (pressed && (index = pressed()) >= 0)
            return valid(index);
        if (answer && (index = answer(alert)) >= 0)
            return valid(index);
    }
}

bool hasAlertAnswerer() { return static_cast<bool>(alertAnswerer()); }
bool hasOpenPanelAnswerer() { return static_cast<bool>(panelAnswerer()); }

std::optional<std::filesystem::path> answerOpenPanel(const OpenPanel& panel)
{
    // A copy: the answerer may replace itself.
    const OpenPanelAnswerer answer = panelAnswerer();
    return answer ? answer(panel) : std::nullopt;
}

int showMessageBox(const std::string& title, const std::string& text, int buttons, int style)
{
    const auto labels = buttonsOfMask(buttons);
    Alert alert { title, text, {}, style, buttons == 1 || buttons == 3 || buttons == 12 || buttons == 14 ? buttons : 1 };
    for (const auto& label : labels)
        alert.buttons.push_back(label.first);
    // Every mask offers a safe button; the guard keeps a bad index from reading past the list.
    const int index = runAlert(alert);
    return labels[index >= 0 && index < int(labels.size()) ? static_cast<size_t>(index) : 0].second;
}

bool isMessageBoxOpen() { return openBoxes > 0; }

// Open panel ------------------------------------------------------------------------------------------

void setOpenPanelAnswerer(OpenPanelAnswerer answerer) { panelAnswerer() = std::move(answerer); }

namespace {

bool passes(const std::filesystem::path& file, const std::optional<FileFilter>& filter)
{
    if (!filter)
        return true;
    const std::string name = file.filename().string();
    for (const std::string& extension : filter->extensions) {
        if (extension.size() < 2)
            continue;
        // The panel allows the type named without its first character: ".wav" allows "wav".
        const std::string type = extension.substr(1);
        if (name.size() > type.size() + 1 && name[name.size() - type.size() - 1] == '.'
            && name.compare(name.size() - type.size(), type.size(), type) == 0)
            return true;
    }
    return false;
}

std::filesystem::path homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

} // namespace

std::vector<std::filesystem::path> listOpenPanelEntries(const std::filesystem::path& folder,
    const std::optional<FileFilter>& filter)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kind;
        if (it->is_directory(kind) || (it->is_regular_file(kind) && passes(it->path(), filter)))
            entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::optional<std::filesystem::path> showOpenFileDialog(const std::string& message,
    const std::optional<FileFilter>& filter, const std::optional<std::filesystem::path>& startFolder)
{
    if (!editors().empty()) {
        const EditorAsker asker = editors().back().second;
        if (asker.chooseFile)
            return asker.chooseFile(message, filter, startFolder);
    }
    return chooseFileWithoutEditor(message, filter, startFolder);
}

std::optional<std::filesystem::path> chooseFileWithoutEditor(const std::string& message,
    const std::optional<FileFilter>& filter, const std::optional<std::filesystem::path>& startFolder)
{
    if (!panelAnswerer()) {
        debugPrint("open panel \"%s\": no editor open to show it; nothing chosen", message.c_str());
        return std::nullopt;
    }
    const OpenPanelAnswerer answer = panelAnswerer();
    std::error_code error;
    OpenPanel panel { message, startFolder && std::filesystem::is_directory(*startFolder, error) ? *startFolder : homeFolder(), {} };
    // A folder chosen opens it; the answer must be one of the entries shown, so nothing else can be picked.
    for (int depth = 0; depth < 256; ++depth) {
        panel.entries = listOpenPanelEntries(panel.folder, filter);
        const auto chosen = answer(panel);
        if (!chosen)
            return std::nullopt;
        if (std::find(panel.entries.begin(), panel.entries.end(), *chosen) == panel.entries.end())
            return std::nullopt;
        if (!std::filesystem::is_directory(*chosen, error))
            return *chosen;
        panel.folder = *chosen;
    }
    return std::nullopt;
}

} // namespace KT_Dialog
