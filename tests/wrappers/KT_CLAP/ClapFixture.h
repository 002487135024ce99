#pragma once
// The CLAP wrapper in process: the entry initialised in a temporary home, the
// fake host, and an engine that records what reaches it from the host's
// events while passing everything on.
#include "ClapHost.h"
#include "TestHome.h"

#include "Brindlesky_AudioMan.h"
#include "KT_CLAP_Entry.h"
#include "KT_CLAP_Plugin.h"
#include "KT_InstanceRecs.h"
#include "KT_MidiEvent.h"
#include "KT_ProcessInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace clap_test {

class RecordingEngine : public Brindlesky_AudioMan {
public:
    struct Call {
        int type;
        int id;
        uint32_t timestamp;
        float field1;
        float field2;
    };
    explicit RecordingEngine(int32_t code)
        : Brindlesky_AudioMan(code)
    {
        sLast = this;
    }
    ~RecordingEngine() override
    {
        if (sLast == this)
            sLast = nullptr;
    }
    bool addMidiEventValues(int type, int id, uint32_t timestamp, float field1, float field2) override
    {
        values.push_back({ type, id, timestamp, field1, field2 });
        return Brindlesky_AudioMan::addMidiEventValues(type, id, timestamp, field1, field2);
    }
    bool addMidiEvent(const KT_MidiEvent* event, const uint32_t* timestamp) override
    {
        if (event)
            events.push_back(*event);
        return Brindlesky_AudioMan::addMidiEvent(event, timestamp);
    }
    void midiLearn(int channel, int controller, int value, uint32_t timestamp) override
    {
        learns.push_back({ 3, channel, timestamp, float(controller), float(value) });
    }
    bool setMidiProgram(int program, char* name) override
    {
        programs.push_back(program);
        return Brindlesky_AudioMan::setMidiProgram(program, name);
    }
    int addRawMidi(const uint8_t* bytes, uint32_t timestamp) override
    {
        raw.push_back({ bytes[0], bytes[1], timestamp, float(bytes[2]), 0.0f });
        return Brindlesky_AudioMan::addRawMidi(bytes, timestamp);
    }
    void setParameterModulation(int index, int noteId, int channel, int key, int offset, float amount) override
    {
        modulations.push_back({ index, channel, uint32_t(key), amount, float(noteId + offset) });
    }

    /** Runs onNextSet (once, then forgets it) as the next value reaches the engine, before it does: a test
        stops the setting thread there (a settle between its claim and its end) and does something meanwhile. */
    void setParameterValue(int index, bool published, float value) override
    {
        if (onNextSet) {
            const std::function<void()> hook = std::move(onNextSet);
            onNextSet = nullptr;
            hook();
        }
        Brindlesky_AudioMan::setParameterValue(index, published, value);
    }
    std::function<void()> onNextSet;

    bool setStateInfo(const void* bytes, int length, bool initialRestore) override
    {
        restores.push_back(initialRestore);
        return Brindlesky_AudioMan::setStateInfo(bytes, length, initialRestore);
    }
    bool restoreHostState(const void* bytes, int length, bool initialRestore) override
    {
        restores.push_back(initialRestore);
        return Brindlesky_AudioMan::restoreHostState(bytes, length, initialRestore);
    }

    std::vector<Call> values, learns, raw, modulations;
    std::vector<bool> restores;
    std::vector<KT_MidiEvent> events;
    std::vector<int> programs;

    static RecordingEngine* last() { return sLast; }

private:
    static inline RecordingEngine* sLast = nullptr;
};

/** A clock the tests move by hand. */
struct TestClock {
    static inline double seconds = 1000.0;
    static double now() { return seconds; }
};

class ClapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KT_CLAP_Plugin::setClock(&TestClock::now);
        KT_CLAP_Plugin::setEngineFactory([](int32_t code) -> KT_AudioMan* { return new RecordingEngine(code); });
        ASSERT_TRUE(KT_CLAP::entryTable().init("/plugins/Brindlesky.clap"));
        factory = static_cast<const clap_plugin_factory_t*>(KT_CLAP::entryTable().get_factory(CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override
    {
        instances.clear();
        KT_CLAP::entryTable().deinit();
        // The product's record keeps its preferences for the process, as in a host, until the module unloads:
        // a test that changed them must not hand them to the next test's instances.
        KT_InstanceRecs::clearAll();
        KT_CLAP_Plugin::setEngineFactory(nullptr);
        KT_CLAP_Plugin::setClock(nullptr);
        EXPECT_TRUE(host.wrongThreadCalls().empty()) << host.wrongThreadCalls().front();
        for (const auto& line : host.logLines())
            EXPECT_EQ(line.second.find("outside the"), std::string::npos) << line.second;
    }

    /** A created and initialised instance of the product. */
    Instance& make(FakeHost& on)
    {
        const clap_plugin_t* plugin = factory->create_plugin(factory, on.clapHost(), "com.y-zo.Brindlesky");
        EXPECT_NE(plugin, nullptr);
        instances.push_back(std::make_unique<Instance>(on, plugin));
        EXPECT_TRUE(instances.back()->init());
        return *instances.back();
    }
    Instance& make() { return make(host); }

    static KT_CLAP_Plugin& pluginOf(const Instance& instance)
    {
        auto* frame = static_cast<clap::helpers::PluginFrame*>(instance.plugin->plugin_data);
        return *dynamic_cast<KT_CLAP_Plugin*>(frame);
    }
    static RecordingEngine& engineOf(const Instance& instance)
    {
        return *static_cast<RecordingEngine*>(pluginOf(instance).getAudioMan());
    }

    kt_test::TestHome home;
    FakeHost host;
    const clap_plugin_factory_t* factory = nullptr;
    std::vector<std::unique_ptr<Instance>> instances;
};

} // namespace clap_test
