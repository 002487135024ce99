/*
 * Fills the name, kind and availability of one modulation source from a module's own list or its
 * display name.
 */
#include "Brindlesky_ModuleSupport.h"

#include "KT_NameCell.h"
#include "KT_Printf.h"

#include <cstring>

void Brindlesky_fillSourceInfo(KT_AudioObject* module, int source, const char* const* names, int count,
                               int32_t kind, KT_ModSourceInfo* out)
{
    // strncpy adds no terminator when a name fills its limit; the cleared last byte supplies it.
    std::memset(out->name, 0, sizeof out->name);
    if (source >= 0 && source < count) {
        std::strncpy(out->name, names[source], sizeof out->name - 1);
        out->kind = kind;
    } else {
        KT_STD::sprintv(out->name, sizeof out->name, "%s %d", module->getDisplayName(), source);
        out->kind = KT_ModSourceInfo::kKindModule;
    }
    out->available = 1;
}
