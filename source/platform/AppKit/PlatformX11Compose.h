#pragma once
// Dead keys and compose sequences as the user's locale types them, through
// libxkbcommon's compose tables. No server is needed: the X11 view feeds it the
// keysyms of its key presses, tests feed keysyms directly.

#include <cstdint>
#include <string>

struct xkb_context;
struct xkb_compose_table;
struct xkb_compose_state;

namespace platform::x11 {

/** The locale whose compose table applies, read from the environment in the order libxkbcommon documents:
    LC_ALL, else LC_CTYPE, else LANG (the first one set and not empty), else "C". The process's own locale is
    the host's and is neither read nor set. [any] */
std::string composeLocale();

/** One keyboard's compose sequence in progress, over the compose table of a locale. [main] */
class Compose {
public:
    enum class Step {
        Plain, // the key is no part of a sequence: its own text stands
        Composing, // the key began a sequence or went on with one: no text yet
        Composed, // the key ended a sequence: text() and keysym() are its result
        Cancelled, // the key left every sequence the table knows: the sequence and the key give nothing
    };

    /** The table of the locale (also the user's own Compose file, as libxkbcommon finds it). Without one (no
        compose data for the locale) one line goes to the log, available() is false and every key is Plain. */
    Compose(xkb_context* context, const std::string& locale);
    ~Compose();
    Compose(const Compose&) = delete;
    Compose& operator=(const Compose&) = delete;

    bool available() const { return mState != nullptr; }
    /** The next key press's keysym. Modifier keys do not change the sequence (Plain). */
    Step feed(uint32_t keysym);
    /** Whether a sequence is under way (its keys so far given nothing). */
    bool composing() const;
    /** The UTF-8 text of the sequence the last key ended (Composed). */
    const std::string& text() const { return mText; }
    /** The keysym of the sequence the last key ended (Composed); 0 when the sequence gives text only. */
    uint32_t keysym() const { return mKeysym; }
    /** Forgets the sequence under way (the focus left, the keymap changed). */
    void reset();

private:
    xkb_compose_table* mTable = nullptr;
    xkb_compose_state* mState = nullptr;
    std::string mText;
    uint32_t mKeysym = 0;
};

} // namespace platform::x11
