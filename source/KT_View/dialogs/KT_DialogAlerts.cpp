#include "KT_DialogAlerts.h"

#include "KT_DialogFrontEnd.h"
#include "KT_DialogHost.h"
#include "PlatformRunLoop.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace KT_Dialog {

namespace {

// What a drawn box's callback reports back to the loop that waits for it.
struct Answer {
    int index = -1;
    // The builder went without calling back (another dialog replaced it, or the editor closed).
    bool abandoned = false;
};

// Marks the answer abandoned when the last copy of the callback goes; a pressed button is read first.
struct AbandonGuard {
    explicit AbandonGuard(std::shared_ptr<Answer> a)
        : answer(std::move(a))
    {
    }
    AbandonGuard(const AbandonGuard&) = delete;
    AbandonGuard& operator=(const AbandonGuard&) = delete;
    ~AbandonGuard() { answer->abandoned = true; }
    std::shared_ptr<Answer> answer;
};

// Shows the description with a callback that stores the index of the pressed action (-2 for one not listed);
// null when it could not be shown.
std::shared_ptr<Answer> showBox(Host* host, const nlohmann::json& description, std::string_view name,
    const std::vector<std::string>& actions)
{
    if (!host || !host->getDialogView())
        return nullptr;
    auto answer = std::make_shared<Answer>();
    auto guard = std::make_shared<AbandonGuard>(answer);
    const bool shown = showDialog(host, description, name,
        [guard, actions](const std::string& action, const Values&) {
            guard->answer->index = -2;
            for (size_t i = 0; i < actions.size(); ++i)
                if (actions[i] == action) {
                    guard->answer->index = static_cast<int>(i);
                    break;
                }
        },
        {});
    return shown ? answer : nullptr;
}

// Takes a box still up away (the answerer answered in place of the user).
void closeBox(Host* host, const Answer& answer)
{
    if (answer.index == -1 && !answer.abandoned)
        host->releaseModalHandler();
}

nlohmann::json button(const std::string& text, const std::string& action, bool isDefault)
{
    nlohmann::json b { { "Type", "Button" }, { "Text", text }, { "Action", action } };
    if (isDefault)
        b["Default"] = true;
    return b;
}

nlohmann::json leadingLabel(const std::string& text)
{
    return { { "Type", "Label" }, { "Text", text }, { "HAlign", "Leading" } };
}

constexpr size_t kAlertLines = 24;

// Long enough not to spin, short enough that a pressed button closes the box at once to the eye.
constexpr double kNestedSlice = 0.01;

} // namespace

nlohmann::json describeAlert(const Alert& alert, const std::vector<std::string>& actions)
{
    nlohmann::json rows = nlohmann::json::array();
    rows.push_back(leadingLabel(alert.title));
    // One label per line of the text; a text of more lines than a box can show ends in an ellipsis line.
    size_t lines = 0;
    for (size_t start = 0; start <= alert.text.size(); ++lines) {
        if (lines == kAlertLines) {
            rows.push_back(leadingLabel("\u2026"));
            break;
        }
        const size_t end = std::min(alert.text.find('\n', start), alert.text.size());
        rows.push_back(leadingLabel(alert.text.substr(start, end - start)));
        start = end + 1;
    }
    // The first button is the default and sits at the trailing edge, the others before it.
    nlohmann::json buttons = nlohmann::json::array({ { { "Type", "Spacer" } } });
    for (size_t i = alert.buttons.size(); i-- > 0;)
        buttons.push_back(button(alert.buttons[i], i < actions.size() ? actions[i] : alert.buttons[i], i == 0));
    rows.push_back({ { "Type", "HStack" }, { "Controls", buttons } });
    return { { "Type", "Dialog" }, { "Text", alert.title }, { "Width", 360 },
        { "Controls", { { "Type", "VStack" }, { "Controls", rows } } } };
}

int runDrawnAlert(Host* host, const Alert& alert, const std::vector<std::string>& actions)
{
    const std::shared_ptr<Answer> answer = showBox(host, describeAlert(alert, actions), alert.title, actions);
    if (!answer)
        return runAlert(alert);
    const int index = runAlert(alert, [&answer] { return answer->index >= 0 ? answer->index : answer->abandoned ? 0 : -1; });
    closeBox(host, *answer);
    return index;
}

nlohmann::json describeOpenPanel(const OpenPanel& panel, const std::vector<bool>& folders)
{
    nlohmann::json rows = nlohmann::json::array();
    rows.push_back(leadingLabel(panel.message));
    rows.push_back(leadingLabel(panel.folder.string()));
    for (size_t i = 0; i < panel.entries.size() && i < kOpenPanelShownEntries; ++i) {
        const bool folder = i < folders.size() && folders[i];
        nlohmann::json entry = button(panel.entries[i].filename().string() + (folder ? "/" : ""), std::to_string(i), false);
        entry["HAlign"] = "Leading";
        rows.push_back(entry);
    }
    if (panel.entries.size() > kOpenPanelShownEntries)
        rows.push_back(leadingLabel("(" + std::to_string(panel.entries.size() - kOpenPanelShownEntries) + " more)"));
    rows.push_back({ { "Type", "HStack" }, { "Controls", { { { "Type", "Spacer" } }, button("Cancel", "Cancel", false) } } });
    return { { "Type", "Dialog" }, { "Text", panel.message }, { "Width", 360 },
        { "Controls", { { "Type", "VStack" }, { "Controls", rows } } } };
}

std::optional<std::filesystem::path> showOpenFileDialog(Host* host, const std::string& message,
    const std::optional<FileFilter>& filter, const std::optional<std::filesystem::path>& startFolder)
{
    if (!host || !host->getDialogView())
        return KT_Dialog::showOpenFileDialog(message, filter, startFolder);
    std::error_code error;
    const char* home = std::getenv("HOME");
    OpenPanel panel { message,
        startFolder && std::filesystem::is_directory(*startFolder, error) ? *startFolder
            : std::filesystem::path(home && *home ? home : "/"),
        {} };
    std::vector<std::string> actions;
    // A folder chosen opens it; the answer must be one of the entries shown, so nothing else can be picked.
    for (int depth = 0; depth < 256; ++depth) {
        panel.entries = listOpenPanelEntries(panel.folder, filter);
        actions.clear();
        std::vector<bool> folders;
        for (size_t i = 0; i < panel.entries.size() && i < kOpenPanelShownEntries; ++i) {
            actions.push_back(std::to_string(i));
            folders.push_back(std::filesystem::is_directory(panel.entries[i], error));
        }
        const std::shared_ptr<Answer> answer = showBox(host, describeOpenPanel(panel, folders), panel.message, actions);
        if (!answer)
            return std::nullopt;
        std::optional<std::filesystem::path> chosen;
        if (hasOpenPanelAnswerer()) {
            chosen = answerOpenPanel(panel);
        } else {
            platform::RunLoop& loop = platform::RunLoop::current();
            while (answer->index == -1 && !answer->abandoned)
                loop.runFor(kNestedSlice, platform::RunLoopMode::EventTracking);
            if (answer->index >= 0)
                chosen = panel.entries[static_cast<size_t>(answer->index)];
        }
        closeBox(host, *answer);
        if (!chosen || std::find(panel.entries.begin(), panel.entries.end(), *chosen) == panel.entries.end())
            return std::nullopt;
        if (!std::filesystem::is_directory(*chosen, error))
            return chosen;
        panel.folder = *chosen;
    }
    return std::nullopt;
}

} // namespace KT_Dialog
