/*
 * Shows four rows of eight on/off cells, painted with the mouse or toggled from the keyboard. Each
 * row travels through its own port, 0 to 3, as a bit mask held in a float, while ports 4 to 7 give
 * the position of a running meter that the timer polls. The row listeners choose one row or all
 * rows, and that choice decides which row a click reaches. Selection, meter and soft fade together
 * set the brightness each cell is drawn with.
 */
#include "KT_View_SegmentSelector.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_PadDrawing.h"
#include "KT_Log.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kInteger[] = { KT_parameter::kKindInteger };
constexpr int32_t kMeter[] = { KT_parameter::kKindMeter };
// A row's meter is found at its own number plus 4, which timer relies on, so the two groups of
// four must keep this order.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Select A", 1, kInteger }, { 1, "Select B", 1, kInteger }, { 2, "Select C", 1, kInteger },
    { 3, "Select D", 1, kInteger }, { 4, "Meter A", 1, kMeter }, { 5, "Meter B", 1, kMeter },
    { 6, "Meter C", 1, kMeter }, { 7, "Meter D", 1, kMeter } };
constexpr KT_PortDescriptor kListeners[] = {
    { 0, "Row 1", 1, kInteger }, { 1, "Row 2", 1, kInteger }, { 2, "Row 3", 1, kInteger }, { 3, "Row 4", 1, kInteger } };
// drawCell reaches a row's colour as kRow1 + r and its graphic as kRow1Graphic + r, so the row
// names in both lists must stay together and in order.
constexpr char kColourNames[][32] = { "Background", "Border", "SelectFrame", "Row1", "Row2", "Row3", "Row4" };
constexpr char kGraphicNames[][32] = { "Background", "Row1", "Row2", "Row3", "Row4" };
constexpr KT_View_Property::ItemName kLayoutNames[] = { "rows", "2x2", "" };
constexpr KT_View_Property::ItemName kShapeNames[] = { "square", "circle", "" };
constexpr int kKeyBackspace = 8;

// Edges count as inside on both sides, so a point on a shared edge lies in two cells; findCellAt
// then takes the first one it meets.
bool inside(const KT_Rect& r, vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

// Exact comparison is enough here, since cellRect gives identical floats for identical input.
bool sameRect(const KT_Rect& a, const KT_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

} // namespace

void KT_View_SegmentSelector::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_SegmentSelector>,
        int(sizeof(KT_View_SegmentSelector)), 256, 64, 0x1700, 1);
}

// The listener fields must be filled in before initSlots receives the descriptor. The tables it
// points to are constants of this file, so they outlive the control.
KT_View_SegmentSelector::KT_View_SegmentSelector(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_SegmentSelector>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d = KT_EditorControlSetup::timerClient(kPorts, kColourNames, kGraphicNames);
    d.numListeners = kRows;
    d.listenerDescriptors = kListeners;
    initSlots(d);
}

// Called with null records it returns the full count, 12, so a caller can size its array;
// otherwise it returns the number written, at most capacity.
int KT_View_SegmentSelector::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The handle's width and height default to the 100 the control starts with, so a skin that leaves
    // them alone reloads as it was saved.
    P own[12] = {
        P::make("layout", P::kInt, &mLayout, 0, 1, 1, kLayoutNames),
        P::make("handle shape", P::kInt, &mHandleShape, 0, 1, 0, kShapeNames),
        P::make("handle width", P::kFloat, &mHandleWidth, 10, 100, 100),
        P::make("handle height", P::kFloat, &mHandleHeight, 10, 100, 100),
        P::make("handle x off", P::kFloat, &mHandleXOff, -50, 50, 0),
        P::make("handle y off", P::kFloat, &mHandleYOff, -50, 50, 0),
        P::make("pinch X", P::kFloat, &mPinchX, -50, 50, 0),
        P::make("pinch Y", P::kFloat, &mPinchY, -50, 50, 0),
        P::make("mouse over inset", P::kFloat, &mMouseOverInset, -2, 2, 0.5f),
        P::make("value high", P::kFloat, &mValueHigh, 0, 1, 0.7f),
        P::make("value low", P::kFloat, &mValueLow, 0, 1, 0.1f),
        P::make("soft fade", P::kFloat, &mSoftFade, 0, 0.3f, 0.1f),
    };
    own[8].step = 0.1f;
    own[9].step = own[10].step = own[11].step = 0.01f;
    int count = 0;
    for (const P& p : own)
        if (records && count < capacity)
            records[count++] = p;
    return records ? count : 12;
}

// Gives the place of segment k in row r. Unshaped, it is the full cell used for hit tests; shaped,
// it is the handle that gets drawn, after size, offset and pinch, all in percent.
KT_Rect KT_View_SegmentSelector::cellRect(int k, int r, bool shaped) const
{
    float X = mBounds.x, Y = mBounds.y, W = mBounds.w, H = mBounds.h;
    if (shaped) {
        // Pinch Y insets the whole grid from top and bottom, not each cell: 10 at a height of 200
        // takes 10 off each end.
        const float m = 0.005f * mPinchY * H;
        Y += m;
        H -= 2 * m;
    }
    KT_Rect cell { X, Y, W, H };
    float s = 1;
    if (mLayout == kLayoutRows) {
        const float w = W / 8, h = H / 4;
        cell = { X + float(k) * w, Y + float(r) * h, w, h };
    } else if (mLayout == kLayout2x2) {
        // Rows 0 and 1 share the upper half and rows 2 and 3 the lower, interleaved over 16
        // columns. Segment 3 of row 1 is in column 2 * 3 + 1 = 7 of the upper half.
        const float w = W / 16, h = H / 2;
        cell = { X + float(2 * k + r % 2) * w, Y + float(r / 2) * h, w, h };
        // Flips the pinch shift for odd rows so that neighbouring pairs close up. With cells 20
        // wide, full handle width and pinch X 20, the even handle spans 2 to 18 and the odd one
        // starts at 20 - 2 = 18, so they touch.
        s = r % 2 == 0 ? 1.0f : -1.0f;
    }
    if (!shaped)
        return cell;
    const double left = cell.x + cell.w * ((100.0 - mHandleWidth + s * mPinchX) * 0.5 + mHandleXOff) * 0.01;
    const double top = cell.y + cell.h * ((100.0 - mHandleHeight) * 0.5 + mHandleYOff) * 0.01;
    return { float(left), float(top), (mHandleWidth - mPinchX) * 0.01f * cell.w, mHandleHeight * 0.01f * cell.h };
}

// Finds the cell under a point. With useSelectedRow set and a single row chosen, the position
// gives just the segment: a click on segment 5 of row 0 while row 2 is selected reports row 2,
// segment 5. Use the outputs only when it returns true.
bool KT_View_SegmentSelector::findCellAt(vec2 point, bool useSelectedRow, int& segment, int& row) const
{
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < kSegments; ++k)
            if (inside(cellRect(k, r, false), point)) {
                segment = k;
                row = useSelectedRow && !mAllRows ? mSelectedRow : r;
                return row >= 0 && row < kRows;
            }
    return false;
}

// The meter's cell is at full brightness whether or not it is selected.
float KT_View_SegmentSelector::targetBrightness(int r, int k) const
{
    if (mMeterPosition[r] == k)
        return 1.0f;
    return mSelected[r][k] > 0 ? mValueHigh : mValueLow;
}

// Packs a row into bits, segment 0 lowest: segments 0, 2 and 3 give 1 + 4 + 8 = 13. Eight bits
// reach 255 at most, which a float holds exactly.
float KT_View_SegmentSelector::mask(int r) const
{
    int bits = 0;
    for (int k = 0; k < kSegments; ++k)
        if (mSelected[r][k] > 0)
            bits |= 1 << k;
    return float(bits);
}

// Moves each cell one timer step towards its target. Rises are immediate and only falls are faded:
// from 1 to 0.6 with a fade of 0.25 the level goes to 0.75, then stops at 0.6. With a fade of 0,
// drawCell uses the target directly and the levels aren't needed.
bool KT_View_SegmentSelector::updateLevels()
{
    if (mSoftFade == 0)
        return false;
    bool changed = false;
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < kSegments; ++k) {
            const float target = targetBrightness(r, k);
            float& level = mLevel[r][k];
            const float before = level;
            if (level > target)
                level = std::fmax(level - mSoftFade, target);
            else if (level < target)
                level = target;
            changed = changed || level != before;
        }
    return changed;
}

void KT_View_SegmentSelector::timer()
{
    bool changed = false;
    for (int r = 0; r < kRows; ++r) {
        if (!getParamInfo(4 + r))
            continue;
        const float v = getValue(4 + r);
        // Rounds to the nearest position. Values that aren't finite or are too large to convert
        // become -1, which matches no segment, so no cell lights.
        const int p = std::isfinite(v) && std::fabs(v) < 1.0e6f ? int(std::floor(v + 0.5f)) : -1;
        if (p != mMeterPosition[r]) {
            mMeterPosition[r] = p;
            changed = true;
        }
    }
    // updateLevels must stay on the left: after a true changed, || would skip it and the fade
    // would miss a step.
    if (updateLevels() || changed)
        invalidate();
}

// Unpacks a row's mask into its cells, the reverse of mask(): 13 switches on segments 0, 2 and 3
// and switches off the others. Ports from 4 up are ignored here because timer polls the meters.
void KT_View_SegmentSelector::setParameterValue(int port, const void* value)
{
    if (port >= 0 && port < kRows) {
        float v = 0;
        if (value)
            std::memcpy(&v, value, sizeof v);
        // The limit keeps the conversion to long in range even where long has 32 bits; anything
        // beyond it, or not finite, clears the row.
        const long bits = std::isfinite(v) && std::fabs(v) < 1.0e9f ? long(std::floor(v + 0.5f)) : 0;
        bool changed = false;
        for (int k = 0; k < kSegments; ++k) {
            const int on = (bits >> k) & 1;
            changed = changed || mSelected[port][k] != on;
            mSelected[port][k] = on;
        }
        if (changed)
            invalidate();
        KT_ViewControl::setParameterValue(port, value);
    }
}

// Turns clicks on the row buttons into a choice of one row or all rows. Switching a row on selects
// it alone; switching off the selected row returns to all rows.
void KT_View_SegmentSelector::listenerValueChanged(int slot, const void* value)
{
    if (mUpdatingRows || slot < 0 || slot >= kRows)
        return;
    float v = 0;
    if (value)
        std::memcpy(&v, value, sizeof v);
    if (v != 0) {
        if (slot != mSelectedRow) {
            mAllRows = false;
            mSelectedRow = slot;
        } else {
            debugPrint("switching on the row that's switched on...");
            return;
        }
    } else if (slot != mSelectedRow) {
        mSelectedRow = slot;
        mAllRows = false;
    } else {
        mSelectedRow = -1;
        mAllRows = true;
    }
    validateRowSelect();
}

// Sends the resulting state to all linked row buttons, because one click can change several of
// them. mUpdatingRows keeps their replies from being taken for new clicks.
void KT_View_SegmentSelector::validateRowSelect()
{
    debugPrint("validateRowSelect()");
    mUpdatingRows = true;
    for (int r = 0; r < kRows; ++r) {
        KT_ViewControlPort* provider = mListeners ? mListeners[r] : nullptr;
        if (!provider || !provider->owner || !provider->descriptor)
            continue;
        const float v = r == mSelectedRow || mAllRows ? 1.0f : 0.0f;
        provider->owner->setParameterValue(provider->descriptor->index, &v);
    }
    mUpdatingRows = false;
    invalidate();
}

// Updates the highlighted cell and repaints if it moved. The highlight follows findCellAt, so with
// one row selected it appears in that row, where a click would act, and not necessarily under the
// pointer.
void KT_View_SegmentSelector::hover(vec2 previous, vec2 point)
{
    const int oldRow = mHoverRow, oldSegment = mHoverSegment;
    mHoverRow = mHoverSegment = -1;
    int k = -1, r = -1;
    if (findCellAt(point, true, k, r)) {
        mHoverRow = r;
        mHoverSegment = k;
    }
    (void)previous;
    mLastMouse = point;
    const KT_Rect before = oldRow >= 0 ? cellRect(oldSegment, oldRow, false) : KT_Rect {};
    const KT_Rect after = mHoverRow >= 0 ? cellRect(mHoverSegment, mHoverRow, false) : KT_Rect {};
    if (!sameRect(before, after))
        invalidate();
}

bool KT_View_SegmentSelector::mouseEnter(vec2 point)
{
    hover(mLastMouse, point);
    return true;
}

void KT_View_SegmentSelector::mouseMoved(vec2 point) { hover(mLastMouse, point); }

void KT_View_SegmentSelector::mouseExit()
{
    if (mHoverRow >= 0)
        invalidate();
    mHoverRow = mHoverSegment = -1;
}

// Gives the cell under the pointer the stroke's value and sends the mask of its row.
void KT_View_SegmentSelector::paintAt(vec2 point)
{
    hover(mLastMouse, point);
    int k = -1, r = -1;
    if (!findCellAt(point, true, k, r))
        return;
    const int value = mPaintValue ? 1 : 0;
    // Lets a drag pass over the same cell many times while sending its row only once.
    if (mSelected[r][k] == value)
        return;
    mSelected[r][k] = value;
    const float bits = mask(r);
    ParameterValueSet(r, &bits);
    invalidate();
}

bool KT_View_SegmentSelector::mouseDown(vec2 point, int)
{
    int k = -1, r = -1;
    if (findCellAt(point, true, k, r)) {
        // The first cell decides for the whole stroke: starting on an unlit cell, the drag
        // switches cells on; starting on a lit one, it switches them off.
        mPaintValue = mSelected[r][k] == 0;
        paintAt(point);
    }
    return true;
}

void KT_View_SegmentSelector::mouseDrag(vec2 point, int) { paintAt(point); }

void KT_View_SegmentSelector::mouseUp(vec2 point, int) { paintAt(point); }

// Records all four rows as one step, and just once while the view's gesture flag stays set.
void KT_View_SegmentSelector::recordKeyUndo()
{
    if (!mView || mView->moveGestureOpen)
        return;
    for (int port = 0; port < kRows; ++port)
        addParameterUndo(port);
    mView->moveGestureOpen = true;
}

bool KT_View_SegmentSelector::handleKeyEvent(int code, int modifiers)
{
    if (code == kKeyBackspace) {
        recordKeyUndo();
        return true;
    }
    if (code == '+' || code == '-') {
        recordKeyUndo();
        invalidate();
        return true;
    }
    if (code >= '1' && code <= '8') {
        // With all rows chosen mSelectedRow is -1, which can't be used as an index, so the digit
        // keys fall back to row 0.
        if (mSelectedRow < 0 || mSelectedRow >= kRows)
            mSelectedRow = 0;
        int& segment = mSelected[mSelectedRow][code - '1'];
        segment = segment > 0 ? 0 : 1;
        const float bits = mask(mSelectedRow);
        ParameterValueSet(mSelectedRow, &bits);
        invalidate();
        return KT_ViewControl::handleKeyEvent(code, modifiers);
    }
    if (code >= 'a' && code <= 'd') {
        mSelectedRow = code - 'a';
        invalidate();
        return true;
    }
    return KT_ViewControl::handleKeyEvent(code, modifiers);
}

// Draws one cell at its brightness. A graphic for the row replaces everything below it, including
// the hover frame.
void KT_View_SegmentSelector::drawCell(KT_Context* context, int k, int r)
{
    KT_Rect rect = cellRect(k, r, true);
    const float b = mSoftFade > 0 ? mLevel[r][k] : targetBrightness(r, k);
    if (KT_Graphic* g = mGraphics[kRow1Graphic + r]) {
        g->draw(context, rect, b);
        return;
    }
    KT_Colour* rowColour = mColours[kRow1 + r];
    KT_Colour fill;
    fill.setRGBAf(1, 1, 1, b);
    const bool gradient = rowColour && rowColour->isGradient();
    if (gradient) {
        // In a gradient, brightness picks the position rather than the opacity: full brightness
        // takes position 0 and zero takes position 1.
        fill.setFromColourAt(*rowColour, 1 - b, 1);
    } else if (rowColour) {
        fill.setRGBAf(rowColour->red, rowColour->green, rowColour->blue, rowColour->alpha);
        fill.multiplyAlpha(b);
    }
    // A plain colour at zero brightness is fully transparent, so nothing is drawn; a gradient
    // still has a colour to show there.
    if (!gradient && b == 0)
        return;
    context->setColour(&fill);
    const bool circle = mHandleShape == 1;
    if (circle)
        context->fillCircle({ rect.x + rect.w / 2, rect.y + rect.h / 2 }, std::fmin(rect.w, rect.h) / 2);
    else
        context->fillRect(rect);
    if (mHoverSegment != k || mHoverRow != r)
        return;
    rect = { rect.x - 0.5f, rect.y - 0.5f, rect.w + 1, rect.h + 1 };
    if (KT_Colour* frame = mColours[kSelectFrame])
        context->setColour(frame);
    else if (rowColour)
        context->setColour(rowColour);
    if (circle)
        context->strokeCircle({ rect.x + rect.w / 2, rect.y + rect.h / 2 }, std::fmin(rect.w, rect.h) / 2, 1);
    else
        context->strokeRect(rect, 1);
}

void KT_View_SegmentSelector::draw(KT_Context* context)
{
    const KT_Rect& b = mBounds;
    KT_PadDrawing::drawBackdrop(context, b, mColours[kBackground], mColours[kBorder], mGraphics[kBackgroundGraphic]);
    // The row frame appears only while this control has the keyboard, as a sign of which row the
    // digit keys will change.
    if (mView && mView->getSelectedControl() == this && mView->isKeyControlEnabled() && mSelectedRow >= 0
        && mSelectedRow < kRows) {
        const int r = mSelectedRow;
        KT_Rect frame = b;
        if (mLayout == kLayoutRows)
            frame = { b.x, b.y + float(r) * b.h / 4, b.w, b.h / 4 };
        else if (mLayout == kLayout2x2)
            frame = { b.x + float(r % 2) * b.w / 16, b.y + float(r / 2) * b.h / 2, 15 * b.w / 16, b.h / 2 };
        context->setColourRGBA(1, 1, 1, 0.25f);
        context->strokeRect(frame, 1);
    }
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < kSegments; ++k)
            drawCell(context, k, r);
}
