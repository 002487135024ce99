#include "KT_View_MultiDataGraph.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DrawMath.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kDataKinds[] = { KT_parameter::kKindData };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kFloatKinds[] = { KT_parameter::kKindContinuous };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "RenderData", 1, kDataKinds },
    { 1, "RenderConfig", 1, kDataKinds },
    { 2, "DoUpdate", 1, kMeterKinds },
    { 3, "Blur", 1, kFloatKinds },
};
constexpr char kColourNames[][32] = { "Graph Colour 0", "Graph Colour 1", "Graph Colour 2", "Graph Colour 3",
    "Graph Colour 4", "Graph Colour 5", "Graph Colour 6", "Graph Colour 7", "Graph Colour 8", "Graph Colour 9",
    "Background", "Border", "Marks", "Grid", "Blur" };
constexpr char kGraphicNames[][32] = { "DataGraphBackground", "DataGraphAlphaMask" };
constexpr char kModeNames[][32] = { "eco", "fast", "glow", "fire", "wind", "" };
constexpr const char* kSection = "MultiDataGraph";
constexpr const char* kKey = "Graph Mode";
constexpr int kMenuCommand = 5;

// Header and record layout of the published block.
constexpr int64_t kHeaderSize = 68;
constexpr int64_t kCurveRecordSize = 36;
constexpr size_t kRangeBytes = 24;

int sGraphMode = KT_View_MultiDataGraph::kFast;

template <class T>
T readAt(const uint8_t* data, int64_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

KT_View_MultiDataGraph::Range rangeFrom(const uint8_t* bytes)
{
    float f[4];
    int32_t flags[2];
    std::memcpy(f, bytes, sizeof f);
    std::memcpy(flags, bytes + 16, sizeof flags);
    return { f[0], f[1], f[2], f[3], flags[0] != 0, flags[1] != 0 };
}

// Maps one coordinate; false when the axis cannot place anything (equal or non-finite linear ends).
struct Axis {
    bool log = false;
    double lo = 0, factor = 0;
    bool usable = false;
    Axis(float min, float max, bool logarithmic)
        : log(logarithmic)
    {
        if (logarithmic) {
            const double a = std::log10(min == 0 || max == 0 ? 1e-13 : double(min));
            const double b = std::log10(double(max));
            lo = a;
            factor = b == a ? 1e13 : 1 / (b - a);
            usable = std::isfinite(a) && std::isfinite(factor);
        } else {
            lo = min;
            usable = std::isfinite(min) && std::isfinite(max) && max != min;
            factor = usable ? 1 / (double(max) - double(min)) : 0;
        }
    }
    double unit(float v) const { return log ? (std::log10(double(v) + 1e-13) - lo) * factor : (v - lo) * factor; }
};

} // namespace

int KT_View_MultiDataGraph::getGraphMode() { return sGraphMode; }
void KT_View_MultiDataGraph::setGraphMode(int mode) { sGraphMode = std::clamp(mode, 0, kModeCount - 1); }

KT_View_MultiDataGraph::Block KT_View_MultiDataGraph::parseBlock(const void* data, int64_t size)
{
    Block block;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kHeaderSize)
        return block;
    block.valid = true;
    const uint32_t count = readAt<uint32_t>(bytes, 8);
    const int64_t table = readAt<int64_t>(bytes, 16);
    const int64_t stride = readAt<int64_t>(bytes, 24);
    block.hasRange = bytes[56] != 0;
    block.range = rangeFrom(bytes + 32);
    block.hasVersion = bytes[60] != 0;
    block.version = readAt<uint32_t>(bytes, 64);
    // Offsets and strides come from the engine: a record, or a point array, outside the block is skipped.
    if (table < 0 || table > size || stride <= 0 || stride > size)
        return block;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t at = table + int64_t(i) * stride;
        if (at > size - kCurveRecordSize)
            break;
        Curve c;
        const int64_t pointsOffset = readAt<int64_t>(bytes, at + 8);
        c.count = readAt<uint32_t>(bytes, at + 20);
        c.shown = bytes[at + 24] != 0;
        c.colour = readAt<uint32_t>(bytes, at + 28);
        c.style = readAt<uint32_t>(bytes, at + 32);
        if (pointsOffset < -at || pointsOffset > size - at)
            continue;
        const int64_t first = at + pointsOffset;
        if (int64_t(c.count) > (size - first) / 8)
            continue;
        c.points = bytes + first;
        block.curves.push_back(c);
    }
    return block;
}

void KT_View_MultiDataGraph::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_MultiDataGraph>,
        int(sizeof(KT_View_MultiDataGraph)), 128, 128, 0x1700, 5);
}

KT_View_MultiDataGraph::KT_View_MultiDataGraph(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_MultiDataGraph>;
    setDefaultName(kTypeName);
    initSlots(KT_EditorControlSetup::timerClient(kPorts, kColourNames, kGraphicNames));
    boundsChanged();
}

KT_View_MultiDataGraph::~KT_View_MultiDataGraph() = default;

int KT_View_MultiDataGraph::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    int count = KT_FontControl::getProperties(records, capacity);
    P own[2] = { P::make("Line Width Normal", P::kFloat, &mLineWidthNormal, 0.5f, 5, 1),
        P::make("Line Width Thick", P::kFloat, &mLineWidthThick, 0.5f, 5, 1) };
    for (P& record : own) {
        record.step = 0.1f;
        if (records && count < capacity)
            records[count] = record;
        ++count;
    }
    return count;
}

void KT_View_MultiDataGraph::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == kBlurPort && parameter && parameter->max != kBlurParameterMaximum) {
        debugPrint(KT_LogLevel::warning, "KT_View_MultiDataGraph::connectParameterPort %s Param 3 / %s is wrong type", getName(),
            parameter->shortName);
        return;
    }
    KT_FontControl::connectParameterPort(port, parameter);
}

const uint8_t* KT_View_MultiDataGraph::readPort(int port, int64_t& size)
{
    const KT_parameter* p = mPorts[port].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    size = p ? KT_Draw::truncClamp(p->max, 0, 1 << 30) : 0;
    return p && vi ? static_cast<const uint8_t*>(vi->getParameterValue(p->ParamID)) : nullptr;
}

KT_View_MultiDataGraph::Range KT_View_MultiDataGraph::currentRange(const Block& block)
{
    if (mPorts[kRenderConfig].parameter) {
        int64_t size = 0;
        const uint8_t* config = readPort(kRenderConfig, size);
        if (config && size >= int64_t(kRangeBytes))
            return rangeFrom(config);
    }
    return block.hasRange ? block.range : Range {};
}

int KT_View_MultiDataGraph::mapPoints(const Curve& curve, const Range& range, std::vector<vec2>& out)
{
    out.clear();
    const float w = mBounds.w, h = mBounds.h;
    const Axis x(range.xMin, range.xMax, range.xLog), y(range.yMin, range.yMax, range.yLog);
    if (!x.usable || !y.usable || !curve.points)
        return 0;
    const float top = std::trunc(h - 2);
    for (uint32_t i = 0; i < curve.count; ++i) {
        float p[2];
        std::memcpy(p, curve.points + size_t(i) * 8, sizeof p);
        out.push_back({ float(x.unit(p[0]) * (w - 4) + 2), float(top - y.unit(p[1]) * (h - 4)) });
    }
    return int(out.size());
}

bool KT_View_MultiDataGraph::drawCurves(KT_Context* target, const Block& block)
{
    if (!target || !mPorts[kRenderData].parameter || !mView)
        return false;
    if (!mCurves)
        mCurves.reset(mView->createContext({ 0, 0, mBounds.w, mBounds.h }));
    if (!mCurves)
        return false;
    if (!block.valid)
        return false;
    const bool replot = !block.hasVersion || !mVersionRendered || block.version != mLastVersion;
    if (replot) {
        if (block.hasVersion) {
            mLastVersion = block.version;
            mVersionRendered = true;
        }
        mCurves->clearBitmap();
        const Range range = currentRange(block);
        const float h = mBounds.h;
        for (const Curve& c : block.curves) {
            if (!c.shown || mapPoints(c, range, mPoints) < 1 || c.colour > 10 || !mColours[c.colour])
                continue;
            mCurves->setColour(mColours[c.colour]);
            const float width = mLineWidthNormal;
            switch (c.style) {
            case 0:
            case 1:
                mCurves->strokePath(mPoints.data(), int(mPoints.size()), c.style == 1, width);
                break;
            case 2:
                mCurves->fillPath(mPoints.data(), int(mPoints.size()), nullptr);
                mCurves->strokePath(mPoints.data(), int(mPoints.size()), false, width);
                break;
            case 3:
                for (const vec2& p : mPoints)
                    mCurves->drawLine({ p.x, h + 2 }, p, width);
                break;
            case 4:
                for (const vec2& p : mPoints)
                    mCurves->drawLine({ 0, p.y }, p, width);
                break;
            default:
                break;
            }
        }
    }
    const float s = mView->getGuiScale();
    const KT_Rect all { 0, 0, mBounds.w * s, mBounds.h * s };
    mCurves->drawContext(target, &all, 0);
    return true;
}

void KT_View_MultiDataGraph::tint(KT_Context& trail, int mode)
{
    float t[4] = { 0, 0, 0, 0 };
    if (KT_Colour* c = mColours[kBlur])
        t[0] = 2 * c->getRed(), t[1] = 2 * c->getGreen(), t[2] = 2 * c->getBlue(), t[3] = c->getAlpha();
    uint32_t* bitmap = trail.getBitmap();
    const int w = trail.getWidth(), h = trail.getHeight(), row = trail.getRowLength();
    if (!bitmap || w <= 0 || h <= 0)
        return;
    auto tinted = [&t](uint32_t pixel) {
        uint8_t b[4];
        std::memcpy(b, &pixel, 4);
        const float alpha = float(b[3]) * t[3];
        for (int c = 0; c < 3; ++c)
            b[c] = uint8_t(KT_Draw::truncClamp(std::min(float(b[c]) * t[c], alpha), 0, 255));
        b[3] = uint8_t(KT_Draw::truncClamp(alpha, 0, 255));
        uint32_t out;
        std::memcpy(&out, b, 4);
        return out;
    };
    if (mode != kWind) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap[size_t(y) * size_t(row) + size_t(x)] = tinted(bitmap[size_t(y) * size_t(row) + size_t(x)]);
        return;
    }
    // The picture drifts two pixels right and down; what comes in from outside is transparent.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = w - 1; x >= 0; --x) {
            uint32_t& pixel = bitmap[size_t(y) * size_t(row) + size_t(x)];
            pixel = x >= 2 && y >= 2 ? tinted(bitmap[size_t(y - 2) * size_t(row) + size_t(x - 2)]) : 0;
        }
    }
}

void KT_View_MultiDataGraph::render()
{
    if (!mPorts[kRenderData].parameter || !mView)
        return;
    int64_t size = 0;
    const uint8_t* data = readPort(kRenderData, size);
    const Block block = parseBlock(data, size);
    if (!mTrail) {
        mTrail.reset(mView->createContext({ 0, 0, mBounds.w, mBounds.h }));
        if (!mTrail)
            return;
        mTrail->clearBitmap();
    }
    ++mFrames;
    if (std::none_of(block.curves.begin(), block.curves.end(), [](const Curve& c) { return c.shown; })) {
        mTrail->clearBitmap();
        return;
    }
    mTrail->setClipRect({ 0, 0, mBounds.w, mBounds.h });
    if (const char* name = mView->getPreference(kSection, kKey, 1)) {
        for (int i = 0; i < kModeCount; ++i)
            if (std::strcmp(name, kModeNames[i]) == 0)
                sGraphMode = i;
    }
    if (sGraphMode <= kFast) {
        mTrail->clearBitmap();
    } else {
        tint(*mTrail, sGraphMode);
        if (sGraphMode == kGlow)
            mTrail->smearEdges(0.2f, 0.2f, 0.8f, 0.8f, 0.2f, 0.2f, 0.1f, 0.1f);
        else if (sGraphMode == kFire)
            mTrail->smearEdges(0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f);
        else
            mTrail->smearEdges(0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f);
    }
    mTrail->setOrigin(0, 0);
    drawCurves(mTrail.get(), block);
    if (KT_Graphic* mask = mGraphics[kDataGraphAlphaMask]) {
        if (!mMask || mMaskSource != mask || mask->getWidth() != float(mTrail->getWidth())
            || mask->getHeight() != float(mTrail->getHeight())) {
            mMask.reset(mView->createContext({ 0, 0, mBounds.w, mBounds.h }));
            mMaskSource = mask;
            if (mMask) {
                mMask->clearBitmap();
                mask->draw(mMask.get(), { 0, 0, mBounds.w, mBounds.h }, 1);
            }
        }
        if (mMask)
            mTrail->maskWithAlpha(mMask.get(), false, 1);
    }
}

void KT_View_MultiDataGraph::drawBackground(KT_Context* context)
{
    if (!mView || !context)
        return;
    if (!mBack)
        mBack.reset(mView->createContext({ 0, 0, mBounds.w, mBounds.h }));
    if (!mBack)
        return;
    const float s = std::max(1.0f, mView->getGuiScale());
    mBack->setClipRect({ 0, 0, mBounds.w * s, mBounds.h * s });
    mBack->clearBitmap();
    if (KT_Colour* c = mColours[kBackground]) {
        mBack->setColour(c);
        mBack->fillRect({ 0, 0, mBounds.w, mBounds.h });
    }
    if (KT_Graphic* g = mGraphics[kDataGraphBackground]) {
        const float blur = mPorts[kBlurPort].parameter ? getValue(kBlurPort) * 0.1f : 0;
        if (!mBackImage)
            mBackImage.reset(mView->createContext({ 0, 0, g->getWidth(), g->getHeight() }));
        if (mBackImage) {
            mBackImage->setClipRect({ 0, 0, mBounds.w * s, mBounds.h * s });
            mBackImage->clearBitmap();
            g->draw(mBackImage.get(), { 0, 0, g->getWidth(), g->getHeight() }, 1);
            if (blur > 0)
                mBackImage->gaussianBlur(blur);
            const KT_Rect all { 0, 0, mBounds.w, mBounds.h };
            mBackImage->drawContext(mBack.get(), &all, 1);
        }
    }
    mBack->drawContext(context, &mBounds, 0);
}

void KT_View_MultiDataGraph::draw(KT_Context* context)
{
    if (!context)
        return;
    const bool hadTrail = mTrail != nullptr;
    if (!hadTrail)
        render();
    KT_Context* borderTarget = hadTrail && mTrail ? mTrail.get() : context;
    const KT_Rect borderRect = hadTrail && mTrail ? KT_Rect { 0, 0, mBounds.w, mBounds.h } : mBounds;
    if (mColours[kBackground] || mGraphics[kDataGraphBackground]) {
        if (mTrail) {
            drawBackground(context);
        } else {
            if (KT_Colour* c = mColours[kBackground]) {
                context->setColour(c);
                context->fillRect(mBounds);
            }
            if (KT_Graphic* g = mGraphics[kDataGraphBackground])
                g->draw(context, mBounds, 1);
        }
    }
    if (KT_Colour* c = mColours[kBorder]) {
        borderTarget->setColour(c);
        borderTarget->strokeRect({ borderRect.x + 0.5f, borderRect.y + 0.5f, borderRect.w - 1, borderRect.h - 1 }, 1);
    }
    drawOverlay(context);
    if (mTrail)
        mTrail->drawContext(context, &mBounds, 0);
}

void KT_View_MultiDataGraph::timer()
{
    const int c = mRedrawCountdown--;
    if (c < 0)
        mRedrawCountdown = 1;
    if (!isVisible(true))
        return;
    if (mPorts[kDoUpdate].parameter) {
        if (getValue(kDoUpdate) != 0) {
            render();
            invalidate();
        } else if (c < 0) {
            invalidate();
        }
        return;
    }
    const int d = mRenderCountdown--;
    if (d <= 0) {
        mRenderCountdown = sGraphMode == kEco ? 2 : 1;
        render();
        invalidate();
    } else if (c < 0) {
        invalidate();
    }
}

int KT_View_MultiDataGraph::showModeMenu(vec2 point)
{
    const int count = mPorts[kRenderData].parameter ? kModeCount : 3;
    mView->beginMenu(this, point, 0);
    for (int i = 0; i < count; ++i)
        mView->addMenuItem(0, (50 + i) * 65536 + kMenuCommand, kModeNames[i], nullptr,
            KT_ViewMan::kFlagCheckable | (i == sGraphMode ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return mView->popUpMenu(sGraphMode, 0);
}

bool KT_View_MultiDataGraph::mouseDown(vec2 point, int modifiers)
{
    if (!(modifiers & 2) || !mView) {
        invalidate();
        return false;
    }
    return showModeMenu(point) != 0;
}

bool KT_View_MultiDataGraph::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == 0 && (item->id & 0xffff) == kMenuCommand) {
        const int v = item->id >> 16;
        if (v >= 50 && v < 50 + kModeCount) {
            sGraphMode = v - 50;
            if (mView)
                mView->setPreference(kSection, kKey, kModeNames[sGraphMode], 1, 1, true);
        }
        return true;
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_MultiDataGraph::boundsChanged()
{
    // The buffers follow the size; a trail that existed gets a new frame at once.
    mCurves.reset();
    mBack.reset();
    mBackImage.reset();
    mMask.reset();
    mMaskSource = nullptr;
    mVersionRendered = false;
    if (mTrail) {
        mTrail.reset();
        render();
    }
    invalidate();
}

void KT_View_MultiDataGraph::getPreferences(std::vector<KT_PreferenceDeclaration>& declarations)
{
    // One descriptor for every graph of the process, for as long as the process runs.
    static const KT_PreferenceDeclaration shared = [this] {
        KT_PreferenceDeclaration d;
        std::strncpy(d.section, kSection, sizeof d.section - 1);
        std::strncpy(d.name, kKey, sizeof d.name - 1);
        std::strncpy(d.defaultValue, "glow", sizeof d.defaultValue - 1);
        d.id = 1;
        d.options = kModeNames;
        d.numOptions = mPorts[kRenderData].parameter ? kModeCount : 3;
        return d;
    }();
    declarations.push_back(shared);
}

void KT_View_MultiDataGraph::notifyPreferenceChanged(const char* section, const char* name)
{
    debugPrint("notifyPreferenceChanged %s, %s", section ? section : "", name ? name : "");
}

bool KT_View_MultiDataGraph::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_FontControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}
