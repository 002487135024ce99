#pragma once
// A test skin of the lit scene and the small navigation controls, for the
// snapshot tool, the golden image test and the benchmark: a pane rendering
// off screen (at the skin's top-left corner, so the lit pane alone is the
// picture's first 120 x 100 pixels) holding a light, a grey ground, a
// bevelled blue box and a red sphere that both cast shadows on it; beside it
// the key focus frame's own button.

#include "KT_KeyFocusVisualizer.h"
#include "KT_ViewLight.h"
#include "KT_ViewPrimitive.h"
#include "KtSkinSample.h"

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
PROPERTY control='KeyFocus' name='colours' id='4' value='ltPanelOn'
)";

/** Binds the sample's control types (before the view manager is made). [main] */
inline void registerTypes()
{
    KT_ViewLight::registerType();
    KT_ViewPrimitive::registerType();
    KT_KeyFocusVisualizer::registerType();
}

/** Reads the skin into a root view of the picture's size and shows it; answers the root view. [main] */
inline KT_ViewControl* build(KT_ViewMan& viewMan)
{
    return readSkinSample(viewMan, kWidth, kHeight, kSkin);
}

} // namespace KtLitSample
