/*
 * Clips a closed path by walking its points once and classifying each as inside, on or outside the
 * polygon. Inside points are copied, and segments that change side add a crossing. While the path
 * is outside, a list of edge indices, the walk, follows it around the polygon; on re-entry the
 * vertices it passed are emitted. The closing chord from last to first point is examined before
 * the loop, because its crossings begin the output, and a final walk joins the last exit to the
 * first entry.
 */
#include "KT_PolygonClip.h"

#include "KT_Log.h"
#include "KT_PathSimplify.h"

#include <cmath>
#include <limits>

namespace {

// Edge 0 is the closing edge, so its start is the last vertex.
inline int edgeStart(int edge, int n) { return edge == 0 ? n - 1 : edge - 1; }

// Crossing of the segment p -> q with the edge from -> to. The determinants are
// taken in double so that the 1e-5 tests judge near-parallel lines reliably; a
// segment lying on the edge's line crosses at its midpoint.
bool segmentCrossing(const vec2& p, const vec2& q, const vec2& from, const vec2& to, vec2& crossing)
{
    const double rx = q.x - p.x, ry = q.y - p.y;
    const double sx = to.x - from.x, sy = to.y - from.y;
    const double wx = from.x - p.x, wy = from.y - p.y;
    const double denom = rx * sy - ry * sx;
    const double numA = wx * sy - wy * sx;
    const double numB = wx * ry - wy * rx;
    if (std::fabs(denom) < 1e-5 && std::fabs(numA) < 1e-5 && std::fabs(numB) < 1e-5) {
        crossing = (p + q) * 0.5f;
        return true;
    }
    if (std::fabs(denom) < 1e-5)
        return false;
    // ua is the position along p -> q and ub the position along the edge. For (5,-5) -> (5,5)
    // against (10,0) -> (0,0), denom is 100 and both numerators are 50, so both positions are 0.5
    // and the crossing is (5,0).
    const double ua = numA / denom;
    const double ub = numB / denom;
    // Both ends count as hits, so a segment through a vertex can cross both edges that meet there.
    if (ua < 0.0 || ua > 1.0 || ub < 0.0 || ub > 1.0)
        return false;
    crossing = p + (q - p) * static_cast<float>(ua);
    return true;
}

// First crossing of p -> q with the boundary, scanning the edges from edgeIndex
// on; edgeIndex is left at the crossing's edge.
bool findCrossing(const vec2& p, const vec2& q, const std::vector<vec2>& polygon, int& edgeIndex, vec2& crossing)
{
    const int n = static_cast<int>(polygon.size());
    // An index outside the polygon starts the scan at edge 0. The start matters when several edges
    // are crossed, since the first hit in scan order wins.
    int e = edgeIndex >= 0 && edgeIndex < n ? edgeIndex : 0;
    for (int visited = 0; visited < n; ++visited, e = (e + 1) % n) {
        if (segmentCrossing(p, q, polygon[edgeStart(e, n)], polygon[e], crossing)) {
            edgeIndex = e;
            return true;
        }
    }
    return false;
}

// The boundary point nearest to p; edgeIndex becomes its edge.
vec2 nearestBoundaryPoint(const vec2& p, const std::vector<vec2>& polygon, int& edgeIndex)
{
    const int n = static_cast<int>(polygon.size());
    float best = std::numeric_limits<float>::infinity();
    // Needs at least one vertex; clipPathToPolygon rejects smaller polygons before it gets here.
    vec2 nearest = polygon[0];
    for (int e = 0; e < n; ++e) {
        const vec2 foot = nearestPointOnSegment(p, polygon[edgeStart(e, n)], polygon[e]);
        const float d = (p - foot).lengthSquared();
        // The strict comparison lets the lower edge index win when a corner is equally near on two
        // edges.
        if (d < best) {
            best = d;
            nearest = foot;
            edgeIndex = e;
        }
    }
    return nearest;
}

// The crossing of p -> q, or, when rounding hides it, the boundary point nearest q.
vec2 crossingOrNearest(const vec2& p, const vec2& q, const std::vector<vec2>& polygon, int& edgeIndex)
{
    vec2 x;
    if (findCrossing(p, q, polygon, edgeIndex, x))
        return x;
    return nearestBoundaryPoint(q, polygon, edgeIndex);
}

// Appends the polygon vertices passed between the walk's first and last edge.
void emitWalk(const std::vector<int>& walk, const std::vector<vec2>& polygon, std::vector<vec2>& out)
{
    const size_t size = walk.size();
    // A walk that stayed on one edge passed no vertex.
    if (size < 2)
        return;
    const int n = static_cast<int>(polygon.size());
    // The first step tells the direction. Edge i ends at vertex i, so going forward over edges 2,
    // 3, 4 passes vertices 2 and 3, and the last entry is left out.
    if (walk[1] == (walk[0] + 1) % n) {
        for (size_t i = 0; i + 1 < size; ++i)
            appendPathPoint(polygon[static_cast<size_t>(walk[i])], out);
    } else {
        // Going back over edges 4, 3, 2 passes vertices 3 and 2, so here the first entry is left
        // out.
        for (size_t i = 1; i < size; ++i)
            appendPathPoint(polygon[static_cast<size_t>(walk[i])], out);
    }
}

// Forward (increasing indices, wrapping) when that way is shorter than half the polygon.
inline bool isForward(int from, int to, int n)
{
    // With 8 edges, 7 to 1 is forward (2 steps over the wrap) and 1 to 7 is backward. In a square
    // the tie between 0 and 2 goes through 3 both ways.
    return from < to ? to - from < n / 2 : from - to >= n / 2;
}

} // namespace

void appendPathPoint(const vec2& p, std::vector<vec2>& points)
{
    if (!points.empty()) {
        const vec2& last = points.back();
        // The checks only log; the point is appended in every case. A large jump returns early, so
        // it is not also reported as a zero point.
        if (std::fabs(p.x - last.x) > 1500.0f || std::fabs(p.y - last.y) > 1500.0f) {
            debugPrint("Large Jump %f %f - %f %f", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(last.x), static_cast<double>(last.y));
            KT_STD::printBacktrace();
            points.push_back(p);
            return;
        }
    }
    if (p.x == 0.0f && p.y == 0.0f) {
        debugPrint("ZeroVector");
        KT_STD::printBacktrace();
    }
    points.push_back(p);
}

// Tests p against the line of each edge in turn, starting at edgeIndex. Being on the outer side of
// one edge is enough for outside; inside needs the full round.
int locatePointInPolygon(const vec2& p, const std::vector<vec2>& polygon, int& edgeIndex, bool search)
{
    const int n = static_cast<int>(polygon.size());
    if (n == 0)
        return -1;
    if (edgeIndex < 0 || edgeIndex >= n)
        edgeIndex = 0;
    bool outside = false;
    float bestMiddle = 1000.0f;
    int bestEdge = 0;
    for (int visited = 0; visited < n; ++visited, edgeIndex = (edgeIndex + 1) % n) {
        const vec2& from = polygon[static_cast<size_t>(edgeStart(edgeIndex, n))];
        const vec2& to = polygon[static_cast<size_t>(edgeIndex)];
        // Repeated vertices make an edge of length zero, which would divide by zero below.
        if (from == to)
            continue;
        if (p == to)
            return 0;
        const vec2 edge = to - from;
        const vec2 rel = p - from;
        // d is the position of p's foot along the edge, 0 at its start and 1 at its end.
        const float d = rel.dot(edge) / edge.lengthSquared();
        if (p == from + edge * d) {
            if (d >= 0.0f && d <= 1.0f)
                return 0;
            // On the edge's line but past its ends: this edge says nothing, and the others decide.
            continue;
        }
        // For the square (0,0), (0,10), (10,10), (10,0) and p = (-5,5), edge 1 gives 0 * 5 - 10 *
        // -5 = 50, so p is outside.
        if (edge.cross(rel) >= 0.0f) {
            // Without search the first outside edge from the starting index is the answer, so
            // consecutive points beyond the same edge tend to keep the same index.
            if (!search)
                return -1;
            outside = true;
            // Picks one edge when p is beyond several. For (-5,-1) in that square, d is 1.5 on
            // edge 0 and -0.1 on edge 1; the distances 1.0 and 0.6 choose edge 1.
            const float middle = std::fabs(d - 0.5f);
            if (middle < bestMiddle) {
                bestMiddle = middle;
                bestEdge = edgeIndex;
            }
        }
    }
    // After a full round edgeIndex is back at its starting value; search resets it to 0.
    if (!outside) {
        if (search)
            edgeIndex = 0;
        return 1;
    }
    edgeIndex = bestEdge;
    return -1;
}

// Keeps neighbouring entries one edge apart, which emitWalk relies on to read the direction.
// target must be an index below vertexCount.
void appendIndexRange(std::vector<int>& walk, int target, int vertexCount)
{
    if (walk.empty()) {
        walk.push_back(target);
        return;
    }
    if (walk.back() == target)
        return;
    const bool forward = isForward(walk.back(), target, vertexCount);
    if (walk.size() >= 2) {
        // One step back cancels the last step, so a path that turns round outside leaves no spike
        // on the boundary.
        if (walk[walk.size() - 2] == target) {
            walk.pop_back();
            return;
        }
        // A change of direction unwinds the walk first. With 8 edges, 1, 2, 3, 4 and target 2
        // shrinks to 1, 2. If target is not met, the walk restarts from its first entry in the new
        // direction.
        if (isForward(walk[walk.size() - 2], walk.back(), vertexCount) != forward) {
            while (walk.size() > 1) {
                walk.pop_back();
                if (walk.back() == target)
                    return;
            }
        }
    }
    int index = walk.back();
    for (int step = 0; step < vertexCount; ++step) {
        // Adding vertexCount before the remainder keeps the backward step from 0 non-negative: it
        // gives vertexCount - 1.
        index = forward ? (index + 1) % vertexCount : (index + vertexCount - 1) % vertexCount;
        walk.push_back(index);
        if (index == target)
            break;
    }
}

// Collects the crossings with all edges before touching any output, so a false answer leaves out,
// walk and both edge indices as they were.
bool resolveShootThrough(const vec2& previous, const vec2& current, const std::vector<vec2>& polygon,
    std::vector<vec2>& out, std::vector<int>& walk, int& entryEdge, int& edgeIndex)
{
    const int n = static_cast<int>(polygon.size());
    int found = 0;
    vec2 crossings[2];
    int edges[2] = { 0, 0 };
    for (int e = 0; e < n; ++e) {
        vec2 x;
        if (segmentCrossing(previous, current, polygon[static_cast<size_t>(edgeStart(e, n))], polygon[static_cast<size_t>(e)], x)) {
            if (found < 2) {
                crossings[found] = x;
                edges[found] = e;
            }
            // Counted past 2 although only two are stored, so that a segment through a vertex,
            // which may hit three or more edges, is refused below.
            ++found;
        }
    }
    if (found == 0)
        return false;
    if (found != 2) {
        debugPrint(KT_LogLevel::warning, "ALERT resolveShootThrough numCrossingsFound != 0");
        return false;
    }
    // The scan finds crossings in edge order, so distance from previous decides which one is the
    // entry.
    const bool firstIsEntry = (crossings[0] - previous).lengthSquared() <= (crossings[1] - previous).lengthSquared();
    const int entry = firstIsEntry ? 0 : 1;
    const int exit = 1 - entry;
    entryEdge = edges[entry];
    edgeIndex = edges[exit];
    // The corners passed before the entry must come out ahead of the two crossings. The walk still
    // ends at the entry edge afterwards; the caller restarts it at the exit edge.
    appendIndexRange(walk, entryEdge, n);
    emitWalk(walk, polygon, out);
    appendPathPoint(crossings[entry], out);
    appendPathPoint(crossings[exit], out);
    return true;
}

// Example with the square (0,0), (0,10), (10,10), (10,0) and the path (5,5), (15,5), (5,18): the
// chord enters at (5,10), then (5,5) is copied and the path leaves at (10,5) on edge 3. The walk
// 3, 2 adds the corner (10,10). A true answer may come with nothing appended.
bool clipPathToPolygon(const std::vector<vec2>& path, const std::vector<vec2>& polygon, std::vector<vec2>& out)
{
    const size_t m = path.size();
    const int n = static_cast<int>(polygon.size());
    if (m < 2) {
        debugPrint("Path to small to clip");
        return false;
    }
    if (n < 2) {
        debugPrint("Path to small to be clipping path");
        return false;
    }

    thread_local std::vector<int> walk; // reused: paint code clips every frame
    walk.clear();

    const vec2 first = path[0];
    const vec2 last = path[m - 1];
    int firstEdge = 0;
    const int firstStatus = locatePointInPolygon(first, polygon, firstEdge, true);
    int lastEdge = -1;
    const int lastStatus = locatePointInPolygon(last, polygon, lastEdge, true);

    int edge = firstEdge;
    int firstEntry = -1; // edge where the path first enters, when it starts outside
    int chordEntry = -1; // edge where the closing chord enters, when the path starts inside

    if (firstStatus < 0) {
        if (lastStatus > 0) {
            // The chord leaves the polygon on its way to first; this exit starts the output, and
            // the walk starts at its edge.
            appendPathPoint(crossingOrNearest(last, first, polygon, edge), out);
        } else if (lastStatus < 0 && lastEdge != firstEdge) {
            int entry = 0;
            if (resolveShootThrough(last, first, polygon, out, walk, entry, edge)) {
                // The chord cuts through: its entry becomes the start of the output, and the new
                // walk begins at its exit edge.
                walk.clear();
                firstEntry = entry;
            }
        }
        appendIndexRange(walk, edge, n);
    } else {
        if (lastStatus < 0) {
            int chordEdge = 0;
            appendPathPoint(crossingOrNearest(last, first, polygon, chordEdge), out);
            chordEntry = chordEdge;
        }
        appendPathPoint(first, out);
    }

    int previousStatus = firstStatus;
    int previousEdge = firstEdge;
    for (size_t i = 1; i < m; ++i) {
        const vec2& p = path[i - 1];
        const vec2& l = path[i];
        const int status = locatePointInPolygon(l, polygon, edge, false);
        // Saved because the crossing helpers below may move edge.
        const int located = edge;
        if (status >= 0) {
            if (previousStatus < 0) { // entering
                const vec2 x = crossingOrNearest(p, l, polygon, edge);
                // The first entry is where the output starts. The boundary before it is left to
                // the closing walk, which arrives here from the last exit.
                if (out.empty()) {
                    firstEntry = edge;
                } else {
                    appendIndexRange(walk, edge, n);
                    emitWalk(walk, polygon, out);
                }
                appendPathPoint(x, out);
                walk.clear();
            }
            appendPathPoint(l, out);
        } else if (previousStatus >= 0) { // leaving
            appendPathPoint(crossingOrNearest(p, l, polygon, edge), out);
            // A new outside stretch begins at the exit edge; the entries of an earlier one must
            // not be carried over.
            walk.assign(1, edge);
        } else if (located != previousEdge) {
            // Both outside on different edges: the segment may cut a corner of the polygon.
            const bool before = out.empty();
            if (before)
                walk.clear(); // nothing was exited yet: the closing walk covers this stretch
            int entry = 0;
            if (resolveShootThrough(p, l, polygon, out, walk, entry, edge)) {
                walk.assign(1, edge);
                if (before && firstEntry < 0)
                    firstEntry = entry;
            } else {
                appendIndexRange(walk, located, n);
            }
        }
        previousStatus = status;
        // Holds the edge that located the point, not the crossing's edge: two points beyond the
        // same edge cannot have the polygon between them, so equal values skip the cut test.
        previousEdge = located;
    }

    // Joins the last exit to the first entry around the boundary. firstEntry stays -1 when the
    // chord's exit already started the output, and then no closing walk is needed.
    if (firstStatus < 0 && firstEntry >= 0) {
        appendIndexRange(walk, firstEntry, n);
        emitWalk(walk, polygon, out);
    } else if (firstStatus >= 0 && chordEntry >= 0) {
        // The path left the polygon and the closing chord brings it back in:
        // follow the boundary to where the chord enters.
        appendIndexRange(walk, chordEntry, n);
        emitWalk(walk, polygon, out);
    }
    return true;
}
