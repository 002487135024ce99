#include "KT_PreferencesView.h"

KT_PreferencesView::KT_PreferencesView(const char* name)
    : mName(name ? name : "")
{
}

KT_PreferencesView::Key KT_PreferencesView::keyOf(const char* type, const char* name, int id)
{
    return { type ? type : "", name ? name : "", id };
}

KT_PreferencesView::Preference* KT_PreferencesView::find(const char* type, const char* name, int id)
{
    auto at = mPreferences.find(keyOf(type, name, id));
    return at == mPreferences.end() ? nullptr : &at->second;
}

const KT_PreferencesView::Preference* KT_PreferencesView::find(const char* type, const char* name, int id) const
{
    auto at = mPreferences.find(keyOf(type, name, id));
    return at == mPreferences.end() ? nullptr : &at->second;
}

void KT_PreferencesView::setPreference(const char* type, const char* name, const char* value, int id, int kind,
    bool notify, bool save)
{
    Preference& p = mPreferences[keyOf(type, name, id)];
    const std::string text = value ? value : "";
    const bool changed = p.value != text;
    p.value = text;
    p.kind = kind;
    if (save)
        writePreferences();
    if (!changed || !notify)
        return;
    // A copy: a listener may unregister itself while it hears of the change.
    const std::vector<KT_View_IPreferenceListener*> listeners = p.listeners;
    for (KT_View_IPreferenceListener* listener : listeners)
        listener->notifyPreferenceChanged(name, text.c_str());
}
