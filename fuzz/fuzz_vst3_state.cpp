// The VST 3 component's state restore: the host's stream holds the blob, which the start search and
// the engine read.
#include "FuzzSupport.h"

#include "KT_VST3_Processor_yVrn.h"
#include "MemoryStream.h"

namespace {

KT_VST3_Processor_yVrn* component()
{
    static Steinberg::IPtr<KT_VST3_Processor_yVrn> const made = [] {
        kt_fuzz::home();
        Brindlesky_registerDefinitions();
        auto c = Steinberg::owned(new KT_VST3_Processor_yVrn);
        c->initialize(nullptr);
        return c;
    }();
    return made.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KT_VST3_Processor_yVrn* c = component();
    auto stream = Steinberg::owned(new Steinberg::MemoryStream(data, Steinberg::int64(size)));
    c->setState(stream.get());
    return 0;
}
