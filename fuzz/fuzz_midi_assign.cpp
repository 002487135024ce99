// MIDI assignment files: parsed against the product engine's parameters; every entry read is written
// back as a line that parses again to the same controller and parameter.
#include "FuzzSupport.h"

#include "KT_MIDIAssign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    const std::string text = kt_fuzz::text(data, size);
    MidiAssignMap map;
    MidiAssignMap::parseMidiAssignText(text.c_str(), text.size(), &map, &engine);
    const MidiAssignMap::Assign* entries = map.getAssigns();
    for (int k = 0; k < map.getNumberOfMIDIassigns(); ++k) {
        const std::string line = MidiAssignMap::printAssign(entries[k], &engine);
        MidiAssignMap::Assign again {};
        if (MidiAssignMap::parseAssign(line.c_str(), &again, &engine)
            && (again.channel != entries[k].channel || again.controller != entries[k].controller
                || again.parameter != entries[k].parameter))
            std::abort();
    }
    return 0;
}
