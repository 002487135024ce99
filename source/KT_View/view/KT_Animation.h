#pragma once
// Short movements and resizes of controls: an animation pairs a target control
// with an apply function (the control's state for an eased progress), an easing
// function and an optional finished function; the view manager's animation
// manager advances all of them once per GUI tick over 200 ms. Main thread only.

#include "KT_Vec.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class KT_ViewControl;

namespace KT::Animation {

class Manager;
using Clock = std::chrono::steady_clock;
using ApplyFunction = std::function<void(KT_ViewControl*, float)>;
using EasingFunction = std::function<float(float)>;
using FinishedFunction = std::function<void(KT_ViewControl*, Manager*)>;

struct Animation {
    KT_ViewControl* target = nullptr;
    ApplyFunction apply;
    EasingFunction easing;
    FinishedFunction finished;
    void* user = nullptr;
    Clock::time_point start {};
    float duration = 200;
};

/** 1 - (1 - x)^3 in single precision. [any] */
float easeOutCubic(float x);

/** A new animation of 200 ms, not yet started. [main] */
std::unique_ptr<Animation> create(KT_ViewControl* target, ApplyFunction apply, EasingFunction easing,
    FinishedFunction finished, void* user);

class Manager {
public:
    /** Applies progress 0 (not eased), starts the clock and runs the animation from the next tick. [main] */
    void add(std::unique_ptr<Animation> animation);
    /** One tick: the finished functions of those that ended on the last tick run and they go; every
        running one gets its eased progress; those that reached 1 end. [main] */
    void update();
    /** Applies progress 1 (not eased) to every running animation and ends it: its finished function runs on
        the next tick. [main] */
    void finishAll();
    /** The same for the running animations of the control. [main] */
    void finish(KT_ViewControl* control);
    /** Tests set the clock the manager reads. [main] */
    void setClock(std::function<Clock::time_point()> clock) { mClock = std::move(clock); }
    size_t getNumRunning() const { return mRunning.size(); }
    size_t getNumEnded() const { return mEnded.size(); }

    float speed = 1.0f;

private:
    Clock::time_point now() const { return mClock ? mClock() : Clock::now(); }
    /** Finishes the running animations of the control, or all without one. */
    void finishWhere(KT_ViewControl* control);
    std::vector<std::unique_ptr<Animation>> mRunning;
    std::vector<std::unique_ptr<Animation>> mEnded;
    std::function<Clock::time_point()> mClock;
};

namespace AnimFunc {
/** Moves the control to from + (to - from) x p. [main] */
ApplyFunction createTranslateTo(vec2 from, vec2 to);
/** As createTranslateTo with the parent's position added; a control without parent stays. [main] */
ApplyFunction createTranslateToRelative(vec2 from, vec2 to);
/** Writes the width directly and sends the parent message 76; a control without parent stays. [main] */
ApplyFunction createSizeHorizontal(float from, float to);
/** The same for the height. [main] */
ApplyFunction createSizeVertical(float from, float to);
} // namespace AnimFunc

} // namespace KT::Animation
