// X11 input translated to the platform's events: modifier bits, key codes, key
// text and wheel buttons. Pure functions, so they are tested without a server.
#include "PlatformHostView.h"

#include <X11/keysym.h>

namespace platform::x11 {

uint32_t modifierFlags(uint16_t state)
{
    // X masks: Shift 1, Lock 2, Control 4, Mod1 (Alt) 8, Mod4 (Super) 0x40.
    uint32_t flags = 0;
    if (state & 0x01)
        flags |= kModifierShift;
    if (state & 0x02)
        flags |= kModifierCapsLock;
    if (state & 0x04)
        flags |= kModifierCommand;
    if (state & 0x08)
        flags |= kModifierOption;
    if (state & 0x40)
        flags |= kModifierControl;
    return flags;
}

uint16_t keyCodeForKeysym(uint32_t keysym)
{
    switch (keysym) {
    case XK_Return: return kKeyCodeReturn;
    case XK_Tab:
    case XK_ISO_Left_Tab: return kKeyCodeTab;
    case XK_space: return kKeyCodeSpace;
    case XK_BackSpace: return kKeyCodeDelete;
    case XK_Escape: return kKeyCodeEscape;
    case XK_KP_Enter: return kKeyCodeKeypadEnter;
    case XK_Delete:
    case XK_KP_Delete: return kKeyCodeForwardDelete;
    case XK_Home:
    case XK_KP_Home: return kKeyCodeHome;
    case XK_End:
    case XK_KP_End: return kKeyCodeEnd;
    case XK_Prior:
    case XK_KP_Prior: return kKeyCodePageUp;
    case XK_Next:
    case XK_KP_Next: return kKeyCodePageDown;
    case XK_Left:
    case XK_KP_Left: return kKeyCodeLeftArrow;
    case XK_Right:
    case XK_KP_Right: return kKeyCodeRightArrow;
    case XK_Down:
    case XK_KP_Down: return kKeyCodeDownArrow;
    case XK_Up:
    case XK_KP_Up: return kKeyCodeUpArrow;
    case XK_F1: return 122;
    case XK_F2: return 120;
    case XK_F3: return 99;
    case XK_F4: return 118;
    case XK_F5: return 96;
    case XK_F6: return 97;
    case XK_F7: return 98;
    case XK_F8: return 100;
    case XK_F9: return 101;
    case XK_F10: return 109;
    case XK_F11: return 103;
    case XK_F12: return 111;
    }
    return kKeyCodeNone;
}

std::string charactersForKey(uint32_t keysym, const std::string& xkbText)
{
    switch (keysym) {
    case XK_BackSpace:
    case XK_Delete:
    case XK_KP_Delete: return "\x7f";
    case XK_KP_Enter: return "\x03";
    case XK_Return: return "\r";
    case XK_Tab:
    case XK_ISO_Left_Tab: return "\t";
    case XK_Escape: return "\x1b";
    }
    // Keys of the function block (arrows, F keys, modifiers ...) carry no text.
    if (keysym >= 0xff00 && keysym <= 0xffff && !(keysym >= XK_KP_Space && keysym <= XK_KP_9))
        return {};
    // No control characters: X Control stands for Command, whose letters stay letters.
    if (xkbText.size() == 1 && (uint8_t(xkbText[0]) < 0x20 || xkbText[0] == 0x7f))
        return {};
    return xkbText;
}

bool isModifierKey(uint32_t keysym)
{
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || (keysym >= XK_ISO_Lock && keysym <= XK_ISO_Level5_Lock)
        || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

bool wheelDelta(int button, double& deltaX, double& deltaY)
{
    deltaX = deltaY = 0;
    switch (button) {
    case 4: deltaY = 1; return true;
    case 5: deltaY = -1; return true;
    case 6: deltaX = 1; return true;
    case 7: deltaX = -1; return true;
    }
    return false;
}

} // namespace platform::x11
