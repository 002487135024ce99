// The keys VST 2 and VST 3 hosts offer as the host view's key events: the key
// code and text a window-system event of the same key carries, so that both
// ways of a key meet one rule in the view and the editor reads them alike.
#include "KT_VSTKeys.h"

#include <gtest/gtest.h>

using platform::Event;

TEST(VSTKeys, VirtualKeysAndCharactersBecomeTheWindowsKeyEvents)
{
    struct Case {
        const char* what;
        int virtualKey;
        char32_t character;
        uint16_t code;
        std::string text;
    } cases[] = {
        { "Backspace", 1, 0, platform::kKeyCodeDelete, "\x7f" },
        { "Tab", 2, 0, platform::kKeyCodeTab, "\t" },
        { "Return", 4, 0, platform::kKeyCodeReturn, "\r" },
        { "Escape", 6, 0, platform::kKeyCodeEscape, "\x1b" },
        { "Space", 7, ' ', platform::kKeyCodeSpace, " " },
        { "Left", 11, 0, platform::kKeyCodeLeftArrow, "" },
        { "Down", 14, 0, platform::kKeyCodeDownArrow, "" },
        { "Home", 10, 0, platform::kKeyCodeHome, "" },
        { "Page Up", 15, 0, platform::kKeyCodePageUp, "" },
        { "keypad Enter", 19, 0, platform::kKeyCodeKeypadEnter, "\x03" },
        { "Delete", 22, 0, platform::kKeyCodeForwardDelete, "\x7f" },
        { "keypad 7", 31, 0, platform::kKeyCodeNone, "7" },
        { "keypad minus", 37, 0, platform::kKeyCodeNone, "-" },
        { "F1", 40, 0, 122, "" },
        { "F5", 44, 0, 96, "" },
        { "F12", 51, 0, 111, "" },
        { "Equals", 57, 0, platform::kKeyCodeNone, "=" },
        { "Shift alone", 54, 0, platform::kKeyCodeNone, "" },
        { "a letter", 0, 'a', platform::kKeyCodeNone, "a" },
        { "a capital", 0, 'A', platform::kKeyCodeNone, "A" },
        { "beyond ASCII", 0, U'\u00e9', platform::kKeyCodeNone, "\xc3\xa9" },
        { "Return as its character", 0, 13, platform::kKeyCodeReturn, "\r" },
        { "Backspace as its character", 0, 8, platform::kKeyCodeDelete, "\x7f" },
        { "Escape as its character", 0, 27, platform::kKeyCodeEscape, "\x1b" },
        { "another control character", 0, 1, platform::kKeyCodeNone, "" },
        { "nothing", 0, 0, platform::kKeyCodeNone, "" },
        { "past the table", 90, 'x', platform::kKeyCodeNone, "x" },
    };
    for (const Case& c : cases) {
        const Event e = KT_VSTKeys::keyEvent(true, c.virtualKey, c.character, 0);
        EXPECT_EQ(e.type, platform::EventType::KeyDown) << c.what;
        EXPECT_EQ(e.keyCode, c.code) << c.what;
        EXPECT_EQ(e.characters, c.text) << c.what;
        EXPECT_EQ(e.charactersIgnoringModifiers, c.text) << c.what;
    }
    EXPECT_EQ(KT_VSTKeys::keyEvent(false, 4, 0, 0).type, platform::EventType::KeyUp);
}

// Ctrl on Linux is the formats' Command, as the X Control key is the platform's Command.
TEST(VSTKeys, ModifierBitsBecomeThePlatformsFlags)
{
    using namespace KT_VSTKeys;
    EXPECT_EQ(keyEvent(true, 0, 's', kCommand).modifierFlags, uint32_t(platform::kModifierCommand));
    EXPECT_EQ(keyEvent(true, 0, 's', kControl).modifierFlags, uint32_t(platform::kModifierControl));
    EXPECT_EQ(keyEvent(true, 0, 'S', kShift | kAlternate).modifierFlags,
        uint32_t(platform::kModifierShift | platform::kModifierOption));
    EXPECT_EQ(keyEvent(true, 0, 's', 0).modifierFlags, 0u);
}
