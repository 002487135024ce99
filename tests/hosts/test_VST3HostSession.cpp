// The host session itself, run against a small in-process single component
// (a gain with one parameter and an 8-byte state), so that a failure of the
// session against the real bundle points at the plug-in, not at the host.
#include "AudioEffect.h"
#include "CPluginFactory.h"
#include "VST3HostSession.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Counts every setState call on any GainComponent. It sits at file scope because the test only
// holds the factory and never sees the instance.
int sLoads = 0;

// Processor and controller are one object, so process, the state calls and the parameter calls all
// share mGain. That is why setComponentState can do nothing: setState has already stored the gain.
class GainComponent : public AudioEffect, public IEditController {
public:
    tresult initialize(FUnknown* context) override
    {
        const tresult result = AudioEffect::initialize(context);
        if (result != kResultOk)
            return result;
        addAudioInput(u"Audio Input", SpeakerArr::kStereo);
        addAudioOutput(u"Audio Output", SpeakerArr::kStereo);
        addEventInput(u"Midi In", 16);
        return kResultOk;
    }
    tresult terminate() override { return AudioEffect::terminate(); }
    tresult connect(IConnectionPoint* other) override
    {
        // Connecting the current peer a second time succeeds; any other case, null included, is
        // left to the base class.
        return other && other == getPeer() ? kResultOk : AudioEffect::connect(other);
    }

    tresult process(ProcessData& data) override
    {
        // Only a queue's last point counts and its offset is ignored: with 0.2 at sample 0 and 0.8
        // at sample 256, the whole block plays at 0.8.
        if (data.inputParameterChanges)
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i) {
                IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
                int32 offset = 0;
                ParamValue v = 0;
                if (q && q->getParameterId() == 0 && q->getPoint(q->getPointCount() - 1, offset, v) == kResultOk)
                    mGain = v;
            }
        // A call without samples or buses skips the audio but has already taken its parameter
        // changes above.
        if (data.numSamples > 0 && data.numOutputs > 0 && data.numInputs > 0)
            for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
                for (int32 s = 0; s < data.numSamples; ++s)
                    data.outputs[0].channelBuffers32[c][s] =
                        static_cast<float>(data.inputs[0].channelBuffers32[c][s] * mGain);
        return kResultOk;
    }

    tresult setState(IBStream* state) override
    {
        // Counted before any check, so a refused load counts too.
        ++sLoads;
        int32 read = 0;
        double gain = 0;
        if (!state || state->read(&gain, sizeof(gain), &read) != kResultOk)
            return kInvalidArgument;
        // The byte count decides: 8 bytes replace the gain, 0 bytes succeed and keep it, and 3
        // bytes are refused with mGain untouched, since the read went into a local.
        if (read == sizeof(gain))
            mGain = gain;
        return read == 0 || read == sizeof(gain) ? kResultOk : kInvalidArgument;
    }
    tresult getState(IBStream* state) override
    {
        return state ? state->write(&mGain, sizeof(mGain), nullptr) : kInvalidArgument;
    }
    tresult setComponentState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 1; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        // Zeroing leaves info.id at 0, the id that process, getParamNormalized and
        // setParamNormalized test for.
        info = ParameterInfo{};
        str8ToStr16(info.title, "Gain", 128);
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue, String128 string) override
    {
        string[0] = 0;
        return kResultOk;
    }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue getParamNormalized(ParamID id) override { return id == 0 ? mGain : 0.0; }
    tresult setParamNormalized(ParamID id, ParamValue v) override
    {
        if (id != 0)
            return kInvalidArgument;
        mGain = v;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        mHandler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // IEditController is answered here because AudioEffect does not implement it; every other
        // interface falls through to the base.
        if (queryAs<IEditController>(this, iid, obj))
            return kResultOk;
        return AudioEffect::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(AudioEffect)

private:
    double mGain = 1.0;
    IPtr<IComponentHandler> mHandler;
};

// The class reaches FUnknown through several bases, so a direct conversion would be ambiguous; the
// cast picks one path.
FUnknown* createGain(void*) { return static_cast<IAudioProcessor*>(new GainComponent); }

} // namespace

TEST(VST3HostSession, RunsASingleComponentThroughItsWholeLife)
{
    // Reset so that a repeated run in the same process starts from zero.
    sLoads = 0;
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(PFactoryInfo("test", "", "", PFactoryInfo::kUnicode)));
    PClassInfo info(FUID(1, 2, 3, 4).data, PClassInfo::kManyInstances, kVstAudioEffectClass, "Gain");
    ASSERT_TRUE(factory->registerClass(&info, createGain));
    vst3_host::runHostSession(factory.get(), info);
    // runHostSession's result is not returned here, so failures recorded during the session are
    // looked up in the test's own state.
    EXPECT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(sLoads, 2); // the component's chunk, then the controller's empty one
}
