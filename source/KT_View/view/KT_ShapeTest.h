#pragma once
// Shapes of the shape editor's laboratory: a mitre-joined polyline outline with
// its contour traced in orange, a stroked circle, and a cellular automaton of
// activator and inhibitor shown as grey cells, one generation every sixth draw.

#include "KT_Shape.h"

#include <vector>

class KT_MiterTest : public KT_Shape {
public:
    KT_MiterTest(KT_IViewServices* viewMan, int pathIndex) : KT_Shape(viewMan, pathIndex) {}

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return "miter test"; }
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    int getNumColours() override { return 2; }

    float x[5] = { 0, 25, 50, 75, 100 }; // percent of the width
    float y[5] = { 0, 25, 50, 75, 100 }; // percent of the height
    float lineWidth = 10;
};

class KT_RingTest : public KT_Shape {
public:
    KT_RingTest(KT_IViewServices* viewMan, int pathIndex) : KT_Shape(viewMan, pathIndex) {}

    int getProperties(KT_View_Property* records, int capacity) override;
    /** A name of its own, so that the factory makes a ring test again when the setup is read back. */
    const char* getTypeName() const override { return "ring test"; }
    /** A circle of Radius and Line Width around the third point. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    int getNumColours() override { return 2; }

    float x[5] = { 0, 25, 50, 75, 100 };
    float y[5] = { 0, 25, 50, 75, 100 };
    float lineWidth = 1.4f;
    float radius = 1;
};

class KT_CellShape : public KT_Shape {
public:
    static constexpr int kSize = 256;

    /** Seeds the grid from the process-wide fast random sequence. [main] */
    KT_CellShape(KT_IViewServices* viewMan, int pathIndex);

    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return "Cell Shape"; }
    /** Re-seeds when restart was changed, steps a generation on every sixth draw of any cell shape, then
        fills one grey rectangle per cell. Colours, values and opacity are not read. [main] */
    void draw(KT_Context* context, const KT_Rect& rect, KT_Colour* colour, KT_Colour* secondColour, float value,
        float secondValue, float opacity) override;
    using KT_Shape::draw;
    int getNumColours() override { return 1; }

    /** One generation from the current grid. [main] */
    void step();
    float cell(int row, int column) const { return mGrid[size_t(row * kSize + column)]; }
    /** The process-wide draw counter that spaces the generations. [main] */
    static void resetGenerationCounter();

    float radius1 = 10, radius2 = 20, weight1 = 1, weight2 = 1, offset = 0;
    float restart = 1;

private:
    void seed();

    std::vector<float> mGrid;
    float mRestartReference = 0;
};
