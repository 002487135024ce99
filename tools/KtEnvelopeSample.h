/*
 * Paints wave and envelope editors into a caller's drawing context, with fixed data so that the
 * picture repeats. The last function is the entry: it owns the engine, the view interface and the
 * view manager for the length of one picture, has the controls built, then paints their tree.
 * While building, controls are created and coloured first, connected to parameters of the engine's
 * module, then fed values through their ports. The engine is engaged before the views exist and
 * disengaged after they are gone.
 */
#pragma once
// The wave and envelope editors for the snapshot tool and the golden image test, over the module "Wave"
// of KtWaveEngine.h. The picture: a multipoint editor in mode 0 with a morph and a fill, one in
// mode 2 with drawn values, and a segment envelope with a hexagon clip over its magnifier at step 8.

#include "KT_CG_Context.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KtWaveEngine.h"
#include "KT_View_Interface.h"
#include "KT_View_Multipoint.h"
#include "KT_View_SegmentEnvelope.h"
#include "KT_parameter.h"
#include "KtKeyboardSample.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace KtEnvelopeSample {

using KtWaveEngine::Engine;

// The controls sit at fixed places in this area: the right editor ends at 215 + 200 = 415, the
// lowest one at 186 + 60 = 246.
inline constexpr int kWidth = 420;
inline constexpr int kHeight = 250;

// The result can be null, so callers test it before connecting a port.
inline KT_parameter* param(KT_ViewMan& viewMan, const char* name)
{
    return viewMan.getViewInterface()->findParameter("Wave", name);
}

template <class C>
C* place(KT_ViewMan& viewMan, const KT_Rect& bounds, const char* name)
{
    // Callers pass a braced temporary as bounds; it ends with their statement, so this pointer is
    // good during the call only.
    auto* c = new C(&viewMan, &bounds);
    viewMan.addControl(c, nullptr);
    c->setName(name);
    c->setVisible(true, -1, false);
    c->setEditState(0);
    return c;
}

inline void bindMultipoint(KT_ViewMan& viewMan, KT_View_Multipoint* m)
{
    // The index is the port number, so the order matters: "Curve" goes to port 0, "Mode" to port
    // 3. A name that isn't found leaves its port unconnected.
    const char* names[] = { "Curve", "Tables", "Select", "Mode" };
    for (int port = 0; port < 4; ++port)
        if (KT_parameter* p = param(viewMan, names[port]))
            m->connectParameterPort(port, p);
}

inline void build(KT_ViewMan& viewMan)
{
    using KtKeyboardSample::colour;
    KT_View_Multipoint::registerType();
    KT_View_SegmentEnvelope::registerType();

    auto* curve = place<KT_View_Multipoint>(viewMan, { 5, 5, 200, 110 }, "Curves");
    auto* drawn = place<KT_View_Multipoint>(viewMan, { 215, 5, 200, 110 }, "Drawn");
    const struct {
        int slot;
        uint32_t rgba;
    } pointColours[] = { { KT_View_Multipoint::kBackground, 0x1E2228FF }, { KT_View_Multipoint::kBorder, 0x687078FF },
        { KT_View_Multipoint::kDot, 0xE8E8E8FF }, { KT_View_Multipoint::kLine, 0x40C0F0FF },
        { KT_View_Multipoint::kSelectDot, 0xF0A030FF }, { KT_View_Multipoint::kMorphCurve, 0x808890FF },
        { KT_View_Multipoint::kCurveFill, 0x40C0F040 } };
    for (KT_View_Multipoint* m : { curve, drawn }) {
        for (const auto& c : pointColours)
            m->setColour(colour(viewMan, "wave colour", c.rgba), c.slot);
        bindMultipoint(viewMan, m);
    }
    // A reference, so the writes below change the editor's curves in place; the same address then
    // goes to port 0.
    MultipointCurves& c = curve->curves();
    c = {};
    c.pointCount = 6;
    const float xs[6] = { 0, 0.15f, 0.35f, 0.5f, 0.7f, 0.85f };
    for (int w = 0; w < KT_View_Multipoint::kWaves; ++w)
        for (int p = 0; p < 6; ++p) {
            c.x[w][p] = xs[p];
            // Each wave shifts the sine by 0.4, so neighbouring waves differ; heights stay within
            // -0.8 to 0.8. Point 1 of wave 0 gets sin(1.1) * 0.8, about 0.71.
            c.y[w][p] = std::sin(float(p) * 1.1f + float(w) * 0.4f) * 0.8f;
            c.inTension[w][p] = c.outTension[w][p] = p % 2 ? 1.0f / 3 : -0.5f;
        }
    curve->setParameterValue(0, &c);
    // Halfway between 2 and 3, for the morph.
    const float position = 2.5f;
    curve->setParameterValue(KT_View_Multipoint::kSelectPort, &position);
    MultipointWaveValues& v = drawn->waveValues();
    for (int w = 0; w < KT_View_Multipoint::kWaves; ++w)
        for (int k = 0; k < KT_View_Multipoint::kValues; ++k)
            v.values[w][k] = std::sin(float(k) * 0.05f * float(1 + w)) * (k < 64 ? 0.9f : 0.5f);
    drawn->setParameterValue(1, &v);
    const float mode = 2;
    drawn->setParameterValue(KT_View_Multipoint::kModePort, &mode);

    auto* env = place<KT_View_SegmentEnvelope>(viewMan, { 5, 125, 410, 56 }, "Envelope");
    auto* magnifier = place<KT_View_SegmentEnvelope>(viewMan, { 5, 186, 410, 60 }, "Magnifier");
    const struct {
        int slot;
        uint32_t rgba;
    } envColours[] = { { KT_View_SegmentEnvelope::kBackground, 0x262A30FF },
        { KT_View_SegmentEnvelope::kSeglineLeft, 0x485058FF }, { KT_View_SegmentEnvelope::kLine, 0x60E070FF },
        { KT_View_SegmentEnvelope::kLineSelected, 0xF0A030FF }, { KT_View_SegmentEnvelope::kTool, 0x9098A0FF },
        { KT_View_SegmentEnvelope::kToolSelected, 0xF0F0F0FF } };
    for (KT_View_SegmentEnvelope* e : { env, magnifier })
        for (const auto& col : envColours)
            e->setColour(colour(viewMan, "envelope colour", col.rgba), col.slot);
    env->setHexagonClip(3);
    if (KT_parameter* p = param(viewMan, "SegEnv"))
        env->connectParameterPort(0, p);
    KT_SegmentEnvelopeData d = KT_SegmentEnvelopeData::fresh();
    const int shapes[8] = { 0, 1, 2, 0, 2, 1, 0, 0 };
    const float ratchets[8] = { 1, 1, 2, 1.25f, 1, 2.5f, 3.75f, 1 };
    for (int g = 0; g < 8; ++g) {
        // Fills every fourth step, 0 to 28; the others keep their fresh values. For g = 2, step 8
        // gets shape 2, ratchet 2, max 0.8 and min 0.05. The lowest max is 0.55, so min stays
        // below it.
        const int s = 4 * g;
        d.shape[s] = shapes[g];
        d.ratchet[s] = ratchets[g];
        d.max[s] = 0.9f - 0.05f * float(g);
        d.min[s] = g % 2 ? 0.2f : 0.05f;
    }
    // Step 10 isn't a multiple of four, so the loop left it alone; its min and max stay fresh.
    d.active[10] = 1;
    d.shape[10] = 2;
    d.curve[10] = 0.5f;
    env->setParameterValue(0, &d);
    // The two are linked both ways. The magnifier gets no parameter or data of its own here, just
    // the envelope and the step, the same one that is selected below.
    env->setMagnifier(magnifier);
    magnifier->setMagnifyStep(env, 8);
    env->setSelectedSegment(8);
}

/** Builds the sample over its own engine and paints it on white into the context. [main] */
inline void render(KT_CG_Context& context, int width, int height)
{
    Engine engine;
    engine.engage();
    {
        // This inner scope destroys the view manager, then the interface, while the engine is
        // still engaged.
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        build(viewMan);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(width), float(height) });
        viewMan.getRootControl()->paintTree(&context, { 0, 0, float(width), float(height) }, true, true, true);
    }
    engine.disengage();
}

} // namespace KtEnvelopeSample
