#pragma once
// Freehand painting: while the button is down the painted stroke replaces the
// curve over the x span it covers; on release the stroke is fitted with a few
// Bezier points. Main thread only.

#include "UNO_Edit.h"

#include <vector>

class UNO_Paint_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    bool restoresBeforeDrag() override { return true; }
    /** Starts a stroke (on the curve when within 0.1 of it). */
    bool mouseDown(vec2 position) override;
    /** Extends or takes back the stroke and rebuilds the painted section from it. */
    bool mouseDrag(vec2 position) override;
    /** Fits the stroke and puts the fitted section into the curve; a stroke without width sets the value
        at its x. */
    bool mouseUp(vec2 position) override;

    /** Puts the stroke into the curve as points at least 0.01 apart in x (the last always kept). */
    void updateFromStroke();

    float startX = 0;
    float startY = 0;
    int32_t simplifiedCount = 0;
    std::vector<vec2> stroke;

private:
    vec2 clamp(vec2 p) const;
    /** Splits at x and gives the point at x nearest in y the value y (nothing outside the curve's box). */
    void setValueAt(float x, float y);
};
