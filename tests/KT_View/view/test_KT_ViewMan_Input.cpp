#include "ViewFixture.h"

#include "KT_DragDrop.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_TreeLevel.h"
#include "KT_View_PresetSelectorBase.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

/** Records what the view manager hands it. */
class Recorder : public TestControl {
public:
    using TestControl::TestControl;
    bool mouseDown(vec2 point, int modifiers) override
    {
        events.push_back("down");
        return TestControl::mouseDown(point, modifiers);
    }
    void mouseUp(vec2, int) override { events.push_back("up"); }
    void mouseWheel(float amount, int) override { wheel.push_back(amount); }
    bool handleKeyEvent(int code, int) override
    {
        keys.push_back(code);
        return takesKeys;
    }
    bool acceptsKeyFocus() override { return true; }
    void updateInspector() override { ++inspected; }

    std::vector<std::string> events;
    std::vector<float> wheel;
    std::vector<int> keys;
    bool takesKeys = false;
    int inspected = 0;
};

/** A recorder whose press or release throws when it is told to. */
class Throwing : public Recorder {
public:
    using Recorder::Recorder;
    bool mouseDown(vec2 point, int modifiers) override
    {
        const bool taken = Recorder::mouseDown(point, modifiers);
        if (throwsAt == "down")
            throw std::runtime_error("the press failed");
        return taken;
    }
    void mouseUp(vec2 point, int modifiers) override
    {
        Recorder::mouseUp(point, modifiers);
        if (throwsAt == "up")
            throw std::runtime_error("the release failed");
    }
    std::string throwsAt;
};

/** A control that takes drops and answers every drag over it. */
class DropTaker : public TestControl, public KT_DragDrop::Receiver {
public:
    using TestControl::TestControl;
    void dragEntered(KT_DragDrop::Session*) override {}
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session*) override { return { 1, "Drop here", {}, {}, KT_DragDrop::kOperationCopy }; }
    void dragExited(KT_DragDrop::Session*) override {}
    bool handleDrop(KT_DragDrop::Session*) override { return true; }
};

/** A tree view that records the levels it is told to open and its redraws. */
class TreeLevelView : public TestControl, public KT_View_TreeLevel {
public:
    using TestControl::TestControl;
    void setOpenLevel(KT_ViewControl* level) override { opened.push_back(level); }
    KT_ViewControl* getOpenLevel() const override { return opened.empty() ? nullptr : opened.back(); }
    void invalidate() override
    {
        ++redraws;
        TestControl::invalidate();
    }
    std::vector<KT_ViewControl*> opened;
    int redraws = 0;
};

class Selector : public KT_View_PresetSelectorBase {
public:
    Selector(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_View_PresetSelectorBase(viewMan, &bounds)
    {
    }
    const char* getTypeName() const override { return "PresetSelector"; }
    const char* getModuleName() const override { return module.c_str(); }
    std::string module = "Presets";
};

class PointerAndKeys : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        root = make({ 0, 0, 400, 400 });
        root->acceptClick = false;
    }
    template <class C = Recorder>
    C* add(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        auto* r = new C(viewMan.get(), bounds);
        (parent ? parent : root)->addControl(r, -1, false);
        r->setVisible(true, -1, false);
        r->setEditState(0);
        return r;
    }
    bool down(vec2 p, int modifiers = 0) { return viewMan->handleMouseDown(p, modifiers); }
    void drag(vec2 p) { viewMan->handleMouseDrag(p); }
    void up(vec2 p) { viewMan->handleMouseUp(p); }
    void wheel(vec2 p, float delta) { viewMan->handleMouseWheel(p, 0, delta); }
    int key(int code, int modifiers = 0) { return viewMan->handleKeyEvent(code, modifiers); }

    TestControl* root = nullptr;
};

} // namespace

TEST_F(PointerAndKeys, WindowPointsBecomeWholeGuiUnits)
{
    struct Case {
        float scale;
        vec2 window, gui;
    };
    for (const Case& c : { Case { 1, { 10.5f, 3.5f }, { 11, 4 } }, Case { 1, { -0.5f, 0 }, { -1, 0 } },
             Case { 2, { 21, 9 }, { 11, 5 } }, Case { 1, { 2.49f, -2.5f }, { 2, -3 } } }) {
        viewMan->setGuiScale(c.scale);
        const vec2 p = viewMan->globalToLocal(c.window);
        EXPECT_EQ(p.x, c.gui.x) << c.window.x;
        EXPECT_EQ(p.y, c.gui.y) << c.window.y;
    }
    viewMan->setGuiScale(1);
    viewMan->setOrigin({ 5, 5 });
    EXPECT_EQ(viewMan->globalToLocal({ 15, 5 }).x, 10);
    EXPECT_EQ(viewMan->localToGlobal({ 10, 0 }).x, 15);
}

TEST_F(PointerAndKeys, LostMouseUpsAreRepaired)
{
    Recorder* a = add({ 0, 0, 40, 40 });
    Recorder* b = add({ 100, 0, 40, 40 });
    EXPECT_TRUE(down({ 10, 10 }));
    EXPECT_TRUE(viewMan->isTracking());
    EXPECT_EQ(viewMan->getInputPhase(), 0);
    // A second mouse-down while a tracks: a hears its mouse-up first.
    EXPECT_TRUE(down({ 110, 10 }));
    EXPECT_EQ(a->events, (std::vector<std::string> { "down", "up" }));
    EXPECT_EQ(viewMan->getSelectedControl(), b);
    // A mouse-move while tracking ends the sequence.
    viewMan->handleMouseMoved({ 300, 300 });
    EXPECT_EQ(b->events, (std::vector<std::string> { "down", "up" }));
    EXPECT_FALSE(viewMan->isTracking());
    // Now a mouse-up only logs.
    LogCapture log;
    up({ 110, 10 });
    EXPECT_NE(log.take().find("MouseUp Without Tracking\n"), std::string::npos);
    EXPECT_EQ(b->events.size(), 2u);
    // A click under the platform panel is refused.
    const KT_Rect panel { 0, 0, 50, 50 };
    viewMan->setExcludedRect(&panel);
    EXPECT_FALSE(down({ 10, 10 }));
    EXPECT_EQ(a->events.size(), 2u);
    viewMan->setExcludedRect(nullptr);
    EXPECT_EQ(viewMan->getRecentParameterInfo(0), nullptr);
    EXPECT_EQ(viewMan->getRecentParameterInfo(11), nullptr);
}

// However a press ends (its control's press or release throwing, its release lost to the next press or to a move,
// the window losing the pointer, a platform drag the press started taking its release), the host gesture it began
// ends once, the control is no longer mouse down and the undo step of what the press changed is committed (none when
// it changed nothing): the next edit is a step of its own, undone alone, and begins and ends its own gesture.
TEST_F(PointerAndKeys, EveryPressEndsItsHostGestureAndItsUndoStepHoweverItEnds)
{
    Throwing* a = add<Throwing>({ 0, 0, 40, 40 });
    add({ 100, 0, 40, 40 }); // another control, bound to nothing
    add<DropTaker>({ 200, 0, 40, 40 });
    a->connectParameterPort(0, param("Int"));
    const int id = param("Int")->ParamID;
    // The test control moves its value one unit per pixel upwards.
    const auto pressAndDrag = [&] {
        ASSERT_TRUE(down({ 10, 10 }));
        drag({ 10, 7 });
    };
    enum class End { PressThrows, ReleaseThrows, NextPress, Move, PointerLost, DragEnds, DragLeaves, DragOverAnother };
    const struct {
        const char* name;
        End end;
    } cases[] = { { "the press throws", End::PressThrows }, { "the release throws", End::ReleaseThrows },
        { "a press elsewhere comes first", End::NextPress }, { "a move comes first", End::Move },
        { "the window loses the pointer", End::PointerLost },
        { "the platform drag the press started ends", End::DragEnds },
        { "the platform drag leaves the view", End::DragLeaves },
        { "the platform drag moves over a control that takes drops", End::DragOverAnother } };
    KT_DragDrop::Session session; // the platform's drag: the release of the press that started it stays there
    const auto gestures = [&] {
        std::vector<bool> out;
        for (const auto& g : viewInterface->gestures)
            if (g.id == id)
                out.push_back(g.begin);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewInterface->gestures.clear();
        const int steps = viewMan->getUndoHistorySize();
        const float before = engineValue("Int");
        a->throwsAt = c.end == End::PressThrows ? "down" : c.end == End::ReleaseThrows ? "up" : "";
        switch (c.end) {
        case End::PressThrows: EXPECT_THROW(down({ 10, 10 }), std::runtime_error); break;
        case End::ReleaseThrows:
            pressAndDrag();
            EXPECT_THROW(up({ 10, 7 }), std::runtime_error);
            break;
        case End::NextPress:
            pressAndDrag();
            down({ 110, 10 });
            up({ 110, 10 });
            break;
        case End::Move:
            pressAndDrag();
            viewMan->handleMouseMoved({ 300, 300 });
            break;
        case End::PointerLost:
            pressAndDrag();
            viewMan->handleMouseLost();
            break;
        case End::DragEnds:
            pressAndDrag();
            viewMan->dragSessionEnded(&session, { 300, 300 });
            break;
        case End::DragLeaves:
            pressAndDrag();
            session.setPoint(300, 300);
            viewMan->dragExited(&session);
            break;
        case End::DragOverAnother:
            pressAndDrag();
            session.setPoint(210, 10);
            viewMan->dragUpdated(&session);
            break;
        }
        EXPECT_EQ(gestures(), (std::vector<bool> { true, false }));
        EXPECT_FALSE(a->isMouseDown());
        EXPECT_FALSE(viewMan->isTracking());
        EXPECT_FALSE(viewMan->hasUndoGroupOpen());
        const bool changed = c.end != End::PressThrows;
        EXPECT_FLOAT_EQ(engineValue("Int"), changed ? before + 3 : before);
        EXPECT_EQ(viewMan->getUndoHistorySize(), steps + (changed ? 1 : 0));

        // The next edit: a step of its own.
        a->throwsAt.clear();
        const float after = engineValue("Int");
        pressAndDrag();
        up({ 10, 7 });
        EXPECT_EQ(gestures(), (std::vector<bool> { true, false, true, false }));
        EXPECT_EQ(viewMan->getUndoHistorySize(), steps + (changed ? 2 : 1));
        viewMan->undo();
        EXPECT_FLOAT_EQ(engineValue("Int"), after);
        viewMan->redo();
    }

    // A press its caller never ended (a control that hands its press on to another): the control's next press ends
    // it first, its gesture through the host's end and its undo step its own.
    viewInterface->gestures.clear();
    const int steps = viewMan->getUndoHistorySize();
    ASSERT_TRUE(a->dispatchMouseDown({ 10, 10 }, 0));
    a->dispatchMouseDrag({ 10, 7 }, 0);
    ASSERT_TRUE(a->dispatchMouseDown({ 10, 10 }, 0));
    EXPECT_EQ(gestures(), (std::vector<bool> { true, false, true }));
    EXPECT_EQ(viewMan->getUndoHistorySize(), steps + 1);
    a->dispatchMouseUp({ 10, 10 }, 0);
    EXPECT_EQ(gestures(), (std::vector<bool> { true, false, true, false }));
    EXPECT_FALSE(a->isMouseDown());
}

TEST_F(PointerAndKeys, EditModeClicksSelectToggleAndDragSelect)
{
    Recorder* a = add({ 0, 0, 40, 40 });
    Recorder* b = add({ 50, 0, 40, 40 });
    Recorder* c = add({ 100, 0, 40, 40 });
    Recorder* inner = add({ 55, 5, 10, 10 }, b);
    for (KT_ViewControl* x : std::vector<KT_ViewControl*> { root, a, b, c, inner })
        x->setEditState(KT_ViewControl::kEditMode);
    auto selected = [](KT_ViewControl* x) { return (x->getEditState() & KT_ViewControl::kEditSelected) != 0; };

    down({ 10, 10 });
    up({ 10, 10 });
    EXPECT_TRUE(selected(a));
    EXPECT_EQ(viewMan->getEditSelection(), a);
    for (vec2 p : { vec2 { 80, 30 }, vec2 { 110, 30 } }) { // Shift adds b and c
        EXPECT_TRUE(down(p, KT_ViewControl::kModShift));
        up(p);
    }
    EXPECT_TRUE(viewMan->hasMultipleEditSelection());
    EXPECT_EQ(b->inspected + c->inspected, 2); // a Shift-click that selects shows the control's settings
    // Shift on a selected control deselects it; the drag deselects the controls of its depth it passes.
    EXPECT_TRUE(down({ 10, 10 }, KT_ViewControl::kModShift));
    EXPECT_FALSE(selected(a));
    EXPECT_EQ(a->inspected, 0);
    drag({ 60, 10 }); // inner lies deeper: untouched
    drag({ 110, 30 }); // c
    up({ 110, 30 });
    EXPECT_FALSE(selected(c));
    EXPECT_TRUE(selected(b));
    EXPECT_FALSE(selected(inner));
    EXPECT_EQ(viewMan->getEditSelection(), b);
    EXPECT_EQ(b->getNextSelected(), nullptr);

    // With firstClickEnabled the first click on an unselected control only selects it.
    viewMan->setFirstClickEnabled(true);
    const size_t before = c->events.size();
    EXPECT_TRUE(down({ 110, 30 }));
    EXPECT_EQ(c->events.size(), before);
    EXPECT_TRUE(selected(c));
    EXPECT_FALSE(selected(b));
}

TEST_F(PointerAndKeys, EditModeSelectionOpensTheParentsLevelInTheTreeView)
{
    Recorder* group = add({ 0, 0, 200, 200 });
    Recorder* child = add({ 10, 10, 40, 40 }, group);
    Recorder* other = add({ 300, 300, 40, 40 });
    auto* tree = new TreeLevelView(viewMan.get(), { 250, 0, 100, 100 });
    root->addControl(tree, -1, false);
    tree->setVisible(true, -1, false);
    for (KT_ViewControl* x : std::vector<KT_ViewControl*> { root, group, child, other, tree })
        x->setEditState(KT_ViewControl::kEditMode);
    auto click = [&](vec2 p, int modifiers = 0) {
        down(p, modifiers);
        up(p);
    };

    // The skin has no tree view under that name yet: a click selects and nothing else is asked of it.
    click({ 20, 20 });
    EXPECT_EQ(viewMan->getEditSelection(), child);
    EXPECT_TRUE(tree->opened.empty());

    tree->setName("*i*TreeView");
    struct Case {
        const char* what;
        vec2 point;
        int modifiers;
        std::vector<KT_ViewControl*> opened; // after the click
    };
    const Case cases[] = {
        { "a click on the selected control keeps the level", { 20, 20 }, 0, {} },
        { "selecting a top control opens the root's level", { 310, 310 }, 0, { root } },
        { "selecting a child opens its parent's level", { 20, 20 }, 0, { root, group } },
        { "a Shift-click toggles without following", { 310, 310 }, KT_ViewControl::kModShift, { root, group } },
        { "Control skips the editor", { 120, 120 }, KT_ViewControl::kModControl, { root, group } },
    };
    for (const Case& c : cases) {
        const int redraws = tree->redraws;
        const size_t before = tree->opened.size();
        click(c.point, c.modifiers);
        EXPECT_EQ(tree->opened, c.opened) << c.what;
        if (tree->opened.size() > before) {
            EXPECT_GT(tree->redraws, redraws) << c.what << ": the tree view redraws its new level";
        }
    }

    // The root itself has no parent: clicking the empty root opens nothing.
    viewMan->selectControl(nullptr, true);
    click({ 220, 380 });
    EXPECT_EQ(tree->opened.size(), 2u);
}

TEST_F(PointerAndKeys, OptionDragMovesACopyAndLeavesTheOriginal)
{
    auto* original = new Copyable<Recorder>(viewMan.get(), { 20, 20, 40, 40 });
    root->addControl(original, -1, false);
    original->setVisible(true, -1, false);
    for (KT_ViewControl* x : std::vector<KT_ViewControl*> { root, original })
        x->setEditState(KT_ViewControl::kEditMode);
    down({ 30, 30 });
    up({ 30, 30 });
    ASSERT_EQ(viewMan->getEditSelection(), original);

    EXPECT_TRUE(down({ 30, 30 }, KT_ViewControl::kModOption));
    drag({ 80, 35 });
    up({ 80, 35 });
    KT_ViewControl* copy = original->nextControl();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPrototype(), original);
    EXPECT_EQ(*original->getPosition(), (KT_Rect { 20, 20, 40, 40 }));
    EXPECT_EQ(*copy->getPosition(), (KT_Rect { 70, 25, 40, 40 }));
    // The copy holds the selection; the original is left as it was.
    EXPECT_EQ(viewMan->getEditSelection(), copy);
    EXPECT_EQ(copy->getNextSelected(), nullptr);
    EXPECT_FALSE(original->isSelected());
    EXPECT_FALSE(viewMan->isCloning());
}

TEST_F(PointerAndKeys, WheelGesturesStayWithTheirControl)
{
    Recorder* a = add({ 0, 0, 40, 40 });
    Recorder* b = add({ 100, 0, 40, 40 });
    wheel({ 10, 10 }, 0.9f);
    wheel({ 10, 10 }, -2.7f);
    EXPECT_EQ(a->wheel, (std::vector<float> { 0, -2 }));
    EXPECT_EQ(viewMan->getWheelGestureControl(), a);
    wheel({ 110, 10 }, 3);
    EXPECT_FALSE(a->isWheelGestureOpen());
    EXPECT_EQ(b->wheel, std::vector<float> { 3 });
    EXPECT_EQ(viewMan->getWheelGestureControl(), b);
    // A mouse-down ends the open gesture.
    down({ 300, 300 });
    EXPECT_EQ(viewMan->getWheelGestureControl(), nullptr);
    EXPECT_FALSE(b->isWheelGestureOpen());
}

TEST_F(PointerAndKeys, UndoShortcutsAndRefusals)
{
    Recorder* a = add({ 0, 0, 40, 40 });
    a->connectParameterPort(0, param("Float"));
    auto edit = [&](float v) {
        viewMan->addUndo(new KT_ViewControl_ParameterUndoPort(viewMan.get(), "set", 0, a));
        a->ParameterValueSet(0, &v);
        viewMan->commitUndo();
    };
    edit(3);
    edit(5);
    viewMan->setPluginInfo([] {
        KT_ProcessDescription d;
        d.editorEnabled = false;
        return d;
    }());
    EXPECT_EQ(key('z', KT_ViewControl::kModCommand), 1);
    EXPECT_FLOAT_EQ(engineValue("Float"), 3);
    EXPECT_EQ(key('Z', KT_ViewControl::kModCommand | KT_ViewControl::kModShift), 1);
    EXPECT_FLOAT_EQ(engineValue("Float"), 5);
    EXPECT_EQ(key('u', KT_ViewControl::kModCommand), 1);
    EXPECT_FLOAT_EQ(engineValue("Float"), 3);
    EXPECT_EQ(key('r', KT_ViewControl::kModCommand), 1);
    EXPECT_FLOAT_EQ(engineValue("Float"), 5);

    const KT_Rect panel { 0, 0, 5, 5 };
    viewMan->setExcludedRect(&panel);
    EXPECT_EQ(key('z', KT_ViewControl::kModCommand), 0);
    EXPECT_FLOAT_EQ(engineValue("Float"), 5);
    viewMan->setExcludedRect(nullptr);
}

TEST_F(PointerAndKeys, ArrowNavigationKeepsItsRow)
{
    viewMan->setPluginInfo([] {
        KT_ProcessDescription d;
        d.editorEnabled = false;
        return d;
    }());
    // A row of start, next and last with a tall control between start and next; below under last.
    Recorder* start = add({ 0, 100, 40, 20 });
    Recorder* tall = add({ 50, 0, 20, 300 });
    Recorder* next = add({ 100, 100, 40, 20 });
    Recorder* last = add({ 150, 100, 40, 20 });
    Recorder* below = add({ 150, 200, 40, 20 });
    viewMan->setSelectedControl(start, true);

    // With keyboard control off a letter is not offered to the current control, an arrow is.
    EXPECT_EQ(key('a'), 0);
    EXPECT_TRUE(start->keys.empty());
    key(29);
    EXPECT_EQ(start->keys, std::vector<int> { 29 });
    EXPECT_EQ(viewMan->getSelectedControl(), tall);
    key(29);
    EXPECT_EQ(viewMan->getSelectedControl(), next);
    key(29);
    EXPECT_EQ(viewMan->getSelectedControl(), last) << "the row of the anchor is kept past the tall control";
    EXPECT_EQ(viewMan->getKeyAnchorControl(), start);
    key(31);
    EXPECT_EQ(viewMan->getKeyAnchorControl(), last);
    EXPECT_EQ(viewMan->getSelectedControl(), below);

    // No candidate to the left of the first column: the key receiver gets it and it counts as taken.
    viewMan->setSelectedControl(start, true);
    EXPECT_EQ(key(28), 1);
    EXPECT_EQ(viewMan->getSelectedControl(), start);
}

TEST_F(PointerAndKeys, EditorTableMovesInOneUndoStep)
{
    Recorder* a = add({ 20, 20, 40, 40 });
    for (KT_ViewControl* x : std::vector<KT_ViewControl*> { root, a })
        x->setEditState(KT_ViewControl::kEditMode);
    down({ 30, 30 });
    up({ 30, 30 });
    ASSERT_EQ(viewMan->getEditSelection(), a);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(key(28), 1);
    EXPECT_EQ(a->getPosition()->x, 15);
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
    viewMan->undo();
    EXPECT_EQ(a->getPosition()->x, 20);

    // Tab with a single visible child keeps the selection.
    EXPECT_EQ(key(9), 0);
    EXPECT_EQ(viewMan->getEditSelection(), a);
    // A missing pane is reported and the key not taken.
    testing::internal::CaptureStdout();
    EXPECT_EQ(key('C'), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no ColoursPane detected!\n");
}

TEST_F(PointerAndKeys, PJumpsToTheSelectorOfThePresetsList)
{
    viewMan->setPluginInfo([] {
        KT_ProcessDescription d;
        d.editorEnabled = false;
        return d;
    }());
    Recorder* a = add({ 0, 0, 40, 40 });
    viewMan->setSelectedControl(a, true);

    // No selector: the key is not taken and the current control stays.
    EXPECT_EQ(key('p'), 0);
    EXPECT_EQ(viewMan->getSelectedControl(), a);

    auto* other = new Selector(viewMan.get(), { 100, 0, 50, 50 });
    other->module = "Colours";
    other->setName("Other");
    root->addControl(other, -1, false);
    auto* presets = new Selector(viewMan.get(), { 200, 0, 50, 50 });
    presets->setName("Main");
    root->addControl(presets, -1, false);

    LogCapture capture;
    EXPECT_EQ(key('p'), 1);
    const std::string log = capture.take();
    EXPECT_NE(log.find("KT_View_PresetSelector Other has Module Colours"), std::string::npos) << log;
    EXPECT_NE(log.find("KT_View_PresetSelector Main has Module Presets"), std::string::npos) << log;
    EXPECT_EQ(viewMan->getSelectedControl(), presets);
    EXPECT_TRUE(a->keys.empty()) << "with keyboard control off the letter is not offered to the control";

    // In the editor the key keeps its own meaning: the pictures pane, here missing.
    viewMan->setSelectedControl(a, true);
    viewMan->setPluginInfo(KT_ProcessDescription {});
    testing::internal::CaptureStdout();
    const int taken = key('p');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no GraphicsLab detected!\n");
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(viewMan->getSelectedControl(), a);
}

TEST_F(PointerAndKeys, FocusMarksStartOnAndNoColourIsRemembered)
{
    EXPECT_TRUE(viewMan->showsFocusMarks());
    viewMan->setShowsFocusMarks(false);
    EXPECT_FALSE(viewMan->showsFocusMarks());
    EXPECT_EQ(viewMan->getLastColour(), nullptr);
}
