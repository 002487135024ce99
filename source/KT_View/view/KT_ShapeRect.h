#pragma once
// The rectangle shapes: a rounded rectangle with fill and outline (and the
// colour swatch the colour view shows on it), a panel with a caption band and a
// two-coloured border, and a rectangle with its corners cut at 60 degrees.
// Sizes are in the units the skins store: border x 25 and radius x 100 pixels.

#include "KT_Shape.h"

class KT_RoundRect : public KT_Shape {
public:
    /** Border 0.1 (2.5 pixels), radius 0.1 (10 pixels), named "Rounded Rect <id>". [main] */
    KT_RoundRect(KT_IViewServices* viewMan, int pathIndex);

    const char* getTypeName() const override { return "rounded rect"; }
    /** Slot 0 (or the colour override) fills, slot 1 (or the second override) outlines. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* fill, KT_Colour* outline, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    void writeSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    int getNumColours() override { return 2; }
    /** Each assignment tells the controls that the shape changed (message 55). [main] */
    void setColour(int i, KT_Colour* colour) override;
    int getNumParameters() override { return 2; }
    const char* getParameterName(int i) override;
    /** border and radius step by delta x 0.01 within 0 to 1, shown in display record 1. [main] */
    void adjustParameter(int i, float delta) override;
    /** Border and radius from pixel sizes. [main] */
    void setSizesInPixels(float borderPixels, float radiusPixels);

    float border = 0.1f;
    float radius = 0.1f;
};

class KT_ColourSwatch : public KT_RoundRect {
public:
    using KT_RoundRect::KT_RoundRect;
    const char* getTypeName() const override { return "colour swatch"; }
    /** A square of sizePercent of the cell's smaller side, centred, topPercent of the height down: the
        fill (slot 0 or the override) over a two-by-two check, inset by the border, then the outline (slot 1
        or the second override). The value and opacity are not read. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* fill, KT_Colour* outline, float value,
        float secondValue, float opacity) override;
    using KT_RoundRect::draw;

    float sizePercent = 70;
    float topPercent = 5;
};

class KT_CaptionRect : public KT_Shape {
public:
    /** Border 0.1, radius 0.1, caption 12 pixels, named "Captioned Rect <id>". [main] */
    KT_CaptionRect(KT_IViewServices* viewMan, int pathIndex);

    const char* getTypeName() const override { return "captioned rect"; }
    /** Slot 0 (or the override) the body, slot 1 (or the second override) the caption band, slot 2 the border
        (its upper-left half when slot 3 holds the lower-right's); the value and opacity are not read. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* body, KT_Colour* caption, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    void writeSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    int getNumColours() override { return 4; }
    int getNumParameters() override { return 3; }
    const char* getParameterName(int i) override;
    /** border and radius as the rounded rectangle's; caption by delta pixels within 5 to 100. [main] */
    void adjustParameter(int i, float delta) override;

    float border = 0.1f;
    float radius = 0.1f;
    float caption = 12;
};

class KT_ShapeHexaRect : public KT_Shape {
public:
    KT_ShapeHexaRect(KT_IViewServices* viewMan, int pathIndex) : KT_Shape(viewMan, pathIndex) {}

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return "hexarect"; }
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    int getNumColours() override { return 1; }
    /** The cut outline: 6 points when the cuts meet inside, 8 when they reach the sides, each list followed
        by its first point again (room for 9 needed; less gives 0). [main] */
    int buildPath(vec2* points, const KT_Rect& rect, int capacity, float value, float secondValue) override;

    float hexOut = 0; // percent of the width
};
