#pragma once
// Sample images for knobs and sliders, drawn off-screen, written as PNG files into
// a folder and loaded back as the view manager's graphics: what the snapshot tool
// and the control goldens dress their knobs and sliders with.

#include "KT_CG_Context.h"
#include "KT_CG_Graphic.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_ViewMan.h"
#include "KtPngWriter.h"
#include "PlatformURL.h"

#include <cmath>
#include <functional>
#include <string>

struct KtControlSamples {
    KT_Graphic* knobBackground = nullptr; // a grey disc with a rim
    KT_Graphic* knobCap = nullptr;        // a cap with a notch, in eleven turned frames
    KT_Graphic* knobPointer = nullptr;    // a dark dot
    KT_Graphic* sliderHandle = nullptr;   // a 24 x 10 bar
};

namespace KtControlSamplesDetail {

inline KT_Graphic* image(KT_ViewMan& viewMan, const std::string& folder, const char* name, int w, int h,
    const std::function<void(KT_CG_Context&)>& paint)
{
    KT_CG_Context context(w, h);
    paint(context);
    const std::string path = folder + "/" + name + ".png";
    if (!writePng(path.c_str(), context))
        return nullptr;
    return new KT_CG_Graphic(&viewMan, platform::URL::fileURLWithPath(path, false), 0);
}

inline KT_Graphic* single(KT_ViewMan& viewMan, KT_Graphic* frame, const char* name)
{
    auto* graphic = new KT_MultiFrameGraphic(&viewMan, 0);
    graphic->setName(name);
    if (frame)
        graphic->add(frame);
    viewMan.addGraphic(graphic);
    return graphic;
}

} // namespace KtControlSamplesDetail

/** Draws the samples into the folder (which must exist) and adds their graphics to the view manager. */
inline KtControlSamples makeControlSamples(KT_ViewMan& viewMan, const std::string& folder)
{
    using namespace KtControlSamplesDetail;
    KtControlSamples s;
    s.knobBackground = single(viewMan, image(viewMan, folder, "sample_knob_back", 48, 48, [](KT_CG_Context& c) {
        c.setColourRGBA(0.55f, 0.57f, 0.6f, 1);
        c.fillCircle({ 24, 24 }, 22);
        c.setColourRGBA(0.2f, 0.2f, 0.25f, 1);
        c.strokeCircle({ 24, 24 }, 21.5f, 2);
    }), "SampleKnobBack");
    // Eleven frames turned in steps of 30 degrees over the 300-degree sweep.
    auto* cap = new KT_MultiFrameGraphic(&viewMan, 0);
    cap->setName("SampleKnobCap_rot300");
    for (int i = 0; i <= 10; ++i) {
        const std::string name = "sample_knob_cap_" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        const float theta = (float(i) / 10 - 0.5f) * 300 * 3.14159265f / 180;
        cap->add(image(viewMan, folder, name.c_str(), 48, 48, [theta](KT_CG_Context& c) {
            c.setColourRGBA(0.85f, 0.86f, 0.88f, 1);
            c.fillCircle({ 24, 24 }, 14);
            c.setColourRGBA(0.1f, 0.3f, 0.7f, 1);
            c.drawLine({ 24, 24 }, { 24 + 13 * std::sin(theta), 24 - 13 * std::cos(theta) }, 3);
        }));
    }
    viewMan.addGraphic(cap);
    s.knobCap = cap;
    s.knobPointer = single(viewMan, image(viewMan, folder, "sample_knob_dot", 8, 8, [](KT_CG_Context& c) {
        c.setColourRGBA(0.8f, 0.1f, 0.1f, 1);
        c.fillCircle({ 4, 4 }, 3.5f);
    }), "SampleKnobDot");
    s.sliderHandle = single(viewMan, image(viewMan, folder, "sample_slider_handle", 24, 10, [](KT_CG_Context& c) {
        c.setColourRGBA(0.25f, 0.25f, 0.3f, 1);
        c.fillRect({ 0, 0, 24, 10 });
        c.setColourRGBA(0.95f, 0.95f, 0.95f, 1);
        c.fillRect({ 2, 4, 20, 2 });
    }), "SampleSliderHandle");
    return s;
}
