#include "KT_SvgGeometry.h"

#include "KT_SvgText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KT_Svg {

double Transform::averageScale() const
{
    return (std::sqrt(a * a + b * b) + std::sqrt(c * c + d * d)) * 0.5;
}

namespace {

// The numbers of one transform function: between min and max of them.
bool readArguments(Text& t, double* args, int maxCount, int& count)
{
    t.skipSpace();
    if (!t.consume('('))
        return false;
    count = 0;
    t.skipSpace();
    while (!t.consume(')')) {
        if (count == maxCount || !t.number(args[count]))
            return false;
        ++count;
        t.skipSeparator();
    }
    return true;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

bool parseTransform(const char* text, size_t length, Transform& out)
{
    Text t(text, text + length);
    Transform result;
    t.skipSpace();
    while (!t.atEnd()) {
        double v[6];
        int n = 0;
        Transform local;
        if (t.consumeWord("matrix")) {
            if (!readArguments(t, v, 6, n) || n != 6)
                return false;
            local = { v[0], v[1], v[2], v[3], v[4], v[5] };
        } else if (t.consumeWord("translate")) {
            if (!readArguments(t, v, 2, n) || n < 1)
                return false;
            local.e = v[0];
            local.f = n == 2 ? v[1] : 0;
        } else if (t.consumeWord("scale")) {
            if (!readArguments(t, v, 2, n) || n < 1)
                return false;
            local.a = v[0];
            local.d = n == 2 ? v[1] : v[0];
        } else if (t.consumeWord("rotate")) {
            if (!readArguments(t, v, 3, n) || (n != 1 && n != 3))
                return false;
            const double r = radians(v[0]);
            Transform rotation { std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0 };
            if (n == 3) {
                Transform to { 1, 0, 0, 1, v[1], v[2] };
                Transform back { 1, 0, 0, 1, -v[1], -v[2] };
                rotation = to.then(rotation).then(back);
            }
            local = rotation;
        } else if (t.consumeWord("skewX")) {
            if (!readArguments(t, v, 1, n) || n != 1)
                return false;
            local.c = std::tan(radians(v[0]));
        } else if (t.consumeWord("skewY")) {
            if (!readArguments(t, v, 1, n) || n != 1)
                return false;
            local.b = std::tan(radians(v[0]));
        } else {
            return false;
        }
        result = result.then(local);
        t.skipSeparator();
    }
    out = result;
    return true;
}

void PathBuilder::addPoint(double x, double y)
{
    if (mBudget == 0) {
        mOverflow = true;
        return;
    }
    --mBudget;
    double ox, oy;
    mTransform.apply(x, y, ox, oy);
    mPath.points.push_back({ float(ox), float(oy) });
}

void PathBuilder::ensureOpen()
{
    // A drawing command right after a close starts a new path at the closed path's start.
    if (!mOpen)
        moveTo(mX, mY);
}

void PathBuilder::moveTo(double x, double y)
{
    finish();
    mOpen = true;
    mHasCurrent = true;
    mX = mStartX = x;
    mY = mStartY = y;
    addPoint(x, y);
}

void PathBuilder::lineTo(double x, double y)
{
    ensureOpen();
    const double dx = x - mX, dy = y - mY;
    cubicTo(mX + dx / 3.0, mY + dy / 3.0, x - dx / 3.0, y - dy / 3.0, x, y);
}

void PathBuilder::cubicTo(double x1, double y1, double x2, double y2, double x, double y)
{
    ensureOpen();
    addPoint(x1, y1);
    addPoint(x2, y2);
    addPoint(x, y);
    mX = x;
    mY = y;
}

void PathBuilder::quadTo(double cx, double cy, double x, double y)
{
    ensureOpen();
    cubicTo(mX + 2.0 / 3.0 * (cx - mX), mY + 2.0 / 3.0 * (cy - mY), x + 2.0 / 3.0 * (cx - x),
        y + 2.0 / 3.0 * (cy - y), x, y);
}

void PathBuilder::arcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, double x, double y)
{
    ensureOpen();
    const double x1 = mX, y1 = mY;
    if (x1 == x && y1 == y)
        return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        lineTo(x, y);
        return;
    }
    // Centre form of the endpoint arc (the conversion of the SVG implementation notes).
    const double phi = radians(rotationDegrees);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double hx = (x1 - x) / 2.0, hy = (y1 - y) / 2.0;
    const double x1p = cosPhi * hx + sinPhi * hy;
    const double y1p = -sinPhi * hx + cosPhi * hy;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double denominator = rx2 * y1p * y1p + ry2 * x1p * x1p;
    double coefficient = 0;
    if (denominator > 0) {
        const double square = (rx2 * ry2 - denominator) / denominator;
        coefficient = std::sqrt(std::max(0.0, square));
        if (largeArc == sweep)
            coefficient = -coefficient;
    }
    const double cxp = coefficient * rx * y1p / ry;
    const double cyp = -coefficient * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x) / 2.0;
    const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y) / 2.0;
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const double theta1 = std::atan2(uy, ux);
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    if (!std::isfinite(delta) || !std::isfinite(theta1) || !std::isfinite(cx) || !std::isfinite(cy)) {
        lineTo(x, y);
        return;
    }
    const int pieces = std::clamp(int(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
    const double step = delta / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    auto map = [&](double ex, double ey, double& ox, double& oy) {
        ox = cx + rx * cosPhi * ex - ry * sinPhi * ey;
        oy = cy + rx * sinPhi * ex + ry * cosPhi * ey;
    };
    double t0 = theta1;
    for (int i = 0; i < pieces; ++i) {
        const double t1 = t0 + step;
        const double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
        double ax, ay, bx, by, ex, ey;
        map(c0 - k * s0, s0 + k * c0, ax, ay);
        map(c1 + k * s1, s1 - k * c1, bx, by);
        if (i == pieces - 1) {
            ex = x; // land exactly on the end point
            ey = y;
        } else {
            map(c1, s1, ex, ey);
        }
        cubicTo(ax, ay, bx, by, ex, ey);
        t0 = t1;
    }
}

void PathBuilder::close()
{
    if (!mOpen)
        return;
    mPath.closed = true;
    finish();
    mX = mStartX;
    mY = mStartY;
}

void PathBuilder::finish()
{
    if (mOpen && mPath.points.size() >= 4)
        mOut.push_back(std::move(mPath));
    else
        mBudget += mPath.points.size(); // a lone moveto costs nothing
    mPath = Path {};
    mOpen = false;
}

void parsePathData(const char* text, size_t length, PathBuilder& b)
{
    Text t(text, text + length);
    char command = 0;
    char previous = 0;
    double lastControlX = 0, lastControlY = 0; // the reflected control point of S and T
    t.skipSpace();
    while (!t.atEnd() && !b.overflowed()) {
        if (std::isalpha(static_cast<unsigned char>(*t.p))) {
            command = *t.p++;
            t.skipSpace();
        } else if (!command || !t.startsNumber()) {
            return;
        }
        if (!b.hasCurrentPoint() && command != 'M' && command != 'm')
            return; // path data must begin with a moveto
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const double ox = relative ? b.currentX() : 0, oy = relative ? b.currentY() : 0;
        double v[7];
        auto read = [&](int count, int first = 0) {
            for (int i = first; i < first + count; ++i) {
                if (!t.number(v[i]))
                    return false;
                t.skipSeparator();
            }
            return true;
        };
        char upper = char(std::toupper(static_cast<unsigned char>(command)));
        switch (upper) {
        case 'M':
            if (!read(2))
                return;
            b.moveTo(ox + v[0], oy + v[1]);
            command = relative ? 'l' : 'L'; // further pairs are lines
            break;
        case 'L':
            if (!read(2))
                return;
            b.lineTo(ox + v[0], oy + v[1]);
            break;
        case 'H':
            if (!read(1))
                return;
            b.lineTo(ox + v[0], b.currentY());
            break;
        case 'V':
            if (!read(1))
                return;
            b.lineTo(b.currentX(), oy + v[0]);
            break;
        case 'C':
            if (!read(6))
                return;
            b.cubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
            lastControlX = ox + v[2];
            lastControlY = oy + v[3];
            break;
        case 'S': {
            if (!read(4))
                return;
            double cx = b.currentX(), cy = b.currentY();
            if (previous == 'C' || previous == 'S') {
                cx = 2 * cx - lastControlX;
                cy = 2 * cy - lastControlY;
            }
            b.cubicTo(cx, cy, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            lastControlX = ox + v[0];
            lastControlY = oy + v[1];
            break;
        }
        case 'Q':
            if (!read(4))
                return;
            b.quadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            lastControlX = ox + v[0];
            lastControlY = oy + v[1];
            break;
        case 'T': {
            if (!read(2))
                return;
            double cx = b.currentX(), cy = b.currentY();
            if (previous == 'Q' || previous == 'T') {
                cx = 2 * cx - lastControlX;
                cy = 2 * cy - lastControlY;
            }
            b.quadTo(cx, cy, ox + v[0], oy + v[1]);
            lastControlX = cx;
            lastControlY = cy;
            break;
        }
        case 'A': {
            bool largeArc = false, sweep = false;
            if (!read(3) || !t.flag(largeArc))
                return;
            t.skipSeparator();
            if (!t.flag(sweep))
                return;
            t.skipSeparator();
            if (!read(2, 3))
                return;
            b.arcTo(v[0], v[1], v[2], largeArc, sweep, ox + v[3], oy + v[4]);
            break;
        }
        case 'Z':
            b.close();
            t.skipSeparator();
            command = 0; // a number after Z is an error
            break;
        default:
            return;
        }
        previous = upper;
    }
}

} // namespace KT_Svg
