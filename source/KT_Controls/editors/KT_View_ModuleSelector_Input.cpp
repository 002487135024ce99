// The user side of the module selector: clicks that choose a module, the module's preset menu, and the
// selector as the source of a module dragged into the grid.

#include "KT_View_ModuleSelector.h"

#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetListBase.h"
#include "KT_StateButton.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"

#include <cstring>

namespace {

const int* moduleIdOf(const KT_ViewControl* control)
{
    const auto* button = dynamic_cast<const KT_StateButton::Control*>(control);
    return button ? button->userValue<int>("ModuleID") : nullptr;
}

std::string shortNameOf(const KT_ModuleInfo* info)
{
    return info ? std::string(info->shortNames, strnlen(info->shortNames, sizeof info->shortNames)) : std::string();
}

} // namespace

void KT_View_ModuleSelector::doubleClick(vec2 point, int modifiers) { mouseDown(point, modifiers); }

bool KT_View_ModuleSelector::mouseDown(vec2, int)
{
    if (delegate)
        delegate->moduleChosen(-1);
    return false;
}

void KT_View_ModuleSelector::mouseWheel(float amount, int modifiers)
{
    if (KT_ViewControl* parent = parentControl())
        parent->mouseWheel(amount, modifiers);
}

bool KT_View_ModuleSelector::mouseDelegate_mouseWheel(KT_ViewControl*, float amount, int modifiers)
{
    mouseWheel(amount, modifiers);
    return true;
}

bool KT_View_ModuleSelector::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    return endEditMenu(ownMenu);
}

const KT_ModuleInfo* KT_View_ModuleSelector::getPressedModuleInfo() const
{
    const int* id = moduleIdOf(mPressed);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return id && vi ? vi->getModuleInfo(*id) : nullptr;
}

bool KT_View_ModuleSelector::mouseDelegate_mouseDown(KT_ViewControl* control, vec2 point, int modifiers)
{
    auto* button = dynamic_cast<KT_StateButton::Control*>(control);
    if (!button || button->getState() != kItemAvailable)
        return false;
    if (!(modifiers & 2)) {
        mPressed = button;
        mPressPoint = point;
        if (state == kDrag && mView)
            mView->beginDragSession(this, point);
        return true;
    }
    if (state != kInstall)
        return false;
    mPressed = nullptr;
    const int* id = moduleIdOf(button);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const KT_ModuleInfo* info = id && vi ? vi->getModuleInfo(*id) : nullptr;
    if (!info)
        return false;
    const std::string fullName(info->displayName, strnlen(info->displayName, sizeof info->displayName));
    KT_PresetListBase* list = vi->getModulePresetList(fullName.c_str());
    const std::vector<KT_PresetListBase::PresetRow> rows = list ? list->listPresetRows() : decltype(rows) {};
    if (rows.empty())
        return false;
    const int moduleIndex = *id;
    KT_Menu::Menu menu(mView, 0);
    for (const auto& row : rows)
        // Preset names are shown as they are, never translated; the preset loads before the module goes in.
        menu.addAction(row.name, true, [this, list, path = row.path, moduleIndex] {
            list->loadPresetFile(path);
            if (delegate)
                delegate->moduleChosen(moduleIndex);
        });
    mView->beginMenu(this, point, 0);
    return mView->showMenu(std::move(menu), modifiers) != 0;
}

bool KT_View_ModuleSelector::mouseDelegate_mouseUp(KT_ViewControl* control, vec2)
{
    if (control && state == kInstall)
        if (const int* id = moduleIdOf(control); id && delegate)
            delegate->moduleChosen(*id);
    mPressed = nullptr;
    return false;
}

void KT_View_ModuleSelector::writeItems(KT_Clipboard::Clipboard* clipboard)
{
    const KT_ModuleInfo* info = getPressedModuleInfo();
    if (!info || !clipboard)
        return;
    const std::string name = shortNameOf(info);
    KT_Clipboard::Item item;
    item.addString(name, KT_Clipboard::kShortModuleName);
    item.addString(KT_PresetManager::presetModuleShortName(name.c_str()), KT_Clipboard::kShortModuleType);
    item.setUserData("DropSource", KT_Clipboard::kInternal);
    item.setUserData("DropName", static_cast<const char*>(info->shortNames));
    item.setUserData("PathItemPosition", mView ? mView->localToGlobal(mPressPoint) : mPressPoint);
    clipboard->addItem(std::move(item));
}

std::string KT_View_ModuleSelector::getDragLabel()
{
    const KT_ModuleInfo* info = getPressedModuleInfo();
    return info ? KT_PresetManager::presetModuleShortName(shortNameOf(info).c_str()) : std::string();
}

KT_Clipboard::Initiator::DragLabelStyle KT_View_ModuleSelector::getDragLabelStyle(const KT_Clipboard::Item&, float,
    float)
{
    DragLabelStyle style;
    style.label = shortNameOf(getPressedModuleInfo());
    return style;
}
