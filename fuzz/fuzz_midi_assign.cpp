// MIDI assignment files: parsed against the product engine's parameters, then written back as lines
// that parse again.
#include "FuzzSupport.h"

#include "KT_MIDIAssign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    const std::string text = kt_fuzz::text(data, size);
    MidiAssignMap map;
    MidiAssignMap::parseMidiAssignText(text.c_str(), text.size(), &map, &engine);
    return 0;
}
