/*
 * Builds event records from raw values, tells which types may be queued, and writes and reads them
 * as ten words in a fixed order. Reading works on a copy that replaces the record only when the
 * stream is still good at the end.
 */
#include "KT_MidiEvent.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

KT_MidiEvent KT_MidiEvent::fromValues(int32_t type, int32_t id, uint32_t timestamp, float field1, float field2)
{
    KT_MidiEvent e;
    e.type = type;
    e.id = id;
    e.field1 = field1;
    e.field2 = field2;
    e.timestamp = timestamp;
    switch (type) {
    case kNote:
    case kNoteOff:
    case kPressure:
        // Keys are rounded, 59.7 to 60, whereas controller numbers below are cut, 64.9 to 64.
        e.key = static_cast<int32_t>(std::floor(field1 + 0.5f));
        e.channel = id;
        e.value = field2;
        break;
    case kController:
        e.controller = static_cast<int32_t>(field1);
        [[fallthrough]];
    case kPitchBend:
    case kModWheel:
    case kAllNotesOff:
    case kSustain:
    case kSpecialController1:
    case kSpecialController2:
        e.channel = id;
        e.value = field2;
        break;
    // Other types keep the defaults: key -1, channel 0, value 0.
    default:
        break;
    }
    return e;
}

bool KT_MidiEvent::isQueuedType(int32_t type)
{
    switch (type) {
    case kNote:
    case kNoteOff:
    case kController:
    case kPitchBend:
    case kModWheel:
    case kPressure:
    case kAllNotesOff:
    case kSustain:
        return true;
    default:
        // The range accepts 18 to 24 without a gap, so a new type numbered inside it counts as
        // queued.
        return type >= kSpecialController1 && type <= kNoteBrightness;
    }
}

int KT_MidiEvent::getSerializedSize() const
{
    // Measuring a trial write keeps the size in step with serialize.
    std::ostringstream out;
    serialize(out);
    return streamSize(out);
}

std::ostream& KT_MidiEvent::serialize(std::ostream& out) const
{
    writeInt(out, kSerializedMarker);
    writeInt(out, type);
    writeInt(out, id);
    writeFloat(out, field1);
    writeFloat(out, field2);
    writeUInt(out, timestamp);
    writeInt(out, key);
    writeInt(out, channel);
    writeInt(out, noteId);
    return writeInt(out, controller);
}

std::istream& KT_MidiEvent::deserialize(std::istream& in)
{
    int32_t marker = 0;
    if (!readInt(in, marker) || marker != kSerializedMarker)
        return in;
    // Read into a copy so that a record cut short changes nothing.
    KT_MidiEvent e(*this);
    // The order must match serialize word for word.
    readInt(in, e.type);
    readInt(in, e.id);
    readFloat(in, e.field1);
    readFloat(in, e.field2);
    readUInt(in, e.timestamp);
    readInt(in, e.key);
    readInt(in, e.channel);
    readInt(in, e.noteId);
    readInt(in, e.controller);
    if (in)
        *this = e;
    return in;
}
