#pragma once
// Curves read back from SVG: the curve tools' paste of SVG text and the curve
// shapes a skin keeps as SVG graphics. Main thread.

#include "KT_UnorderedSpline.h"

#include <string>

class KT_View_SVG;

namespace UnoSpline {

/** The curve drawn by the graphic: the first path of a first record named "Curve" or "Segments", then the
    first path of a second record named "Segments"; otherwise every path of every record. Points are scaled
    by the document height (x / H, 1 - y / H) and sorted. A document without height gives an empty curve
    and a log line. [main] */
Array fromSvgImage(const KT_View_SVG& graphic);
/** fromSvgImage of a temporary graphic made from the text; text that does not parse gives an empty curve.
    [main] */
Array fromSvgText(const std::string& text);

} // namespace UnoSpline
