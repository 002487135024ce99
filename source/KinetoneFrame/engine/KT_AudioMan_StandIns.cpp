// The least forms of preference loading and state reloading that engage needs
// until the preference files, MIDI programs and the state text are built: the
// stored audio preferences are applied to the engine, and reloading the state
// writes PCore's state text and reads it straight back.
#include "KT_AudioMan.h"

#include "KT_InstanceRecs.h"
#include "KT_Log.h"
#include "KT_ParaMan.h"
#include "KT_PreferencesAudio.h"

#include <cstring>
#include <vector>

void KT_AudioMan::loadPreferences()
{
    if (std::strcmp(description.sub, "KT_Plugin") == 0)
        return;
    debugPrint("loadPreferences() - %s", description.sub);
    KT_InstanceRec* record = getInstanceRecord();
    if (record && record->preferences) {
        // Copy the list first: setPreference may run hooks that look at the preferences.
        for (const AudioPrefStandIn& p : std::vector<AudioPrefStandIn>(record->preferences->getPreferences()))
            setPreference(p.getPreferenceName(), p.getValueText());
    }
    if (!record)
        debugPrint("NO INSTANCE REC");
    reloadState();
}

void KT_AudioMan::reloadState()
{
    if (!mParaMan)
        return;
    int length = 0;
    const char* text = mParaMan->getSetting(&length, false, nullptr);
    if (text && length > 0)
        mParaMan->readSetting(text, length, 0);
}

bool KT_AudioMan::setMidiProgram(int, int)
{
    // No MIDI programs are built yet: a program change applies nothing and reports nothing.
    return false;
}
