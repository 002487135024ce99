// The scroll view: its geometry by placement and direction, the content pane following the bar, what a
// setup load and the skin editor's changes do, the animated scroll, and which pass draws the bar.

#include "KT_View_ScrollView.h"

#include "KT_Animation.h"
#include "KT_Colour.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"

#include "RackFixture.h"

#include <chrono>
#include <cmath>

namespace {

/** A content pane that remembers the direction messages it gets. */
class Pane : public TestControl {
public:
    using TestControl::TestControl;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == KT_View_ScrollView::kMessageDirection)
            directions.push_back(value);
        TestControl::receiveMessage(sender, message, value, data);
    }
    std::vector<int> directions;
};

class ScrollViews : public RackFixture {
protected:
    void SetUp() override
    {
        RackFixture::SetUp();
        viewMan->getAnimationManager().setClock([this] { return KT::Animation::Clock::time_point {} + now; });
    }
    /** A 100 x 100 scroll view at (0, 0), out of edit mode, with a content pane of that size (or none). */
    void build(const char* placement = "NextToView", const char* direction = "Vertical",
        KT_Rect paneBounds = { 30, 40, 50, 300 })
    {
        const KT_Rect b { 0, 0, 100, 100 };
        view = new KT_View_ScrollView(viewMan.get(), &b);
        viewMan->addControl(view, nullptr);
        view->setVisible(true, -1, false);
        view->setEditState(0);
        view->setProperty("Scroll Position", 0, placement);
        view->setProperty("Scroll Direction", 0, direction);
        if (paneBounds.w > 0)
            pane = make<Pane>(paneBounds, view);
    }
    /** The pane reports its new size, as a resizing pane does. */
    void resizePane(float w, float h)
    {
        pane->boundsForWriting().w = w;
        pane->boundsForWriting().h = h;
        view->receiveMessage(pane, KT_View_ScrollView::kMessageSizeChanged, 0, nullptr);
    }
    float position() { return view->getScrollBar().getPosition(); }

    std::chrono::milliseconds now { 0 };
    KT_View_ScrollView* view = nullptr;
    Pane* pane = nullptr;
};

TEST_F(ScrollViews, TheVisibleRectangleLeavesRoomForTheBarUnlessItIsOverlaid)
{
    struct Case {
        const char* placement;
        const char* direction;
        KT_Rect visible, bar;
    };
    const Case cases[] = {
        { "NextToView", "Vertical", { 0, 0, 84, 100 }, { 84, 0, 16, 100 } },
        { "Overlay", "Vertical", { 0, 0, 100, 100 }, { 84, 0, 16, 100 } },
        { "NextToView", "Horizonal", { 0, 0, 100, 84 }, { 0, 84, 100, 16 } },
        { "Overlay", "Horizonal", { 0, 0, 100, 100 }, { 0, 84, 100, 16 } },
    };
    for (const Case& c : cases) {
        build(c.placement, c.direction);
        view->setupFinished();
        EXPECT_EQ(view->getVisibleRect(), c.visible) << c.placement << ' ' << c.direction;
        EXPECT_EQ(view->getScrollBar().getBarRect(), c.bar) << c.placement << ' ' << c.direction;
    }
}

TEST_F(ScrollViews, ALoadedViewWaitsForItsPaneToReportItsSize)
{
    build();
    view->receiveMessage(nullptr, KT_View_ScrollView::kMessageSetupLoaded, 0, nullptr);
    EXPECT_EQ(pane->getPosition()->x, 0); // moved to the content origin
    EXPECT_EQ(pane->getPosition()->y, 0);
    EXPECT_EQ(pane->directions, std::vector<int> { 0 });
    EXPECT_FLOAT_EQ(view->getScrollBar().getContentSize(), 100);
    EXPECT_FALSE(view->getScrollBar().canScroll());
    view->mouseWheel(-5, 0);
    EXPECT_FLOAT_EQ(position(), 0);
    // Only the pane's own report counts.
    view->receiveMessage(nullptr, KT_View_ScrollView::kMessageSizeChanged, 0, nullptr);
    EXPECT_FLOAT_EQ(view->getScrollBar().getContentSize(), 100);
    view->receiveMessage(pane, KT_View_ScrollView::kMessageSizeChanged, 0, nullptr);
    EXPECT_FLOAT_EQ(view->getScrollBar().getContentSize(), 300);
}

TEST_F(ScrollViews, TheBarMovesThePaneATrackClickIsNotTakenAndAThumbClickIs)
{
    build();
    view->setupFinished();
    resizePane(84, 400);
    view->mouseWheel(-7, 0);
    EXPECT_FLOAT_EQ(position(), 7);
    EXPECT_FLOAT_EQ(pane->getPosition()->y, -7);
    EXPECT_FALSE(view->mouseDown({ 92, 90 }, 0)); // the track below the thumb: pages
    EXPECT_FLOAT_EQ(position(), 104);
    EXPECT_FLOAT_EQ(pane->getPosition()->y, -104);
    const KT_Rect thumb = view->getScrollBar().getThumbRect();
    EXPECT_TRUE(view->mouseDown({ 92, thumb.y + 1 }, 0));
    view->mouseDrag({ 92, thumb.y + 11 }, 0);
    EXPECT_FLOAT_EQ(position(), 145); // 104 + 10 * 400 / 97, rounded
    view->mouseUp({ 92, thumb.y + 11 }, 0);
    view->mouseDrag({ 92, 90 }, 0); // no longer dragging
    EXPECT_FLOAT_EQ(position(), 145);
    EXPECT_FLOAT_EQ(pane->getPosition()->x, 0);

    // Content that shrinks to fit goes back to the start.
    resizePane(84, 90);
    EXPECT_FLOAT_EQ(position(), 0);
    EXPECT_FLOAT_EQ(pane->getPosition()->y, 0);
}

TEST_F(ScrollViews, AnAnimatedScrollMovesInWholePixelsAndStopsAtTheEnd)
{
    build();
    view->setupFinished();
    resizePane(84, 300);
    view->createScrollAnimator(1000);
    for (int ms = 0; ms <= 250; ms += 10) {
        now = std::chrono::milliseconds(ms);
        viewMan->getAnimationManager().update();
        EXPECT_EQ(position(), std::round(position())) << ms;
        EXPECT_LE(position(), 203);
        EXPECT_FLOAT_EQ(pane->getPosition()->y, -position());
    }
    EXPECT_FLOAT_EQ(position(), 203);
}

TEST_F(ScrollViews, TheSkinEditorsChangesRefitThePane)
{
    build();
    view->setupFinished();
    // The direction: the pane takes the whole visible rectangle and is told.
    view->setProperty("Scroll Direction", 0, "Horizonal");
    auto& bar = view->getScrollBar();
    view->receiveMessage(view, KT_View_ScrollView::kMessagePropertyEdited, 0, &bar.mOrientation);
    EXPECT_EQ(*pane->getPosition(), (KT_Rect { 0, 0, 100, 84 }));
    EXPECT_EQ(pane->directions.back(), 1);
    // The size: only the pane's extent across the axis.
    pane->boundsForWriting().w = 500;
    view->setProperty("Scroll Size", 0, "20");
    view->propertyChanged("Scroll Size");
    EXPECT_EQ(*pane->getPosition(), (KT_Rect { 0, 0, 500, 80 }));
    // The placement, through its address.
    view->setProperty("Scroll Position", 0, "Overlay");
    view->receiveMessage(view, KT_View_ScrollView::kMessagePropertyEdited, 0, &bar.mPlacement);
    EXPECT_EQ(*pane->getPosition(), (KT_Rect { 0, 0, 500, 100 }));
}

TEST_F(ScrollViews, HideOnInitHidesOnlyOutsideTheSkinEditor)
{
    for (bool editing : { false, true }) {
        build();
        view->setProperty("Hide on Init", 0, "YES");
        view->setEditState(editing ? KT_ViewControl::kEditMode : 0);
        view->setupFinished();
        EXPECT_EQ(view->isVisible(false), editing) << editing;
    }
}

TEST_F(ScrollViews, ANextToViewBarIsDrawnWithTheViewAnOverlaidOneAfterTheChildren)
{
    viewMan->addColour(new KT_Colour(viewMan.get(), "Handle", 0xff0000ff));
    for (const char* placement : { "NextToView", "Overlay" }) {
        build(placement);
        view->setColourForSlotName(viewMan->findColour("Handle"), "Scroll Handle");
        view->setupFinished();
        resizePane(84, 300);
        KT_RecordingContext own, post;
        view->draw(&own);
        view->drawPostOverlay(&post);
        auto arcs = [](const KT_RecordingContext& c) {
            int n = 0;
            for (const std::string& call : c.calls())
                n += call.rfind("fillArc", 0) == 0;
            return n;
        };
        const bool overlay = std::string(placement) == "Overlay";
        EXPECT_EQ(arcs(own), overlay ? 0 : 2) << placement;
        EXPECT_EQ(arcs(post), overlay ? 2 : 0) << placement;
    }
    // Without a content pane the view draws nothing of its own.
    build("NextToView", "Vertical", { 0, 0, 0, 0 });
    view->setColourForSlotName(viewMan->findColour("Handle"), "Scroll Handle");
    KT_RecordingContext none;
    view->draw(&none);
    EXPECT_TRUE(none.calls().empty());
}

} // namespace
