// The MIDI settings the wrappers save when the last instance closes.
#include "KT_AudioMan.h"

#include "KT_Log.h"

void KT_AudioMan::saveMidiSettings()
{
    debugPrint("KT_AudioMan::saveMidiSettings");
}
