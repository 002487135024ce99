#pragma once
// The value names of an integer parameter as the knob family keeps them: one
// name per whole value from the parameter's minimum, the current entry, and
// whether it is active (an entry named "none" is no selection). A knob's "Menu"
// port shows its entry on the attached label. Main thread only.

#include <string>
#include <vector>

class KT_ViewControl;
class KT_ViewMan;
struct KT_parameter;

/** One name per whole value of the parameter, from its minimum to its maximum. [main] */
std::vector<std::string> knobValueNames(KT_ViewMan* viewMan, const KT_parameter* parameter);
/** Publishes display record 0 as the parameter's module and name with the value text; false (nothing
    published) without a parameter or a view interface. [main] */
bool publishValueDisplay(KT_ViewMan* viewMan, const KT_parameter* parameter, const char* text);

struct KT_MenuPortNames {
    std::vector<std::string> names;
    float minimum = 0;
    float value = 0;
    bool active = true;

    /** The names and the minimum of a newly bound parameter. [main] */
    void connect(KT_ViewMan* viewMan, const KT_parameter* parameter);
    /** The entry at the integer part of value - minimum; null when the list has none there. [main] */
    const char* currentName() const;
    /** Takes the value: inactive for "none"; the control's label shows the name, else "...". A value without
        a name in the list keeps the control active. [main] */
    void setValue(float newValue, KT_ViewControl* control);
    /** A label child of the control takes the current entry ("..." while inactive) as owner-driven text. */
    void labelChild(KT_ViewControl* child) const;
};
