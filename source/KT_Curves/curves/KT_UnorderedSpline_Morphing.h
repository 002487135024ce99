#pragma once
// Morph logics: blend a curve into its morph target at a position from 0 (the
// source) to 1 (the target). A caller owns one morphData (a large object: keep it
// on the heap) and one logic of each kind, loads curves with setCurves, lets the
// logic named by the source's morphLogic prepare its point matches, and then asks
// for morphed curves. All work is on copies inside the morph data; the caller's
// curves are never changed. [main]

#include "KT_UnorderedSpline.h"

#include <cstdint>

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

protected:
    morphData* mData = nullptr;
    bool mAbsoluteHandles = false; // no caller uses absolute handles; the blend is always relative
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

} // namespace UnoSpline
