// getState and setState: the envelope written, refusals, the round trip, the repeated load of component and
// controller, the initial-restore rule on a test clock, the preset name from the stream's attributes, and memory
// running out under each of the host's state calls to the product's own component.
#include "VST3TestComponent.h"

#include "../../hosts/OutOfMemorySweep.h"

#include "Brindlesky_AudioMan.h"
#include "IBStream.h"
#include "IMessage.h"
#include "KT_FourCC.h"
#include "KT_InstanceRecs.h"
#include "KT_MemoryRecord.h"
#include "KT_PluginDefinition.h"
#include "KT_VST3_Processor_yVrn.h"
#include "MemoryStream.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

int64_t gNow = 0;
int64_t testClock()
{
    return gNow;
}

/** An attribute list holding one "FilePathString". */
class PathAttributes : public FObject, public IAttributeList {
public:
    explicit PathAttributes(const char* path) : mPath(path) {}
    tresult setInt(AttrID, int64) override { return kNotImplemented; }
    tresult getInt(AttrID, int64&) override { return kResultFalse; }
    tresult setFloat(AttrID, double) override { return kNotImplemented; }
    tresult getFloat(AttrID, double&) override { return kResultFalse; }
    tresult setString(AttrID, const TChar*) override { return kNotImplemented; }
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override
    {
        if (std::strcmp(id, PresetAttributes::kFilePathStringType) != 0)
            return kResultFalse;
        str8ToStr16(string, mPath.c_str(), int32(sizeInBytes / 2));
        return kResultOk;
    }
    tresult setBinary(AttrID, const void*, uint32) override { return kNotImplemented; }
    tresult getBinary(AttrID, const void*&, uint32&) override { return kResultFalse; }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IAttributeList>(this, iid, obj) ? kResultOk : FObject::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(FObject)

private:
    std::string mPath;
};

/** A preset file's stream: the bytes and the attributes a host gives when loading a preset. */
class PresetStream : public MemoryStream, public IStreamAttributes {
public:
    PresetStream(const std::string& bytes, const char* path)
        : MemoryStream(bytes.data(), int64(bytes.size())), mList(owned(new PathAttributes(path)))
    {
    }
    tresult getFileName(String128) override { return kNotImplemented; }
    IAttributeList* getAttributes() override { return mList.get(); }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        return queryAs<IStreamAttributes>(this, iid, obj) ? kResultOk : MemoryStream::queryInterface(iid, obj);
    }
    VST3_REFCOUNT_METHODS(MemoryStream)

private:
    IPtr<PathAttributes> mList;
};

/** A stream that cannot seek. */
class BrokenStream : public MemoryStream {
public:
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
};

class VST3State : public ComponentFixture {
protected:
    void SetUp() override
    {
        gNow = 1000;
        KT_VST3_Processor::setClock(&testClock);
        ComponentFixture::SetUp();
        level = engine()->param("Gain", "Level");
        engine()->loads.clear(); // engage's own reload
    }
    void TearDown() override
    {
        ComponentFixture::TearDown();
        KT_VST3_Processor::setClock(nullptr);
    }
    std::string save()
    {
        IPtr<MemoryStream> stream = owned(new MemoryStream);
        EXPECT_EQ(component->getState(stream.get()), kResultOk);
        return std::string(stream->getData(), size_t(stream->getSize()));
    }
    tresult load(const std::string& bytes)
    {
        IPtr<vst3_host::ReadOnlySubStream> stream = owned(new vst3_host::ReadOnlySubStream(bytes.data(), int64(bytes.size())));
        return component->setState(stream.get());
    }
    int level = -1;
};

} // namespace

TEST_F(VST3State, GetStateWritesTheProgramLineAndTheStateText)
{
    engine()->setPresetFileName("Warm Tape.z2i");
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    char hostHeader[48] = {};
    stream->write(hostHeader, sizeof hostHeader, nullptr);
    ASSERT_EQ(component->getState(stream.get()), kResultOk);
    const std::string blob(stream->getData() + 48, size_t(stream->getSize() - 48));
    EXPECT_EQ(blob.rfind("#pgm=Warm Tape.z2i\n#KT=", 0), 0u) << blob.substr(0, 40);
    EXPECT_EQ(blob.back(), '\0');
    EXPECT_EQ(component->getState(nullptr), kInvalidArgument);

    // A name longer than the line allows is cut so that the line stays within 127 bytes.
    engine()->setPresetFileName(std::string(200, 'n'));
    const std::string longer = save();
    EXPECT_LE(longer.find('\n'), 127u);
}

// Memory running out at any allocation of a save: getState writes the engine's whole state or answers the
// failure having written nothing, never a state without the engine's text.
TEST_F(VST3State, AGetStateThatRunsOutOfMemoryWritesNothingAndFails)
{
    // A long description makes the next save larger than any before it: its buffers grow.
    int length = 0;
    const char* text = engine()->getStateInfo(length, false, nullptr);
    const std::string described
        = "/*@Meta\n\nDescription:\n'" + std::string(200000, 'd') + "'\n\n*/\n\n" + std::string(text, size_t(length));
    engine()->setStateInfo(described.c_str(), int(described.size()) + 1, false);
    int failed = 0;
    for (long n = 1;; ++n) {
        ASSERT_LT(n, 1000) << "the save never completed";
        IPtr<MemoryStream> stream = owned(new MemoryStream);
        KT_MemoryRecord::failAllocation(n);
        const tresult result = component->getState(stream.get());
        const bool reached = !KT_MemoryRecord::failurePending();
        KT_MemoryRecord::failAllocation(0);
        const std::string written(stream->getData(), size_t(stream->getSize()));
        if (result != kResultOk) {
            EXPECT_TRUE(written.empty()) << n;
            ++failed;
            continue;
        }
        EXPECT_EQ(written, save()) << "a save answered without the engine's whole state at allocation " << n;
        if (!reached)
            break;
    }
    EXPECT_GT(failed, 0) << "no allocation of the save was made to fail";
}

TEST_F(VST3State, SetStateRefusesShortStatesWithoutTouchingTheEngine)
{
    EXPECT_EQ(load(std::string("#pgm=")), kInvalidArgument);
    EXPECT_EQ(load(std::string(8, 'x')), kInvalidArgument);
    EXPECT_EQ(load(std::string()), kResultOk);
    EXPECT_TRUE(engine()->loads.empty());
    EXPECT_EQ(component->setState(nullptr), kInvalidArgument);
    IPtr<BrokenStream> broken = owned(new BrokenStream);
    LogCapture log;
    EXPECT_EQ(component->setState(broken.get()), kInternalError);
    EXPECT_NE(log.take().find("Failed to seek the plugin state stream end"), std::string::npos);
}

TEST_F(VST3State, RoundTripRestoresTheEngineFromOffsetZero)
{
    engine()->setParameterValue(level, false, 1.25f);
    const std::string saved = save();
    engine()->setParameterValue(level, false, 0.5f);
    gNow = 1001;
    ASSERT_EQ(load(saved), kResultOk);
    EXPECT_FLOAT_EQ(engine()->getParameterValue(level, false), 1.25f);
    ASSERT_EQ(engine()->loads.size(), 1u);
    EXPECT_EQ(engine()->loads[0].text, saved) << "the whole blob, program line included";
    EXPECT_FALSE(engine()->loads[0].initial);
}

TEST_F(VST3State, TheSameStateTwiceLoadsOnceUnlessTheEngineChanged)
{
    engine()->setParameterValue(level, false, 1.25f);
    const std::string saved = save();
    ASSERT_EQ(load(saved), kResultOk); // the component's restore
    ASSERT_EQ(load(saved), kResultOk); // the controller's, same bytes
    EXPECT_EQ(engine()->loads.size(), 1u);
    EXPECT_FLOAT_EQ(engine()->getParameterValue(level, false), 1.25f);
    EXPECT_EQ(save(), saved) << "the same result either way";

    // After a change the same bytes are a real restore again.
    engine()->setParameterValue(level, false, 0.25f);
    ASSERT_EQ(load(saved), kResultOk);
    EXPECT_EQ(engine()->loads.size(), 2u);
    EXPECT_FLOAT_EQ(engine()->getParameterValue(level, false), 1.25f);
}

TEST_F(VST3State, InitialRestoreInTheCreationSecondOrUnderCakewalk)
{
    const std::string saved = save();
    const struct {
        int64_t now;
        const char* host;
        bool initial;
    } cases[] = {
        {1000, "Live", true},
        {1001, "Live", false},
        {5000, "CAKEWALK", true},
        {5000, "Cakewalk by BandLab", false},
    };
    for (const auto& c : cases) {
        gNow = c.now;
        engine()->setHostName(c.host);
        engine()->setParameterValue(level, false, float(engine()->loads.size()) * 0.1f); // a real load each time
        ASSERT_EQ(load(saved), kResultOk);
        EXPECT_EQ(engine()->loads.back().initial, c.initial) << c.host << " at " << c.now;
    }
}

TEST_F(VST3State, PresetNameFromTheStreamAttributes)
{
    const std::string saved = save();
    IPtr<PresetStream> warm = owned(new PresetStream(saved, "/presets/Warm Tape.vstpreset"));
    ASSERT_EQ(component->setState(warm.get()), kResultOk);
    char name[64] = {};
    engine()->getPresetName(name, sizeof name);
    EXPECT_STREQ(name, "Warm Tape");
    IPtr<PresetStream> wav = owned(new PresetStream(saved, "C:\\takes\\Take.wav"));
    ASSERT_EQ(component->setState(wav.get()), kResultOk);
    EXPECT_EQ(engine()->getPresetFileName(), "Take.wav");
}

TEST_F(VST3State, AHostStateLoadIsOneFullRefreshOfAnOpenEditor)
{
    const std::string saved = save();
    component->editorNotices().open(true);
    gNow = 1001;
    ASSERT_EQ(load(saved), kResultOk);
    EXPECT_TRUE(component->editorNotices().take([](const KT_EditorNoticeQueue::Notice&) {}));
    component->editorNotices().open(false);
}

// A load whose reading throws what a failed assertion throws (the tracked allocator's text when memory runs out)
// is the host's failure: logged once by the engine's load, nothing thrown into the host, and not taken for loaded.
// The instance goes on: a good state loads and saves as before.
TEST_F(VST3State, ASetStateWhoseReadingThrowsAnswersTheFailureAndTheInstanceGoesOn)
{
    engine()->setParameterValue(level, false, 1.25f);
    const std::string good = save();
    const std::string foreign = foreignState(good);
    ASSERT_NE(foreign, good);
    engine()->setParameterValue(level, false, 0.5f);
    gNow = 1001;

    engine()->readingFault = "Out of Memory?";
    LogCapture log;
    tresult answer = kResultOk;
    try {
        answer = load(foreign);
    } catch (...) {
        engine()->readingFault = nullptr;
        FAIL() << "the throw left setState into the host";
    }
    engine()->readingFault = nullptr;
    EXPECT_EQ(answer, kResultFalse);
    const std::string text = log.take();
    size_t lines = 0;
    for (size_t at = text.find("Out of Memory?"); at != std::string::npos; at = text.find("Out of Memory?", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
    EXPECT_NE(text.find("ERROR: KT_AudioMan::setStateInfo - Out of Memory?"), std::string::npos) << text;

    // The failed bytes are no load to skip: given again, they reach the engine.
    const size_t loads = engine()->loads.size();
    ASSERT_EQ(load(foreign), kResultOk);
    EXPECT_EQ(engine()->loads.size(), loads + 1);
    engine()->setParameterValue(level, false, 0.5f);
    ASSERT_EQ(load(good), kResultOk);
    EXPECT_FLOAT_EQ(engine()->getParameterValue(level, false), 1.25f);
    EXPECT_EQ(save(), good);
}

// ---- running out of memory, in the product's own component

namespace {

int64_t gProductNow = 1000;
int64_t productClock()
{
    return gProductNow;
}

/** The product's component as a host has it between blocks: initialised with a component handler, set up,
    active and processing; it goes as the host stops, deactivates and terminates it. */
class HostedVST3 : public kt_test::HostedInstance {
public:
    HostedVST3()
    {
        EXPECT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
        EXPECT_EQ(component->setComponentHandler(handler.get()), kResultOk);
        ProcessSetup setup { kRealtime, kSample32, kBlock, 48000.0 };
        EXPECT_EQ(component->setupProcessing(setup), kResultOk);
        EXPECT_EQ(component->setActive(true), kResultOk);
        EXPECT_EQ(component->setProcessing(true), kResultOk);
    }
    ~HostedVST3() override
    {
        component->setProcessing(false);
        component->setActive(false);
        component->terminate();
        component->setComponentHandler(nullptr);
    }
    KT_AudioMan& engine() override { return *component->getAudioMan(); }
    bool restore(const std::string& state, bool first) override
    {
        if (!first)
            gProductNow += 2;
        IPtr<vst3_host::ReadOnlySubStream> stream
            = owned(new vst3_host::ReadOnlySubStream(state.data(), int64(state.size())));
        return answered(component->setState(stream.get())) == kResultOk;
    }
    std::optional<std::string> save() override
    {
        IPtr<MemoryStream> stream = owned(new MemoryStream);
        if (answered(component->getState(stream.get())) != kResultOk)
            return std::nullopt;
        return std::string(stream->getData(), size_t(stream->getSize()));
    }
    void process(const KT_parameter* moved, float to) override
    {
        IPtr<vst3_host::ParameterChanges> changes = owned(new vst3_host::ParameterChanges);
        if (moved && moved->max > moved->min) {
            int32 index = 0;
            IParamValueQueue* queue = changes->addParameterData(ParamID(moved->publishedIndex), index);
            queue->addPoint(0, (to - moved->min) / (moved->max - moved->min), index);
        }
        std::vector<float> channels[2] = { std::vector<float>(kBlock, 0.25f), std::vector<float>(kBlock, 0.5f) };
        std::vector<float> outputs[2] = { std::vector<float>(kBlock), std::vector<float>(kBlock) };
        float* in[2] = { channels[0].data(), channels[1].data() };
        float* out[2] = { outputs[0].data(), outputs[1].data() };
        AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = in;
        outBus.channelBuffers32 = out;
        IPtr<vst3_host::ParameterChanges> back = owned(new vst3_host::ParameterChanges);
        IPtr<vst3_host::EventList> events = owned(new vst3_host::EventList);
        ProcessData data {};
        data.numSamples = kBlock;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes.get();
        data.outputParameterChanges = back.get();
        data.inputEvents = events.get();
        EXPECT_EQ(component->process(data), kResultOk);
    }
    // A rename asks the host, at the component's next timer pass, to read the values again.
    size_t presetNotices() override
    {
        engine().notifyHost(KT_HostCode::kTimerTick, 0);
        size_t restarts = 0;
        for (const std::string& call : handler->calls)
            restarts += call.rfind("restart ", 0) == 0 && (std::stoi(call.substr(8)) & kParamValuesChanged) != 0;
        return restarts;
    }
    size_t caughtThrows() override { return internalErrors; }

private:
    // The component answers a throw it caught with an internal error (a memory stream fails no call).
    tresult answered(tresult result)
    {
        internalErrors += result == kInternalError;
        return result;
    }
    static constexpr int32 kBlock = 64;
    size_t internalErrors = 0;
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    IPtr<KT_VST3_Processor_yVrn> component = owned(new KT_VST3_Processor_yVrn);
    IPtr<vst3_host::ComponentHandler> handler = owned(new vst3_host::ComponentHandler);
};

class ProductState : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The small product of the other tests takes the definitions' first record: the product's goes back.
        static const KT_PluginDefinition product = [] {
            Brindlesky_registerDefinitions();
            return *findPluginDefinition(fourCC("yVrn"));
        }();
        setPluginDefinition(0, product);
        KT_VST3_Processor::setClock(&productClock);
    }
    void TearDown() override
    {
        KT_VST3_Processor::setClock(nullptr);
        KT_InstanceRecs::clearAll();
    }
    TempHome home;
};

} // namespace

// Each grown state through the host's setState and getState (see kt_test::sweep).
TEST_F(ProductState, EachAllocationOfAHostsStateCallMayFailAndTheComponentStaysWhole)
{
    const auto make = [] { return std::make_unique<HostedVST3>(); };
    kt_test::SweptStates states;
    {
        HostedVST3 source;
        states = kt_test::sweptStates(source);
    }
    kt_test::sweepEach(make, kt_test::restoresAndSaves("VST 3 setState", "VST 3 getState", states));
}
