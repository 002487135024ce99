/*
 * These tests build a circuit around small test modules, engage it, and then check its slot
 * records, parameters, active list and the audio it leaves in the circuit buffer. Children and
 * routing parameters are added first, and engaging then supplies the memory that switches, slots
 * and values live in. Rendering collects the active modules and runs the circuit's process
 * function on the same slot record. Time is counted in blocks of 16 samples, so a render of four
 * blocks is one sub-block of 64 samples per channel. Refusals are checked through the captured log
 * together with the state left behind.
 */
#include "EngineFixtures.h"
#include "KT_CircuitObject.h"
#include "KT_NameCell.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A circuit with its memory, numbered and reset like an engaged tree; slot 0 of the process is the
// circuit's own slot record as the render loop builds it.
struct CircuitRig {
    // The order of the members matters: the engine is constructed from the process info, and the
    // circuit from the engine.
    TestProcess process;
    TestEngine engine { process.info.get() };
    KT_CircuitObject* circuit;
    TreeMemory memory;
    KT_ModuleSlot own {};

    explicit CircuitRig(int channels = 2)
        : circuit(new KT_CircuitObject(&engine, "crc: Circuit", channels, 0))
    {
        engine.root = circuit;
    }
    // The circuit is deleted in the destructor body, while the memory, engine and process are
    // still alive, because members are destroyed only after it.
    ~CircuitRig() { delete circuit; }
    // Must run after the children are added and before anything reads a slot or writes a
    // parameter. The circuit's own slot record is built last, from the engaged circuit.
    void engage()
    {
        memory.engage(circuit, process.info.get());
        own = rootSlot(circuit, process.info.get());
    }
    // Start and count are in blocks of 16 samples. The active list is collected anew before each
    // run, so a switch changed since the last render takes effect here.
    void render(int start, int count)
    {
        circuit->collectActiveModules(&own, process.info.get());
        own.processFunction(&start, &count, &own, process.info.get());
    }
    // The value is written to the parameter's storage first, because the notification passes only
    // the index and two null pointers.
    void setSwitch(int index, int value)
    {
        *static_cast<int32_t*>(circuit->getParameterPointer(index)) = value;
        circuit->setParameter(&index, nullptr, nullptr);
    }
    KT_ModuleSlot& slot(int n) { return circuit->values()->slots[n]; }
};

// A child needing 4 channels in a circuit of 2 is refused whole: it gets no parent and no slot.
// Ownership stays with the caller, which is why the test deletes it.
TEST(Circuit, RefusesAChildThatNeedsMoreChannels)
{
    TempHome home;
    CircuitRig rig(2);
    auto* wide = new TestModule(&rig.engine, "wide: Wide", 0, 0, 4);
    LogCapture log;
    rig.circuit->add(wide);
    EXPECT_NE(log.take().find("CIRCUIT ERROR: AudioObject wide: Wide needs more Channels than available! 4 vs 2"),
              std::string::npos);
    EXPECT_EQ(rig.circuit->getNumChildren(), 0);
    EXPECT_EQ(wide->parent, nullptr);
    EXPECT_EQ(rig.circuit->numSlots, 0);
    delete wide;
}

TEST(Circuit, RefusesMoreModulesThanTheActiveListHolds)
{
    TempHome home;
    CircuitRig rig(2);
    // Fills the circuit to its limit of 63 entries, so that the next add is the first one refused.
    for (int i = 0; i < KT_CircuitObject::kMaxActiveEntries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m%d: M", i);
        rig.circuit->add(new TestModule(&rig.engine, name));
    }
    auto* extra = new TestModule(&rig.engine, "extra: Extra");
    LogCapture log;
    rig.circuit->add(extra);
    EXPECT_NE(log.take().find("more than 63 modules"), std::string::npos);
    EXPECT_EQ(rig.circuit->numSlots, 63);
    delete extra;
}

// Each call returns the index of the new parameter. The first argument is the number of values, so
// 3 gives a maximum of 2, and the last is the default. An empty or null name yields the standard
// name, numbered from the second parameter on.
TEST(Circuit, RoutingParametersAreNamedInOrderAndLimitedToTheValuesBlock)
{
    TempHome home;
    CircuitRig rig;
    static const KT_NameCell names[3] = { { "Serial" }, { "Parallel" }, { "Mid/Side" } };
    EXPECT_EQ(rig.circuit->addRoutingParameter(3, "", 1), 0);
    EXPECT_EQ(rig.circuit->addRoutingParameter(2, nullptr, 0), 1);
    EXPECT_EQ(rig.circuit->addRoutingParameter(2, "Stereo Mode", 0), 2);
    rig.circuit->setRoutingValueNames(0, names);

    const char* shortNames[] = { "CrcR", "CrcR2", "CrcR3" };
    const char* longNames[] = { "Circuit Routing", "Circuit Routing 2", "Stereo Mode" };
    for (int k = 0; k < 3; ++k) {
        const KT_parameter* p = rig.circuit->getOwnParameterInfo(k);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->shortName, shortNames[k]);
        EXPECT_STREQ(p->longName, longNames[k]);
        EXPECT_EQ(p->flags, 0x84u);
    }
    EXPECT_EQ(rig.circuit->getOwnParameterInfo(0)->max, 2.0f);
    EXPECT_EQ(rig.circuit->getOwnParameterInfo(0)->defaultValue, 1.0f);

    const KT_NameCell* table = nullptr;
    EXPECT_EQ(rig.circuit->getValueStrings(0, &table), 3);
    EXPECT_STREQ(table[2].text, "Mid/Side");
    // Parameter 1 was given no names of its own, so its two values come from a default table with
    // "On" at index 1.
    EXPECT_EQ(rig.circuit->getValueStrings(1, &table), 2);
    EXPECT_STREQ(table[1].text, "On");
    // Only parameters 0 to 2 exist at this point, so index 3 has no strings.
    EXPECT_EQ(rig.circuit->getValueStrings(3, &table), 0);

    // Five more parameters bring the total to eight. The ninth call returns -1, logs a message and
    // leaves the count at 8.
    for (int k = 3; k < 8; ++k)
        EXPECT_EQ(rig.circuit->addRoutingParameter(2, "", 0), k);
    LogCapture log;
    EXPECT_EQ(rig.circuit->addRoutingParameter(2, "", 0), -1);
    EXPECT_NE(log.take().find("addRoutingParameter"), std::string::npos);
    EXPECT_EQ(rig.circuit->numParameters, 8);

    // Parameter storage is used only after engaging. Index 7 is the last one that fits, so this
    // covers the end of the block.
    rig.engage();
    *static_cast<int32_t*>(rig.circuit->getParameterPointer(7)) = 1;
    EXPECT_EQ(rig.circuit->getRoutingValue(7), 1);
}

// Switch parameters are numbered by switch, not by slot. The plain module in slot 1 has none, so
// switch 1 belongs to slot 2, and ParamID and slotNumber carry that mapping.
TEST(Circuit, ActiveSwitchesAreNamedAfterTheirChild)
{
    CircuitRig rig;
    rig.circuit->add(new TestModule(&rig.engine, "Delay: Delay", 0, KT_AudioObject::kKindActiveSwitch));
    rig.circuit->add(new TestModule(&rig.engine, "plain: Plain"));
    rig.circuit->add(new TestModule(&rig.engine, "LongModuleName: X", 0, KT_AudioObject::kKindActiveSwitch));
    EXPECT_EQ(rig.circuit->numParameters, 2);
    EXPECT_STREQ(rig.circuit->getOwnParameterInfo(0)->shortName, "#short"); // the template before the reset
    rig.engage();

    const KT_parameter* first = rig.circuit->getOwnParameterInfo(0);
    EXPECT_STREQ(first->shortName, "#Delay");
    EXPECT_STREQ(first->longName, "Active #Delay");
    EXPECT_EQ(first->ParamID, 0);
    const KT_parameter* second = rig.circuit->getOwnParameterInfo(1);
    // The name is the part before the colon, cut to six characters after the "#": "LongModuleName"
    // becomes "#LongMo", while "Delay" fits whole.
    EXPECT_STREQ(second->shortName, "#LongMo");
    EXPECT_EQ(second->ParamID, 2); // the slot it switches
    EXPECT_EQ(rig.circuit->getOwnParameterInfo(2), nullptr);
    EXPECT_EQ(rig.circuit->values()->switches[1].slotNumber, 2);

    const KT_NameCell* table = nullptr;
    EXPECT_EQ(rig.circuit->getValueStrings(1, &table), 2);
    EXPECT_STREQ(table[0].text, "Off");
}

// A module whose output channels are silence: what comes out of a fade is then p × dry.
void writeSilence(int start, int count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    // Each channel occupies 64 consecutive floats and start counts blocks of 16. With output
    // channel 0, c = 1 and start = 2, clearing begins at float 64 + 32 = 96.
    for (int c = 0; c < 2; ++c)
        std::memset(info->circuitInputBlock + 64 * (slot->outputChannel + c) + 16 * start, 0,
                    sizeof(float) * 16 * count);
}

// An engaged circuit with one switchable module that outputs silence. With an input of ones, each
// output sample equals the dry share p of the crossfade, so the tests can read p straight from the
// buffer.
struct FadeRig : CircuitRig {
    TestModule* module;
    FadeRig()
    {
        module = new TestModule(&engine, "Delay: Delay", 0, KT_AudioObject::kKindActiveSwitch);
        module->onProcess = writeSilence;
        circuit->add(module);
        engage();
        setSwitch(0, 1); // the preset's "on"; nothing changes
    }
    // Needed before every render, since the circuit works in place and the previous run left its
    // output in these two channels.
    void fillInput()
    {
        for (int i = 0; i < 64 * 2; ++i)
            process.circuit[i] = 1.0f;
    }
};

TEST(CircuitSwitch, SwitchingOffCrossfadesOver8899SamplesAt48kHz)
{
    FadeRig rig;
    EXPECT_FALSE(rig.slot(0).fading);
    // The block counter stands at the same value for the switch and the first render. If it had
    // moved on in between, the switch would count as older and the fade would be skipped.
    rig.process.info->renderedBlocks = 100;
    rig.setSwitch(0, 0);
    EXPECT_TRUE(rig.slot(0).fading);
    EXPECT_TRUE(rig.slot(0).fadeTowardBypass);

    int blocks = 0;
    // The limit of 1000 passes ends the loop if the fade never finishes. The module is already off
    // here but stays in the active list while it fades.
    while (rig.slot(0).fading && blocks < 1000) {
        rig.fillInput();
        rig.render(0, 4);
        rig.process.info->renderedBlocks += 4;
        ++blocks;
        if (blocks == 2) { // sample k of the second sub-block: p = (64 + k) / 8899
            EXPECT_NEAR(rig.process.circuit[10], (64 + 10) / 8899.0, 1e-5);
        }
    }
    // 139 sub-blocks of 64 samples leave 3 samples of the 8,899 for the 140th.
    EXPECT_EQ(blocks, 140);
    // The last sub-block starts at sample 139 × 64 = 8896, so sample 1 has p = 8897 / 8899, about
    // 0.9998, and the fade is complete at sample 3.
    EXPECT_NEAR(rig.process.circuit[1], (139 * 64 + 1) / 8899.0, 1e-5);
    EXPECT_FLOAT_EQ(rig.process.circuit[3], 1.0f); // the rest of the sub-block is the dry input
    EXPECT_FLOAT_EQ(rig.slot(0).fadePosition, 1.0f);
    EXPECT_FALSE(rig.circuit->isActiveInCircuit(rig.module->moduleIndex));

    // Off and not fading: the module is left out of the active list.
    rig.circuit->collectActiveModules(&rig.own, rig.process.info.get());
    EXPECT_EQ(rig.circuit->values()->activeList[0], KT_CircuitObject::kEndOfList);
}

// The fade lasts about 185.4 ms at either rate: 8899 samples at 48 kHz and 8176 at 44.1 kHz. After
// one sub-block the position is 64 / 8176, about 0.0078.
TEST(CircuitSwitch, FadeLengthFollowsTheSampleRate)
{
    FadeRig rig;
    rig.process.info->sampleRate = 44100.0f;
    rig.setSwitch(0, 0);
    rig.fillInput();
    rig.render(0, 4);
    EXPECT_NEAR(rig.slot(0).fadePosition, 64.0 / 8176.0, 1e-6);
}

// No block is rendered between the two calls, so the second cancels the fade the first one
// started. Bit 0 of the state is the "on" bit.
TEST(CircuitSwitch, OffAndOnBeforeAnySubBlockLeavesItOnWithoutFade)
{
    FadeRig rig;
    rig.setSwitch(0, 0);
    rig.setSwitch(0, 1);
    EXPECT_FALSE(rig.slot(0).fading);
    EXPECT_EQ(rig.slot(0).state & 1, 1);
    // The rig's own first "on" found the module already on, so it adds no further init call.
    EXPECT_EQ(rig.module->initCalls, 1);
}

// The switch is made at block 8 and rendered at block 12. Since the fade missed its start, the
// circuit jumps to the end: all 64 samples are dry and fading is cleared.
TEST(CircuitSwitch, AnOlderSwitchStartsTheSubBlockAtTheDryInput)
{
    FadeRig rig;
    rig.process.info->renderedBlocks = 8;
    rig.setSwitch(0, 0);
    rig.process.info->renderedBlocks = 12; // a sub-block later, the fade never ran
    rig.fillInput();
    rig.render(0, 4);
    EXPECT_FLOAT_EQ(rig.process.circuit[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.process.circuit[63], 1.0f);
    EXPECT_FALSE(rig.slot(0).fading);
}

TEST(CircuitSwitch, SwitchingOnFadesTowardTheModuleAndInitsIt)
{
    FadeRig rig;
    rig.setSwitch(0, 0);
    rig.process.info->renderedBlocks = 1000;
    rig.fillInput();
    rig.render(0, 4); // older switch: straight to bypass
    // Switched at block 1000 and rendered at block 1000, so this time the fade does run, from p =
    // 1 downwards.
    rig.setSwitch(0, 1);
    EXPECT_EQ(rig.module->initCalls, 1);
    rig.fillInput();
    rig.render(0, 4);
    EXPECT_NEAR(rig.process.circuit[0], 1.0f, 1e-6);          // p starts at 1: all dry
    EXPECT_NEAR(rig.process.circuit[63], 1.0 - 63 / 8899.0, 1e-5);
    EXPECT_TRUE(rig.slot(0).fading);
    EXPECT_FALSE(rig.slot(0).fadeTowardBypass);
}

// The circuit has a single switch, so index 5 names none. setParameter is called directly because
// setSwitch would first write through the pointer for that index.
TEST(CircuitSwitch, IndicesBeyondTheSwitchesAreReported)
{
    TempHome home;
    FadeRig rig;
    LogCapture log;
    int index = 5;
    rig.circuit->setParameter(&index, nullptr, nullptr);
    EXPECT_NE(log.take().find("ALERT: KT_CircuitObject got bypass info for non-existing Module"), std::string::npos);
}

// A module with a values block of a chosen size whose first float is parameter 0.
class SizedModule : public TestModule {
public:
    // The size replaces the one set by the base constructor, and must be in place before the
    // circuit is engaged.
    SizedModule(KT_AudioMan* owner, const char* name, int bytes)
        : TestModule(owner, name, 1)
    {
        valuesSize = bytes;
    }
};

// Keeps the values pointer the slot holds during the run. The circuit restores the slot's pointer
// afterwards, so a temporary copy can only be observed from inside the process function.
void recordValues(int, int, KT_ModuleSlot* slot, KT_ProcessInfo*)
{
    auto* module = static_cast<TestModule*>(slot->module);
    module->lastValues = static_cast<float*>(slot->paramValues);
}

// The two sizes sit on either side of the limit: 8192 bytes are copied, while 8193 bytes do not
// fit, so that module runs on its own block and an alert is logged.
TEST(CircuitSnapshot, UsedModulesRunOnACopyOfAtMost8192Bytes)
{
    TempHome home;
    CircuitRig rig;
    auto* fits = new SizedModule(&rig.engine, "fits: Fits", 8192);
    auto* large = new SizedModule(&rig.engine, "large: Large", 8193);
    fits->onProcess = recordValues;
    large->onProcess = recordValues;
    rig.circuit->add(fits);
    rig.circuit->add(large);
    rig.engage();
    // The use count makes the circuit run a module on a copy, so both modules are marked as used
    // before rendering.
    fits->changeUseCount(true);
    large->changeUseCount(true);

    LogCapture log;
    rig.render(0, 4);
    const std::string text = log.take();
    EXPECT_NE(fits->lastValues, reinterpret_cast<float*>(fits->paramValues));
    EXPECT_EQ(large->lastValues, reinterpret_cast<float*>(large->paramValues));
    EXPECT_EQ(text.find("fits: Fits"), std::string::npos);
    EXPECT_NE(text.find("ALERT! KT_CircuitObject::runModule param size of large: Large larger than sizeof "
                        "tmpParams: 8193"),
              std::string::npos);
    EXPECT_EQ(rig.slot(0).paramValues, fits->paramValues); // pointed back after the run
}

// The list holds slot numbers and ends with 255. Run flags follow the use count: a is unused and
// gets 0, b is used and gets 1.
TEST(CircuitActiveList, CollectsSwitchedOnModulesAndRunFlags)
{
    CircuitRig rig;
    auto* a = new TestModule(&rig.engine, "a: A", 0, KT_AudioObject::kKindActiveSwitch);
    auto* b = new TestModule(&rig.engine, "b: B", 0, KT_AudioObject::kKindActiveSwitch);
    rig.circuit->add(a);
    rig.circuit->add(b);
    rig.engage();
    b->changeUseCount(true);
    rig.circuit->collectActiveModules(&rig.own, rig.process.info.get());
    const KT_CircuitObject::Values* v = rig.circuit->values();
    EXPECT_EQ(v->activeList[0], 0);
    EXPECT_EQ(v->activeList[1], 1);
    EXPECT_EQ(v->activeList[2], 255);
    EXPECT_EQ(v->runFlags[0], 0);
    EXPECT_EQ(v->runFlags[1], 1);

    // State 2 has bit 0 clear, so both modules are off and the end mark moves to the first entry.
    rig.slot(0).state = 2;
    rig.slot(1).state = 2;
    rig.circuit->collectActiveModules(&rig.own, rig.process.info.get());
    EXPECT_EQ(v->activeList[0], 255);
}

TEST(CircuitOrder, SetModuleBuildsTheProcessingOrder)
{
    TempHome home;
    CircuitRig rig(4);
    rig.circuit->add(new TestModule(&rig.engine, "a: A"));
    rig.circuit->add(new TestModule(&rig.engine, "b: B"));
    rig.engage();
    // Empties the order, so that the following setModule calls append from position 0.
    rig.circuit->setOrderCount(0);
    rig.circuit->setModule("b: B", 2, 3);
    rig.circuit->setModule("a: A", 0, 1);
    LogCapture log;
    rig.circuit->setModule("c: C", 0, 0);
    EXPECT_NE(log.take().find("KT_CircuitObject::setModule( 'c: C' ) failed"), std::string::npos);
    const KT_CircuitObject::Values* v = rig.circuit->values();
    // The unknown name added nothing, leaving two entries. They hold slot numbers in call order,
    // so b in slot 1 comes before a in slot 0.
    EXPECT_EQ(v->orderCount, 2);
    EXPECT_EQ(v->order[0], 1);
    EXPECT_EQ(v->order[1], 0);
    EXPECT_EQ(v->slots[1].inputChannel, 2);
    EXPECT_EQ(v->slots[1].outputChannel, 3);
}

// Eight channels split into groups of two give the stereo module four instances with a slot each.
// The ordinary module takes one more, which makes five.
TEST(CircuitSplit, PerChannelGroupModulesGetOneSlotPerGroup)
{
    CircuitRig rig(8);
    // The slot count is already final after the add calls, so the split has to be chosen before
    // them.
    rig.circuit->setSplitChannels(1);
    auto* stereo = new TestModule(&rig.engine, "st: Stereo", 0, KT_AudioObject::kKindPerChannelGroup, 2);
    rig.circuit->add(stereo);
    rig.circuit->add(new TestModule(&rig.engine, "one: One"));
    EXPECT_EQ(rig.circuit->numSlots, 5);
    EXPECT_EQ(stereo->numInstances, 4);
    rig.engage();
    // Instance j starts at channel 2j and has its own parameter structure, so instance 3 reads
    // from channel 6.
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(rig.slot(j).inputChannel, 2 * j);
        EXPECT_EQ(rig.slot(j).paramStruct, stereo->getParamStruct(j));
    }
    EXPECT_EQ(static_cast<uint8_t*>(rig.slot(3).paramStruct), stereo->paramStruct + 48);
    EXPECT_EQ(rig.slot(4).inputChannel, 0);
}

TEST(CircuitMessages, ProcessFunctionsAreFetchedAgainOnMessage16)
{
    CircuitRig rig;
    auto* a = new TestModule(&rig.engine, "a: A");
    rig.circuit->add(a);
    rig.engage();
    rig.slot(0).processFunction = nullptr;
    // The message identifies the child by the address of its values block. An address four bytes
    // further on matches no child, so the cleared function stays null.
    rig.circuit->receiveMessage(nullptr, KT_AudioObject::kMessageProcessFunction, 0, a->paramValues + 4);
    EXPECT_EQ(rig.slot(0).processFunction, nullptr);
    rig.circuit->receiveMessage(nullptr, KT_AudioObject::kMessageProcessFunction, 0, a->paramValues);
    EXPECT_NE(rig.slot(0).processFunction, nullptr);
    rig.slot(0).processFunction = nullptr;
    // Resetting the voices fetches the process functions as well, without any message.
    rig.circuit->resetVoices();
    EXPECT_NE(rig.slot(0).processFunction, nullptr);
}

TEST(CircuitBuffers, NonFiniteValuesAreFlushed)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    alignas(16) float values[8] = { 1.5f, -0.0f, inf, -inf, nan, denormal, -2.0f, 3.0f };
    alignas(16) float blocks[8];
    // The copy is taken before the first flush, which changes the array in place, so both
    // functions see the same input.
    std::memcpy(blocks, values, sizeof values);
    const int count = 8;
    flushNonFinite(values, &count);
    const float expected[8] = { 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -2.0f, 3.0f };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(values[i], expected[i]) << i;
        // Negative zero compares equal to zero, so the check above would accept it. Testing the
        // sign bit proves that -0.0 really became +0.0.
        EXPECT_FALSE(std::signbit(values[i]) && values[i] == 0.0f) << i;
    }
    // The count is in groups of four floats here, so 2 covers all eight values, whereas
    // flushNonFinite takes the number of floats.
    flushNonFiniteBlocks(blocks, 2);
    EXPECT_EQ(blocks[5], denormal); // the grouped form keeps denormals
    EXPECT_EQ(blocks[4], 0.0f);
    EXPECT_EQ(blocks[2], 0.0f);
    EXPECT_EQ(blocks[0], 1.5f);
}

} // namespace
