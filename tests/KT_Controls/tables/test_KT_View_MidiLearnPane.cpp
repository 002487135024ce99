/*
 * Lays the MIDI-learn overlay over a small scene of controls and checks how it turns clicks into
 * learn commands, which clicks it lets through and what it draws. The overlay covers the whole
 * root, so a test presses the overlay at the centre of a control and the overlay finds the control
 * below. Learn commands collect in rec->learn as pairs of parameter id and mode, while drawing is
 * read from recorded calls or from the pixels of the cached wash. Assignments come from the map in
 * the preferences view, which the drawing test fills itself.
 */
#include "KT_CG_Context.h"
#include "KT_Colour.h"
#include "KT_MIDIAssign.h"
#include "KT_PreferencesView.h"
#include "KT_RecordingContext.h"
#include "KT_View_ControlLink.h"
#include "KT_View_Knob.h"
#include "KT_View_LayerSelector.h"
#include "KT_View_MidiLearnPane.h"
#include "KT_View_Pane.h"

#include "RecordingInterface.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

namespace {

/** A control with a list of learnable parameters, of a class that is neither link nor button. */
class MultiControl : public TestControl {
public:
    using TestControl::TestControl;
    bool acceptsMidiLearnClick() override { return true; }
    // Replaces whatever the caller had in the list and doesn't append to it.
    void getAssignableParameters(std::vector<KT_parameter*>& list) override { list = params; }
    std::vector<KT_parameter*> params;
};

/** A control link over several parameters. */
class Link : public KT_View_ControlLink {
public:
    Link(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_View_ControlLink(viewMan, &bounds)
    {
    }
    void getAssignableParameters(std::vector<KT_parameter*>& list) override { list = params; }
    std::vector<KT_parameter*> params;
};

// The scene has a knob with one parameter, a plain control with two, a link with three and two
// selectors for the same pane. Float belongs to the first three, so one assignment or one learning
// click shows on several controls.
class Overlay : public TableFixture {
protected:
    void SetUp() override
    {
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->engage();
        auto recording = std::make_unique<RecordingInterface>(engine.get());
        rec = recording.get();
        viewInterface = std::move(recording);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        root = make<TestControl>({ 0, 0, 400, 300 }, nullptr);
        // The parameters are made learnable before any control is connected to them or the overlay
        // collects its list.
        for (const char* name : { "Int", "Float", "Level" })
            param(name)->flags |= KT_parameter::kMidiLearnable;
        knob = place<KT_View_Knob>({ 10, 10, 40, 40 }, root);
        knob->connectParameterPort(0, param("Float"));
        multi = TableFixture::make<MultiControl>({ 60, 10, 40, 40 }, root);
        multi->params = { param("Int"), param("Float") };
        link = TableFixture::make<Link>({ 110, 10, 40, 40 }, root);
        link->params = { param("Int"), param("Float"), param("Level") };
        pages = place<KT_View_Pane>({ 0, 100, 200, 100 }, root);
        pages->setName("Pages");
        for (int i = 0; i < 2; ++i)
            pages->setProperty("layer", i, i ? "B" : "A");
        tabs = place<KT_View_LayerSelector>({ 200, 10, 100, 16 }, root);
        tabs->attachPane(pages, 0);
        // This sets the two selectors apart: clicks reach tabs through the overlay, but not
        // plainTabs.
        tabs->setProperty("throughMidiLearn", 0, "YES");
        plainTabs = place<KT_View_LayerSelector>({ 200, 40, 100, 16 }, root);
        plainTabs->attachPane(pages, 0);
        // The overlay is added last, so it lies above everything else in the root.
        overlay = place<KT_View_MidiLearnPane>({ 0, 0, 400, 300 }, root);
        overlay->setVisible(true, -1, false);
        // Whatever was recorded while the scene was built is dropped, so a test counts its own
        // commands.
        rec->learn.clear();
    }
    // The scene's root and the overlay both start at 0, 0, so the same point serves in either.
    vec2 centre(KT_ViewControl* c)
    {
        const KT_Rect* r = c->getPosition();
        return { r->x + r->w / 2, r->y + r->h / 2 };
    }

    RecordingInterface* rec = nullptr;
    TestControl* root = nullptr;
    KT_View_Knob* knob = nullptr;
    MultiControl* multi = nullptr;
    Link* link = nullptr;
    KT_View_Pane* pages = nullptr;
    KT_View_LayerSelector* tabs = nullptr;
    KT_View_LayerSelector* plainTabs = nullptr;
    KT_View_MidiLearnPane* overlay = nullptr;
};

TEST_F(Overlay, TheLearnableControlsAreThoseBelowIt)
{
    const auto& list = overlay->getLearnableControls();
    for (KT_ViewControl* c : std::initializer_list<KT_ViewControl*> { knob, multi, link, tabs })
        EXPECT_NE(std::find(list.begin(), list.end(), c), list.end()) << c->getName();
    // The overlay lies in the same root and must not offer itself.
    EXPECT_EQ(std::find(list.begin(), list.end(), overlay), list.end());
    // Its own hit test lets clicks through only while asked to.
    EXPECT_EQ(root->findControlAt({ 5, 290 }, false, nullptr), overlay);
    overlay->setPassThrough(true);
    EXPECT_NE(root->findControlAt({ 5, 290 }, false, nullptr), overlay);
    overlay->setPassThrough(false);
}

TEST_F(Overlay, ClicksBecomeLearnCommandsByKindOfControl)
{
    overlay->mouseDown(centre(knob), 0);
    // Mode 1 starts learning for one parameter.
    EXPECT_EQ(rec->learn, (std::vector<std::pair<int, int>> { { param("Float")->ParamID, 1 } }));

    rec->learn.clear();
    overlay->mouseDown(centre(link), 0);
    // One of the link's three parameters starts the learning with mode 1 and the other two join
    // with mode 3. With mode 1 for all, the single start could not be told from the additions.
    EXPECT_EQ(rec->count(1), 1);
    EXPECT_EQ(rec->count(3), 2);
    EXPECT_TRUE(viewMan->isMidiLearnParameter(param("Level")->ParamID));

    // Two parameters on another kind of control: the learn menu, no learning.
    rec->learn.clear();
    bool learnMenu = false, unlearnMenu = false;
    // The press returns false because a menu opens and no drag follows. Which of the two
    // parameters is meant is left to the user.
    for (const auto& [text, flags] : menuOf([&] { EXPECT_FALSE(overlay->mouseDown(centre(multi), 0)); })) {
        learnMenu |= text == "MidiLearn";
        unlearnMenu |= text == "MidiUnLearn";
    }
    EXPECT_TRUE(learnMenu);
    EXPECT_TRUE(unlearnMenu);
    EXPECT_TRUE(rec->learn.empty());

    // Empty space ends learning.
    overlay->mouseDown({ 390, 290 }, 0);
    // The list was still empty before this press, so the one command counted here comes from it.
    EXPECT_EQ(rec->count(1, true), 1);
}

TEST_F(Overlay, ThroughSelectorsSwitchAndGetTheDragAndTheRelease)
{
    pages->selectLayer(0);
    const int before = pages->getCurrentLayer();
    overlay->mouseDown(centre(tabs), 0);
    EXPECT_NE(pages->getCurrentLayer(), before);
    // Switching the layer changes what lies below the overlay, so it schedules a redraw.
    EXPECT_EQ(overlay->getRedrawCountdown(), KT_View_MidiLearnPane::kRedrawTicks);
    EXPECT_TRUE(rec->learn.empty()); // the click went through: no learning
    // The release goes to the selector that got the press, and the overlay then forgets it as drag
    // target.
    overlay->mouseUp({ 210, 18 }, 0);
    EXPECT_EQ(overlay->getDragTarget(), nullptr);

    // Without the property the click ends learning instead.
    const int layer = pages->getCurrentLayer();
    rec->learn.clear();
    overlay->mouseDown(centre(plainTabs), 0);
    EXPECT_EQ(pages->getCurrentLayer(), layer);
    // The press is treated like one on empty space: the layer stays and learning ends.
    EXPECT_EQ(rec->count(1, true), 1);
}

TEST_F(Overlay, ADoubleClickRemovesTheAssignmentAndEndsLearning)
{
    overlay->doubleClick(centre(knob), 0);
    // The order counts: first the parameter's id with 0, which removes the assignment, then id -1
    // with 1, which ends learning.
    EXPECT_EQ(rec->learn, (std::vector<std::pair<int, int>> { { param("Float")->ParamID, 0 }, { -1, 1 } }));
    rec->learn.clear();
    // A double click beside the learnable controls sends nothing at all, whereas a single press
    // there ends learning.
    overlay->doubleClick(centre(pages), 0); // not learnable
    EXPECT_TRUE(rec->learn.empty());
}

TEST_F(Overlay, AssignmentMessagesWhileHiddenOnlyCountDown)
{
    overlay->setVisible(false, -1, false);
    LogCapture log;
    // A hidden overlay takes the message and starts its countdown at 5, but must not announce a
    // redraw.
    overlay->receiveMessage(nullptr, KT_View_MidiLearnPane::kMessageMidiAssignChanged, 0, nullptr);
    EXPECT_EQ(log.take().find("will redraw"), std::string::npos);
    EXPECT_EQ(overlay->getRedrawCountdown(), 5);

    overlay->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "oops");
    // Cleared after the malformed version, so the count below concerns the two messages with
    // version 40.
    rec->learn.clear();
    overlay->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "40");
    overlay->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "40");
    EXPECT_EQ(rec->count(1, true), 1); // one reload ends learning once
}

TEST_F(Overlay, TheWashIsCachedAndCoversThroughSelectorsByTheAlpha)
{
    auto* wash = new KT_Colour(viewMan.get(), "wash", 0x000000ff);
    viewMan->addColour(wash);
    overlay->setColour(wash, 0);
    // The drawing comes first because it builds the wash that is read afterwards.
    auto pixelAlphaOver = [&](KT_ViewControl* c) {
        KT_RecordingContext context;
        overlay->draw(&context);
        // The wash is black: the largest byte of a premultiplied pixel is its alpha.
        KT_Context* wash = overlay->getWash();
        const vec2 at = centre(c);
        // Rows are addressed by the bitmap's row length, which needn't equal its width.
        const uint32_t pixel = wash->getBitmap()[int(at.y) * wash->getRowLength() + int(at.x)];
        // Taking the largest of the four bytes makes the result independent of the order of the
        // channels.
        return int(std::max({ pixel & 0xff, (pixel >> 8) & 0xff, (pixel >> 16) & 0xff, pixel >> 24 }));
    };
    struct Case {
        float alpha;
        int low, high; // the wash's alpha over the through selector
    };
    // At 0.5 about 128 of 255 is expected. The wide limits leave room for rounding and for the way
    // the alpha is applied.
    const Case cases[] = { { 1.0f, 250, 255 }, { 0.0f, 0, 5 }, { 0.5f, 100, 160 } };
    for (const Case& c : cases) {
        // The property has to make the cached wash invalid, or the pixel would still show the
        // alpha of the case before.
        overlay->setProperty("clickThroughAlpha", 0, std::to_string(c.alpha).c_str());
        const int a = pixelAlphaOver(tabs);
        EXPECT_GE(a, c.low) << c.alpha;
        EXPECT_LE(a, c.high) << c.alpha;
        EXPECT_GE(pixelAlphaOver(pages), 250) << c.alpha; // everything else fully covered
    }
    // The loop's last draw left a valid wash, so two more draws must reuse it and markDirty costs
    // exactly one new build.
    const int builds = overlay->getWashBuilds();
    KT_RecordingContext context;
    overlay->draw(&context);
    overlay->draw(&context);
    EXPECT_EQ(overlay->getWashBuilds(), builds);
    overlay->markDirty();
    overlay->draw(&context);
    EXPECT_EQ(overlay->getWashBuilds(), builds + 1);
}

TEST_F(Overlay, EachLearnableControlDrawsItsAssignmentStateAsAFocusMark)
{
    // The overlay finds these colours by name, so they are added before the first draw. The last
    // byte is the alpha: 0x3f is 63 / 255 = 0.247059 and 0x5f is 95 / 255 = 0.372549.
    viewMan->addColour(new KT_Colour(viewMan.get(), "CC unset", 0x00ff003f));
    viewMan->addColour(new KT_Colour(viewMan.get(), "CC set", 0x00ff005f));
    viewMan->addColour(new KT_Colour(viewMan.get(), "CC select", 0x00ff00ff));
    auto draw = [&] {
        KT_RecordingContext context;
        overlay->draw(&context);
        return context.calls();
    };
    auto has = [](const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    // The colour set last before a call: the mark's outline or fill colour.
    auto colourBefore = [](const std::vector<std::string>& calls, const std::string& call) {
        std::string colour;
        for (const std::string& c : calls) {
            if (c == call)
                return colour;
            // Finding the text at position 0 is a test for the prefix.
            if (c.rfind("setColourRGBA", 0) == 0)
                colour = c;
        }
        // A missing call gives a text that equals no colour, so the comparison fails and its
        // message tells why.
        return std::string("not drawn");
    };
    const std::string unset = "setColourRGBA 0 1 0 0.247059", set = "setColourRGBA 0 1 0 0.372549",
                      select = "setColourRGBA 0 1 0 1";
    // The knob at 10, 10 with size 40 has its centre at 30, 30, and the ring's radius is 20 less
    // 2. Rectangular marks are moved in by 1 on every side, so 60 becomes 61 and 40 becomes 38.
    const std::string knobRing = "strokeCircle 30 30 18 2", knobFill = "fillArc 30 30 0 18 0 360";
    const std::string multiFrame = "strokeRect 61 11 38 38 2", multiFill = "fillRect 61 11 38 38";
    const std::string linkFrame = "strokeRect 111 11 38 38 2";

    std::vector<std::string> calls = draw();
    EXPECT_EQ(colourBefore(calls, knobRing), unset) << "a round control gets a ring";
    EXPECT_EQ(colourBefore(calls, multiFrame), unset);
    EXPECT_FALSE(has(calls, knobFill));
    EXPECT_FALSE(has(calls, multiFill));
    EXPECT_EQ(colourBefore(calls, linkFrame), unset) << "a link without linked controls draws its own";

    MidiAssignMap* map = viewMan->getPreferencesView()->getMidiAssignMap();
    MidiAssignMap::Assign assign {};
    assign.channel = 1;
    assign.controller = 7;
    assign.parameter = param("Float")->ParamID;
    assign.mode = 1;
    {
        std::lock_guard<std::mutex> lock(map->getMutex());
        map->addAssign(assign);
    }
    calls = draw();
    EXPECT_EQ(colourBefore(calls, knobFill), set) << "an assigned parameter fills the mark";
    // An assignment adds the fill, while the outline keeps the unset colour until its parameter is
    // being learned.
    EXPECT_EQ(colourBefore(calls, knobRing), unset);
    EXPECT_EQ(colourBefore(calls, multiFill), set) << "one assigned parameter of several is enough";

    overlay->mouseDown(centre(knob), 0); // learning the knob's parameter
    calls = draw();
    EXPECT_EQ(colourBefore(calls, knobRing), select);
    // The click was on the knob, but the mark depends on the parameter: Float is also in this
    // control's list.
    EXPECT_EQ(colourBefore(calls, multiFrame), select) << "it learns a parameter the control shares";

    link->setLinkedControl(1, knob);
    EXPECT_FALSE(has(draw(), linkFrame)) << "a link shows its first linked control's mark";
    // The link is undone first, so that the missing frame below is due to the property and not to
    // a linked control.
    link->setLinkedControl(1, nullptr);
    link->setProperty("isMidiLearnable", 0, "no");
    EXPECT_FALSE(has(draw(), linkFrame));
}

} // namespace
