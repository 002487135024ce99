// The MIDI settings the wrappers save when the last instance closes, and the
// short parameter names hosts show on controller pages.
#include "KT_AudioMan.h"

#include "KT_AudioObject.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_parameter.h"

#include <cstring>

void KT_AudioMan::saveMidiSettings()
{
    debugPrint("KT_AudioMan::saveMidiSettings");
}

std::string KT_AudioMan::getParamStr8(const char* moduleName, const char* parameterName)
{
    const std::string given = parameterName ? parameterName : "";
    int moduleIndex = moduleName ? findModuleIndex(moduleName) : -1;
    if (moduleIndex < 0 && moduleName)
        if (const KT_ModuleInfo* info = findModuleInfoByFullName(moduleName))
            moduleIndex = info->moduleIndex;
    if (moduleIndex < 0 || !getModule(moduleIndex)) {
        debugPrint("ERROR: KT_AudioMan::getParamStr8 -> module not found for long name %s", moduleName ? moduleName : "");
        return given;
    }
    if (const KT_parameter* p = findParameter(moduleIndex, parameterName))
        if (std::strlen(p->longName) <= 8)
            return p->longName;
    if (given.size() > 8)
        debugPrint("WARNING: KT_AudioMan::getParamStr8 -> orig param name too long %s", given.c_str());
    return given;
}
