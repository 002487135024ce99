/*
 * Drives input and source jacks through a headless engine and view, then compares engine values,
 * jack state, undo history and log text with what is expected. An input jack turns its selector's
 * value into a text and looks for a source jack named "Wire@" plus that text, so names are the
 * link between the two kinds. One input jack, the boss, also carries two text parameters that hold
 * the stacking and the colours of the registered jacks. Weight, transparency, colour seed, shading
 * and the paint worker are shared by the whole process, so SetUp and TearDown reset much of it.
 * Identifiers, and the tests that need them, depend on initialise() running after the jacks are
 * placed.
 */
#include "KT_View_Wire.h"

#include "KT_Colour.h"
#include "KT_WireColourMap.h"

#include "GoldenImage.h"
#include "KtWireSample.h"
#include "ViewFixture.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two source selectors (Sel1, Sel2: 0 to 4), the boss's two texts, source jacks for every value text
// of the selectors, and jacks made by make / place.
class WireTest : public ViewFixture {
protected:
    void SetUp() override
    {
        // The order matters from here on: the interface is built on the engine and the view
        // manager on the interface, and the jacks below are placed through that manager.
        KT_View_WireOut::registerType();
        engine = std::make_unique<KT_HeadlessTestProduct>(0, 1, false, true);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        if (!viewMan->findColour("WireC1"))
            viewMan->registerBuiltinControls();
        root = make<TestControl>({ 0, 0, 600, 400 });
        root->acceptClick = false;
        // These four settings are static or global and outlive a test. Without the reset, a jack's
        // first colour number and the drawn look would depend on which tests ran before.
        KT_View_WireIn::setConstructionSeed(0);
        KT_View_WireIn::setWireColourCounter(0);
        setWireWeight(kWireSlim);
        setWireTransparency(kWireSeeThru);
    }
    KT_parameter* wparam(const char* name) { return viewInterface->findParameter("Wires", name); }
    float wireValue(const char* name) { return engine->getParameterValue(wparam(name)->ParamID, false); }
    /** The value text of Sel1's value v, as the jacks name their sources. */
    std::string text(int v) { return probe()->getSourceNames()[size_t(v)]; }
    // Builds a jack bound to Sel1 on first use and keeps it. It has no parent, so it is not among
    // the jacks under root, and text() can ask it for source names before a test has placed
    // anything.
    KT_View_WireIn* probe()
    {
        if (!mProbe) {
            mProbe = std::make_unique<KT_View_WireIn>(viewMan.get(), nullptr);
            mProbe->connectParameterPort(0, wparam("Sel1"));
        }
        return mProbe.get();
    }
    // Names the jack after the value text v, which is what makes it findable. A jack wired to v
    // before this call has no source until the lookup runs again.
    KT_View_WireOut* out(int v, const KT_Rect& r)
    {
        auto* jack = place<KT_View_WireOut>(r, root);
        jack->setName("Wire@" + text(v));
        return jack;
    }
    // A null selector leaves port 0 unbound, for tests that need a jack without a value. With boss
    // set, ports 1 and 2 take the sequence text and the colour text, which makes this jack the
    // keeper of both for the others.
    KT_View_WireIn* in(const char* selector, const KT_Rect& r, bool boss = false)
    {
        auto* jack = place<KT_View_WireIn>(r, root);
        if (selector)
            jack->connectParameterPort(0, wparam(selector));
        if (boss) {
            jack->connectParameterPort(1, wparam("WireSeq"));
            jack->connectParameterPort(2, wparam("WireCol"));
        }
        return jack;
    }
    // Sent to the root control, not to one jack, in the way the view announces that it is ready.
    // Identifiers, the boss link and a second search for missing sources depend on it.
    void initialise() { viewMan->getRootControl()->sendMessage(0, KT_View_WireIn::kMessageViewInitialized, 0, nullptr); }
    /** A source on value 1, the boss c and the jacks a and b, all wired to it and registered. */
    std::array<KT_View_WireIn*, 3> wiredTrio()
    {
        // The source comes first so that the selects below find it. The jacks are initialised
        // before they are wired, because the sequence and colour texts refer to them by
        // identifier. The returned order is boss, then the Sel2 jack, then the Wide jack.
        out(1, { 300, 10, 24, 24 });
        std::array<KT_View_WireIn*, 3> jacks { in("Sel1", { 0, 300, 24, 24 }, true), in("Sel2", { 40, 300, 24, 24 }),
            in("Wide", { 80, 300, 24, 24 }) };
        initialise();
        for (KT_View_WireIn* j : jacks)
            select(j, 1);
        return jacks;
    }
    // Goes through ParameterValueSet, which also changes the engine's value, as a user's edit
    // would. Tests that call setParameterValue instead play a value arriving at the jack from
    // outside.
    void select(KT_View_WireIn* jack, float v)
    {
        jack->ParameterValueSet(0, &v);
    }
    // Modifiers go with the press and the later events get 0, so a shift or control gesture passes
    // here only if the jack remembers its kind from the press. A single drag event leads straight
    // to the end point.
    void gesture(KT_ViewControl* c, vec2 from, vec2 to, int modifiers = 0)
    {
        c->dispatchMouseDown(from, modifiers);
        c->dispatchMouseDrag(to, 0);
        c->dispatchMouseUp(to, 0);
    }
    // Packs red into the top byte and alpha into the lowest, so red FF, green 88, blue 00, alpha
    // FF reads 0xFF8800FF. A null colour gives 0, which the "-1" case below relies on.
    uint32_t rgba(KT_Colour* c)
    {
        if (!c)
            return 0;
        const auto b = c->getRGBA8();
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    // The probe was built on viewMan and the worker paints for jacks, so both go before the base
    // class takes the view apart.
    void TearDown() override
    {
        mProbe.reset();
        killWirePaintWorker();
        ViewFixture::TearDown();
    }

    TestControl* root = nullptr;
    std::unique_ptr<KT_View_WireIn> mProbe;
};

} // namespace

TEST_F(WireTest, BuiltInCableColoursAndColourNumbers)
{
    const uint32_t expected[6] = { 0xFF8800FF, 0x8080FFFF, 0xFF0000FF, 0xFFFF00FF, 0x60FF60FF, 0xAFAFAFFF };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rgba(viewMan->findColour(("WireC" + std::to_string(i + 1)).c_str())), expected[i]) << i;

    KT_View_WireIn* jack = in("Sel1", { 10, 10, 24, 24 });
    // Numbers wrap over the six colours: 7 % 6 is 1 and 11 % 6 is 5, with the letters after the
    // digits ignored. The value -1 is kept as it is and yields no colour.
    struct Case {
        const char* value;
        int index;
        uint32_t colour;
    } cases[] = { { "7", 1, 0x8080FFFF }, { "0", 0, 0xFF8800FF }, { "11abc", 5, 0xAFAFAFFF }, { "-1", -1, 0 } };
    for (const Case& c : cases) {
        jack->setProperty("WireColor", 0, c.value);
        EXPECT_EQ(jack->getColourIndex(), c.index) << c.value;
        EXPECT_EQ(rgba(jack->getColour(KT_View_WireIn::kWire)), c.colour) << c.value;
    }
}

TEST_F(WireTest, ConstructionSeedShiftsAndAddsForEveryJack)
{
    // Each new jack shifts the seed right by four bits, adds one and takes the result modulo 6.
    // 0x1234 becomes 0x123 + 1 = 0x124 (292), colour 4; then 0x12 + 1 = 0x13 (19), colour 1.
    KT_View_WireIn::setConstructionSeed(0x1234);
    KT_View_WireIn* a = in(nullptr, { 0, 0, 24, 24 });
    KT_View_WireIn* b = in(nullptr, { 0, 0, 24, 24 });
    EXPECT_EQ(a->getColourIndex(), 0x124 % 6);
    EXPECT_EQ(b->getColourIndex(), 0x13 % 6);
}

TEST_F(WireTest, SelectorValueFindsItsSourceJack)
{
    KT_View_WireOut* three = out(3, { 100, 10, 24, 24 });
    KT_View_WireIn* jack = in("Sel1", { 10, 200, 24, 24 });
    // The value is rounded to the nearest whole number before it picks a text, so 2.6 means source
    // 3 and not 2.
    const float v = 2.6f;
    jack->setParameterValue(0, &v);
    EXPECT_EQ(jack->getWireValue(), 3);
    EXPECT_EQ(jack->getSource(), three);
    EXPECT_GE(viewMan->findOnTop(jack), 0);
    EXPECT_EQ(rgba(three->getWireColour()), rgba(jack->getColour(KT_View_WireIn::kWire)));
    // The cable runs from the source's centre (112, 22) to the jack's centre (22, 212). The jack's
    // bounds must grow to hold it, with at least 8 units beyond the plug's centre at the lower
    // end.
    KT_Rect bounds;
    jack->getBounds(bounds);
    EXPECT_LE(bounds.x, 112 - 8);
    EXPECT_GE(bounds.y + bounds.h, 212 + 8);

    // Outside the parameter's range no source is named (and nothing is read past the texts).
    for (float bad : { 9.0f, -3.0f, 1e9f }) {
        jack->setParameterValue(0, &bad);
        EXPECT_EQ(jack->getSource(), nullptr) << bad;
        EXPECT_TRUE(jack->isSourceMissing()) << bad;
    }
    // Value 0 means unwired, not wired to the first source. So nothing counts as missing, although
    // no jack is named after text 0, and the jack leaves the on-top list because it has no cable
    // to draw.
    const float zero = 0;
    jack->setParameterValue(0, &zero);
    EXPECT_FALSE(jack->isSourceMissing());
    EXPECT_LT(viewMan->findOnTop(jack), 0);
}

TEST_F(WireTest, WireUpConnectsByNameWithOneUndoStep)
{
    out(2, { 100, 10, 24, 24 });
    KT_View_WireIn* jack = in("Sel1", { 10, 200, 24, 24 });
    // A prefix without a value text, no prefix at all, an empty name and an unknown value must
    // each leave the selector at 0.
    for (const char* name : { "Wire@", "Wire", "", "Wire@nothing" }) {
        jack->setProperty("WireUp!", 0, name);
        EXPECT_EQ(wireValue("Sel1"), 0) << name;
    }
    // A refused name must not leave an undo group open, or the next edit would be merged into it.
    EXPECT_FALSE(viewMan->hasUndoGroupOpen());
    jack->setProperty("WireUp!", 0, ("Wire@" + text(2)).c_str());
    EXPECT_EQ(wireValue("Sel1"), 2);
    EXPECT_EQ(jack->getWireValue(), 2);
    // Closes the group that the connection opened, so the history can be counted and undone. The
    // refused names above must not have added a step, hence exactly 1.
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
    viewMan->undo();
    EXPECT_EQ(wireValue("Sel1"), 0);
}

TEST_F(WireTest, LateSourceIsLookedUpAgainAtInitialisation)
{
    // Both jacks are wired before their sources exist. Only the one for value 1 gets a source
    // later, so the two cover both outcomes of the second lookup.
    KT_View_WireIn* early = in("Sel1", { 10, 200, 24, 24 });
    KT_View_WireIn* lost = in("Sel2", { 50, 200, 24, 24 });
    select(early, 1);
    select(lost, 4);
    EXPECT_TRUE(early->isSourceMissing());
    KT_View_WireOut* one = out(1, { 100, 10, 24, 24 });
    // Capturing starts after the selects, so messages from the first failed lookups cannot be
    // mistaken for those of initialisation.
    LogCapture log;
    initialise();
    const std::string text = log.take();
    EXPECT_EQ(early->getSource(), one);
    EXPECT_FALSE(early->isSourceMissing());
    EXPECT_GE(viewMan->findOnTop(early), 0);
    EXPECT_EQ(text.find(std::string("oopsie, still no Wiresource: ") + early->getName()), std::string::npos);
    // The message names the jack and then the source it wanted. The fixture's text() needs "this"
    // because the local string has the same name.
    EXPECT_NE(text.find(std::string("oopsie, still no Wiresource: ") + lost->getName() + " - Wire@" + this->text(4)),
        std::string::npos);
}

TEST_F(WireTest, ShadingPropertiesAreSharedByEveryCable)
{
    KT_View_WireIn* a = in(nullptr, { 0, 0, 24, 24 });
    // Set through one jack, then read from the shared settings and from the properties that
    // another jack writes out.
    a->setProperty("Roundness", 0, "0.8");
    EXPECT_FLOAT_EQ(getWireShading().roundness, 0.8f);
    KT_View_WireIn* b = in(nullptr, { 0, 0, 24, 24 });
    const std::string setup = written([&](std::FILE* f) { b->outputProperties(f); });
    EXPECT_NE(setup.find("Roundness"), std::string::npos);
    // SetUp does not reset the shading, so the value is put back by hand; otherwise 0.8 would stay
    // in force for whatever runs next in this process.
    a->setProperty("Roundness", 0, "0.35");
}

// ---- The boss -----------------------------------------------------------------------------------

TEST_F(WireTest, IdentifiersHashNamesAndStepPastCollisions)
{
    KT_View_WireIn* boss = in("Sel1", { 0, 300, 24, 24 }, true);
    KT_View_WireIn* twin = in("Sel1", { 40, 300, 24, 24 });
    KT_View_WireIn* unbound = in(nullptr, { 80, 300, 24, 24 });
    initialise();
    // The expected hash runs over the selector's name and then the module's name, multiplying by
    // 37 with 32-bit wrap-around. "Se" gives 83 * 37 + 101 = 3172 after two letters.
    uint32_t h = 0;
    for (const char* s : { "Sel1", "Wire Module" })
        for (; *s; ++s)
            h = h * 37 + uint32_t(*s);
    // Writes three base-62 digits with the lowest first, so 63 becomes "110". Higher parts of the
    // hash are dropped, so two different hashes can still meet in one identifier.
    auto id = [](uint32_t v) {
        const char* d = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        return std::string { d[v % 62], d[v / 62 % 62], d[v / 3844 % 62] };
    };
    EXPECT_EQ(boss->getWireId(), id(h));
    // The twin has the same selector and therefore the same hash. It registers after the boss,
    // finds the identifier taken and moves on by one. A jack without a selector has nothing to
    // hash and stays at "000".
    EXPECT_EQ(twin->getWireId(), id(h + 1));
    EXPECT_STREQ(unbound->getWireId(), "000");
    EXPECT_EQ(boss->findWire(twin->getWireId()), twin);
    EXPECT_EQ(twin->getBoss(), boss);
    EXPECT_EQ(boss->findWire("zzz"), nullptr);

    // A jack that goes leaves the list; a boss that goes is forgotten.
    const std::string twinId = twin->getWireId();
    // The identifier was copied above because the jack that holds its text is about to be
    // destroyed. remove() detaches the jack from its parent, and the delete is then the test's own
    // task.
    twin->remove();
    delete twin;
    EXPECT_EQ(boss->findWire(twinId.c_str()), nullptr);
    boss->remove();
    delete boss;
    EXPECT_EQ(unbound->getBoss(), nullptr);
    unbound->setProperty("WireColor", 0, nullptr); // no boss to tell: logged only
}

TEST_F(WireTest, StackingIsWrittenAndReadBack)
{
    auto [c, a, b] = wiredTrio();
    // Stack a on c's plug and b on a's by dragging a new cable onto the plug.
    const float zero = 0;
    // A press on a wired jack pulls its plug out. Both are set to 0 first so that the gestures
    // start new cables instead.
    a->ParameterValueSet(0, &zero);
    b->ParameterValueSet(0, &zero);
    gesture(a, { 52, 312 }, { 12, 312 });
    gesture(b, { 92, 312 }, { 52, 312 });
    ASSERT_EQ(a->getChainedFrom(), c);
    ASSERT_EQ(b->getChainedFrom(), a);
    // An entry reads "upper>lower:", the stacked jack first and the one it sits on second. The
    // text must come out as a on c, then b on a.
    const std::string expected = std::string(a->getWireId()) + ">" + c->getWireId() + ":" + b->getWireId() + ">"
        + a->getWireId() + ":";
    EXPECT_EQ(c->getSequenceText(), expected);

    // An arriving text is applied at the next tick; only pairs on the same source value stack again.
    std::string arriving = std::string(b->getWireId()) + ">" + c->getWireId() + ":";
    c->setParameterValue(1, arriving.c_str());
    EXPECT_TRUE(c->isResequencePending());
    c->timer();
    EXPECT_FALSE(c->isResequencePending());
    // The text replaces the whole stacking instead of adding to it: a is not mentioned, so it is
    // no longer stacked, although it keeps its source.
    EXPECT_EQ(b->getChainedFrom(), c);
    EXPECT_EQ(a->getChainedFrom(), nullptr);
}

TEST_F(WireTest, SequenceTextsOfTenThousandCharactersAreReadNoLonger)
{
    out(1, { 300, 10, 24, 24 });
    KT_View_WireIn* c = in("Sel1", { 0, 300, 24, 24 }, true);
    KT_View_WireIn* a = in("Sel2", { 40, 300, 24, 24 });
    initialise();
    select(c, 1);
    select(a, 1);
    // The pair is 8 characters long: two identifiers of three, ">" and ":". It comes last in the
    // text, so it is applied only if reading gets all the way to the end.
    const std::string pair = std::string(a->getWireId()) + ">" + c->getWireId() + ":";
    for (size_t length : { size_t(10000), size_t(10001) }) {
        // For length 10000 the filler takes 9992 characters. Its last one is ":" so that the pair
        // behind it starts a new entry and does not run into the x's.
        std::string textIn(length - pair.size(), 'x');
        textIn[textIn.size() - 1] = ':';
        textIn = textIn.substr(0, textIn.size() - 1) + ":" ; // filler ends with a delimiter
        textIn = textIn.substr(0, length - pair.size()) + pair;
        ASSERT_EQ(textIn.size(), length);
        LogCapture log;
        c->setParameterValue(1, textIn.c_str());
        c->timer();
        const bool refused = log.take().find("reSequenceWires exceeds max length of 10kB") != std::string::npos;
        // The limit is inclusive: 10000 characters are read and 10001 refused. The second pass
        // begins with a stacked on c by the first, so the null expected there also shows that a
        // refused text leaves no old stacking behind.
        EXPECT_EQ(refused, length > 10000) << length;
        EXPECT_EQ(a->getChainedFrom(), length > 10000 ? nullptr : c) << length;
    }
}

TEST_F(WireTest, OrphanedStackedWiresGoInOneUndoStep)
{
    auto [c, a, b] = wiredTrio();
    const std::string stacked = std::string(a->getWireId()) + ">" + c->getWireId() + ":" + b->getWireId() + ">"
        + a->getWireId() + ":";
    c->setParameterValue(1, stacked.c_str());
    c->timer();
    ASSERT_EQ(b->getChainedFrom(), a);
    // Closes whatever the setup recorded, so that the count taken next is compared with the
    // removal alone.
    viewMan->commitUndo();
    const int before = viewMan->getUndoHistorySize();
    // c's wire goes away without telling the stacked jacks: both chains now end unwired.
    const float zero = 0;
    c->setParameterValue(0, &zero);
    LogCapture log;
    c->removeOrphanWires();
    const std::string text = log.take();
    EXPECT_NE(text.find("will remove orphan wire: "), std::string::npos);
    // Sel2 hangs directly on c and Wide hangs on Sel2. Both must reach 0, so the search has to
    // follow a chain to its end and not just look one step down.
    EXPECT_EQ(wireValue("Sel2"), 0);
    EXPECT_EQ(wireValue("Wide"), 0);
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), before + 1);
}

TEST_F(WireTest, ColourTextRecordsEveryJackAndQueuedJobsAreDropped)
{
    out(1, { 300, 10, 24, 24 });
    KT_View_WireIn* boss = in("Sel1", { 0, 300, 24, 24 }, true);
    KT_View_WireIn* a = in("Sel2", { 40, 300, 24, 24 });
    initialise();
    ASSERT_NE(boss->getColourText(), nullptr);
    WireColourMap map(128);
    map.fromString(boss->getColourText());
    // Entries are keyed by wire identifier and hold the colour number as decimal text. The jack
    // already has an entry although no colour was set on it by hand.
    EXPECT_EQ(map.get(a->getWireId()), std::to_string(a->getColourIndex()));
    a->setProperty("WireColor", 0, "4");
    map.fromString(boss->getColourText());
    EXPECT_EQ(map.get(a->getWireId()), "4");
    // A null colour takes the jack's entry out of the boss's text, which is different from storing
    // some default number.
    a->setProperty("WireColor", 0, nullptr);
    map.fromString(boss->getColourText());
    EXPECT_FALSE(map.has(a->getWireId()));

    // A colour text that arrives takes the registered jacks' queued renderings off the queue.
    killWirePaintWorker();
    select(a, 1);
    // Queued with the worker stopped beforehand, since a running worker takes jobs off the queue
    // as well and would upset the count below.
    PaintWireJob job;
    job.wireView = a;
    queuePaintWireJob(job);
    const int queued = getSizeOfPaintWireJobQueue();
    const std::string colours = std::string(a->getWireId()) + ">2";
    boss->setParameterValue(2, colours.c_str());
    EXPECT_EQ(getSizeOfPaintWireJobQueue(), queued - 1);
    // The queued rendering goes as soon as the text arrives, but the new colour is applied at the
    // tick, just as the sequence text is.
    boss->timer();
    EXPECT_EQ(a->getColourIndex(), 2);
}

TEST_F(WireTest, ASequenceThatDoesNotFitItsParameterIsNotSent)
{
    out(1, { 300, 10, 24, 24 });
    // The boss's sequence text lives in a 32-byte parameter: three entries of 8 characters fit, four do not.
    KT_View_WireIn* boss = in("Sel1", { 0, 300, 24, 24 });
    // Bound by hand because in() would attach the roomy sequence parameter; this test needs one
    // that fills up after a few entries.
    boss->connectParameterPort(1, viewInterface->findParameter("Test", "Text"));
    boss->connectParameterPort(2, wparam("WireCol"));
    const char* selectors[] = { "Sel2", "Wide", "Wider" };
    std::vector<KT_View_WireIn*> jacks;
    for (int i = 0; i < 3; ++i)
        jacks.push_back(in(selectors[i], { float(40 + 40 * i), 300, 24, 24 }));
    auto* fourth = place<KT_View_WireIn>({ 160, 300, 24, 24 }, root);
    fourth->connectParameterPort(0, viewInterface->findParameter("Test", "Int"));
    jacks.push_back(fourth);
    initialise();
    select(boss, 1);
    auto engineText = [&] {
        return std::string(static_cast<const char*>(viewInterface->getParameterValue(
            viewInterface->findParameter("Test", "Text")->ParamID)));
    };
    // The jacks stand 40 apart, so their centres are at x 52, 92 and 132. Each cable is dropped on
    // the boss's plug at x 12 and adds one entry of 8 characters, 24 in the end.
    for (size_t i = 0; i < 3; ++i)
        gesture(jacks[i], { 52 + 40 * float(i), 312 }, { 12, 312 });
    ASSERT_EQ(jacks[2]->getChainedFrom(), boss);
    const std::string three = engineText();
    EXPECT_EQ(three.size(), 24u);
    // Stacking the fourth would need 33 bytes: the text is not sent, and not cut either.
    LogCapture refused;
    gesture(fourth, { 172, 312 }, { 12, 312 });
    EXPECT_NE(refused.take().find("does not fit"), std::string::npos);
    // Four entries take 32 characters and a terminator makes 33. Engine and boss must both keep
    // the earlier text, or the two would disagree about the stacking.
    EXPECT_EQ(engineText(), three);
    EXPECT_EQ(std::string(boss->getSequenceText()), three);
}

TEST_F(WireTest, DamagedTextsAreReadSafelyAndLoggedAsData)
{
    out(1, { 300, 10, 24, 24 });
    KT_View_WireIn* boss = in("Sel1", { 0, 300, 24, 24 }, true);
    in("Sel2", { 40, 300, 24, 24 });
    initialise();
    // The fixed seed gives the same texts in each run, so a failure can be repeated. The
    // 20000-character texts lie beyond the length limit, the others within it.
    std::mt19937 random(7);
    std::vector<std::string> texts = { "", ":", ">", ">>>>", "::::", "\\", "\\\\>\\:", "%s%n%s%n", std::string(20000, 'a'),
        std::string(20000, ':'), std::string(20000, '>') };
    for (int i = 0; i < 50; ++i) {
        std::string t(size_t(random() % 300), ' ');
        // Draws from nine characters, the two delimiters, the backslash and the percent sign among
        // them, so that broken pairs and half-finished escapes turn up often.
        for (char& ch : t)
            ch = "ab0:>\\%sn"[random() % 9];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        LogCapture log;
        boss->setParameterValue(1, t.c_str());
        boss->setParameterValue(2, t.c_str());
        boss->timer();
        // Walks the stacking that the damaged text left behind, which must still be something that
        // can be followed.
        boss->rebuildWireSequence(boss);
        const std::string logged = log.take();
        EXPECT_EQ(logged.find("(null)"), std::string::npos);
        // The text holds format directives. Finding it unchanged in the log shows that it was
        // passed as an argument and not used as the format itself.
        if (t == "%s%n%s%n") {
            EXPECT_NE(logged.find("%s%n%s%n"), std::string::npos); // written as it stands
        }
    }
    // The first two values lie just outside 0 to 4, the others far outside the range of an int.
    // There is no expectation here: the loop passes by coming back.
    for (float bad : { -1.0f, 5.0f, 1e30f, -1e30f })
        boss->setParameterValue(0, &bad);
}

// ---- Gestures -----------------------------------------------------------------------------------

TEST_F(WireTest, DroppingASourceCableConnectsWithOneUndoStep)
{
    KT_View_WireOut* source = out(2, { 300, 10, 24, 24 });
    KT_View_WireIn* jack = in("Sel1", { 10, 300, 24, 24 });
    in("Sel2", { 100, 300, 24, 24 }, true);
    initialise();
    // Starts from a closed history. The count after the gesture is taken without another commit,
    // so the drop itself must finish its undo step.
    viewMan->commitUndo();
    const int before = viewMan->getUndoHistorySize();
    gesture(source, { 312, 22 }, { 22, 312 });
    EXPECT_EQ(wireValue("Sel1"), 2);
    EXPECT_EQ(jack->getSource(), source);
    EXPECT_EQ(jack->getColourIndex(), source->getColourIndex());
    EXPECT_EQ(viewMan->getUndoHistorySize(), before + 1);
    // After the drop the source must no longer be on top and the shared gesture flag must be
    // clear, or the next press would begin in the wrong state.
    EXPECT_LT(viewMan->findOnTop(source), 0);
    EXPECT_FALSE(KT_View_WireIn::isWireGestureActive());
    // Dropped on nothing: nothing changes.
    gesture(source, { 312, 22 }, { 500, 200 });
    EXPECT_EQ(wireValue("Sel1"), 2);
}

TEST_F(WireTest, PullingAPlugMovesOrRemovesTheWire)
{
    KT_View_WireOut* source = out(2, { 300, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 }, true);
    KT_View_WireIn* b = in("Sel2", { 60, 300, 24, 24 });
    initialise();
    select(a, 2);
    // A colour chosen by hand, so that finding 3 on the other jack can be put down to the move.
    a->setProperty("WireColor", 0, "3");
    // Onto another input jack: the wire moves there with its colour.
    gesture(a, { 22, 312 }, { 72, 312 });
    EXPECT_EQ(wireValue("Sel1"), 0);
    EXPECT_EQ(wireValue("Sel2"), 2);
    EXPECT_EQ(b->getSource(), source);
    EXPECT_EQ(b->getColourIndex(), 3);
    // Onto empty space: the wire and its colour go.
    gesture(b, { 72, 312 }, { 500, 200 });
    EXPECT_EQ(wireValue("Sel2"), 0);
    EXPECT_EQ(b->getSource(), nullptr);
    WireColourMap map(128);
    // The boss is a, so its text is the one to read, although the wire that was removed belonged
    // to b.
    map.fromString(a->getColourText());
    EXPECT_FALSE(map.has(b->getWireId()));
}

TEST_F(WireTest, DroppingAPlugOnAJackOfTheSameSourceIsCircular)
{
    out(2, { 300, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    KT_View_WireIn* b = in("Sel2", { 60, 300, 24, 24 });
    select(a, 2);
    select(b, 2);
    LogCapture log;
    // Moving the plug would join two jacks that already share source 2. The dragged wire is
    // dropped and the one that was there stays, with a log line instead of a new connection.
    gesture(a, { 22, 312 }, { 72, 312 });
    EXPECT_NE(log.take().find("circular, eh?"), std::string::npos);
    EXPECT_EQ(wireValue("Sel1"), 0);
    EXPECT_EQ(wireValue("Sel2"), 2);
}

TEST_F(WireTest, ShiftDragClonesAndControlDragMovesAllWires)
{
    KT_View_WireOut* one = out(1, { 300, 10, 24, 24 });
    KT_View_WireOut* three = out(3, { 400, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    KT_View_WireIn* b = in("Sel2", { 60, 300, 24, 24 });
    select(a, 1);
    // With shift held at the press, the plug stays where it is and a copy of the wire goes to the
    // other jack.
    gesture(a, { 22, 312 }, { 72, 312 }, KT_ViewControl::kModShift);
    EXPECT_EQ(wireValue("Sel1"), 1); // the original stays
    EXPECT_EQ(wireValue("Sel2"), 1);
    EXPECT_EQ(b->getSource(), one);

    // A control-drag that starts on a source takes along the wires of the jacks connected to it:
    // both selectors go from 1 to 3, and to 0 when the bundle is dropped on nothing.
    gesture(one, { 312, 22 }, { 412, 22 }, KT_ViewControl::kModControl);
    EXPECT_EQ(wireValue("Sel1"), 3);
    EXPECT_EQ(wireValue("Sel2"), 3);
    EXPECT_EQ(a->getSource(), three);
    gesture(three, { 412, 22 }, { 500, 200 }, KT_ViewControl::kModControl);
    EXPECT_EQ(wireValue("Sel1"), 0);
    EXPECT_EQ(wireValue("Sel2"), 0);
}

TEST_F(WireTest, QuickClickChangesTheColourAndDoubleClickRemovesWithUndo)
{
    out(1, { 300, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    // The jack's own clock: a busy machine must not turn the quick click into a long press.
    std::chrono::steady_clock::time_point now {};
    // The lambda reads now by reference, so adding to now moves the jack's time forward without
    // waiting.
    a->setClock([&now] { return now; });
    select(a, 1);
    const int colour = a->getColourIndex();
    a->dispatchMouseDown({ 22, 312 }, 0);
    // 249 ms still counts as a quick click and 250 ms, used below, as a long press; the pair pins
    // the limit from both sides.
    now += std::chrono::milliseconds(249);
    a->dispatchMouseUp({ 22, 312 }, 0);
    EXPECT_NE(a->getColourIndex(), colour);
    EXPECT_EQ(wireValue("Sel1"), 1);
    // A long press gives it the source jack's colour number (0 before that jack's first press).
    a->dispatchMouseDown({ 22, 312 }, 0);
    now += std::chrono::milliseconds(250);
    a->dispatchMouseUp({ 22, 312 }, 0);
    EXPECT_EQ(a->getColourIndex(), 0);

    viewMan->commitUndo();
    const int before = viewMan->getUndoHistorySize();
    a->doubleClick({ 22, 312 }, 0);
    EXPECT_EQ(wireValue("Sel1"), 0);
    EXPECT_EQ(a->getSource(), nullptr);
    // Closes the step so that it can be counted. The undo must then bring back the selector's
    // value 1 in one go.
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), before + 1);
    viewMan->undo();
    EXPECT_EQ(wireValue("Sel1"), 1);
}

TEST_F(WireTest, ANewCableFromAnEmptyJackConnectsToTheSourceDroppedOn)
{
    KT_View_WireOut* source = out(4, { 300, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    gesture(a, { 22, 312 }, { 312, 22 });
    EXPECT_EQ(wireValue("Sel1"), 4);
    EXPECT_EQ(a->getSource(), source);
    // The cable ended on the source itself and not on another jack's plug, so there is nothing for
    // it to be stacked on.
    EXPECT_EQ(a->getChainedFrom(), nullptr);
    // Dropped elsewhere: nothing, and the jack leaves the on-top list.
    KT_View_WireIn* b = in("Sel2", { 60, 300, 24, 24 });
    gesture(b, { 72, 312 }, { 500, 200 });
    EXPECT_EQ(wireValue("Sel2"), 0);
    EXPECT_LT(viewMan->findOnTop(b), 0);
}

// ---- Menus --------------------------------------------------------------------------------------

TEST_F(WireTest, SourceItemsOnlyForTwentyStepsOrFewer)
{
    // Sel1 runs from 0 to 4 and offers five items. Wide has 20 steps and so 21 values, the most
    // that is still listed; Wider is past the limit and lists none.
    struct Case {
        const char* selector;
        int sourceItems;
    } cases[] = { { "Sel1", 5 }, { "Wide", 21 }, { "Wider", 0 } };
    for (const Case& c : cases) {
        // The jacks of earlier rounds stay at the same spot. The press is sent to the jack
        // directly, so the overlap does not matter.
        KT_View_WireIn* jack = in(c.selector, { 10, 300, 24, 24 });
        const auto items = menuOf([&] { jack->dispatchMouseDown({ 22, 312 }, KT_ViewControl::kModControl); });
        // Source items are recognised as checkable items whose text begins with a digit. The cast
        // matters because isdigit is undefined for negative char values.
        int count = 0;
        for (const auto& [itemText, flags] : items)
            count += (flags & KT_ViewMan::kFlagCheckable) && !itemText.empty()
                && std::isdigit(static_cast<unsigned char>(itemText[0]));
        EXPECT_EQ(count, c.sourceItems) << c.selector;
    }
}

TEST_F(WireTest, MenuChoicesSetTheSourceAndTheSharedLook)
{
    KT_View_WireOut* three = out(3, { 300, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    // menuOf opens the menu and, given a text, picks the item of that name, so this passes through
    // the same path as a user's choice.
    menuOf([&] { a->dispatchMouseDown({ 22, 312 }, KT_ViewControl::kModControl); }, text(3).c_str());
    EXPECT_EQ(wireValue("Sel1"), 3);
    EXPECT_EQ(a->getSource(), three);
    menuOf([&] { a->dispatchMouseDown({ 22, 312 }, KT_ViewControl::kModControl); }, "x-ray");
    EXPECT_EQ(getWireTransparency(), kWireXRay);
    EXPECT_STREQ(viewMan->getPreference("Wire In", "WireTransparency", 0), "x-ray");
    menuOf([&] { a->dispatchMouseDown({ 22, 312 }, KT_ViewControl::kModControl); }, "natural");
    EXPECT_EQ(getWireWeight(), kWireNatural);
    EXPECT_STREQ(viewMan->getPreference("Wire In", "WireWeight", 0), "natural");
    // Another jack re-reads both when the view says the preferences changed.
    setWireWeight(kWireSlim);
    // The shared weight was changed behind the preference's back. The message must bring "natural"
    // back from the stored preference.
    a->receiveMessage(nullptr, KT_View_WireIn::kMessagePreferencesChanged, 0, nullptr);
    EXPECT_EQ(getWireWeight(), kWireNatural);
}

TEST_F(WireTest, CreateWireSourceClonesForAllButTheLastValue)
{
    KT_View_WireOut* two = out(2, { 300, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    select(a, 2);
    root->setEditMode(true);
    menuOf([&] { a->performEditMenu({ 22, 312 }, true); }, "Create WireSource clones");
    root->setEditMode(false);
    KT_ViewControl* r = viewMan->getRootControl();
    // Values 0 to 3 must have a source afterwards, the last value 4 must not. For value 2 the
    // lookup must still find the existing jack, so no second one may hide it.
    for (int v = 0; v < 4; ++v)
        EXPECT_NE(KT_GuiObject::findByName(r, ("Wire@" + text(v)).c_str()), nullptr) << v;
    EXPECT_EQ(KT_GuiObject::findByName(r, ("Wire@" + text(4)).c_str()), nullptr);
    EXPECT_EQ(KT_GuiObject::findByName(r, ("Wire@" + text(2)).c_str()), two);
}

// ---- Threads ------------------------------------------------------------------------------------

TEST_F(WireTest, JacksComeAndGoWhileTheirCablesRender)
{
    out(1, { 300, 10, 24, 24 });
    setWireWeight(kWireNatural);
    // Odd rounds wait until the painting is done. Even rounds delete the jack at once, with its
    // job possibly still queued or being painted. The 20 seconds merely keep a stuck worker from
    // hanging the run.
    for (int round = 0; round < 20; ++round) {
        KT_View_WireIn* jack = in("Sel1", { float(10 + round), 300, 24, 24 });
        select(jack, 1);
        jack->requestPaintWireJob();
        if (round % 2) {
            ASSERT_TRUE(jack->waitForPaintJob(std::chrono::seconds(20)));
        }
        jack->remove();
        delete jack;
    }
    setWireWeight(kWireSlim);
}

TEST(WireGolden, JacksStackedPlugAndCablesMatchTheGolden)
{
    // A plain test without the fixture, as the sample draws its own scene. The temporary home
    // keeps it apart from the user's files, and without KT_TEST_DATA the picture is looked up
    // below the current directory.
    TempHome home;
    const char* root = std::getenv("KT_TEST_DATA");
    const std::string golden = std::string(root ? root : ".") + "/data/golden/wires.png";
    EXPECT_TRUE(KtWireSample::draw([&](KT_Context& context) {
        return bool(matchesGolden(context, golden, GoldenTolerance { 3, 0.002 }));
    }));
}

TEST_F(WireTest, AJoiningCableRaisesOneCablePassingNearItsEnds)
{
    out(1, { 300, 10, 24, 24 });
    out(2, { 500, 10, 24, 24 });
    out(3, { 100, 10, 24, 24 });
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    select(a, 1);
    int count = 0;
    const vec2* points = a->getCablePoints(count);
    ASSERT_GT(count, 3);
    const vec2 middle = points[count / 2];
    // b's jack sits on a's cable: a is drawn after b from now on.
    KT_View_WireIn* b = in("Sel2", { middle.x - 12, middle.y - 12, 24, 24 });
    select(b, 2);
    EXPECT_GT(viewMan->findOnTop(a), viewMan->findOnTop(b));
    // A straight cable has too few points to be raised.
    KT_View_WireIn* straight = in("Wide", { 100, 200, 24, 24 });
    select(straight, 3);
    straight->getCablePoints(count);
    ASSERT_LE(count, 3);
    KT_View_WireIn* c = in("Wider", { 100, 150, 24, 24 });
    const int before = viewMan->findOnTop(straight);
    select(c, 2);
    EXPECT_EQ(viewMan->findOnTop(straight), before);
}

TEST_F(WireTest, StackedCablesFollowOrLoseAMovedPlug)
{
    auto [c, a, b] = wiredTrio();
    const std::string stacked = std::string(a->getWireId()) + ">" + c->getWireId() + ":";
    c->setParameterValue(1, stacked.c_str());
    c->timer();
    ASSERT_EQ(a->getChainedFrom(), c);
    out(2, { 500, 10, 24, 24 });
    select(b, 2);
    // c's plug goes to b: a now hangs on b's plug, and b takes c's source.
    gesture(c, { 12, 312 }, { 92, 312 });
    EXPECT_EQ(wireValue("Wide"), 1);
    EXPECT_EQ(wireValue("Sel1"), 0);
    EXPECT_EQ(a->getChainedFrom(), b);
    EXPECT_EQ(wireValue("Sel2"), 1);
    // b's plug pulled out into nothing: a loses its wire too, with its own undo record.
    viewMan->commitUndo();
    const int before = viewMan->getUndoHistorySize();
    gesture(b, { 92, 312 }, { 500, 200 });
    EXPECT_EQ(wireValue("Wide"), 0);
    EXPECT_EQ(wireValue("Sel2"), 0);
    EXPECT_EQ(a->getSource(), nullptr);
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), before + 1);
    viewMan->undo();
    EXPECT_EQ(wireValue("Sel2"), 1);
}

TEST_F(WireTest, ViewMessagesReadPreferencesAndStopTheWorker)
{
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    // Stored before initialise(), which is when they are read. "hair" names an option; the other
    // value does not and must leave the shared setting alone.
    viewMan->setPreference("Wire In", "WireWeight", "hair", 0, 1, false);
    viewMan->setPreference("Wire In", "WireTransparency", "bogus", 0, 1, false);
    initialise();
    EXPECT_EQ(getWireWeight(), kWireHair);
    EXPECT_EQ(getWireTransparency(), kWireSeeThru); // no option matched: unchanged
    out(1, { 300, 10, 24, 24 });
    select(a, 1);
    a->requestPaintWireJob();
    // Painting was just requested, so the message may arrive while the worker is busy. An empty
    // worker name afterwards shows that none is left.
    a->receiveMessage(nullptr, KT_View_WireIn::kMessageWindowDetached, 0, nullptr);
    EXPECT_EQ(getWirePaintWorkerName(), "");
}

TEST_F(WireTest, ASourceJackClonedForAModuleTakesItsName)
{
    KT_View_WireOut* prototype = out(1, { 300, 10, 24, 24 });
    auto* copy = place<KT_View_WireOut>({ 340, 10, 24, 24 }, root);
    // The copy has no name of its own yet. Reassigning it to the selector's module gives it
    // "Wire@" plus that module's name, not a value text.
    copy->setPrototype(prototype);
    const KT_parameter* sel = wparam("Sel1");
    copy->reassignPorts(sel->moduleIndex, false);
    EXPECT_STREQ(copy->getName(), "Wire@Wire Module");
}

TEST_F(WireTest, ASourceJackIsNamedFromTheLastMenuJacksMissingSources)
{
    out(1, { 300, 10, 24, 24 });
    auto* unnamed = place<KT_View_WireOut>({ 340, 10, 24, 24 }, root);
    KT_View_WireIn* a = in("Sel1", { 10, 300, 24, 24 });
    // Opened without choosing anything. This makes a the jack whose missing sources the other
    // jack's edit menu offers below.
    menuOf([&] { a->dispatchMouseDown({ 22, 312 }, KT_ViewControl::kModControl); });
    root->setEditMode(true);
    LogCapture log;
    const auto items = menuOf([&] { unnamed->performEditMenu({ 352, 22 }, true); }, text(3).c_str());
    EXPECT_NE(log.take().find(("Wire@" + text(1) + " already exists").c_str()), std::string::npos);
    root->setEditMode(false);
    EXPECT_EQ(unnamed->getName(), "Wire@" + text(3));
    int offered = 0;
    for (const auto& item : items)
        for (int v : { 0, 1, 2, 3, 4 })
            offered += item.first == text(v);
    // Five values less the one that already has a source. Value 0 is among the four, although it
    // stands for no wire on an input jack.
    EXPECT_EQ(offered, 4);
    // Once that jack is gone, nothing is offered.
    a->remove();
    // The edit menu remembers the last jack whose menu was open, so destroying it must clear that
    // memory; otherwise the next menu would read a deleted object.
    delete a;
    root->setEditMode(true);
    const auto after = menuOf([&] { unnamed->performEditMenu({ 352, 22 }, true); });
    root->setEditMode(false);
    for (const auto& item : after)
        EXPECT_NE(item.first, text(0));
}

TEST_F(WireTest, ASequenceTextNeverStacksAJackInALoop)
{
    auto [c, a, b] = wiredTrio();
    const std::string A = a->getWireId(), B = b->getWireId(), C = c->getWireId();
    // Loops of one, two and three jacks: a on itself, a and b on each other, and a on b on c on a.
    for (const std::string& text : { A + ">" + A + ":", A + ">" + B + ":" + B + ">" + A + ":",
             A + ">" + B + ":" + B + ">" + C + ":" + C + ">" + A + ":" }) {
        c->setParameterValue(1, text.c_str());
        c->timer();
        for (KT_View_WireIn* j : { a, b, c }) {
            int steps = 0;
            // Three jacks without a loop allow two steps at most. The cap of 10 lets a loop fail
            // the test instead of running on for ever.
            for (KT_View_WireIn* k = j->getChainedFrom(); k && steps < 10; k = k->getChainedFrom())
                ++steps;
            EXPECT_LT(steps, 3) << text;
        }
        c->rebuildWireSequence(a); // follows the stacking: ends
    }
}
