#include "View_ButtonAction.h"

#include "KT_Log.h"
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
    setName(name);
}

View_ButtonAction::~View_ButtonAction() = default;

void View_ButtonAction::setName(const std::string& name)
{
    mName = name;
    const char* owner = nullptr;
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
    mProviderName = mProperty.substr(0, std::min(split, kMaxNameLength));
    mActionName = mProperty.substr(split + 2, kMaxNameLength);
    KT_ViewControl* control = findControl(viewMan, mProviderName);
    if (!control) {
        debugPrint("Okay.. provider control with name %s totally not found..", mProviderName.c_str());
        return;
    }
    View_AbstractButtonActionProvider* provider = control->getButtonActionProvider();
    if (!provider)
        return;
    std::vector<View_ButtonAction*> actions;
    provider->getButtonActions(actions);
    for (View_ButtonAction* action : actions)
        if (action->getName() == mActionName)
            addButtonAction(action);
}

void View_ButtonActionClient::addButtonAction(View_ButtonAction* action)
{
    if (action)
        mBound.push_back(action);
}

void View_ButtonActionClient::performButtonActions(KT_ViewMan* viewMan)
{
    // A provider owns its actions and may have been deleted meanwhile (the UI editor removes controls), so
    // an action is only called while a provider of the tree still hands it out.
    std::vector<View_ButtonAction*> held;
    visitViewControls(viewMan ? viewMan->getRootControl() : nullptr, [&](KT_ViewControl* control) {
        if (View_AbstractButtonActionProvider* provider = control->getButtonActionProvider())
            provider->getButtonActions(held);
    });
    std::vector<View_ButtonAction*> kept;
    for (View_ButtonAction* action : mBound) {
        auto found = std::find(held.begin(), held.end(), action);
        if (found == held.end()) {
            debugPrint("View_ButtonActionClient: an action of %s is no longer held by a control, dropped",
                mProperty.c_str());
            continue;
        }
        kept.push_back(action);
    }
    mBound = kept;
    for (View_ButtonAction* action : kept)
        action->perform();
}
