/*
 * Links buttons to operations that other controls offer. A client resolves a "control->action"
 * text against the control tree, or toggles entries from a menu, and keeps the matches as raw
 * pointers in mBound. The providers own those actions and can disappear first, so performing,
 * writing, toggling and both menu builders go through liveActions, which checks the pointers
 * against what the tree offers now and shrinks mBound to match. The menus take their entries from
 * listOfferedActions and mark the ones found in mBound.
 */
#include "View_ButtonAction.h"

#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ViewControl.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cstring>

View_ButtonAction::View_ButtonAction(View_AbstractButtonActionProvider* provider, const std::string& name,
    bool byType)
    : mProvider(provider)
    , mByType(byType)
{
    // Makes a virtual call on a non-null provider, which must therefore be able to answer for its
    // name or type by the time an action is constructed.
    setName(name);
}

View_ButtonAction::~View_ButtonAction() = default;

void View_ButtonAction::setName(const std::string& name)
{
    // listOfferedActions passes the action's own name back in; the self-assignment leaves the text
    // intact, so the id below is still built from it.
    mName = name;
    const char* owner = nullptr;
    // With provider type "Knob", provider name "Cutoff" and action "Reset", the id is "Knob:Reset"
    // by type and "Cutoff:Reset" by name. Without a provider it is ":Reset".
    if (mProvider)
        owner = mByType ? mProvider->getProviderType() : mProvider->getProviderName();
    mId = std::string(owner ? owner : "") + ":" + name;
}

View_AbstractButtonActionProvider::~View_AbstractButtonActionProvider() = default;

void View_AbstractButtonActionProvider::getButtonActions(std::vector<View_ButtonAction*>& out)
{
    for (const auto& action : mActions)
        out.push_back(action.get());
}

View_ButtonAction* View_AbstractButtonActionProvider::addAction(std::unique_ptr<View_ButtonAction> action)
{
    mActions.push_back(std::move(action));
    return mActions.back().get();
}

namespace {

KT_ViewControl* findControl(KT_ViewMan* viewMan, const std::string& name)
{
    KT_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    // The cast turns a found object that is not a control into null, so callers have one failure
    // value to test.
    return root ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name.c_str())) : nullptr;
}

} // namespace

View_ButtonActionClient::~View_ButtonActionClient() = default;

void View_ButtonActionClient::setButtonActionProperty(KT_ViewMan* viewMan, const char* value)
{
    mProperty = value ? value : "";
    const size_t split = mProperty.find("->");
    if (split == std::string::npos) {
        debugPrint("View_ButtonActionClient::setButtonActionProperty no delimiter '->' found, will ignore: %s",
            mProperty.c_str());
        return;
    }
    // "Osc->Next" splits at 3, giving "Osc" and, from index 5, "Next". A value ending in "->"
    // gives an empty action name, because substr accepts a start equal to the length. Longer names
    // are cut to kMaxNameLength before the lookup.
    mProviderName = mProperty.substr(0, std::min(split, kMaxNameLength));
    mActionName = mProperty.substr(split + 2, kMaxNameLength);
    KT_ViewControl* control = findControl(viewMan, mProviderName);
    if (!control) {
        debugPrint(KT_LogLevel::warning, "Okay.. provider control with name %s totally not found..", mProviderName.c_str());
        return;
    }
    View_AbstractButtonActionProvider* provider = control->getButtonActionProvider();
    if (!provider)
        return;
    std::vector<View_ButtonAction*> actions;
    provider->getButtonActions(actions);
    // Matches are added to the existing bindings, so setting the same property twice binds its
    // actions twice unless clearButtonActions runs in between.
    for (View_ButtonAction* action : actions)
        if (action->getName() == mActionName)
            addButtonAction(action);
}

void View_ButtonActionClient::addButtonAction(View_ButtonAction* action)
{
    if (action)
        mBound.push_back(action);
}

std::vector<View_ButtonAction*> View_ButtonActionClient::liveActions(KT_ViewMan* viewMan)
{
    // A provider owns its actions and may have been deleted meanwhile (the UI editor removes controls, a
    // skin reload replaces them all), so an action is only touched while a provider of the tree still
    // hands it out.
    std::vector<View_ButtonAction*> held;
    visitViewControls(viewMan ? viewMan->getRootControl() : nullptr, [&](KT_ViewControl* control) {
        if (View_AbstractButtonActionProvider* provider = control->getButtonActionProvider())
            provider->getButtonActions(held);
    });
    std::vector<View_ButtonAction*> kept;
    for (View_ButtonAction* action : mBound) {
        // Compares addresses without dereferencing, because the bound pointer may belong to a
        // deleted action.
        auto found = std::find(held.begin(), held.end(), action);
        if (found == held.end()) {
            debugPrint("View_ButtonActionClient: an action of %s is no longer held by a control, dropped",
                mProperty.c_str());
            continue;
        }
        kept.push_back(action);
    }
    mBound = kept;
    return kept;
}

void View_ButtonActionClient::performButtonActions(KT_ViewMan* viewMan)
{
    // Walks the returned copy, not mBound, so an action that changes the bindings while it runs
    // does not disturb this loop.
    for (View_ButtonAction* action : liveActions(viewMan))
        action->perform();
}

bool View_ButtonActionClient::isBound(const View_ButtonAction* action) const
{
    return std::find(mBound.begin(), mBound.end(), action) != mBound.end();
}

void View_ButtonActionClient::toggleButtonAction(View_ButtonAction* action, KT_ViewMan* viewMan)
{
    if (!action)
        return;
    // Called for its pruning of mBound; the returned copy is not needed here.
    liveActions(viewMan);
    auto found = std::find(mBound.begin(), mBound.end(), action);
    if (found != mBound.end())
        mBound.erase(found);
    else
        addButtonAction(action);
}

void View_ButtonActionClient::writeButtonActions(std::FILE* file, KT_ViewMan* viewMan)
{
    if (!file)
        return;
    for (View_ButtonAction* action : liveActions(viewMan)) {
        View_AbstractButtonActionProvider* provider = action->getProvider();
        const char* providerName = provider ? provider->getProviderName() : "";
        const std::string& actionName = action->getName();
        // setButtonActionProperty splits at the first "->": provider "A->B" with action "Go" would
        // be read back as control "A" and action "B->Go".
        if (std::strstr(providerName, "->") || actionName.find("->") != std::string::npos) {
            debugPrint(KT_LogLevel::error, "ERROR! And the lord said: You shall not use \"->\" in your action or control names for that "
                       "will be see as a separator in the script file! Now go forth and multiply..");
            debugPrint("provider: %s", providerName);
            debugPrint("provider: %s", actionName.c_str());
            continue;
        }
        const char* client = getClientName();
        std::fprintf(file, "\nPROPERTY control='%s' name='buttonAction' id='0' value='%s->%s'", client ? client : "",
            providerName, actionName.c_str());
    }
}

std::vector<View_ButtonAction*> View_ButtonActionClient::listOfferedActions(KT_ViewMan* viewMan)
{
    std::vector<View_ButtonAction*> listed;
    const char* clientName = getClientName();
    visitViewControls(viewMan ? viewMan->getRootControl() : nullptr, [&](KT_ViewControl* control) {
        View_AbstractButtonActionProvider* provider = control->getButtonActionProvider();
        if (!provider)
            return;
        const char* providerName = provider->getProviderName();
        // Keeps a control from being offered its own actions; the match is by name, so another
        // provider with the same name is left out too.
        if (clientName && providerName && std::strcmp(providerName, clientName) == 0)
            return;
        std::vector<View_ButtonAction*> actions;
        provider->getButtonActions(actions);
        for (View_ButtonAction* action : actions) {
            // Two actions count as one when their names match and their providers match by type or
            // by name. If knobs "A" and "B" share a type and both offer "Reset", a by-type action
            // is listed once, otherwise both are.
            const bool duplicate = std::any_of(listed.begin(), listed.end(), [&](View_ButtonAction* other) {
                if (other->getName() != action->getName())
                    return false;
                View_AbstractButtonActionProvider* a = action->getProvider();
                View_AbstractButtonActionProvider* b = other->getProvider();
                if (!a || !b)
                    return a == b;
                if (action->isByType() && std::strcmp(a->getProviderType(), b->getProviderType()) == 0)
                    return true;
                return std::strcmp(a->getProviderName(), b->getProviderName()) == 0;
            });
            if (duplicate)
                continue;
            listed.push_back(action);
            // The id was composed when the action was last named; composing it again picks up a
            // provider name that has changed since.
            action->setName(action->getName());
        }
    });
    return listed;
}

void View_ButtonActionClient::addButtonActionsMenu(KT_Menu::Menu* menu, KT_ViewMan* viewMan)
{
    KT_Menu::Menu* sub = menu ? menu->addSubMenu("Button Actions", true) : nullptr;
    if (!sub)
        return;
    liveActions(viewMan);
    for (View_ButtonAction* action : listOfferedActions(viewMan)) {
        // The callback holds raw pointers to this client, the action and the view manager, so all
        // three must still exist when the item is chosen.
        sub->addAction(action->getId(), true, [this, action, viewMan] { toggleButtonAction(action, viewMan); })
            ->setChecked(isBound(action));
    }
}

void View_ButtonActionClient::addButtonActionsMenuItems(KT_ViewMan* viewMan, int itemId)
{
    if (!viewMan)
        return;
    const int sub = viewMan->addSubMenu(0, "Button Actions", nullptr, false);
    liveActions(viewMan);
    // Every item gets the same itemId, so the action pointer passed last is what tells them apart.
    // Unbound items carry neither the checkable nor the checked flag.
    for (View_ButtonAction* action : listOfferedActions(viewMan))
        viewMan->addMenuItem(sub, itemId, action->getId().c_str(), nullptr,
            KT_ViewMan::kFlagCopyText | (isBound(action) ? KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked : 0),
            action);
}
