/*
 * Pins which type and mode words are valid for each kind of product and each vocabulary version.
 * The tables pair a word and a kind with three expected answers, one per version index 0 to 2, and
 * the loops ask isValidNKSType or isValidNKSMode for each index. The lookups hold no state that
 * the tests must set up. Matching is exact in case and spacing, and a word of one kind is refused
 * for the other.
 */
#include "NKS_Vocabulary.h"

#include <gtest/gtest.h>

namespace {

constexpr int kInstrument = 0;
constexpr int kEffect = 1;

TEST(NKS_Vocabulary, TypesByKindAndVersion)
{
    struct Case {
        const char* category;
        const char* sub;
        int kind;
        bool valid[3]; // versions 1.0, 1.5, 2.0
    };
    // A category without a sub type is looked up as an entry of its own: "Brass" alone is refused
    // in version 1.0, although "Brass" with "Trumpet" is valid there. Spelling changes with the
    // version too, so "Piano/Keys" holds for 1.0 and "Piano / Keys" from 1.5 on.
    const Case cases[] = {
        { "Bass", "", kInstrument, { true, true, true } },
        { "Brass", "", kInstrument, { false, true, true } },
        { "Brass", "Trumpet", kInstrument, { true, true, true } },
        { "Piano/Keys", "Grand Piano", kInstrument, { true, false, false } },
        { "Piano / Keys", "Grand Piano", kInstrument, { false, true, true } },
        { "Plucked Strings", "koto", kInstrument, { true, false, false } },
        { "Plucked Strings", "Koto", kInstrument, { false, true, true } },
        { "Specialized", "Resample", kEffect, { true, true, true } },
        { "Reverb", "Plates", kEffect, { true, false, false } },
        { "Reverb", "Plate", kEffect, { false, true, true } },
        { "Utilities", "Tuner", kEffect, { true, false, false } },
        { "Surround", "", kEffect, { true, true, true } },
        { "Delay", "Tape", kEffect, { true, true, true } },
        { "Delay", "Tape", 7, { true, true, true } }, // any kind but 0 is an effect
        { "Delay", "Tape", kInstrument, { false, false, false } },
        { "Bass", "", kEffect, { false, false, false } },
        { "bass", "", kInstrument, { false, false, false } },
        { "Bass ", "", kInstrument, { false, false, false } },
        { "Bass", "Sub Bass", kInstrument, { true, false, false } },
    };
    for (const Case& c : cases) {
        for (int version = 0; version < 3; ++version)
            EXPECT_EQ(isValidNKSType(c.category, c.sub, c.kind, version), c.valid[version])
                << c.category << "/" << c.sub << " kind " << c.kind << " version " << version;
    }
}

TEST(NKS_Vocabulary, ModesByKindAndVersion)
{
    struct Case {
        const char* mode;
        int kind;
        bool valid[3];
    };
    // The change of spelling comes later for modes than for types: "Glide/Pitch Mod" still holds
    // in version 1.5 and gets its spaces in 2.0. An empty mode is refused for both kinds, whereas
    // an empty sub type can be valid.
    const Case cases[] = {
        { "Glide/Pitch Mod", kInstrument, { true, true, false } },
        { "Glide / Pitch Mod", kInstrument, { false, false, true } },
        { "Mono Aftertouch", kInstrument, { false, false, true } },
        { "Poly Aftertouch", kInstrument, { false, false, true } },
        { "Long/Evolving", kInstrument, { true, false, false } },
        { "Sequence/Loop", kInstrument, { true, false, false } },
        { "Slow Attack", kInstrument, { true, false, false } },
        { "Analog", kInstrument, { false, true, true } },
        { "Additive", kInstrument, { true, true, true } },
        { "Additive", kEffect, { false, false, false } },
        { "Mastering", kEffect, { true, true, true } },
        { "Mastering", kInstrument, { false, false, false } },
        { "", kInstrument, { false, false, false } },
        { "", kEffect, { false, false, false } },
    };
    for (const Case& c : cases) {
        for (int version = 0; version < 3; ++version)
            EXPECT_EQ(isValidNKSMode(c.mode, c.kind, version), c.valid[version])
                << c.mode << " kind " << c.kind << " version " << version;
    }
}

TEST(NKS_Vocabulary, UnknownVersionsHaveNoWords)
{
    // These values lie just outside the range 0 to 2 on either side. The lookups must answer false
    // for them; "Bass", "Additive" and "Mastering" are valid in all three known versions for their
    // own kind, so the version alone decides.
    for (int version : { -1, 3 }) {
        for (int kind : { kInstrument, kEffect }) {
            EXPECT_FALSE(isValidNKSType("Bass", "", kind, version));
            EXPECT_FALSE(isValidNKSType("Delay", "", kind, version));
            EXPECT_FALSE(isValidNKSMode("Additive", kind, version));
            EXPECT_FALSE(isValidNKSMode("Mastering", kind, version));
        }
    }
}

} // namespace
