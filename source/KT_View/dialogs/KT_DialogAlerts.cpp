#include "KT_DialogAlerts.h"

#include "KT_DialogBuilder.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DialogHost.h"
#include "KT_Log.h"
#include "PlatformRunLoop.h"

#include <fmt/format.h>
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
// The characters of a line that fit the box's width in the dialog font, about.
constexpr size_t kAlertLineLength = 52;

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
        size_t end = std::min(alert.text.find('\n', start), alert.text.size());
        // A line longer than the box is wide breaks at its last space before the edge.
        if (end - start > kAlertLineLength) {
            const size_t space = alert.text.rfind(' ', start + kAlertLineLength);
            if (space != std::string::npos && space > start) {
                rows.push_back(leadingLabel(alert.text.substr(start, space - start)));
                start = space + 1;
                continue;
            }
        }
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
    // Nobody in particular asks: over the editor opened last, if any.
    if (!host)
        return runAlert(alert);
    const std::shared_ptr<Answer> answer = showBox(host, describeAlert(alert, actions), alert.title, actions);
    // This editor is closed (or the box could not be built): never another instance's editor.
    if (!answer)
        return answerWithoutEditor(alert);
    // A note with the one button has one answer: it stays over the editor until the user dismisses it, and
    // its caller goes on at once (nothing waits in a nested loop for a box that decides nothing).
    if (alert.buttons.size() == 1) {
        if (!hasAlertAnswerer()) {
            debugPrint("message box \"%s\": %s", alert.title.c_str(), alert.text.c_str());
            return 0;
        }
        // The answerer stands in for the user and dismisses it.
        runAlert(alert, [] { return 0; });
        closeBox(host, *answer);
        return 0;
    }
    const int index = runAlert(alert, [&answer] { return answer->index >= 0 ? answer->index : answer->abandoned ? 0 : -1; });
    closeBox(host, *answer);
    return index;
}

namespace {

// The panel's size in the editor view, and where its controls sit (dialog units, origin top left, y down).
constexpr float kPanelWidth = 420;
constexpr float kPanelHeight = 380;
constexpr float kPanelInset = 16;
constexpr float kButtonWidth = 80;
constexpr float kButtonHeight = 24;
constexpr float kPanelMargin = 8;

// Answers the loop waiting for a panel: the index of the opened entry, -2 when cancelled.
ResultCallback panelAnswer(const std::shared_ptr<Answer>& answer)
{
    auto guard = std::make_shared<AbandonGuard>(answer);
    return [guard](const std::string& action, const Values& values) {
        guard->answer->index = -2;
        const auto row = values.find("EntriesRow");
        if (action == "Open" && row != values.end()) {
            try {
                guard->answer->index = std::max(-2, std::stoi(row->second));
            } catch (const std::exception&) {
                // no row selected: taken as cancelled
            }
        }
    };
}

} // namespace

bool showOpenPanel(Host* host, const OpenPanel& panel, ResultCallback callback)
{
    if (!host || !host->getDialogView())
        return false;
    auto owned = std::make_unique<Impl::CocoaDelegate>(host, std::move(callback));
    Impl::CocoaDelegate* delegate = owned.get();
    host->setModalHandler(std::move(owned));
    try {
        const KT_Rect area = delegate->hostArea;
        // A small editor gets a smaller panel (fewer rows shown) with a margin, never one larger than itself.
        const float width = area.w > 0 ? std::clamp(area.w - 2 * kPanelMargin, 2 * kButtonWidth + 48, kPanelWidth)
                                       : kPanelWidth;
        const float height = area.h > 0 ? std::clamp(area.h - 2 * kPanelMargin, 160.0f, kPanelHeight) : kPanelHeight;
        const KT_Rect frame { std::max(0.0f, (area.w - width) / 2), std::max(0.0f, (area.h - height) / 2), width,
            height };
        delegate->beginDialog(frame, panel.message);
        const float inner = width - 2 * kPanelInset;
        delegate->addLabel({ kPanelInset, kPanelInset, inner, 18 }, panel.message);
        delegate->addLabel({ kPanelInset, kPanelInset + 22, inner, 18 }, panel.folder.string());
        // Entries are many at times: a row's text (and whether it is a folder) is made only when it is drawn.
        const auto entries = std::make_shared<std::vector<std::filesystem::path>>(panel.entries);
        const float listTop = kPanelInset + 46;
        const float buttonsTop = height - kPanelInset - kButtonHeight;
        delegate->addList({ kPanelInset, listTop, inner, buttonsTop - 10 - listTop }, entries->size(),
            [entries](size_t row) {
                const std::filesystem::path& entry = (*entries)[row];
                std::error_code error;
                return entry.filename().string() + (std::filesystem::is_directory(entry, error) ? "/" : "");
            },
            "Entries", "Open");
        delegate->addButton({ width - kPanelInset - 2 * kButtonWidth - 8, buttonsTop, kButtonWidth, kButtonHeight },
            host->translate("Cancel"), "Cancel", false, std::nullopt);
        delegate->addButton({ width - kPanelInset - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight },
            host->translate("Open"), "Open", true, std::nullopt);
        delegate->showDialog();
        return true;
    } catch (const std::exception& e) {
        logLine(fmt::format("Error: while displaying dialog '{}' '{}'", panel.message, e.what()));
        host->releaseModalHandler();
        return false;
    }
}

std::optional<std::filesystem::path> showOpenFileDialog(Host* host, const std::string& message,
    const std::optional<FileFilter>& filter, const std::optional<std::filesystem::path>& startFolder)
{
    if (!host)
        return KT_Dialog::showOpenFileDialog(message, filter, startFolder);
    if (!host->getDialogView())
        return chooseFileWithoutEditor(message, filter, startFolder);
    std::error_code error;
    const char* home = std::getenv("HOME");
    OpenPanel panel { message,
        startFolder && std::filesystem::is_directory(*startFolder, error) ? *startFolder
            : std::filesystem::path(home && *home ? home : "/"),
        {} };
    // An opened folder lists its entries; the answer must be one of the entries listed, so nothing else can be
    // picked.
    for (int depth = 0; depth < 256; ++depth) {
        panel.entries = listOpenPanelEntries(panel.folder, filter);
        auto answer = std::make_shared<Answer>();
        if (!showOpenPanel(host, panel, panelAnswer(answer)))
            return std::nullopt;
        std::optional<std::filesystem::path> chosen;
        if (hasOpenPanelAnswerer()) {
            chosen = answerOpenPanel(panel);
        } else {
            platform::RunLoop& loop = platform::RunLoop::current();
            while (answer->index == -1 && !answer->abandoned)
                loop.runFor(kNestedSlice, platform::RunLoopMode::EventTracking);
            if (answer->index >= 0 && size_t(answer->index) < panel.entries.size())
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
