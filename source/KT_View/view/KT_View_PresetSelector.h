#pragma once
// A preset selector: a control that shows one module's preset list. The view
// manager's "p" key jumps to the selector of the "Presets" list.

#include "KT_ViewControl.h"

#include <string>

class KT_View_PresetSaver;

class KT_View_PresetSelector : public KT_ViewControl {
public:
    using KT_ViewControl::KT_ViewControl;
    /** The module whose preset list the selector shows (never null). [main] */
    virtual const char* getModuleName() const = 0;
    /** The number of the browser's column units the selector spans. [main] */
    virtual void setColumns(int columns) { (void)columns; }
    /** Lists the presets of the module's list and sends the names of presets it loads to the saver (a module
        saver's click links it this way). [main] */
    virtual void setModule(const std::string& name, KT_View_PresetSaver* saver) { (void)name; (void)saver; }
    /** The saver the selector sends loaded preset names to; null when none. [main] */
    virtual KT_View_PresetSaver* getSaver() const { return nullptr; }
};
