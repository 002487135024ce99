#pragma once
// The multipoint editor as the order strip sees it: 16 points, each a wave of
// 256 samples, one of them selected. This holds the points' data and answers
// the strip's requests (select, move, copy, interpolate, summaries); drawing,
// editing and sending the data to the engine belong to the graphical editor
// built on it. Main thread only.

#include "KT_ViewControl.h"

#include <array>

class KT_View_MultiOrder;

class KT_View_Multipoint : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "MultiPoint";
    static constexpr int kPoints = 16;
    static constexpr int kSamples = 256;
    using Wave = std::array<float, kSamples>;

    KT_View_Multipoint(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "MultiPoint" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }

    /** Selects the point (limited to 0 ... 15) and tells the attached strip. [main] */
    virtual void selectPoint(int index);
    /** Moves point from's data to index to; the points between shift by one towards from. [main] */
    virtual void movePoint(int from, int to);
    /** Copies point from's data onto point to. [main] */
    virtual void copyPoint(int from, int to);
    /** Makes the points strictly between a and b linear interpolations of a and b. [main] */
    virtual void interpolatePoints(int a, int b);
    /** Keeps the strip (null detaches) and at once hands it the selection. [main] */
    virtual void attachOrderStrip(KT_View_MultiOrder* strip);
    /** count values of the point's wave, each the sample of largest magnitude (sign kept) of one of count
        equal sections, left to right; zeros for a point out of range. [main] */
    virtual void getPointSummary(int index, int count, float* out);

    int getSelectedPoint() const { return mSelected; }
    /** The point's wave; null out of range. [main] */
    Wave* point(int index);
    KT_View_MultiOrder* getOrderStrip() const;

protected:
    /** Flags the point's thumbnail on the attached strip. */
    void markOnStrip(int index);

    std::array<Wave, kPoints> mPoints {};
    int mSelected = 0;
    KT_ControlRef<KT_View_MultiOrder> mStrip;
};
