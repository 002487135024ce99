#pragma once
// What the view manager needs of a preset selector, below the layer that
// builds the real control (KT_View_PresetSelector, kt_browser): the "p" key
// jumps to the selector of the "Presets" list, and the browser hands it its
// column count.

#include "KT_ViewControl.h"

class KT_View_PresetSelectorBase : public KT_ViewControl {
public:
    using KT_ViewControl::KT_ViewControl;
    /** The name of the preset list the selector shows (never null). [main] */
    virtual const char* getModuleName() const = 0;
    /** The number of the browser's column units the selector spans. [main] */
    virtual void setColumns(int columns) { (void)columns; }
};
