#pragma once
// Geometry of the SVG reader: affine transforms and the path builder that turns
// lines, quadratics and arcs into cubic point lists.

#include "KT_Svg.h"

#include <cstddef>
#include <vector>

namespace KT_Svg {

/** x' = a x + c y + e, y' = b x + d y + f. */
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    /** The transform that applies local first, then this. */
    Transform then(const Transform& local) const
    {
        return { a * local.a + c * local.b, b * local.a + d * local.b, a * local.c + c * local.d,
            b * local.c + d * local.d, a * local.e + c * local.f + e, b * local.e + d * local.f + f };
    }
    void apply(double x, double y, double& ox, double& oy) const
    {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
    /** The mean length of the images of the two unit vectors: how line widths scale. */
    double averageScale() const;
};

/** A transform list ("translate(1 2) rotate(30)"); false (out untouched) when it does not read whole. */
bool parseTransform(const char* text, size_t length, Transform& out);

/** Builds paths in document units, transforming each point as it is added. Stops adding (and reports
    overflow) once the shared point budget is spent. */
class PathBuilder {
public:
    PathBuilder(const Transform& transform, std::vector<Path>& out, size_t& pointBudget)
        : mTransform(transform), mOut(out), mBudget(pointBudget)
    {
    }

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void cubicTo(double x1, double y1, double x2, double y2, double x, double y);
    void quadTo(double cx, double cy, double x, double y);
    /** The elliptical arc of the path grammar from the current point; a zero radius draws a line, an arc to
        the current point nothing. */
    void arcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, double x, double y);
    /** Closes the open path; the current point returns to the path's start. */
    void close();
    /** Ends the open path: kept when it has at least one segment. */
    void finish();

    bool hasCurrentPoint() const { return mHasCurrent; }
    double currentX() const { return mX; }
    double currentY() const { return mY; }
    double startX() const { return mStartX; }
    double startY() const { return mStartY; }
    bool overflowed() const { return mOverflow; }

private:
    void addPoint(double x, double y);
    void ensureOpen();

    Transform mTransform;
    std::vector<Path>& mOut;
    size_t& mBudget;
    Path mPath;
    bool mOpen = false;
    bool mHasCurrent = false;
    bool mOverflow = false;
    double mX = 0, mY = 0, mStartX = 0, mStartY = 0;
};

/** Reads path data into the builder; stops quietly at the first error, as renderers do. */
void parsePathData(const char* text, size_t length, PathBuilder& builder);

} // namespace KT_Svg
