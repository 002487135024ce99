#pragma once
// The view fixture with a visible pane at the top of the tree, the parent the rack tests place their racks in.

#include "KT_View_Pane.h"

#include "ViewFixture.h"

class RackFixture : public ViewFixture {
protected:
    /** A visible pane out of edit mode at the top of the tree. */
    KT_View_Pane* rootPane(const KT_Rect& bounds)
    {
        auto* pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        pane->setVisible(true, -1, false);
        pane->setEditState(0);
        return pane;
    }
};
