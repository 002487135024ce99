#pragma once
// A test skin of the lit scene and the small navigation controls, for the
// snapshot tool, the golden image test and the benchmark: a pane rendering
// off screen (at the skin's top-left corner, so the lit pane alone is the
// picture's first 120 x 100 pixels) holding a light, a grey ground, a
// bevelled blue box and a red sphere that both cast shadows on it; beside it
// the key focus frame's own button, a radius dial (framed by the key focus
// frame, since it has the keyboard focus), a snapshot dial on its fourth
// snapshot and an order strip showing the waves of a multipoint editor.

#include "KT_KeyFocusVisualizer.h"
#include "KT_ViewLight.h"
#include "KT_ViewMan.h"
#include "KT_ViewPrimitive.h"
#include "KT_View_MultiOrder.h"
#include "KT_View_Multipoint.h"
#include "KT_View_RadiusDial.h"
#include "KT_View_SnapshotDial.h"
#include "KtSkinSample.h"

#include <cmath>

namespace KtLitSample {

constexpr int kWidth = 320;
constexpr int kHeight = 130;
constexpr int kPaneWidth = 120;
constexpr int kPaneHeight = 100;

inline const char* const kSkin = R"(
COLOUR name='ltGround' rgba='b8bcc4ff'
COLOUR name='ltBlue' rgba='3870d0ff'
COLOUR name='ltRed' rgba='d04030ff'
COLOUR name='ltWhite' rgba='ffffffff'
COLOUR name='ltWarm' rgba='fff0d8ff'
COLOUR name='ltPanel' rgba='2a3038ff'
COLOUR name='ltPanelOn' rgba='3c8ce0ff'
COLOUR name='ltEdge' rgba='8a949eff'

CONTROL type='Pane' name='Lit' bounds='0 0 120 100' parent='root'
PROPERTY control='Lit' name='useOffscreen' id='0' value='YES'
CONTROL type='ViewLight' name='Sun' bounds='0 0 20 20' parent='Lit'
PROPERTY control='Sun' name='z' id='0' value='9'
PROPERTY control='Sun' name='colours' id='0' value='ltWarm'
CONTROL type='ViewPrimitive' name='Ground' bounds='0 0 120 100' parent='Lit'
PROPERTY control='Ground' name='baseShape' id='0' value='2'
PROPERTY control='Ground' name='extrusion' id='0' value='0'
PROPERTY control='Ground' name='extent2' id='0' value='0.5'
PROPERTY control='Ground' name='ambient' id='0' value='0.3'
PROPERTY control='Ground' name='specular' id='0' value='25'
PROPERTY control='Ground' name='colours' id='0' value='ltGround'
CONTROL type='ViewPrimitive' name='Box' bounds='14 44 46 40' parent='Lit'
PROPERTY control='Box' name='baseShape' id='0' value='2'
PROPERTY control='Box' name='bevel' id='0' value='0.6'
PROPERTY control='Box' name='extrusion' id='0' value='14'
PROPERTY control='Box' name='extent2' id='0' value='0.5'
PROPERTY control='Box' name='ambient' id='0' value='0.3'
PROPERTY control='Box' name='specular' id='0' value='20'
PROPERTY control='Box' name='colours' id='0' value='ltBlue'
PROPERTY control='Box' name='colours' id='1' value='ltWhite'
CONTROL type='ViewPrimitive' name='Ball' bounds='68 22 36 36' parent='Lit'
PROPERTY control='Ball' name='baseShape' id='0' value='0'
PROPERTY control='Ball' name='extrusion' id='0' value='20'
PROPERTY control='Ball' name='ambient' id='0' value='0.3'
PROPERTY control='Ball' name='specular' id='0' value='12'
PROPERTY control='Ball' name='colours' id='0' value='ltRed'
PROPERTY control='Ball' name='colours' id='1' value='ltWhite'

CONTROL type='KeyFocusViz' name='KeyFocus' bounds='130 10 24 24' parent='root'
PROPERTY control='KeyFocus' name='colours' id='0' value='ltPanel'
PROPERTY control='KeyFocus' name='colours' id='1' value='ltPanelOn'
PROPERTY control='KeyFocus' name='colours' id='2' value='ltEdge'
PROPERTY control='KeyFocus' name='colours' id='4' value='ltRed'

GRAPHIC name='ltFace' path='0' type='rounded rect'
GR_PROPERTY graphic='ltFace' name='width' id='0' value='64'
GR_PROPERTY graphic='ltFace' name='height' id='0' value='64'
GR_PROPERTY graphic='ltFace' name='colour' id='0' value='ltGround'
GR_PROPERTY graphic='ltFace' name='radius' id='0' value='1'
GRAPHIC name='ltBall' path='0' type='rounded rect'
GR_PROPERTY graphic='ltBall' name='width' id='0' value='14'
GR_PROPERTY graphic='ltBall' name='height' id='0' value='14'
GR_PROPERTY graphic='ltBall' name='colour' id='0' value='ltBlue'
GR_PROPERTY graphic='ltBall' name='radius' id='0' value='1'
GRAPHIC name='ltMeter' path='0' type='rounded rect'
GR_PROPERTY graphic='ltMeter' name='width' id='0' value='8'
GR_PROPERTY graphic='ltMeter' name='height' id='0' value='8'
GR_PROPERTY graphic='ltMeter' name='colour' id='0' value='ltRed'
GR_PROPERTY graphic='ltMeter' name='radius' id='0' value='1'

CONTROL type='RadiusDial' name='Dial' bounds='172 14 64 64' parent='root'
PROPERTY control='Dial' name='graphics' id='0' value='ltFace'
PROPERTY control='Dial' name='graphics' id='1' value='ltBall'
PROPERTY control='Dial' name='graphics' id='2' value='ltMeter'
PARAMETER control='Dial' port='RadiusDial Angle' module='Test' parameter='Float'
PARAMETER control='Dial' port='RadiusDial Radius' module='Test' parameter='Int'

CONTROL type='SnapshotDial' name='Snap' bounds='248 14 64 64' parent='root'
PROPERTY control='Snap' name='colours' id='0' value='ltPanel'
PROPERTY control='Snap' name='colours' id='1' value='ltEdge'

CONTROL type='MultiPoint' name='Points' bounds='130 104 180 20' parent='root'
CONTROL type='MultiOrder' name='Order' bounds='130 88 184 16' parent='root'
PROPERTY control='Order' name='colours' id='0' value='ltPanel'
PROPERTY control='Order' name='colours' id='1' value='ltEdge'
PROPERTY control='Order' name='colours' id='5' value='ltRed'
PROPERTY control='Order' name='colours' id='6' value='ltWarm'
PROPERTY control='Order' name='clientmultipoint' id='1' value='Points'
)";

/** Binds the sample's control types (before the view manager is made). [main] */
inline void registerTypes()
{
    KT_ViewLight::registerType();
    KT_ViewPrimitive::registerType();
    KT_KeyFocusVisualizer::registerType();
    KT_View_RadiusDial::registerType();
    KT_View_SnapshotDial::registerType();
    KT_View_Multipoint::registerType();
    KT_View_MultiOrder::registerType();
}

/** Reads the skin into a root view of the picture's size and shows it, gives the radius dial the keyboard
    focus, turns the snapshot dial to its fourth snapshot, fills the multipoint editor's waves and lets the
    view timer run until the frame and the strip have settled; answers the root view. [main] */
inline KT_ViewControl* build(KT_ViewMan& viewMan)
{
    KT_ViewControl* root = readSkinSample(viewMan, kWidth, kHeight, kSkin);
    auto find = [&](const char* name) { return dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name)); };
    if (auto* points = dynamic_cast<KT_View_Multipoint*>(find("Points")))
        for (int w = 0; w < KT_View_Multipoint::kWaves; ++w)
            for (int p = 0; p < points->getPointCount(); ++p)
                points->curves().y[w][p] = std::sin(float(p + 1) * 1.6f * float(1 + w % 4)) * float(16 - w) / 16;
    if (auto* snap = dynamic_cast<KT_View_SnapshotDial*>(find("Snap")))
        snap->selectEditSnapshot(3);
    viewMan.setKeyControlEnabled(true);
    viewMan.setSelectedControl(find("Dial"), false);
    for (int tick = 0; tick < 40; ++tick)
        for (const char* name : { "KeyFocus", "Order" })
            if (KT_ViewControl* c = find(name))
                c->timer();
    return root;
}

/** Paints what the view manager keeps on top (the key focus frame), as the editor does after the tree. */
inline void paintOnTop(KT_ViewMan& viewMan, KT_Context& context)
{
    if (KT_ViewControl* const* onTop = viewMan.getOnTopList())
        for (int i = 0; i < KT_ViewMan::kMaxOnTop && onTop[i]; ++i)
            onTop[i]->drawOnTop(&context);
}

} // namespace KtLitSample
