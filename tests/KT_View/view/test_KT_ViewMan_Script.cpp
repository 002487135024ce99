// The setup-script reader: each line kind applied to the view, names resolved
// through the last control and the naming scopes, and damaged scripts read
// without harm.

#include "KT_Colour.h"
#include "KT_Cursor.h"
#include "KT_Graphic.h"
#include "KT_ObjectHost.h"
#include "KT_ScriptLine.h"
#include "KT_View_Label.h"

#include "SetupFixture.h"

#include <random>

namespace {

// Hears every object message of the view.
class Listener : public KT_Object {
public:
    // Records the script-line messages in order of arrival and hands each message on to the base
    // class, recorded or not, so that the listener still behaves as an ordinary object of its
    // host.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        // The message number decides what data points to, so the cast to a setup line is made only
        // behind this test.
        if (message == KT_ViewMan::kMessageScriptLine)
            heard.push_back({ value, static_cast<KT_SetupLine*>(data)->keyword() });
        KT_Object::receiveMessage(sender, message, value, data);
    }
    // The message value with the line's keyword; the words ".hello a b" arrive as { 3, ".hello" }.
    // The keyword is held as a string of its own, so it can be read after the parse has ended.
    std::vector<std::pair<int, std::string>> heard;
};

} // namespace

class ScriptReader : public SetupFixture { };

TEST_F(ScriptReader, ControlLinesBuildTheTree)
{
    parse("CONTROL type='Pane' name='P1' bounds='10 20 300 200' parent='root' layerMask='3'\n"
          "CONTROL type='Knob' name='k1' bounds='5 6 40 40' parent='P1' // a note\n"
          "CONTROL type='Label' name='l1' parent='P1'\n");
    KT_ViewControl* pane = find("P1");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentControl(), rootView());
    EXPECT_EQ(pane->getLayerMask(), 3);
    KT_ViewControl* knob = find("k1");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->parentControl(), pane);
    // The knob's 5,6 is added to the pane's 10,20, giving 15,26: a position read back counts from
    // the root, while the bounds in a script count from the parent.
    EXPECT_EQ(knob->getPosition()->x, 15); // relative to the parent
    EXPECT_EQ(knob->getPosition()->y, 26);
    // A line without a layerMask gives -1, not 0 and not the parent's 3.
    EXPECT_EQ(knob->getLayerMask(), -1);
    EXPECT_TRUE(knob->isEditModeOn());
    KT_ViewControl* label = find("l1");
    ASSERT_NE(label, nullptr);
    // The label's line has no bounds, so the size comes from its type and the offset is zero: its
    // x is that of the pane, 10.
    EXPECT_EQ(label->getPosition()->w, 64); // the registered default size
    EXPECT_EQ(label->getPosition()->x, 10);
}

// The second argument of parse decides for controls and colours alike whether what a script makes
// can be changed afterwards. It holds for one parse only: the second call makes changeable objects
// in the same view.
TEST_F(ScriptReader, FixedContentIsImmutableAndNotInEditMode)
{
    parse("CONTROL type='Knob' name='k1' parent='root'\nCOLOUR name='c1' rgba='ff0000ff'", false);
    EXPECT_FALSE(find("k1")->isEditModeOn());
    EXPECT_FALSE(find("k1")->isMutable());
    EXPECT_FALSE(viewMan->findColour("c1")->isMutable());
    parse("CONTROL type='Knob' name='k2' parent='root'\nCOLOUR name='c2' rgba='ff0000ff'", true);
    EXPECT_TRUE(find("k2")->isMutable());
    EXPECT_TRUE(viewMan->findColour("c2")->isMutable());
}

// Each case is parsed into the view, its log and its result are checked, and the view is cleared
// for the next. An ASSERT that fails inside a check leaves only that lambda, so the loop still
// clears up and goes on.
TEST_F(ScriptReader, EdgeCasesOfTheLineFormat)
{
    struct Case {
        const char* script;
        const char* expectLog; // "" for none
        std::function<void()> check;
    };
    const Case cases[] = {
        { "CONTROL type='Knob' name='a' parent='root'\r\nCONTROL type='Knob' name='b' parent='a'\rCONTROL type='Knob' name='c' parent='b'\n", "",
            [this] { EXPECT_EQ(find("c")->parentControl(), find("b")); } },
        { "/*/ CONTROL type='Knob' name='hidden' parent='root' */CONTROL type='Knob' name='shown' parent='root'", "",
            [this] {
                EXPECT_EQ(find("hidden"), nullptr);
                EXPECT_NE(find("shown"), nullptr);
            } },
        { "/* \xc3\xa9\xff\n */ CONTROL type='Knob' name='after' parent='root'", "",
            [this] { EXPECT_NE(find("after"), nullptr); } },
        { "COLOUR name='a b=c' rgba='ff0000ff'", "",
            [this] { EXPECT_NE(viewMan->findColour("a b c"), nullptr); } },
        // The empty pair makes no token: "name" reads the next token, rgba.
        { "COLOUR name='' rgba='ff0000ff'", "",
            [this] { EXPECT_NE(viewMan->findColour("rgba"), nullptr); } },
        { "COLOUR name='clear' rgba='0'\nCOLOUR name='faint' rgba='00000001'", "",
            [this] {
                // An rgba of zero makes no colour at all, while the smallest alpha above it does:
                // the last two digits of 00000001 are the alpha, 1 of 255.
                EXPECT_EQ(viewMan->findColour("clear"), nullptr);
                ASSERT_NE(viewMan->findColour("faint"), nullptr);
                EXPECT_NEAR(viewMan->findColour("faint")->alpha, 1 / 255.0f, 1e-6);
            } },
        { "CONTROL type='Pane' name='parent' parent='root'\nCONTROL type='Pane' name='P1' parent='root'\n"
          "CONTROL type='Knob' name='parent' parent='P1'",
            "", [this] {
                // The value searched for is the first token after "parent": the name's value.
                // Both lines named "parent" search the parent "parent": the first finds none and lands in the
                // root control, the knob lands in that pane.
                KT_ViewControl* pane = find("parent");
                ASSERT_NE(pane, nullptr);
                EXPECT_EQ(pane->parentControl(), viewMan->getRootControl());
                ASSERT_NE(pane->firstChildControl(), nullptr);
                EXPECT_STREQ(pane->firstChildControl()->getTypeName(), "Knob");
                // The pane P1 names an ordinary parent, so it lands in the root view, unlike the
                // pane before it, which fell back to the root control.
                EXPECT_EQ(find("P1")->parentControl(), rootView());
            } },
        { "CONTROL type='Knob' name='k' bounds='10.5 0 20 20' parent='root'", "Crazy Bounds - k",
            [this] { EXPECT_EQ(find("k")->getPosition()->x, 10.5f); } },
        { "CONTROL type='Knob' name='orphan'", "CONSISTENCY ERROR: Control orphan wants parent , but couldn't find it",
            [this] { EXPECT_EQ(find("orphan")->parentControl(), viewMan->getRootControl()); } },
        { "CONTROL type='Knob' name='lost' parent='Nowhere'", "CONSISTENCY ERROR: Control lost wants parent Nowhere",
            [this] { EXPECT_EQ(find("lost")->parentControl(), viewMan->getRootControl()); } },
        { "CONTROL type='Knob' name='t' bounds='0 0 100 8' parent='root'\nPROPERTY control='t' name='colours' id=' 1' value='red'", "",
            [this] {
                EXPECT_EQ(find("t")->getPosition()->h, 8);
            } },
        { "control type='Knob' name='lower' parent='root'\n1CONTROL type='Knob' name='digit'\n#CONTROL type='Knob' name='hash'\n-x", "",
            [this] {
                // A keyword counts only in capitals and at the start of its line: the small
                // letters, the leading digit and the leading "#" each make the line one that
                // builds nothing.
                EXPECT_EQ(find("lower"), nullptr);
                EXPECT_EQ(find("digit"), nullptr);
                EXPECT_EQ(find("hash"), nullptr);
            } },
        { "CONTROL type='knob' name='nope' parent='root'", "WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: knob",
            [this] { EXPECT_EQ(find("nope"), nullptr); } },
        { "DEFAULT type='AllViews' property='Skin'", "value NULL",
            [this] { EXPECT_EQ(viewMan->getPreference("AllViews", "Skin", 0), nullptr); } },
        { "DEFAULT property='Skin' value='x'", "type NULL", [] { } },
        { "THEME name='Missing'", "Script doesn't exist, can't load Theme", [] { } },
    };
    for (const Case& c : cases) {
        const std::string log = logged([&] { parse(c.script); });
        // The expected text is searched for as a part of the log, so a case may give only the
        // start of a message. With an empty text the log isn't compared.
        if (*c.expectLog) {
            EXPECT_NE(log.find(c.expectLog), std::string::npos) << c.script << "\n" << log;
        }
        // The check looks controls and colours up in the view, so it has to run before the setup
        // is cleared.
        c.check();
        // Without this, a control left by one case could answer the lookup of a later one, or
        // serve as a parent that the later case expects to be absent.
        viewMan->clearSetup();
    }
}

TEST_F(ScriptReader, PropertyLinesResolveNamesInTheNearestScope)
{
    // Racks are naming scopes: two labels of one name live in two racks.
    parse("CONTROL type='Rack' name='A' parent='root'\nCONTROL type='Label' name='k' parent='A'\n"
          "CONTROL type='Rack' name='B' parent='root'\nCONTROL type='Label' name='k' parent='B'\n"
          "CONTROL type='Label' name='other' parent='root'\n"
          "PROPERTY control='B' name='nothing' id='0' value='0'\n"
          "PROPERTY control='k' name='colours' id='0' value='red'\n");
    // Both labels are called "k", so they are reached through their racks; a lookup by name alone
    // could give only one of them.
    KT_ViewControl* inA = find("A")->firstChildControl();
    KT_ViewControl* inB = find("B")->firstChildControl();
    // The line for "B" is there to make that rack the last control used. The "k" after it is then
    // found inside B, though A's label comes first in the tree.
    EXPECT_EQ(inB->getColour(0), viewMan->findColour("red"));
    EXPECT_NE(inA->getColour(0), viewMan->findColour("red"));
    // Without a scope that holds it, the name is searched from the root: the first "k".
    parse("PROPERTY control='other' name='colours' id='0' value='blue'\n"
          "PROPERTY control='k' name='colours' id='0' value='blue'\n");
    // "other" sits directly in the root, outside both racks, so going through it takes the reader
    // out of B and the next "k" is A's.
    EXPECT_EQ(inA->getColour(0), viewMan->findColour("blue"));
    // The last control is tried first, then the scope.
    parse("PROPERTY control='k' name='colours' id='1' value='green'\nPROPERTY control='k' name='colours' id='0' value='green'");
    EXPECT_EQ(inA->getColour(1), viewMan->findColour("green"));
    EXPECT_EQ(inA->getColour(0), viewMan->findColour("green"));
}

TEST_F(ScriptReader, ColoursGradientsGraphicsCursorsAndDefaults)
{
    parse("COLOUR name='grey' rgba='102030ff'\n"
          "COLOUR name='ramp' rgba='ff0000ff'\n"
          "COL_ELEMENT name='ramp2' parent='ramp' rgba='0000ffff' location='0.5'\n"
          "COL_ELEMENT name='orphan' parent='none' rgba='0000ffff'\n"
          "GRAPHIC name='Stack1' path='8' type='stack'\n"
          "GRAPHIC name='Circle' path='1' type='circ'\n"
          "GRAPHIC name='Missing' path='4' type='png'\n"
          "GR_PROPERTY graphic='Stack1' name='nothing' id='0' value='1'\n"
          "CURSOR name='Hand' graphic='Stack1' hotspot='3.00, 4.00' size='16.00, 16.00'\n"
          "CURSOR name='Plain' graphic='Stack1' hotspot='1.00, 2.00'\n"
          "DEFAULT type='AllViews' property='Skin' id='0' value='Dark'\n"
          "V_PROPERTY name='ObjectInstance' id='0' value='42'\n"
          "V_PROPERTY name='Preference' id='0' value='AllViews:Colour:Blue'\n");
    // A skin's "grey" updates the built-in colour.
    int greys = 0;
    // A null name gives the head of the colour list, which is walked through next. Counting the
    // entries shows that the line changed the existing colour and did not add a second one of that
    // name, which a lookup by name would hide.
    for (KT_Tree* c = viewMan->findColour(nullptr); c; c = c->next)
        greys += std::string(static_cast<KT_GuiObject*>(c)->getName()) == "grey";
    EXPECT_EQ(greys, 1);
    // The digits are read in pairs as red, green, blue and alpha: 102030ff has red 0x10, which is
    // 16 of 255.
    EXPECT_NEAR(viewMan->findColour("grey")->red, 0x10 / 255.0f, 1e-6);
    KT_Colour* ramp = viewMan->findColour("ramp");
    // The COLOUR line alone makes a plain colour; the COL_ELEMENT line naming it as parent turns
    // it into a gradient, with the added element at index 1.
    ASSERT_TRUE(ramp->isGradient());
    KT_Colour* element = ramp->getElement(1);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->getName(), "ramp2");
    EXPECT_TRUE(element->isElement);
    EXPECT_EQ(element->getLocation(), 0.5f);
    // An element whose parent isn't found is dropped, and doesn't become a colour of its own.
    EXPECT_EQ(viewMan->findColour("orphan"), nullptr);

    KT_Graphic* stack = viewMan->findGraphicInTheme("Stack1");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->getPathIndex(), 8);
    EXPECT_TRUE(stack->isEditable());
    KT_Graphic* circle = viewMan->findGraphicInTheme("Circle");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getPathIndex(), 1);
    EXPECT_EQ(viewMan->findGraphicInTheme("Missing"), nullptr);

    KT_Cursor* hand = viewMan->getCursor("Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getHotspot().x, 3);
    EXPECT_EQ(hand->getHotspot().y, 4);
    bool hasSize = false;
    EXPECT_EQ(hand->getExplicitSize(hasSize).x, 16);
    EXPECT_TRUE(hasSize);
    // hasSize is still true from the first cursor, so the false below proves that the call writes
    // it when no size was given as well.
    viewMan->getCursor("Plain")->getExplicitSize(hasSize);
    EXPECT_FALSE(hasSize);
    EXPECT_EQ(hand->getGraphic(), stack);

    EXPECT_STREQ(viewMan->getPreference("AllViews", "Skin", 0), "Dark");
    EXPECT_EQ(viewMan->getPreferenceKind("AllViews", "Skin", 0), 2);
    EXPECT_EQ(viewMan->getObjectInstance(), 42);
    // The value is split at its colons into type, property and value, so this line stores what a
    // DEFAULT line would.
    EXPECT_STREQ(viewMan->getPreference("AllViews", "Colour", 0), "Blue");
}

TEST_F(ScriptReader, ListenerAndParameterLines)
{
    auto* a = make({ 0, 0, 10, 10 }, rootView());
    a->setName("a");
    auto* b = make({ 0, 0, 10, 10 }, rootView());
    b->setName("b");
    // Two of the four lines can't be resolved: a control nobody has and a port that doesn't exist.
    // They must leave the other two working.
    parse("PARAMETER control='a' port='Value' module='Test' parameter='Float' valuestring='generic'\n"
          "PARAMETER control='nobody' port='Value' module='Test' parameter='Float'\n"
          "LISTENER control='b' port='Follow' listento='a' extport='Value'\n"
          "LISTENER control='b' port='Nothing' listento='a' extport='Value'\n");
    ASSERT_NE(a->getParamInfo(0), nullptr);
    EXPECT_STREQ(a->getParamInfo(0)->shortName, "Float");
    EXPECT_EQ(a->getPort(0)->converter, nullptr); // "generic" counts as none
    const float value = 0.25f;
    a->setParameterValue(0, &value);
    // Exactly one message: the connection to the unknown port adds no second one. 0.25 has an
    // exact float form, so it can be compared without a tolerance.
    ASSERT_EQ(b->heard.size(), 1u);
    EXPECT_EQ(b->heard[0].second, 0.25f);
}

TEST_F(ScriptReader, DotLinesReachEveryObject)
{
    Listener listener;
    listener.setHost(viewMan->getObjectHost());
    parse(".hello a b\nCONTROL type='Knob' name='k' parent='root'\n.x");
    // Two, not three: the CONTROL line between the dot lines is carried out by the reader and
    // isn't sent round.
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[0], (std::pair<int, std::string> { 3, ".hello" }));
    EXPECT_EQ(listener.heard[1].second, ".x");
    // The listener lives on the stack, so it leaves the host while it is still whole.
    listener.setHost(nullptr);
}

TEST_F(ScriptReader, IncludedFilesAndTheirNames)
{
    write("Inner.txt", "CONTROL type='Knob' name='inner' parent='outer'\n");
    // Two dots inside a file name are not a step to the parent folder, so this file must still be
    // read.
    write("Skin..v2.txt", "CONTROL type='Knob' name='dotted' parent='root'\n");
    // The file really exists, so when its control is missing below, the path was refused and not
    // merely unreadable. It is tried both as a relative and as an absolute path.
    const std::filesystem::path outside = scripts.parent_path() / "x.txt";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // script includes it.
    std::ofstream(outside) << "CONTROL type='Knob' name='escaped' parent='root'\n";
    const std::string log = logged([&] {
        parse("CONTROL type='Pane' name='outer' parent='root'\nINCLUDE filename='Inner.txt'\n"
              "PROPERTY control='outer' name='colours' id='0' value='red'\n"
              "INCLUDE filename='../x.txt'\nINCLUDE filename='" + outside.string() + "'\n"
              "INCLUDE filename='Skin..v2.txt'\n"
              "ALTERNATIVE filename='../x.txt' name='Bad'\nALTERNATIVE filename='Alt.txt' name='Alt'\n");
    });
    // The included file names a parent that only the including file has made: both build into one
    // tree.
    EXPECT_EQ(find("inner")->parentControl(), find("outer"));
    // After the inner file, the outer file's control is still found (through the search from the root).
    EXPECT_EQ(find("outer")->getColour(0), viewMan->findColour("red"));
    EXPECT_EQ(find("escaped"), nullptr);
    EXPECT_NE(find("dotted"), nullptr);
    EXPECT_NE(log.find("leaves the Scripts folder"), std::string::npos);
    EXPECT_EQ(viewMan->findScript("Bad"), nullptr);
    ASSERT_NE(viewMan->findScript("Alt"), nullptr);
    // The refused "Bad" stands before it in the script, yet "Alt" has index 0.
    EXPECT_EQ(viewMan->findScript("Alt")->themeIndex, 0);
}

// Nothing is compared here: the test passes when each round returns, so a crash or an endless loop
// is what it catches.
TEST_F(ScriptReader, DamagedScriptsReadWithoutHarm)
{
    const std::string good = "COLOUR name='c' rgba='ff0000ff'\nCONTROL type='Pane' name='P' bounds='0 0 10 10' parent='root'\n"
                             "PROPERTY control='P' name='colours' id='0' value='c'\nCURSOR name='H' hotspot='1 2' size='3'\n"
                             "/* comment */ DEFAULT type='a' property='b' id='1' value='c'\n.dot line\nINCLUDE filename='Skin.txt'\n"
                             "GRAPHIC name='S' type='stack' path='99'\nCOL_ELEMENT name='e' parent='c' rgba='1'\n";
    // The INCLUDE line needs a real file, or the rounds would never get into a nested script.
    write("Skin.txt", "CONTROL type='Knob' name='K' parent='P'\n");
    // A fixed seed lets a failing round be met again by running the same build.
    std::mt19937 random(7);
    LogCapture quiet;
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        const int edits = 1 + int(random() % 12);
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the end, where inserting is still valid. Erasing and
            // overwriting need an existing character, so they do nothing there.
            const size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
            case 0: text.insert(at, 1, static_cast<char>(random() % 256)); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            // Puts in up to 2999 copies of one character that means something to the reader, such
            // as a quote, a comment sign or a line end, to try very long tokens and deep runs of
            // empty ones.
            case 2: text.insert(at, std::string(random() % 3000, "'= /*x\n"[random() % 7])); break;
            default: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
            }
        }
        parse(text, round % 2 == 0);
        // Clears at rounds 0, 20, 40 and so on only, so up to twenty damaged scripts pile up in
        // one view and meet names left by earlier ones.
        if (round % 20 == 0)
            viewMan->clearSetup();
    }
    quiet.take();
    SUCCEED();
}
