#include "KT_RecordingContext.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string text(const KT_Rect& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%g %g %g %g", r.x, r.y, r.w, r.h);
    return buffer;
}

/** The root: records the areas the tree is painted into. */
class RootControl : public TestControl {
public:
    RootControl(KT_ViewMan* v, const KT_Rect& r, std::vector<std::string>& log)
        : TestControl(v, r)
        , mLog(log)
    {
    }
    void paintTree(KT_Context*, const KT_Rect& clip, bool, bool, bool) override { mLog.push_back("tree " + text(clip)); }

private:
    std::vector<std::string>& mLog;
};

/** A floating control that covers what lies inside its bounds and records its drawing. */
class FloatingControl : public TestControl {
public:
    FloatingControl(KT_ViewMan* v, const KT_Rect& r, int z, std::vector<std::string>& log)
        : TestControl(v, r)
        , mLog(log)
    {
        setZOrder(z);
    }
    bool coversRect(const KT_Rect& r) override
    {
        const KT_Rect* b = getPosition();
        return covers && r.x >= b->x && r.y >= b->y && r.right() <= b->right() && r.bottom() <= b->bottom();
    }
    void drawOnTop(KT_Context*) override { mLog.push_back(std::string("onTop ") + getName()); }
    void zOrderListChanged(KT_ViewControl** list) override { heardList = list; }
    bool covers = true;
    KT_ViewControl** heardList = nullptr;

private:
    std::vector<std::string>& mLog;
};

class ViewPaint : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        root = new RootControl(viewMan.get(), { 0, 0, 800, 600 }, log);
        viewMan->addControl(root, nullptr);
        viewMan->setContext(&context);
    }
    void TearDown() override
    {
        viewMan->setContext(nullptr);
        ViewFixture::TearDown();
    }
    std::vector<KT_Rect> dirty() const
    {
        std::vector<KT_Rect> out;
        for (int i = 0; i < KT_ViewMan::kNumDirtyRects; ++i)
            if (viewMan->getDirtyRect(i).w * viewMan->getDirtyRect(i).h >= 1)
                out.push_back(viewMan->getDirtyRect(i));
        return out;
    }
    FloatingControl* floating(const KT_Rect& r, int z, const char* name)
    {
        auto* c = new FloatingControl(viewMan.get(), r, z, log);
        c->setName(name);
        root->addControl(c, -1, false);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        return c;
    }
    std::vector<std::string> trees() const
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind("tree ", 0) == 0)
                out.push_back(line.substr(5));
        return out;
    }
    std::vector<std::string> log;
    KT_RecordingContext context;
    RootControl* root = nullptr;
};

TEST_F(ViewPaint, DirtyRectanglesMergeByTheirWaste)
{
    // Neighbours waste 20 square units: one rectangle.
    viewMan->invalidateRect({ 0, 0, 10, 10 });
    viewMan->invalidateRect({ 12, 0, 10, 10 });
    EXPECT_EQ(dirty(), (std::vector<KT_Rect> { { 0, 0, 22, 10 } }));
    // Inside a stored rectangle: nothing changes; around one: it is replaced.
    viewMan->invalidateRect({ 2, 2, 5, 5 });
    EXPECT_EQ(dirty(), (std::vector<KT_Rect> { { 0, 0, 22, 10 } }));
    viewMan->invalidateRect({ 0, 0, 30, 30 });
    EXPECT_EQ(dirty(), (std::vector<KT_Rect> { { 0, 0, 30, 30 } }));
    // Under one unit after clipping to the root: ignored.
    viewMan->invalidateRect({ 799.5f, 300, 50, 50 });
    viewMan->invalidateRect({ 300, 300, 0.5f, 50 });
    EXPECT_EQ(dirty().size(), 1u);
}

TEST_F(ViewPaint, ANinthFarRectangleGrowsTheSlotThatGrowsLeast)
{
    for (int i = 0; i < 9; ++i)
        viewMan->invalidateRect({ (i % 3) * 200.f, (i / 3) * 200.f, 10, 10 });
    // Slots 0 to 7 hold the first eight; (400, 400) grows (400, 200) and (200, 400) alike: the first wins.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(viewMan->getDirtyRect(i), (i == 5 ? KT_Rect { 400, 200, 10, 210 }
                                                    : KT_Rect { (i % 3) * 200.f, (i / 3) * 200.f, 10, 10 }))
            << i;
}

TEST_F(ViewPaint, AMergedRectangleAbsorbsTheSlotsItNowReaches)
{
    viewMan->invalidateRect({ 0, 0, 10, 10 });
    viewMan->invalidateRect({ 100, 0, 10, 10 });
    viewMan->invalidateRect({ 300, 300, 10, 10 });
    // Covers the first two: both go and the union takes the first free slot after slot 0.
    viewMan->invalidateRect({ 0, 0, 110, 10 });
    EXPECT_EQ(viewMan->getDirtyRect(0), KT_Rect {});
    EXPECT_EQ(viewMan->getDirtyRect(1), (KT_Rect { 0, 0, 110, 10 }));
    EXPECT_EQ(viewMan->getDirtyRect(2), (KT_Rect { 300, 300, 10, 10 }));
}

TEST_F(ViewPaint, DirtyPaintingSnapsToPixelsAndWalksTheRing)
{
    viewMan->invalidateRect({ 10.5f, 20.5f, 30, 40 });
    viewMan->paint(nullptr);
    EXPECT_EQ(trees(), (std::vector<std::string> { "9 19 33 43" }));
    log.clear();
    viewMan->invalidateRect({ 790, 590, 20, 20 });
    viewMan->paint(nullptr);
    EXPECT_EQ(trees(), (std::vector<std::string> { "789 589 11 11" }));
    EXPECT_TRUE(dirty().empty());

    // Slots 2 and 5 with the ring at 4: slot 5 first, then 2, and the ring stays at 2.
    log.clear();
    viewMan->storeDirtyRect(2, { 20, 20, 10, 10 });
    viewMan->storeDirtyRect(5, { 50, 50, 10, 10 });
    viewMan->setPaintRingIndex(4);
    viewMan->paint(nullptr);
    EXPECT_EQ(trees(), (std::vector<std::string> { "49 49 12 12", "19 19 12 12" }));
    EXPECT_EQ(viewMan->getPaintRingIndex(), 2);
    // Each rectangle is painted in its own saved state.
    EXPECT_EQ(std::count(context.calls().begin(), context.calls().end(), "saveState"), 4);
    // Nothing dirty: the ring stays.
    viewMan->paint(nullptr);
    EXPECT_EQ(viewMan->getPaintRingIndex(), 2);
}

TEST_F(ViewPaint, TheExcludedAreaSplitsARectangleIntoFourPieces)
{
    const KT_Rect excluded { 100, 100, 50, 50 };
    viewMan->setExcludedRect(&excluded);
    FloatingControl* f = floating({ 80, 80, 10, 10 }, 1, "F");
    f->covers = false;
    viewMan->setOnTop(f, true, true);
    const KT_Rect area { 90, 90, 70, 70 };
    viewMan->paint(&area);
    EXPECT_EQ(trees(), (std::vector<std::string> { "90 90 70 10", "90 150 70 10", "90 100 10 50", "150 100 10 50" }));
    // The explicit form draws the floating control over every piece, each piece in its own state.
    EXPECT_EQ(std::count(log.begin(), log.end(), "onTop F"), 4);
    EXPECT_EQ(std::count(context.calls().begin(), context.calls().end(), "saveState"), 4);

    // The dirty form paints the same pieces without the floating control.
    viewMan->paint(nullptr);
    log.clear();
    viewMan->invalidateRect(area);
    viewMan->paint(nullptr);
    EXPECT_EQ(trees().size(), 4u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "onTop F"), 0);
    viewMan->setExcludedRect(nullptr);
    EXPECT_EQ(viewMan->getExcludedRect(), KT_Rect {});
}

TEST_F(ViewPaint, TheOnTopListKeepsZOrder)
{
    FloatingControl* low = floating({ 0, 0, 10, 10 }, 1, "low");
    FloatingControl* high = floating({ 0, 0, 10, 10 }, 9, "high");
    FloatingControl* middle = floating({ 0, 0, 10, 10 }, 5, "middle");
    EXPECT_EQ(viewMan->findOnTop(low), -1);
    EXPECT_FALSE(viewMan->removeOnTop(low));
    EXPECT_TRUE(viewMan->setOnTop(low, true, true));
    EXPECT_TRUE(viewMan->setOnTop(high, true, true));
    EXPECT_TRUE(viewMan->setOnTop(middle, true, true));
    EXPECT_EQ(middle->heardList, viewMan->getOnTopList());
    EXPECT_EQ(viewMan->findOnTop(low), 0);
    EXPECT_EQ(viewMan->findOnTop(middle), 1);
    EXPECT_EQ(viewMan->findOnTop(high), 2);
    // Equal z-orders keep the order they came in; setting again moves a control behind its equals.
    FloatingControl* middle2 = floating({ 0, 0, 10, 10 }, 5, "middle2");
    viewMan->setOnTop(middle2, true, false);
    EXPECT_EQ(viewMan->findOnTop(middle2), 2);
    viewMan->setOnTop(middle, true, false);
    EXPECT_EQ(viewMan->findOnTop(middle), 2);
    EXPECT_FALSE(viewMan->setOnTop(middle, false, false));
    EXPECT_EQ(viewMan->findOnTop(middle), -1);
    EXPECT_EQ(viewMan->findOnTop(high), 2);
    // A deleted control leaves the list.
    high->remove();
    delete high;
    EXPECT_EQ(viewMan->getOnTopList()[2], nullptr);
}

TEST_F(ViewPaint, ACoveringFloatingControlHidesWhatLiesUnderIt)
{
    FloatingControl* menu = floating({ 100, 100, 200, 200 }, 10, "menu");
    viewMan->setOnTop(menu, true, true);
    TestControl* under = make({ 120, 120, 20, 20 }, root);
    TestControl* beside = make({ 400, 400, 20, 20 }, root);
    viewMan->paint(nullptr);
    under->invalidate();
    EXPECT_TRUE(dirty().empty());
    beside->invalidate();
    EXPECT_EQ(dirty().size(), 1u);
    // A floating control's own invalidation goes through.
    menu->invalidate();
    EXPECT_EQ(dirty().size(), 2u);

    // Painting an area the menu covers leaves the tree out and draws only the menu.
    viewMan->paint(nullptr);
    log.clear();
    const KT_Rect inside { 150, 150, 10, 10 };
    viewMan->paint(&inside);
    EXPECT_TRUE(trees().empty());
    EXPECT_EQ(log, (std::vector<std::string> { "onTop menu" }));

    // Under the drawing lock the list is ignored: the tree is painted, the menu is not drawn.
    viewMan->beginEndDrawingLock(true);
    log.clear();
    viewMan->paint(&inside);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(viewMan->isCoveredByOnTop(inside) == false);
    viewMan->beginEndDrawingLock(false);
}

TEST_F(ViewPaint, TheDrawingLockRepaintsOnlyAtItsOuterEdges)
{
    const std::vector<std::pair<bool, size_t>> steps { { true, 1 }, { true, 1 }, { false, 1 }, { false, 2 },
        { false, 2 } };
    for (const auto& [begin, repaints] : steps) {
        viewMan->beginEndDrawingLock(begin);
        EXPECT_EQ(trees().size(), repaints);
    }
    EXPECT_EQ(viewMan->getDrawingLockCount(), 0);
    EXPECT_EQ(trees().front(), "0 0 800 600");
}

TEST_F(ViewPaint, PaintingWithoutAContextEmptiesNothingAndLogsTheFirstDraw)
{
    LogCapture capture;
    viewMan->setContext(nullptr);
    viewMan->invalidateRect({ 0, 0, 10, 10 });
    viewMan->paint(nullptr);
    viewMan->paint(nullptr);
    EXPECT_EQ(dirty().size(), 1u);
    const std::string logged = capture.take();
    EXPECT_NE(logged.find("first draw time since ViewMan started"), std::string::npos);
    // Only the first paint reports the time.
    EXPECT_EQ(logged.find("time since ViewMan started", logged.find("first draw") + 30), std::string::npos);
}

TEST_F(ViewPaint, GuiScaleSnapsInDevicePixels)
{
    viewMan->setGuiScale(2);
    EXPECT_EQ(trees(), (std::vector<std::string> { "0 0 800 600" })); // a new scale repaints everything
    log.clear();
    viewMan->invalidateRect({ 10.25f, 10.25f, 10, 10 });
    viewMan->paint(nullptr);
    // Device edges 19, 19, 42, 42 back in GUI units.
    EXPECT_EQ(trees(), (std::vector<std::string> { "9.5 9.5 11.5 11.5" }));
}

} // namespace
