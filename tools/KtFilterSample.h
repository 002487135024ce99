#pragma once
// A test skin of the image filters for the snapshot tool and the golden image
// test: four panes that render off screen, each holding shapes and one filter
// (standard, bump, shadow, Perlin noise), read through the setup reader. Both
// draw the same tree, so the golden guards what the tool shows.
//
// The noise pattern comes from the C library's `random` as it stands when the
// first noise is drawn in the process: a picture is only repeatable when
// nothing else in the process drew from `random` before it.

#include "KT_ViewGraphicFilters.h"
#include "KtSkinSample.h"

namespace KtFilterSample {

constexpr int kWidth = 400;
constexpr int kHeight = 110;

inline const char* const kSkin = R"(
COLOUR name='fltBlue' rgba='3060c0ff'
COLOUR name='fltOrange' rgba='ff8020ff'
COLOUR name='fltGreen' rgba='40a060ff'
COLOUR name='fltGrey' rgba='c8c8c8ff'
COLOUR name='fltOverlay' rgba='ffe0a070'
COLOUR name='fltRamp' rgba='102050ff'
COL_ELEMENT name='fltRampMid' parent='fltRamp' rgba='30a0e0ff' location='0.6'
COL_ELEMENT name='fltRampEnd' parent='fltRamp' rgba='ffffffff' location='1'
GRAPHIC name='fltDisc' path='0' type='rounded rect'
GR_PROPERTY graphic='fltDisc' name='colour' id='0' value='fltOrange'
GR_PROPERTY graphic='fltDisc' name='radius' id='0' value='1'
GRAPHIC name='fltCard' path='0' type='rounded rect'
GR_PROPERTY graphic='fltCard' name='colour' id='0' value='fltGreen'
GR_PROPERTY graphic='fltCard' name='radius' id='0' value='0.3'
GRAPHIC name='fltPlate' path='0' type='rounded rect'
GR_PROPERTY graphic='fltPlate' name='colour' id='0' value='fltGrey'
GR_PROPERTY graphic='fltPlate' name='radius' id='0' value='0.2'

CONTROL type='Pane' name='StandardPane' bounds='10 10 90 90' parent='root'
PROPERTY control='StandardPane' name='useOffscreen' id='0' value='YES'
CONTROL type='Label' name='StandardBack' bounds='0 0 90 90' parent='StandardPane'
PROPERTY control='StandardBack' name='labeltext' id='0' value=''
PROPERTY control='StandardBack' name='colours' id='0' value='fltBlue'
CONTROL type='Label' name='StandardDisc' bounds='20 20 50 50' parent='StandardPane'
PROPERTY control='StandardDisc' name='labeltext' id='0' value=''
PROPERTY control='StandardDisc' name='graphics' id='0' value='fltDisc'
CONTROL type='StandardFilter' name='Standard' bounds='0 0 20 10' parent='StandardPane'
PROPERTY control='Standard' name='hue' id='0' value='0.3'
PROPERTY control='Standard' name='saturation' id='0' value='-0.2'
PROPERTY control='Standard' name='gauss' id='0' value='2'
PROPERTY control='Standard' name='noise' id='0' value='0.3'
PROPERTY control='Standard' name='Colour BlendMode' id='0' value='multiply'
PROPERTY control='Standard' name='colours' id='0' value='fltOverlay'
PROPERTY control='Standard' name='alpha' id='0' value='0.9'

CONTROL type='Pane' name='BumpPane' bounds='105 10 90 90' parent='root'
PROPERTY control='BumpPane' name='useOffscreen' id='0' value='YES'
CONTROL type='Label' name='BumpCard' bounds='5 5 80 80' parent='BumpPane'
PROPERTY control='BumpCard' name='labeltext' id='0' value=''
PROPERTY control='BumpCard' name='graphics' id='0' value='fltCard'
CONTROL type='Label' name='BumpDisc' bounds='25 25 40 40' parent='BumpPane'
PROPERTY control='BumpDisc' name='labeltext' id='0' value=''
PROPERTY control='BumpDisc' name='graphics' id='0' value='fltDisc'
CONTROL type='BumpFilter' name='Bump' bounds='0 0 20 10' parent='BumpPane'
PROPERTY control='Bump' name='highLight' id='0' value='1.5'
PROPERTY control='Bump' name='shade' id='0' value='1'

CONTROL type='Pane' name='ShadowPane' bounds='200 10 90 90' parent='root'
PROPERTY control='ShadowPane' name='useOffscreen' id='0' value='YES'
CONTROL type='Label' name='ShadowPlate' bounds='15 15 55 55' parent='ShadowPane'
PROPERTY control='ShadowPlate' name='labeltext' id='0' value=''
PROPERTY control='ShadowPlate' name='graphics' id='0' value='fltPlate'
CONTROL type='Shadow' name='Shadow' bounds='0 0 20 10' parent='ShadowPane'
PROPERTY control='Shadow' name='highLight' id='0' value='1'
PROPERTY control='Shadow' name='shade' id='0' value='1'
PROPERTY control='Shadow' name='depth' id='0' value='0.6'
PROPERTY control='Shadow' name='softness' id='0' value='0.5'
PROPERTY control='Shadow' name='distance' id='0' value='6'
PROPERTY control='Shadow' name='blur' id='0' value='0.6'
PROPERTY control='Shadow' name='alpha' id='0' value='0.9'

CONTROL type='Pane' name='NoisePane' bounds='295 10 90 90' parent='root'
PROPERTY control='NoisePane' name='useOffscreen' id='0' value='YES'
CONTROL type='Label' name='NoiseDisc' bounds='5 5 80 80' parent='NoisePane'
PROPERTY control='NoiseDisc' name='labeltext' id='0' value=''
PROPERTY control='NoiseDisc' name='graphics' id='0' value='fltDisc'
CONTROL type='PNoise' name='Noise' bounds='0 0 20 10' parent='NoisePane'
PROPERTY control='Noise' name='zoomX' id='0' value='4'
PROPERTY control='Noise' name='zoomY' id='0' value='4'
PROPERTY control='Noise' name='Octaves' id='0' value='5'
PROPERTY control='Noise' name='colours' id='0' value='fltRamp'
)";

/** Binds the four filter types to their registry rows; before the editor is made. [main] */
inline void registerTypes()
{
    KT_View_StandardFilter::registerType();
    KT_View_BumpFilter::registerType();
    KT_View_Shadow::registerType();
    KT_View_PNoise::registerType();
}

/** Reads the skin into a root view of the picture's size (out of edit mode) and shows it; answers the root
    view. [main] */
inline KT_ViewControl* build(KT_ViewMan& viewMan)
{
    return readSkinSample(viewMan, kWidth, kHeight, kSkin);
}

} // namespace KtFilterSample
