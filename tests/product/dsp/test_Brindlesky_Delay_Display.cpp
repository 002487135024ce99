/*
 * Asks the module for the data behind its graphical parameters and checks it against values worked
 * out by hand. Most tests write public fields such as delayWholeNotes straight into the module,
 * without running audio, and then call getParameterData, which refreshes the data during that
 * call. The storage stays in place, so a pointer fetched once is read again after later calls. The
 * last test needs no module: it fills a Scope from a ring of levels and checks the points drawn.
 */
#include "Brindlesky_Delay.h"
#include "KT_SampleDelay.h"
#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using Delay = Brindlesky_Delay;

// A dotted value has 1.5 times the fraction of its plain value and that value's graphic number
// plus 7: "1/8" is 0.125 with graphic 2, "1/8 dot" is 0.1875 with graphic 9. The order matters
// because the tests below index their results by it. The fractions are exact in binary, so they
// can be compared with EXPECT_EQ.
TEST(Brindlesky_DelayDisplay, SnapTableOrder)
{
    const Delay::NoteSnap* t = Delay::noteSnaps();
    const char* labels[] = { "1/32", "1/16", "1/32 dot", "1/8", "1/16 dot", "1/4", "1/8 dot", "1/2", "1/4 dot", "1",
                             "1/2 dot" };
    const int graphics[] = { 0, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11 };
    const float fractions[] = { 0.03125f, 0.0625f, 0.046875f, 0.125f, 0.09375f, 0.25f, 0.1875f, 0.5f, 0.375f, 1.0f,
                                0.75f };
    for (int i = 0; i < Delay::kNoteSnaps; ++i) {
        EXPECT_STREQ(t[i].label, labels[i]);
        EXPECT_EQ(t[i].graphic, graphics[i]);
        EXPECT_EQ(t[i].fraction, fractions[i]);
    }
}

TEST(Brindlesky_DelayDisplay, SyncDisplayAtAQuarterNote)
{
    ModuleHarness<Delay> h("Delay: Delay");
    Delay* d = h.module;
    auto* scene = static_cast<KT_GraphicsScene*>(d->getParameterData(Delay::kSDisp));
    EXPECT_EQ(scene->count, 0u); // nothing before the process wrote a time
    d->delayWholeNotes = 0.25f;
    scene = static_cast<KT_GraphicsScene*>(d->getParameterData(Delay::kSDisp));
    struct Marker {
        float x;
        int graphic;
        float fade;
    };
    // x is 0.9 · fraction / time: "1/16" gives 0.9 · 0.0625 / 0.25 = 0.225. The fade uses the
    // ratio before the 0.9 and fits 10 · (ratio − 0.1), at most 1: "1/32" has ratio 0.125 and fade
    // 0.25, "1/32 dot" has 0.1875 and 0.875. "1/2", at ratio 2, is left out.
    const Marker expected[] = { { 0.1125f, 0, 0.25f }, { 0.225f, 1, 1.0f }, { 0.16875f, 7, 0.875f },
                                { 0.45f, 2, 1.0f },    { 0.3375f, 8, 1.0f }, { 0.9f, 3, 1.0f },
                                { 0.675f, 9, 1.0f } };
    ASSERT_EQ(scene->count, 7u);
    EXPECT_EQ(scene->changed, 1);
    for (int i = 0; i < 7; ++i) {
        const KT_GraphicsScene::Marker& m = scene->markers[i];
        EXPECT_NEAR(m.x, expected[i].x, 1e-6f) << i;
        EXPECT_EQ(m.y, 0.5f);
        EXPECT_EQ(m.graphic, expected[i].graphic) << i;
        EXPECT_NEAR(m.opacity, expected[i].fade, 1e-5f) << i;
        EXPECT_EQ(m.scale, 0.5f);
    }
    // Unchanged time: the scene stays as the view left it.
    scene->changed = 0;
    d->getParameterData(Delay::kSDisp);
    EXPECT_EQ(scene->changed, 0);
    EXPECT_EQ(scene->count, 7u);
    // Fading out between x = 1.0 and 1.05: at T = 0.24 the "1/4" marker has x ≈ 1.0417.
    d->delayWholeNotes = 0.24f;
    d->getParameterData(Delay::kSDisp);
    EXPECT_EQ(scene->changed, 1);
    ASSERT_EQ(scene->count, 7u);
    // (1.0417 − 1.05) / −0.05 is about 0.167, so the marker is nearly gone but still counted.
    EXPECT_NEAR(scene->markers[5].opacity, (0.25f / 0.24f - 1.05f) / -0.05f, 1e-4f);
    // A time of 0 (x = ∞) and a NaN leave no markers.
    for (float t : { 0.0f, std::numeric_limits<float>::quiet_NaN() }) {
        d->delayWholeNotes = t;
        scene->changed = 0;
        d->getParameterData(Delay::kSDisp);
        EXPECT_EQ(scene->count, 0u);
        EXPECT_EQ(scene->changed, 1);
    }
}

TEST(Brindlesky_DelayDisplay, TapSnapPositions)
{
    ModuleHarness<Delay> h("Delay: Delay");
    Delay* d = h.module;
    d->delayWholeNotes = 0.25f;
    auto* list = static_cast<Delay::TapSnapList*>(d->getParameterData(Delay::kTapSnap));
    struct Entry {
        const char* label;
        float position;
    };
    // The position is the bare ratio fraction / time, without the display's 0.9. A value as long
    // as the delay itself is kept: "1/4" gives 0.25 / 0.25 = 1.
    const Entry expected[] = { { "1/32", 0.125f }, { "1/16", 0.25f },    { "1/32 dot", 0.1875f }, { "1/8", 0.5f },
                               { "1/16 dot", 0.375f }, { "1/4", 1.0f }, { "1/8 dot", 0.75f } };
    ASSERT_EQ(list->count, 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(list->entries[i].label, expected[i].label);
        EXPECT_FLOAT_EQ(list->entries[i].position, expected[i].position);
    }
    d->delayWholeNotes = 0.0f;
    d->getParameterData(Delay::kTapSnap);
    EXPECT_EQ(list->count, 0u);
    // The first entry is cleared too, so its old 0.125 does not linger behind a count of 0.
    EXPECT_EQ(list->entries[0].position, 0.0f);
    // A long delay: only the longest values are within reach.
    d->delayWholeNotes = 2.0f;
    d->getParameterData(Delay::kTapSnap);
    ASSERT_EQ(list->count, 5u);
    // At 2 whole notes "1/4" sits at 0.125 and is still listed, while "1/8 dot" at 0.094 is too
    // short.
    EXPECT_STREQ(list->entries[4].label, "1/2 dot");
}

TEST(Brindlesky_DelayDisplay, ScopeConfigAndOtherIndices)
{
    ModuleHarness<Delay> h("Delay: Delay");
    Delay* d = h.module;
    // A request rewrites the ranges, so values left in the config by anyone else do not survive
    // it.
    d->scopeConfig.yMax = 5.0f;
    d->scopeConfig.xMin = -3.0f;
    auto* config = static_cast<Delay::ScopeConfig*>(d->getParameterData(Delay::kScopeC));
    EXPECT_EQ(config->yMin, 0.0f);
    EXPECT_EQ(config->yMax, 1.0f);
    EXPECT_EQ(config->xMin, 0.0f);
    EXPECT_EQ(config->xMax, 1.0f);
    EXPECT_EQ(config->xLogarithmic, 0);
    EXPECT_EQ(config->yLogarithmic, 0);
    for (int i = Delay::kTimeB; i < Delay::kNumParameters + 2; ++i)
        EXPECT_EQ(d->getParameterData(i), nullptr) << i;
    EXPECT_EQ(d->getParameterData(-1), nullptr);
}

TEST(Brindlesky_DelayDisplay, ScopesStartHiddenAndZero)
{
    ModuleHarness<Delay> h("Delay: Delay");
    for (const Delay::Scope* s : { &h.module->leftScope, &h.module->rightScope }) {
        EXPECT_EQ(s->graphCount, 1);
        EXPECT_EQ(s->firstGraphOffset, 72);
        EXPECT_EQ(s->graphs[0].shown, 0);
        EXPECT_EQ(s->graphs[0].kind, 0);
        EXPECT_EQ(s->graphs[0].count, 512);
        EXPECT_EQ(s->graphs[0].points[100].y, 0.0f);
        EXPECT_GE(s->identifier, 0);
    }
}

TEST(Brindlesky_DelayDisplay, ScopeMapsLevelsNewestFirst)
{
    Brindlesky_DisplayRing history;
    // Oldest to newest; the scope's point i shows the value written i + 1 writes ago.
    for (int i = 0; i < 1024; ++i)
        history.write(0.0f);
    const float newestFirst[] = { 1.0f, 1.0f, 3.9810717f, 10.0f, 0.001f, 0.0001f, -0.5f, 0.1f };
    for (int i = 7; i >= 0; --i)
        history.write(newestFirst[i]);
    Delay::Scope scope;
    Delay::fillScope(scope, history, 1);
    const Plot::StaticGraph<512>& g = scope.graphs[0];
    // Levels map to (dB + 60) / 72, held between 0 and 1: 0.1 is −20 dB and gives 40/72, while
    // 10.0 is +20 dB and stops at 1. Zero and negative levels read 0. The newest level, 1.0, would
    // give 60/72, but point 0 is forced to the base line.
    const float expectedY[] = { 0.0f, 60.0f / 72.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 40.0f / 72.0f };
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(g.points[i].y, expectedY[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(g.points[i].x, i / 512.0f) << i;
    }
    EXPECT_EQ(g.points[0].x, 0.0f); // closed on the base line
    // The last point moves from 511/512 to the right edge, and its y of 0 closes the filled area
    // there.
    EXPECT_EQ(g.points[511].x, 1.0f);
    EXPECT_EQ(g.points[511].y, 0.0f);
    EXPECT_EQ(g.points[300].y, 0.0f); // silence
    EXPECT_EQ(g.shown, 1);
    EXPECT_EQ(g.colour, 1);
    EXPECT_EQ(g.kind, Plot::kFilledArea);
    EXPECT_EQ(g.count, 512);
    // NaN reads 0 too.
    history.write(std::numeric_limits<float>::quiet_NaN());
    // This write pushes the NaN to point 1. At point 0 the forced 0 would hide it.
    history.write(1.0f);
    Delay::fillScope(scope, history, 0);
    EXPECT_EQ(scope.graphs[0].points[1].y, 0.0f);
    EXPECT_EQ(scope.graphs[0].colour, 0);
}
