/*
 * Turns the paths of an SVG graphic into one sorted curve measured in document heights, with y
 * pointing up. The text entry point builds a temporary graphic and hands it to the image one.
 * Record names decide which paths are joined before scaling.
 */
#include "KT_SvgCurves.h"

#include "KT_Log.h"
#include "KT_View_SVG.h"

#include <cmath>
#include <cstring>

namespace UnoSpline {

namespace {

void appendFirstPath(Array& curve, const KT_View_SVG::ShapeRecord& record)
{
    if (!record.paths.empty())
        appendSvgPath(curve, record.paths[0].points.data(), int(record.paths[0].points.size()));
}

} // namespace

Array fromSvgImage(const KT_View_SVG& graphic)
{
    Array curve;
    const float height = graphic.getDocumentHeight();
    // Written as a negated test so that NaN, which fails the comparison, is caught too.
    if (!(height > 0) || !std::isfinite(height)) {
        // The points are scaled by the height: without one there is no curve to give.
        debugPrint("SVG %s has no height (%f): no curve read", graphic.getName(), double(height));
        return curve;
    }
    const auto& records = graphic.getRecords();
    if (!records.empty()) {
        const bool first = std::strcmp(records[0].name, "Curve") == 0 || std::strcmp(records[0].name, "Segments") == 0;
        if (first)
            appendFirstPath(curve, records[0]);
        const bool second = records.size() >= 2 && std::strcmp(records[1].name, "Segments") == 0;
        if (second)
            appendFirstPath(curve, records[1]);
        if (!first && !second)
            for (const auto& record : records)
                for (const auto& path : record.paths)
                    appendSvgPath(curve, path.points.data(), int(path.points.size()));
        const int begin = std::max(curve.selectionFirst, 0);
        // A selectionLast that is negative or before selectionFirst sets no limit, so scaling runs
        // to the last point; otherwise it is inclusive, hence the + 1.
        const int end = curve.selectionLast < 0 || curve.selectionLast < curve.selectionFirst
            ? curve.numPoints
            : std::min(curve.selectionLast + 1, curve.numPoints);
        for (int i = begin; i < end; ++i) {
            curve.Points[i].x = curve.Points[i].x / height;
            // x is divided by the height too, which keeps proportions: with height 200, (100, 50)
            // becomes (0.5, 0.75).
            curve.Points[i].y = 1 - curve.Points[i].y / height;
        }
    }
    curve.sortPoints(1);
    return curve;
}

Array fromSvgText(const std::string& text)
{
    const KT_View_SVG graphic(text);
    return fromSvgImage(graphic);
}

} // namespace UnoSpline
