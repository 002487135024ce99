// Compose sequences through libxkbcommon: the table comes from the locale of
// the environment, never from setlocale (the process's locale is the host's).
#include "PlatformX11Compose.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>

namespace platform::x11 {

std::string composeLocale()
{
    for (const char* name : { "LC_ALL", "LC_CTYPE", "LANG" })
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return "C";
}

Compose::Compose(xkb_context* context, const std::string& locale)
{
    if (context) {
        // The library would write a line of its own per fault in a file it cannot read (dozens for a table
        // of a locale that is not UTF-8) into the host's standard error: one line of ours says it instead.
        const xkb_log_level level = xkb_context_get_log_level(context);
        xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
        mTable = xkb_compose_table_new_from_locale(context, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
        xkb_context_set_log_level(context, level);
    }
    if (mTable)
        mState = xkb_compose_state_new(mTable, XKB_COMPOSE_STATE_NO_FLAGS);
    if (!mState)
        std::fprintf(stderr, "X11 keyboard: no compose table for the locale \"%s\"; dead keys and compose "
                             "sequences type nothing\n", locale.c_str());
}

Compose::~Compose()
{
    if (mState)
        xkb_compose_state_unref(mState);
    if (mTable)
        xkb_compose_table_unref(mTable);
}

Compose::Step Compose::feed(uint32_t keysym)
{
    mText.clear();
    mKeysym = 0;
    if (!mState || xkb_compose_state_feed(mState, keysym) == XKB_COMPOSE_FEED_IGNORED)
        return Step::Plain;
    switch (xkb_compose_state_get_status(mState)) {
    case XKB_COMPOSE_NOTHING: return Step::Plain;
    case XKB_COMPOSE_COMPOSING: return Step::Composing;
    case XKB_COMPOSE_CANCELLED: return Step::Cancelled;
    case XKB_COMPOSE_COMPOSED: break;
    }
    char text[64] = {};
    xkb_compose_state_get_utf8(mState, text, sizeof text);
    mKeysym = xkb_compose_state_get_one_sym(mState);
    if (!*text && mKeysym) // a sequence that names a keysym only types that keysym's text
        xkb_keysym_to_utf8(mKeysym, text, sizeof text);
    mText = text;
    return Step::Composed;
}

bool Compose::composing() const
{
    return mState && xkb_compose_state_get_status(mState) == XKB_COMPOSE_COMPOSING;
}

void Compose::reset()
{
    if (mState)
        xkb_compose_state_reset(mState);
    mText.clear();
    mKeysym = 0;
}

} // namespace platform::x11
