#pragma once
// Named commands: entries of static lists from which editor views build
// context menus. A command word's second byte (bits 8 to 15) carries the menu
// layout marks; its other three bytes are the command's identity, handed to
// the menu's callback unchanged and never read here.
#include <cstdint>

namespace KT_Commands {

using Command = uint32_t;

/** One list entry: a command word and its text (constant, outlives the list). */
struct NamedCommand {
    Command command;
    const char* text;
};

namespace detail {
constexpr unsigned layoutByte(Command command) { return (command >> 8) & 0xFFu; }
} // namespace detail

/** The entry ends the list; it and every later entry are ignored. [any] */
constexpr bool endsList(Command command) { return (detail::layoutByte(command) & 0x80u) != 0; }

/** The entry's text is shown as it is rather than looked up in the locale table. [any] */
constexpr bool isRaw(Command command) { return (detail::layoutByte(command) & 0x40u) != 0; }

/** The entry is a separator line without text or action. [any] */
constexpr bool isSeparator(Command command) { return (detail::layoutByte(command) & 0x20u) != 0; }

/** The entry opens a submenu titled with its text; the following entries go into it. [any] */
constexpr bool opensSubMenu(Command command) { return (detail::layoutByte(command) & 0x08u) != 0; }

/** Number of open submenu levels (0 to 7) that end after the entry. [any] */
constexpr unsigned closeCount(Command command) { return detail::layoutByte(command) & 0x07u; }

} // namespace KT_Commands
