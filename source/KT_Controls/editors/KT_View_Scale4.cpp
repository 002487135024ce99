/*
 * Draws a velocity or key scale as a curve through four points and lets the mouse drag them. The
 * coordinates sit as 7-bit lanes in the packed words of mWords, which incoming scale values
 * overwrite and edits change in place before commitBlock hands the whole block on. mMode picks the
 * pair of words in use, and drawing, hit testing and dragging all follow it. A drag begins in
 * mouseDown, which picks the point, runs through dragTo and ends in mouseUp. Positions on screen
 * depend on mPlot, which is refreshed at each drawing.
 */
#include "KT_View_Scale4.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_PadDrawing.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kScaleTypes[] = { 772 };
constexpr int32_t kMeterTypes[] = { KT_parameter::kKindMeter };
constexpr KT_PortDescriptor kPorts[] = { { 0, "Scale", 1, kScaleTypes }, { 1, "Meter", 1, kMeterTypes } };
constexpr char kColourNames[][32] = { "Background", "Border", "Dot", "Line", "Text", "SelectDot", "Meter", "Fill" };
constexpr char kGraphicNames[][32] = { "Background" };
constexpr KT_View_Property::ItemName kShapeNames[] = { "square", "circle", "" };
constexpr int kCommandOwn = 5;
// The low 16 bits are kCommandOwn and the high bits are 1; handleMenuItem takes the id apart the
// same way, so the two must change together.
constexpr int kItemSecondary = 0x10005;

int roundedClamp(float v, int lo, int hi) { return std::clamp(int(std::lround(v)), lo, hi); }

} // namespace

void KT_View_Scale4::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_Scale4>, int(sizeof(KT_View_Scale4)),
        132, 68, 0x1700, 3);
}

KT_View_Scale4::KT_View_Scale4(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_Scale4>;
    setDefaultName(kTypeName);
    initSlots(KT_PadDrawing::untimed(kPorts, kColourNames, kGraphicNames));
    // Gives the points valid positions before the first drawing.
    updatePlot();
}

// Without a record array the result is the number of records available, 3; otherwise it is the
// number written, which the capacity may cut short. The records point at the live members.
int KT_View_Scale4::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    P own[3] = {
        P::make("line width", P::kFloat, &mLineWidth, 1, 10, 1),
        P::make("dot size", P::kFloat, &mDotSize, 3, 10, 5),
        P::make("dot shape", P::kInt, &mDotShape, 0, 1, 0, kShapeNames),
    };
    own[0].step = own[1].step = 0.1f;
    int count = 0;
    for (const P& p : own)
        if (records && count < capacity)
            records[count++] = p;
    return records ? count : 3;
}

uint32_t KT_View_Scale4::withLane(uint32_t word, int point, int value)
{
    // Point 0 lies in the top byte and point 3 in the lowest. Setting point 1 of 0x10203040 to
    // 0x55 uses shift 16 and gives 0x10553040. Only seven bits are replaced, so the byte's top bit
    // survives until commitBlock clears it, and callers must limit the value to 127 beforehand.
    const int shift = 24 - 8 * point;
    return (word & ~(0x7Fu << shift)) | (uint32_t(value & 0x7F) << shift);
}

std::string KT_View_Scale4::noteName(int note)
{
    static constexpr const char* kNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Note 60 gives C2 and note 69 gives A2. Adding 12 and taking the remainder again keeps the
    // index within the table for a negative note.
    return kNames[((note % 12) + 12) % 12] + std::to_string(note / 12 - 3);
}

// The margin of 5 leaves room for half of the largest dot the property allows, so a 10 unit dot
// centred on the plot's edge still ends inside the control.
void KT_View_Scale4::updatePlot() { mPlot = { mBounds.x + 5, mBounds.y + 5, mBounds.w - 10, mBounds.h - 10 }; }

vec2 KT_View_Scale4::positionOfVelocityPoint(uint32_t xWord, uint32_t yWord, int point)
{
    // The value 0 to 127 spans the plot. The vertical share is turned round because y grows
    // downwards: 127 lies at the top and 0 at the bottom.
    return { mPlot.x + float(lane(xWord, point)) / 127 * mPlot.w,
        mPlot.y + (1 - float(lane(yWord, point)) / 127) * mPlot.h };
}

vec2 KT_View_Scale4::positionOfKeyPoint(uint32_t xWord, uint32_t yWord, int point)
{
    // The plot shows keys 20 to 110 across its width, so key 65 sits in the middle; keys outside
    // that range are drawn on the nearer edge. The stored value is not changed by this.
    const float x = float(std::clamp(lane(xWord, point), 20, 110) - 20) / 90;
    return { mPlot.x + x * mPlot.w, mPlot.y + (1 - float(lane(yWord, point)) / 127) * mPlot.h };
}

vec2 KT_View_Scale4::positionOfPoint(int point)
{
    // Mode 1 selects the velocity words and any other mode the key words.
    return mMode == 1 ? positionOfVelocityPoint(mWords[kVelocityX], mWords[kVelocityY], point)
                      : positionOfKeyPoint(mWords[kKeyX], mWords[kKeyY], point);
}

void KT_View_Scale4::setParameterValue(int port, const void* value)
{
    if (port == kScale) {
        // commitBlock passes out this control's own block; should the same pointer come back,
        // there is nothing to copy, and memcpy must not be given overlapping memory.
        if (value && value != mWords.data()) {
            // The parameter's maximum is read here as the block's size in bytes. A negative, huge
            // or NaN maximum counts as 0 and so as too short.
            const KT_parameter* p = getParamInfo(kScale);
            const int size = p && p->max >= 0 && p->max < 1.0e9f ? int(p->max) : 0;
            // A block shorter than the scale's would be read past its end: keep the scale as it was.
            if (p && size < kBlockBytes)
                debugPrint(KT_LogLevel::warning, "KT_View_Scale4: a scale block of %d bytes is too short, kept the scale", size);
            else
                std::memcpy(mWords.data(), value, kBlockBytes);
        }
        KT_ViewControl::setParameterValue(port, value);
    } else if (port == kMeter) {
        KT_ViewControl::setParameterValue(port, value);
    }
}

void KT_View_Scale4::sendParameterValue(int port, const void* value)
{
    const KT_parameter* p = getParamInfo(port);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi)
        return;
    vi->view_setParameter(p->ParamID, value);
    // The hint shows the dragged point's values, so mDragX and mDragY must be up to date before a
    // value is sent.
    showScaleHint(port, int(mDragX), int(mDragY));
}

void KT_View_Scale4::showScaleHint(int port, int x, int y)
{
    const KT_parameter* p = getParamInfo(port);
    KT_DisplayRecord* record = p && mView ? mView->getDisplayRecord(0) : nullptr;
    if (!record)
        return;
    KT_View_Interface* vi = mView->getViewInterface();
    record->source = vi ? vi->getModuleInfo(p->moduleIndex) : nullptr;
    char text[64];
    if (mMode == 1) {
        record->setName("Velocity Scale");
        std::snprintf(text, sizeof text, "Vel%d -> %d", x, y);
    } else {
        record->setName("Key Scale");
        // The input side is shown as a note name, so key 60 mapped to 100 reads "C2 -> 100".
        std::snprintf(text, sizeof text, "%s -> %d", noteName(x).c_str(), y);
    }
    record->setValue(text);
    mView->commitDisplayRecord(0, 1);
}

int KT_View_Scale4::nearestPoint(vec2 m)
{
    int candidate = -1;
    // Distances are compared squared. The start value is beyond the final limit of 49, so it
    // cannot itself pass as a hit, and on a tie the lower index stays.
    float best = 1000;
    for (int i = 0; i < 4; ++i) {
        const vec2 p = positionOfPoint(i);
        const float d = (p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y);
        if (d < best) {
            best = d;
            candidate = i;
        }
    }
    // A point is hit within 7 units: an offset of 5 and 5 gives 50 and just misses.
    return best <= 49 ? candidate : -1;
}

void KT_View_Scale4::commitBlock()
{
    // Every byte holds a 7-bit value after an edit.
    for (uint32_t& w : mWords)
        w &= 0x7F7F7F7Fu;
    ParameterValueSet(kScale, mWords.data());
}

bool KT_View_Scale4::mouseDown(vec2 point, int)
{
    mLastMouse = point;
    mDragIndex = nearestPoint(point);
    if (mDragIndex < 0)
        return false;
    // The position is kept in floating point next to the rounded lanes, so that small movements
    // add up during a drag instead of being lost to rounding.
    mDragPosition = positionOfPoint(mDragIndex);
    const int xw = mMode == 1 ? kVelocityX : kKeyX;
    // These are filled in before the block goes out, because sendParameterValue reads them for the
    // hint.
    mDragX = float(lane(mWords[size_t(xw)], mDragIndex));
    mDragY = float(lane(mWords[size_t(xw + 1)], mDragIndex));
    commitBlock();
    return true;
}

void KT_View_Scale4::dragTo(vec2 point)
{
    if (mDragIndex < 0)
        return;
    // The drag follows the pointer's movement, not its place, so grabbing a dot off centre does
    // not make it jump.
    const float dx = point.x - mLastMouse.x, dy = point.y - mLastMouse.y;
    // Nothing moved, nothing to write: the point stays exactly where it is.
    if (dx == 0 && dy == 0)
        return;
    // The position is not limited to the plot. A pointer that went 20 units past the edge has to
    // come back 20 before the point leaves the edge.
    mDragPosition.x += dx;
    mDragPosition.y += dy;
    mLastMouse = point;
    // Back through the drawing's own scales, to the nearest value, so a point maps onto itself.
    const float t = mPlot.w != 0 ? (mDragPosition.x - mPlot.x) / mPlot.w : 0;
    // A plot without height or width gives 0 instead of a division by zero.
    const float u = mPlot.h != 0 ? (mDragPosition.y - mPlot.y) / mPlot.h : 0;
    // Halfway across gives velocity 64 or key 65. In the key scale a dragged point stays within 21
    // to 109, one inside each end of the drawn range.
    const int x = mMode == 1 ? roundedClamp(t * 127, 0, 127) : roundedClamp(20 + t * 90, 21, 109);
    // Inverts the vertical drawing formula: a quarter of the way down, 31.75 rounds to 32 and
    // gives 95.
    const int y = std::clamp(127 - int(std::lround(u * 127)), 0, 127);
    const size_t xw = mMode == 1 ? kVelocityX : kKeyX;
    uint32_t& xs = mWords[xw];
    uint32_t& ys = mWords[xw + 1];
    int i = mDragIndex;
    // The new values are written before the loops below, which compare the neighbours with x and
    // move this lane along.
    xs = withLane(xs, i, x);
    ys = withLane(ys, i, y);
    // Both coordinates change places together, so a point keeps its output value when its index
    // changes.
    auto swap = [&](int a, int b) {
        const int ax = lane(xs, a), ay = lane(ys, a);
        xs = withLane(withLane(xs, a, lane(xs, b)), b, ax);
        ys = withLane(withLane(ys, a, lane(ys, b)), b, ay);
    };
    // Dragging past a neighbour swaps the two, which keeps the points in ascending x order. From
    // 10, 40, 70, 100, moving point 1 to 80 gives 10, 70, 80, 100 and index 2. Equal x values are
    // not swapped.
    if (dx > 0) {
        while (i <= 2 && lane(xs, i + 1) < x) {
            swap(i, i + 1);
            ++i;
        }
    } else if (dx < 0) {
        while (i >= 1 && lane(xs, i - 1) > x) {
            swap(i, i - 1);
            --i;
        }
    }
    // The drag continues with the slot the point ended up in; otherwise the next movement would
    // pull the neighbour it passed.
    mDragIndex = i;
    mDragX = float(x);
    mDragY = float(y);
    commitBlock();
}

void KT_View_Scale4::mouseDrag(vec2 point, int) { dragTo(point); }

void KT_View_Scale4::mouseUp(vec2 point, int)
{
    // The release may bring a last movement, which has to be applied while the index is still set.
    // If the pointer has not moved, dragTo writes nothing.
    dragTo(point);
    mDragIndex = -1;
}

bool KT_View_Scale4::mouseEnter(vec2 point)
{
    mouseMoved(point);
    return true;
}

void KT_View_Scale4::mouseMoved(vec2 point)
{
    const int nearest = nearestPoint(point);
    // The hint and the redraw happen when the hovered point changes, not on each mouse movement.
    // Moving off a point redraws without a new hint.
    if (nearest == mHoverIndex)
        return;
    if (nearest >= 0) {
        const int xw = mMode == 1 ? kVelocityX : kKeyX;
        showScaleHint(kScale, lane(mWords[size_t(xw)], nearest), lane(mWords[size_t(xw + 1)], nearest));
    }
    invalidate();
    mHoverIndex = nearest;
}

void KT_View_Scale4::mouseExit()
{
    if (mHoverIndex == -1)
        return;
    mHoverIndex = -1;
    invalidate();
}

void KT_View_Scale4::draw(KT_Context* context)
{
    // The bounds may have changed since the last drawing, and the point positions below are
    // computed from the plot.
    updatePlot();
    const KT_Rect& b = mBounds;
    const KT_Rect& P = mPlot;
    KT_PadDrawing::drawBackdrop(context, b, mColours[kBackground], mColours[kBorder], mGraphics[0]);
    vec2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = positionOfPoint(i);
    // The curve runs flat from the left edge to the first point and from the last point to the
    // right edge.
    const vec2 left { P.x, p[0].y }, right { P.x + P.w, p[3].y };
    if (KT_Colour* c = mColours[kFill]) {
        // The two bottom corners close the curve into an area that can be filled.
        vec2 polygon[8] = { left, p[0], p[1], p[2], p[3], right, { P.x + P.w, P.y + P.h }, { P.x, P.y + P.h } };
        context->setColour(c);
        context->fillPath(polygon, 8, nullptr);
    }
    if (KT_Colour* c = mColours[kLine]) {
        context->setColour(c);
        const vec2 line[6] = { left, p[0], p[1], p[2], p[3], right };
        for (int i = 0; i < 5; ++i)
            context->drawLine(line[i], line[i + 1], mLineWidth);
    }
    if (KT_Colour* c = mColours[kDot]) {
        context->setColour(c);
        const float s = mDotSize;
        for (int i = 0; i < 4; ++i) {
            const KT_Rect square { p[i].x - s / 2, p[i].y - s / 2, s, s };
            // A dot wholly outside the control is skipped; one that merely touches the edge is
            // still drawn.
            if (square.x > b.x + b.w || square.x + s < b.x || square.y > b.y + b.h || square.y + s < b.y)
                continue;
            const bool hovered = i == mHoverIndex;
            // Hovering enlarges the dot around its centre: at size 5 the circle's radius grows
            // from 2.5 to 3.75 and the square's side from 5 to 7.5.
            if (mDotShape == 1)
                context->fillCircle(p[i], s / 2 + (hovered ? 1.25f : 0));
            else if (hovered)
                context->fillRect({ square.x - s / 4, square.y - s / 4, s * 1.5f, s * 1.5f });
            else
                context->fillRect(square);
        }
    }
}

bool KT_View_Scale4::performEditMenu(vec2 point, bool ownMenu)
{
    if (!ownMenu)
        return KT_ViewControl::performEditMenu(point, false);
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, kItemSecondary, "secondary", nullptr,
        KT_ViewMan::kFlagCheckable | (mMode == 1 ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_Scale4::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (item && chosenIndex != 0 && (item->id & 0xffff) == kCommandOwn) {
        // Any item with this command is consumed, but the mode flips only for the edit menu's item
        // with 1 in its high bits.
        if (menuTag == kEditMenuTag && (item->id >> 16) == 1) {
            mMode = mMode == 1 ? 0 : 1;
            invalidate();
        }
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_Scale4::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    // Only mode 1 is written. setProperty likewise only turns the mode on, so a setup without this
    // line leaves the mode as it is.
    if (file && mMode == 1)
        std::fprintf(file, "\nPROPERTY control='%s' name='scaleVal' id='0' value='YES'", getName());
}

void KT_View_Scale4::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name && value && std::strcmp(name, "scaleVal") == 0 && std::strcmp(value, "YES") == 0)
        mMode = 1;
}
