#include "KT_ViewControl.h"

#include "KT_Log.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The section a declaration is stored under: its own when it names one, else by scope the control's
// name, its type name or "All"; null to skip.
const char* sectionOf(const KT_ViewControl& control, const KT_PreferenceDeclaration& d)
{
    if (d.section[0])
        return d.section;
    switch (d.scope) {
    case KT_PreferenceDeclaration::kScopeControl: return control.getName();
    case KT_PreferenceDeclaration::kScopeType: return control.getTypeName();
    case KT_PreferenceDeclaration::kScopeAll: return "All";
    default: return nullptr;
    }
}

bool sameDeclaration(const KT_PreferenceDeclaration& a, const KT_PreferenceDeclaration& b)
{
    return a.id == b.id && std::strncmp(a.section, b.section, sizeof a.section) == 0
        && std::strncmp(a.name, b.name, sizeof a.name) == 0;
}

} // namespace

void KT_ViewControl::registerPreferences(bool withSiblings, std::vector<KT_PreferenceDeclaration>& registered)
{
    std::vector<KT_PreferenceDeclaration> declarations;
    getPreferences(declarations);
    for (KT_PreferenceDeclaration d : declarations) {
        const char* section = mView ? sectionOf(*this, d) : nullptr;
        if (!section)
            continue;
        std::snprintf(d.section, sizeof d.section, "%s", section);
        if (!mView->getPreference(section, d.name, d.id))
            mView->setPreference(section, d.name, d.defaultValue, d.id,
                d.scope == KT_PreferenceDeclaration::kScopeControl ? 0 : 1, false);
        if (std::none_of(registered.begin(), registered.end(),
                [&](const KT_PreferenceDeclaration& r) { return sameDeclaration(r, d); }))
            registered.push_back(d);
        mView->setPreferenceGUIInfo(section, d.name, d.id, d);
        if (isListeningTo(d.name))
            mView->registerListenerToPreference(section, d.name, d.id, this);
    }
    if (KT_ViewControl* child = firstChildControl())
        child->registerPreferences(withSiblings, registered);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->registerPreferences(true, registered);
}

void KT_ViewControl::unregisterPreferences(bool withSiblings)
{
    std::vector<KT_PreferenceDeclaration> declarations;
    getPreferences(declarations);
    for (const KT_PreferenceDeclaration& d : declarations) {
        const char* section = mView ? sectionOf(*this, d) : nullptr;
        if (!section || !isListeningTo(d.name))
            continue;
        if (d.scope == KT_PreferenceDeclaration::kScopeControl)
            debugPrint("unregister %s:'%s' from prefs", getName(), d.name);
        else if (d.scope == KT_PreferenceDeclaration::kScopeType)
            debugPrint("unregister %s:%s:'%s' from prefs", getName(), section, d.name);
        mView->unregisterListenerToPreference(section, d.name, d.id, this);
    }
    if (KT_ViewControl* child = firstChildControl())
        child->unregisterPreferences(withSiblings);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->unregisterPreferences(true);
}

void KT_ViewControl::refreshPreferences()
{
    std::vector<KT_PreferenceDeclaration> declarations;
    getPreferences(declarations);
    for (const KT_PreferenceDeclaration& d : declarations) {
        const char* section = mView ? sectionOf(*this, d) : nullptr;
        if (const char* value = section ? mView->getPreference(section, d.name, d.id) : nullptr)
            notifyPreferenceChanged(d.name, value);
    }
    preferencesRefreshed();
}
