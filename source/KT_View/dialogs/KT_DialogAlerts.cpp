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
#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace KT_Dialog {

namespace {

// What a drawn box's callback reports back to the loop that waits for it.
struct Answer {
    int index = -1;
    // The builder went without calling back (another dialog replaced it, or the editor closed).
    bool abandoned = false;
    // The box went the ordinary way: a button was pressed, or the answerer answered and it was taken away.
    bool settled = false;
};

struct WaitingNote {
    Alert alert;
    std::vector<std::string> actions;
};

// The boxes of one editor are shown one at a time: a note stays up without blocking its caller, a note asked
// for while a box is up waits here until that box has gone, and a question waits in its nested loop while a
// note is up. Each is seen; none is replaced unseen. An entry lives while a box of the editor is up.
struct Line {
    std::shared_ptr<Answer> up;
    bool upIsNote = false;
    Alert upAlert;
    std::deque<WaitingNote> notes;
};

std::map<const Host*, Line>& lines()
{
    static std::map<const Host*, Line> instance;
    return instance;
}

// The box of the answer has gone the ordinary way: the line is free for the next.
void settle(const Host* host, Answer& answer)
{
    answer.settled = true;
    const auto it = lines().find(host);
    if (it != lines().end() && it->second.up.get() == &answer)
        it->second.up.reset();
}

// Marks the answer abandoned when the last copy of the callback goes; a pressed button is read first. A box
// that went unanswered (the editor closed under it) takes the notes that waited for it along: the host may be
// gone, nobody could show them.
struct AbandonGuard {
    AbandonGuard(std::shared_ptr<Answer> a, const Host* h)
        : answer(std::move(a))
        , host(h)
    {
    }
    AbandonGuard(const AbandonGuard&) = delete;
    AbandonGuard& operator=(const AbandonGuard&) = delete;
    ~AbandonGuard()
    {
        answer->abandoned = true;
        const auto it = lines().find(host);
        if (it == lines().end() || it->second.up != answer)
            return;
        it->second.up.reset();
        if (answer->settled)
            return;
        for (const WaitingNote& note : it->second.notes)
            debugPrint("message box \"%s\" not shown, the box before it went unanswered: %s", note.alert.title.c_str(),
                note.alert.text.c_str());
        lines().erase(it);
    }
    std::shared_ptr<Answer> answer;
    const Host* host;
};

void showNextNote(Host* host);

// Shows the description with a callback that stores the index of the pressed action (-2 for one not listed);
// null when it could not be shown. The box is the one up in the editor's line until it goes.
std::shared_ptr<Answer> showBox(Host* host, const Alert& alert, const std::vector<std::string>& actions, bool note)
{
    if (!host || !host->getDialogView())
        return nullptr;
    auto answer = std::make_shared<Answer>();
    auto guard = std::make_shared<AbandonGuard>(answer, host);
    const bool shown = showDialog(host, describeAlert(alert, actions), alert.title,
        [guard, actions, host](const std::string& action, const Values&) {
            guard->answer->index = -2;
            for (size_t i = 0; i < actions.size(); ++i)
                if (actions[i] == action) {
                    guard->answer->index = static_cast<int>(i);
                    break;
                }
            // The builder is gone by now: the next note may take its place.
            settle(host, *guard->answer);
            showNextNote(host);
        },
        {});
    if (!shown)
        return nullptr;
    Line& line = lines()[host];
    line.up = answer;
    line.upIsNote = note;
    line.upAlert = alert;
    return answer;
}

// Takes a box still up away (the answerer answered in place of the user); false when the box went unanswered
// with its editor (nothing of the host may be touched then).
bool closeBox(Host* host, Answer& answer)
{
    if (answer.settled)
        return true;
    if (answer.abandoned)
        return false;
    settle(host, answer);
    host->releaseModalHandler();
    return true;
}

// A note over the editor: it stays up until the user dismisses it, and its caller goes on at once (nothing
// waits in a nested loop for a box that decides nothing); the answerer, standing in for the user, sees it and
// dismisses it. Whether it stays up.
bool presentNote(Host* host, const Alert& alert, const std::vector<std::string>& actions)
{
    const std::shared_ptr<Answer> answer = showBox(host, alert, actions, true);
    if (!answer) {
        answerWithoutEditor(alert);
        return false;
    }
    if (!hasAlertAnswerer()) {
        debugPrint("message box \"%s\": %s", alert.title.c_str(), alert.text.c_str());
        return true;
    }
    runAlert(alert, [] { return 0; });
    closeBox(host, *answer);
    return false;
}

// The next waiting note of the editor, once nothing is up.
void showNextNote(Host* host)
{
    for (;;) {
        const auto it = lines().find(host);
        if (it == lines().end() || it->second.up)
            return;
        if (it->second.notes.empty()) {
            lines().erase(it);
            return;
        }
        const WaitingNote note = std::move(it->second.notes.front());
        it->second.notes.pop_front();
        if (presentNote(host, note.alert, note.actions))
            return;
    }
}

// Long enough not to spin, short enough that a pressed button closes the box at once to the eye.
constexpr double kNestedSlice = 0.01;

// A box that waits for an answer comes after the note up over the same editor: the user reads that first
// (the answerer dismisses it). The editor closing or hiding ends the wait.
void waitForNotes(Host* host)
{
    platform::RunLoop& loop = platform::RunLoop::current();
    for (;;) {
        const auto it = lines().find(host);
        if (it == lines().end() || !it->second.up || !it->second.upIsNote || !host->getDialogView())
            return;
        if (hasAlertAnswerer()) {
            const Alert note = it->second.upAlert;
            const std::shared_ptr<Answer> up = it->second.up;
            runAlert(note, [] { return 0; });
            closeBox(host, *up);
            showNextNote(host);
            continue;
        }
        loop.runFor(kNestedSlice, platform::RunLoopMode::EventTracking);
    }
}

// A button of an alert; tabIndex is its place in the keyboard order, or negative for none.
nlohmann::json button(const std::string& text, const std::string& action, bool isDefault, int tabIndex)
{
    nlohmann::json b { { "Type", "Button" }, { "Text", text }, { "Action", action } };
    if (isDefault)
        b["Default"] = true;
    if (tabIndex >= 0)
        b["TabIndex"] = tabIndex;
    return b;
}

nlohmann::json leadingLabel(const std::string& text)
{
    return { { "Type", "Label" }, { "Text", text }, { "HAlign", "Leading" } };
}

constexpr size_t kAlertLines = 24;
// The space between the box's edges and its content, on every side.
constexpr int kAlertMargin = 16;
// The characters of a line that fit the box's width in the dialog font, about.
constexpr size_t kAlertLineLength = 52;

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
    // The buttons stand in a centred row, the first at its trailing end, the others before it. The default (the
    // first, unless the caller chose another or none) is the one Return presses, and it holds the focus when the
    // box comes up, so Space presses the same button; Tab goes on along the row and round.
    const int count = static_cast<int>(alert.buttons.size());
    const bool hasDefault = alert.defaultButton >= 0 && alert.defaultButton < count;
    nlohmann::json buttons = nlohmann::json::array();
    for (int i = count; i-- > 0;) {
        const auto at = static_cast<size_t>(i);
        // A button's place in the row from the leading end is count - 1 - i.
        const int tabIndex = hasDefault ? (alert.defaultButton - i + count) % count : -1;
        buttons.push_back(button(alert.buttons[at], at < actions.size() ? actions[at] : alert.buttons[at],
            i == alert.defaultButton, tabIndex));
    }
    rows.push_back({ { "Type", "HStack" }, { "HAlign", "Center" }, { "Controls", buttons } });
    // The drawn box shows its content shifted in by the negated bounds origin: the root's padding gives that back,
    // so the margins round the content are alike on every side.
    const DrawnBox drawn;
    const int inX = static_cast<int>(-drawn.boundsOriginX), inY = static_cast<int>(-drawn.boundsOriginY);
    const nlohmann::json padding { { "Leading", kAlertMargin - inX }, { "Trailing", kAlertMargin + inX },
        { "Top", kAlertMargin + inY }, { "Bottom", kAlertMargin - inY } };
    return { { "Type", "Dialog" }, { "Text", alert.title }, { "Width", 360 },
        { "Controls", { { "Type", "VStack" }, { "Padding", padding }, { "Controls", rows } } } };
}

int runDrawnAlert(Host* host, const Alert& alert, const std::vector<std::string>& actions)
{
    // Nobody in particular asks: over the editor opened last, if any.
    if (!host)
        return runAlert(alert);
    if (alert.buttons.size() == 1) {
        // A note has one answer: it waits in line behind a box that is up, and its caller goes on.
        const auto it = lines().find(host);
        if (it != lines().end() && it->second.up && host->getDialogView()) {
            it->second.notes.push_back({ alert, actions });
            debugPrint("message box \"%s\" waits for the box shown: %s", alert.title.c_str(), alert.text.c_str());
            return 0;
        }
        if (!presentNote(host, alert, actions))
            showNextNote(host);
        return 0;
    }
    waitForNotes(host);
    const std::shared_ptr<Answer> answer = showBox(host, alert, actions, false);
    // This editor is closed (or the box could not be built): never another instance's editor.
    if (!answer)
        return answerWithoutEditor(alert);
    // A box that went without an answer (the editor closed, another box took its place) gets the safe answer,
    // never the first button: an index past the buttons is answered so.
    const int gone = static_cast<int>(alert.buttons.size());
    const int index = runAlert(alert, [&answer, &alert, gone] {
        if (answer->index >= 0)
            return answer->index;
        if (!answer->settled && !answer->abandoned)
            return -1;
        debugPrint("message box \"%s\": went away unanswered; the safe answer is taken", alert.title.c_str());
        return gone;
    });
    if (closeBox(host, *answer))
        showNextNote(host);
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
    auto guard = std::make_shared<AbandonGuard>(answer, nullptr);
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
    waitForNotes(host);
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
