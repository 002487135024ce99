// The least form of state reloading that engage needs until the state text is
// built: reloading the state writes PCore's state text and reads it straight
// back.
#include "KT_AudioMan.h"

#include "KT_ParaMan.h"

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
