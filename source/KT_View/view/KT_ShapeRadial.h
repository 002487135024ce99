#pragma once
// Shapes drawn around the centre of their rectangle that follow the drawn value
// (a knob's position): an arc or ring segment, a ring of ticks, an arrowhead and
// a star. Angles are in degrees, 0 pointing up and growing clockwise; a pair of
// minimum and maximum parameters is interpolated by the value.

#include "KT_Shape.h"
#include "KT_SplineArray.h"

class KT_ShapeCirc : public KT_Shape {
public:
    /** Slot k takes the view manager's colour "defaultCirc<k + 1>" when there is one. [main] */
    KT_ShapeCirc(KT_IViewServices* viewMan, int pathIndex);

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return "circ"; }
    /** Shape option 1 draws the value arc (opacity not read); the others the ring sector with colours blended
        from slot 0 over slot 1 to slot 2 and a pip line in slot 3. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    void writeSetup(std::FILE* file) override;
    /** Also "angles" and "radius" lines by id 0 to 3. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    int getNumColours() override { return 4; }
    /** By shape option: "Start", "Mid", "End", "Pip"; "Outer", "Inner", "none", "none"; else "Colour <i>". */
    void getColourName(int i, char* buffer, int size) override;
    void drawValueArc(KT_Context* context, const KT_Rect& rect, float value);

    float rotateMin = -135, angleMin = 1, innerMin = 0.4f, outerMin = 0.4f;
    float rotateMax = -135, angleMax = 270, innerMax = 0.45f, outerMax = 0.45f;
    float optionSize = 50;
    int32_t shapeOption = 0;
};

class KT_ShapeTickRing : public KT_Shape {
public:
    KT_ShapeTickRing(KT_IViewServices* viewMan, int pathIndex);

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return "tick ring"; }
    /** numTicks main ticks with numDivs division marks between neighbours, coloured along slot 0's gradient;
        drawing takes at most 100 ticks and 10 divisions and draws nothing for fewer than 2 ticks or a
        negative division count. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    int getNumColours() override { return 1; }

    float minAngle = -150, maxAngle = 150, numTicks = 5, numDivs = 0;
    float innerRadius = 50, outerRadius = 70, tickWidth = 2, divWidth = 1, divLen = 0, shape = 0;
};

class KT_ShapeRotateTri : public KT_Shape {
public:
    KT_ShapeRotateTri(KT_IViewServices* viewMan, int pathIndex) : KT_Shape(viewMan, pathIndex) {}

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return "rotate tri"; }
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    int getNumColours() override { return 1; }
    /** The three points of the arrowhead pointing along the interpolated angle. [main] */
    int buildPath(vec2* points, const KT_Rect& rect, int capacity, float value, float secondValue) override;

    float minAngle = -150, maxAngle = 150, innerRadius = 50, outerRadius = 70, arrowAngle = 60;
};

class KT_ShapeStar : public KT_Shape {
public:
    static constexpr int kMaxCorners = 23; // 460 outline points at the most
    static constexpr int kMaxPoints = 600;

    KT_ShapeStar(KT_IViewServices* viewMan, int pathIndex);

    int getProperties(KT_View_Property*, int) override { return 0; }
    const char* getTypeName() const override { return "star shape"; }
    /** Slot 0 (or the override) fills, slot 1 outlines (no opacity); drawing takes at most 23 corners. */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    void writeSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    int getNumColours() override { return 2; }
    int getNumParameters() override { return 6; }
    const char* getParameterName(int i) override;
    /** Adds delta unscaled within each parameter's limits, shown in display record 1. [main] */
    void adjustParameter(int i, float delta) override;
    int buildPath(vec2* points, const KT_Rect& rect, int capacity, float value, float secondValue) override;

    float minAngle = 0, maxAngle = 0, numEdges = 5, cornerRadius = 0, edgeBow = 0, outlineWidth = 0;

private:
    int makeOutline(vec2* points, const KT_Rect& rect, float value) const;
};

/** Fills a band of width t along the circle of radius m around centre from start to end, with round ends.
    [main] */
void drawArcBand(KT_Context* context, const vec2& centre, float start, float end, float m, float t);
/** One tick at angle degrees: shape 0 a bar from radius b to a of the given width (4 points), 1 a dot of
    radius a centred at radius b (5 to 30 points), else nothing; points must hold 30. [any] */
int makeTickPath(vec2* points, int shape, const vec2& centre, float angle, float a, float b, float width);
/** The star outline (rotation in radians, x by cosine): N sharp or rounded corners, edges bowed when
    bow > 1; corners above 23 count as 23, so points must hold 460. [any] */
int makeStarPath(vec2* points, int corners, float cx, float cy, float radius, float cornerRadius, float bow,
    float rotation);
