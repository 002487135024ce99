/*
 * Turns an SVG document into records of paints and outlines, then paints them fitted into a target
 * rectangle. Text and file input both end in adoptDocument, which rebuilds the records, sizes and
 * morph layers and marks the colours dirty; the next draw then prepares the colours before
 * painting. A file named at construction is read on first need or on the preload message, so code
 * that uses records or sizes calls ensureLoaded first. mLoadLock guards the reading and is not
 * recursive: ensureLoaded has to run before a method takes that lock itself.
 */
#include "KT_View_SVG.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_SplineArray.h"
#include "KT_Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kParameterNames[] = { "borderX", "borderY", "shiftX", "shiftY", "flexRatio" };
constexpr float kParameterStep = 0.01f;

// The last path element of a path, whole.
const char* fileNameOf(const char* path)
{
    // Only '/' separates elements: "a/b/leaf.svg" gives "leaf.svg", and a path without a slash
    // comes back unchanged. The result points into the argument and lives no longer than it does.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Reads the whole file into bytes, or returns false with a reason for the log. The size is checked
// against the parser's limit before memory is taken for it. An empty file counts as read, since
// zero bytes were wanted and zero came, so the parser decides about it.
bool readFile(const char* path, std::vector<char>& bytes, std::string& reason)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (!ok)
        reason = "cannot take its size";
    else if (size_t(size) > KT_Svg::kMaxInputBytes) {
        reason = "larger than the SVG reader takes";
        ok = false;
    } else {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (!ok)
            reason = "read incompletely";
    }
    // Reached on success and on every failure after the open, so the handle is closed on each of
    // those ways out.
    std::fclose(f);
    return ok;
}

// Placement of the document in a target rectangle.
struct Placement {
    float sx, sy;   // scales before flexRatio: stroke widths follow their smaller one
    float ux, uy;   // scales in use
    float ox, oy;
    vec2 apply(const vec2& p) const { return { p.x * ux + ox, p.y * uy + oy }; }
};

} // namespace

// A path is only stored here; clearing mLoaded is what makes the first ensureLoaded read it. With
// a null path mLoaded keeps its initial true, so no read is tried and the graphic stays empty.
KT_View_SVG::KT_View_SVG(KT_IViewServices* viewMan, int pathIndex, const char* path)
    : KT_Shape(viewMan, pathIndex)
{
    if (path) {
        setName(fileNameOf(path));
        mPendingPath = path;
        mLoaded.store(false, std::memory_order_release);
    }
    initParameters();
}

// mLoaded is still true from its initialiser, so the ensureLoaded inside loadFromText returns at
// once and the text is parsed straight away.
KT_View_SVG::KT_View_SVG(const std::string& text)
    : KT_Shape(nullptr, 0)
{
    setName("tmp");
    loadFromText(text);
    initParameters();
}

KT_View_SVG::~KT_View_SVG() = default;

void KT_View_SVG::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // The preload message ends here and does not reach the shape's handling, whether or not
    // takePreloadPlace grants a read.
    if (message == kMessagePreload) {
        if (takePreloadPlace(data, isLoaded()))
            ensureLoaded();
        return;
    }
    KT_Shape::receiveMessage(sender, message, value, data);
}

// The first check avoids the lock once the file is read. The second is needed because another
// thread may have finished the read while this one waited for the lock.
void KT_View_SVG::ensureLoaded()
{
    if (isLoaded())
        return;
    std::lock_guard<std::mutex> lock(mLoadLock);
    if (mLoaded.load(std::memory_order_relaxed))
        return;
    readFileLocked(mPendingPath.c_str());
    // Set after a failed read as well, so a bad file is logged once and not tried again at each
    // access. The release store comes after the records are written, so a thread that sees true
    // through isLoaded also sees them.
    mLoaded.store(true, std::memory_order_release);
}

float KT_View_SVG::getWidth()
{
    ensureLoaded();
    return mWidth;
}

float KT_View_SVG::getHeight()
{
    ensureLoaded();
    return mHeight;
}

// Reading the file on first need is not a visible change of the graphic.
const std::vector<KT_View_SVG::ShapeRecord>& KT_View_SVG::getRecords() const
{
    const_cast<KT_View_SVG*>(this)->ensureLoaded();
    return mRecords;
}

float KT_View_SVG::getDocumentWidth() const
{
    const_cast<KT_View_SVG*>(this)->ensureLoaded();
    return mDocumentWidth;
}

float KT_View_SVG::getDocumentHeight() const
{
    const_cast<KT_View_SVG*>(this)->ensureLoaded();
    return mDocumentHeight;
}

// Names and values are parallel lists, matched by index. draw reads the values by position, so the
// order of kParameterNames must stay borderX, borderY, shiftX, shiftY, flexRatio.
void KT_View_SVG::initParameters()
{
    mParameterNames.assign(std::begin(kParameterNames), std::end(kParameterNames));
    mParameterValues.assign(mParameterNames.size(), 0.0f);
}

bool KT_View_SVG::loadFromFile(const char* path)
{
    // The file given at construction is read first, as a later first need would otherwise replace
    // the records loaded here. It also has to precede the lock, which ensureLoaded takes itself.
    ensureLoaded();
    std::lock_guard<std::mutex> lock(mLoadLock);
    return readFileLocked(path);
}

bool KT_View_SVG::readFileLocked(const char* path)
{
    std::vector<char> bytes;
    std::string reason;
    if (!path || !readFile(path, bytes, reason)) {
        debugPrint(KT_LogLevel::error, "ERROR: SVG file %s not loaded: %s", path ? path : "(none)", reason.c_str());
        return false;
    }
    const KT_Svg::ParseResult result = KT_Svg::parse(bytes.data(), bytes.size(), "px", 96.0f);
    if (!result.document) {
        debugPrint(KT_LogLevel::error, "ERROR: SVG file %s not loaded: %s", path, result.error.c_str());
        return false;
    }
    // Nothing in the graphic is touched before this point, so a failed read or parse leaves the
    // earlier records in place.
    adoptDocument(*result.document);
    return true;
}

bool KT_View_SVG::loadFromText(const std::string& text)
{
    ensureLoaded();
    std::lock_guard<std::mutex> lock(mLoadLock);
    const KT_Svg::ParseResult result = KT_Svg::parse(text.data(), text.size(), "px", 96.0f);
    if (!result.document) {
        debugPrint(KT_LogLevel::error, "ERROR: SVG text for %s not read: %s", getName(), result.error.c_str());
        return false;
    }
    adoptDocument(*result.document);
    return true;
}

// The order matters: buildShapes sets the document size that setWidth and setHeight use, and
// findMorphLayers needs the path lists complete, after shapes have been merged. Callers hold
// mLoadLock.
void KT_View_SVG::adoptDocument(const KT_Svg::Document& document)
{
    mRecords.clear();
    buildShapes(document);
    setWidth(mDocumentWidth);
    setHeight(mDocumentHeight);
    findMorphLayers();
    mDirty = true;
}

void KT_View_SVG::clearShapes()
{
    // Reading a pending file before clearing keeps a later access from filling the records again.
    // The document size is left as it was.
    ensureLoaded();
    std::lock_guard<std::mutex> lock(mLoadLock);
    mRecords.clear();
}

// Returns whether the paint draws at all; without one the colour becomes fully transparent. A
// gradient's first stop goes into the colour itself and the later stops become child elements, so
// three stops give one colour with two children. A gradient without stops counts as no paint.
bool KT_View_SVG::paintToColour(const KT_Svg::Paint& paint, KT_Colour& colour)
{
    // The low byte is alpha and is forced to full: 0x11223380 becomes 0x112233ff.
    auto setOpaque = [](KT_Colour& c, uint32_t rgba) { c.setRGBA((rgba & 0xffffff00u) | 0xffu); };
    switch (paint.type) {
    case KT_Svg::PaintType::Colour:
        setOpaque(colour, paint.rgba);
        return true;
    case KT_Svg::PaintType::LinearGradient:
    case KT_Svg::PaintType::RadialGradient:
        if (paint.stops.empty())
            break;
        setOpaque(colour, paint.stops[0].rgba);
        colour.setLocation(paint.stops[0].offset);
        for (size_t i = 1; i < paint.stops.size(); ++i) {
            auto* element = new KT_Colour();
            setOpaque(*element, paint.stops[i].rgba);
            element->setLocation(paint.stops[i].offset);
            element->isElement = true;
            colour.add(element);
        }
        return true;
    case KT_Svg::PaintType::None:
        break;
    }
    colour.setRGBAf(0, 0, 0, 0);
    return false;
}

void KT_View_SVG::buildShapes(const KT_Svg::Document& document)
{
    mDocumentWidth = document.width;
    mDocumentHeight = document.height;
    for (const KT_Svg::Shape& shape : document.shapes) {
        ShapeRecord record;
        // Names are cut to 63 characters to fit the record. A shape without an id is numbered by
        // the records so far, so the first one in an empty list is "SVG Shape 0".
        if (!shape.id.empty())
            std::snprintf(record.name, sizeof record.name, "%s", shape.id.c_str());
        else
            std::snprintf(record.name, sizeof record.name, "SVG Shape %d", int(mRecords.size()));
        record.fill = std::make_unique<KT_Colour>();
        record.stroke = std::make_unique<KT_Colour>();
        // Kept by pointer when selected, so that the context paints their gradients.
        record.fill->temporary = false;
        record.stroke->temporary = false;
        record.hasFill = paintToColour(shape.fill, *record.fill);
        record.hasStroke = paintToColour(shape.stroke, *record.stroke);
        // These copies keep the document's own colours. applyColourAdjustments starts from them
        // each time, so repeated adjustments do not pile up.
        record.savedFill = std::make_unique<KT_Colour>(*record.fill, nullptr);
        record.savedStroke = std::make_unique<KT_Colour>(*record.stroke, nullptr);
        record.strokeWidth = shape.strokeWidth;
        record.opacity = shape.opacity;
        record.evenOdd = shape.fillRule == KT_Svg::FillRule::EvenOdd;
        record.visible = shape.visible;

        // Consecutive shapes of one name and style draw as one record: a group's paths become its key frames.
        ShapeRecord* previous = mRecords.empty() ? nullptr : &mRecords.back();
        // Only the directly preceding record is compared, so equal shapes with another one between
        // them stay apart. The name test uses the shortened names.
        const bool merge = previous && std::strcmp(previous->name, record.name) == 0
            && previous->strokeWidth == record.strokeWidth && previous->opacity == record.opacity
            && previous->hasFill == record.hasFill && previous->hasStroke == record.hasStroke
            && previous->evenOdd == record.evenOdd && previous->visible == record.visible
            && KT_Colour::isSameRGBA(*previous->fill, *record.fill)
            && KT_Colour::isSameRGBA(*previous->stroke, *record.stroke);
        // When merging, the new record is dropped and only its paths are added to the previous
        // one. Otherwise emplace_back may move the list, so previous must not be used after this
        // line.
        ShapeRecord& target = merge ? *previous : mRecords.emplace_back(std::move(record));
        for (const KT_Svg::Path& path : shape.paths) {
            PathRecord p;
            p.closed = path.closed;
            p.points.reserve(path.points.size());
            for (const KT_Svg::Point& q : path.points)
                p.points.push_back({ q.x, q.y });
            target.paths.push_back(std::move(p));
        }
    }
}

// Sets morphPointCount to the smallest point count among the record's paths, because draw indexes
// two key frames with the same j. Paths of 13, 10 and 13 points give 10, and the last 3 points of
// the longer ones are not drawn.
void KT_View_SVG::findMorphLayers()
{
    for (ShapeRecord& record : mRecords) {
        if (!std::strstr(record.name, "morph") || record.paths.empty())
            continue;
        record.isMorph = true;
        record.morphPointCount = int(record.paths[0].points.size());
        for (const PathRecord& path : record.paths) {
            const int count = int(path.points.size());
            if (count == record.morphPointCount)
                continue;
            debugPrint(KT_LogLevel::warning, "WARNING: %s has morph layer with paths of different size - some poinst will be discarted",
                record.name);
            record.morphPointCount = std::min(record.morphPointCount, count);
        }
    }
}

void KT_View_SVG::applyColourAdjustments()
{
    ensureLoaded();
    // Leaves when there is nothing to apply and nothing to undo. mColoursAdjusted remembers an
    // earlier change, so one more pass restores the document colours after the adjustments return
    // to neutral.
    if (!mColoursAdjusted && !hasAdjustments())
        return;
    float a[kAdjustmentCount];
    for (int i = 0; i < kAdjustmentCount; ++i)
        a[i] = getAdjustment(i);
    for (ShapeRecord& record : mRecords) {
        const std::pair<KT_Colour*, std::unique_ptr<KT_Colour>*> colours[] = { { record.fill.get(), &record.savedFill },
            { record.stroke.get(), &record.savedStroke } };
        for (const auto& [colour, saved] : colours) {
            if (!colour)
                continue;
            // Starts again from the saved colour; a colour without a saved copy is taken as the
            // original and saved now. Opacity is multiplied in last, over the restored and
            // adjusted alpha.
            if (*saved)
                colour->copyFrom(**saved, true);
            else
                *saved = std::make_unique<KT_Colour>(*colour, nullptr);
            colour->applyAdjustments(a[0], a[1], a[2], a[3], a[4], a[5]);
            colour->multiplyAlpha(mLastOpacity);
        }
    }
    mColoursAdjusted = hasAdjustments();
}

bool KT_View_SVG::unload(bool followSiblings)
{
    {
        // adoptDocument also writes mDirty, possibly on a loading thread, hence the lock. It is
        // released before the change is announced, because a receiver that calls ensureLoaded on
        // an unread file would otherwise block on it.
        std::lock_guard<std::mutex> lock(mLoadLock);
        mDirty = true;
    }
    sendGraphicChanged();
    return KT_Graphic::unload(followSiblings);
}

void KT_View_SVG::draw(KT_Context* context, const KT_Rect& r, KT_Colour*, KT_Colour*, float value, float,
    float opacity)
{
    if (!context)
        return;
    ensureLoaded();
    if (mDirty || opacity != mLastOpacity) {
        // Forces applyColourAdjustments past its early return, since a changed opacity needs new
        // colours even when no adjustment is set.
        mColoursAdjusted = true;
        mLastOpacity = opacity;
        applyColourAdjustments();
        mDirty = false;
    }

    const float bx = mParameterValues.size() > 0 ? mParameterValues[0] : 0;
    const float by = mParameterValues.size() > 1 ? mParameterValues[1] : 0;
    const float shx = mParameterValues.size() > 2 ? mParameterValues[2] : 0;
    const float shy = mParameterValues.size() > 3 ? mParameterValues[3] : 0;
    const float flex = mParameterValues.size() > 4 ? mParameterValues[4] : 0;
    const float W = mDocumentWidth, H = mDocumentHeight;
    Placement at;
    // With no borders or shifts, a 100 x 50 document in a 200 x 200 rectangle gives sx 2 and sy 4.
    at.sx = r.w / ((1 + bx) * W);
    at.sy = r.h / ((1 + by) * H);
    at.ox = r.x - bx * at.sx + shx * at.sx;
    at.oy = r.y - by * at.sy + shy * at.sy;
    at.ux = at.sx;
    at.uy = at.sy;
    // flexRatio acts as a switch: at 0 both axes take the smaller scale and the proportions stay,
    // while at other values each axis keeps its own scale and the document is stretched.
    if (flex == 0)
        at.ux = at.uy = std::min(at.sx, at.sy);
    // Space left over on an axis is split evenly to centre the document. In the 200 x 200 example
    // both scales are 2, so ex is 0, ey is 200 - 100 = 100, and the document moves down by 50.
    const float ex = r.w + 2 * bx * at.sx - W * at.ux;
    if (ex > 0)
        at.ox += ex / 2;
    const float ey = r.h + 2 * by * at.sy - H * at.uy;
    if (ey > 0)
        at.oy += ey / 2;
    // Line widths use one scale for both directions, so a stretched document keeps strokes of even
    // thickness.
    const float lineScale = std::min(at.sx, at.sy);

    context->setColourRGBA8(0xffffffffu);
    // The key-frame blend needs a position inside the frames.
    const float morph = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    const int colourCount = getNumColours();
    KT_SegmentArray segments;
    int c = 0;
    for (size_t k = 0; k < mRecords.size(); ++k) {
        if (mVisibleShape >= 0 && size_t(mVisibleShape) != k)
            continue;
        const ShapeRecord& record = mRecords[k];
        if (!record.visible) {
            c += 2; // hidden by the document: its slots stay its own
            continue;
        }
        segments.clear();
        bool allClosed = true;
        const int pathCount = int(record.paths.size());
        // Blends two neighbouring key frames. Three paths at value 0.75 give t = 1.5, so i0 = 1,
        // i1 = 2 and f = 0.5, halfway between the second and third. At value 1, i0 is already the
        // last path and i1 stays on it. A morph record with a single path is drawn as an ordinary
        // one.
        if (record.isMorph && pathCount >= 2) {
            const float t = float(pathCount - 1) * morph;
            const int i0 = std::min(int(std::floor(t)), pathCount - 1);
            const float f = t - float(i0);
            const int i1 = morph < 1 ? std::min(i0 + 1, pathCount - 1) : i0;
            const PathRecord& A = record.paths[size_t(i0)];
            const PathRecord& B = record.paths[size_t(i1)];
            allClosed = A.closed && B.closed;
            const int n = record.morphPointCount;
            std::vector<vec2> q(size_t(std::max(n, 0)));
            for (int j = 0; j < n; ++j)
                q[size_t(j)] = at.apply(A.points[size_t(j)] + (B.points[size_t(j)] - A.points[size_t(j)]) * f);
            // Each cubic takes three new points and starts at the previous end: 10 points make 3
            // segments. Points that do not complete a further group of three are left out.
            for (int j = 3; j < n; j += 3)
                segments.push_back({ q[size_t(j - 3)], q[size_t(j - 2)], q[size_t(j - 1)], q[size_t(j)] });
            if (allClosed && n > 0 && q[size_t(n - 1)] != q[0])
                segments.push_back(makeStraightSegment(q[size_t(n - 1)], q[0]));
            segments.push_back(makeMarkerSegment());
        } else {
            for (const PathRecord& path : record.paths) {
                const size_t n = path.points.size();
                // An empty path has no first point to read. It is skipped whole, adding no marker
                // and leaving allClosed alone.
                if (n == 0)
                    continue;
                vec2 previous = at.apply(path.points[0]);
                const vec2 first = previous;
                for (size_t j = 3; j < n; j += 3) {
                    const vec2 end = at.apply(path.points[j]);
                    segments.push_back({ previous, at.apply(path.points[j - 2]), at.apply(path.points[j - 1]), end });
                    previous = end;
                }
                // A closed path whose last point already meets its first needs no extra line.
                if (path.closed && previous != first)
                    segments.push_back(makeStraightSegment(previous, first));
                // One open path makes the stroke of the whole record open, since all its paths go
                // to a single stroke call.
                if (!path.closed)
                    allClosed = false;
                segments.push_back(makeMarkerSegment());
            }
        }

        // The fill is painted before the stroke so that the outline lies on top. A colour set in a
        // slot wins over the document's paint and draws even where the document has none. It is
        // given the opacity here, while the record's own colours already carry it in their alpha.
        if (c + 1 < colourCount && mColours[c + 1]) {
            context->setColourAt(mColours[c + 1], 0, opacity);
            context->fillCurrentPath(segments);
        } else if (record.hasFill) {
            context->setColour(record.fill.get());
            context->fillCurrentPath(segments);
        }
        if (c < colourCount && mColours[c]) {
            context->setColourAt(mColours[c], 0, opacity);
            context->strokeCurrentPath(segments, allClosed, record.strokeWidth * lineScale);
        } else if (record.hasStroke) {
            context->setColour(record.stroke.get());
            context->strokeCurrentPath(segments, allClosed, record.strokeWidth * lineScale);
        }
        c += 2;
    }
}

void KT_View_SVG::writeSetup(std::FILE* file)
{
    if (!file)
        return;
    KT_Shape::writeSetup(file);
    // Written under the same names that setProperty looks up, so the values can be read back.
    for (size_t i = 0; i < mParameterNames.size(); ++i)
        std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='%s' id='0' value='%s'", getName(),
            mParameterNames[i].c_str(), KT_STD::DecimalText(mParameterValues[i], 2).c_str());
}

void KT_View_SVG::setProperty(const char* name, int id, const char* value)
{
    ensureLoaded(); // the document's size first, so that a width or height line stays
    KT_Shape::setProperty(name, id, value);
    if (!name || !value)
        return;
    for (size_t i = 0; i < mParameterNames.size(); ++i)
        if (mParameterNames[i] == name) {
            const float v = KT_STD::leadingDecimal(value);
            // NaN and infinity become 0, which keeps them out of the placement arithmetic in draw.
            // Finite values are stored without the 0 to 1 limit that adjustParameter applies.
            mParameterValues[i] = std::isfinite(v) ? v : 0.0f;
            return;
        }
}

int KT_View_SVG::getNumColours()
{
    ensureLoaded();
    // Two slots per record, up to kMaxColours. Records beyond that limit are still drawn, but with
    // their document colours.
    return int(std::min<size_t>(2 * mRecords.size(), kMaxColours));
}

bool KT_View_SVG::isColourUsed(int i)
{
    ensureLoaded();
    if (i < 0 || size_t(i / 2) >= mRecords.size())
        return false;
    const ShapeRecord& record = mRecords[size_t(i / 2)];
    // Even slots are strokes and odd ones fills, so slot 5 asks for the fill of record 2.
    return i % 2 ? record.hasFill : record.hasStroke;
}

void KT_View_SVG::getColourName(int i, char* buffer, int size)
{
    ensureLoaded();
    // On a bad index the buffer is left untouched, so the caller has to give it a content
    // beforehand. For a record named "leaf" with a fill in slot 5, the text is "leaf fill*".
    if (!buffer || size <= 0 || i < 0 || size_t(i / 2) >= mRecords.size())
        return;
    std::snprintf(buffer, size_t(size), isColourUsed(i) ? "%.22s %s*" : "%.22s %s", mRecords[size_t(i / 2)].name,
        i % 2 ? "fill" : "stroke");
}

const char* KT_View_SVG::getParameterName(int i)
{
    return i >= 0 && size_t(i) < mParameterNames.size() ? mParameterNames[size_t(i)].c_str() : "none";
}

float KT_View_SVG::getParameterValue(int i) const
{
    return i >= 0 && size_t(i) < mParameterValues.size() ? mParameterValues[size_t(i)] : 0.0f;
}

void KT_View_SVG::adjustParameter(int i, float delta)
{
    if (i >= 0 && size_t(i) < mParameterValues.size()) {
        float& v = mParameterValues[size_t(i)];
        // A delta of 5 moves the value by 0.05. The limits also pull in a value that setProperty
        // stored outside 0 to 1.
        v = std::clamp(v + delta * kParameterStep, 0.0f, 1.0f);
        showParameterHint(mParameterNames[size_t(i)].c_str(), &v);
    } else {
        showParameterHint(nullptr, nullptr);
    }
}
