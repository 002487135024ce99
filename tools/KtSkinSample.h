#pragma once
// The common start of kt_snapshot's skin samples and their golden tests: a
// root view of the picture's size, out of edit mode, holding what the setup
// reader makes of the sample's skin, shown.

#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_View_Pane.h"

#include <cstring>

/** Reads the skin into a new root view of width x height and shows it; answers the root view. [main] */
inline KT_ViewControl* readSkinSample(KT_ViewMan& viewMan, int width, int height, const char* skin)
{
    const KT_Rect bounds { 0, 0, float(width), float(height) };
    auto* root = new KT_RootView(&viewMan, &bounds);
    root->setEditState(0);
    viewMan.addControl(root, nullptr);
    viewMan.parseGuiScript(skin, int(std::strlen(skin)), false);
    root->setVisible(true, -1, false);
    return root;
}
