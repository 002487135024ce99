#pragma once
// A component over a small product on the real engine whose MIDI, program and
// settings calls are recorded and whose operations can be made to throw, and a
// fixture that initialises it as a host does (named host application,
// component handler).
#include "KT_PresetAdapter.h"
#include "KT_TimerWork.h"
#include "KT_VST3_Processor.h"

#include "../../KinetoneFrame/engine/SmallProduct.h"
#include "../../KinetoneFrame/runtime/LogCapture.h"
#include "../../hosts/VST3HostObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct MidiCall {
    int type; // -1 learn, else the event type
    int channel;
    int offset;
    float first;
    float second;
};

class RecordingEngine : public SmallProduct {
public:
    explicit RecordingEngine(int32_t code)
        : SmallProduct(code)
    {
    }
    bool setMidiProgram(int program, char*) override
    {
        programs.push_back(program);
        return false;
    }
    void midiLearn(int channel, int controller, int value, uint32_t timestamp) override
    {
        midi.push_back({-1, channel, int(timestamp), float(controller), float(value)});
    }
    bool addMidiEventValues(int type, int id, uint32_t timestamp, float field1, float field2) override
    {
        midi.push_back({type, id, int(timestamp), field1, field2});
        return true;
    }
    void saveMidiSettings() override { ++(*saves); }
    bool setStateInfo(const void* bytes, int length, bool initialRestore) override
    {
        loads.push_back({std::string(static_cast<const char*>(bytes), size_t(length)), initialRestore});
        return SmallProduct::setStateInfo(bytes, length, initialRestore);
    }
    bool restoreHostState(const void* bytes, int length, bool initialRestore) override
    {
        loads.push_back({std::string(static_cast<const char*>(bytes), size_t(length)), initialRestore});
        return SmallProduct::restoreHostState(bytes, length, initialRestore);
    }
    void render() override
    {
        ++renders;
        failWhenAsked();
        SmallProduct::render();
    }

    // While a fault is set, the operations below throw it as a failed assertion throws its text (the tracked
    // allocator's "Out of Memory?" among them); while a reading fault is set, the reading of another product's
    // preset throws that as it begins.
    const char* fault = nullptr;
    const char* readingFault = nullptr;
    void failWhenAsked() const
    {
        if (fault)
            throw fault;
    }
    KT_parameter* getParamInfo(int index, bool published = false) override
    {
        failWhenAsked();
        return SmallProduct::getParamInfo(index, published);
    }
    int getNumParameters(bool published) override
    {
        failWhenAsked();
        return SmallProduct::getNumParameters(published);
    }
    int getNumModules() override
    {
        failWhenAsked();
        return SmallProduct::getNumModules();
    }
    KT_ProcessDescription* getPluginConfig() override
    {
        failWhenAsked();
        return SmallProduct::getPluginConfig();
    }
    void reset() override
    {
        failWhenAsked();
        SmallProduct::reset();
    }
    KT_PresetAdapter* findPresetAdapter(const char* productName) override
    {
        return std::string(productName) == kForeignProduct ? &mForeign : nullptr;
    }
    /** The product whose presets the engine reads with its own names ("#KT=Elsewhere"). */
    static constexpr const char* kForeignProduct = "Elsewhere";

    struct Load {
        std::string text;
        bool initial;
    };
    std::vector<Load> loads;
    std::vector<int> programs;
    std::vector<MidiCall> midi;
    int renders = 0;
    int* saves = &ownSaves;
    int ownSaves = 0;

private:
    class ForeignPresets : public KT_PresetAdapter {
    public:
        explicit ForeignPresets(const RecordingEngine& engine)
            : KT_PresetAdapter(kForeignProduct)
            , mEngine(engine)
        {
        }
        int beginModule(const char*) override { return 0; }
        const char* translateName(const char* line) override { return line; }
        void finish() override {}
        bool usesDefaults() override { return true; }
        void begin() override
        {
            if (mEngine.readingFault)
                throw mEngine.readingFault;
        }
        void setVersion(int) override {}

    private:
        const RecordingEngine& mEngine;
    };
    ForeignPresets mForeign{*this};
};

/** The state text as another product wrote it: its "#KT=" line names RecordingEngine::kForeignProduct. */
inline std::string foreignState(std::string state)
{
    const size_t product = state.find("#KT=");
    const std::string line = std::string("#KT=") + RecordingEngine::kForeignProduct;
    if (product != std::string::npos)
        state.replace(product, state.find('\n', product) - product, line);
    return state;
}

// These tests tick the engine themselves: no private thread runs the timer work beside them.
inline const bool gNoPrivateThread = (KT_TimerWork::setPrivateThreadEnabled(false), true);

class TestComponent : public KT_VST3_Processor {
public:
    TestComponent()
        : KT_VST3_Processor(uint32(kSmallProductCode))
    {
    }
    RecordingEngine* engine() const { return static_cast<RecordingEngine*>(getAudioMan()); }
    int* saves = nullptr;

protected:
    KT_AudioMan* createAudioMan(uint32 pluginCode) override
    {
        auto* engine = new RecordingEngine(int32_t(pluginCode));
        if (saves)
            engine->saves = saves;
        return engine;
    }
};

/** A component initialised under a host of the given name, with a recording component handler. */
class ComponentFixture : public ::testing::Test {
protected:
    void SetUp() override { start("Fake Host"); }
    void TearDown() override { stop(); }

    void start(const std::string& hostName)
    {
        defineSmallProduct();
        host = Steinberg::owned(new vst3_host::HostApplication(hostName));
        component = Steinberg::owned(new TestComponent);
        ASSERT_EQ(component->initialize(static_cast<Steinberg::Vst::IHostApplication*>(host.get())),
            Steinberg::kResultOk);
        handler = Steinberg::owned(new vst3_host::ComponentHandler);
        ASSERT_EQ(component->setComponentHandler(handler.get()), Steinberg::kResultOk);
        n = component->getAudioMan()->getNumParameters(true);
    }
    void stop()
    {
        if (component) {
            component->terminate();
            component->setComponentHandler(nullptr);
            component = nullptr;
        }
    }
    void restart(const std::string& hostName)
    {
        stop();
        start(hostName);
    }
    RecordingEngine* engine() const { return component->engine(); }

    TempHome home;
    Steinberg::IPtr<vst3_host::HostApplication> host;
    Steinberg::IPtr<TestComponent> component;
    Steinberg::IPtr<vst3_host::ComponentHandler> handler;
    int n = 0;
};
