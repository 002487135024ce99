#pragma once
// The least form of the pane control as the control base sees it: a container
// with a number of layers, which the "Attach Pane" menu offers. The panes and
// racks build on this shape. Main thread only.

#include "KT_ViewControl.h"

class KT_View_Pane : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Pane";

    /** An empty container of the view manager with the given bounds. [main] */
    KT_View_Pane(KT_ViewMan* viewMan, const KT_Rect* bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setDefaultName(kTypeName);
        mIsContainer = true;
        mNumLayers = 1;
    }
    const char* getTypeName() const override { return kTypeName; }
    /** Sets the number of layers (at least 1). [main] */
    void setNumLayers(int count) { mNumLayers = static_cast<uint8_t>(count < 1 ? 1 : count > 255 ? 255 : count); }
};
