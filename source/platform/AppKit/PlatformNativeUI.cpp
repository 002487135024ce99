/*
 * Works out a panel's geometry and key order from its records, and plays the user's part from
 * queues of answers. A scripted call records what it was shown, then takes the front answer if
 * there is one. Text goes through the editing object itself, and the action runs before the show
 * call returns, so callers must be ready for it by then. Without an answer a menu counts as
 * dismissed, while a field or panel just stays unanswered.
 */
#include "PlatformNativeUI.h"

#include "PlatformHostView.h"

namespace platform {

std::optional<PanelLayout> layoutPanel(const std::vector<PanelItem>& items, double hostWidth, double hostHeight)
{
    std::optional<PanelLayout> layout;
    double panelHeight = 0;
    auto appendToKeyChain = [&](int index) {
        // Labels may have been added since the last call, so the list grows to match controls
        // first, with -1 for the new slots.
        layout->nextKeyView.resize(layout->controls.size(), -1);
        if (layout->lastKeyView >= 0)
            layout->nextKeyView[size_t(layout->lastKeyView)] = index;
        else
            layout->firstKeyView = index;
        layout->lastKeyView = index;
    };
    for (size_t i = 0; i < items.size() && items[i].type != 0; ++i) {
        const PanelItem& item = items[i];
        if (item.type == 1) {
            // A second box starts the panel over, as closing and building again would.
            layout.emplace();
            // A 400 x 200 box in an 800 x 600 host gets origin (191, 213) and size 418 x 226.
            layout->box = { (hostWidth - item.width) / 2 - 9, (hostHeight - item.height) / 2 + 13, item.width + 18,
                item.height + 26 };
            layout->title = item.title;
            panelHeight = item.height;
            continue;
        }
        if (!layout || item.type > 11)
            continue;
        // Records measure y downwards and frames upwards: in a panel 200 high, y 20 with height 24
        // gives 156.
        const cg::Rect frame { item.x, panelHeight - item.y - item.height, item.width, item.height };
        PanelControl control;
        control.frame = frame;
        control.title = item.title;
        control.tag = item.tag;
        control.record = i;
        switch (item.type) {
        case 2:
        case 3:
            control.kind = PanelControl::Kind::Button;
            break;
        case 4:
        case 6:
        case 7:
            control.kind = PanelControl::Kind::Field;
            break;
        case 11:
            control.kind = PanelControl::Kind::Label;
            break;
        default:
            control.kind = PanelControl::Kind::TextView;
            break;
        }
        layout->controls.push_back(control);
        // Taken before the caption label is added, so the key chain points at the control and not
        // at its label.
        const int index = int(layout->controls.size()) - 1;
        if (control.kind == PanelControl::Kind::Label)
            continue;
        if (control.kind != PanelControl::Kind::Button) {
            PanelControl label;
            label.kind = PanelControl::Kind::Label;
            // The caption sits 4 above the control: for a frame at y 156 with height 24 it starts
            // at 184.
            label.frame = { frame.x, frame.y + frame.h + 4, frame.w, 20 };
            label.title = item.title;
            label.record = i;
            layout->controls.push_back(label);
        }
        appendToKeyChain(index);
    }
    if (!layout)
        return std::nullopt;
    layout->nextKeyView.resize(layout->controls.size(), -1);
    // A lone control keeps -1 rather than pointing at itself.
    if (layout->firstKeyView >= 0 && layout->firstKeyView != layout->lastKeyView)
        layout->nextKeyView[size_t(layout->lastKeyView)] = layout->firstKeyView;
    return layout;
}

int ScriptedNativeUI::popUpMenu(HostView&, const std::shared_ptr<Menu>& menu, MenuDelegate* delegate, const MenuItem*, cg::Point)
{
    std::string titles;
    if (!menu)
        return 0;
    // This must come before the titles are read, since it applies the Option key to the hidden
    // flags.
    if (delegate != nullptr)
        delegate->menuWillOpen(menu);
    for (const std::shared_ptr<MenuItem>& item : menu->items()) {
        if (item->hidden)
            continue;
        if (!titles.empty())
            titles += "|";
        titles += item->isSeparator() ? "-" : item->title();
    }
    shownMenus.push_back(titles);
    int answer = 0;
    if (!menuAnswers.empty()) {
        answer = menuAnswers.front();
        menuAnswers.pop_front();
    }
    if (delegate != nullptr)
        delegate->menuDidClose();
    // A hidden, disabled or unknown entry cannot be chosen: the menu is dismissed.
    const MenuItem* chosen = menu->findItemWithTag(answer);
    if (chosen == nullptr || chosen->hidden || !chosen->enabled || chosen->isSeparator() || chosen->submenu)
        return 0;
    return answer;
}

void ScriptedNativeUI::showTextField(HostView&, TextField& field, cg::Rect frame, const FieldStyle&,
    std::function<void(int tag)> action)
{
    fieldFrames.push_back(frame);
    if (fieldAnswers.empty())
        return;
    // Copied and popped before the action runs, so a field shown from inside the action takes the
    // next answer.
    const FieldAnswer answer = fieldAnswers.front();
    fieldAnswers.pop_front();
    // Selecting everything first makes the inserted text replace the old entry.
    field.selectAll();
    field.insertText(answer.text);
    // Any key code but Escape commits, Tab included.
    if (action)
        action(answer.keyCode == kKeyCodeEscape ? kNativeActionCancel : kNativeActionCommit);
}

void ScriptedNativeUI::showPanel(HostView&, const PanelLayout& layout, TextEditing* text,
    std::function<void(int tag)> action)
{
    panels.push_back(layout);
    if (panelAnswers.empty())
        return;
    const PanelAnswer answer = panelAnswers.front();
    panelAnswers.pop_front();
    // A panel may come without an editing object; the answer's text is then dropped and only its
    // button counts.
    if (text != nullptr) {
        text->selectAll();
        text->insertText(answer.text);
    }
    if (action)
        action(answer.button);
}

} // namespace platform
