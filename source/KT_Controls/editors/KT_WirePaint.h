#pragma once
// Patch cables: their sagging geometry, the strand and fill painters, the per-pixel tube
// shader and the cable cache. The cache renders a "natural" cable once per change on a
// worker thread ("Corvane WireCac") into runs of visible pixels, which the wire input
// jack then copies instead of shading the tube on every repaint.
//
// Threads: weight, transparency and the strand colours belong to the main thread. The
// worker only takes jobs (copies of everything it needs, shading settings included),
// renders into its own context and rebuilds one owner's runs under that owner's mutex.
// The queue mutex and an owner's mutex are never held together.

#include "KT_Context.h"
#include "KT_Rect.h"
#include "KT_Vec.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class KT_Colour;
class KT_ViewMan;

// ---- Process-wide settings ----------------------------------------------------------

/** Cable weights ("thick" … "natural"); other values draw as "thick". */
enum WireWeight { kWireThick = 0, kWireSlim = 1, kWireLine = 2, kWireHair = 3, kWireNatural = 4 };
/** Cable transparencies ("solid" … "ghosted"); other values draw as "solid". */
enum WireTransparency { kWireSolid = 0, kWireSeeThru = 1, kWireXRay = 2, kWireGhosted = 3 };

int getWireWeight();          // [main]
void setWireWeight(int w);    // [main]
int getWireTransparency();    // [main]
void setWireTransparency(int t); // [main]
/** The fill painter's thickness T of a weight (9, 7, 3, 1, 3; else 9). [any] */
float wireThicknessForWeight(int weight);
/** The painters' alpha A of a transparency (1, 0.5, 0.35, 0.2; else 1). [any] */
float wireAlphaForTransparency(int transparency);

/** The four tube shading settings, each 0 to 1. */
struct WireShading {
    float ambientLightOffset = 0.05f;
    float roundness = 0.35f;
    float lightNShadow = 0.35f;
    float highLight = 0.18f;
};
/** A consistent copy of the process-wide shading settings. [any] */
WireShading getWireShading();
/** Replaces them for every cable (each field stored atomically). [any] */
void setWireShading(const WireShading& shading);

/** The shared strand colours: 0 "Wire1" (dark edge), 1 "Wire2" (cable); made on first use. [main] */
KT_Colour* wireStrandColour(int index);

// ---- Geometry -------------------------------------------------------------------------

constexpr int kMaxWirePoints = 64;      // the geometry never yields more
constexpr int kWireJobPoints = 256;     // room of a jack and of a job
constexpr int kWireOutlinePoints = 2000;

/** The 16 to 64 raw curve points from the upper end to the lower, before simplification;
    out needs room for kMaxWirePoints. Returns their number. [any] */
int sampleWireCurve(vec2* out, const vec2& start, const vec2& end);
/** The cable between two ends: the sampled curve thinned by optimizePath. [any] */
void calculateWirePath(vec2* out, const vec2& start, const vec2& end, int& count);
/** First and last point index to draw for the clip grown by 20; false when no segment is near. [any] */
bool findVisibleWireRange(const KT_Rect& clip, const vec2* points, int count, int& first, int& last);

// ---- Painters -------------------------------------------------------------------------

/** Paints the cable in the current weight and transparency. colour may be null: the strands keep
    the last cable colour, "natural" draws nothing. [main] */
void paintWire(const KT_Rect& clip, KT_Context* context, const vec2* points, int count, KT_Colour* colour);
/** Fills the cable's outline: three flat layers, or the tube shader. Alpha from the transparency. [main] */
void paintWireUsingFillPath(KT_Context* context, const vec2* points, int count, const KT_Colour* colour,
    bool useShader, float thickness);
/** The same with the colour's red, green, blue, the alpha and the shading given. [any thread, own context] */
void paintWireUsingFillPath(KT_Context* context, const vec2* points, int count, float red, float green,
    float blue, float alpha, bool useShader, float thickness, const WireShading& shading);

/** The per-pixel tube shader: lights the cable as a round tube from a fixed light point. */
class WireShader : public KT_FillPattern {
public:
    WireShader(const vec2* points, int count, float radius, const WireShading& shading)
        : mPoints(points), mCount(count), mRadius(radius), mShading(shading) {}
    /** Fill positions come in device pixels less the origin: this maps them back to the points' units
        for a context of that scale and origin. */
    void setDeviceMapping(float scale, vec2 origin)
    {
        mScale = scale > 0 ? scale : 1;
        mOrigin = origin;
    }
    /** Shades red, green and blue of colour for the pixel centre at position; alpha stays. [any] */
    void colourAt(const vec2* position, KT_Colour* colour) override;
    /** The same on plain components. [any] */
    void shade(const vec2& p, float& red, float& green, float& blue) const;

private:
    const vec2* mPoints;
    int mCount;
    float mRadius;
    WireShading mShading;
    float mScale = 1;
    vec2 mOrigin {};
};

// ---- Pixel runs -----------------------------------------------------------------------

/** Consecutive visible pixels of one bitmap row. */
class KT_ViewPixelRun {
public:
    KT_ViewPixelRun(int startColumn, int row, const uint32_t* pixels, uint16_t length);
    virtual ~KT_ViewPixelRun() = default;
    int startColumn;
    int row;
    std::vector<uint32_t> pixels;
    uint16_t length;
};

/** The visible pixels of a rendering as runs, rows top to bottom. Guarded by its owner's mutex. */
class KT_ViewCompressedImageData {
public:
    KT_ViewCompressedImageData() = default;
    KT_ViewCompressedImageData(const KT_ViewCompressedImageData&) = delete;
    KT_ViewCompressedImageData& operator=(const KT_ViewCompressedImageData&) = delete;
    virtual ~KT_ViewCompressedImageData();

    /** Appends runs for every pixel whose word has a non-zero top byte (alpha); sets ready. Runs
        longer than 65535 pixels are split. [any] */
    void build(KT_Context* context);
    /** Deletes all runs; clears ready and drawn. [any] */
    void clear();
    /** Writes every run pixel (no blending) into the target's bitmap at the offset; sets drawn. [any] */
    void drawInto(KT_Context* context, int columnOffset, int rowOffset);
    bool isReady() const { return mReady; }
    bool wasDrawn() const { return mDrawn; }
    const std::vector<KT_ViewPixelRun*>& runs() const { return mRuns; }

private:
    std::vector<KT_ViewPixelRun*> mRuns;
    bool mReady = false;
    bool mDrawn = false;
};

// ---- Cable cache and its worker -------------------------------------------------------

/** What owns a cable cache: the wire input jack. Its destructor stops the worker (a running
    job is finished first) and drops its queued jobs before the cache goes away; the worker is
    started again when other owners still have jobs queued. */
class KT_WireCacheOwner {
public:
    KT_WireCacheOwner() = default;
    KT_WireCacheOwner(const KT_WireCacheOwner&) = delete;
    KT_WireCacheOwner& operator=(const KT_WireCacheOwner&) = delete;
    virtual ~KT_WireCacheOwner();

    /** Queues a rendering of the cable (points copied, at most kWireJobPoints) into this owner's
        cache; starts the worker when none runs. viewMan makes the off-screen context (null: a plain
        software context at scale 1). colour may be null (nothing is rendered). [main] */
    void requestPaintWireJob(KT_ViewMan* viewMan, const vec2* points, int count, const KT_Colour* colour,
        const KT_Rect& rect);
    /** Whether a job of this owner waits or runs. [any] */
    bool isPaintJobPending();
    /** Waits until no job of this owner is pending; false when timeout passed first. [any] */
    bool waitForPaintJob(std::chrono::milliseconds timeout);

    std::mutex& wireMutex() { return mWireMutex; }
    /** The runs; read and draw them only under wireMutex. */
    KT_ViewCompressedImageData& imageCache() { return mImageCache; }

private:
    friend void processPaintWireJob(struct PaintWireJob& job);

    std::mutex mWireMutex;
    std::condition_variable mPendingChanged;
    KT_ViewCompressedImageData mImageCache;
    // Pending while the newest request is not yet done; a replaced job's number is lower.
    uint64_t mRequested = 0;
    uint64_t mDone = 0;
};

/** One request to render a cable into its owner's cache: everything the worker reads is a copy. */
struct PaintWireJob {
    KT_ViewMan* viewMan = nullptr;
    KT_WireCacheOwner* wireView = nullptr;
    KT_ViewCompressedImageData* imageCache = nullptr;
    int pointCount = 0;
    float red = 0, green = 0, blue = 0;
    bool hasColour = false;
    float alpha = 1;
    WireShading shading;
    vec2 points[kWireJobPoints];
    KT_Rect rect;
    float thickness = 0;
    uint64_t sequence = 0; // the owner's request number
};

/** Queued jobs. [any] */
int getSizeOfPaintWireJobQueue();
/** Queues a job, replacing the queued job of the same wire view (the new one goes to the back). [any] */
void queuePaintWireJob(const PaintWireJob& job);
/** Removes and returns the first job; an all-zero job (logged) on an empty queue. [any] */
PaintWireJob takePaintWireJob();
/** Renders the job into its cache and clears its owner's pending flag. [worker; tests] */
void processPaintWireJob(PaintWireJob& job);
/** Removes every queued job of the wire view. [any] */
void removePaintWireJobs(const KT_WireCacheOwner* wireView);
/** Stops the worker and waits for it (a running job is finished first); queued jobs stay. [main] */
void killWirePaintWorker();
/** Starts the worker when none runs; false (logged) when it cannot start. [main] */
bool startWirePaintWorker();
/** The worker's thread name as the system reports it; empty when none runs. [any] */
std::string getWirePaintWorkerName();
/** Living WireCacheUpdater objects (diagnostics). [any] */
int getWireCacheUpdaterCount();
