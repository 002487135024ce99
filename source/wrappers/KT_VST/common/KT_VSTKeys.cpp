#include "KT_VSTKeys.h"

#include <utf8.h>

#include <array>
#include <iterator>
#include <string>

namespace KT_VSTKeys {

namespace {

struct VirtualKey {
    uint16_t code = platform::kKeyCodeNone;
    const char* text = "";
};

// By the formats' virtual key number; numbers without an entry stand for keys with neither code nor text.
constexpr std::array<VirtualKey, 58> kVirtualKeys = [] {
    std::array<VirtualKey, 58> t {};
    t[1] = { platform::kKeyCodeDelete, "\x7f" }; // Backspace
    t[2] = { platform::kKeyCodeTab, "\t" };
    t[4] = { platform::kKeyCodeReturn, "\r" };
    t[6] = { platform::kKeyCodeEscape, "\x1b" };
    t[7] = { platform::kKeyCodeSpace, " " };
    t[8] = { platform::kKeyCodePageDown, "" }; // "Next"
    t[9] = { platform::kKeyCodeEnd, "" };
    t[10] = { platform::kKeyCodeHome, "" };
    t[11] = { platform::kKeyCodeLeftArrow, "" };
    t[12] = { platform::kKeyCodeUpArrow, "" };
    t[13] = { platform::kKeyCodeRightArrow, "" };
    t[14] = { platform::kKeyCodeDownArrow, "" };
    t[15] = { platform::kKeyCodePageUp, "" };
    t[16] = { platform::kKeyCodePageDown, "" };
    t[19] = { platform::kKeyCodeKeypadEnter, "\x03" };
    t[22] = { platform::kKeyCodeForwardDelete, "\x7f" };
    constexpr const char* digits[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    for (int i = 0; i < 10; ++i)
        t[size_t(24 + i)].text = digits[i]; // the keypad's digits
    t[34].text = "*";
    t[35].text = "+";
    t[36].text = ",";
    t[37].text = "-";
    t[38].text = ".";
    t[39].text = "/";
    // F1 to F12 by the platform's codes, as the window's events carry them.
    constexpr uint16_t functionKeys[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
    for (int i = 0; i < 12; ++i)
        t[size_t(40 + i)].code = functionKeys[i];
    t[57].text = "=";
    return t;
}();

} // namespace

platform::Event keyEvent(bool down, int virtualKey, char32_t character, int modifiers)
{
    platform::Event e;
    e.type = down ? platform::EventType::KeyDown : platform::EventType::KeyUp;
    if (modifiers & kShift)
        e.modifierFlags |= platform::kModifierShift;
    if (modifiers & kAlternate)
        e.modifierFlags |= platform::kModifierOption;
    // The platform's Command is the X Control key, as the format's Command is Ctrl on Linux.
    if (modifiers & kCommand)
        e.modifierFlags |= platform::kModifierCommand;
    if (modifiers & kControl)
        e.modifierFlags |= platform::kModifierControl;
    // Some hosts give the editing keys as their control characters.
    if (virtualKey <= 0 || size_t(virtualKey) >= kVirtualKeys.size()) {
        switch (character) {
        case 8:
        case 0x7f: virtualKey = 1; break;
        case 9: virtualKey = 2; break;
        case 13: virtualKey = 4; break;
        case 27: virtualKey = 6; break;
        default: break;
        }
    }
    if (virtualKey > 0 && size_t(virtualKey) < kVirtualKeys.size()) {
        e.keyCode = kVirtualKeys[size_t(virtualKey)].code;
        e.characters = kVirtualKeys[size_t(virtualKey)].text;
    } else if (character >= 0x20) {
        try {
            utf8::append(character, std::back_inserter(e.characters));
        } catch (const utf8::invalid_code_point&) {
            e.characters.clear(); // half of a UTF-16 pair, or beyond Unicode: no character
        }
    }
    e.charactersIgnoringModifiers = e.characters;
    return e;
}

} // namespace KT_VSTKeys
