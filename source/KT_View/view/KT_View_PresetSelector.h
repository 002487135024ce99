#pragma once
// A preset selector: a control that shows one module's preset list. The view
// manager's "p" key jumps to the selector of the "Presets" list.

#include "KT_ViewControl.h"

class KT_View_PresetSelector : public KT_ViewControl {
public:
    using KT_ViewControl::KT_ViewControl;
    /** The module whose preset list the selector shows (never null). [main] */
    virtual const char* getModuleName() const = 0;
    /** The number of the browser's column units the selector spans. [main] */
    virtual void setColumns(int columns) { (void)columns; }
};
