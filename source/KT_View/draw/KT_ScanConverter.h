#pragma once
// The software renderer's polygon filler: exact-area anti-aliasing by the non-zero
// rule into a premultiplied RGBA bitmap, with a solid colour, a top-to-bottom
// gradient over the path's bounds, or a per-pixel colour source. It keeps its
// buffers between fills, so steady-state filling allocates nothing. One thread
// at a time (the context's).

#include "KT_Colour.h"
#include "KT_LineOutline.h"
#include "KT_Rect.h"
#include "KT_Vec.h"

#include <cstdint>
#include <vector>

class KT_FillPattern;

class KT_ScanConverter {
public:
    enum Shading { kSolid = 0, kGradient = 1, kColourSource = 3 };

    struct Edge {
        float key; // a.x + b.x: edges are rasterised in this order
        int16_t from;
        int16_t to;
    };
    struct Cell {
        int32_t x;
        float delta;
    };

    /** Fills a device-space point list (separators split sub-paths) into the bitmap within the device
        clip; nothing below 3 points. The caller keeps n at most 32,768. [main] */
    void scanConvert(const vec2* points, int n);

    uint32_t* bitmap = nullptr;
    int rowBytes = 0;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
    int shading = kSolid;
    KT_Colour* colour = nullptr;
    int absolute = 0;
    vec2 gradientStart;
    vec2 gradientEnd;
    KT_FillPattern* colourSource = nullptr;
    vec2 sourceOffset;
    int paintedPixels = 0;
    std::vector<Edge> edges;
    std::vector<std::vector<Cell>> rows;
    KT_Rect bounds;
    vec2 gradientDevice[2];

private:
    void addEdge(const vec2* points, int a, int b);
    void rasteriseEdge(vec2 a, vec2 b);
    void addLeftSpan(double y0, double y1, float sign);
    void addPiece(int X, int Y, double x1, double y1, double x2, double y2, float sign);
    void addCell(int X, int Y, float v);
    void paintRow(int Y, std::vector<Cell>& cells, const uint8_t* packed);
    void paintRun(uint8_t* row, int x0, int x1, float coverage, const uint8_t* packed);
    void paintSourceRun(uint8_t* row, int Y, int x0, int x1, float coverage);

    KT_Colour mRowColour;    // per-row gradient colour
    KT_Colour mSourceColour; // the colour source's per-pixel colour
};

/** The context's renderer: the filler and the scratch buffers of fills, strokes and filters. */
class KT_SoftwareRenderer {
public:
    KT_SoftwareRenderer();

    KT_ScanConverter converter;
    std::vector<vec2> devicePoints;  // a fill's points in device pixels
    KT_OutlineParams outline;        // butt caps, miter joins, limit 3
    std::vector<vec2> outlinePoints; // a stroke's outline
    std::vector<vec2> shapePoints;   // arcs and flattened segment paths
    std::vector<float> lineBuffer;   // a padded row and an accumulator row of four channels (blur)
    std::vector<uint8_t> ringBuffer; // the unblurred rows above the one being blurred
};
