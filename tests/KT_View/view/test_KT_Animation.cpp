/*
 * Drives animations with a clock the test sets by hand, so progress can be checked exactly and
 * without waiting. The fixture's manager is ticked directly through update, and the last test
 * ticks the view manager's own one through the view. An animation goes from running to ended when
 * it reaches progress 1, and the next tick runs its finished function and drops it.
 */
#include "KT_Animation.h"

#include "ViewFixture.h"

namespace {

using namespace KT::Animation;
using namespace std::chrono_literals;

/** Records the messages it hears. */
class Parent : public TestControl {
public:
    using TestControl::TestControl;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        heard.push_back({ sender, message });
        TestControl::receiveMessage(sender, message, value, data);
    }
    // Hides TestControl's list of the same name, which holds slots and values instead of senders
    // and messages.
    std::vector<std::pair<KT_Object*, int>> heard;
};

class Animations : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The clock reads the time field at each call, so assigning to it moves the manager's
        // time.
        manager.setClock([this] { return Clock::time_point {} + time; });
    }
    /** An animation recording the progress it is given, and when it finished. */
    std::unique_ptr<Animation> recorder(KT_ViewControl* target, std::vector<float>& seen, int& finished)
    {
        // The easing answers its input, so seen holds the plain share of the time that has passed.
        // Both seen and finished are captured by reference and must outlive the ticks.
        return create(
            target, [&seen](KT_ViewControl*, float p) { seen.push_back(p); }, [](float x) { return x; },
            [&finished](KT_ViewControl*, Manager*) { ++finished; }, nullptr);
    }
    Manager manager;
    std::chrono::nanoseconds time { 0 };
};

TEST_F(Animations, EaseOutCubic)
{
    EXPECT_FLOAT_EQ(easeOutCubic(0), 0);
    // 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_FLOAT_EQ(easeOutCubic(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(easeOutCubic(1), 1);
}

TEST_F(Animations, ProgressRunsOnWholeMillisecondsAndTheFinishedFunctionRunsOneTickLater)
{
    std::vector<float> seen;
    int finished = 0;
    manager.add(recorder(nullptr, seen, finished));
    // Adding applies progress 0 at once, before a tick.
    EXPECT_EQ(seen, (std::vector<float> { 0 }));
    time = 50ms + 999us; // whole milliseconds only
    manager.update();
    // 50.999 ms count as 50, and 50 of 200 ms give 0.25; the unrounded time would give about
    // 0.255.
    EXPECT_FLOAT_EQ(seen.back(), 0.25f);
    time = 199ms;
    manager.update();
    EXPECT_LT(seen.back(), 1);
    time = 230ms;
    manager.update();
    // 230 ms lie past the 200 ms duration, and the progress is held at 1.
    EXPECT_FLOAT_EQ(seen.back(), 1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(manager.getNumEnded(), 1u);
    manager.update();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(manager.getNumRunning() + manager.getNumEnded(), 0u);
    // One value from add and one from each of the first three ticks; the tick that calls the
    // finished function applies no progress.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Animations, SpeedAndAClockBeforeTheStart)
{
    std::vector<float> seen;
    int finished = 0;
    time = 1s;
    manager.speed = 2;
    manager.add(recorder(nullptr, seen, finished));
    time = 1s + 50ms;
    manager.update();
    // At speed 2 the 50 ms count as 100 of 200.
    EXPECT_FLOAT_EQ(seen.back(), 0.5f);
    time = 500ms;
    manager.update();
    // The clock now stands half a second before the start, and the progress is held at 0 instead
    // of going negative.
    EXPECT_FLOAT_EQ(seen.back(), 0);
}

// Finishing ends an animation as running out does: the end state now, the finished function on the next tick,
// and no tick after it moves the control back to where its clock would be.
TEST_F(Animations, FinishAppliesTheEndStateAndEndsTheAnimation)
{
    TestControl* a = make({ 0, 0, 10, 10 });
    TestControl* b = make({ 0, 0, 10, 10 });
    std::vector<float> seenA1, seenA2, seenB;
    int finished = 0;
    manager.add(recorder(a, seenA1, finished));
    manager.add(recorder(b, seenB, finished));
    manager.add(recorder(a, seenA2, finished));
    // Ends both animations of a, though b's was added between them.
    manager.finish(a);
    EXPECT_EQ(seenA1.back(), 1);
    EXPECT_EQ(seenA2.back(), 1);
    EXPECT_EQ(seenB.back(), 0);
    EXPECT_EQ(manager.getNumRunning(), 1u);
    EXPECT_EQ(manager.getNumEnded(), 2u);
    time = 100ms;
    manager.update();
    EXPECT_EQ(finished, 2);
    // The tick at 100 ms would have given 0.5 had the animation still been running.
    EXPECT_EQ(seenA1, (std::vector<float> { 0, 1 }));
    EXPECT_FLOAT_EQ(seenB.back(), 0.5f);

    manager.finishAll();
    EXPECT_EQ(seenB.back(), 1);
    EXPECT_EQ(manager.getNumRunning(), 0u);
    time = 150ms;
    manager.update();
    EXPECT_EQ(seenB.back(), 1);
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(manager.getNumRunning() + manager.getNumEnded(), 0u);
}

TEST_F(Animations, TranslateAndSizeFunctions)
{
    Parent* parent = new Parent(viewMan.get(), { 100, 200, 400, 400 });
    viewMan->addControl(parent, nullptr);
    TestControl* child = make({ 100, 200, 10, 20 }, parent);

    AnimFunc::createTranslateTo({ 0, 0 }, { 100, 50 })(child, 0.5f);
    EXPECT_EQ(*child->getPosition(), (KT_Rect { 50, 25, 10, 20 }));
    AnimFunc::createTranslateToRelative({ 0, 0 }, { 100, 50 })(child, 0.5f);
    // The relative form adds the parent's origin: (100, 200) + (50, 25) = (150, 225).
    EXPECT_EQ(*child->getPosition(), (KT_Rect { 150, 225, 10, 20 }));

    AnimFunc::createSizeHorizontal(10, 30)(child, 0.25f);
    EXPECT_EQ(child->getPosition()->w, 15);
    AnimFunc::createSizeVertical(20, 40)(child, 0.5f);
    EXPECT_EQ(child->getPosition()->h, 30);
    // One message for each of the two size changes, and none from the translations.
    ASSERT_EQ(parent->heard.size(), 2u);
    EXPECT_EQ(parent->heard[0], (std::pair<KT_Object*, int> { child, 76 }));

    // A control without parent stays as it is.
    const KT_Rect before = *parent->getPosition();
    AnimFunc::createSizeHorizontal(10, 30)(parent, 1);
    AnimFunc::createTranslateToRelative({ 0, 0 }, { 100, 50 })(parent, 1);
    EXPECT_EQ(*parent->getPosition(), before);
}

TEST_F(Animations, TheViewTickAdvancesItsManager)
{
    TestControl* c = make({ 0, 0, 10, 10 });
    int finished = 0;
    KT::Animation::Manager& own = viewMan->getAnimationManager();
    own.setClock([this] { return Clock::time_point {} + time; });
    own.add(create(c, AnimFunc::createTranslateTo({ 0, 0 }, { 40, 0 }), easeOutCubic,
        [&](KT_ViewControl*, Manager*) { ++finished; }, nullptr));
    time = 200ms;
    viewMan->update();
    // 200 ms is the whole duration, so a single tick reaches the target.
    EXPECT_EQ(c->getPosition()->x, 40);
    viewMan->update();
    EXPECT_EQ(finished, 1);
}

} // namespace
