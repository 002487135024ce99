#include "KT_PreferencesAudio.h"

#include "KT_Log.h"
#include "KT_ProcessDescription.h"

#include <cstring>

namespace {

KT_PreferencesAudio* sStores[KT_PreferencesAudio::kMaxProducts] {};

std::string keyOf(const KT_ProcessDescription* d)
{
    if (!d)
        return {};
    auto field = [](const char* f) { return std::string(f, strnlen(f, KT_ProcessDescription::kNameSize)); };
    return field(d->manufacturer) + '\n' + field(d->main) + '\n' + field(d->sub);
}

} // namespace

AudioPrefStandIn::AudioPrefStandIn(const char* key, int property, std::vector<std::string> members, int current)
    : mKey(key)
    , mProperty(property)
    , mMembers(std::move(members))
    , mCurrent(current)
{
}

bool AudioPrefStandIn::setValueText(const char* text)
{
    for (size_t i = 0; text && i < mMembers.size(); ++i) {
        if (mMembers[i] == text) {
            mCurrent = int(i);
            return true;
        }
    }
    return false;
}

KT_PreferencesAudio::KT_PreferencesAudio()
{
    mPreferences.emplace_back("SmoothMidiCtrls", 4, std::vector<std::string> { "OFF", "LIGHT", "SMOOTH" }, 1);
    mPreferences.emplace_back("BaseLatencyBuffer16", 1, std::vector<std::string> { "NO", "YES" }, 1);
}

KT_PreferencesAudio* KT_PreferencesAudio::create(const KT_ProcessDescription* description)
{
    const std::string key = keyOf(description);
    for (KT_PreferencesAudio* s : sStores)
        if (s && s->productKey == key)
            return s;
    for (KT_PreferencesAudio*& s : sStores) {
        if (!s) {
            s = new KT_PreferencesAudio;
            s->productKey = key;
            return s;
        }
    }
    return nullptr;
}

void KT_PreferencesAudio::destroy(KT_PreferencesAudio* preferences)
{
    for (KT_PreferencesAudio*& s : sStores) {
        if (s && s == preferences) {
            debugPrint("KT_PreferencesAudio::destroy instance destroyed");
            delete s;
            s = nullptr;
        }
    }
}

AudioPrefStandIn* KT_PreferencesAudio::findPreference(const char* name)
{
    for (AudioPrefStandIn& p : mPreferences)
        if (name && std::strcmp(p.getPreferenceName(), name) == 0)
            return &p;
    return nullptr;
}

AudioPrefStandIn* KT_PreferencesAudio::setPreference(const char* name, const char* value)
{
    AudioPrefStandIn* p = findPreference(name);
    return p && p->setValueText(value) ? p : nullptr;
}

bool KT_PreferencesAudio::getStateReport(std::string& out, const char* name)
{
    const AudioPrefStandIn* p = findPreference(name);
    if (!p)
        return false;
    out = std::string(p->getPreferenceName()) + ':' + p->getValueText();
    return true;
}

bool KT_PreferencesAudio::decodeIntercomMessage(const char* text, std::string& name, std::string& value)
{
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon)
        return false;
    name.assign(text, size_t(colon - text));
    value.assign(colon + 1);
    return true;
}
