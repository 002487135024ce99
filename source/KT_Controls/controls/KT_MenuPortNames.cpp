/*
 * Turns an integer parameter's value into the text of its menu entry and hands that text to labels
 * and to the display record. connect loads the names and the minimum, setValue then picks the
 * entry and whether it is active, and labelChild passes that stored state on, so the calls belong
 * in this order.
 */
#include "KT_MenuPortNames.h"

#include "KT_DisplayRecord.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Label.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstring>

std::vector<std::string> knobValueNames(KT_ViewMan* viewMan, const KT_parameter* parameter)
{
    std::vector<std::string> names;
    KT_View_Interface* vi = viewMan ? viewMan->getViewInterface() : nullptr;
    // The length is bounded by the cell size, so a name that fills its cell without a terminator
    // is still read correctly.
    for (const KT_NameCell& cell : KT_ValueToString::getValueStrings(vi, parameter, 0))
        names.emplace_back(cell.text, strnlen(cell.text, sizeof cell.text));
    return names;
}

bool publishValueDisplay(KT_ViewMan* viewMan, const KT_parameter* parameter, const char* text)
{
    KT_View_Interface* vi = viewMan ? viewMan->getViewInterface() : nullptr;
    KT_DisplayRecord* record = viewMan ? viewMan->getDisplayRecord(0) : nullptr;
    // Nothing is written to the record until all three are present, so a false return leaves its
    // contents as they were.
    if (!parameter || !vi || !record)
        return false;
    record->source = vi->getModuleInfo(parameter->moduleIndex);
    record->setName(parameter->longName);
    record->setValue(text ? text : "");
    viewMan->commitDisplayRecord(0, 1);
    return true;
}

void KT_MenuPortNames::connect(KT_ViewMan* viewMan, const KT_parameter* parameter)
{
    names = knobValueNames(viewMan, parameter);
    minimum = parameter ? parameter->min : 0;
}

const char* KT_MenuPortNames::currentName() const
{
    // Truncation drops the fraction: value 5.9 with minimum 2 gives entry 3, the fourth name.
    const double entry = std::trunc(double(value) - double(minimum));
    // Written as a negated test so that a NaN value also ends in null.
    if (!(entry >= 0 && entry < double(names.size())))
        return nullptr;
    return names[size_t(entry)].c_str();
}

void KT_MenuPortNames::setValue(float newValue, KT_ViewControl* control)
{
    value = newValue;
    const char* name = currentName();
    // A missing name counts as active, yet the label below still shows "..." for it.
    active = !name || std::strcmp(name, "none") != 0;
    if (control)
        control->setLabelText(name && active ? name : "...");
}

void KT_MenuPortNames::labelChild(KT_ViewControl* child) const
{
    auto* label = dynamic_cast<KT_View_Label*>(child);
    const char* name = currentName();
    if (label && name) {
        label->setTextLocked(true);
        label->setText(active ? name : "...");
    }
}
