/*
 * Moves ramped parameters one step per block and adds XY pad offsets on top of parameter values,
 * writing the results to the storage the parameters point at. Base values stay in the block's
 * value array and offsets go only into storage, so a pad never alters the value underneath. The
 * slot functions edit the table that the block function reads. When a slot gives up a target they
 * raise a flag, and the next block answers it by copying base values back to storage before ramps
 * and pads run.
 */
#include "KT_ParaMan.h"

#include "KT_Log.h"
#include "KT_ModuleSlot.h"
#include "KT_ParameterBounds.h"
#include "KT_SharedValue.h"
#include "KT_parameter.h"

#include <cmath>

namespace {

// Clamps without branching, since the two distances cancel out inside the range. With min 0 and
// max 10, x = 12 gives (12 + 10 + 0 - 2) * 0.5 = 10, and x = 4 gives (4 + 10 + 0 - 6) * 0.5 = 4.
float clampBetween(float x, float min, float max)
{
    return (std::fabs(x - min) + max + min - std::fabs(x - max)) * 0.5f;
}

// Amounts are percentages of the pad value, one for each side of zero. The negative factor cancels
// the sign of v, so downAmount's own sign sets the direction: v = -50 with downAmount 4 gives +2.
float padOffset(const KT_XYTarget& record, float v)
{
    return v > 0 ? record.upAmount * v * 0.01f : record.downAmount * v * -0.01f;
}

} // namespace

KT_ProcessFunction KT_ParaMan::getProcessFunction(KT_ProcessInfo* info)
{
    (void)info;
    return &KT_ParaMan::processBlock;
}

void KT_ParaMan::processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* process)
{
    (void)start;
    (void)count;
    (void)process;
    if (!slot)
        return;
    // The slot's module is always the core module: only it hands this function out.
    KT_ParaMan* module = static_cast<KT_ParaMan*>(slot->module);
    KT_ParamBlockHeader* block = module ? module->mBlock : nullptr;
    if (!block || !module->mParamsInfo)
        return;
    // This thread processes from now on: other threads hand their changes over, and the ones waiting are
    // applied before this block moves anything.
    const std::thread::id self = std::this_thread::get_id();
    if (module->mAudioThread.load(std::memory_order_relaxed) != self)
        module->mAudioThread.store(self, std::memory_order_release);
    module->applyHandedOver();
    // Must come before the pad pass: this resets storage to the base values, and the pads still
    // assigned then add their offsets again within the same block.
    if (block->reapply) {
        block->reapply = 0;
        module->updateMetaParameters();
    }
    float* values = block->values;
    void** storage = block->storage;
    int32_t* touched = block->touched;
    const KT_parameter* info = block->paramsInfo;

    // Smoothing: a finished ramp lands on its target exactly and leaves the list; the last entry takes
    // its place and is visited next.
    if (block->activeSmoothing < 0) {
        // A negative count drops the list, and no ramp moves in this block.
        block->activeSmoothing = 0;
    } else {
        int32_t* updated = block->updated;
        int u = 0;
        int position = 0;
        while (position < block->activeSmoothing) {
            KT_SmoothState& state = block->smoothing[block->activeList[position]];
            const int p = state.parameter;
            const int n = state.stepsLeft;
            state.stepsLeft = n - 1;
            // With 3 steps left, two blocks add the step and the third stores the target itself,
            // so rounding from the additions does not remain.
            if (n <= 1) {
                state.stepsLeft = -1;
                KT_Shared::store(values[p], state.target);
                block->activeList[position] = block->activeList[--block->activeSmoothing];
            } else {
                float value = values[p] + state.step;
                // These parameters wrap instead of stopping at a bound: in a range of 0 to 360,
                // 365 becomes 5. One correction is enough only while a step is no larger than the
                // range.
                if (flagsOf(info[p]) & 0x200) {
                    const float range = info[p].max - info[p].min;
                    if (value < info[p].min)
                        value += range;
                    if (value > info[p].max)
                        value -= range;
                }
                KT_Shared::store(values[p], value);
                ++position;
            }
            touched[p] = u;
            updated[u++] = p;
        }
        for (int k = u - 1; k >= 0; --k) {
            const int p = updated[k];
            if (storage[p])
                *static_cast<float*>(storage[p]) = values[p];
        }
    }

    // XY pads: every block re-applies every pad to all its targets.
    const int numCoordinates = block->numCoordinates;
    if (numCoordinates <= 0)
        return;
    const int perCoordinate = block->targetsPerCoordinate;
    int numTouched = 0;
    for (int c = 0; c < numCoordinates; ++c) {
        const float v = values[block->xyCoordinates[c]];
        for (int t = 0; t < perCoordinate; ++t) {
            KT_XYTarget& record = block->xyTargets[c * perCoordinate + t];
            const int g = record.target;
            if (g < 0 || !storage[g])
                continue;
            // A target is listed once for each slot that moves it, so the list can hold
            // duplicates.
            if (numTouched < KT_ParamBlockHeader::kMaxTouchedTargets)
                block->touchedTargets[numTouched++] = g;
            const float offset = padOffset(record, v);
            record.appliedOffset = offset;
            float* target = static_cast<float*>(storage[g]);
            // The first offset on a target starts from its base value, which discards the previous
            // block's result; later ones add to it. Without the marker, offsets would pile up from
            // block to block.
            if (touched[g] == KT_ParamBlockHeader::kTouchedOffset) {
                *target += offset;
            } else {
                *target = values[g] + offset;
                touched[g] = KT_ParamBlockHeader::kTouchedOffset;
            }
        }
    }
    for (int k = 0; k < numTouched; ++k) {
        const int g = block->touchedTargets[k];
        // The first visit clears the marker and clamps, so duplicates are skipped. Clamping waits
        // for the full sum, letting opposite offsets cancel: base 0.9 with +0.3 and -0.4 ends at
        // 0.8, not at 0.6.
        if (touched[g] == -1)
            continue;
        touched[g] = -1;
        float* target = static_cast<float*>(storage[g]);
        *target = clampBetween(*target, info[g].min, info[g].max);
    }
}

// Returns a pointer into the live table, not a copy, so processBlock keeps updating appliedOffset
// behind it. Indices out of range give null.
const KT_XYTarget* KT_ParaMan::getMatrixSlot(int coordinate, int targetNumber) const
{
    if (!mBlock || coordinate < 0 || coordinate >= mX || targetNumber < 0 || targetNumber >= mT)
        return nullptr;
    return &mBlock->xyTargets[coordinate * mT + targetNumber];
}

// A target of -2 keeps the assignment and only refreshes the offset; -1 or any other index out of
// range frees the slot.
void KT_ParaMan::setMatrixSlot(int coordinate, int targetNumber, int target)
{
    if (!mBlock || !mParamsInfo || coordinate < 0 || coordinate >= mX || targetNumber < 0 || targetNumber >= mT)
        return;
    const int j = mBlock->xyCoordinates[coordinate];
    const int s = mBlock->smoothingIndex[j];
    // Takes the end of the ramp where the coordinate has a smoothing state, so the setParam call
    // at the end does not freeze it at a halfway value.
    const float v = s >= 0 ? mBlock->smoothing[s].target : mBlock->values[j];
    KT_XYTarget& record = mBlock->xyTargets[coordinate * mT + targetNumber];
    const int old = record.target;
    const float rate = sampleRate();
    if (target != -2) {
        if (target < -1 || target >= mN)
            target = -1;
        bool changed = true;
        if (target >= 0) {
            setParam(target, false, getParameterValue(target, false), rate);
            const KT_ParameterBounds range = KT_ParameterBounds::load(mParamsInfo[target]);
            const float d = range.max - range.min;
            // Each slot owns three consecutive parameters behind the mX coordinates. With mX = 2
            // and mT = 4, coordinate 1 and target 2 make slot 6, so amounts is parameterBase + 20
            // and the two amounts sit at +21 and +22.
            const int amounts = parameterBase + mX + 3 * (coordinate * mT + targetNumber);
            // The audio thread clamps the amounts against these while a slot is assigned on another thread.
            for (int k = 1; k <= 2; ++k)
                KT_ParameterBounds::storeRange(mParamsInfo[amounts + k], -d, d);
            // Amounts kept from a previous target may exceed the new one's span: for a range of 20
            // to 120, an amount of 250 is cut to 100. The value array gets the same numbers, so
            // both agree.
            record.upAmount = std::fmin(std::fmax(record.upAmount, -d), d);
            record.downAmount = std::fmin(std::fmax(record.downAmount, -d), d);
            mBlock->values[amounts + 1] = record.upAmount;
            mBlock->values[amounts + 2] = record.downAmount;
            changed = target != old;
        } else {
            changed = old != -1;
        }
        if (changed) {
            // The old target's storage still contains the last offset, and no slot may write it
            // again; the flag has its base value restored if it is in metaList.
            if (old >= 0) {
                setParam(old, false, getParameterValue(old, false), rate);
                mBlock->reapply = 1;
            }
            record.target = target;
        }
    }
    record.appliedOffset = padOffset(record, v);
    setParam(j, false, v, rate);
}

// Goes through setMatrixSlot so that every released target also gets its base value back.
void KT_ParaMan::clearMatrixSlots()
{
    for (int c = 0; c < mX; ++c) {
        for (int t = 0; t < mT; ++t)
            setMatrixSlot(c, t, -1);
    }
}

void KT_ParaMan::updateMetaParameters()
{
    if (!mBlock || !mParamsInfo)
        return;
    for (int k = 0; k < mBlock->numMeta; ++k) {
        const int j = mBlock->metaList[k];
        const KT_parameter& p = mParamsInfo[j];
        float* storage = static_cast<float*>(mBlock->storage[j]);
        if (!storage) {
            debugPrint(KT_LogLevel::warning, "ALERT! Metaparam has nullptr %d: %s", j, p.longName);
            continue;
        }
        const float value = mBlock->values[j];
        // NaN on either side counts as a difference, so storage is written even when both are NaN.
        if (*storage != value || std::isnan(*storage) || std::isnan(value)) {
            debugPrint("Updating %s %f -> %f", p.longName, double(*storage), double(value));
            *storage = value;
        }
    }
}
