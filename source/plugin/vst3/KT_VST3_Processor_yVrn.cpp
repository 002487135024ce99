#include "KT_VST3_Processor_yVrn.h"

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_EditorControls.h"
#include "CPluginFactory.h"
#include "KT_FourCC.h"
#include "KT_Log.h"
#include "KT_PluginDefinition.h"

#include <cstdio>
#include <new>

using namespace Steinberg;

namespace {

constexpr uint32 kPluginCode = uint32(fourCC("yVrn"));

} // namespace

KT_VST3_Processor_yVrn::KT_VST3_Processor_yVrn()
    : KT_VST3_Processor(kPluginCode)
{
}

KT_VST3_Processor_yVrn::~KT_VST3_Processor_yVrn() = default;

KT_AudioMan* KT_VST3_Processor_yVrn::createAudioMan(uint32 pluginCode)
{
    return new Brindlesky_AudioMan(int32_t(pluginCode));
}

FUnknown* KT_VST3_Processor_yVrn::createProcessorInstance(void*)
{
    // A constructor that throws must not reach the host: the factory answers the creation with a failure.
    try {
        auto* component = new KT_VST3_Processor_yVrn;
        return static_cast<Vst::IAudioProcessor*>(component);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "KT_VST3_Processor_yVrn could not be created: %s", e.what());
    } catch (...) {
        debugPrint(KT_LogLevel::error, "KT_VST3_Processor_yVrn could not be created");
    }
    return nullptr;
}

bool Brindlesky_registerVST3Classes(CPluginFactory& factory)
{
    Brindlesky_registerDefinitions();
    Brindlesky_registerEditorControls();
    static const PClassInfo2 info = [] {
        TUID cid;
        KT_VST3_Processor::makeClassUID(kPluginCode).toTUID(cid);
        // The version text of the product's definition, as the other formats report it.
        const KT_PluginDefinition* definition = findPluginDefinition(int32_t(kPluginCode));
        return PClassInfo2(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Brindlesky", kSimpleModeSupported,
            "Fx|y-zo", "", definition ? definition->version.text.c_str() : "", "VST 3.7.8");
    }();
    return factory.registerClass(&info, &KT_VST3_Processor_yVrn::createProcessorInstance);
}
