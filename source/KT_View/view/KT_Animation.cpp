/*
 * Advances control animations in two stages. While one runs, each update() applies the eased
 * progress for its elapsed time; at progress 1 it moves to mEnded, and the following update()
 * calls its finished function and destroys it. finish() and finishAll() send animations down the
 * same route early. The apply functions built here capture their start and end values and compute
 * the state from the progress, so skipped or uneven ticks add up no error.
 */
#include "KT_Animation.h"

#include "KT_ViewControl.h"

namespace KT::Animation {

namespace {
constexpr int kMessageLayoutChanged = 76;

vec2 lerp(vec2 from, vec2 to, float p) { return { from.x + (to.x - from.x) * p, from.y + (to.y - from.y) * p }; }

ApplyFunction createSize(float from, float to, bool horizontal)
{
    return [from, to, horizontal](KT_ViewControl* control, float p) {
        KT_ViewControl* parent = control->parentControl();
        if (!parent)
            return;
        KT_Rect& bounds = control->boundsForWriting();
        (horizontal ? bounds.w : bounds.h) = from + (to - from) * p;
        parent->receiveMessage(control, kMessageLayoutChanged, 0, nullptr);
    };
}
} // namespace

float easeOutCubic(float x)
{
    const float inverse = 1.0f - x;
    return 1.0f - inverse * inverse * inverse;
}

std::unique_ptr<Animation> create(KT_ViewControl* target, ApplyFunction apply, EasingFunction easing,
    FinishedFunction finished, void* user)
{
    auto animation = std::make_unique<Animation>();
    animation->target = target;
    animation->apply = std::move(apply);
    animation->easing = std::move(easing);
    animation->finished = std::move(finished);
    animation->user = user;
    return animation;
}

void Manager::add(std::unique_ptr<Animation> animation)
{
    // Puts the control at its start state before the first tick. apply and easing must be set,
    // since calling an empty std::function throws; only finished may be empty.
    animation->apply(animation->target, 0.0f);
    animation->start = now();
    mRunning.push_back(std::move(animation));
}

void Manager::update()
{
    const Clock::time_point time = now();
    std::vector<std::unique_ptr<Animation>> ended;
    // Taken out before the callbacks run, because a finished function gets the manager and may end
    // further animations, which appends to mEnded.
    ended.swap(mEnded);
    for (const auto& animation : ended)
        if (animation->finished)
            animation->finished(animation->target, this);
    ended.clear();
    for (size_t i = 0; i < mRunning.size();) {
        Animation& a = *mRunning[i];
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(time - a.start).count() / 1000000;
        const float x = static_cast<float>(elapsed) * speed / a.duration;
        // With duration 200 and speed 1, 50 ms give 0.25, which easeOutCubic turns into about
        // 0.58. An animation added by a finished function above starts after time was read, so x
        // can be negative and is held at 0.
        const float progress = x >= 1 ? 1.0f : (x < 0 ? 0.0f : x);
        a.apply(a.target, a.easing(progress));
        if (progress >= 1) {
            mEnded.push_back(std::move(mRunning[i]));
            mRunning.erase(mRunning.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Manager::finishAll()
{
    finishWhere(nullptr);
}

void Manager::finish(KT_ViewControl* control)
{
    // A null control would finish all running animations, as finishWhere takes null for no filter.
    finishWhere(control);
}

void Manager::finishWhere(KT_ViewControl* control)
{
    // A finished animation ends as one that ran out does: left running, the next tick would put it back to
    // the progress its clock says.
    std::vector<std::unique_ptr<Animation>> finishing;
    for (size_t i = 0; i < mRunning.size();) {
        if (!control || mRunning[i]->target == control) {
            finishing.push_back(std::move(mRunning[i]));
            mRunning.erase(mRunning.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& animation : finishing) {
        animation->apply(animation->target, 1.0f);
        mEnded.push_back(std::move(animation));
    }
}

namespace AnimFunc {

ApplyFunction createTranslateTo(vec2 from, vec2 to)
{
    return [from, to](KT_ViewControl* control, float p) { control->moveByVector(lerp(from, to, p), false); };
}

ApplyFunction createTranslateToRelative(vec2 from, vec2 to)
{
    return [from, to](KT_ViewControl* control, float p) {
        KT_ViewControl* parent = control->parentControl();
        if (!parent)
            return;
        // Read on each step, so the movement follows a parent that itself moves meanwhile.
        const KT_Rect* origin = parent->getPosition();
        const vec2 point = lerp(from, to, p);
        control->moveByVector({ point.x + origin->x, point.y + origin->y }, false);
    };
}

ApplyFunction createSizeHorizontal(float from, float to) { return createSize(from, to, true); }
ApplyFunction createSizeVertical(float from, float to) { return createSize(from, to, false); }

} // namespace AnimFunc

} // namespace KT::Animation
