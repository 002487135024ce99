// MIDI learn, MIDI assignments and controller pages. Every control change the
// engine receives is first turned into module events, then learned for the
// parameters the editor armed (a controller 32 apart on the same channel within
// 10 ms of render time makes the new assignment a 14-bit one), then applied
// through every matching assignment of the product's shared map.
//
// This runs on the thread that delivers MIDI, normally the audio thread: the
// map's lock is only tried (briefly) while learning, and writing the
// assignment file is left to the engine timer (requestMidiSettingsSave).
#include "KT_AudioMan.h"

#include "KT_InstanceRecs.h"
#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_ParaMan.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

using Assign = MidiAssignMap::Assign;
// Assignments are copied whole with memcpy to and from mLastLearned, so a change in the size of
// the record has to stop the build here.
static_assert(sizeof(Assign) == 20);

// The four page modes must stay consecutive: applyAssignments subtracts kModePageLeft and uses the
// result, 0 to 3, as an index into the page's neighbour numbers.
constexpr int kModeInteger = 2, kModeFine = 3, kModeOctaves = 4, kModeSemitone = 5, kModeSelected = 6,
              kModeFineSelected = 7, kModePageLeft = 11, kModePageDown = 14;
// The two encoder types send relative ticks, the two continuous ones a position. The type decides
// how a value is read, the mode what is done with it.
constexpr int kEncoder127 = 0, kEncoder64 = 1, kContinuous7 = 2, kContinuous14 = 3;
constexpr double kScale = 16128.0; // 127 x 128: a 7-bit controller reaches the maximum at 126
constexpr int kLockAttempts = 4096;

// Null when the engine has no instance record, no preferences or no map yet, so callers test the
// result before they use it.
MidiAssignMap* assignMap(KT_AudioMan& engine)
{
    const KT_InstanceRec* record = engine.getInstanceRecord();
    return record && record->preferences ? record->preferences->findMidiAssignMap() : nullptr;
}

// The map's lock without blocking the audio thread: its holders only copy or edit a few records.
bool tryLockBriefly(std::mutex& mutex)
{
    // Spins without sleeping. On true the mutex is already locked, and the caller must hand it to
    // a lock_guard with adopt_lock or it stays locked.
    for (int i = 0; i < kLockAttempts; ++i) {
        if (mutex.try_lock())
            return true;
    }
    return false;
}

// Leaves out encoderAccumulator, which changes while an assignment is in use. Without the type, an
// entry that differs only in controller type counts as a duplicate; with it, the search finds the
// entry just learned.
bool sameLearnedFields(const Assign& a, const Assign& b, bool withType)
{
    return a.channel == b.channel && a.controller == b.controller && a.parameter == b.parameter && a.mode == b.mode
        && a.page == b.page && a.pageBound == b.pageBound && (!withType || a.controllerType == b.controllerType);
}

} // namespace

// The ids are kept as members so that handling a controller needs no lookup by name. midiLearn and
// setPage skip an id below 0.
void KT_AudioMan::findLearnParameters()
{
    mLearnMode = getParameterID("PCore", "MidiL");
    mLearnType = getParameterID("PCore", "MidiT");
    mPageParameter = getParameterID("PCore", "PAGE");
    mControlA = getParameterID("PCore", "CtrlA");
    mControlB = getParameterID("PCore", "CtrlB");
}

// Time in seconds counted from rendered blocks of 16 samples, so it stands still while nothing is
// rendered. At 48000 Hz, 30 blocks are 480 samples or 0.01 s. Gives 0 without a valid sample rate.
double KT_AudioMan::learnClock() const
{
    if (!processInfo || processInfo->sampleRate <= 0.0f)
        return 0.0;
    return double(processInfo->renderedBlocks) * 16.0 / double(processInfo->sampleRate);
}

// Replaces the whole set of armed parameters; a negative parameter disarms them all.
void KT_AudioMan::setMidiLearnParameter(int parameter)
{
    for (int& target : mLearnTargets)
        target = -1;
    mLearnTargets[0] = parameter >= 0 ? parameter : -1;
    mLearnCount = parameter >= 0 ? 1 : 0;
}

// Arms one more parameter for the same controller. A negative id or a full list is ignored without
// notice. mLearnCount is the next free place, not the number still armed: after a pass with a busy
// map, earlier places may already be -1.
void KT_AudioMan::addMidiLearnParameter(int parameter)
{
    if (parameter < 0 || mLearnCount >= kMaxLearnTargets)
        return;
    mLearnTargets[mLearnCount++] = parameter;
}

void KT_AudioMan::removeMidiAssign(int parameter)
{
    if (MidiAssignMap* map = assignMap(*this))
        map->removeParameterAssigns(parameter);
    saveMidiSettings();
}

void KT_AudioMan::clearMidiAssigns()
{
    if (MidiAssignMap* map = assignMap(*this)) {
        const std::lock_guard<std::mutex> lock(map->getMutex());
        map->setNumberOfMIDIassigns(0);
    }
    // Called after the guard's scope has closed, so this method no longer holds the map's lock
    // while saving.
    saveMidiSettings();
}

void KT_AudioMan::setPage(int page)
{
    // An unchanged page ends here, so a page-selecting controller that sends many values notifies
    // the host once.
    if (page == mPage)
        return;
    mPage = page;
    // Without a page parameter the engine still changes its page, but neither the parameter nor
    // the host hears of it.
    if (mPageParameter < 0)
        return;
    setParameterValue(mPageParameter, false, float(page));
    if (hostCallback) {
        hostCallback(KT_HostCode::kParameterChanged, mPageParameter, hostUser);
        hostCallback(KT_HostCode::kPageChanged, page, hostUser);
    }
}

// Searches by the page's id, which need not be its index. The result points into the map's own
// storage; it is null, after a warning, when there is no map or no such id.
MidiAssignPage* KT_AudioMan::findMidiAssignPage(int page)
{
    if (MidiAssignMap* map = assignMap(*this)) {
        const int count = map->getNumberOfPages();
        for (int i = 0; i < count; ++i) {
            if (map->getPages()[i].id == page)
                return &map->getPages()[i];
        }
    }
    debugPrint(KT_LogLevel::warning, "can't find page %d", page);
    return nullptr;
}

// The channel counts from 0 here, while assignments store it from 1. The order matters: learning
// comes before applying, so a newly learned controller moves its parameter with the very message
// that taught it.
void KT_AudioMan::midiLearn(int channel, int controller, int value, uint32_t timestamp)
{
    const float scaled = float(value) / 127.0f;
    // The module events of the controller.
    if (mControlA >= 0) {
        // A setting of 0 means that no controller is chosen, so controller 0 cannot trigger this
        // event.
        const int a = int(getParameterValue(mControlA, false));
        if (a != 0 && a == controller)
            addMidiEventValues(18, channel, timestamp, float(controller), scaled);
    }
    if (mControlB >= 0) {
        const int b = int(getParameterValue(mControlB, false));
        if (b != 0 && b == controller)
            addMidiEventValues(19, channel, timestamp, float(controller), scaled);
    }
    // Controllers 0, 64 and 123 return from here, so they can be neither learned nor assigned.
    // Controller 1 sends its own event, then goes on like any other.
    switch (controller) {
    case 0:
        mMidiBank = value;
        debugPrint("MidiBankSelect %d", value);
        return;
    case 64:
        // The pedal value is passed on as 0 to 127, not scaled to 0 to 1 as for the controllers
        // below.
        addMidiEventValues(10, channel, timestamp, 64.0f, float(value));
        return;
    case 123:
        addMidiEventValues(8, channel, timestamp, 123.0f, float(value));
        return;
    case 1:
        addMidiEventValues(5, channel, timestamp, 1.0f, scaled);
        break;
    default:
        break;
    }
    addMidiEventValues(3, channel, timestamp, float(controller), scaled);

    MidiAssignMap* map = assignMap(*this);

    // Learning: each armed parameter once.
    if (mLearnCount > 0 && map) {
        // Set when the lock could not be had for at least one target; it decides below whether the
        // list is kept.
        bool busy = false;
        for (int& target : mLearnTargets) {
            if (target < 0)
                continue;
            if (!tryLockBriefly(map->getMutex())) {
                busy = true; // stays armed for the next message
                continue;
            }
            const std::lock_guard<std::mutex> lock(map->getMutex(), std::adopt_lock);
            debugPrint("Midi Learning %d", target);
            // Mode 0 creates no assignment, yet the parameter is disarmed all the same.
            const int mode = mLearnMode >= 0 ? int(getParameterValue(mLearnMode, false)) : 0;
            if (mLearnMode >= 0)
                debugPrint("mode %d", mode);
            if (mode != 0 && mLearnType >= 0) {
                const int type = int(getParameterValue(mLearnType, false));
                // Page 0 stands for an assignment that works on all pages. It is used when there
                // is no current page or the map has no pages.
                int page = getPage();
                if (page < 0 || map->getNumberOfPages() == 0)
                    page = 0;
                debugPrint("ch %d, cc %d, page %d, mode %d, type %d, parameter %d", channel, controller, page, mode,
                           type, target);
                Assign entry {};
                // Stored from 1 because 0 means any channel in applyAssignments: channel 0 is kept
                // as 1, channel 15 as 16.
                entry.channel = uint8_t(channel + 1);
                entry.controller = uint8_t(controller);
                entry.parameter = target;
                entry.mode = uint8_t(mode);
                entry.page = uint8_t(page);
                entry.controllerType = uint8_t(type);
                // Marks the page as a condition: the assignment then acts while that page is
                // shown, instead of switching to it.
                entry.pageBound = page > 0 ? 1 : 0;
                const int count = map->getNumberOfMIDIassigns();
                bool used = false;
                // The same controller may drive several parameters; an entry is a duplicate only
                // if parameter, mode and page agree as well.
                for (int i = 0; i < count && !used; ++i)
                    used = sameLearnedFields(map->getAssigns()[i], entry, false);
                if (used) {
                    debugPrint("MIDI assign not added because controller is already used");
                } else if (count < MidiAssignMap::kMaxAssigns) {
                    map->addAssign(entry);
                    // Opens the wait for a 14-bit partner. A duplicate or a full map does not open
                    // it.
                    mLastLearnTime = learnClock();
                    debugPrint("updated timestamp for last MIDI learn");
                    std::memcpy(mLastLearned, &entry, sizeof entry);
                } else {
                    map->setNumberOfMIDIassigns(MidiAssignMap::kMaxAssigns);
                }
            }
            // The reference clears the armed place itself, whether an entry was added or not, so
            // one message is the only try a parameter gets once the lock is held.
            target = -1;
            requestMidiSettingsSave();
        }
        // While busy, the count stays above 0 so that the next message enters this block again;
        // targets already handled are -1 and are skipped.
        if (!busy)
            mLearnCount = 0;
        else
            debugPrint("MIDI learn: assignment map busy, learning with the next controller message");
    }

    // A 14-bit pair: the partner of the controller just learned, on its channel, within 10 ms.
    Assign last;
    std::memcpy(&last, mLastLearned, sizeof last);
    // Either half may arrive first: 39 after 7 matches, and so does 7 after 39. The message that
    // was just learned differs by 0 and falls through.
    if (map && mLastLearnTime >= 0.0 && std::abs(controller - int(last.controller)) == 32
        && channel + 1 == int(last.channel)) {
        debugPrint("checking for 14 bit midi cc!");
        const double elapsed = learnClock() - mLastLearnTime;
        // At 48000 Hz, 31 blocks are 10.33 ms and end the wait. If the lock below is not obtained,
        // the wait stays open and a later partner message can still make the pair.
        if (elapsed > 0.01) {
            debugPrint("stop waiting for 14 bit cc. time passed since last learn %fs", elapsed);
            mLastLearnTime = -1.0;
        } else if (tryLockBriefly(map->getMutex())) {
            debugPrint("14 bit midi cc detected!");
            {
                const std::lock_guard<std::mutex> lock(map->getMutex(), std::adopt_lock);
                const int count = map->getNumberOfMIDIassigns();
                // The entry is looked up again by its fields, not by a remembered index, since the
                // map may have been edited between the two messages.
                for (int i = 0; i < count; ++i) {
                    Assign& a = map->getAssigns()[i];
                    if (sameLearnedFields(a, last, true))
                        a.controllerType = kContinuous14;
                }
                mLastLearnTime = -1.0;
            }
            // Placed outside the inner scope so that the lock is released first.
            requestMidiSettingsSave();
        }
    }

    if (map)
        applyAssignments(channel, controller, value);
}

// Needs an existing map; midiLearn checks this before the call. One message may move several
// parameters, as the loop goes on after a match.
void KT_AudioMan::applyAssignments(int channel, int controller, int v)
{
    MidiAssignMap* map = assignMap(*this);
    const int count = map->getNumberOfMIDIassigns();
    for (int i = 0; i < count; ++i) {
        Assign& a = map->getAssigns()[i];
        // A 14-bit assignment stores one controller number but also answers the one 32 above:
        // stored 7 also takes 39.
        const bool lowHalf = a.controllerType == kContinuous14 && int(a.controller) == controller - 32;
        if ((int(a.controller) != controller && !lowHalf) || (a.channel != 0 && int(a.channel) != channel + 1))
            continue;
        if (a.page != 0) {
            if (a.pageBound) {
                debugPrint("if page %d selected - it is %d", int(a.page), getPage());
                if (int(a.page) != getPage())
                    continue;
            } else {
                setPage(a.page); // the controller selects its page
            }
        }
        // The low half of a pair is handled as fine whatever mode was stored, so that it refines
        // the position set by the high half.
        int m = a.controllerType == kContinuous14 && controller >= 32 && controller <= 63 ? kModeFine : int(a.mode);

        // Page navigation: "pageLeft", "pageRight", "pageUp", "pageDown" go to the page's four neighbours.
        if (m >= kModePageLeft && m <= kModePageDown) {
            // A button that sends 127 when pressed and 0 when released thus moves one page, not
            // two.
            if (v == 0)
                continue;
            const MidiAssignPage* page = findMidiAssignPage(getPage());
            const int which = m - kModePageLeft;
            const int next = page ? page->numbers[which] : 0;
            if (page && which == 0)
                debugPrint("we are at page '%s' going LEFT to %d", page->name, next);
            else if (page && which == 1)
                debugPrint("we are at page '%s' going RIGHT to %d", page->name, next);
            // A neighbour number of 0, or a current page that isn't in the map, leads to page 1.
            setPage(next != 0 ? next : 1);
            continue;
        }

        int target = a.parameter;
        if (m == kModeSelected || m == kModeFineSelected) {
            // The selected modes follow the parameter touched last, and a target of 0 or below is
            // skipped. They don't store it again, so the selection stays as it was.
            target = getLastTouchedParameter();
            const KT_parameter* p = target > 0 ? getParamInfo(target) : nullptr;
            if (!p)
                continue;
            // Fine steps remain just for kModeFineSelected on a parameter that isn't an integer
            // one.
            m = p->kind() == KT_parameter::kKindInteger || m == kModeSelected ? kModeInteger : kModeFine;
        } else {
            mLastTouched.store(target, std::memory_order_relaxed);
        }
        const KT_parameter* p = getParamInfo(target);
        if (!p)
            continue;
        const double cur = getParameterValue(target, false);
        const double lo = p->min;
        const double hi = p->max;
        const double range = hi - lo;
        const int type = a.controllerType;

        // Turns the controller value into a new parameter value. The step matters to encoders;
        // continuous types map their position onto the whole range and ignore it.
        const auto byType = [&](double step) {
            if (type == kEncoder127 || type == kEncoder64) {
                // With kEncoder127, 1 is +1 and 127 is -1; with kEncoder64, 65 is +1, 63 is -1 and
                // 64 is no movement.
                const int ticks = type == kEncoder127 ? (v < 64 ? v : v - 128) : v - 64;
                if (step != 1.0)
                    return cur + step * ticks;
                // Whole steps: enough ticks for one step across the range, at least 1 and at most 10.
                a.encoderAccumulator += ticks;
                // A range of 24 gives 5 ticks per step, a range of 4 would give 32 and is held to
                // 10, and a range of 200 gives 0 and is raised to 1.
                const int d = std::clamp(int(128.0 / std::max(1.0, range)), 1, 10);
                const int steps = a.encoderAccumulator / d;
                // The remainder waits in the assignment for the next message: 7 ticks at 5 per
                // step make one step and leave 2. Negative ticks work alike, as the division
                // truncates towards 0.
                a.encoderAccumulator -= steps * d;
                return cur + steps;
            }
            if (type != kContinuous7 && type != kContinuous14)
                return cur;
            const double position = range == 0.0 ? 0.0 : std::clamp((cur - lo) / range, 0.0, 1.0);
            // The current value as a number from 0 to 16128, whose upper and lower seven bits the
            // two controllers of a pair replace separately.
            const int p14 = int(std::floor(kScale * position + 0.5));
            // The high half keeps the present low bits: at 8069, which is 63 x 128 + 5, a value of
            // 64 gives 8192 + 5 = 8197.
            int number = v * 128 + (type == kContinuous14 ? (p14 & 0x7f) : 0);
            // At 8069, a low value of 20 gives 8064 + 20 = 8084.
            if (m == kModeFine)
                number = (p14 & 0x3f80) + v; // the low half keeps the high half
            // A value of 126 gives 126 x 128 = 16128, the full range; 127 goes beyond it and is
            // cut to the maximum.
            return std::min(lo + range * number / kScale, hi);
        };
        double x = cur;
        switch (m) {
        case 1:
        case kModeInteger:
            x = byType(1.0);
            break;
        case kModeOctaves:
            x = byType(12.0);
            break;
        case kModeSemitone:
            x = byType(0.1);
            break;
        case kModeFine:
            // A 7-bit controller keeps the whole part and sets the hundredths: at 3.7, a value of
            // 64 gives 6400 / 127 = 50 and so 3.5.
            x = type == kContinuous7 ? std::floor(cur) + ((v * 100) / 127) * 0.01 : byType(0.01);
            break;
        default:
            break;
        }
        if (m == kModeInteger) {
            // Moves by a whole amount and keeps the fraction of the current value: from 2.3
            // towards 5.0 the difference 2.7 becomes 3, giving 5.3.
            x = cur + std::floor(x - cur + 0.5);
        } else if (m == kModeOctaves) {
            // Moves by whole octaves and keeps the place within the octave: from 7 towards 20 is
            // one octave, giving 19. A result out of range is dropped, since clamping would change
            // that place.
            x = cur + 12.0 * (std::floor((x + 120.0) / 12.0) - std::floor((cur + 120.0) / 12.0));
            if (x < lo || x > hi)
                x = cur;
        } else if (m == kModeSemitone && type != kEncoder127) {
            // Gives 0.1 to 11.9 above the start of the current span of 12, which begins at -6 for
            // a value of 0. A controller value of 64 gives 6.0, so the result is 0.0. The ends of
            // the span are never reached, so the next message stays in it.
            const double s = (std::floor(118.0 * v / 127.0) + 1.0) * 0.1;
            x = std::clamp(12.0 * std::floor((cur + 126.0) / 12.0) - 126.0 + s, lo, hi);
        }
        // The NaN test comes first because clamp would let NaN through.
        x = std::isnan(x) ? lo : std::clamp(x, lo, hi);
        // Compared as float, the precision that is stored, so a change lost in rounding doesn't
        // reach the parameter or the host.
        if (float(x) != float(cur)) {
            setParameterValue(target, false, float(x));
            if (hostCallback)
                hostCallback(KT_HostCode::kParameterChanged, target, hostUser);
            else
                debugPrint("No Host-Callback!");
        }
    }
}
