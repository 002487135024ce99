/*
 * Exercises single modules and small module trees: names, numbering, parameter lookup, memory,
 * event chains, latency and modulation links. Many tables are filled by messages that carry a
 * running counter; a module takes the current number, moves the counter on by what it needs, and
 * later messages use that number as an index, so numbering has to come first. Parameter tests
 * first engage a tree with TreeMemory, which gives the modules the blocks their values live in.
 * Tests of access through the owner place a TestEngine above the tree and watch the notices it
 * collects. Modules added to a parent belong to the tree and are not deleted one by one.
 */
#include "EngineFixtures.h"
#include "KT_MemoryRecord.h"
#include "KT_ObjectHost.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A full module name with the short identifier and display name derived from it. The identifier is
// the part before the colon, at most seven characters; the display name is what follows the colon.
struct NameCase {
    const char* name;
    const char* shortId;
    const char* display;
};

TEST(AudioObjectNames, ShortIdentifierAndDisplayName)
{
    // "ab : x" loses the blank before the colon, and "LongModuleName" is cut to "LongMod" for the
    // identifier while its display name stays whole. A null name counts as "untitled" and is cut
    // the same way, to "untitle".
    const NameCase cases[] = {
        { "Delay: Delay", "Delay", "Delay" },
        { "main: Main Output", "main", "Main Output" },
        { "StdAlne: StandAloneParams", "StdAlne", "StandAloneParams" },
        { "LongModuleName", "LongMod", "LongModuleName" },
        { "ab : x", "ab", "x" },
        { ": x", "", "x" },
        { ":x", "", ":x" }, // shorter than 3 characters: the whole name
        { "ab", "ab", "ab" },
        { "abc:", "abc", "abc:" }, // the colon is one of the last two characters
        { nullptr, "untitle", "untitled" },
    };
    for (const NameCase& c : cases) {
        TestModule module(nullptr, c.name);
        // The null case needs a printable text of its own here.
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_STREQ(module.getShortName(), c.shortId);
        EXPECT_STREQ(module.getDisplayName(), c.display);
        EXPECT_STREQ(module.getName(), c.name ? c.name : "untitled");
    }
}

TEST(AudioObjectNames, LongNamesStayInsideTheirCells)
{
    const char* longName = "Abcdefghijklmnop: a display name far longer than any cell holds";
    TestModule module(nullptr, longName);
    // 31 characters and the terminator fill the full name's cell; the identifier gets seven of
    // them.
    EXPECT_EQ(std::strlen(module.fullName), 31u);
    EXPECT_EQ(std::strncmp(module.fullName, longName, 31), 0);
    EXPECT_STREQ(module.getShortName(), "Abcdefg");

    KT_ModuleInfo list[1];
    // The filler is neither zero nor -1, so the terminator and the reserved value checked below
    // must have been written by the message.
    std::memset(list, 0x55, sizeof list);
    module.receiveMessage(nullptr, KT_AudioObject::kMessageModuleInfo, 0, list);
    // The name is cut to 31 characters first, and "Abcdefghijklmnop: " takes 18 of them, so 13
    // remain for the display name.
    EXPECT_EQ(std::strlen(list[0].displayName), 13u); // what the 31-character full name leaves
    EXPECT_EQ(list[0].reserved, -1);

    TestModule wide(nullptr, "w: 0123456789012345678901234567");
    wide.receiveMessage(nullptr, KT_AudioObject::kMessageModuleInfo, 0, list);
    // Here the display cell is the limit: of 28 digits it keeps 23.
    EXPECT_STREQ(list[0].displayName, "01234567890123456789012");
}

TEST(AudioObjectNames, MatchesShortIdentifier)
{
    TestModule module(nullptr, "Delay: Delay");
    EXPECT_TRUE(module.matchesName("Delay"));
    // Just the part before the colon is compared, so a different display name does not matter. It
    // has to agree in full: neither the shorter "Dela" nor the longer "Delays" matches.
    EXPECT_TRUE(module.matchesName("Delay: other"));
    EXPECT_FALSE(module.matchesName("Dela"));
    EXPECT_FALSE(module.matchesName("Delays"));
    EXPECT_FALSE(module.matchesName(nullptr));
}

TEST(AudioObjectMessages, NumberingMessagesFillTheEngineTables)
{
    TestModule circuit(nullptr, "crc: Circuit", 1, KT_AudioObject::kKindHoldsSubModules);
    TestModule plain(nullptr, "Osc: Osc", 0, 0, 2, 3, 2);

    // The counter starts at 4 as if four modules had been numbered already: circuit takes 4, plain
    // takes 5, and 6 is left for the next module.
    int modules = 4;
    circuit.receiveMessage(nullptr, KT_AudioObject::kMessageModuleIndex, 0, &modules);
    plain.receiveMessage(nullptr, KT_AudioObject::kMessageModuleIndex, 0, &modules);
    EXPECT_EQ(circuit.moduleIndex, 4);
    EXPECT_EQ(plain.moduleIndex, 5);
    EXPECT_EQ(modules, 6);

    // Circuit numbers go to modules that hold sub-modules. The plain module keeps -1 and leaves
    // the counter alone.
    int circuits = 0;
    circuit.receiveMessage(nullptr, KT_AudioObject::kMessageCircuitIndex, 0, &circuits);
    plain.receiveMessage(nullptr, KT_AudioObject::kMessageCircuitIndex, 0, &circuits);
    EXPECT_EQ(circuit.circuitIndex, 0);
    EXPECT_EQ(plain.circuitIndex, -1);
    EXPECT_EQ(circuits, 1);

    // Maps a circuit number to a module number: entry 0 receives circuit's module index 4. The
    // filler -7 in entry 1 shows that the plain module wrote nothing.
    int circuitTable[2] = { -7, -7 };
    circuit.receiveMessage(nullptr, KT_AudioObject::kMessageCircuitTable, 0, circuitTable);
    plain.receiveMessage(nullptr, KT_AudioObject::kMessageCircuitTable, 0, circuitTable);
    EXPECT_EQ(circuitTable[0], 4);
    EXPECT_EQ(circuitTable[1], -7);

    // Six entries are needed because the module stores itself at its module index, 5, and not at
    // the start of the table.
    KT_AudioObject* table[6] = {};
    plain.receiveMessage(nullptr, KT_AudioObject::kMessageModuleTable, 0, table);
    EXPECT_EQ(table[5], &plain);

    // The counter still reads 1 when it reaches plain, so circuit claimed no section. Plain starts
    // at 1 and moves the counter on by two.
    int sections = 1;
    circuit.receiveMessage(nullptr, KT_AudioObject::kMessageBufferSections, 0, &sections);
    plain.receiveMessage(nullptr, KT_AudioObject::kMessageBufferSections, 0, &sections);
    EXPECT_EQ(plain.firstBufferSection, 1);
    EXPECT_EQ(sections, 3);

    KT_ModuleInfo infos[6] {};
    // Differs from the module's own circuit number 0, so the entry below shows that the containing
    // circuit is reported.
    circuit.containerCircuitIndex = 2;
    circuit.receiveMessage(nullptr, KT_AudioObject::kMessageModuleInfo, 0, infos);
    EXPECT_STREQ(infos[4].shortNames, "crc");
    EXPECT_STREQ(infos[4].displayName, "Circuit");
    EXPECT_EQ(infos[4].moduleIndex, 4);
    EXPECT_EQ(infos[4].circuitIndex, 2);
    EXPECT_EQ(infos[4].hasParameters, 1);
    plain.receiveMessage(nullptr, KT_AudioObject::kMessageModuleInfo, 0, infos);
    EXPECT_EQ(infos[5].hasParameters, 0);
}

TEST(AudioObjectMessages, ModulationSourceSlotsNamesAndUsageBits)
{
    TestModule first(nullptr, "Lfo: LFO", 0, 0, 2, 22, 0);
    TestModule osc(nullptr, "Osc: Osc", 0, 0, 2, 3, 0);
    TestModule single(nullptr, "Env: Envelope", 0, 0, 2, 1, 0);

    // Slots are counted from 1. The first module takes 22 of them, so Osc gets 23 to 25, Envelope
    // gets 26, and 27 is the next free one.
    int slot = 1;
    for (KT_AudioObject* module : { static_cast<KT_AudioObject*>(&first), static_cast<KT_AudioObject*>(&osc),
                                    static_cast<KT_AudioObject*>(&single) })
        module->receiveMessage(nullptr, KT_AudioObject::kMessageModSourceSlots, 0, &slot);
    EXPECT_EQ(osc.firstModSource, 23);
    EXPECT_EQ(slot, 27);
    // Slot 23 is bit 22 of the first word, slot 24 bit 0 of the second.
    EXPECT_EQ(osc.modUsageBits[0], 1u << 22);
    // Slots 24 and 25 are bits 0 and 1 of the second word, together 3.
    EXPECT_EQ(osc.modUsageBits[1], 0x3u);
    // The second word is shifted up by 32 in the combined mask. Slot 24 is therefore bit 32 and
    // not bit 23; bits 23 to 31 stay unused.
    EXPECT_EQ(osc.modUsage(), (1ull << 22) | (1ull << 32) | (1ull << 33));

    // Indexed by slot number, so 27 entries reach up to slot 26.
    KT_ModSourceInfo list[27] {};
    osc.receiveMessage(nullptr, KT_AudioObject::kMessageModSourceInfo, 0, list);
    single.receiveMessage(nullptr, KT_AudioObject::kMessageModSourceInfo, 0, list);
    // A module with several sources numbers them from 0 after its short identifier: slot 25 minus
    // the first slot 23 gives "Osc 2". A module with one source shows its display name without a
    // number.
    EXPECT_STREQ(list[23].name, "Osc 0");
    EXPECT_STREQ(list[25].name, "Osc 2");
    EXPECT_EQ(list[25].kind, 0xA0000);
    EXPECT_EQ(list[25].available, 1);
    EXPECT_STREQ(list[26].name, "Envelope");
}

TEST(AudioObjectMessages, MoreThan46SourcesFailTheAssertion)
{
    TempHome home;
    TestModule many(nullptr, "Many: Many", 0, 0, 2, 4, 0);
    // Four sources from slot 44 on would take 44 to 47, and 46 is the last slot the usage bits can
    // hold.
    int slot = 44;
    LogCapture log;
    // The failed assertion arrives as a thrown const char*, so a handler for std::exception would
    // not catch it.
    EXPECT_THROW(many.receiveMessage(nullptr, KT_AudioObject::kMessageModSourceSlots, 0, &slot), const char*);
    EXPECT_NE(log.take().find("Modulators exceed 46, need to increse ModUsageBits"), std::string::npos);
}

// root (2)
//   a (3)
//     a1 (1)
//   b (2)
class ParameterTree : public ::testing::Test {
protected:
    // Builds the tree drawn above, with the number in each constructor call as the module's
    // parameter count. Memory is engaged last, once the tree is complete, because sizes and
    // addresses depend on its order.
    void SetUp() override
    {
        root = new TestModule(nullptr, "root: Root", 2, KT_AudioObject::kKindHoldsSubModules);
        a = new TestModule(nullptr, "a: A", 3);
        a1 = new TestModule(nullptr, "a1: A1", 1);
        b = new TestModule(nullptr, "b: B", 2);
        root->add(a);
        a->add(a1);
        root->add(b);
        memory.engage(root, process.info.get());
    }
    // Deletes just the root, since add() handed the other modules over to the tree. It runs before
    // the fixture's members are destroyed, so the memory blocks outlive the modules that point
    // into them.
    void TearDown() override { delete root; }

    TestProcess process;
    TreeMemory memory;
    TestModule* root;
    TestModule* a;
    TestModule* a1;
    TestModule* b;
};

TEST_F(ParameterTree, TreeOrderNumbersOwnThenSubTreeThenSiblings)
{
    EXPECT_EQ(root->getNumParameters(true), 8);
    // With true the count goes on into the siblings that follow: 3 + 1 + 2 = 6. With false it
    // stays with the module's own three.
    EXPECT_EQ(a->getNumParameters(true), 6); // a, a1 and the sibling b
    EXPECT_EQ(a->getNumParameters(false), 3);

    // Root has the indices 0 and 1, a has 2 to 4, a1 has 5, and b has 6 and 7. The last column is
    // the index inside the module, so 4 is a's third parameter.
    struct {
        int index;
        TestModule* module;
        int local;
    } const cases[] = { { 0, root, 0 }, { 1, root, 1 }, { 2, a, 0 }, { 4, a, 2 },
                        { 5, a1, 0 },   { 6, b, 0 },    { 7, b, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(root->getParameterInfo(c.index), &c.module->infos[c.local]);
        EXPECT_EQ(root->findParameterPointer(c.index), c.module->getParameterPointer(c.local));
        // Holds throwaway values; the copy below must fill in which module the parameter belongs
        // to and its place there, numbers the tree position decides.
        KT_parameter copy("x", "x", 0, 0, 0, 0, 0);
        root->copyParameterInfo(c.index, &copy);
        EXPECT_EQ(copy.moduleIndex, c.module->moduleIndex);
        EXPECT_EQ(copy.indexInModule, c.local);
    }
    // Eight parameters end at index 7, so 8 is the first index outside, and the answer is null as
    // for a negative one.
    EXPECT_EQ(root->getParameterInfo(8), nullptr);
    EXPECT_EQ(root->getParameterInfo(-1), nullptr);
    EXPECT_EQ(root->findParameterPointer(-1), nullptr);
    // Indices count from the module that is asked: a's own parameters are 0 to 2, so 3 is the
    // first of a1.
    EXPECT_EQ(a->getParameterInfo(3), &a1->infos[0]);
}

TEST_F(ParameterTree, ADeclaredParameterWithoutDescriptionFailsTheAssertion)
{
    TempHome home;
    // The module still declares one parameter but can no longer describe it. Index 5 of the tree
    // leads to its local index 0, the number that appears in the message.
    a1->infos.clear();
    LogCapture log;
    EXPECT_THROW(root->getParameterInfo(5), const char*);
    const std::string text = log.take();
    EXPECT_NE(text.find("getParameterInfo ( 0 ) is NULL in a1: A1"), std::string::npos);
    EXPECT_NE(text.find("Object does not return ParameterInfo for declared numer of parameters"), std::string::npos);
}

TEST_F(ParameterTree, MemoryIsHandedOutInTreeOrderAnd16ByteAligned)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(root->paramValues) % 16, 0u);
    // Each module's share is rounded up to 16 bytes: a's three floats need 12 and a1's single one
    // 4, yet both take 16.
    EXPECT_EQ(a->paramValues, root->paramValues + 16);
    EXPECT_EQ(a1->paramValues, a->paramValues + 16);
    EXPECT_EQ(b->paramValues, a1->paramValues + 16);
    EXPECT_EQ(a->paramStruct, root->paramStruct + 16);
    EXPECT_EQ(b->resets, 1);
    EXPECT_EQ(root->resets, 1);

    // Index 6 is b's first parameter. Writing through the pointer found from the root and reading
    // through b shows that both reach the same storage.
    auto* storage = static_cast<float*>(root->findParameterPointer(6));
    *storage = 0.75f;
    EXPECT_FLOAT_EQ(b->readParameterValue(0), 0.75f);
}

TEST_F(ParameterTree, FindsModulesByIndexAndName)
{
    EXPECT_EQ(root->findByIndex(a1->moduleIndex), a1);
    EXPECT_EQ(root->findByFullName("b: B"), b);
    // The full name has to match completely; the identifier alone is found by the short name
    // search.
    EXPECT_EQ(root->findByFullName("b"), nullptr);
    EXPECT_EQ(root->findByShortName("a1"), a1);
    EXPECT_EQ(a1->findByShortName("root"), nullptr); // searches go down and on, never up
}

TEST(AudioObjectMemory, InstancesAndChildVoicesGetTheirOwnBlocks)
{
    TestProcess process;
    TestModule root(nullptr, "root: Root", 0, KT_AudioObject::kKindHoldsSubModules);
    auto* split = new TestModule(nullptr, "split: Split", 0, KT_AudioObject::kKindPerChannelGroup);
    auto* after = new TestModule(nullptr, "after: After");
    root.add(split);
    root.add(after);
    split->setNumInstances(4);
    // 20 bytes become 32, so each instance starts on a multiple of 16 within the block.
    split->structSize = 20; // rounded up to 32 per instance
    // Repeats the blocks of everything below the root, but not the root's own.
    root.childVoices = 2;

    const int total = KT_AudioObject::computeParamStructSizes(&root);
    EXPECT_EQ(split->paramStructWords, 32);
    // One voice needs 4 * 32 for split and 16 for after, together 144. Two voices make 288, and
    // the root's own 16 bring the total to 304.
    EXPECT_EQ(total, 16 + 2 * (4 * 32 + 16));

    std::vector<uint8_t> state(total + 16, 0xEE);
    std::vector<uint8_t> values(KT_AudioObject::computeParamValuesSizes(&root) + 16);
    uint8_t* s = state.data();
    uint8_t* v = values.data();
    // Moves both cursors past what it hands out, so the state cursor must end exactly at the
    // computed size. A difference would mean that sizing and assigning count differently.
    root.assignParameterMemory(&s, &v, process.info.get());
    EXPECT_EQ(s, state.data() + total);
    // Instance 3 lies 3 * 32 = 96 bytes into the block, and the module after it begins behind all
    // four instances, at 128.
    EXPECT_EQ(static_cast<uint8_t*>(split->getParamStruct(3)), split->paramStruct + 96);
    EXPECT_EQ(after->paramStruct, split->paramStruct + 128);
    EXPECT_EQ(split->numVoices, 2);
    // The distance between voices covers the whole subtree of one voice, 144 bytes, and not just
    // split's own 128.
    EXPECT_EQ(split->voiceStride, 4 * 32 + 16);
}

TEST(AudioObjectMemory, SetNumVoicesCopiesVoiceZero)
{
    TestModule module(nullptr, "m: M");
    uint8_t block[64] {};
    module.paramStruct = block;
    module.paramStructWords = 4;
    std::memset(block, 7, 16);
    // Voices start 20 bytes apart and 16 bytes are copied for each. Voice 1 fills bytes 20 to 35
    // and voice 2 fills 40 to 55, so byte 56 must still be zero.
    module.setNumVoices(3, 20);
    EXPECT_EQ(block[20], 7);
    EXPECT_EQ(block[35], 7);
    EXPECT_EQ(block[40], 7);
    EXPECT_EQ(block[56], 0);
}

TEST(AudioObjectMemory, SharedMemoryGrowsZeroedAndIsFreedByTheLastUser)
{
    TempHome home;
    // The counter covers the whole process, so the check at the end compares with this starting
    // value.
    const int liveBefore = KT_MemoryRecord::counts().active;
    auto* creator = new TestModule(nullptr, "one: One");
    auto* user = new TestModule(nullptr, "two: Two");
    auto* data = static_cast<uint8_t*>(creator->getSharedMemory(64));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    data[10] = 42;
    // A request smaller than the existing block gets the same block back with its content.
    EXPECT_EQ(creator->getSharedMemory(32), data);
    EXPECT_EQ(data[10], 42);
    // Memory running out as it grows: the block and its size stay as they were, still the module's to free.
    KT_MemoryRecord::failAllocation(1);
    EXPECT_ANY_THROW(creator->getSharedMemory(128));
    // Ends the forced failure before the next request, which has to succeed.
    KT_MemoryRecord::failAllocation(0);
    EXPECT_EQ(creator->sharedMemory->data, data);
    EXPECT_EQ(creator->sharedMemory->size, 64);
    EXPECT_EQ(data[10], 42);
    // Growing gives a zeroed block and does not carry the 42 over. Content needed after a larger
    // request has to be written again, and the earlier pointer is no longer the one to use.
    auto* grown = static_cast<uint8_t*>(creator->getSharedMemory(128));
    EXPECT_EQ(grown[10], 0);
    EXPECT_EQ(creator->sharedMemory->size, 128);

    user->setSharedMemory(creator->sharedMemory);
    EXPECT_EQ(creator->sharedMemory->useCount, 2);
    user->setSharedMemory(creator->sharedMemory); // the same record again changes nothing
    EXPECT_EQ(creator->sharedMemory->useCount, 2);

    TestModule other(nullptr, "three: Three");
    other.getSharedMemory(8);
    {
        LogCapture log;
        // The module already holds a record, so a different one is refused with a log entry. The
        // other record's count stays at 1, and the module keeps the record it had.
        user->setSharedMemory(other.sharedMemory);
        EXPECT_NE(log.take().find("Duplicate Shared Memory Pointer ERROR in two: Two"), std::string::npos);
    }
    EXPECT_EQ(other.sharedMemory->useCount, 1);

    // The creator gives up its use, but the record lives on with a count of 1 for the remaining
    // user. Deleting that user frees it and logs the size it had grown to.
    delete creator;
    EXPECT_EQ(user->sharedMemory->useCount, 1);
    LogCapture log;
    delete user;
    EXPECT_NE(log.take().find("two: Two deletes sharedMemoryRec of size 128"), std::string::npos);
    EXPECT_EQ(KT_MemoryRecord::counts().active, liveBefore + 2); // other's record and data remain
}

TEST(AudioObjectActivity, SourceBoundModulesRunOnlyWhileASourceIsInUse)
{
    TestProcess process;
    TestEngine engine(process.info.get());
    TestModule module(&engine, "Lfo: LFO", 0, KT_AudioObject::kKindNeededBySources, 2, 2, 0);
    // The module has two sources, which take the slots 3 and 4.
    int slot = 3;
    module.receiveMessage(nullptr, KT_AudioObject::kMessageModSourceSlots, 0, &slot);

    EXPECT_FALSE(module.isActive());
    // Slot numbers start at 1 and bits at 0, so slot 3 is bit 2. Bit 5 further down stands for
    // slot 6, which belongs to no source of this module.
    process.info->modSourcesInUse = 1u << 2; // slot 3
    EXPECT_TRUE(module.isActive());
    process.info->modSourcesInUse = 1u << 5;
    EXPECT_FALSE(module.isNeeded(process.info.get()));
    // Overrides the source check: the mask still names a foreign slot, yet the module counts as
    // active.
    module.setAlwaysActive(true);
    EXPECT_TRUE(module.isActive());

    TestModule plain(nullptr, "p: P");
    EXPECT_TRUE(plain.isActive());
}

TEST(AudioObjectTree, AddLogsShortIdentifierClashesAndPassesTheCircuitNumber)
{
    TempHome home;
    TestModule root(nullptr, "main: Main", 0, KT_AudioObject::kKindHoldsSubModules);
    // Set before the child is added, because add() passes the number on.
    root.containerCircuitIndex = 3;
    auto* first = new TestModule(nullptr, "Delay: Delay");
    root.add(first);
    EXPECT_EQ(first->getCircuitIndex(), 3);

    LogCapture log;
    auto* second = new TestModule(nullptr, "Delay: Second");
    root.add(second);
    EXPECT_NE(log.take().find("KT_AudioObject::add: new item \"Delay: Second\" is conflicting with module "
                              "\"Delay: Delay\""),
              std::string::npos);
    // The clash is logged but the module is added all the same. A search by short identifier then
    // stops at the first match, so the second module cannot be reached that way.
    EXPECT_EQ(root.getNumChildren(), 2);
    EXPECT_EQ(root.findByShortName("Delay"), first);
}

TEST(AudioObjectTree, EventChainsLinkListeningModulesInTreeOrder)
{
    TestModule root(nullptr, "main: Main", 0, KT_AudioObject::kKindHoldsSubModules | KT_AudioObject::kKindMidiEvents);
    auto* a = new TestModule(nullptr, "a: A", 0, KT_AudioObject::kKindGateEvents);
    auto* a1 = new TestModule(nullptr, "a1: A1", 0, KT_AudioObject::kKindMidiEvents | KT_AudioObject::kKindGateEvents);
    auto* b = new TestModule(nullptr, "b: B", 0, KT_AudioObject::kKindMidiEvents);
    root.add(a);
    a->add(a1);
    root.add(b);

    KT_MidiEventChain midiHead;
    // Returns the last link, from which a caller can continue the chain. The order is root, a1, b;
    // module a does not listen to MIDI events and is stepped over, though its child is still
    // visited. The casts choose the chain meant, as a module is a link of both kinds.
    EXPECT_EQ(root.linkMidiChain(&midiHead), static_cast<KT_MidiEventChain*>(b));
    EXPECT_EQ(midiHead.next, static_cast<KT_MidiEventChain*>(&root));
    EXPECT_EQ(static_cast<KT_MidiEventChain&>(root).next, static_cast<KT_MidiEventChain*>(a1));
    EXPECT_EQ(static_cast<KT_MidiEventChain*>(a1)->next, static_cast<KT_MidiEventChain*>(b));

    KT_GateEventChain gateHead;
    // The same tree gives another chain here, a and then a1, because each chain takes the modules
    // of its own kind.
    EXPECT_EQ(root.linkGateChain(&gateHead), static_cast<KT_GateEventChain*>(a1));
    EXPECT_EQ(gateHead.next, static_cast<KT_GateEventChain*>(a));
}

TEST(AudioObjectTree, LatencyCountsActiveModulesAndDescendsIntoCircuits)
{
    TestModule root(nullptr, "main: Main", 0, KT_AudioObject::kKindHoldsSubModules);
    auto* a = new TestModule(nullptr, "a: A", 0, KT_AudioObject::kKindHoldsSubModules);
    auto* a1 = new TestModule(nullptr, "a1: A1");
    auto* hidden = new TestModule(nullptr, "h: H");
    auto* idle = new TestModule(nullptr, "i: I", 0, KT_AudioObject::kKindNeededBySources);
    root.add(a);
    a->add(a1);
    root.add(idle);
    a1->add(hidden); // a1 holds no sub-modules: its child's latency is not counted
    root.latency = 1;
    a1->latency = 10;
    hidden->latency = 100;
    idle->latency = 1000;
    // Root's 1 and a1's 10 are added. The idle module's 1000 is left out because no source needs
    // it, and the 100 below a1 because a1 is not descended into.
    EXPECT_EQ(root.getLatency(), 11);
}

TEST(AudioObjectLinks, GenerationsStartNewLinkLists)
{
    TestModule parent(nullptr, "p: P", 0, KT_AudioObject::kKindHoldsSubModules);
    auto* child = new TestModule(nullptr, "c: C", 0, KT_AudioObject::kKindModulationToParent);
    parent.add(child);
    // Mere distinct addresses with no object behind them; they may be compared but not
    // dereferenced.
    auto* l1 = reinterpret_cast<KT_ProcessorSlot*>(0x10);
    auto* l2 = reinterpret_cast<KT_ProcessorSlot*>(0x20);
    auto* l3 = reinterpret_cast<KT_ProcessorSlot*>(0x30);
    EXPECT_EQ(parent.registerLink(l1, 5), nullptr);
    // The return value is the previous last link of the same generation, or null for the first
    // one. The child gets l1 back because its kind sends the registration to the parent.
    EXPECT_EQ(child->registerLink(l2, 5), l1); // registered with the parent
    EXPECT_EQ(parent.getFirstLink(), l1);
    EXPECT_EQ(parent.getLastLink(), l2);
    // A new generation number drops the list of generation 5, so l3 is both without a predecessor
    // and the first link. The child's own list stays empty throughout.
    EXPECT_EQ(parent.registerLink(l3, 6), nullptr);
    EXPECT_EQ(parent.getFirstLink(), l3);
    EXPECT_EQ(child->getFirstLink(), nullptr);
}

TEST(AudioObjectOwner, ParameterAccessAndRandomizingGoThroughTheOwner)
{
    TestProcess process;
    TestEngine engine(process.info.get());
    auto* root = new TestModule(&engine, "root: Root", 0, KT_AudioObject::kKindHoldsSubModules);
    auto* module = new TestModule(&engine, "m: M", 3);
    root->add(module);
    // Has to be set before values are changed through the modules, as these calls go through the
    // owner.
    engine.root = root;
    TreeMemory memory;
    memory.engage(root, process.info.get());
    module->infos[2].flags |= KT_parameter::kLocked;

    module->setParameterValue(1, 0.25f, true);
    EXPECT_FLOAT_EQ(module->getParameterValue(1), 0.25f);
    ASSERT_EQ(engine.notices.size(), 1u);
    EXPECT_EQ(engine.notices[0], std::make_pair(1, 1));

    // Removes the notice of the single change above, so the count below covers randomizing alone.
    engine.notices.clear();
    root->randomizeTree(100.0f);
    // With 100 percent every continuous value becomes a fresh draw in its range; the locked one is kept.
    ASSERT_EQ(engine.notices.size(), 2u);
    EXPECT_EQ(engine.notices[0].second, 0);
    EXPECT_EQ(engine.notices[1].second, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(module->readParameterValue(i), 0.0f);
        EXPECT_LT(module->readParameterValue(i), 1.0f);
    }
    // The locked parameter keeps its 0, and no notice was sent for it either.
    EXPECT_FLOAT_EQ(module->readParameterValue(2), 0.0f);
    delete root;
}

TEST(AudioObjectOwner, RandomGeneratorIsSeededAndStaysInRange)
{
    // Two separate generators must give the same numbers draw by draw, so the start is fixed and
    // no state is shared between engines. The lower limit can occur, the upper one cannot.
    KT_AudioMan one;
    KT_AudioMan two;
    for (int i = 0; i < 1000; ++i) {
        const float value = one.randomInRange(-2.0f, 3.0f);
        EXPECT_EQ(value, two.randomInRange(-2.0f, 3.0f));
        EXPECT_GE(value, -2.0f);
        EXPECT_LT(value, 3.0f);
    }
}

TEST(AudioObjectDiagnostics, SideChainAlertAndTestProbe)
{
    TempHome home;
    TestModule module(nullptr, "m: M");
    LogCapture log;
    module.setSideChainBuffer(3);
    EXPECT_NE(log.take().find("ALERT! KT_AudioObject::setSideChainBuffer called on side chain agnostic module m: M "
                              "SideChain: 3"),
              std::string::npos);

    testing::internal::CaptureStdout();
    // No probe is set yet, which is printed as NULL.
    module.printTestProbe("x");
    float probe = 0.0f;
    // Keeps the address and not the value, so the later change to 0.5 is seen without setting the
    // probe again. While it reads 0, the call at "y" prints nothing.
    module.setTestProbe(&probe);
    module.printTestProbe("y");
    probe = 0.5f;
    module.printTestProbe("z");
    module.receiveMessage(nullptr, KT_AudioObject::kMessageDiagnostics, 0, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("#TEST# NULL @ x - (m: M)\n"), std::string::npos);
    EXPECT_EQ(out.find("@ y"), std::string::npos);
    EXPECT_NE(out.find("#TEST# 0.500000 @ z - (m: M)\n"), std::string::npos);
    EXPECT_NE(out.find("DataDiagnostics Object m: M:\n"), std::string::npos);
}

TEST(ValueToStringResult, TextsAreCutAndJoinedByTheFormat)
{
    KT_ValueToString::Result empty;
    EXPECT_STREQ(empty.format, "{value}{unit}");
    EXPECT_EQ(empty.toString(), "");

    KT_ValueToString::Result result("1.50", "kHz", "{value} {unit}");
    EXPECT_EQ(result.getUnit(), "kHz");
    EXPECT_EQ(result.toString(), "1.50 kHz");

    const std::string longText(200, 'x');
    KT_ValueToString::Result cut(longText.c_str(), nullptr, "{value}{unit}");
    // The value is copied into a cell of its own and cut there, to 94 of the 200 characters. A
    // null unit becomes an empty text.
    EXPECT_EQ(std::strlen(cut.value), 94u);
    EXPECT_STREQ(cut.unit, "");

    // The placeholder is not closed, so the format cannot be used. The result is value and unit
    // joined directly, as the default format would give.
    KT_ValueToString::Result broken("1", "dB", "{value");
    EXPECT_EQ(broken.toString(), "1dB");
}

} // namespace
