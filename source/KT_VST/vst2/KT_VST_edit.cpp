// The product's effect class and the entry body shared by VSTPluginMain and
// its aliases.
#include "KT_VST_edit.h"

#include "KT_Log.h"
#include "KT_ModuleLock.h"

#include <exception>

KT_VST_Edit::KT_VST_Edit(audioMasterCallback audioMaster) : KT_VST_base(audioMaster) {}

KT_VST_Edit::~KT_VST_Edit() = default;

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    // The editor joins here once the VST 2 editor exists; until then the record announces none.
    return new KT_VST_Edit(audioMaster);
}

AEffect* KT_VST_pluginMain(audioMasterCallback audioMaster) noexcept
{
    if (!audioMaster)
        return nullptr;
    try {
        if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        // Construction engages the engine, whose timer the private thread may already be running.
        const KT_ModuleLock lock;
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    } catch (const std::exception& e) {
        debugPrint("VSTPluginMain: the effect could not be built: %s", e.what());
    } catch (...) {
        debugPrint("VSTPluginMain: the effect could not be built");
    }
    return nullptr;
}
