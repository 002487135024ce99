// The NKS hosts' vendor-specific protocol over VST 2: the can-do answer,
// property queries, and the key-state, light-value and controller-assignment
// messages, each sent only while the host answers its can-do query.
#include "VST2TestHost.h"

#include "KT_ControllerLayoutPage.h"
#include "KT_MemoryRecord.h"
#include "AEffEditor.h"
#include "KT_parameter.h"
#include "NKS_Chunks.h"

#include <msgpack.hpp>

#include <functional>

using namespace vst2_test;

namespace {

// The group fills the upper 16 bits and the property the lower 16, so group 0x1234 with property
// 12 gives 0x1234000C. A property has to fit in 16 bits, or it would run into the group.
VstInt32 indexOf(int32_t group, int32_t property)
{
    return VstInt32((group << 16) | property);
}

// The tests steer the engine through static fields of RecordingEngine. These outlive a test, so
// TearDown has to put back whatever a test may have changed.
class NKSHost : public HostedVST2 {
protected:
    void SetUp() override
    {
        // Set ahead of the base set-up, because the id counts when the effect is created: the test
        // without a key parameter has to close and create again to change it.
        RecordingEngine::keysParameterId = 4242;
        HostedVST2::SetUp();
        gHost.nksCallbacks = true;
    }
    void TearDown() override
    {
        HostedVST2::TearDown();
        RecordingEngine::keysParameterId = 0;
        RecordingEngine::crowdedLayout = false;
        RecordingEngine::nksAutoMap = -1;
        std::memset(RecordingEngine::keyBits, 0, sizeof RecordingEngine::keyBits);
    }
    KT_VST_Edit& edit() { return *static_cast<KT_VST_Edit*>(effect); }
    VstIntPtr vendor(int32_t group, int32_t property, VstIntPtr value, void* ptr)
    {
        return dispatch(effVendorSpecific, indexOf(group, property), value, ptr);
    }
    // Picks the recorded calls of one message property as pairs of key and value, in the order
    // sent. The length check covers the skipped calls too, so a test may use this only while its
    // record holds nothing but two-byte messages.
    std::vector<std::pair<int, int>> keyMessages(int32_t property) const
    {
        std::vector<std::pair<int, int>> out;
        for (const FakeHost::VendorCall& call : gHost.vendorCalls) {
            EXPECT_EQ(call.value, 2);
            if (call.index == indexOf(KT_VST_Edit::kGroupMessage, property))
                out.emplace_back(call.bytes[0], call.bytes[1]);
        }
        return out;
    }
    // TearDown restores -1, which is neither of the two states set here.
    static void setAutoMap(bool on) { RecordingEngine::nksAutoMap = on ? 1 : 0; }
};

} // namespace

TEST_F(NKSHost, TheCanDoQueryIsAnsweredBeforeTheBase)
{
    char query[] = "NKSCallbacks";
    LogCapture log;
    EXPECT_EQ(dispatch(effCanDo, 0, 0, query), 1);
    EXPECT_NE(log.take().find("nks::vse::effect_can_nks_string()"), std::string::npos);
    // The effect's own canDo gives 0 for the same string, so the 1 above can only come from the
    // dispatch path ahead of it.
    EXPECT_EQ(effect->canDo(query), 0);
    char other[] = "receiveVstEvents";
    EXPECT_EQ(dispatch(effCanDo, 0, 0, other), 1);
}

TEST_F(NKSHost, PropertyQueries)
{
    uint8_t buffer[16];
    struct Case {
        int32_t group, property;
        VstIntPtr value;
        bool withPointer;
        VstIntPtr answer;
    };
    // For a set, the value carries the size in bytes of what the pointer refers to. Property 13
    // takes four bytes, so 3 with a pointer and 4 without one are both answered 0. An info query
    // for a known property is answered 1 even without a pointer, while an unknown group or
    // property gives 0.
    const Case answers[] = {
        { KT_VST_Edit::kGroupGet, 12, 0, true, 1 },  { KT_VST_Edit::kGroupGet, 12, 0, false, 0 },
        { KT_VST_Edit::kGroupGet, 28, 0, false, 0 }, { KT_VST_Edit::kGroupGet, 99, 0, true, 0 },
        { KT_VST_Edit::kGroupInfo, 13, 0, false, 1 }, { KT_VST_Edit::kGroupInfo, 99, 0, true, 0 },
        { KT_VST_Edit::kGroupSet, 13, 3, true, 0 },   { KT_VST_Edit::kGroupSet, 13, 4, false, 0 },
        { KT_VST_Edit::kGroupSet, 32, 8, false, 0 },  { KT_VST_Edit::kGroupSet, 34, 0, false, 1 },
        { 0x1234, 12, 0, true, 0 },
    };
    for (const Case& c : answers)
        EXPECT_EQ(vendor(c.group, c.property, c.value, c.withPointer ? buffer : nullptr), c.answer)
            << c.group << "/" << c.property;

    struct Info {
        int32_t property;
        int64_t size;
        uint8_t settable;
    };
    for (const Info& i : { Info { 12, 4, 0 }, Info { 13, 4, 1 }, Info { 28, 1, 0 }, Info { 32, 8, 1 } }) {
        // The fill makes a missing write visible: an untouched settable byte would read 0xee,
        // which matches neither 0 nor 1. The answer takes nine bytes, an eight-byte size and then
        // the flag.
        std::memset(buffer, 0xee, sizeof buffer);
        EXPECT_EQ(vendor(KT_VST_Edit::kGroupInfo, i.property, 0, buffer), 1);
        int64_t size = 0;
        std::memcpy(&size, buffer, 8);
        EXPECT_EQ(size, i.size) << i.property;
        EXPECT_EQ(buffer[8], i.settable) << i.property;
    }
    int64_t version = 0;
    EXPECT_EQ(vendor(KT_VST_Edit::kGroupGet, 32, 0, &version), 1);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(vendor(KT_VST_Edit::kGroupGet, 28, 0, buffer), 1);
    EXPECT_EQ(buffer[0], 1);
    // Starts at -1 so that the expected 0 proves a write.
    int32_t mode = -1;
    EXPECT_EQ(vendor(KT_VST_Edit::kGroupGet, 13, 0, &mode), 1);
    EXPECT_EQ(mode, 0);

    // The word 7 is logged as not embedded, yet the set still succeeds.
    for (const auto& [view, word] : { std::pair<const char*, int32_t> { "compact", 2 }, { "big", 1 }, { "not embedded", 7 } }) {
        int32_t value = word;
        LogCapture log;
        EXPECT_EQ(vendor(KT_VST_Edit::kGroupSet, 13, 4, &value), 1);
        EXPECT_NE(log.take().find(std::string("Set the plugin to ") + view + " view"), std::string::npos) << view;
    }
    int64_t hostVersion = 3;
    LogCapture log;
    EXPECT_EQ(vendor(KT_VST_Edit::kGroupSet, 32, 8, &hostVersion), 1);
    EXPECT_NE(log.take().find("Current nks version of the host is: 3"), std::string::npos);
}

TEST_F(NKSHost, KeyStatesAreSentBitByBitAndOnlyToHostsThatTakeThem)
{
    // Bits count from the lowest: byte 7, bit 4 is key 7 * 8 + 4 = 60. A key going down is sent as
    // 127, one going up as 0.
    RecordingEngine::keyBits[7] = 0x10; // key 60 down
    effect->audioManHostCallback(KT_HostCode::kKeyStatesChanged, 0);
    EXPECT_EQ(keyMessages(KT_VST_Edit::kPropertyKeyState), (std::vector<std::pair<int, int>> { { 60, 127 } }));

    // One change: 64 down and 60 up, reported in the order of the bytes and bits.
    gHost.vendorCalls.clear();
    // The messages come from comparing with the state last reported, so clearing the bit of key 60
    // matters as much as setting byte 8, bit 0, which is key 64.
    RecordingEngine::keyBits[7] = 0x00;
    RecordingEngine::keyBits[8] = 0x01;
    effect->audioManHostCallback(KT_HostCode::kKeyStatesChanged, 0);
    EXPECT_EQ(keyMessages(KT_VST_Edit::kPropertyKeyState),
              (std::vector<std::pair<int, int>> { { 60, 0 }, { 64, 127 } }));

    gHost.vendorCalls.clear();
    effect->audioManHostCallback(KT_HostCode::kKeyStatesChanged, 0);
    EXPECT_TRUE(gHost.vendorCalls.empty()) << "nothing changed";

    gHost.nksCallbacks = false;
    // Eight keys change here, so the silence comes from the host's can-do answer and not from an
    // unchanged state.
    RecordingEngine::keyBits[0] = 0xff;
    effect->audioManHostCallback(KT_HostCode::kKeyStatesChanged, 0);
    EXPECT_TRUE(gHost.vendorCalls.empty());
}

TEST_F(NKSHost, NoKeyStatesWithoutTheKeyParameter)
{
    close();
    RecordingEngine::keysParameterId = 0;
    create();
    // The same bit yields a message for key 60 in the test above; here only the parameter id
    // differs.
    RecordingEngine::keyBits[7] = 0x10;
    effect->audioManHostCallback(KT_HostCode::kKeyStatesChanged, 0);
    EXPECT_TRUE(gHost.vendorCalls.empty());
}

TEST_F(NKSHost, LightValueForAllKeys)
{
    // The expected lights fit value * 15 / 100 with the fraction dropped: 50 gives 7.5 and is sent
    // as 7.
    for (const auto& [value, light] : { std::pair<int, int> { 100, 15 }, { 50, 7 }, { 0, 0 } }) {
        gHost.vendorCalls.clear();
        effect->audioManHostCallback(KT_HostCode::kNksLightValue, value);
        const auto messages = keyMessages(KT_VST_Edit::kPropertyLightValue);
        // Fatal on a mismatch, because the loop below indexes 128 entries.
        ASSERT_EQ(messages.size(), 128u) << value;
        for (int key = 0; key < 128; ++key)
            EXPECT_EQ(messages[size_t(key)], std::make_pair(key, light));
    }
    gHost.nksCallbacks = false;
    gHost.vendorCalls.clear();
    effect->audioManHostCallback(KT_HostCode::kNksLightValue, 100);
    EXPECT_TRUE(gHost.vendorCalls.empty());
}

TEST_F(NKSHost, ControllerAssignmentsGoOutAtTheNextTickWhenAutoMapIsOn)
{
    effect->setEditor(new AEffEditor(effect));
    setAutoMap(true);
    // The code only notes the change; packing and sending wait for the timer tick, so both calls
    // are needed, in this order.
    effect->audioManHostCallback(KT_HostCode::kNksAssignmentsChanged, 0);
    EXPECT_TRUE(gHost.vendorCalls.empty()) << "nothing is packed where the code was raised";
    effect->audioManHostCallback(KT_HostCode::kTimerTick, 0);
    ASSERT_EQ(gHost.vendorCalls.size(), 1u);
    const FakeHost::VendorCall& sent = gHost.vendorCalls[0];
    EXPECT_EQ(sent.index, indexOf(KT_VST_Edit::kGroupMessage, KT_VST_Edit::kPropertyAssignments));
    EXPECT_EQ(size_t(sent.value), edit().getAssignmentBufferSize());
    // The host is handed the address of the edit's own buffer, which therefore has to stay valid
    // after the call returns.
    EXPECT_EQ(sent.pointer, edit().getAssignmentBuffer());
    ControllerAssignmentChunk chunk;
    EXPECT_TRUE(chunk.unpack(sent.bytes.data(), 0, sent.bytes.size()));
    std::vector<KT_ControllerLayoutPage> pages;
    engine->createControllerLayout(5, 8, pages);
    EXPECT_EQ(chunk.pages.size(), pages.size());
    // The first tick used up the noted change, so a second one finds nothing to send.
    effect->audioManHostCallback(KT_HostCode::kTimerTick, 0);
    EXPECT_EQ(gHost.vendorCalls.size(), 1u) << "one map per change";

    // Both the address and a copy of the bytes are kept, since a map rewritten in place would
    // leave the address the same.
    const uint8_t* kept = edit().getAssignmentBuffer();
    const std::vector<uint8_t> keptBytes(kept, kept + edit().getAssignmentBufferSize());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool logged; // "not sent"
    };
    // The lambdas run only inside the loop, after the conditions are restored, so building the
    // table changes nothing.
    const Case refusals[] = {
        { "auto map off", [&] { setAutoMap(false); }, false },
        { "host without the can-do", [&] { gHost.nksCallbacks = false; }, false },
        { "a page of nine parameters", [&] { RecordingEngine::crowdedLayout = true; }, true },
        { "no editor", [&] { effect->setEditor(nullptr); }, false },
        // The old map stays whole (the host may still read it) when there is no memory for the new one.
        { "no memory for the new map", [&] { KT_MemoryRecord::failAllocation(1); }, true },
    };
    for (const Case& c : refusals) {
        // Each case breaks one condition of an otherwise complete set.
        setAutoMap(true);
        gHost.nksCallbacks = true;
        RecordingEngine::crowdedLayout = false;
        // Without a new editor, the case after "no editor" would send nothing for the wrong
        // reason.
        if (!effect->getEditor())
            effect->setEditor(new AEffEditor(effect));
        gHost.vendorCalls.clear();
        c.arrange();
        LogCapture log;
        effect->audioManHostCallback(KT_HostCode::kNksAssignmentsChanged, 0);
        effect->audioManHostCallback(KT_HostCode::kTimerTick, 0);
        // Disarmed in each pass, so that a failure not yet used up cannot hit a later allocation.
        KT_MemoryRecord::failAllocation(0);
        const std::string logged = log.take();
        EXPECT_TRUE(gHost.vendorCalls.empty()) << c.what;
        EXPECT_EQ(logged.find("not sent") != std::string::npos, c.logged) << c.what;
        EXPECT_EQ(edit().getAssignmentBuffer(), kept) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(kept, kept + edit().getAssignmentBufferSize()), keptBytes) << c.what;
    }
}
