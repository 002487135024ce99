#pragma once
// The data a multi-data-graph view plots: a set of graphs, each a list of
// (x, y) points with its colour number and drawing kind, and the axis record
// that gives the view its ranges. A module publishes a set and an axis record
// as data parameters; the view reads both at the offsets the records have here
// (the set's graphs by its first-graph distance and graph distance, a graph's
// points by its point-array distance), so their layout is fixed.

#include <cstdint>

namespace Plot {

/** Axis record: y range, x range, then the flags that make the x and the y axis logarithmic. */
struct AxisConfig {
    float yMin, yMax, xMin, xMax;
    int32_t xLogarithmic, yLogarithmic;
};
static_assert(sizeof(AxisConfig) == 24);

struct Point {
    float x, y;
};

/** How the view draws a graph's points. */
enum DrawingKind : int32_t {
    kOpenLine = 0,
    kClosedLine = 1,
    kFilledArea = 2, // the area under the outline filled, the outline stroked
    kLinePerPoint = 3,
    kLinePerPointAlt = 4,
};

/** One graph's header; its points follow at pointsOffset bytes from the graph's start. */
class Graph {
public:
    virtual ~Graph() = default;

    int64_t pointsOffset = 0;
    int32_t capacity = 0;
    int32_t count = 0;
    uint8_t shown = 0;   // the view draws the graph only while set
    int32_t colour = 0;  // drawn in the view's colour slot "Graph Colour " followed by this number (0 to 10)
    int32_t kind = 0;    // a DrawingKind
};

/** A graph with room for N points, all (0, 0) at construction. */
template <int N>
class StaticGraph : public Graph {
public:
    StaticGraph()
    {
        pointsOffset = reinterpret_cast<const char*>(points) - reinterpret_cast<const char*>(this);
        capacity = N;
        count = N;
    }

    Point points[N] {};
};

/** A set's header; its graphs follow at firstGraphOffset bytes from the set's start, graphStride bytes apart. */
class MultiGraph {
public:
    virtual ~MultiGraph() = default;

    int32_t graphCount = 0;
    int64_t firstGraphOffset = 0;
    int64_t graphStride = 0;
    AxisConfig range {};        // the set's own axes, read only while hasRange is set
    uint8_t hasRange = 0;
    alignas(4) uint8_t hasVersion = 0; // the view reads identifier as a version number only while set
    int32_t identifier = 0;
};

/** A set of G graphs of N points each. */
template <int G, int N>
class StaticMultiGraph : public MultiGraph {
public:
    /** An empty set of G graphs with the given identifier. [any] */
    explicit StaticMultiGraph(int32_t id = 0)
    {
        graphCount = G;
        firstGraphOffset = reinterpret_cast<const char*>(graphs) - reinterpret_cast<const char*>(this);
        graphStride = sizeof(StaticGraph<N>);
        identifier = id;
    }

    StaticGraph<N> graphs[G];
};

} // namespace Plot
