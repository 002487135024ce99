#pragma once
// A recording VST 2 host for the wrapper's tests: it answers the version,
// product string, time and process-level queries from its fields, counts
// every opcode the effect sends, and builds effects in a temporary home with
// a steady test clock. It records under a lock, so that a test's threads
// (processing, editor, idle) may call it at once.
#include "AudioPrefEnum.h"
#include "Brindlesky_AudioMan.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_TimerWork.h"
#include "KT_VST_edit.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vst2_test {

struct FakeHost {
    VstIntPtr version = kVstVersion;
    std::string product = "FakeHost";
    bool hasTime = true;
    VstTimeInfo time {};
    VstInt32 processLevel = kVstProcessLevelRealtime;
    std::map<VstInt32, int> calls; // host opcode -> count
    std::vector<VstInt32> order;
    /** Whether the host answers the NKS can-do query "NIMKPIVendorSpecificCallbacks" with yes. */
    bool nksCallbacks = false;
    struct VendorCall {
        VstInt32 index;
        VstIntPtr value;
        const void* pointer;
        std::vector<uint8_t> bytes; // the value's count of bytes at the pointer
    };
    std::vector<VendorCall> vendorCalls;
    /** Automation and gesture calls as "begin 3", "automate 3 0.25", "end 3"; window size requests. */
    std::vector<std::string> edits;
    /** The thread of each of edits. */
    std::vector<std::thread::id> editThreads;
    std::vector<std::pair<VstInt32, VstInt32>> sizeRequests;
    /** Each audioMasterIOChanged and audioMasterUpdateDisplay with the thread that sent it. */
    struct Mark {
        VstInt32 opcode;
        std::thread::id thread;
        bool operator==(const Mark&) const = default;
    };
    std::vector<Mark> marks;

    void reset()
    {
        *this = FakeHost();
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.sampleRate = 48000.0;
    }
};

inline FakeHost gHost;
// Held for each call into the host; a test reads gHost once the threads that call it are joined.
inline std::mutex gHostMutex;

// These tests tick the engine themselves: no private thread runs the timer work beside them.
inline const bool gNoPrivateThread = (KT_TimerWork::setPrivateThreadEnabled(false), true);
inline double gClockSeconds = 1000.0;

inline double testClock() { return gClockSeconds; }

inline VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    const std::lock_guard<std::mutex> lock(gHostMutex);
    ++gHost.calls[opcode];
    gHost.order.push_back(opcode);
    switch (opcode) {
    case audioMasterVersion:
        return gHost.version;
    case audioMasterGetProductString:
        if (gHost.product.empty())
            return 0;
        std::strncpy(static_cast<char*>(ptr), gHost.product.c_str(), kVstMaxProductStrLen - 1);
        return 1;
    case audioMasterGetTime:
        return gHost.hasTime ? reinterpret_cast<VstIntPtr>(&gHost.time) : 0;
    case audioMasterGetCurrentProcessLevel:
        return gHost.processLevel;
    case audioMasterIOChanged:
    case audioMasterUpdateDisplay:
        gHost.marks.push_back({ opcode, std::this_thread::get_id() });
        return 1;
    case audioMasterCanDo:
        return gHost.nksCallbacks && ptr && std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0;
    case audioMasterAutomate: {
        char value[32];
        std::snprintf(value, sizeof value, "%.4f", double(opt));
        gHost.edits.push_back("automate " + std::to_string(index) + " " + value);
        gHost.editThreads.push_back(std::this_thread::get_id());
        return 1;
    }
    case audioMasterBeginEdit:
        gHost.edits.push_back("begin " + std::to_string(index));
        gHost.editThreads.push_back(std::this_thread::get_id());
        return 1;
    case audioMasterEndEdit:
        gHost.edits.push_back("end " + std::to_string(index));
        gHost.editThreads.push_back(std::this_thread::get_id());
        return 1;
    case audioMasterSizeWindow:
        gHost.sizeRequests.emplace_back(index, VstInt32(value));
        return 1;
    case audioMasterVendorSpecific: {
        const auto* bytes = static_cast<const uint8_t*>(ptr);
        gHost.vendorCalls.push_back({ index, value, ptr,
                                      bytes && value > 0 ? std::vector<uint8_t>(bytes, bytes + value)
                                                         : std::vector<uint8_t>() });
        return 0;
    }
    default:
        return 0;
    }
}

/** A product engine that also records what the wrapper queues for it. */
class RecordingEngine : public Brindlesky_AudioMan {
public:
    using Brindlesky_AudioMan::Brindlesky_AudioMan;
    struct Event {
        int type, channel;
        uint32_t time;
        float first, second;
    };
    std::vector<Event> events;
    std::vector<std::string> calls;
    bool acceptProgram = false;
    struct StateLoad {
        int length;
        bool initial;
    };
    std::vector<StateLoad> stateLoads;

    bool addMidiEventValues(int type, int id, uint32_t timestamp, float field1, float field2) override
    {
        events.push_back({ type, id, timestamp, field1, field2 });
        return Brindlesky_AudioMan::addMidiEventValues(type, id, timestamp, field1, field2);
    }
    void midiLearn(int channel, int controller, int value, uint32_t timestamp) override
    {
        calls.push_back("learn " + std::to_string(channel) + " " + std::to_string(controller) + " "
                        + std::to_string(value) + " @" + std::to_string(timestamp));
    }
    bool setStateInfo(const void* bytes, int length, bool initialRestore) override
    {
        stateLoads.push_back({ length, initialRestore });
        return Brindlesky_AudioMan::setStateInfo(bytes, length, initialRestore);
    }
    bool restoreHostState(const void* bytes, int length, bool initialRestore) override
    {
        stateLoads.push_back({ length, initialRestore });
        try {
            return Brindlesky_AudioMan::restoreHostState(bytes, length, initialRestore);
        } catch (...) {
            ++restoreThrows;
            throw;
        }
    }
    /** How many restores threw (the module's dispatcher catches what the effect lets through). */
    int restoreThrows = 0;
    /** The key-state parameter the next engines report (0: none) and its 16 bytes. */
    static inline int keysParameterId = 0;
    static inline uint8_t keyBits[16] {};
    /** The "NKS Auto Map" preference the engines answer: -1 the product's own, 0 off, 1 on. */
    static inline int nksAutoMap = -1;
    /** Whether the next layouts hold a page of nine parameters. */
    static inline bool crowdedLayout = false;

    using Brindlesky_AudioMan::findParameter;
    KT_parameter* findParameter(const char* moduleName, const char* parameterName) override
    {
        if (keysParameterId > 0 && std::strcmp(moduleName, "VCC") == 0 && std::strcmp(parameterName, "KeyP") == 0) {
            static KT_parameter keys("KeyP", "Key States", KT_parameter::kKindInteger, 0, 0, 1, 0);
            keys.ParamID = keysParameterId;
            return &keys;
        }
        return Brindlesky_AudioMan::findParameter(moduleName, parameterName);
    }
    int getParameterID(const char* moduleName, const char* parameterName) override
    {
        if (keysParameterId > 0 && std::strcmp(moduleName, "VCC") == 0 && std::strcmp(parameterName, "KeyP") == 0)
            return keysParameterId;
        return Brindlesky_AudioMan::getParameterID(moduleName, parameterName);
    }
    const void* getParameterValueComplex(int index) override
    {
        if (keysParameterId > 0 && index == keysParameterId)
            return keyBits;
        return Brindlesky_AudioMan::getParameterValueComplex(index);
    }
    AudioPrefEnum* getPreference(const char* name) override
    {
        if (nksAutoMap >= 0 && std::strcmp(name, NKS_AutoMap::kKey) == 0)
            return nksAutoMap ? static_cast<AudioPrefEnum*>(&NKS_AutoMap::yes()) : &NKS_AutoMap::no();
        return Brindlesky_AudioMan::getPreference(name);
    }
    void createControllerLayout(int apiCode, int maxPerPage, std::vector<KT_ControllerLayoutPage>& pages) override
    {
        Brindlesky_AudioMan::createControllerLayout(apiCode, maxPerPage, pages);
        if (!crowdedLayout || pages.empty())
            return;
        KT_ControllerLayoutPageSection all("All");
        for (int i = 0; i < 9; ++i)
            all.addParameter(KT_ControllerLayoutParameter("p", nullptr));
        pages.front().addSection(all);
    }
    // A program taken renames the preset, as a program's values do.
    bool setMidiProgram(int program, char* name) override
    {
        calls.push_back("program " + std::to_string(program));
        if (!acceptProgram)
            return false;
        const std::string programName = "Bank program " + std::to_string(program);
        setPresetName(programName.c_str());
        if (name)
            std::snprintf(name, 64, "%s", programName.c_str());
        return true;
    }
};

inline KT_AudioMan* makeRecordingEngine(int32_t code) { return new RecordingEngine(code); }

/** One effect in a temporary home, made through the entry body as a host would. */
class HostedVST2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        gHost.reset();
        gClockSeconds = 1000.0;
        KT_VST_base::setClock(testClock);
        KT_VST_base::setEngineFactory(makeRecordingEngine);
        create();
    }
    void TearDown() override
    {
        close();
        KT_VST_base::setClock(nullptr);
        KT_VST_base::setEngineFactory(nullptr);
    }
    void create()
    {
        aeffect = KT_VST_pluginMain(hostCallback);
        ASSERT_NE(aeffect, nullptr);
        effect = static_cast<KT_VST_base*>(AudioEffect::fromAeffect(aeffect));
        engine = static_cast<RecordingEngine*>(effect->getEngine());
        ASSERT_NE(engine, nullptr);
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effSetBlockSize, 0, 512);
    }
    void close()
    {
        if (aeffect)
            dispatch(effClose);
        aeffect = nullptr;
        effect = nullptr;
        engine = nullptr;
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
    }
    std::string text(VstInt32 opcode, VstInt32 index = 0)
    {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }

    TempHome home;
    AEffect* aeffect = nullptr;
    KT_VST_base* effect = nullptr;
    RecordingEngine* engine = nullptr;
};

} // namespace vst2_test
