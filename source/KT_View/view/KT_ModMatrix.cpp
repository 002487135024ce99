#include "KT_ModMatrix.h"

#include "KT_ModuleInfo.h"
#include "KT_View_Interface.h"

#include <cctype>
#include <string>
#include <cstdio>
#include <cstring>

namespace {

bool isMatrixSlotName(const char* name, size_t capacity)
{
    const size_t length = strnlen(name, capacity);
    if (length < 3 || name[0] != 'M' || name[1] != 'M')
        return false;
    for (size_t i = 2; i < length; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

KT_ModMatrix::KT_ModMatrix(KT_View_Interface* vi)
{
    if (!vi)
        return;
    const int modules = vi->getNumModules();
    for (int m = 0; m < modules; ++m) {
        const KT_ModuleInfo* module = vi->getModuleInfo(m);
        if (!module || !isMatrixSlotName(module->shortNames, sizeof module->shortNames))
            continue;
        const std::string name(module->shortNames, strnlen(module->shortNames, sizeof module->shortNames));
        Slot slot;
        slot.module = module;
        slot.source = vi->findParameter(name.c_str(), "Source");
        slot.via = vi->findParameter(name.c_str(), "Via");
        for (int d = 1; d < 100; ++d) {
            char dest[16];
            std::snprintf(dest, sizeof dest, "Dest%d", d);
            if (!vi->findParameter(name.c_str(), dest))
                break;
            slot.numDestinations = d;
        }
        mSlots.push_back(slot);
    }
}
