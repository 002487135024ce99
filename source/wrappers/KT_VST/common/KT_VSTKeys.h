#pragma once
// The keys a VST 2 or VST 3 host offers the editor (effEditKeyDown and
// effEditKeyUp, onKeyDown and onKeyUp) as the key events of the editor's host
// view: both formats number their virtual keys alike (1 Backspace ... 57
// Equals) and give their modifier keys the same bits, so one table serves
// both. The event carries the key code and text a window-system event of
// that key carries, and goes to the host view's hostKey. [any]

#include "PlatformHostView.h"

namespace KT_VSTKeys {

/** The formats' modifier bits. Command is Ctrl on Linux; Control is the Mac's Control key. */
enum Modifier : int {
    kShift = 1,
    kAlternate = 2,
    kCommand = 4,
    kControl = 8,
};

/** The key-down (down true) or key-up of a virtual key (1 to 57), or, without one (0, or a code outside the
    table), of a character (a Unicode code point; 0: none; Backspace, Tab, Return and Escape as their control
    characters count as those keys), with the modifier bits. A virtual key with no text or code of its own (a
    modifier key alone, Insert, Help ...) gives an event without either. */
platform::Event keyEvent(bool down, int virtualKey, char32_t character, int modifiers);

} // namespace KT_VSTKeys
