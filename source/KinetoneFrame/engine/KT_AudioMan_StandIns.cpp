// The least form of MIDI programs until the program list is built.
#include "KT_AudioMan.h"

bool KT_AudioMan::setMidiProgram(int, int)
{
    // No MIDI programs are built yet: a program change applies nothing and reports nothing.
    return false;
}
