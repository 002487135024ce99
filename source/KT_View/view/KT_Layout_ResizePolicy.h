#pragma once
// Whether a stacking layout may stretch a control, and how much of the free
// space it gets. A control without a policy is fixed both ways.

#include "KT_View_Property.h"

namespace KT_Layout {

class ResizePolicy {
public:
    static constexpr int kFixed = 0;
    static constexpr int kFlexible = 1;

    virtual int getResizeTypeH() const = 0;
    virtual int getResizeTypeV() const = 0;
    virtual float getWeightH() const = 0;
    virtual float getWeightV() const = 0;
    virtual void setResizeTypeH(int type) = 0;
    virtual void setResizeTypeV(int type) = 0;
    virtual void setWeightH(float weight) = 0;
    virtual void setWeightV(float weight) = 0;

protected:
    ~ResizePolicy() = default;
};

/** The standard policy: two types and two weights, stored without checks. */
class ResizeSetable : public ResizePolicy {
public:
    static constexpr int kNumProperties = 4;

    int getResizeTypeH() const override { return resizeTypeH; }
    int getResizeTypeV() const override { return resizeTypeV; }
    float getWeightH() const override { return weightH; }
    float getWeightV() const override { return weightV; }
    void setResizeTypeH(int type) override { resizeTypeH = type; }
    void setResizeTypeV(int type) override { resizeTypeV = type; }
    void setWeightH(float weight) override { weightH = weight; }
    void setWeightV(float weight) override { weightV = weight; }

    /** Writes the four resize records ("Resize Type H", "Resize Type V", "Weight H", "Weight V") at the
        start of the table; 4 (0 when the table is too small). [main] */
    int getProperties(KT_View_Property* table, int capacity);
    /** Copies the owner's records into the table from first on, the four resize records behind them; the
        new count (first when they do not fit). [main] */
    int appendProperties(KT_View_Property* table, int capacity, int first, const KT_View_Property* own,
        int ownCount);

protected:
    ~ResizeSetable() = default;

    int32_t resizeTypeH = kFixed;
    int32_t resizeTypeV = kFixed;
    float weightH = 100;
    float weightV = 100;
};

} // namespace KT_Layout
