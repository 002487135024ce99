// The scroll bar on its own: rounding and clamping of positions, the content size pulling the position
// back, paging and grabbing, relative thumb drags, the wheel and the fade of an "OnScroll" bar, and the
// thumb it draws.

#include "KT_ScrollBarHelper.h"

#include "KT_Colour.h"
#include "KT_RecordingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = ScrollBarHelper::Clock;
using std::chrono::milliseconds;

/** A vertical bar over a 100-pixel window (usable length 97) beside it, step 1, the content as given. */
ScrollBarHelper verticalBar(float content, int mode = ScrollBarHelper::kAlways, float step = 1)
{
    ScrollBarHelper bar(ScrollBarHelper::kVertical, mode, ScrollBarHelper::kNextToView, ScrollBarHelper::kRounded);
    bar.setGeometry({ 0, 0, 84, 100 }, { 84, 0, 16, 100 }, step);
    bar.setContentSize(content);
    return bar;
}

bool has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(ScrollBarHelperPosition, RoundsHalvesAwayFromZeroThenClampsToTheContentLessTheUsableLength)
{
    struct Case {
        float step, in, out;
    };
    // Content 300, usable length 97: the largest position is 203.
    const Case cases[] = {
        { 1, 2.5f, 3 }, { 1, 2.4f, 2 }, { 1, -0.5f, 0 }, { 1, -40, 0 }, { 1, 203.4f, 203 }, { 1, 1000, 203 },
        { 10, 14, 10 }, { 10, 15, 20 }, { 10, 199, 200 }, { 10, 208, 203 },
        // Without a step (no geometry yet) positions are only clamped, never divided by zero.
        { 0, 2.5f, 2.5f }, { -1, 1000, 203 },
    };
    for (const Case& c : cases) {
        ScrollBarHelper bar = verticalBar(300, ScrollBarHelper::kAlways, c.step);
        bar.setPosition(c.in);
        EXPECT_FLOAT_EQ(bar.getPosition(), c.out) << "step " << c.step << " in " << c.in;
    }
}

TEST(ScrollBarHelperPosition, ShrinkingContentPullsBackAgainstTheTrackLengthWithoutRounding)
{
    ScrollBarHelper bar = verticalBar(300);
    bar.setPosition(150);
    bar.setContentSize(240.5f); // 90.5 left after the position: fits the 95-pixel track
    EXPECT_FLOAT_EQ(bar.getPosition(), 145.5f);
    bar.setContentSize(400); // growing never pushes forward
    EXPECT_FLOAT_EQ(bar.getPosition(), 145.5f);
    bar.setContentSize(50);
    EXPECT_FLOAT_EQ(bar.getPosition(), 0);
}

TEST(ScrollBarHelperScrollable, EmptyOrFittingContentTakesNeitherClicksNorWheel)
{
    for (float content : { 0.0f, 60.0f, 100.0f }) {
        ScrollBarHelper bar = verticalBar(content);
        EXPECT_FALSE(bar.canScroll()) << content;
        bool grabbed = true;
        EXPECT_FALSE(bar.mouseDown({ 92, 10 }, &grabbed)) << content;
        EXPECT_FALSE(grabbed) << content;
        EXPECT_FALSE(bar.mouseWheel(-1)) << content;
        EXPECT_FLOAT_EQ(bar.getPosition(), 0);
    }
    EXPECT_TRUE(verticalBar(101).canScroll());
}

TEST(ScrollBarHelperThumb, FollowsTheShareOfTheContentAndIsTheWholeTrackWhenItFits)
{
    ScrollBarHelper fits = verticalBar(50);
    EXPECT_EQ(fits.getThumbRect(), (KT_Rect { 87, 3, 10, 97 })); // bar inset by 3, L long
    ScrollBarHelper bar = verticalBar(194);
    bar.setPosition(20);
    EXPECT_EQ(bar.getThumbRect(), (KT_Rect { 87, 13, 10, 48.5f }));
    // "IfRequired" with content up to L has no thumb to hit.
    ScrollBarHelper hidden = verticalBar(97, ScrollBarHelper::kIfRequired);
    EXPECT_FALSE(hidden.isOverThumb({ 92, 10 }));
    EXPECT_TRUE(verticalBar(97).isOverThumb({ 92, 10 }));
}

TEST(ScrollBarHelperMouse, ATrackClickPagesByTheUsableLengthAndAThumbClickOnlyGrabs)
{
    ScrollBarHelper bar = verticalBar(400);
    bool grabbed = true;
    EXPECT_TRUE(bar.mouseDown({ 92, 80 }, &grabbed)); // after the thumb
    EXPECT_FALSE(grabbed);
    EXPECT_FLOAT_EQ(bar.getPosition(), 97);
    EXPECT_TRUE(bar.mouseDown({ 92, 10 }, &grabbed)); // before it
    EXPECT_FLOAT_EQ(bar.getPosition(), 0);
    EXPECT_TRUE(bar.mouseDown({ 92, 2.7f }, &grabbed)); // in the track before the thumb: clamped, still paged
    EXPECT_FLOAT_EQ(bar.getPosition(), 0);
    EXPECT_FALSE(bar.mouseDown({ 50, 50 }, &grabbed)); // outside the track
    EXPECT_FALSE(bar.isDragging());

    EXPECT_FALSE(bar.mouseDown({ 92, 10 }, &grabbed)); // on the thumb
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(bar.isDragging());
    EXPECT_FALSE(bar.mouseDrag({ 92, 10 })); // not moved since the anchor
    // Relative to the grab: 10 pixels of pointer are 10 * 400 / 97 of content.
    EXPECT_TRUE(bar.mouseDrag({ 92, 20 }));
    EXPECT_FLOAT_EQ(bar.getPosition(), 41);
    EXPECT_FALSE(bar.mouseDrag({ 92, 20.01f }));
    EXPECT_TRUE(bar.mouseUp({ 92, 500 }));
    EXPECT_FLOAT_EQ(bar.getPosition(), 303);
    EXPECT_FALSE(bar.isDragging());
}

TEST(ScrollBarHelperMouse, AWindowWithoutUsableLengthIgnoresDrags)
{
    ScrollBarHelper bar(ScrollBarHelper::kVertical, ScrollBarHelper::kAlways, 0, 0);
    bar.setGeometry({ 0, 0, 84, 2 }, { 84, 0, 16, 100 }, 1);
    bar.setContentSize(400);
    bool grabbed = false;
    bar.mouseDown({ 92, 3 }, &grabbed);
    ASSERT_TRUE(grabbed);
    EXPECT_FALSE(bar.mouseDrag({ 92, 50 }));
    EXPECT_FLOAT_EQ(bar.getPosition(), 0);
}

TEST(ScrollBarHelperWheel, StepsTowardsTheStartClampAndStillCount)
{
    ScrollBarHelper bar = verticalBar(300, ScrollBarHelper::kAlways, 10);
    const Clock::time_point t0 = Clock::time_point {} + std::chrono::hours(1);
    EXPECT_TRUE(bar.mouseWheel(1, t0)); // at 0 towards the start
    EXPECT_FLOAT_EQ(bar.getPosition(), 0);
    EXPECT_TRUE(bar.mouseWheel(-3, t0));
    EXPECT_FLOAT_EQ(bar.getPosition(), 30);
    EXPECT_TRUE(bar.mouseWheel(-100, t0));
    EXPECT_FLOAT_EQ(bar.getPosition(), 203); // clamped, not rounded to the step
    EXPECT_FALSE(verticalBar(97, ScrollBarHelper::kIfRequired).mouseWheel(-1, t0));
}

TEST(ScrollBarHelperWheel, AnOnScrollBarShowsForThreeHundredMillisecondsAfterEachStep)
{
    ScrollBarHelper bar = verticalBar(300, ScrollBarHelper::kOnScroll);
    const Clock::time_point t0 = Clock::time_point {} + std::chrono::hours(1);
    EXPECT_FALSE(bar.updateFade(t0)); // long after the epoch: stays hidden
    EXPECT_FALSE(bar.isShown());
    ASSERT_TRUE(bar.mouseWheel(1, t0)); // at 0, still restarts the display
    EXPECT_TRUE(bar.updateFade(t0 + milliseconds(10)));
    EXPECT_TRUE(bar.isShown());
    EXPECT_FALSE(bar.updateFade(t0 + milliseconds(300)));
    EXPECT_TRUE(bar.isShown());
    EXPECT_TRUE(bar.updateFade(t0 + milliseconds(301)));
    EXPECT_FALSE(bar.isShown());
}

TEST(ScrollBarHelperDraw, RoundedThumbsAreAStraightPartWithTwoOutwardCapsEndingFourShort)
{
    KT_RecordingContext context;
    ScrollBarHelper::drawThumb(&context, nullptr, { 20, 30, 10, 50 }, 1, 0);
    const std::vector<std::string> vertical = context.calls();
    EXPECT_TRUE(has(vertical, "fillRect 20 35 10 36"));
    EXPECT_TRUE(has(vertical, "fillArc 25 35 0 5 -90 90"));
    EXPECT_TRUE(has(vertical, "fillArc 25 71 0 5 90 270"));
    context.clearCalls();
    ScrollBarHelper::drawThumb(&context, nullptr, { 20, 30, 50, 10 }, 1, 1);
    EXPECT_TRUE(has(context.calls(), "fillRect 25 30 36 10"));
    EXPECT_TRUE(has(context.calls(), "fillArc 25 35 0 5 180 360"));
    EXPECT_TRUE(has(context.calls(), "fillArc 61 35 0 5 0 180"));
    context.clearCalls();
    ScrollBarHelper::drawThumb(&context, nullptr, { 20, 30, 10, 50 }, 0, 0);
    EXPECT_TRUE(has(context.calls(), "fillRect 20 30 10 50"));
    EXPECT_FALSE(has(context.calls(), "fillArc 25 35 0 5 -90 90"));
}

TEST(ScrollBarHelperDraw, TheModeDecidesWhetherTrackAndThumbAreDrawn)
{
    KT_Colour track, thumb;
    struct Case {
        int mode;
        float content;
        bool wheeled, drawsTrack, drawsThumb;
    };
    const Case cases[] = {
        { ScrollBarHelper::kAlways, 50, false, true, true },
        { ScrollBarHelper::kIfRequired, 97, false, false, false },
        { ScrollBarHelper::kIfRequired, 99, false, true, false }, // track above L, thumb above the extent
        { ScrollBarHelper::kIfRequired, 101, false, true, true },
        { ScrollBarHelper::kOnScroll, 300, false, true, false },
        { ScrollBarHelper::kOnScroll, 300, true, true, true },
    };
    for (const Case& c : cases) {
        ScrollBarHelper bar = verticalBar(c.content, c.mode);
        if (c.wheeled) {
            const Clock::time_point t = Clock::now();
            bar.mouseWheel(0, t);
            bar.updateFade(t);
        }
        KT_RecordingContext context;
        bar.draw(&context, &track, nullptr, &thumb);
        const auto& calls = context.calls();
        EXPECT_EQ(has(calls, "fillRect 86.5 2.5 11 95"), c.drawsTrack) << c.mode << ' ' << c.content;
        const bool anyArc = std::any_of(calls.begin(), calls.end(),
            [](const std::string& s) { return s.rfind("fillArc", 0) == 0; });
        EXPECT_EQ(anyArc, c.drawsThumb) << c.mode << ' ' << c.content;
        context.clearCalls();
        bar.draw(&context, &track, nullptr, nullptr); // no thumb colour: nothing
        EXPECT_TRUE(context.calls().empty());
    }
}

} // namespace
