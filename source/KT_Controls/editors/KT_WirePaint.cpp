/*
 * Computes the curve of a patch cable and paints it, either straight into a context or through a
 * worker thread that renders a shaded cable off screen. For the second way an owner copies points,
 * colour and settings into a job; the worker paints it, stores the visible pixels as runs in the
 * owner's image cache and reports the job's sequence number. gQueueMutex guards the queue and the
 * worker handle, the owner's mWireMutex its cache and counters, and the two are not held together.
 * Jobs point back to their owner, so an owner's destructor removes its waiting jobs and joins the
 * worker.
 */
#include "KT_WirePaint.h"

#include "KT_Colour.h"
#include "KT_Log.h"
#include "KT_PathSimplify.h"
#include "KT_SoftwareContext.h"
#include "KT_ThreadName.h"
#include "KT_ViewMan.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <deque>
#include <memory>
#include <stop_token>
#include <system_error>
#include <thread>

namespace {

// Plain ints without a lock: the worker does not read them, because requestPaintWireJob puts the
// thickness and alpha derived from them into the job.
int gWireWeight = kWireSlim;
int gWireTransparency = kWireSeeThru;

// Each value can be changed and read from different threads, but on its own: a getWireShading that
// runs during a setWireShading may return some old and some new values.
std::atomic<float> gAmbientLightOffset { 0.05f };
std::atomic<float> gRoundness { 0.35f };
std::atomic<float> gLightNShadow { 0.35f };
std::atomic<float> gHighLight { 0.18f };

constexpr float kPi = 3.14159265358979f;
const vec2 kLightPoint { 500.0f, 1240.0f };

} // namespace

int getWireWeight() { return gWireWeight; }
void setWireWeight(int w) { gWireWeight = w; }
int getWireTransparency() { return gWireTransparency; }
void setWireTransparency(int t) { gWireTransparency = t; }

// The default takes in the heaviest weight and unknown numbers alike. 9 and 7 equal the strand
// counts in paintWire.
float wireThicknessForWeight(int weight)
{
    switch (weight) {
    case kWireSlim: return 7;
    case kWireLine: return 3;
    case kWireHair: return 1;
    case kWireNatural: return 3;
    default: return 9;
    }
}

float wireAlphaForTransparency(int transparency)
{
    switch (transparency) {
    case kWireSeeThru: return 0.5f;
    case kWireXRay: return 0.35f;
    case kWireGhosted: return 0.2f;
    default: return 1.0f;
    }
}

WireShading getWireShading()
{
    WireShading s;
    s.ambientLightOffset = gAmbientLightOffset.load(std::memory_order_relaxed);
    s.roundness = gRoundness.load(std::memory_order_relaxed);
    s.lightNShadow = gLightNShadow.load(std::memory_order_relaxed);
    s.highLight = gHighLight.load(std::memory_order_relaxed);
    return s;
}

void setWireShading(const WireShading& s)
{
    gAmbientLightOffset.store(s.ambientLightOffset, std::memory_order_relaxed);
    gRoundness.store(s.roundness, std::memory_order_relaxed);
    gLightNShadow.store(s.lightNShadow, std::memory_order_relaxed);
    gHighLight.store(s.highLight, std::memory_order_relaxed);
}

KT_Colour* wireStrandColour(int index)
{
    // Shared by every cable and never attached to a view manager: they live until the process ends.
    static KT_Colour* const colours[2] = { new KT_Colour(nullptr, "Wire1", 0x000000FFu),
        new KT_Colour(nullptr, "Wire2", 0x808080FFu) };
    // Both objects are shared and paintWire overwrites them, so a caller must not expect a colour
    // set here to last.
    return colours[index == 0 ? 0 : 1];
}

// ---- Geometry -------------------------------------------------------------------------------

int sampleWireCurve(vec2* out, const vec2& start, const vec2& end)
{
    // Points run from the upper end down, whichever jack is the source.
    const vec2 up = start.y < end.y ? start : end;
    const vec2 down = start.y < end.y ? end : start;
    const float length = (down - up).length();
    // One point per 10 units of distance, at least 16: 300 apart gives 30 points, 100 apart gives
    // 16. The caller's array must have room for kMaxWirePoints.
    int n = int(0.1f * length);
    n = std::clamp(n, 16, kMaxWirePoints);
    // A vertical cable hangs straight. Two equal ends also come here and give 16 equal points.
    if (up.x == down.x) {
        for (int i = 0; i < n; ++i)
            out[i] = up + (down - up) * (float(i) / float(n - 1));
        return n;
    }
    // A quadratic curve sagging up to 60 below the lower end, less for short cables.
    const vec2 control { (up.x + down.x) * 0.5f, std::min(down.y + 60.0f, up.y + length) };
    const float step = 1.0f / float(n - 1);
    float t = 0;
    for (int i = 0; i < n; ++i, t += step) {
        // Interpolates along both legs to the control point and then between the results. The
        // curve only approaches the control point: with level ends 100 apart it lies 60 below
        // them, while the cable's lowest point is 30 below.
        const vec2 a = up + (control - up) * t;
        const vec2 b = control + (down - control) * t;
        out[i] = a + (b - a) * t;
    }
    return n;
}

void calculateWirePath(vec2* out, const vec2& start, const vec2& end, int& count)
{
    const int n = sampleWireCurve(out, start, end);
    // optimizePath works in the same buffer, so out must hold the whole sampling even though count
    // may come back smaller.
    count = optimizePath(out, n, 0.5f, 0.2f);
}

bool findVisibleWireRange(const KT_Rect& clip, const vec2* points, int count, int& first, int& last)
{
    if (!points || count < 2)
        return false;
    const float left = clip.x - 20, top = clip.y - 20;
    const float right = clip.x + clip.w + 20, bottom = clip.y + clip.h + 20;
    int firstNear = -1, lastNear = -1;
    // Compares each segment's bounding box with the clip grown by 20 on all sides. The test can
    // let a diagonal segment through that only passes near a corner, but it drops none that
    // crosses the area.
    for (int i = 0; i + 1 < count; ++i) {
        const vec2& a = points[i];
        const vec2& b = points[i + 1];
        const bool near = std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right
            && std::max(a.y, b.y) >= top && std::min(a.y, b.y) <= bottom;
        if (near) {
            if (firstNear < 0)
                firstNear = i;
            lastNear = i;
        }
    }
    if (firstNear < 0)
        return false;
    first = firstNear;
    // Segment i ends at point i + 1. If segments 3 to 7 of 12 points are near, the range is points
    // 3 to 8, widened below to 2 to 9. Hidden segments between two near ones stay in the range.
    last = lastNear + 1;
    if (first > 0)
        --first;
    if (last < count - 1)
        ++last;
    return true;
}

// ---- Painters -------------------------------------------------------------------------------

namespace {

void crossSection(const vec2* points, int k, int first, int last, float half, vec2& from, vec2& to)
{
    // Inner points take the direction between their two neighbours, so the segments on either side
    // share one cross-section; the ends of the range have only one neighbour to use.
    vec2 d = k == first ? points[first + 1] - points[first]
        : k == last     ? points[last] - points[last - 1]
                        : points[k + 1] - points[k - 1];
    const float length = d.length();
    // Coinciding points have no direction: the strands meet at the point rather than go NaN.
    const vec2 n = length > 0 ? vec2 { d.y * half / length, -d.x * half / length } : vec2 {};
    // For a direction of (10, 0) and half 4.5, n is (0, -4.5): from lies 4.5 below the point and
    // to 4.5 above it.
    from = points[k] - n; // (P.x - h·d.y/|d|, P.y + h·d.x/|d|)
    to = points[k] + n;
}

} // namespace

void paintWire(const KT_Rect& clip, KT_Context* context, const vec2* points, int count, KT_Colour* colour)
{
    int first = 0, last = 0;
    if (!context || !findVisibleWireRange(clip, points, count, first, last))
        return;
    // A short visible piece is widened to the whole cable, which then gets the circles at both
    // ends too.
    if (last - first <= 4) {
        first = 0;
        last = count - 1;
    }
    const int weight = gWireWeight;
    if (weight == kWireNatural) {
        // The visible range only decided whether to paint; the fill path needs the whole cable for
        // its outline.
        if (colour)
            paintWireUsingFillPath(context, points, count, colour, false, 3);
        return;
    }
    KT_Colour* edge = wireStrandColour(0);
    KT_Colour* cable = wireStrandColour(1);
    if (colour)
        cable->setRGBAf(colour->red, colour->green, colour->blue, colour->alpha);
    float lineWidth = 2;
    if (gWireTransparency >= kWireSeeThru && gWireTransparency <= kWireGhosted) {
        const float a = wireAlphaForTransparency(gWireTransparency);
        edge->alpha = a;
        cable->alpha = a;
        lineWidth = 1;
    }
    if (weight == kWireLine || weight == kWireHair) {
        // The square root makes a thin line less faint: 0.5 becomes about 0.71.
        if (weight == kWireHair)
            cable->alpha = std::sqrt(cable->alpha);
        context->setColourRGBA(cable->red, cable->green, cable->blue, cable->alpha);
        context->strokePath(points, count, false, weight == kWireLine ? 3.0f : 1.0f);
        return;
    }
    const int strands = weight == kWireSlim ? 7 : 9;
    const float half = float(strands) * 0.5f;
    float t[9];
    // Strands sit in the middle of equal shares of the width: for 7 strands t runs 1/14, 3/14 ...
    // 13/14.
    float tj = 0.5f / float(strands);
    for (int j = 0; j < strands; ++j, tj += 1.0f / float(strands))
        t[j] = tj;
    auto selectStrand = [&](int j) {
        // f is 0 for the middle strand, which gets the pure cable colour, and grows towards both
        // sides: with 7 strands the outermost have 6/7 and are mostly edge colour.
        const float f = std::fabs(2 * t[j] - 1);
        context->setColourRGBA(cable->red + (edge->red - cable->red) * f,
            cable->green + (edge->green - cable->green) * f, cable->blue + (edge->blue - cable->blue) * f,
            cable->alpha + (edge->alpha - cable->alpha) * f);
    };
    // Circles are drawn only at real cable ends, not where the visible range merely stops. With 7
    // strands their radii run from 0.25 to 3.25.
    if (first == 0) {
        for (int j = 0; j < strands; ++j) {
            selectStrand(j);
            context->strokeCircle(points[0], half * t[j], lineWidth);
            if (last == count - 1)
                context->strokeCircle(points[count - 1], half * t[j], lineWidth);
        }
    } else if (last == count - 1) {
        for (int j = 0; j < strands; ++j) {
            selectStrand(j);
            context->strokeCircle(points[count - 1], half * t[j], lineWidth);
        }
    }
    vec2 fromB, fromA;
    crossSection(points, first, first, last, half, fromB, fromA);
    for (int k = first; k < last; ++k) {
        vec2 toB, toA;
        crossSection(points, k + 1, first, last, half, toB, toA);
        for (int j = 0; j < strands; ++j) {
            selectStrand(j);
            context->drawLine(fromB + (fromA - fromB) * t[j], toB + (toA - toB) * t[j], lineWidth);
        }
        // The end of this piece is the start of the next, so each strand continues without a break
        // at the joint.
        fromB = toB;
        fromA = toA;
    }
}

void paintWireUsingFillPath(KT_Context* context, const vec2* points, int count, const KT_Colour* colour,
    bool useShader, float thickness)
{
    if (!colour)
        return;
    // The alpha comes from the transparency setting; the colour's own alpha is not used.
    paintWireUsingFillPath(context, points, count, colour->red, colour->green, colour->blue,
        wireAlphaForTransparency(gWireTransparency), useShader, thickness, getWireShading());
}

void paintWireUsingFillPath(KT_Context* context, const vec2* points, int count, float red, float green,
    float blue, float alpha, bool useShader, float thickness, const WireShading& shading)
{
    if (!points || count < 2) {
        debugPrint("paintWireUsingFillPath with just %d points", count);
        return;
    }
    if (!context)
        return;
    vec2 outline[kWireOutlinePoints];
    // Goes in as the room in outline and comes back as the number of points used.
    int used = kWireOutlinePoints;
    // Serves as the outline's half width and as the shader's radius, so the shading runs out
    // exactly at the border.
    const float radius = 0.94f * thickness;
    outlineWirePath(points, count, outline, used, radius);
    if (used <= 0)
        return;
    context->setColourRGBA(red, green, blue, alpha);
    if (useShader) {
        WireShader shader(points, count, radius, shading);
        // Has to be set before fillPath, which asks the shader for colours at device positions.
        shader.setDeviceMapping(context->getScale(), context->getOrigin());
        context->fillPath(outline, used, &shader);
        return;
    }
    // The outline at a half width, moved by shift; its point count, 0 when it does not fit.
    auto shiftedOutline = [&](float halfWidth, vec2 shift) {
        // outlineWirePath overwrites the count, so it starts from the full room each time. The
        // outline buffer is reused as well, which is why each shape is painted before the next one
        // is made.
        int n = kWireOutlinePoints;
        outlineWirePath(points, count, outline, n, halfWidth);
        for (int i = 0; i < n; ++i)
            outline[i] += shift;
        return n;
    };
    // Three layers from back to front: a dark body, a narrower bright core shifted up and left,
    // and a nearly black rim. At thickness 3 their half widths are 2.82, 1.2 and 2.7.
    context->setColourRGBA(0.4f * red, 0.4f * green, 0.4f * blue, alpha);
    context->fillPath(outline, used, nullptr);
    if ((used = shiftedOutline(0.4f * thickness, { -0.5f, -0.5f })) > 0) {
        context->setColourRGBA(0.8f * red, 0.8f * green, 0.8f * blue, alpha);
        context->fillPath(outline, used, nullptr);
    }
    if ((used = shiftedOutline(0.9f * thickness, { 0.2f, 0.0f })) > 0) {
        context->setColourRGBA(0.08f * red, 0.08f * green, 0.08f * blue, 0.8f * alpha);
        context->strokePath(outline, used, true, 0.13f * thickness);
    }
}

void WireShader::shade(const vec2& p, float& red, float& green, float& blue) const
{
    vec2 pairs[2][2];
    int pairCount = 0;
    findNearestSegments(p, mPoints, mCount, pairs, pairCount);
    float dmin = FLT_MAX;
    vec2 v {};
    for (int i = 0; i < pairCount; ++i) {
        vec2 offset;
        offsetFromSegment(p, pairs[i][0], pairs[i][1], offset);
        const float d = offset.length();
        if (d < dmin) {
            dmin = d;
            v = offset;
        }
    }
    const vec2 light = (p - kLightPoint).unit();
    if (v.x + v.y == 0)
        v = light;
    const vec2 normal = v.unit();
    // Half the sum of two unit vectors: its length is 1 when they point the same way and 0 when
    // they are opposite.
    const float h = ((normal + light) * 0.5f).length();
    // 1 on the cable's centre line, falling to 0 at the radius and beyond.
    const float c = std::clamp(1.0f - std::min(dmin, mRadius) / mRadius, 0.0f, 1.0f);
    const float m = std::cos((1 - h) * (1 - c) * kPi);
    // Negative cosines must be cut off first: the even power would turn -1 into 1 and light up the
    // dark side.
    const float s = std::pow(std::max(0.0f, m), 6.0f);
    const float spec = h * h * h * std::pow(s, 6.0f);
    // Weak reflections are dropped, so the highlight has a sharp border instead of a haze.
    const float highlight = spec >= 0.45f ? 0.4f * spec * mShading.highLight : 0.0f;
    const float a = mShading.ambientLightOffset;
    // Brightness starts at the ambient offset and is capped at 1. With the default settings the
    // centre line gets 0.05 + 0.95 * 0.7 = 0.715.
    const float k = a
        + std::min(1 - a, (1 - a) * (mShading.lightNShadow * s + mShading.roundness * std::sin(c * kPi * 0.5f)));
    red = std::min(1.0f, red * k + highlight);
    green = std::min(1.0f, green * k + highlight);
    blue = std::min(1.0f, blue * k + highlight);
}

void WireShader::colourAt(const vec2* position, KT_Colour* colour)
{
    if (!position || !colour)
        return;
    vec2 p = *position;
    // Takes a device position back to the coordinates of the cable's points: at scale 2 and origin
    // -100, position 300 becomes 200 / 2 + 100 = 200. At scale 1 the formula would return the
    // position itself.
    if (mScale != 1)
        p = (p + mOrigin) * (1 / mScale) - mOrigin;
    // The colour is input and output: it holds the cable's base colour and is replaced by the
    // shaded one.
    shade(p, colour->red, colour->green, colour->blue);
}

// ---- Pixel runs -----------------------------------------------------------------------------

KT_ViewPixelRun::KT_ViewPixelRun(int startColumn_, int row_, const uint32_t* pixels_, uint16_t length_)
    : startColumn(startColumn_)
    , row(row_)
    , pixels(pixels_, pixels_ + length_)
    , length(length_)
{
    if (length_ == 0)
        debugPrint(KT_LogLevel::error, "error: KT_ViewPixelRun::KT_ViewPixelRun -> dataLengthInPixels == 0");
}

KT_ViewCompressedImageData::~KT_ViewCompressedImageData() { clear(); }

void KT_ViewCompressedImageData::clear()
{
    // The runs are owned by this object, so pointers to them are invalid after a clear.
    for (KT_ViewPixelRun* run : mRuns)
        delete run;
    mRuns.clear();
    mReady = false;
    mDrawn = false;
}

// Appends to the runs already held, so the caller clears first. A null context gives an empty
// image that still counts as ready.
void KT_ViewCompressedImageData::build(KT_Context* context)
{
    if (context) {
        const uint32_t* bitmap = context->getBitmap();
        const int width = context->getWidth();
        const int height = context->getHeight();
        const int rowLength = context->getBitmapRowLength();
        const int rows = context->getBitmapHeight();
        for (int y = 0; y < height; ++y) {
            int start = -1;
            auto store = [&](int end) { // columns start .. end-1
                // A run's length is 16 bits wide, so longer stretches are split: 70000 columns
                // become runs of 65535 and 4465.
                for (int s = start; s < end; s += 65535) {
                    const int n = std::min(65535, end - s);
                    mRuns.push_back(new KT_ViewPixelRun(s, y, bitmap + size_t(y) * size_t(rowLength) + s,
                        uint16_t(n)));
                }
                start = -1;
            };
            for (int x = 0; x < width; ++x) {
                // The context's size may exceed its bitmap; columns and rows outside count as
                // empty, and this test keeps the next line from reading them.
                const bool inside = bitmap && x < rowLength && y < rows;
                // Visible means that the top byte of the pixel is not zero.
                const bool visible = inside && bitmap[size_t(y) * size_t(rowLength) + size_t(x)] >= 0x01000000u;
                if (visible && start < 0)
                    start = x;
                if (!visible && start >= 0)
                    store(x);
            }
            // A run that touches the right edge has no empty pixel after it to close it.
            if (start >= 0)
                store(width);
        }
    }
    mReady = true;
}

void KT_ViewCompressedImageData::drawInto(KT_Context* context, int columnOffset, int rowOffset)
{
    uint32_t* bitmap = context ? context->getBitmap() : nullptr;
    if (bitmap) {
        const int rowLength = context->getBitmapRowLength();
        const int rows = context->getBitmapHeight();
        // Stored pixels replace those in the bitmap without blending. Rows and columns are checked
        // one by one, so negative offsets and images reaching over the edge are cut off.
        for (const KT_ViewPixelRun* run : mRuns) {
            const int row = rowOffset + run->row;
            if (row < 0 || row >= rows)
                continue;
            for (int k = 0; k < int(run->length); ++k) {
                const int column = columnOffset + run->startColumn + k;
                if (column >= 0 && column < rowLength)
                    bitmap[size_t(row) * size_t(rowLength) + size_t(column)] = run->pixels[size_t(k)];
            }
        }
    }
    mDrawn = true;
}

// ---- Queue and worker -----------------------------------------------------------------------

namespace {

std::mutex gQueueMutex;
// The _any variant is needed because its wait accepts a stop token.
std::condition_variable_any gQueueChanged;
std::deque<PaintWireJob> gQueue;
std::unique_ptr<std::jthread> gWorker;
std::atomic<int> gUpdaterCount { 0 };

class WireCacheUpdater {
public:
    WireCacheUpdater() { debugPrint("WireCacheUpdater count: %d", ++gUpdaterCount); }
    // std::jthread copies the callable into the new thread; without counting the copies the
    // destructors would take the count below zero.
    WireCacheUpdater(const WireCacheUpdater&)
    {
        debugPrint("copy constructor WireCacheUpdater count: %d", ++gUpdaterCount);
    }
    WireCacheUpdater& operator=(const WireCacheUpdater&) = delete;
    ~WireCacheUpdater() { debugPrint("~WireCacheUpdater count: %d", --gUpdaterCount); }

    void operator()(std::stop_token stop) const
    {
        KT_STD::setThreadName("Corvane WireCacheUpdater");
        for (;;) {
            std::unique_lock lock(gQueueMutex);
            // Polls every 100 ms as an idle worker would; a new job or a stop wakes it at once.
            gQueueChanged.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return !gQueue.empty(); });
            // Tested before the queue, so a stop leaves waiting jobs in place for a later worker.
            if (stop.stop_requested()) {
                lock.unlock();
                debugPrint("WireCacheUpdater interrupted");
                return;
            }
            // The wait also ends by timeout, with nothing to take.
            if (gQueue.empty())
                continue;
            PaintWireJob job = gQueue.front();
            gQueue.pop_front();
            // Painting runs without the lock so that others can queue meanwhile. From here on
            // removePaintWireJobs no longer reaches this job.
            lock.unlock();
            processPaintWireJob(job);
        }
    }
};

// Caller holds gQueueMutex.
void addPaintWireJob(const PaintWireJob& job)
{
    // Keeps at most one waiting job per view, so the search can stop at the first match. The
    // newest request replaces the old one and moves to the back of the queue.
    for (auto it = gQueue.rbegin(); it != gQueue.rend(); ++it) {
        if (it->wireView == job.wireView) {
            // erase needs a forward iterator, and the base of a reverse iterator points one
            // element further on; std::next makes up for that.
            gQueue.erase(std::next(it).base());
            break;
        }
    }
    gQueue.push_back(job);
}

} // namespace

int getSizeOfPaintWireJobQueue()
{
    std::lock_guard lock(gQueueMutex);
    return int(gQueue.size());
}

void queuePaintWireJob(const PaintWireJob& job)
{
    {
        std::lock_guard lock(gQueueMutex);
        addPaintWireJob(job);
    }
    // Notified after the lock is released, so the woken worker does not run straight into it.
    gQueueChanged.notify_all();
}

PaintWireJob takePaintWireJob()
{
    std::lock_guard lock(gQueueMutex);
    if (gQueue.empty()) {
        debugPrint(KT_LogLevel::error, "Error! the queue is empty. please check this using getSizeOfPaintWireJobQueue before you "
                   "call this method");
        return PaintWireJob {};
    }
    PaintWireJob job = gQueue.front();
    gQueue.pop_front();
    return job;
}

void removePaintWireJobs(const KT_WireCacheOwner* wireView)
{
    std::lock_guard lock(gQueueMutex);
    // Reaches waiting jobs only; one that the worker has already taken runs on.
    std::erase_if(gQueue, [wireView](const PaintWireJob& job) { return job.wireView == wireView; });
}

bool startWirePaintWorker()
{
    std::lock_guard lock(gQueueMutex);
    // Checked and set under the same lock, so two callers cannot start two workers. The new thread
    // takes this lock first and thus waits until this function has returned.
    if (gWorker)
        return true;
    debugPrint("start new WireCacheUpdater thread");
    try {
        WireCacheUpdater updater;
        gWorker = std::make_unique<std::jthread>(updater);
    } catch (const std::system_error& e) {
        debugPrint(KT_LogLevel::error, "WireCacheUpdater could not be started (%s): cables stay flat", e.what());
        gWorker.reset();
        return false;
    } catch (const std::bad_alloc&) {
        debugPrint(KT_LogLevel::error, "WireCacheUpdater could not be started (out of memory): cables stay flat");
        gWorker.reset();
        return false;
    }
    return true;
}

void killWirePaintWorker()
{
    std::unique_ptr<std::jthread> worker;
    {
        std::lock_guard lock(gQueueMutex);
        // Taken out under the lock but joined without it: the worker needs gQueueMutex to notice
        // the stop, so joining while holding it would deadlock. It must not be called on the
        // worker thread, which cannot join itself.
        worker = std::move(gWorker);
    }
    if (!worker || !worker->joinable())
        return;
    debugPrint("killing wirePaintWorker thread");
    worker->request_stop();
    gQueueChanged.notify_all();
    worker->join(); // a running job is finished first
    worker.reset();
    debugPrint("WirePaintWorker killed");
}

std::string getWirePaintWorkerName()
{
    std::lock_guard lock(gQueueMutex);
    if (!gWorker)
        return {};
    char name[32] = {};
    if (pthread_getname_np(gWorker->native_handle(), name, sizeof name) != 0)
        return {};
    return name;
}

int getWireCacheUpdaterCount() { return gUpdaterCount.load(); }

void processPaintWireJob(PaintWireJob& job)
{
    KT_WireCacheOwner* owner = job.wireView;
    if (!owner || !job.imageCache)
        return;
    // Sizes are rounded up so that a fractional last column or row fits. Whichever way it was
    // made, the context belongs to this function and is deleted below.
    KT_Context* context = job.viewMan ? job.viewMan->createContext(job.rect)
                                      : new KT_SoftwareContext(int(std::ceil(job.rect.w)), int(std::ceil(job.rect.h)));
    if (context) {
        context->clearBitmap();
        // Moves the rectangle's corner to pixel 0, 0: with rect.x at 100, a point at x 130 lands
        // in column 30.
        context->setOrigin(-job.rect.x, -job.rect.y);
        if (job.hasColour)
            paintWireUsingFillPath(context, job.points, job.pointCount, job.red, job.green, job.blue, job.alpha,
                true, job.thickness, job.shading);
        {
            // The slow painting is done by now; the owner's lock covers just the exchange of the
            // pixels.
            std::lock_guard lock(owner->mWireMutex);
            job.imageCache->clear();
            job.imageCache->build(context);
        }
        delete context;
    }
    std::lock_guard lock(owner->mWireMutex);
    // Reported even when no context could be made, or waiters would hang until their timeout. The
    // maximum keeps an older job that finishes late from moving the count back.
    owner->mDone = std::max(owner->mDone, job.sequence);
    owner->mPendingChanged.notify_all();
}

// ---- The owner --------------------------------------------------------------------------------

KT_WireCacheOwner::~KT_WireCacheOwner()
{
    // Waiting jobs go first, so that the worker cannot pick up another one of this owner before it
    // is stopped.
    removePaintWireJobs(this);
    killWirePaintWorker(); // waits for a job of this owner that is running
    // Other owners' jobs must not wait for their next repaint to be taken.
    if (getSizeOfPaintWireJobQueue() > 0)
        startWirePaintWorker();
}

void KT_WireCacheOwner::requestPaintWireJob(KT_ViewMan* viewMan, const vec2* points, int count,
    const KT_Colour* colour, const KT_Rect& rect)
{
    uint64_t sequence;
    {
        std::lock_guard lock(mWireMutex);
        // Numbers only rise, so a finished job also settles the requests it replaced: if 6
        // replaces 5 in the queue, mDone goes straight to 6 and nobody waits for 5.
        sequence = ++mRequested;
    }
    if (!startWirePaintWorker()) {
        std::lock_guard lock(mWireMutex);
        // Without a worker the request counts as done, so that waitForPaintJob returns; the image
        // cache stays as it was.
        mDone = sequence;
        mPendingChanged.notify_all();
        return;
    }
    auto job = std::make_unique<PaintWireJob>();
    job->viewMan = viewMan;
    job->wireView = this;
    job->imageCache = &mImageCache;
    // Paths longer than the job's array are cut off, and a negative count becomes 0.
    job->pointCount = std::clamp(count, 0, kWireJobPoints);
    if (points)
        std::copy(points, points + job->pointCount, job->points);
    // Copied by value because the worker paints later, when the colour object may have changed.
    // Without a colour the job paints no cable and stores an empty image.
    if (colour) {
        job->red = colour->red;
        job->green = colour->green;
        job->blue = colour->blue;
        job->hasColour = true;
    }
    // The settings are fixed at the time of the request; a later change shows only after a new
    // one.
    job->alpha = wireAlphaForTransparency(gWireTransparency);
    job->shading = getWireShading();
    job->rect = rect;
    job->thickness = wireThicknessForWeight(gWireWeight);
    job->sequence = sequence;
    queuePaintWireJob(*job);
}

bool KT_WireCacheOwner::isPaintJobPending()
{
    std::lock_guard lock(mWireMutex);
    return mDone < mRequested;
}

bool KT_WireCacheOwner::waitForPaintJob(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mWireMutex);
    // Returns at once when nothing is outstanding, and false when the time runs out first.
    // Requests made during the wait extend it, since mRequested is read anew at each wake-up.
    return mPendingChanged.wait_for(lock, timeout, [this] { return mDone >= mRequested; });
}
