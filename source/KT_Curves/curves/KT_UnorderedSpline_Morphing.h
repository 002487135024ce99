#pragma once
// Morph logics: blend a curve into its morph target at a position from 0 (the
// source) to 1 (the target). A caller owns one morphData (a large object: keep it
// on the heap) and one logic of each kind, loads curves with setCurves, lets the
// logic named by the source's morphLogic prepare its point matches, and then asks
// for morphed curves. All work is on copies inside the morph data; the caller's
// curves are never changed. [main]

#include "KT_UnorderedSpline.h"

#include <cstdint>
#include <vector>

namespace UnoSpline {

class UNO_MorphLogic {
public:
    /** One pair of matched points and how each sits among the other matches of its point. */
    struct Match {
        int32_t sourceIndex;
        int32_t targetIndex;
        int32_t sourceRole; // 0 only match, 1 lowest target index, 2 in between, 3 highest
        int32_t targetRole; // 0 only match, 1 first in match order, 2 in between, 3 last
    };
    static constexpr int kMaxMatches = 256;

    class morphData {
    public:
        morphData() = default;
        virtual ~morphData() = default;
        /** Copies both curves in (and again with absolute handles); source and target point at the copies. */
        virtual void setCurves(const Array& source, const Array& target);

        Array* source = nullptr;
        Array* target = nullptr;
        Array sourceCopy;
        Array targetCopy;
        Array SourceMatched;
        Array TargetMatched;
        Array processedSource;
        Array absoluteSource;
        Array absoluteTarget;
        int32_t numInterConnects = 0;
        Match matches[kMaxMatches] = {};
    };

    UNO_MorphLogic() = default;
    virtual ~UNO_MorphLogic() = default;
    UNO_MorphLogic(const UNO_MorphLogic&) = delete;
    UNO_MorphLogic& operator=(const UNO_MorphLogic&) = delete;

    virtual void setMorphData(morphData* data);
    /** Builds the matches for the loaded curves. */
    virtual void prepare() = 0;
    /** Writes the blend at an already shaped position into result: a whole copy of the source at 0 and of the
        target at 1, else the matched points blended and inserted in x order (header and tail kept). */
    virtual void morph(Array& result, float position);
    virtual void morphLoopPoints(float& loopStart, float& loopEnd, float position);
    virtual Array* getSource();
    virtual Array* getTarget();
    virtual bool hasCurves();
    /** The position shaped by the source's ease values (identity when both are 0). */
    virtual float shapeMorphPosition(float position);
    virtual void morphAt(Array& result, float position);
    /** Builds the processed source: the points moved by their morph vectors, the points between anchors
        stretched along. */
    virtual void applyMorphVectors();

    /** Sets the roles of count matches; inconsistencies are logged ("createMatches error 1" to 4). */
    static void createMatches(Match* matches, int count);

    /** With on, morph blends absolute handle positions from the morph data's absolute copies: a handle that
        the roles substitute collapses onto its own point, and handles reaching past their segment's other end
        are pulled back to its x before the result returns to relative handles. Off in a fresh logic. */
    void setAbsoluteHandles(bool on) { mAbsoluteHandles = on; }

protected:
    morphData* mData = nullptr;
    bool mAbsoluteHandles = false;
};

class PointByPoint_Morph : public UNO_MorphLogic {
public:
    void prepare() override;
};

class ClosestX_Morph : public UNO_MorphLogic {
public:
    void prepare() override;
};

class ClosestXY_Morph : public UNO_MorphLogic {
public:
    void prepare() override;
};

/** Splits source and target at each other's points (x scaled by their widths) so both have the same points, and
    blends them point by point, handle directions and lengths in polar form. */
class Crossfade_Morph : public UNO_MorphLogic {
public:
    void prepare() override;
    /** The split source blended towards the split target; unlike the other logics, position 0 and 1 give the
        split curves, not copies of the originals. */
    void morph(Array& result, float position) override;
};

/** Pairs the peaks and valleys of both curves (the richer curve's least prominent extrema removed first) and
    fills the index runs between the pairs with matches for the generic blend. */
class PeaksAndValleys_Morph : public UNO_MorphLogic {
public:
    struct Extremum {
        int32_t first; // index where the extremum is reached
        int32_t last;  // last index of its plateau
        float value;
        bool peak;
    };

    /** Builds the matches. From 200 matches on each further one is logged; a 257th fails the framework's
        assertion, which throws its text (const char*) with the matches so far kept: callers catch it. */
    void prepare() override;

    /** The extremum list of a curve: a cyclic scan of its y values; a curve without extrema gets a peak at its
        first and a valley at its last point. [any] */
    static void findExtrema(const Array& curve, std::vector<Extremum>& list);
    /** Removes the least prominent peak or valley (an inner one merges its neighbours); false when the list has
        none to remove. [any] */
    static bool reduceExtrema(std::vector<Extremum>& list);
};

} // namespace UnoSpline
