/*
 * Feeds keysyms one at a time to Compose and checks the step reported for each key, the text after
 * the last one and whether a sequence is still open. The choice of the locale from the environment
 * is tested by itself. The other tests share a fixture that keeps the user's own settings out and
 * owns the xkb context; each Compose is local to its test body, so it is gone before TearDown
 * gives the context back.
 */
#include "PlatformX11Compose.h"

#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <string>
#include <vector>

using platform::x11::Compose;
using platform::x11::composeLocale;

namespace {

const char* stepName(Compose::Step step)
{
    // There is no default case, so a compiler with switch warnings on can point out a Step added
    // later. The "?" is left for values outside the enumeration.
    switch (step) {
    case Compose::Step::Plain: return "plain";
    case Compose::Step::Composing: return "composing";
    case Compose::Step::Composed: return "composed";
    case Compose::Step::Cancelled: return "cancelled";
    }
    return "?";
}

/** A compose state over the table of a locale, with no user Compose file in the way. */
class X11ComposeTable : public testing::Test {
protected:
    void SetUp() override
    {
        // libxkbcommon looks for a user's Compose file through these three variables before it
        // takes the locale's, so leaving one of them alone would let the sequences of whoever runs
        // the tests change the results.
        mEnvironment.set("HOME", mHome.string());
        mEnvironment.set("XDG_CONFIG_HOME", mHome.string());
        mEnvironment.unset("XCOMPOSEFILE");
        mContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        ASSERT_NE(mContext, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when the assertion in SetUp failed, and then there is no
        // context to release.
        if (mContext)
            xkb_context_unref(mContext);
    }

    // Declared before mEnvironment and so destroyed after it: the folder object outlives the
    // environment change that points to it.
    kt_test::TempFolder mHome { "kt_compose" };
    kt_test::EnvironmentChange mEnvironment;
    xkb_context* mContext = nullptr;
};

} // namespace

TEST(X11Compose, TheLocaleComesFromLcAllThenLcCtypeThenLangElseC)
{
    struct Case {
        // nullptr stands for a variable that is unset, "" for one that is set but empty.
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* locale;
    };
    const Case cases[] = {
        { "de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8" },
        { "", "fr_FR.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8" }, // set but empty counts as unset
        { nullptr, nullptr, "es_ES.UTF-8", "es_ES.UTF-8" },
        { nullptr, "", "", "C" },
        { nullptr, nullptr, nullptr, "C" },
    };
    for (const Case& c : cases) {
        kt_test::EnvironmentChange environment;
        const std::pair<const char*, const char*> values[]
            = { { "LC_ALL", c.lcAll }, { "LC_CTYPE", c.lcCtype }, { "LANG", c.lang } };
        // Each row sets or unsets all three variables, so the locale of the machine can't show
        // through where a row has nullptr.
        for (const auto& [name, value] : values) {
            if (value)
                environment.set(name, value);
            else
                environment.unset(name);
        }
        EXPECT_EQ(composeLocale(), c.locale) << c.locale;
    }
}

TEST_F(X11ComposeTable, SequencesOfTheLocaleComposeAndUnknownOnesAreCancelled)
{
    Compose compose(mContext, "en_US.UTF-8");
    ASSERT_TRUE(compose.available()) << "the X locale data (libx11-data) has an en_US.UTF-8 Compose file";
    struct Case {
        const char* what;
        std::vector<uint32_t> keysyms;
        std::string steps; // each key's step, as "composing composed"
        // Empty when the last key was plain or cancelled the sequence, so no text of an earlier
        // sequence may remain. Shift inside a sequence is reported as plain but leaves the
        // sequence open, and the letter after it still composes.
        std::string text; // of the last key
    };
    const Case cases[] = {
        { "dead circumflex, o", { XK_dead_circumflex, XK_o }, "composing composed", "\xc3\xb4" },
        { "dead acute, e", { XK_dead_acute, XK_e }, "composing composed", "\xc3\xa9" },
        { "dead grave, a", { XK_dead_grave, XK_a }, "composing composed", "\xc3\xa0" },
        { "dead circumflex, Space: the accent", { XK_dead_circumflex, XK_space }, "composing composed", "^" },
        { "dead acute, Space: the table's apostrophe", { XK_dead_acute, XK_space }, "composing composed", "'" },
        { "dead grave, Space: the accent", { XK_dead_grave, XK_space }, "composing composed", "`" },
        { "Shift in a sequence changes nothing", { XK_dead_circumflex, XK_Shift_L, XK_O },
            "composing plain composed", "\xc3\x94" },
        { "dead acute, q: no such sequence", { XK_dead_acute, XK_q }, "composing cancelled", "" },
        { "dead circumflex, Return", { XK_dead_circumflex, XK_Return }, "composing cancelled", "" },
        { "Multi_key, o, e", { XK_Multi_key, XK_o, XK_e }, "composing composing composed", "\xc5\x93" },
        { "Multi_key, a, apostrophe", { XK_Multi_key, XK_a, XK_apostrophe }, "composing composing composed",
            "\xc3\xa1" },
        { "a letter alone", { XK_a }, "plain", "" },
        { "after a cancel the next key starts afresh", { XK_dead_acute, XK_q, XK_dead_acute, XK_e },
            "composing cancelled composing composed", "\xc3\xa9" },
    };
    for (const Case& c : cases) {
        // One object serves all rows, so a row that stopped half way must not reach into the next.
        compose.reset();
        std::string steps;
        for (const uint32_t keysym : c.keysyms)
            steps += std::string(steps.empty() ? "" : " ") + stepName(compose.feed(keysym));
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_EQ(compose.text(), c.text) << c.what;
        EXPECT_FALSE(compose.composing()) << c.what;
    }

    // A sequence forgotten half way: the next letter is its own.
    EXPECT_EQ(compose.feed(XK_dead_acute), Compose::Step::Composing);
    EXPECT_TRUE(compose.composing());
    compose.reset();
    EXPECT_FALSE(compose.composing());
    // Without the reset this key would finish the sequence and give the e-acute of the table
    // above.
    EXPECT_EQ(compose.feed(XK_e), Compose::Step::Plain);
}

TEST_F(X11ComposeTable, ALocaleWithoutATableLeavesKeysPlainWithOneLogLine)
{
    // Started before the constructor because the message is written while the table is being
    // looked up.
    testing::internal::CaptureStderr();
    Compose compose(mContext, "xx_YY");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(compose.available());
    EXPECT_EQ(compose.feed(XK_dead_acute), Compose::Step::Plain);
    EXPECT_EQ(compose.feed(XK_e), Compose::Step::Plain);
    EXPECT_FALSE(compose.composing());
    // Counts everything written to stderr during construction, so a further message from the
    // library would fail this as well.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("\"xx_YY\""), std::string::npos) << log;
}
