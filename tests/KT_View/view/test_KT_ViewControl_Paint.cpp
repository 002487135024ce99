/*
 * Checks painting, hit testing, the edit and focus overlays, the timer and display chains, and
 * which invalidations reach the view manager. Controls built by add write their drawing steps into
 * one list shared through the fixture, so the order across a tree can be compared as a whole;
 * overlays drawn by the base class are read back as text lines from a recording context. The
 * chains are rebuilt when timers run, so a test changes the tree or a control's state first and
 * then calls runTimers.
 */
#include "KT_RecordingContext.h"

#include "ViewFixture.h"

#include <algorithm>

namespace {

/** Logs its drawing steps into a shared list. */
class PaintControl : public TestControl {
public:
    // The log is held by reference, so several controls interleave their steps in one list, which
    // has to outlive their drawing. The container flag decides whether children are confined to
    // this control's bounds.
    PaintControl(KT_ViewMan* v, const KT_Rect& r, const char* name, std::vector<std::string>& log, bool container)
        : TestControl(v, r)
        , mLog(log)
    {
        setName(name);
        mIsContainer = container;
    }
    void draw(KT_Context*) override { mLog.push_back(std::string(getName()) + " draw"); }
    void drawOverlay(KT_Context*) override { mLog.push_back(std::string(getName()) + " overlay"); }
    void drawPostOverlay(KT_Context*) override { mLog.push_back(std::string(getName()) + " post"); }
    void timer() override { ++ticks; }
    int ticks = 0;

private:
    std::vector<std::string>& mLog;
};

class Paint : public ViewFixture {
protected:
    // Puts a new control under the parent, or at the top level when there is none. It is made
    // visible with edit state 0 explicitly, because an excluded control is not painted and one in
    // edit mode is left out of the timer chain.
    PaintControl* add(const KT_Rect& r, const char* name, KT_ViewControl* parent = nullptr, bool container = false)
    {
        auto* c = new PaintControl(viewMan.get(), r, name, log, container);
        if (parent)
            parent->addControl(c, -1, false);
        else
            viewMan->addControl(c, nullptr);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        return c;
    }
    // Counts the recorded calls that begin with the prefix; rfind with position 0 can match at the
    // very start of a line only. A bare name counts every call of that kind, a name with arguments
    // one exact shape.
    size_t count(const KT_RecordingContext& c, const std::string& prefix)
    {
        return static_cast<size_t>(std::count_if(c.calls().begin(), c.calls().end(),
            [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> log;
};

TEST_F(Paint, ParentsPaintBeforeChildrenAndPostOverlaysAfterThem)
{
    PaintControl* parent = add({ 0, 0, 100, 100 }, "P");
    add({ 10, 10, 10, 10 }, "A", parent);
    add({ 30, 10, 10, 10 }, "B", parent);
    KT_RecordingContext context;
    // The fourth argument turns on the overlay steps: with false, as in the next test, just the
    // draw step is logged. A control's post overlay waits until its whole subtree is done, which
    // is why "P post" comes last.
    parent->paintTree(&context, { 0, 0, 100, 100 }, true, true, false);
    EXPECT_EQ(log,
        (std::vector<std::string> { "P draw", "P overlay", "A draw", "A overlay", "A post", "B draw", "B overlay",
            "B post", "P post" }));
}

TEST_F(Paint, AChildOutsideItsParentIsPaintedUnderAPlainControlOnly)
{
    for (bool container : { false, true }) {
        log.clear();
        PaintControl* parent = add({ 0, 0, 20, 20 }, "P", nullptr, container);
        add({ 200, 200, 10, 10 }, "C", parent);
        KT_RecordingContext context;
        // The area starts at 150, so it misses the parent (0 to 20) and meets the child (200 to
        // 210). A plain parent is skipped but its children are still visited; a container cuts
        // them off, so the branch yields nothing. The parent of the first round stays in the
        // manager but is not part of this tree.
        parent->paintTree(&context, { 150, 150, 100, 100 }, true, false, false);
        EXPECT_EQ(log, container ? std::vector<std::string> {} : std::vector<std::string> { "C draw" });
    }
}

TEST_F(Paint, AnExcludedControlIsNeitherPaintedNorHitButStaysVisible)
{
    PaintControl* c = add({ 0, 0, 20, 20 }, "X");
    // The point 5, 5 and the painted area both lie within the control, so the edit state alone
    // accounts for the empty log and the missed hit. Visibility is a separate state and must not
    // change with it.
    c->setEditState(KT_ViewControl::kEditExcluded);
    KT_RecordingContext context;
    c->paintTree(&context, { 0, 0, 20, 20 }, true, true, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(c->findControlAt({ 5, 5 }, false, nullptr), nullptr);
    EXPECT_TRUE(c->isVisible(false));
}

TEST_F(Paint, TheEditFrameAndItsHandles)
{
    auto* c = make({ 0, 0, 40, 40 });
    const struct {
        int state;
        size_t squares;
    } cases[] = {
        { KT_ViewControl::kEditMode | KT_ViewControl::kEditSelected, 8 },
        { KT_ViewControl::kEditMode | KT_ViewControl::kEditSelected | KT_ViewControl::kEditNotResizable, 0 },
    };
    for (const auto& cs : cases) {
        c->setEditState(cs.state);
        KT_RecordingContext context;
        // The qualified call runs the base implementation even if the test control overrides
        // drawOverlay.
        c->KT_ViewControl::drawOverlay(&context);
        ASSERT_GE(context.calls().size(), 2u);
        EXPECT_EQ(context.calls()[0], "setColourRGBA 1 0 0 1");
        EXPECT_EQ(context.calls()[1], "strokeRect 0.5 0.5 39 39 1");
        EXPECT_EQ(count(context, "fillRect"), cs.squares);
        if (cs.squares) {
            // One handle sits flush in the bottom right corner: 40 - 5 = 35 on both axes.
            EXPECT_EQ(count(context, "fillRect 35 35 5 5"), 1u);
        }
    }
}

TEST_F(Paint, FocusMarkAndLockIndicator)
{
    class Round : public TestControl {
    public:
        using TestControl::TestControl;
        // Selects a circle as the focus mark. Its centre is 20, 20 and its radius 18, half the
        // side of 40 less the line width of 2.
        bool hasRoundFocus() const override { return true; }
    };
    auto* knob = new Round(viewMan.get(), KT_Rect { 0, 0, 40, 40 });
    viewMan->addControl(knob, nullptr);
    knob->setVisible(true, -1, false);
    knob->setEditState(0);
    knob->connectParameterPort(0, param("Int"));
    viewMan->setPreference("AllViews", "KeyControl", "YES", 0, 0, false);
    viewMan->setSelectedControl(knob, false);
    {
        KT_RecordingContext context;
        knob->drawOverlay(&context);
        ASSERT_GE(context.calls().size(), 2u);
        EXPECT_EQ(context.calls()[0], "setColourRGBA 1 0.501961 0 0.501961");
        EXPECT_EQ(context.calls()[1], "strokeCircle 20 20 18 2");
        EXPECT_TRUE(knob->hasFocusHighlight());
    }
    // The bit is set on the parameter, not on the control, so it is taken off again right after
    // the one drawing that needs it.
    param("Int")->flags |= 0x800; // locked
    KT_RecordingContext context;
    knob->drawPostOverlay(&context);
    param("Int")->flags &= ~0x800u;
    EXPECT_EQ(context.calls(),
        (std::vector<std::string> { "setColourRGBA 1 0.533333 0 1", "setFontSize 10", "drawText 'locked' 0 0 40 40 1 1" }));
}

TEST_F(Paint, TimerChainRunsInTreeOrderAndStopsAtALoop)
{
    PaintControl* root = add({ 0, 0, 100, 100 }, "R");
    PaintControl* a = add({ 0, 0, 10, 10 }, "A", root);
    PaintControl* b = add({ 0, 0, 10, 10 }, "B", root);
    PaintControl* editing = add({ 0, 0, 10, 10 }, "E", root);
    for (PaintControl* c : { a, b, editing })
        c->setTimerClient(true);
    // The chain is not built until runTimers, so a state set after registering as a client still
    // counts.
    editing->setEditState(KT_ViewControl::kEditMode); // left out
    EXPECT_TRUE(viewMan->isTimerChainRebuildRequested());
    viewMan->runTimers();
    EXPECT_EQ(viewMan->getTimerChainHead(), a);
    EXPECT_EQ(a->getTimerNext(), b);
    EXPECT_EQ(b->getTimerNext(), nullptr);
    EXPECT_EQ(a->ticks + b->ticks + editing->ticks, 2);

    // Makes the chain a, b, a. The run ticks both once more, from 1 to 2, meets a again, logs the
    // loop and stops there instead of running forever.
    b->setTimerNext(a);
    LogCapture capture;
    a->runTimerChain();
    EXPECT_NE(capture.take().find("circular timer!"), std::string::npos);
    EXPECT_EQ(a->ticks, 2);
    EXPECT_EQ(b->ticks, 2);
    b->setTimerNext(nullptr);
    // If the marks of the aborted run were still set, a would look visited already and its count
    // would stay at 2.
    a->runTimerChain(); // the marks were cleared
    EXPECT_EQ(a->ticks, 3);
}

TEST_F(Paint, DisplayChainEndsAtItsLastRemainingMember)
{
    class Display : public PaintControl {
    public:
        Display(KT_ViewMan* v, const char* name, std::vector<std::string>& log)
            : PaintControl(v, KT_Rect { 0, 0, 10, 10 }, name, log, false)
        {
            // Membership in the display chain is decided by this flag, which must be set before
            // the chain is rebuilt.
            flags |= kFlagDisplayChain;
        }
    };
    PaintControl* root = add({ 0, 0, 100, 100 }, "R");
    auto* first = new Display(viewMan.get(), "D1", log);
    auto* last = new Display(viewMan.get(), "D2", log);
    root->addControl(first, -1, false);
    root->addControl(last, -1, false);
    viewMan->rebuildDisplayChain();
    EXPECT_EQ(viewMan->getDisplayChainHead(), first);
    EXPECT_EQ(first->getDisplayNext(), last);

    // The control is marked as disposed and taken out of the tree before it is deleted, so the
    // tree is not left pointing at freed memory. The pointer must not be used after this.
    last->setEditState(last->getEditState() | KT_ViewControl::kEditDisposed);
    last->remove();
    delete last;
    viewMan->runTimers(); // the destroyed display asked for a rebuild
    EXPECT_EQ(viewMan->getDisplayChainHead(), first);
    EXPECT_EQ(first->getDisplayNext(), nullptr);
}

TEST_F(Paint, RedrawAreasStayInsideAContainerParent)
{
    PaintControl* box = add({ 0, 0, 50, 50 }, "Box", nullptr, true);
    PaintControl* half = add({ 40, 40, 20, 20 }, "Half", box);
    PaintControl* out = add({ 60, 60, 10, 10 }, "Out", box);
    KT_Rect area;
    // The half control reaches from 40 to 60 and the box ends at 50, so a 10 x 10 corner remains.
    // The other one starts at 60, entirely beyond the box, and gets an empty area, for which
    // invalidate does not count a redraw.
    half->getClippedBounds(area);
    EXPECT_EQ(area, (KT_Rect { 40, 40, 10, 10 }));
    out->getClippedBounds(area);
    EXPECT_EQ(area.w, 0);
    const int before = viewMan->getInvalidateCount();
    out->invalidate(); // nothing to redraw
    EXPECT_EQ(viewMan->getInvalidateCount(), before);
    half->invalidate();
    EXPECT_EQ(viewMan->getInvalidateCount(), before + 1);
}

} // namespace

TEST_F(Paint, AnAreaUnderAFloatingCoverIsNotRepainted)
{
    class Cover : public PaintControl {
    public:
        using PaintControl::PaintControl;
        // Answers yes only if the whole area lies inside the cover, and counts how often it is
        // asked, so the test can tell a rejected area from one that was never put to the cover.
        bool coversRect(const KT_Rect& r) override
        {
            ++asked;
            const KT_Rect* b = getPosition();
            return r.x >= b->x && r.y >= b->y && r.right() <= b->right() && r.bottom() <= b->bottom();
        }
        int asked = 0;
    };
    auto* cover = new Cover(viewMan.get(), { 0, 0, 100, 100 }, "Cover", log, false);
    viewMan->addControl(cover, nullptr);
    cover->setVisible(true, -1, false);
    cover->setEditState(0);
    cover->setZOrder(1);
    viewMan->setOnTopControl(cover, true);

    PaintControl* under = add({ 10, 10, 20, 20 }, "Under");
    PaintControl* partly = add({ 90, 90, 20, 20 }, "Partly");
    PaintControl* far = add({ 300, 300, 20, 20 }, "Far");
    PaintControl* child = add({ 12, 12, 5, 5 }, "Child", under);
    // Tells whether an invalidate got through by comparing the manager's counter before and after,
    // so earlier redraws do not matter.
    auto repaints = [&](KT_ViewControl* c) {
        const int before = viewMan->getInvalidateCount();
        c->invalidate();
        return viewMan->getInvalidateCount() > before;
    };
    // This control spans 10 to 30, wholly inside the cover's 0 to 100. The next one runs from 90
    // to 110, so part of it shows and it must be repainted.
    EXPECT_FALSE(repaints(under));
    EXPECT_TRUE(repaints(partly));
    EXPECT_TRUE(repaints(far));
    EXPECT_EQ(cover->asked, 2); // the far control's area does not meet the cover

    // A floating control, or a child of one, is repainted even under the cover; so is all with the test off.
    under->setZOrder(2);
    EXPECT_TRUE(repaints(under));
    EXPECT_TRUE(repaints(child));
    under->setZOrder(0);
    EXPECT_FALSE(repaints(child));
    viewMan->setCoverTestEnabled(false);
    EXPECT_TRUE(repaints(under));
    // Withdraws the cover from the manager's on-top controls before the fixture is taken down.
    viewMan->setOnTopControl(cover, false);
}
