#pragma once
// Graphics that only make sense inside a stack graphic's image element: they
// draw no picture of their own but filter the whole buffer they are drawn
// into, that is every layer below them in the same folder. Main thread only.

#include "KT_Graphic.h"

/** Smears the buffer from all four edges by the blur amount (percent): 0 leaves it, 100 clears it. */
class KT_View_StackBlur : public KT_Graphic {
public:
    /** Named "Blur <id>", amount 0. [main] */
    KT_View_StackBlur(KT_IViewServices* viewMan, int pathIndex);
    const char* getTypeName() const override { return "blur"; }
    /** The adjustment records, then Blur. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Filters the context's whole bitmap; the rectangle, value, angle and alpha are not used. [main] */
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float angle,
        float alpha) override;

    float blur = 0;
};

/** Shifts the hue (degrees) and changes saturation and value (percent) of every pixel of the buffer. */
class KT_View_StackHSV : public KT_Graphic {
public:
    /** Named "HSV <id>", all values 0. [main] */
    KT_View_StackHSV(KT_IViewServices* viewMan, int pathIndex);
    const char* getTypeName() const override { return "hsv"; }
    /** The adjustment records, then Hue, Saturation and Value (two records each of Hue and Saturation).
        [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The graphic's handling; a Hue or Saturation line sets the filter's value of that name as well as
        the adjustment. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** Filters the context's whole bitmap; the rectangle, value, angle and alpha are not used. [main] */
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float angle,
        float alpha) override;

    float hue = 0;
    float saturation = 0;
    float value = 0;
};
