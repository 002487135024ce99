#pragma once
// The product's VST 3 component: the framework's single component bound to
// the plug-in code 'yVrn', whose engine is the product's Brindlesky_AudioMan,
// and the registration of its class with the module's factory.

#include "KT_VST3_Processor.h"

namespace Steinberg {
class CPluginFactory;
}

class KT_VST3_Processor_yVrn final : public KT_VST3_Processor {
public:
    KT_VST3_Processor_yVrn();
    ~KT_VST3_Processor_yVrn() override;

    /** The factory's creation function: a new component with one reference, as its audio-processor face.
        [main] Null when the component cannot be made (logged); no exception leaves it. */
    static Steinberg::FUnknown* createProcessorInstance(void* context);

protected:
    KT_AudioMan* createAudioMan(uint32 pluginCode) override;
};

/** Registers the product's definition record and its one VST 3 class ("Brindlesky", "Audio Module Class",
    "Fx|y-zo", the product's version) with the factory. [main] False when the class was already registered. */
bool Brindlesky_registerVST3Classes(Steinberg::CPluginFactory& factory);
