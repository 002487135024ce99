/*
 * Finds the modulation slots among the interface's modules and answers queries by reading their
 * parameters at the time of the call. The constructor runs scan, which keeps one Slot per usable
 * module; the queries walk that list and copy the Slot into each Assignment. A Slot holds plain
 * pointers to the interface and the module, so both must outlive the matrix and the assignments
 * taken from it. Modules that change after a scan are noticed only by another scan.
 */
#include "KT_ModMatrix.h"

#include "KT_MenuTable.h"
#include "KT_ModuleInfo.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by Kind, so the order must follow the enum: kQuantize is 3 and picks "Qntze".
constexpr const char* kKindNames[KT_ModMatrix::kKindCount] = { "Dest", "Depth", "Curve", "Qntze", "Rect", "Slew",
    "SH" };

// A missing parameter reads as 0, the same as one set to 0; fractions are cut toward zero.
int intValue(KT_View_Interface* vi, const KT_parameter* p)
{
    return p ? static_cast<int>(vi->getParameterValue(p->ParamID, false)) : 0;
}

} // namespace

bool KT_ModMatrix::isSlotName(const char* name, size_t capacity)
{
    // The name may fill its array without a terminator, so the length is bounded by the capacity.
    const size_t length = name ? strnlen(name, capacity) : 0;
    if (length < 3 || name[0] != 'M' || name[1] != 'M')
        return false;
    for (size_t i = 2; i < length; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::string KT_ModMatrix::Slot::getName() const
{
    return module ? std::string(module->shortNames, strnlen(module->shortNames, sizeof module->shortNames)) : "";
}

KT_parameter* KT_ModMatrix::Slot::findParameter(const char* base, int destination) const
{
    if (!provider || !base || destination < 0)
        return nullptr;
    char name[40];
    // Destinations count from 0 in the code and from 1 in parameter names: "Dest" with destination
    // 0 looks up "Dest1".
    std::snprintf(name, sizeof name, "%s%d", base, destination + 1);
    return provider->findParameter(getName().c_str(), name);
}

KT_parameter* KT_ModMatrix::Slot::getParameter(int kind, int destination) const
{
    return kind >= 0 && kind < kKindCount ? findParameter(kKindNames[kind], destination) : nullptr;
}

KT_parameter* KT_ModMatrix::Slot::getSource() const
{
    return provider ? provider->findParameter(getName().c_str(), "Source") : nullptr;
}

KT_parameter* KT_ModMatrix::Slot::getVia() const
{
    return provider ? provider->findParameter(getName().c_str(), "Via") : nullptr;
}

void KT_ModMatrix::Slot::clearDestination(int destination) const
{
    if (!provider)
        return;
    KT_ViewMan* viewMan = provider->getViewMan();
    for (int kind : { kDest, kDepth, kQuantize, kCurve, kRect, kSampleHold, kSlew }) {
        KT_parameter* p = getParameter(kind, destination);
        if (!p)
            continue;
        // The undo record is added while the parameter still holds its old value. Without a view
        // manager the reset still happens, but leaves no record.
        if (viewMan)
            viewMan->addUndo(new KT_ViewControl_ParameterUndo(viewMan, "Change Parameter", p, nullptr));
        const float value = p->defaultValue;
        provider->view_setParameter(p->ParamID, &value);
    }
}

KT_ModMatrix::KT_ModMatrix(KT_View_Interface* vi)
    : mProvider(vi)
{
    scan();
}

void KT_ModMatrix::scan()
{
    mSlots.clear();
    const int modules = mProvider ? mProvider->getNumModules() : 0;
    for (int m = 0; m < modules; ++m) {
        const KT_ModuleInfo* module = mProvider->getModuleInfo(m);
        if (!module || !isSlotName(module->shortNames, sizeof module->shortNames))
            continue;
        Slot slot { mProvider, module, 0 };
        // numDestinations doubles as the index being probed, so counting stops at the first gap:
        // with Dest1, Dest2 and Dest4 present it ends at 2.
        while (slot.getParameter(kDest, slot.numDestinations))
            ++slot.numDestinations;
        if (slot.numDestinations > 0 && slot.getSource() && slot.getVia())
            mSlots.push_back(slot);
    }
}

std::vector<KT_ModMatrix::Assignment> KT_ModMatrix::findAssignmentsForSource(int sourceIndex) const
{
    std::vector<Assignment> found;
    // With no interface scan leaves the list empty, so mProvider is not dereferenced here.
    for (const Slot& slot : mSlots) {
        if (intValue(mProvider, slot.getSource()) != sourceIndex)
            continue;
        for (int d = 0; d < slot.numDestinations; ++d) {
            const int target = intValue(mProvider, slot.getParameter(kDest, d));
            // A Dest naming no parameter is left out: there is nothing to show or clear for it.
            KT_parameter* p = target > 0 ? const_cast<KT_parameter*>(mProvider->getParamInfo(target, false)) : nullptr;
            if (p)
                found.push_back({ sourceIndex, slot, d, mProvider->getModuleInfo(p->moduleIndex), p });
        }
    }
    return found;
}

std::vector<KT_ModMatrix::Assignment> KT_ModMatrix::findAssignments(int parameterId) const
{
    std::vector<Assignment> found;
    // An id that names no parameter does not end the search: matching destinations are still
    // returned, with null target and targetModule. Unlike findAssignmentsForSource, 0 is not left
    // out, so asking for parameter 0 returns the destinations whose Dest is 0.
    KT_parameter* p = mProvider ? const_cast<KT_parameter*>(mProvider->getParamInfo(parameterId, false)) : nullptr;
    for (const Slot& slot : mSlots)
        for (int d = 0; d < slot.numDestinations; ++d)
            if (intValue(mProvider, slot.getParameter(kDest, d)) == parameterId)
                found.push_back({ intValue(mProvider, slot.getSource()), slot, d,
                    p ? mProvider->getModuleInfo(p->moduleIndex) : nullptr, p });
    return found;
}

std::string KT_ModMatrix::getSourceName(int sourceIndex) const
{
    if (!mProvider)
        return {};
    KT_ProcessDescription description;
    mProvider->getProcessDescription(description);
    const KT_MenuTable* table = KT_MenuTable::find(description.main, "Modulation");
    // KT_MenuTable::find may fall back to the owner's unnamed table, whose ids belong to another
    // menu, so the name is checked again before an entry is used. An id absent from the table goes
    // on to the engine's names.
    if (table && table->getMenuName() == "Modulation")
        if (const KT_MenuTable::Entry* entry = table->findEntry(sourceIndex))
            return entry->label;
    const KT_View_Interface::NameCell* names = mProvider->getModSourceNames();
    if (!names || sourceIndex < 0 || sourceIndex >= mProvider->getModSourceCount())
        return {};
    return std::string(names[sourceIndex], strnlen(names[sourceIndex], sizeof names[sourceIndex]));
}
