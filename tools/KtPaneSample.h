#pragma once
// A test skin of panes for the snapshot tool and the golden image test, read
// through the setup reader: the same two-layer pane once on each layer (a
// rounded card of its own per layer, recoloured by the pane), a tab pane lit
// with its rounded highlight, a pane rendering off screen whose surface
// multiplies the children after it onto the ones before, and a "RoundedPane"
// in the default colours. Both draw the same tree, so the golden guards what
// the tool shows.

#include "KtSkinSample.h"

namespace KtPaneSample {

constexpr int kWidth = 410;
constexpr int kHeight = 100;

inline const char* const kSkin = R"(
COLOUR name='defaultBackground' rgba='d0d8e8ff'
COLOUR name='defaultBorder' rgba='203050ff'
COLOUR name='pnCream' rgba='f0e8d0ff'
COLOUR name='pnInk' rgba='404040ff'
COLOUR name='pnSea' rgba='a8d0e0ff'
COLOUR name='pnLight' rgba='e06020ff'
COLOUR name='pnBlue' rgba='3060c0ff'
COLOUR name='pnRed' rgba='d04040ff'
COLOUR name='pnYellow' rgba='f0d040ff'
COLOUR name='pnGreen' rgba='40a060ff'
GRAPHIC name='pnCard' path='0' type='rounded rect'
GR_PROPERTY graphic='pnCard' name='colour' id='0' value='pnGreen'
GR_PROPERTY graphic='pnCard' name='radius' id='0' value='0.2'
GRAPHIC name='pnWave' path='0' type='rounded rect'
GR_PROPERTY graphic='pnWave' name='colour' id='0' value='pnGreen'
GR_PROPERTY graphic='pnWave' name='radius' id='0' value='0.6'
GRAPHIC name='pnDisc' path='0' type='rounded rect'
GR_PROPERTY graphic='pnDisc' name='colour' id='0' value='pnRed'
GR_PROPERTY graphic='pnDisc' name='radius' id='0' value='1'

CONTROL type='Pane' name='PagesFront' bounds='10 10 70 80' parent='root'
PROPERTY control='PagesFront' name='colours' id='0' value='pnCream'
PROPERTY control='PagesFront' name='colours' id='1' value='pnInk'
PROPERTY control='PagesFront' name='graphics' id='0' value='pnCard'
PROPERTY control='PagesFront' name='layer' id='0' value='Front'
PROPERTY control='PagesFront' name='layer' id='1' value='Back'
PROPERTY control='PagesFront' name='graphics' id='1' value='pnWave'
CONTROL type='Label' name='FrontDot' bounds='10 10 30 30' parent='PagesFront' layerMask='00000001'
PROPERTY control='FrontDot' name='labeltext' id='0' value=''
PROPERTY control='FrontDot' name='colours' id='0' value='pnBlue'
CONTROL type='Label' name='BackDot' bounds='30 40 30 30' parent='PagesFront' layerMask='00000002'
PROPERTY control='BackDot' name='labeltext' id='0' value=''
PROPERTY control='BackDot' name='colours' id='0' value='pnRed'

CONTROL type='Pane' name='PagesBack' bounds='90 10 70 80' parent='root'
PROPERTY control='PagesBack' name='colours' id='0' value='pnSea'
PROPERTY control='PagesBack' name='colours' id='1' value='pnInk'
PROPERTY control='PagesBack' name='graphics' id='0' value='pnCard'
PROPERTY control='PagesBack' name='layer' id='0' value='Front'
PROPERTY control='PagesBack' name='layer' id='1' value='Back'
PROPERTY control='PagesBack' name='graphics' id='1' value='pnWave'
CONTROL type='Label' name='FrontDot2' bounds='10 10 30 30' parent='PagesBack' layerMask='00000001'
PROPERTY control='FrontDot2' name='labeltext' id='0' value=''
PROPERTY control='FrontDot2' name='colours' id='0' value='pnBlue'
CONTROL type='Label' name='BackDot2' bounds='30 40 30 30' parent='PagesBack' layerMask='00000002'
PROPERTY control='BackDot2' name='labeltext' id='0' value=''
PROPERTY control='BackDot2' name='colours' id='0' value='pnRed'

CONTROL type='Pane' name='Tab' bounds='170 10 70 80' parent='root'
PROPERTY control='Tab' name='colours' id='0' value='pnCream'
PROPERTY control='Tab' name='colours' id='1' value='pnInk'
PROPERTY control='Tab' name='colours' id='2' value='pnLight'
PROPERTY control='Tab' name='layer' id='0' value='Tab'
PROPERTY control='Tab' name='Radius' id='0' value='10'

CONTROL type='Pane' name='Blend' bounds='250 10 70 80' parent='root'
PROPERTY control='Blend' name='useOffscreen' id='0' value='YES'
CONTROL type='Label' name='BlendBack' bounds='0 0 70 80' parent='Blend'
PROPERTY control='BlendBack' name='labeltext' id='0' value=''
PROPERTY control='BlendBack' name='colours' id='0' value='pnYellow'
CONTROL type='Label' name='BlendBar' bounds='0 30 70 20' parent='Blend'
PROPERTY control='BlendBar' name='labeltext' id='0' value=''
PROPERTY control='BlendBar' name='colours' id='0' value='pnBlue'
CONTROL type='Surface' name='Multiply' bounds='0 0 10 10' parent='Blend'
PROPERTY control='Multiply' name='compositing' id='0' value='offscreen buffer'
PROPERTY control='Multiply' name='BlendMode' id='0' value='multiply'
CONTROL type='Label' name='BlendDisc' bounds='10 15 50 50' parent='Blend'
PROPERTY control='BlendDisc' name='labeltext' id='0' value=''
PROPERTY control='BlendDisc' name='graphics' id='0' value='pnDisc'

CONTROL type='RoundedPane' name='Round' bounds='330 10 70 80' parent='root'
)";

/** Reads the skin into a root view of the picture's size (out of edit mode), shows it, turns the second
    pages pane to its back layer and lights the tab; answers the root view. [main] */
inline KT_ViewControl* build(KT_ViewMan& viewMan)
{
    KT_ViewControl* root = readSkinSample(viewMan, kWidth, kHeight, kSkin);
    if (auto* back = dynamic_cast<KT_View_Pane*>(KT_GuiObject::findByName(root, "PagesBack")))
        back->selectLayer(1);
    if (auto* tab = dynamic_cast<KT_View_Pane*>(KT_GuiObject::findByName(root, "Tab")))
        tab->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 1, const_cast<char*>("Tab"));
    return root;
}

} // namespace KtPaneSample
