// Saving the current preset as an NKS file, and the extension a save writes.

#include "ModulePresetList.h"

#include "KT_NKSPresetSave.h"
#include "KT_ProcessDescription.h"
#include "KT_View_Interface.h"
#include "NKS_Chunks.h"

bool ModulePresetList::saveNKSPreset(const std::string& name, const std::string& targetPath)
{
    KT_View_Interface* vi = viewInterface();
    if (!vi)
        return false;
    // The engine keeps its instance data out of a state taken for a preset file.
    vi->setInstanceFlag(true);
    struct ClearFlag {
        KT_View_Interface* vi;
        ~ClearFlag() { vi->setInstanceFlag(false); }
    } clear { vi };
    const KT_Tags::Description* tags = database ? &database->getTagsDescription() : nullptr;
    return KT_NKSPresetSave::saveNKSPreset(*vi, moduleName.c_str(), name, targetPath, tags);
}

ControllerAssignmentChunk ModulePresetList::makeControllerAssignments()
{
    KT_View_Interface* vi = viewInterface();
    return vi ? KT_NKSPresetSave::makeControllerAssignments(*vi) : ControllerAssignmentChunk();
}

std::string ModulePresetList::getSaveExtension(int format) const
{
    KT_View_Interface* vi = viewInterface();
    switch (format) {
    case 45:
        return ".repatch";
    case 3: {
        KT_ProcessDescription description {};
        if (vi)
            vi->getProcessDescription(description);
        return KT_NKSPresetSave::extensionFor(description.isSynth);
    }
    case 0:
        return vi ? vi->getPatchExtension() : std::string();
    default:
        return ".z2i";
    }
}
