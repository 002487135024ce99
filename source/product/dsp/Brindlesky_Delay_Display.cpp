// The data blocks the delay hands to the editor: note-value markers over the
// delay-time display, the level scopes of both stage lines with their axes,
// and the note-value positions the taps snap to. They are refreshed on request
// from values the render thread writes without a lock; the results are display
// values only and at most one block old.

#include "Brindlesky_Delay.h"

#include "KT_SampleDelay.h"
#include "KT_SharedValue.h"

#include <cmath>
#include <cstring>

namespace {

// Straight values from 1/32 to 1 use marker graphics 0 to 5, dotted ones 7 to 11.
constexpr Brindlesky_Delay::NoteSnap kSnapTable[Brindlesky_Delay::kNoteSnaps] = {
    { 0.03125f, 0, "1/32" }, { 0.0625f, 1, "1/16" },   { 0.046875f, 7, "1/32 dot" }, { 0.125f, 2, "1/8" },
    { 0.09375f, 8, "1/16 dot" }, { 0.25f, 3, "1/4" },  { 0.1875f, 9, "1/8 dot" },    { 0.5f, 4, "1/2" },
    { 0.375f, 10, "1/4 dot" },   { 1.0f, 5, "1" },     { 0.75f, 11, "1/2 dot" },
};

float clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace

const Brindlesky_Delay::NoteSnap* Brindlesky_Delay::noteSnaps()
{
    return kSnapTable;
}

void* Brindlesky_Delay::getParameterData(int index)
{
    switch (index) {
    case kSDisp:
        refreshSyncDisplay();
        return &syncScene;
    case kScopeDL:
        fillScopes();
        return &leftScope;
    case kScopeDR:
        fillScopes();
        return &rightScope;
    case kScopeC:
        scopeConfig.yMin = 0.0f;
        scopeConfig.yMax = 1.0f;
        scopeConfig.xMin = 0.0f;
        scopeConfig.xMax = 1.0f;
        return &scopeConfig;
    case kTapSnap:
        refreshTapSnap();
        return &tapSnap;
    default:
        return nullptr;
    }
}

void Brindlesky_Delay::refreshSyncDisplay()
{
    const float T = KT_Shared::load(delayWholeNotes);
    // Unchanged, the scene stays as the view left it, its changed flag included.
    if (T == lastDisplayedTime)
        return;
    lastDisplayedTime = T;
    syncScene.clear();
    for (const NoteSnap& snap : kSnapTable) {
        const float x = snap.fraction / T;
        if (!(x > 0.1f && x < 1.5f))
            continue;
        // Markers fade in between x = 0.1 and 0.2 and out between 1.0 and 1.05.
        const float fade = clamp01((x - 1.05f) / (1.0f - 1.05f)) * clamp01((x - 0.1f) / 0.1f);
        if (!(fade > 0.0f))
            continue;
        syncScene.add({ x * 0.9f, 0.5f, snap.graphic, fade, 0.5f });
    }
}

void Brindlesky_Delay::refreshTapSnap()
{
    const float T = KT_Shared::load(delayWholeNotes);
    TapSnapList list {};
    if (T != 0.0f) {
        for (const NoteSnap& snap : kSnapTable) {
            const float x = snap.fraction / T;
            if (!(x > 0.1f && x <= 1.0f))
                continue;
            TapSnapList::Entry& e = list.entries[list.count++];
            e.position = x;
            std::strncpy(e.label, snap.label, kTapSnapLabel);
            e.label[kTapSnapLabel] = 0;
        }
    }
    tapSnap = list;
}

void Brindlesky_Delay::fillScope(Scope& set, const Brindlesky_DisplayRing& history, int32_t colour)
{
    Plot::StaticGraph<kScopePoints>& g = set.graphs[0];
    for (int i = 0; i < kScopePoints; ++i) {
        const double v = history.read(i); // newest first
        // −60 dB and below read 0, +12 dB and above 1; silence, negative values and NaN read 0.
        const double y = (8.685889638065037 * std::log(v) - 12.0) / 72.0 + 1.0;
        g.points[i] = { static_cast<float>(i) * 0.001953125f, y > 0.0 ? static_cast<float>(y < 1.0 ? y : 1.0) : 0.0f };
    }
    // The outline closes on the base line.
    g.points[0] = { 0.0f, 0.0f };
    g.points[kScopePoints - 1] = { 1.0f, 0.0f };
    g.count = kScopePoints;
    g.colour = colour;
    g.kind = Plot::kFilledArea;
    g.shown = 1;
}

void Brindlesky_Delay::fillScopes()
{
    // Before resetVoices built them there are no stage lines: the scopes keep their construction state.
    Voice* v = voice0();
    if (!v || !mLinesBuiltAt || mLinesBuiltAt != paramStruct)
        return;
    fillScope(leftScope, v->lines()[0].displayHistory, 0);
    fillScope(rightScope, v->lines()[1].displayHistory, 1);
}
