/*
 * Drives the delay's control side: defaults, parameter lookup, held notes, preset messages,
 * latency, switches and the end of a panic. Most tests go through the harness, which writes
 * defaults into the value record and then calls resetVoices and init; two build the module bare to
 * see it before those calls. A test typically writes the record directly, sends a message or
 * setParameter, and reads the outcome from the record, voice zero or the test engine's lists of
 * sets and notices. Writing the record alone does not stand in for the call that announces the
 * change.
 */
#include "Brindlesky_Delay.h"
#include "ModuleHarness.h"
#include "MTSClient.h"

#include <gtest/gtest.h>

using Delay = Brindlesky_Delay;

TEST(Brindlesky_Delay, NewInstanceHasTheDocumentedDefaults)
{
    ModuleHarness<Delay> h("Delay: Delay");
    const Delay::Values* v = h.values<Delay::Values>();
    EXPECT_EQ(v->TimeB, 8);
    EXPECT_EQ(v->Colour, 3.0f);
    EXPECT_EQ(v->Regen, 50.0f);
    EXPECT_EQ(v->Sat, 50.0f);
    EXPECT_EQ(v->Mix, 50.0f);
    EXPECT_EQ(v->TapL, 100.0f);
    EXPECT_EQ(v->TapR, 100.0f);
    EXPECT_EQ(v->Width, 100.0f);
    EXPECT_EQ(v->Floor, 1);
    const KT_NameCell* names = nullptr;
    // List parameters store an index into their strings: the default TimeB of 8 selects "1/8 dot"
    // among 21 entries, and the default Floor of 1 selects "Vintage".
    ASSERT_EQ(h.module->getValueStrings(Delay::kTimeB, &names), 21);
    EXPECT_STREQ(names[8].text, "1/8 dot");
    ASSERT_EQ(h.module->getValueStrings(Delay::kFloor, &names), 2);
    EXPECT_STREQ(names[1].text, "Vintage");
    EXPECT_EQ(h.module->getParamValuesSize(), 112);
    EXPECT_EQ(h.module->numParameters, 43);
    EXPECT_EQ(h.module->getOwnParameterInfo(Delay::kDuckTrg)->automationID, 7575);
    EXPECT_EQ(h.module->getOwnParameterInfo(Delay::kPanic)->flags, 0x20008084u);
    // Valid indices run from 0 to 42, so 43 is the first one past the end and must give null.
    EXPECT_EQ(h.module->getOwnParameterInfo(43), nullptr);
    EXPECT_EQ(h.module->flags & 0x20010, 0x20010);
}

TEST(Brindlesky_Delay, ValueListsAndValuePlaces)
{
    ModuleHarness<Delay> h("Delay: Delay");
    const KT_NameCell* names = nullptr;
    ASSERT_EQ(h.module->getValueStrings(Delay::kHQ, &names), 3);
    EXPECT_STREQ(names[2].text, "2x High");
    // A marker address that is compared but never dereferenced. It shows that a parameter without
    // a string list returns 0 and leaves the caller's pointer as it was.
    const KT_NameCell* untouched = reinterpret_cast<const KT_NameCell*>(0x1);
    EXPECT_EQ(h.module->getValueStrings(Delay::kRegen, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<const KT_NameCell*>(0x1));
    // Not every parameter has a place in the value record: this one has none, TimeMet is a member
    // of the module itself, and Bright sits at offset 0 of the record. Callers must therefore
    // handle null, as the harness does when it writes defaults.
    EXPECT_EQ(h.module->getParameterPointer(Delay::kScopeDL), nullptr);
    EXPECT_EQ(h.module->getParameterPointer(Delay::kTimeMet), &h.module->TimeMet);
    EXPECT_EQ(h.module->getParameterPointer(Delay::kBright), h.module->paramValues);
    EXPECT_EQ(h.module->getParameterPointer(Delay::kHQ), &h.values<Delay::Values>()->HQ);
    EXPECT_EQ(h.module->getParameterData(Delay::kSDisp), &h.module->syncScene);
    EXPECT_EQ(h.module->getParameterData(Delay::kMix), nullptr);
    const auto* config = static_cast<const Delay::ScopeConfig*>(h.module->getParameterData(Delay::kScopeC));
    EXPECT_EQ(config->yMax, 1.0f);
    // For this display parameter the maximum carries the size of its data in bytes, so it must
    // follow any change to KT_GraphicsScene.
    EXPECT_EQ(h.module->getOwnParameterInfo(Delay::kSDisp)->max, float(sizeof(KT_GraphicsScene)));
}

TEST(Brindlesky_Delay, HeldNotesFollowNoteOnAndOff)
{
    ModuleHarness<Delay> h("Delay: Delay");
    Delay* d = h.module;
    d->receiveMidiFields(0, 0, 0, 60, 100);
    d->receiveMidiFields(0, 0, 0, 64, 100);
    // Velocity 0 counts as a note off, so 60 leaves the list and 64 stays.
    d->receiveMidiFields(0, 0, 0, 60, 0);
    EXPECT_EQ(d->heldNotes(), std::vector<int32_t>({ 64 }));
    // Releasing a note that is not held changes nothing.
    d->handleNote(0, 67, 0);
    EXPECT_EQ(d->heldNotes(), std::vector<int32_t>({ 64 }));
    d->handleNote(0, 64, 0.4f); // rounds to 0: a note off
    EXPECT_TRUE(d->heldNotes().empty());
    d->handleNote(1, 70, 100); // not a note
    EXPECT_TRUE(d->heldNotes().empty());
    // Sends 0 to 128, one note more than the list holds. Notes 0 to 127 fill it, then 128 replaces
    // the last entry, so 127 is lost while 126 keeps its place. The unchanged capacity shows that
    // the list did not grow to take the extra note.
    for (int i = 0; i < 129; ++i)
        d->handleNote(0, static_cast<float>(i), 100);
    ASSERT_EQ(d->heldNotes().size(), 128u);
    EXPECT_EQ(d->heldNotes()[127], 128);
    EXPECT_EQ(d->heldNotes()[126], 126);
    EXPECT_EQ(d->heldNotes().capacity(), 128u);
}

TEST(Brindlesky_Delay, NotesBeforeResetVoicesAreDroppedNotWritten)
{
    // Built without the harness, so resetVoices has not run and the list has no capacity. Both
    // ways of adding a note must drop it here instead of allocating storage.
    Delay d(nullptr, "Delay: Delay");
    d.handleNote(0, 60, 100);
    d.addHeldNote(62);
    EXPECT_TRUE(d.heldNotes().empty());
    EXPECT_EQ(d.heldNotes().capacity(), 0u);
}

TEST(Brindlesky_Delay, OldPresetRevisionsHaveTheirMixRewritten)
{
    struct Case {
        int revision;
        float mix;
        float expected;
    };
    // Revision 7615 is rewritten, while 7616 and 0 leave Mix alone. The rewrite pulls values
    // towards the middle symmetrically: 25 and 75 both end 19.375 away from 50, and 50 maps to
    // itself.
    const Case cases[] = { { 7615, 25.0f, 30.625f }, { 7615, 75.0f, 69.375f }, { 1, 50.0f, 50.0f },
                           { 7616, 25.0f, 25.0f }, { 0, 25.0f, 25.0f } };
    for (const Case& c : cases) {
        ModuleHarness<Delay> h("Delay: Delay");
        h.values<Delay::Values>()->Mix = c.mix;
        h.module->receiveMessage(nullptr, Delay::kMixMessage, c.revision, nullptr);
        EXPECT_NEAR(h.values<Delay::Values>()->Mix, c.expected, 0.01f) << c.revision << " " << c.mix;
    }
    ModuleHarness<Delay> h("Delay: Delay");
    h.values<Delay::Values>()->Mix = 25.0f;
    h.module->receiveMessage(nullptr, Delay::kMixMessage, 7615, nullptr);
    // Rewriting Mix must also be announced to the engine, since the value changed without the user
    // touching it.
    ASSERT_FALSE(h.engine.notices.empty());
}

TEST(Brindlesky_Delay, LockedMixKeepsItsValue)
{
    ModuleHarness<Delay> h("Delay: Delay");
    KT_parameter* mix = h.module->getOwnParameterInfo(Delay::kMix);
    // The lock is a flag in the parameter's description, not in the value record, so it is cleared
    // again once the message has been handled.
    mix->flags |= KT_parameter::kLocked;
    h.values<Delay::Values>()->Mix = 25.0f;
    h.module->receiveMessage(nullptr, Delay::kMixMessage, 7615, nullptr);
    mix->flags &= ~KT_parameter::kLocked;
    EXPECT_EQ(h.values<Delay::Values>()->Mix, 25.0f);
}

TEST(Brindlesky_Delay, LatencyFollowsQualityAndSampleRate)
{
    ModuleHarness<Delay> h("Delay: Delay", 44100.0f);
    h.values<Delay::Values>()->HQ = 1;
    // The return value tells whether the latency changed, not whether there is any: the first call
    // moves it to 3 samples, and repeating it with the same settings gives false.
    EXPECT_TRUE(h.module->updateLatency());
    EXPECT_EQ(h.module->lastLatency, 3);
    EXPECT_EQ(h.module->getModuleLatency(), 3);
    EXPECT_FALSE(h.module->updateLatency());
    h.process.info->sampleRate = 96000.0f;
    EXPECT_TRUE(h.module->updateLatency());
    EXPECT_EQ(h.module->lastLatency, 0);
    h.values<Delay::Values>()->HQ = 0;
    h.process.info->sampleRate = 44100.0f;
    // Quality off at 44100 also means no latency, so the stored 0 stands and no change is
    // reported.
    EXPECT_FALSE(h.module->updateLatency());
}

TEST(Brindlesky_Delay, SwitchesReachVoiceZero)
{
    ModuleHarness<Delay> h("Delay: Delay");
    Delay::Voice* v = h.module->voice0();
    struct Case {
        int index;
        float value;
        int32_t bypassState;
    };
    // Switch values are rounded: 0.4 counts as off and starts no fade. Panic uses the same
    // fade-out state as Bypass.
    const Case cases[] = { { Delay::kBypass, 1.0f, Delay::kFadingOut }, { Delay::kBypass, 0.4f, Delay::kActive },
                           { Delay::kPanic, 1.0f, Delay::kFadingOut }, { Delay::kBypass, 0.0f, Delay::kActive } };
    for (const Case& c : cases) {
        // Each case starts from the active state, so a fade begun by the previous one cannot carry
        // over.
        v->bypassState = Delay::kActive;
        float value = c.value;
        h.module->setParameter(&c.index, &value, nullptr);
        EXPECT_EQ(v->bypassState, c.bypassState) << c.index << " " << c.value;
    }
    const int hq = Delay::kHQ;
    float one = 1.0f;
    // A quality change only leaves a request on the voice; the later init clears it.
    h.module->setParameter(&hq, &one, nullptr);
    EXPECT_TRUE(v->resetRequest);
    h.module->lastNote = 70;
    const int noteCtr = Delay::kNoteCtr;
    h.module->setParameter(&noteCtr, &one, nullptr);
    EXPECT_EQ(h.module->lastNote, 60);
    h.values<Delay::Values>()->Bypass = 1;
    // With Bypass already on, init goes straight to the bypassed state without a fade. The default
    // colour 3 gives the position (3 - 1) * 0.25 = 0.5.
    h.module->init();
    EXPECT_FALSE(v->resetRequest);
    EXPECT_EQ(v->bypassState, Delay::kBypassed);
    EXPECT_FLOAT_EQ(v->colourPosition, 0.5f);
}


TEST(Brindlesky_Delay, RegistersATuningClient)
{
    Delay d(nullptr, "Delay: Delay");
    ASSERT_NE(d.tuningClient, nullptr);
    // Holds only while no tuning master is present; registering the client does not need one.
    EXPECT_FALSE(MTS_HasMaster(d.tuningClient));
}

// Panic fades out, clears the memory and carries on; its switch then returns to Off (and the host hears of
// it), while a bypass fade leaves Bypass alone.
TEST(Brindlesky_Delay, PanicSwitchReturnsToOffOnceItsFadeHasEnded)
{
    struct Case {
        int index;
        bool returnsToOff;
    };
    for (const Case c : { Case { Delay::kPanic, true }, Case { Delay::kBypass, false } }) {
        ModuleHarness<Delay> h("Delay: Delay");
        h.process.info->tempo = 120.0;
        h.setInput(0.25f, 0.25f);
        h.runBlocks(8);
        Delay::Values* values = h.values<Delay::Values>();
        (c.index == Delay::kPanic ? values->Panic : values->Bypass) = 1;
        float one = 1.0f;
        h.module->setParameter(&c.index, &one, nullptr);
        ASSERT_EQ(h.module->voice0()->bypassState, Delay::kFadingOut);
        // Called in mid-fade, finishPanic must leave the switch alone.
        h.module->finishPanic();
        EXPECT_TRUE(h.engine.sets.empty()) << "the switch went off before the fade ended";
        // At most 400 blocks of 64 samples, about 0.53 seconds at 48 kHz, so a fade that never
        // ends fails the next check instead of hanging the test.
        for (int block = 0; block < 400 && h.module->voice0()->bypassState == Delay::kFadingOut; ++block)
            h.runBlocks(1);
        ASSERT_NE(h.module->voice0()->bypassState, Delay::kFadingOut);
        h.module->finishPanic();
        // The engine numbers parameters across modules, so the module's base is added to its own
        // index.
        const int id = h.module->parameterBase + c.index;
        if (c.returnsToOff) {
            ASSERT_EQ(h.engine.sets, std::vector<int> { id });
            EXPECT_EQ(h.engine.notices, (std::vector<std::pair<int, int>> { { 1, id } }));
        } else {
            EXPECT_TRUE(h.engine.sets.empty());
        }
        // Taken once: a later tick changes nothing.
        h.engine.sets.clear();
        h.module->finishPanic();
        EXPECT_TRUE(h.engine.sets.empty());
    }
}
