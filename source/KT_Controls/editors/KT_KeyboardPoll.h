#pragma once
// What both on-screen keyboards read from the engine on the view timer: a meter mirrored as a float and
// the 16-byte key-state block (bit n mod 8 of byte n / 8 while note n is held), and the graphic slots
// they share. Main thread.

#include <array>
#include <cstddef>
#include <cstdint>

class KT_ViewControl;

namespace KT_KeyboardPoll {

using KeyState = std::array<uint8_t, 16>;

/** The graphic slots both keyboards offer: background, value, handle, the top key's image, then the
    pressed image of each pitch class C to B. */
inline constexpr char kGraphicNames[16][32] = { "KeyboardBackground", "KeyboardValue", "KeyboardHandle", "key_wp",
    "key_cp", "key_csp", "key_dp", "key_dsp", "key_ep", "key_fp", "key_fsp", "key_gp", "key_gsp", "key_ap", "key_asp",
    "key_hp" };

/** Reads the bound port's current value into the mirror; true when it differed (NaN counts as
    different). An unbound port, or one whose value the view interface cannot give, is skipped. [main] */
bool pollMeter(KT_ViewControl& control, int port, float& mirror);
/** Copies the bytes of the bound block that differ into the map, at most the parameter's data size;
    true when one did. [main] */
bool pollKeyState(KT_ViewControl& control, int port, KeyState& map);
/** One tick of either keyboard (when visible): the key meter (port 0), the velocity meter (port 1) and
    the key-state block (port 4); one redraw when anything changed. [main] */
void pollKeyboard(KT_ViewControl& control, float& meterKey, float& meterVelocity, KeyState& map);
/** Whether the map marks the note; false for notes outside 0 ... 127. */
inline bool isSet(const KeyState& map, int note)
{
    return note >= 0 && note < 128 && (map[std::size_t(note / 8)] >> (note % 8) & 1) != 0;
}
/** The port's current engine value; fallback when the port is unbound or the value cannot be read. */
float currentValue(KT_ViewControl& control, int port, float fallback);

} // namespace KT_KeyboardPoll
