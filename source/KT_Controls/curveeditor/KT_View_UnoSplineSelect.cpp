/*
 * Drives a strip on which up to kMaxSlots curves sit at positions 0 to 100 along a line, with
 * small previews below. Incoming parameter blocks fill the slot table and the preview paths; the
 * timer requests curves over one shared port and slides the previews to their targets. Pointer,
 * key and menu actions change the slot table, and sendPositions writes it back as one block.
 * Drawing computes the geometry that hit testing and the timer read, so those work with the last
 * layout drawn. The positions parameter has to be connected before its block arrives, because
 * connecting sizes the table.
 */
#include "KT_View_UnoSplineSelect.h"

#include "KT_BuiltinControls.h"
#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
#include "KT_PathSimplify.h"
#include "KT_UnorderedSpline.h"
#include "KT_UnorderedSpline_Morphing.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"
#include "UNO_CurvePaste.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace UnoSpline;

namespace {

constexpr int32_t kDescriptorKinds[] = { 4 };
constexpr int32_t kPositionKinds[] = { 0xA04 };
constexpr int32_t kCurveKinds[] = { 0x204 };
constexpr int32_t kMorphKinds[] = { 1 };
// The constructor announces the number of ports as a literal 4, and the colour and graphic tables
// below as 10 and 7, so a new row needs its count raised there too.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Module Descriptor", 1, kDescriptorKinds },
    { 1, "Curve Position", 1, kPositionKinds },
    { 2, "RenderCurve", 1, kCurveKinds },
    { 3, "CurveMorph", 1, kMorphKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Legend", "SelectLine", "SelectDot", "SelectHighlight",
                                      "Connector", "PreviewBack", "PreviewLine", "PreviewHighlight" };
constexpr char kGraphicNames[][32] = { "Background", "Indicator", "IndicatorHighlight", "CurveBack", "CurveHighlight",
                                       "CurveBackSml", "CurveHighlightSml" };
// The values index kColourNames: kLegend = 2 is the third name and the rest count up from there.
// Reordering the names without this enum would swap colours.
enum Colour { kLegend = 2, kSelectLine, kSelectDot, kSelectHighlight, kConnector, kPreviewBack, kPreviewLine,
              kPreviewHighlight };
// Likewise indices into kGraphicNames, given one by one because the names between them have no
// enumerator.
enum Graphic { kGraphicBackground = 0, kCurveBack = 3, kCurveHighlight = 4 };

constexpr uint32_t kGrey = 0x888888FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kEditFrame = 0x00FF0044;
constexpr int kMessagePresetChanged = 71;
// A backstop for pushAsideChain, which keeps no record of the slots it has visited.
constexpr int kMaxPushDepth = 4 * KT_View_UnoSplineSelect::kMaxSlots;

KT_Rect centredBox(float centreX, float top, float width, float height)
{
    return { centreX - width / 2, top, width, height };
}

} // namespace

KT_View_UnoSplineSelect::KT_View_UnoSplineSelect(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_View_UnoSplineSelect::create;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 4;
    d.portDescriptors = kPorts;
    d.numColours = 10;
    d.colourNames = kColourNames;
    d.numGraphics = 7;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    setTimerClient(true);
    // Two active curves at the ends are the starting state; takePositions and deleteCurve keep the
    // count from falling below two.
    mSlots[0] = { 0, CurvePosition::kActive };
    mSlots[1] = { 100, CurvePosition::kActive };
    // The block must hold at least the whole slot table, since sendPositions copies the slots into
    // its front.
    mBlock.resize(sizeof mSlots);
}

KT_View_UnoSplineSelect::~KT_View_UnoSplineSelect() = default;

// bounds points to four floats in the order x, y, width, height.
KT_GuiObject* KT_View_UnoSplineSelect::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_UnoSplineSelect(static_cast<KT_ViewMan*>(viewMan), &rect);
}

void KT_View_UnoSplineSelect::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_UnoSplineSelect)), kDefaultWidth, kDefaultHeight,
                             0x1700, 3);
}

// With null records this returns the number of properties, so a caller can size its buffer;
// otherwise it copies up to capacity records and returns how many were written. The records carry
// the addresses of this object's fields, so they must not be used once it is gone.
int KT_View_UnoSplineSelect::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    auto f = [](const char* name, float* v, float lo, float hi, float def, float step = 1) {
        P p = P::make(name, P::kFloat, v, lo, hi, def);
        p.step = step;
        return p;
    };
    const P own[] = {
        f("Legend Height", &legendHeight, 0, 32, 10),
        f("Legend FontSize", &legendFontSize, 6, 14, 8),
        P::make("Legend Divisions", P::kInt, &legendDivisions, 1, 10, 10),
        f("SelectLine Y", &selectLineY, 0, 50, 20),
        f("SelectLine Margin X", &selectLineMarginX, 10, 100, 50),
        f("SelectLine Radius", &selectLineRadius, 1, 8, 2, 0.02f),
        f("SelectLine Width", &selectLineWidth, 1, 8, 2, 0.1f),
        P::make("SelectLine Style", P::kInt, &selectLineStyle, 0, 3, 0),
        f("Curve Point Radius", &curvePointRadius, 1, 8, 4, 0.1f),
        f("Connectors Height", &connectorsHeight, 0, 50, 20),
        f("Connectors Line Width", &connectorsLineWidth, 0, 4, 2, 0.1f),
        f("Previews Height", &previewsHeight, 0, 100, 50),
        f("Max Previews Width", &maxPreviewsWidth, 50, 200, 100),
        f("Min Previews Width", &minPreviewsWidth, 10, 200, 100),
        f("Front Preview Scale", &frontPreviewScale, 100, 200, 110),
        f("Preview Margin X", &previewMarginX, 0, 10, 8),
        f("Preview Margin Y", &previewMarginY, 0, 10, 8),
    };
    int count = 0;
    for (const P& record : own) {
        if (records && count < capacity)
            records[count] = record;
        ++count;
    }
    return records ? std::min(count, capacity) : count;
}

void KT_View_UnoSplineSelect::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // A new preset can change any curve, so the slots are marked for rereading and the countdown
    // is cleared to let the next timer tick start at once.
    if (message == kMessagePresetChanged) {
        std::fill(mDirty, mDirty + kMaxSlots, 1);
        mRenderCountdown = 0;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// Binding the positions parameter sizes the slot table and clears the kept block. The render port
// does not take this route: requestSlot calls the base method directly.
void KT_View_UnoSplineSelect::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == kPortPositions && parameter) {
        // The block's size is the parameter's maximum; the tables hold 32 slots, the block is kept whole.
        const double bytes = std::isfinite(parameter->max) ? std::clamp(double(parameter->max), 0.0, 1.0e6) : 0.0;
        const size_t size = size_t(bytes);
        // Only whole entries count: a block of ten and a half entries gives ten slots. A maximum
        // that is not finite gives none.
        mNumSlots = int(std::min<size_t>(size / sizeof(CurvePosition), kMaxSlots));
        // Kept apart from mBlock.size(), which may be larger: takePositions may copy only as many
        // bytes as the parameter really has.
        mBlockBytes = size;
        mBlock.assign(std::max(size, sizeof mSlots), 0);
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

// --- intake ---

void KT_View_UnoSplineSelect::setParameterValue(int port, const void* value)
{
    if (!value)
        return;
    if (port == kPortDescriptor) {
        // The tag is copied out before the rest is believed, as the value arrives untyped. A wrong
        // tag leaves the previous descriptor in place.
        uint32_t tag = 0;
        std::memcpy(&tag, value, sizeof tag);
        if (tag != CurveModuleDescriptor::kTag) {
            debugPrint("KT_View_UnoSplineSelect::setParameterValue Port %d is not an ModuleDescriptor", 0);
            return;
        }
        std::memcpy(&mDescriptor, value, sizeof mDescriptor);
        char name[32];
        const char* reason = nullptr;
        if (!curveParameterName(mDescriptor, 1, name, &reason))
            debugPrint("KT_View_UnoSplineSelect: the module descriptor names no curve parameter: %s", reason);
        return;
    }
    if (port == kPortPositions) {
        takePositions(value);
        return;
    }
    if (port == kPortRenderCurve) {
        // The curve block does not say which slot it belongs to; requestSlot noted that in
        // mRenderIndex before it bound the port.
        if (mRenderIndex < 0 || mRenderIndex >= kMaxSlots)
            return;
        // Cleared before the block is checked, so a slot whose block is refused no longer counts
        // as pending.
        mDirty[mRenderIndex] = 0;
        uint32_t tag = 0;
        std::memcpy(&tag, value, sizeof tag);
        if (tag != Array::kTag) {
            debugPrint("KT_UnorderedSplineEditor::setParameterValue Port %d is not an Unordered Spline", 2);
            return;
        }
        if (!Array::acceptsBlock(value, Array::kByteSize))
            return;
        Array curve;
        std::memcpy(static_cast<void*>(&curve), value, sizeof curve);
        std::vector<vec2> path = buildPreviewPath(curve);
        // While the list is still filling, the timer asks for index mPreviews.size(), so appending
        // puts the path at its own slot's index.
        if (size_t(mRenderIndex) < mPreviews.size())
            mPreviews[size_t(mRenderIndex)] = std::move(path);
        else
            mPreviews.push_back(std::move(path));
        invalidate();
    }
}

// Takes over a positions block, then repairs what the rest of the control relies on: at least two
// active slots, and mSelected in step with the selected flags.
void KT_View_UnoSplineSelect::takePositions(const void* block)
{
    // The engine's block is the bound parameter's size; it is kept whole, so that what lies beyond the
    // tables goes back unchanged. Without a parameter only the slots are read.
    if (block != mBlock.data() && getParamInfo(kPortPositions) && mBlockBytes <= mBlock.size())
        std::memcpy(mBlock.data(), block, mBlockBytes);
    // The copy into mBlock is skipped when the block is mBlock itself, because memcpy must not be
    // given overlapping memory.
    std::memcpy(static_cast<void*>(mSlots), block, size_t(mNumSlots) * sizeof(CurvePosition));
    // Slots 0 and 1 are switched on together, whichever slot was active: with slot 5 alone active,
    // the result is 0, 1 and 5.
    if (countActive() < 2) {
        mSlots[0].flags |= CurvePosition::kActive;
        mSlots[1].flags |= CurvePosition::kActive;
    }
    // If several slots carry the selected flag, the one with the highest index becomes the
    // candidate; with none it stays -1, which means no selection.
    int numSelected = 0, candidate = -1;
    for (int i = 0; i < mNumSlots; ++i) {
        if (mSlots[i].flags & CurvePosition::kSelected)
            ++numSelected, candidate = i;
    }
    if (numSelected > 1)
        debugPrint("KT_View_UnoSplineSelect::setParameterValue numSelected > 1");
    if (candidate != mSelected) {
        mSelected = candidate;
        for (int i = 0; i < mNumSlots; ++i) {
            if (i != candidate)
                mSlots[i].flags &= ~CurvePosition::kSelected;
        }
        debugPrint("selectedCurve %d", mSelected);
    }
    // Old previews stay on screen until their curves have been read again; the cleared countdown
    // starts that on the next tick.
    std::fill(mDirty, mDirty + mNumSlots, 1);
    mRenderCountdown = 0;
    invalidate();
}

// Flattens the curve into a line path whose x is scaled by the curve's extent, so long curves fit
// the same box: points at 0, 1, 3 and 4 land at 0, 0.25, 0.75 and 1. An empty curve gives an empty
// path.
std::vector<vec2> KT_View_UnoSplineSelect::buildPreviewPath(const Array& c)
{
    std::vector<vec2> out;
    const int count = std::clamp(c.numPoints, 0, Array::kCapacity);
    if (count < 1)
        return out;
    const Point* p = c.Points;
    out.push_back(p[0].position());
    float maxX = p[0].x;
    for (int i = 1; i < count; ++i)
        maxX = std::max(maxX, p[i].x);
    const float span = maxX - p[0].x;
    // A curve without x extent has its points at the left edge rather than dividing by nothing.
    const float scale = span > 0 ? 1 / span : 0;
    for (int a = 0; a + 1 < count; ++a) {
        const Point& A = p[a];
        const Point& B = p[a + 1];
        const vec2 end { B.x * scale, B.y };
        const float dx = B.x - A.x, dy = B.y - A.y;
        // A vertical or flat segment is a straight line, because its handles are scaled by dx and
        // dy. Leaving here also keeps the divisions below away from zero.
        if (dx == 0 || dy == 0) {
            out.push_back(end);
            continue;
        }
        const vec2 P0 = A.position(), P3 = B.position();
        // Both handles are fractions of the segment's box measured from A, the incoming one of B
        // too. From (0, 1) to (1, 0) with handles of 0.5, 0.5, both control points fall on (0.5,
        // 0.5).
        const vec2 C1 { A.x + A.OV.x * dx, A.y + A.OV.y * dy };
        const vec2 C2 { A.x + B.IV.x * dx, A.y + B.IV.y * dy };
        // When each control point has gone the same fraction in x and in y, it lies on the chord
        // and the cubic is a straight line: one point is enough.
        if ((C1.x - P0.x) / dx == (C1.y - P0.y) / dy && (C2.x - P0.x) / dx == (C2.y - P0.y) / dy) {
            out.push_back(end);
            continue;
        }
        // Wider segments get more steps, counted in the curve's own x: a width of 0.25 gives 8, a
        // width of 1 gives the limit of 16. A width that is not a number passes through the clamp,
        // hence the test before the cast.
        const double steps = std::clamp(32.0 * double(dx), 6.0, 16.0);
        const int n = std::isfinite(steps) ? int(steps) : 6;
        float t = 0;
        // Stops one short of n; the end point is added exactly afterwards, so the rounding summed
        // up in t leaves no gap between segments.
        for (int k = 1; k < n; ++k) {
            t += 1.0f / float(n);
            const float u = 1 - t;
            const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
            out.push_back({ (b0 * P0.x + b1 * C1.x + b2 * C2.x + b3 * P3.x) * scale,
                            b0 * P0.y + b1 * C1.y + b2 * C2.y + b3 * P3.y });
        }
        out.push_back(end);
    }
    simplifyPath(out, 0, 0.002f);
    return out;
}

// Stores a preview without a request through the port. Lower slots that had none get empty paths,
// which the timer takes as present; those are then read only through their dirty marks or by being
// selected.
void KT_View_UnoSplineSelect::setPreview(int slotIndex, const Array& curve)
{
    if (slotIndex < 0 || slotIndex >= kMaxSlots)
        return;
    if (mPreviews.size() <= size_t(slotIndex))
        mPreviews.resize(size_t(slotIndex) + 1);
    mPreviews[size_t(slotIndex)] = buildPreviewPath(curve);
    mDirty[slotIndex] = 0;
    invalidate();
}

// --- read schedule and animation ---

KT_parameter* KT_View_UnoSplineSelect::findCurveParameter(int slotIndex) const
{
    // Parameter names come from the module descriptor and count from 1, so slot 0 looks for curve
    // 1. Null means no view interface, a negative slot, a descriptor that yields no names, or a
    // failed lookup.
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    char module[9], name[32];
    if (!vi || slotIndex < 0 || !curveModuleName(mDescriptor, module) || !curveParameterName(mDescriptor, slotIndex + 1, name))
        return nullptr;
    return vi->findParameter(module, name);
}

// One port serves all slots by being bound again for each read. mRenderIndex has to be set before
// the binding, because setParameterValue files the incoming curve under it.
bool KT_View_UnoSplineSelect::requestSlot(int slotIndex)
{
    KT_parameter* p = findCurveParameter(slotIndex);
    if (!p)
        return false;
    mRenderIndex = slotIndex;
    KT_ViewControl::connectParameterPort(kPortRenderCurve, p);
    return true;
}

void KT_View_UnoSplineSelect::timer()
{
    bool moved = false;
    auto approach = [&moved](float& current, float target) {
        // Each tick covers half the remaining distance and snaps below 0.5: from 0 to 100 it goes
        // 50, 75, 87.5 and so on. Without the snap the value would creep on and keep the control
        // redrawing.
        const float diff = target - current;
        if (diff == 0)
            return;
        moved = true;
        current = std::fabs(diff) < 0.5f ? target : current + diff * 0.5f;
    };
    for (int i = 0; i < mNumSlots; ++i) {
        if (!isActive(i))
            continue;
        approach(mRect[i].x, mTargetX[i]);
        approach(mRect[i].w, mTargetWidth[i]);
    }
    if (moved)
        invalidate();

    // Tested before it is lowered, so a countdown of 5 lets five ticks pass and acts on the sixth,
    // while 0 acts at once.
    if (mRenderCountdown-- > 0)
        return;
    mRenderCountdown = 5;
    // The first filling asks for one slot per round, in index order, because setParameterValue
    // appends to the list. Dirty slots wait until it is complete.
    if (mPreviews.size() < size_t(mNumSlots)) {
        requestSlot(int(mPreviews.size()));
        return;
    }
    // Only reads that happen count: a slot without a parameter stays dirty and must not keep the selected
    // curve's preview from following the editor.
    bool any = false;
    for (int k = 0; k < mNumSlots; ++k) {
        if (mDirty[k] && requestSlot(k))
            any = true;
    }
    // After a round of rereads the pause is longer. With nothing pending, the selected slot is
    // read each round, which is how its preview follows edits made elsewhere.
    if (any)
        mRenderCountdown = 10;
    else if (mSelected >= 0)
        requestSlot(mSelected);
}

// --- shared steps ---

int KT_View_UnoSplineSelect::countActive() const
{
    int n = 0;
    for (int i = 0; i < mNumSlots; ++i)
        n += isActive(i);
    return n;
}

std::vector<int> KT_View_UnoSplineSelect::getSortedActiveSlots() const
{
    // Returns slot indices ordered by position, not positions. The sort is stable, so curves on
    // one position stay in slot order and do not swap places between draws.
    std::vector<int> s;
    for (int i = 0; i < mNumSlots; ++i) {
        if (isActive(i))
            s.push_back(i);
    }
    std::stable_sort(s.begin(), s.end(), [this](int a, int b) { return mSlots[a].position < mSlots[b].position; });
    return s;
}

void KT_View_UnoSplineSelect::selectSlot(int i)
{
    // Keeps mSelected and the flags in the slots together; -1 clears both. Nothing is sent here,
    // so callers that want the selection stored call sendPositions afterwards.
    mSelected = i;
    for (int k = 0; k < mNumSlots; ++k) {
        if (k == i)
            mSlots[k].flags |= CurvePosition::kSelected;
        else
            mSlots[k].flags &= ~CurvePosition::kSelected;
    }
}

// Writes the slot table over the front of the kept block and sends the block whole; bytes beyond
// the slots go back as they were received.
void KT_View_UnoSplineSelect::sendPositions()
{
    if (mBlock.size() < sizeof mSlots)
        mBlock.resize(sizeof mSlots, 0);
    std::memcpy(mBlock.data(), static_cast<const void*>(mSlots), size_t(mNumSlots) * sizeof(CurvePosition));
    ParameterValueSet(kPortPositions, mBlock.data());
}

void KT_View_UnoSplineSelect::showValue(const char* name, float value)
{
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (!record)
        return;
    record->setName(name);
    record->setValue(KT_STD::DecimalText(value, 6).c_str());
    mView->commitDisplayRecord(0, 1);
}

void KT_View_UnoSplineSelect::openEditGesture(int port)
{
    // The flag lives in the view, so repeated key presses within one gesture share a single undo
    // entry. Callers open the gesture before they change anything.
    if (!mView || mView->moveGestureOpen)
        return;
    addParameterUndo(port);
    mView->moveGestureOpen = true;
}

// Converts a pointer x into a whole position along the line as last drawn. Points beyond the ends
// are clamped and fractions cut: 37.6 percent of the way gives 37. A line without length gives 0.
int KT_View_UnoSplineSelect::positionAt(vec2 point) const
{
    const float length = mLineEnd.x - mLineStart.x;
    if (!(length != 0) || !std::isfinite(point.x))
        return 0;
    const float t = std::clamp((point.x - mLineStart.x) / length, 0.0f, 1.0f);
    return int(t * 100);
}

// --- pointer and keys ---

int KT_View_UnoSplineSelect::findCurveAt(int mode, vec2 point) const
{
    // Mode 1 measures to the centre of each preview, any other mode to the connector from the dot
    // to that centre. The nearest curve wins if it is closer than the threshold, so overlapping
    // previews go to the nearer centre.
    float threshold = 2 * curvePointRadius, best = 1000;
    int found = -1;
    for (int i = 0; i < mNumSlots; ++i) {
        if (!isActive(i))
            continue;
        const KT_Rect& r = mRect[i];
        const vec2 c { r.x + r.w / 2, r.y + r.h / 2 };
        const float d = mode == 1 ? std::hypot(point.x - c.x, point.y - c.y) : distanceToSegment(point, mDot[i], c);
        if (d < best)
            found = i, best = d;
        // Inside a preview's box the threshold grows just past its distance, so the whole box can
        // be hit: with radius 4 the limit is 8, but a point 30 from the centre and still in the
        // box raises it to 31.
        if (point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h)
            threshold = d + 1;
    }
    return threshold > best ? found : -1;
}

bool KT_View_UnoSplineSelect::mouseDown(vec2 point, int modifiers)
{
    // mouseDrag rebuilds the positions from this snapshot on each move.
    for (int i = 0; i < mNumSlots; ++i)
        mSnapshot[i] = mSlots[i].position;
    // Previews are tried before dots and connectors, and the result decides what a drag means:
    // from a preview it runs the selection along the previews, from a dot it moves the curve.
    int hit = findCurveAt(1, point);
    if (hit < 0) {
        hit = findCurveAt(0, point);
        mPressedOnPreview = mFrontEnlarged = false;
    } else {
        mPressedOnPreview = mFrontEnlarged = true;
    }
    // The menu opens before the selection is touched, so a menu click on another curve leaves the
    // selected one alone. hit may be -1 here.
    if (modifiers & 2)
        return performContextMenu(point, modifiers, hit) != 0;
    if (hit >= 0) {
        selectSlot(hit);
        sendPositions();
        debugPrint("selectedCurve %d", mSelected);
        mFront = hit;
        showValue("Curve", mSlots[hit].position);
    }
    mPressPoint = point;
    return true;
}

void KT_View_UnoSplineSelect::mouseDrag(vec2 point, int)
{
    if (mPressedOnPreview) {
        const int hit = findCurveAt(1, point);
        if (hit >= 0) {
            mFrontEnlarged = true;
            selectSlot(hit);
            debugPrint("selectedCurve %d", mSelected);
        }
        // Off the previews this is -1, so none is in front, while the selection stays on the last
        // one passed.
        mFront = hit;
        if (hit >= 0)
            showValue("Curve", mSlots[hit].position);
        invalidate();
        return;
    }
    mFrontEnlarged = false;
    if (mSelected < 0)
        return;
    // Each move starts again from the positions at the press, so curves pushed aside fall back
    // into place when the pointer returns.
    for (int i = 0; i < mNumSlots; ++i)
        mSlots[i].position = mSnapshot[i];
    // Back at the press x, the restored positions stand. Going on would cut the curve's position
    // to a whole number although it was not moved.
    if (point.x == mPressPoint.x) {
        invalidate();
        return;
    }
    const float p = float(positionAt(point));
    mSlots[mSelected].position = p;
    // Neighbours are pushed against the drag, towards where the curve came from: dragged left from
    // 60 to 40, a curve at 40.5 goes to 41. Nothing is sent until mouseUp.
    const int dir = mPressPoint.x > point.x ? 1 : -1;
    for (int i = 0; i < mNumSlots; ++i) {
        if (i != mSelected && isActive(i) && std::fabs(mSlots[i].position - p) < 1)
            pushAside(i, p + float(dir), dir);
    }
    showValue("Curve", mSlots[mSelected].position);
    invalidate();
}

void KT_View_UnoSplineSelect::pushAside(int slotIndex, float v, int dir)
{
    pushAsideChain(slotIndex, v, dir, 0);
}

// Puts one curve on v, then sends each active curve closer than 1 unit one step further in the
// same direction. Unlike nudgeChain it sets positions outright, so the spacing inside a cluster is
// not kept.
void KT_View_UnoSplineSelect::pushAsideChain(int i, float v, int dir, int depth)
{
    if (i < 0 || i >= mNumSlots || depth > kMaxPushDepth)
        return;
    mSlots[i].position = std::clamp(v, 0.0f, 100.0f);
    // A target past either end is clamped and ends the chain there; curves may then share position
    // 0 or 100.
    if (!(v >= 0 && v <= 100))
        return;
    const float here = mSlots[i].position;
    for (int k = 0; k < mNumSlots; ++k) {
        if (k != i && isActive(k) && std::fabs(mSlots[k].position - here) < 1)
            pushAsideChain(k, here + float(dir), dir, depth + 1);
    }
}

void KT_View_UnoSplineSelect::mouseUp(vec2, int)
{
    // Hover and drag state fall back to the selected curve, and the positions changed during the
    // drag are sent for the first time.
    mFront = mSelected;
    mFrontEnlarged = false;
    sendPositions();
    invalidate();
}

void KT_View_UnoSplineSelect::doubleClick(vec2 point, int)
{
    for (int i = 0; i < mNumSlots; ++i)
        mSnapshot[i] = mSlots[i].position;
    // A double click on a preview sends the curve's position to the morph parameter; dots and
    // connectors do not count.
    const int hit = findCurveAt(1, point);
    if (hit < 0)
        return;
    float value = mSlots[hit].position;
    debugPrint("Now set CurveMorph Parameter to %f", double(value));
    ParameterValueSet(kPortMorph, &value);
    showValue("CurveMorph", value);
}

void KT_View_UnoSplineSelect::mouseMoved(vec2 point)
{
    // Hovering brings a preview to the front and enlarges it without selecting it; moving off
    // falls back to the selected curve through mouseExit.
    const int hit = findCurveAt(1, point);
    if (hit >= 0) {
        mFront = hit;
        mFrontEnlarged = true;
        invalidate();
        showValue("Curve", mSlots[hit].position);
        return;
    }
    mouseExit();
}

void KT_View_UnoSplineSelect::mouseExit()
{
    // Redraws only on a change, as this runs for each pointer move that misses the previews.
    if (mFront != mSelected || mFrontEnlarged) {
        mFront = mSelected;
        mFrontEnlarged = false;
        invalidate();
    }
}

bool KT_View_UnoSplineSelect::handleKeyEvent(int key, int modifiers)
{
    // Step for the nudge keys below: 1 unit, or 0.01 while modifier bit 1 is held.
    const float step = (modifiers & 1) ? 0.01f : 1.0f;
    if (mSelected >= 0) {
        switch (key) {
        case 8:
            // With two curves left the key is still consumed, but nothing is deleted. deleteCurve
            // clears the selection when it removes the selected curve, so the first remaining one
            // by position is picked.
            if (countActive() >= 3) {
                openEditGesture(kPortPositions);
                deleteCurve(mSelected);
                if (mSelected < 0) {
                    const std::vector<int> s = getSortedActiveSlots();
                    if (!s.empty()) {
                        selectSlot(s.front());
                        debugPrint("selectedCurve %d", mSelected);
                    }
                }
            }
            return true;
        case 13: {
            openEditGesture(kPortMorph);
            float value = mSlots[mSelected].position;
            ParameterValueSet(kPortMorph, &value);
            showValue("CurveMorph", value);
            return true;
        }
        case 28:
        case 29: {
            if (!(modifiers & 4))
                return KT_ViewControl::handleKeyEvent(key, modifiers);
            const std::vector<int> s = getSortedActiveSlots();
            // Moves through the curves by position, not by slot index. At either end, or if the
            // selected slot is not active, the key goes to the base class.
            const auto at = std::find(s.begin(), s.end(), mSelected);
            if (at == s.end() || (key == 28 && at == s.begin()) || (key == 29 && at + 1 == s.end()))
                return KT_ViewControl::handleKeyEvent(key, modifiers);
            selectSlot(key == 28 ? *(at - 1) : *(at + 1));
            sendPositions();
            debugPrint("selectedCurve %d", mSelected);
            showValue("Curve", mSlots[mSelected].position);
            return true;
        }
        case 43:
        case 45:
            openEditGesture(kPortPositions);
            nudgeCurve(mSelected, key == 43 ? step : -step);
            invalidate();
            return true;
        default: break;
        }
    }
    // Other keys belong to the curve editor that shares the module descriptor and the parent.
    KT_parameter* p = getParamInfo(kPortDescriptor);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi)
        return false;
    // Hands the key to the first other control bound to the same descriptor under the same parent.
    // Leaving this control out keeps the call from coming straight back here.
    for (const auto& [control, descriptor] : vi->getConnectedControls(p->ParamID, false)) {
        if (control && control != this && control->parentControl() == parentControl())
            return control->handleKeyEvent(key, modifiers);
    }
    return false;
}

void KT_View_UnoSplineSelect::nudgeCurve(int slotIndex, float step)
{
    // Each curve moves once per nudge: neighbours within 1 unit are carried along, never back again.
    std::vector<bool> moved(size_t(kMaxSlots), false);
    nudgeChain(slotIndex, step, moved);
}

void KT_View_UnoSplineSelect::nudgeChain(int i, float step, std::vector<bool>& moved)
{
    if (i < 0 || i >= mNumSlots || moved[size_t(i)])
        return;
    moved[size_t(i)] = true;
    const float v = mSlots[i].position + step;
    mSlots[i].position = std::clamp(v, 0.0f, 100.0f);
    // Judged by the value before clamping: a curve that runs against 0 or 100 carries no
    // neighbours along.
    if (v >= 0 && v <= 100) {
        const float here = mSlots[i].position;
        for (int k = 0; k < mNumSlots; ++k) {
            if (k != i && !moved[size_t(k)] && isActive(k) && std::fabs(mSlots[k].position - here) < 1)
                nudgeChain(k, step, moved);
        }
    }
    // Runs after the neighbours' own calls, so the value left on display is that of the curve the
    // user nudged. The block is sent once for each curve moved.
    sendPositions();
    showValue("Curve", mSlots[i].position);
}

// --- menu and curve actions ---

int KT_View_UnoSplineSelect::performContextMenu(vec2 point, int flags, int hit)
{
    if (!mView)
        return 0;
    KT_Menu::Menu menu(mView);
    const int active = countActive();
    // On an existing dot no new curve is offered, since it would land on the curve already there.
    const bool nearDot = hit >= 0 && std::hypot(point.x - mDot[hit].x, point.y - mDot[hit].y) <= curvePointRadius;
    if (!nearDot && point.y - mLineY < 2 * curvePointRadius && active < mNumSlots - 1) {
        // The position is taken now and captured by value, so the new curve lands where the menu
        // was opened, not where the pointer is when an entry is chosen.
        const float t = float(positionAt(point));
        menu.addAction("Add Empty Curve", [this, t] { storeNewCurve(kEmpty, t); });
        menu.addAction("Add Morphed Curve", [this, t] { storeNewCurve(kMorphed, t); });
        menu.addAction("Duplicate Selected", [this, t] { storeNewCurve(kDuplicate, t); });
        menu.addAction("Paste From Clipboard", [this, t] { storeNewCurve(kPasted, t); });
        menu.addSeparator();
    }
    if (hit >= 0 && active >= 3)
        menu.addAction("Delete Curve", [this, hit] { deleteCurve(hit); });
    menu.addAction("Distribute Evenly", [this] { distributeEvenly(); });
    menu.addAction("Reverse Order", [this] { reverseOrder(); });
    return mView->showMenuAt(point, flags, std::move(menu));
}

// The plain curve falls from 1 to 0 over x 0 to 1; the extended one has four points up to x = 4,
// both loop points at 3 and the envelope flag. Either way the first and last points carry their
// flags and morphLogic is 4, peaks and valleys.
Array KT_View_UnoSplineSelect::defaultCurve(bool extended)
{
    Array c;
    struct Row {
        float x, y;
        vec2 iv, ov;
    };
    static constexpr Row kPlain[] = { { 0, 1, { 0.1f, 0.7f }, { 0.5f, 0.5f } }, { 1, 0, { 0.5f, 0.5f }, { 0.5f, 0.5f } } };
    static constexpr Row kExtended[] = {
        { 0, 0, { 0.5f, 0.5f }, { 0.15f, 0.47f } },
        { 1, 1, { 0.53f, 0.85f }, { 0.02f, 0.79f } },
        { 3, 0.5f, { 0.21f, 0.98f }, { 0.1f, 0.57f } },
        { 4, 0, { 0.43f, 0.9f }, { 0.33f, 0.33f } },
    };
    const Row* rows = extended ? kExtended : kPlain;
    const int n = extended ? 4 : 2;
    for (int i = 0; i < n; ++i) {
        Point& p = c.Points[i];
        p.x = rows[i].x;
        p.y = rows[i].y;
        p.IV = rows[i].iv;
        p.OV = rows[i].ov;
        p.setIndexUnsorted(i);
    }
    c.numPoints = n;
    c.Points[0].flags |= PointFlag_First;
    c.Points[n - 1].flags |= PointFlag_Last;
    c.morphLogic = 4;
    if (extended) {
        c.loopStart = c.loopEnd = 3;
        c.curveFlags |= CurveFlag_Envelope;
    }
    return c;
}

// Returns a default constructed Array when the slot has no parameter or its block is refused. As
// with the positions, the parameter's maximum is taken as the block's size in bytes.
Array KT_View_UnoSplineSelect::fetchCurve(int slotIndex) const
{
    Array out;
    KT_parameter* p = findCurveParameter(slotIndex);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi)
        return out;
    const void* value = vi->getParameterValue(p->ParamID);
    const double bytes = std::isfinite(p->max) ? std::clamp(double(p->max), 0.0, 1.0e9) : 0.0;
    if (value && Array::acceptsBlock(value, size_t(bytes)))
        std::memcpy(static_cast<void*>(&out), value, sizeof out);
    return out;
}

// Builds a curve by the chosen mode, writes it to the first free slot and selects that slot at
// position t. The curve starts as the default shape, which stands for kEmpty, for a duplicate
// without a selection and after a failed morph.
void KT_View_UnoSplineSelect::storeNewCurve(int mode, float t)
{
    const bool extended = mDescriptor.curveKind == 1;
    Array curve = defaultCurve(extended);
    if (mode == kPasted) {
        auto session = mView ? mView->createPasteSession() : std::make_shared<KT::Paste::Session>();
        pasteIntoCurve(KT::Paste::getClipboard(session), curve, nullptr);
    } else if (mode == kDuplicate) {
        if (mSelected >= 0)
            curve = fetchCurve(mSelected);
    } else if (mode == kMorphed) {
        // Finds the nearest active curve on each side of t. Curves exactly on t belong to neither
        // side, and among equals the higher slot index wins.
        int L = -1, R = -1;
        for (int i = 0; i < mNumSlots; ++i) {
            if (!isActive(i))
                continue;
            const float p = mSlots[i].position;
            if (p < t && (L < 0 || p >= mSlots[L].position))
                L = i;
            if (p > t && (R < 0 || p <= mSlots[R].position))
                R = i;
        }
        // No curve lies before t, so there is nothing to morph from: the nearest one after it is
        // copied. The next branch mirrors this.
        if (L < 0) {
            debugPrint("right of all other curves");
            curve = fetchCurve(R);
        } else if (R < 0) {
            debugPrint("left of all other curves");
            curve = fetchCurve(L);
        } else {
            debugPrint("between %d and %d", L, R);
            const Array A = fetchCurve(L), B = fetchCurve(R);
            auto data = std::make_unique<UNO_MorphLogic::morphData>();
            // The logic below gets a plain pointer to this data. Declaring it first makes it
            // outlive the logic, as locals are destroyed in reverse order.
            data->setCurves(A, B);
            std::unique_ptr<UNO_MorphLogic> logic;
            switch (A.morphLogic) {
            case 0: logic = std::make_unique<Crossfade_Morph>(); break;
            case 1: logic = std::make_unique<PointByPoint_Morph>(); break;
            case 2: logic = std::make_unique<ClosestX_Morph>(); break;
            case 3: logic = std::make_unique<ClosestXY_Morph>(); break;
            case 4: logic = std::make_unique<PeaksAndValleys_Morph>(); break;
            default:
                debugPrint(KT_LogLevel::warning, "unknown MorphLogic %d", int(A.morphLogic));
                logic = std::make_unique<PeaksAndValleys_Morph>();
                break;
            }
            logic->setMorphData(data.get());
            // Fraction of the way from L to R: with curves at 20 and 60, t = 30 gives 0.25. The
            // search put L strictly before t and R strictly after, so the divisor is above zero.
            const float u = (t - mSlots[L].position) / (mSlots[R].position - mSlots[L].position);
            try {
                logic->prepare();
                logic->morph(curve, u);
                // Loop points are blended in a straight line whichever logic ran: 3 and 1 at a
                // fraction of 0.25 give 2.5.
                curve.loopStart = A.loopStart + u * (B.loopStart - A.loopStart);
                curve.loopEnd = A.loopEnd + u * (B.loopEnd - A.loopEnd);
                curve.dumpAsCode("Morphed");
            } catch (const char* message) {
                // A logic that cannot match the two curves leaves the new curve its default shape.
                debugPrint(KT_LogLevel::error, "morph failed: %s", message ? message : "");
                curve = defaultCurve(extended);
            }
        }
    }
    // The module's curve kind decides this flag, whatever a pasted, copied or morphed curve
    // brought along.
    if (extended)
        curve.curveFlags |= CurveFlag_Envelope;
    else
        curve.curveFlags &= ~uint32_t(CurveFlag_Envelope);
    curve.sanitize();

    int free = -1;
    for (int i = 0; i < mNumSlots && free < 0; ++i) {
        if (!isActive(i))
            free = i;
    }
    // Without an inactive slot the new curve is dropped and nothing changes.
    if (free < 0)
        return;
    // The curve is written before the positions, so the slot is not announced as active while its
    // parameter still holds the previous curve.
    if (KT_parameter* p = findCurveParameter(free)) {
        debugPrint("Storing curve %s with so many points: %d", p->longName, curve.numPoints);
        if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
            vi->view_setParameter(p->ParamID, &curve);
    }
    mSlots[free].position = t;
    mSlots[free].flags |= CurvePosition::kActive;
    selectSlot(free);
    sendPositions();
    debugPrint("selectedCurve %d", mSelected);
    invalidate();
}

// Clears the active flag and nothing else: the curve and its position stay in the slot until
// storeNewCurve takes it again. Fewer than three active curves refuse the deletion, which leaves
// at least two.
void KT_View_UnoSplineSelect::deleteCurve(int slotIndex)
{
    if (countActive() < 3 || slotIndex < 0 || slotIndex >= mNumSlots)
        return;
    mSlots[slotIndex].flags &= ~CurvePosition::kActive;
    if (slotIndex == mSelected) {
        selectSlot(-1);
        debugPrint("selectedCurve %d", mSelected);
    }
    sendPositions();
    invalidate();
}

void KT_View_UnoSplineSelect::distributeEvenly()
{
    const std::vector<int> s = getSortedActiveSlots();
    if (s.size() >= 2) {
        // The first curve goes to 0 and the last to 100, in their present order: five curves get
        // steps of 25. Two or more curves keep the divisor above zero.
        const float step = 100.0f / float(s.size() - 1);
        float position = 0;
        for (int i : s) {
            mSlots[i].position = position;
            position += step;
        }
    }
    sendPositions();
    invalidate();
}

// Mirrors each active position around 50, so 30 becomes 70; distances between curves are kept.
void KT_View_UnoSplineSelect::reverseOrder()
{
    for (int i = 0; i < mNumSlots; ++i) {
        if (isActive(i))
            mSlots[i].position = 100 - mSlots[i].position;
    }
    sendPositions();
    invalidate();
}

bool KT_View_UnoSplineSelect::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == kMenuId && (item->id & 0xffff) == 16) {
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

bool KT_View_UnoSplineSelect::performEditMenu(vec2 point, bool ownMenu)
{
    if (!ownMenu || !mView)
        return KT_ViewControl::performEditMenu(point, false);
    // This method opens the menu itself and has the base class add its entries; passing false
    // tells it that the menu is not its own.
    mView->beginMenu(this, point, kMenuId);
    mView->addMenuItem(0, 0, getName(), nullptr, 0, nullptr);
    KT_ViewControl::performEditMenu(point, false);
    mView->popUpMenu(0, 0);
    return true;
}

// --- layout and drawing ---

void KT_View_UnoSplineSelect::computeGeometry()
{
    // Derives line, dots and areas from the control's bounds. positionAt, findCurveAt and the
    // drawing methods read these fields, so this runs first in draw. With the line starting at x =
    // 50 and 300 wide, position 25 puts its dot at 125.
    const KT_Rect& r = *getPosition();
    mAreaTop = r.y + legendHeight;
    mLineStartX = r.x + selectLineMarginX;
    mLineWidth = r.w - 2 * selectLineMarginX;
    mAreaHeight = selectLineY;
    mLineY = mAreaTop + mAreaHeight / 2;
    mLineStart = { mLineStartX, mLineY };
    mLineEnd = { mLineStartX + mLineWidth, mLineY };
    for (int i = 0; i < mNumSlots; ++i)
        mDot[i] = { mLineStartX + mSlots[i].position * mLineWidth / 100, mLineY };
}

// Sets target places for the previews; the timer then slides x and width there, while y and height
// apply at once. With fewer than two active curves nothing is laid out.
void KT_View_UnoSplineSelect::layoutPreviews(const KT_Rect& area)
{
    const std::vector<int> S = getSortedActiveSlots();
    if (S.size() < 2)
        return;
    const float n = float(S.size());
    float spacing = area.w / n;
    float width = maxPreviewsWidth;
    // Previews shrink to their share of the width, but not below the minimum. With 400 wide, five
    // curves and a minimum of 100, the share of 80 is too small: width becomes 100 and spacing
    // (400 - 100) / 4 = 75, so neighbours overlap by 25.
    if (width > spacing) {
        width = spacing;
        if (minPreviewsWidth > spacing) {
            width = minPreviewsWidth;
            spacing = (area.w - minPreviewsWidth) / (n - 1);
        }
    }
    if (width > spacing) {
        // Overlap cannot be avoided here, so the previews are spread evenly and ignore their dots;
        // the last one ends at the right edge, 4 * 75 + 100 = 400 in the example above.
        float x = area.x;
        for (int s : S) {
            mTargetX[s] = x;
            x += spacing;
        }
    } else {
        const KT_Rect& r = *getPosition();
        const float left = r.x, right = r.x + r.w - width;
        auto limit = [&](float v) { return std::max(left, std::min(right, v)); };
        // There is room for all, so each preview starts centred under its dot, held inside the
        // bounds, and overlaps are then pushed apart.
        std::vector<float> p(S.size());
        for (size_t k = 0; k < S.size(); ++k)
            p[k] = limit(mDot[S[k]].x - width / 2);
        auto overlapping = [&] {
            for (size_t k = 0; k + 1 < p.size(); ++k) {
                if (p[k + 1] - p[k] < width)
                    return true;
            }
            return false;
        };
        auto relax = [&](size_t k) {
            // Splits an overlap between both previews: left edges at 100 and 160 with width 100
            // overlap by 40, so they move to 80 and 180.
            const float gap = p[k] - (p[k - 1] + width);
            if (gap < 0) {
                const float shift = std::min(50.0f, -gap / 2);
                p[k - 1] = std::max(left, p[k - 1] - shift);
                p[k] += shift;
            }
        };
        // Pushing one pair apart can make the next pair overlap, hence the sweeps in both
        // directions, repeated. The limit of 50 passes ends the loop when rounding keeps a tiny
        // overlap alive.
        for (int pass = 0; pass < 50 && overlapping(); ++pass) {
            for (size_t k = 1; k < p.size(); ++k)
                relax(k);
            for (size_t k = p.size() - 1; k >= 1; --k)
                relax(k);
            for (float& v : p)
                v = limit(v);
        }
        for (size_t k = 0; k < S.size(); ++k)
            mTargetX[S[k]] = p[k];
    }
    // The current rectangle is also clamped into the area, so a slot that was not laid out before
    // starts its slide from inside it.
    for (int s : S) {
        mTargetWidth[s] = width;
        mRect[s].y = area.y;
        mRect[s].h = area.h;
        mRect[s].w = std::max(minPreviewsWidth, std::min(maxPreviewsWidth, mRect[s].w));
        mRect[s].x = std::max(area.x, std::min(area.x + area.w, mRect[s].x));
    }
}

void KT_View_UnoSplineSelect::setColourOr(KT_Context* context, int slotIndex, uint32_t rgba)
{
    if (KT_Colour* c = getColour(slotIndex))
        context->setColour(c);
    else
        context->setColourRGBA8(rgba);
}

void KT_View_UnoSplineSelect::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& r = *getPosition();
    if (KT_Graphic* background = getGraphic(kGraphicBackground))
        background->draw(context, r, 1.0f);
    // The order matters: the geometry gives the dots that layoutPreviews centres on. Connectors
    // come before the line and the previews, which cover their ends.
    computeGeometry();
    drawLegend(context);
    layoutPreviews({ r.x, mAreaTop + mAreaHeight + connectorsHeight, r.w, previewsHeight });
    setColourOr(context, kConnector, kGrey);
    for (int i = 0; i < mNumSlots; ++i) {
        if (isActive(i))
            context->drawLine(mDot[i], { mRect[i].x + mRect[i].w / 2, mRect[i].y + mRect[i].h / 2 }, connectorsLineWidth);
    }
    drawSelectLine(context);
    // The front curve may have been deleted since the last draw; the selected one takes its place.
    if (mFront >= 0 && !isActive(mFront))
        mFront = mSelected;
    drawPreviews(context);
    if (isEditModeOn())
        drawEditOverlay(context);
}

void KT_View_UnoSplineSelect::drawLegend(KT_Context* context)
{
    const KT_Rect& r = *getPosition();
    setColourOr(context, kLegend, kGrey);
    context->setFontSize(legendFontSize);
    // At least one division, so the step below is not a division by zero. Both ends get a number:
    // ten divisions draw eleven.
    const int divisions = std::max(1, legendDivisions);
    for (int j = 0; j <= divisions; ++j) {
        const float v = float(j) * 100.0f / float(divisions);
        char text[64];
        // Whole values are printed without decimals; three divisions give 33.33 and 66.67, which
        // go through the decimal text.
        if (v == std::floor(v + 0.5f))
            std::snprintf(text, sizeof text, "%d", int(v));
        else
            std::snprintf(text, sizeof text, "%s", KT_STD::DecimalText(v, 6).c_str());
        const KT_Rect box = centredBox(mLineStartX + v * mLineWidth / 100, r.y, 100, legendHeight);
        context->drawText(text, &box, 1, 0);
    }
    if (isEditModeOn()) {
        context->setColourRGBA8(kEditFrame);
        context->strokeRect({ r.x, r.y, r.w, legendHeight }, 1);
    }
}

// Style 0 draws a plain line, 1 a dot at each of the 101 whole positions, 2 adds marks at the
// legend divisions, 3 turns those positions into rings. The curves' own dots are drawn last, on
// top of any style.
void KT_View_UnoSplineSelect::drawSelectLine(KT_Context* context)
{
    setColourOr(context, kSelectLine, kGrey);
    const float R = selectLineRadius, W = selectLineWidth;
    const int D = std::max(1, legendDivisions);
    auto markX = [this](float v) { return mLineStartX + v * mLineWidth / 100; };
    auto dots = [&] {
        for (int i = 0; i <= 100; ++i)
            context->fillCircle({ markX(float(i)), mLineY }, R);
    };
    switch (selectLineStyle) {
    case 0: context->drawLine(mLineStart, mLineEnd, W); break;
    case 1: dots(); break;
    case 2:
        for (int j = 0; j <= D; ++j) {
            const float v = float(j) * 100.0f / float(D);
            const float x = markX(v);
            // The ends and the middle ask for longer marks than the other divisions.
            const float f = v == 0 || v == 50 || v == 100 ? 8.0f : 6.0f;
            // The marks stay inside the line's own band: reaching further they crossed the legend's numbers.
            const float reach = std::max(3 * R, std::min(f * R, mAreaHeight / 2));
            // The marks leave a gap of 3 * R around the dots. With R = 2 and a band 20 high, the
            // reach of 16 or 12 is cut to 10, so a mark runs from 6 to 10 on either side.
            context->drawLine({ x, mLineY - reach }, { x, mLineY - 3 * R }, W);
            context->drawLine({ x, mLineY + reach }, { x, mLineY + 3 * R }, W);
        }
        dots();
        break;
    case 3: {
        // The threshold adds the float step in double, so three divisions ring at 99, not 100.
        double d = 0;
        const float stepSize = 100.0f / float(D);
        // d holds the next position to ring and moves on once i has passed it: with four divisions
        // the rings fall on 0, 25, 50, 75 and 100.
        for (int i = 0; i <= 100; ++i) {
            if (d < double(i))
                d += double(stepSize);
            if (i == int(d))
                context->strokeCircle({ markX(float(i)), mLineY }, 1.5f * R, W);
            else
                context->fillCircle({ markX(float(i)), mLineY }, R);
        }
        break;
    }
    default: break;
    }
    for (int i = 0; i < mNumSlots; ++i) {
        if (!isActive(i))
            continue;
        if (i == mSelected)
            setColourOr(context, kSelectHighlight, kWhite);
        else
            setColourOr(context, kSelectDot, kGrey);
        context->fillCircle(mDot[i], curvePointRadius);
    }
}

// Paints from both ends towards the front preview, so the nearer a neighbour is to it, the higher
// it lies: with the third of five in front, the order is 5, 4, 1, 2, 3. If the front slot is not
// among the active ones, the first loop draws them all, and the record keeps the second from
// repeating them.
void KT_View_UnoSplineSelect::drawPreviews(KT_Context* context)
{
    const std::vector<int> S = getSortedActiveSlots();
    std::vector<bool> drawn(size_t(kMaxSlots), false);
    for (auto it = S.rbegin(); it != S.rend() && *it != mFront; ++it) {
        drawPreview(context, *it);
        drawn[size_t(*it)] = true;
    }
    for (auto it = S.begin(); it != S.end() && *it != mFront; ++it) {
        if (!drawn[size_t(*it)])
            drawPreview(context, *it);
    }
    if (mFront >= 0 && mFront < mNumSlots)
        drawPreview(context, mFront);
}

void KT_View_UnoSplineSelect::drawPreview(KT_Context* context, int i)
{
    KT_Rect r = mRect[i];
    const KT_Rect& bounds = *getPosition();
    if (i == mFront && mFrontEnlarged) {
        // The excess is added on each side, so a scale of 110 makes the box 1.2 times as wide and
        // high. r is a copy: hit testing still uses the normal size. The box is then shifted back
        // inside the bounds sideways.
        const float s = frontPreviewScale / 100 - 1;
        r = { r.x - s * r.w, r.y - s * r.h, r.w * (1 + 2 * s), r.h * (1 + 2 * s) };
        if (r.x < bounds.x)
            r.x = bounds.x;
        if (r.x + r.w > bounds.x + bounds.w)
            r.x = bounds.x + bounds.w - r.w;
    }
    const bool selected = i == mSelected;
    if (KT_Graphic* back = getGraphic(kCurveBack)) {
        KT_Graphic* highlight = getGraphic(kCurveHighlight);
        (selected && highlight ? highlight : back)->draw(context, r, selected ? 0.0f : 1.0f);
    } else {
        if (KT_Colour* fill = getColour(kPreviewBack)) {
            context->setColour(fill);
            context->fillRect(r);
        }
        setColourOr(context, kPreviewLine, kGrey);
        context->strokeRect({ r.x + 1, r.y + 1, r.w - 2, r.h - 2 }, 1);
    }
    if (selected)
        setColourOr(context, kPreviewHighlight, kWhite);
    else
        setColourOr(context, kPreviewLine, kGrey);
    // Until the slot's curve has been read, its index is shown in place of a preview.
    if (size_t(i) < mPreviews.size()) {
        const std::vector<vec2>& preview = mPreviews[size_t(i)];
        std::vector<vec2> points;
        points.reserve(preview.size());
        // Path values of 0 to 1 are fitted between the margins. y is turned over because screen y
        // grows downwards while curve height grows upwards.
        const float mx = previewMarginX, my = previewMarginY;
        for (const vec2& p : preview)
            points.push_back({ r.x + mx + p.x * (r.w - 2 * mx), r.y + my + (1 - p.y) * (r.h - 2 * my) });
        if (points.size() >= 2)
            context->strokePath(points, false, 1);
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d", i);
        context->setFontSize(12);
        context->drawText(text, &r, 1, 1);
    }
    if (isEditModeOn()) {
        context->setColourRGBA8(kEditFrame);
        context->strokeRect(r, 1);
    }
}

void KT_View_UnoSplineSelect::drawEditOverlay(KT_Context* context)
{
    const KT_Rect& bounds = *getPosition();
    // Edit mode shows the 101 whole positions and the line's ends, with its width and coordinates
    // relative to the control's corner.
    context->setColourRGBA8(0x00FF0088);
    for (int i = 0; i <= 100; ++i)
        context->fillCircle({ mLineStartX + float(i) * mLineWidth / 100, mLineY }, 1);
    context->setColourRGBA8(0xFFFF0088);
    context->drawLine(mLineStart, { mLineStart.x, mLineStart.y + 16 }, 1);
    context->drawLine(mLineEnd, { mLineEnd.x, mLineEnd.y + 16 }, 1);
    std::string text = "< " + std::to_string(int(mLineEnd.x - mLineStart.x)) + " pixels wide from (";
    text.append(KT_STD::DecimalText(mLineStart.x - bounds.x, 6).view()).append("/");
    text.append(KT_STD::DecimalText(mLineStart.y - bounds.y, 6).view()).append(") to (");
    text.append(KT_STD::DecimalText(mLineEnd.x - bounds.x, 6).view()).append("/");
    text.append(KT_STD::DecimalText(mLineEnd.y - bounds.y, 6).view()).append(") >");
    KT_Rect box;
    box.setFromPoints(mLineStart, { mLineEnd.x, mLineEnd.y + 16 });
    context->setFontSize(8);
    context->drawText(text.c_str(), &box, 1, 1);
}
