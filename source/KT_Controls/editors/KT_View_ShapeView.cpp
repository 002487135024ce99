/*
 * Previews one editable shape at three values side by side: 0 on the left, the listened-to value
 * in the centre and 1 on the right. Below them, one strip of cells adjusts the shape's parameters
 * and another shows its colour slots and opens their menus. Stepping, creating and choosing a
 * shape all go through showShape, which refreshes the label, the colour views and the view
 * manager's current shape. boundsChanged computes the rectangles that both drawing and hit testing
 * use, so it has to run before either. The previews go through an offscreen context unless native
 * drawing is on; the strips are drawn straight into the context handed to draw.
 */
#include "KT_View_ShapeView.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
#include "KT_ObjectHost.h"
#include "KT_ShapeRadial.h"
#include "KT_ShapeRect.h"
#include "KT_ShapeTest.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int32_t kFloatKinds[] = { 1, 2 };
constexpr int32_t kIntegerKinds[] = { 0 };
// The position in this table is the slot number that listenerValueChanged receives, so a new row
// belongs at the end, together with a new case in that switch.
constexpr KT_PortDescriptor kListeners[] = {
    { 0, "Value", 2, kFloatKinds },
    { 1, "Preview Width", 2, kFloatKinds },
    { 2, "Preview Height", 2, kFloatKinds },
    { 3, "Prev Graphic", 1, kIntegerKinds },
    { 4, "Next Graphic", 1, kIntegerKinds },
};
// Serves as the name of both the single colour slot and the single graphic slot in the
// constructor.
constexpr char kBackground[][32] = { "Background" };
// Indexed by mToleranceIndex, in pixels. The labels in buildContextMenu, the clamp to 0..4 in draw
// and the five-wide command range in handleMenuItem all follow this order and length, so they
// change together.
constexpr float kTolerances[] = { 0, 0.0625f, 0.125f, 0.25f, 0.5f };
// Alpha is the low byte: 0x40 is 64 of 255, about a quarter opaque, and 0xc0 below is 192 of 255,
// about three quarters.
constexpr uint32_t kFaintWhite = 0xffffff40;
constexpr uint32_t kLightWhite = 0xffffffc0;

// Ignores case, so "alpha" sorts before "Beta". Names differing only in case count as equal, and
// the stable sorts that use this keep such objects in their list order.
bool lessByName(const KT_GuiObject* a, const KT_GuiObject* b)
{
    return strcasecmp(a->getName(), b->getName()) < 0;
}

// A case-sensitive prefix test: "default red" matches, "Default red" does not. The counts 7 and 5
// are the prefix lengths and must follow the strings if those change.
bool isDefaultName(const char* name)
{
    return std::strncmp(name, "default", 7) == 0 || std::strncmp(name, "WireC", 5) == 0;
}

// Tells the controls that show the graphic that its look changed.
void announce(KT_Graphic* graphic)
{
    if (graphic)
        graphic->sendMessage(KT_Graphic::kFlagControl, KT_Graphic::kMessageGraphicChanged, 0, graphic);
}

// Collected afresh on each call, so callers can check a kept pointer against the result before
// using it. A null view manager gives an empty list.
std::vector<KT_Shape*> editableShapes(KT_ViewMan* viewMan)
{
    std::vector<KT_Shape*> shapes;
    for (KT_Tree* node = viewMan ? viewMan->getGraphics() : nullptr; node; node = node->next) {
        auto* shape = dynamic_cast<KT_Shape*>(node);
        if (shape && shape->isEditable() && shape->isMutable() && shape->getGraphicClass() == KT_Shape::kClassShape)
            shapes.push_back(shape);
    }
    std::stable_sort(shapes.begin(), shapes.end(), lessByName);
    return shapes;
}

// The view's colours a menu offers: no gradient elements, only editable ones, by name.
std::vector<KT_Colour*> menuColours(KT_ViewMan* viewMan)
{
    std::vector<KT_Colour*> colours;
    KT_ObjectHost* host = viewMan ? viewMan->getObjectHost() : nullptr;
    const KT_ObjectHost::Entry* entries = host ? host->getEntries() : nullptr;
    for (int i = 0; entries && i < host->getCount(); ++i) {
        KT_Object* object = entries[i].object;
        // The table may hold empty entries and objects of other kinds; the flag test drops those
        // before the dynamic_cast is tried.
        if (!object || !(object->flags & KT_Colour::kFlagColour))
            continue;
        auto* colour = dynamic_cast<KT_Colour*>(object);
        if (colour && !colour->isElement && colour->isEditable())
            colours.push_back(colour);
    }
    std::stable_sort(colours.begin(), colours.end(), lessByName);
    return colours;
}

} // namespace

void KT_View_ShapeView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_ShapeView)), 300, 100, 0x1700, 6);
}

// bounds must point at four floats in the order x, y, width, height. The new control is returned
// as a bare pointer for the caller to keep.
KT_GuiObject* KT_View_ShapeView::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_ShapeView(static_cast<KT_ViewMan*>(viewMan), &rect);
}

KT_View_ShapeView::KT_View_ShapeView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_View_ShapeView::create;
    setDefaultName("ShapeView");
    KT_ControlClassDescriptor d;
    // The descriptor itself is a local, but the tables it points to have static lifetime, so the
    // pointers handed to initSlots stay valid after the constructor returns.
    d.numListeners = int32_t(std::size(kListeners));
    d.listenerDescriptors = kListeners;
    d.numColours = 1;
    d.colourNames = kBackground;
    d.numGraphics = 1;
    d.graphicNames = kBackground;
    initSlots(d);
    // Called here so that the squares, strips and offscreen context exist before the first draw or
    // mouse event. Naming the class makes plain that no derived override runs during construction.
    KT_View_ShapeView::boundsChanged();
}

KT_View_ShapeView::~KT_View_ShapeView() = default;

// Layout ------------------------------------------------------------------------------------------------

void KT_View_ShapeView::boundsChanged()
{
    KT_ViewControl::boundsChanged();
    const KT_Rect& b = mBounds;
    // The squares take the smaller of a third of the width less 4 and the height less 40, which is
    // left for the strips. For 300 by 100 that is min(96, 60) = 60. A view too small for either
    // gives 0, not a negative size.
    mSize = std::max(0.0f, std::min(std::floor(b.w / 3) - 4, b.h - 40));
    const float S = mSize;
    // The step that puts the third square flush with the right edge: with width 300 and S = 60 it
    // is 120, so the squares start at 0, 120 and 240.
    const float r = std::floor((b.w - S) / 2);
    for (int i = 0; i < 3; ++i)
        mSquares[i] = { b.x + float(i) * r, b.y, S, S };
    // Two fifths of the height under the squares, rounded down, go to the colours and the rest to
    // the parameters. With height 100 and S = 60, the colour strip is 16 high and the parameter
    // strip 24, so together they reach the bottom edge exactly.
    const float u = std::floor((b.h - S) * 0.4f);
    mParameterStrip = { b.x, b.y + S, b.w, b.h - S - u };
    mColourStrip = { b.x, b.y + S + (b.h - S - u), b.w, u };
    // The offscreen context is created once and then only resized. Negative bounds are raised to 0
    // before they become its pixel size.
    if (mOffscreen)
        mOffscreen->setSize(int(std::max(b.w, 0.0f)), int(std::max(b.h, 0.0f)));
    else if (mView)
        mOffscreen.reset(mView->createContext(b));
}

KT_Rect KT_View_ShapeView::centreRect() const
{
    const float S = mSize;
    // The inset on each side runs from 0 at a preview width of 1 to 0.4 S at 0, so the centre
    // keeps between a fifth and all of the square. With S = 60 and a width of 0.5 the inset is 12
    // and 36 remain, the same 36 that listenerValueChanged gives the shape.
    const float ix = std::round(0.4f * S * (1 - mPreviewWidth));
    const float iy = std::round(0.4f * S * (1 - mPreviewHeight));
    const KT_Rect& c = mSquares[1];
    return { c.x + ix, c.y + iy, S - 2 * ix, S - 2 * iy };
}

// Maps an x position to one of n equal cells. With a strip at x = 10, width 200 and n = 4, x = 110
// gives 100 * 4 / 200 = cell 2. An empty strip or no cells gives 0, so callers check the count
// first.
int KT_View_ShapeView::column(const KT_Rect& strip, int n, float x)
{
    if (n <= 0 || strip.w <= 0)
        return 0;
    const double at = std::trunc(double(x - strip.x) * n / strip.w);
    // inside counts the right edge as a hit, where the quotient is n itself (x = 210 gives 4 in
    // the example), so the clamp brings it back to the last cell. A value that is not finite is
    // replaced before the conversion to int, which would be undefined for it.
    return int(std::clamp(std::isfinite(at) ? at : 0.0, 0.0, double(n - 1)));
}

bool KT_View_ShapeView::inside(const KT_Rect& r, vec2 p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// Drawing -----------------------------------------------------------------------------------------------

void KT_View_ShapeView::draw(KT_Context* context)
{
    if (!context) {
        if (mNative)
            debugPrint("Woops, inContext == NULL");
        return;
    }
    KT_Context* target = context;
    if (!mNative && mOffscreen && mOffscreen->getBitmap()) {
        target = mOffscreen.get();
        // Shifts the view's coordinates so that its top left corner lands on pixel 0,0 of the
        // bitmap; the drawing code can then use the same rectangles for either target. The bitmap
        // is cleared because it still holds the previous draw.
        target->setOrigin(-mBounds.x, -mBounds.y);
        target->clearBitmap();
        target->setSimplifyTolerance(kTolerances[std::clamp(mToleranceIndex, 0, 4)]);
    }
    // The background goes to the real context, not to target, so it lies beneath the offscreen
    // previews when they are copied over it below.
    if (mNumGraphics > 0 && mGraphics[0])
        mGraphics[0]->draw(context, mBounds, 1.0f);
    if (mNumColours > 0 && mColours[0]) {
        context->setColour(mColours[0]);
        context->fillRect({ mBounds.x + 1, mBounds.y + 1, mBounds.w - 2, mBounds.h - 2 });
    }
    if (!mShape) {
        context->setFontSize(24);
        context->setColourRGBA8(kFaintWhite);
        context->drawText("no shape selected", &mBounds, 1, 1);
    } else {
        // The hover recolouring announces its own changes: they must not ask for the next draw.
        mDrawingPreviews = true;
        drawPreviews(target);
        mDrawingPreviews = false;
    }
    // Needed only when the previews were drawn offscreen; native drawing has already put them in
    // context.
    if (target != context)
        target->drawContext(context, &mBounds, 0);
    if (mShape)
        drawStrips(context);
}

// Draws the two end squares first and the centre last. While a slot is hovered the shape's own
// colours are changed, so code added here must not return before the loop at the end that puts
// them back.
void KT_View_ShapeView::drawPreviews(KT_Context* T)
{
    // A hovered colour slot shows alone: the others are drawn invisible for this draw only.
    const int colourCount = std::min(mShape->getNumColours(), KT_Shape::kMaxColours);
    std::vector<KT_Colour*> saved;
    if (mHoveredSlot >= 0 && mHoveredSlot < colourCount && mView) {
        KT_Colour* invisible = mView->findColour("invisible");
        KT_Colour* transWhite = mView->findColour("trans white");
        for (int i = 0; i < colourCount; ++i) {
            // Saved for every slot, changed or not, so that an index into saved is also the slot
            // number when the colours are restored.
            saved.push_back(mShape->getColour(i));
            if (i != mHoveredSlot)
                mShape->setColour(i, invisible);
            else if (!saved.back())
                mShape->setColour(i, transWhite);
            else
                continue;
            announce(mShape);
        }
    }
    T->setFontSize(8);
    T->setColourRGBA8(kFaintWhite);
    const KT_Rect& l = mSquares[0];
    const KT_Rect left { l.x - 0.7f, l.y - 0.7f, l.w + 1.4f, l.h + 1.4f };
    T->strokeRect(left, 1);
    if (mBackgroundSquare)
        mBackgroundSquare->draw(T, left, 0);
    mShape->draw(T, left, 0.0f);
    T->setColourRGBA8(kFaintWhite);
    T->strokeRect(mSquares[2], 1);
    if (mBackgroundSquare)
        mBackgroundSquare->draw(T, mSquares[2], 1);
    mShape->draw(T, mSquares[2], 1.0f);

    const KT_Rect centre = centreRect();
    // The clock is read right before and right after the centre draw, so the time shown leaves out
    // the end squares, the pixel count and the text.
    const auto started = std::chrono::steady_clock::now();
    if (mBenchmark)
        T->resetPaintedPixelCount();
    mShape->draw(T, centre, mValue);
    if (mBenchmark) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        int covered = 0;
        if (const uint32_t* bits = T->getBitmap()) {
            const vec2 o = T->getOrigin();
            // Adding the origin turns view coordinates into bitmap ones: with the view at x = 100
            // the origin is -100, and a centre at x = 232 starts at column 132. The limits keep
            // the scan inside the bitmap when the square reaches past it.
            for (int y = std::max(0, int(centre.y + o.y)); y < std::min(T->getHeight(), int(centre.y + o.y + centre.h)); ++y)
                for (int x = std::max(0, int(centre.x + o.x)); x < std::min(T->getWidth(), int(centre.x + o.x + centre.w)); ++x)
                    covered += (bits[size_t(y) * size_t(T->getRowLength()) + size_t(x)] >> 24) != 0;
        }
        const int area = int(centre.w * centre.h);
        char lines[5][96];
        std::snprintf(lines[0], sizeof lines[0], "Rendered micros: %d", int(micros.count()));
        std::snprintf(lines[1], sizeof lines[1], "Points: %d", T->getFilledPointCount());
        std::snprintf(lines[2], sizeof lines[2], "Optimized: %d", T->getFilledPointCount() - T->getRemovedPointCount());
        std::snprintf(lines[3], sizeof lines[3], "Tolerance [px]: %s",
            KT_STD::DecimalText(T->getSimplifyTolerance(), 4).c_str());
        // For a centre of 36 by 36 the area is 1296, and 648 covered pixels print as 50 percent.
        // An empty centre prints 0 and avoids dividing by zero.
        std::snprintf(lines[4], sizeof lines[4], "Cover: ca. %d on %d px (percent %d)", covered, area,
            area > 0 ? covered * 100 / area : 0);
        T->setFontSize(16);
        T->setColourRGBA8(kFaintWhite);
        for (int i = 0; i < 5; ++i) {
            const KT_Rect line { mSquares[1].x, mSquares[1].y + 20.0f * float(i), mSquares[1].w, 50 };
            T->drawText(lines[i], &line, 0, 1);
        }
    }
    T->setColourRGBA8(kFaintWhite);
    T->strokeRect(centre, 1);
    if (mBackgroundSquare)
        mBackgroundSquare->draw(T, centre, mValue);
    for (size_t i = 0; i < saved.size(); ++i) {
        // Slots that still hold their saved colour are skipped, so only those changed above are
        // set and announced again. With no hover, saved is empty and nothing happens.
        if (mShape->getColour(int(i)) == saved[i])
            continue;
        mShape->setColour(int(i), saved[i]);
        announce(mShape);
    }
}

// Turns one property record into the text of a parameter cell. The record's kind decides how its
// untyped pointer is read, so the two must agree. A null value or a kind not listed gives an empty
// string.
std::string KT_View_ShapeView::formatPropertyValue(const KT_View_Property& r)
{
    char text[64] = {};
    if (!r.value)
        return {};
    switch (r.kind) {
    case KT_View_Property::kFloat:
        std::snprintf(
            text, sizeof text, "%s", KT_STD::DecimalText(*static_cast<const float*>(r.value), 6).c_str());
        break;
    case KT_View_Property::kInt: std::snprintf(text, sizeof text, "%d", *static_cast<const int32_t*>(r.value)); break;
    case KT_View_Property::kText: std::snprintf(text, sizeof text, "%s", static_cast<const char*>(r.value)); break;
    case KT_View_Property::kBool: std::snprintf(text, sizeof text, "%s", *static_cast<const bool*>(r.value) ? "Yes" : "No"); break;
    default: break;
    }
    // Keeps at most the first 31 characters, so a long text property cannot fill the strip.
    return std::string(text).substr(0, 31);
}

void KT_View_ShapeView::drawStrips(KT_Context* context)
{
    context->setFontSize(8);
    const int N = mParameterCount;
    if (N > 0) {
        KT_View_Property records[KT_View_Property::kTableSize];
        // Record i is shown under parameter i, which relies on the shape listing its parameters
        // first and in the same order. Parameters beyond the returned count get a name but no
        // value.
        const int count = mShape->getProperties(records, KT_View_Property::kTableSize);
        const float w = mParameterStrip.w / float(N);
        for (int i = 0; i < N; ++i) {
            const KT_Rect cell { mParameterStrip.x + w * float(i), mParameterStrip.y, w, mParameterStrip.h };
            context->setColourRGBA8(kFaintWhite);
            context->strokeRect(cell, 1);
            context->setColourRGBA8(kLightWhite);
            // The name is centred in the upper half and the value in the whole cell, which places
            // the value below the name.
            const KT_Rect upper { cell.x, cell.y, cell.w, cell.h / 2 };
            context->drawText(mShape->getParameterName(i), &upper, 1, 1);
            if (i < count)
                context->drawText(formatPropertyValue(records[i]).c_str(), &cell, 1, 1);
        }
    }
    const int M = std::min(mShape->getNumColours(), KT_Shape::kMaxColours);
    if (M <= 0)
        return;
    const float w = mColourStrip.w / float(M);
    for (int i = 0; i < M; ++i) {
        const KT_Rect cell { mColourStrip.x + w * float(i), mColourStrip.y, w, mColourStrip.h };
        if (KT_Colour* colour = mShape->getColour(i)) {
            context->setColour(colour);
            context->fillRect({ cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4 });
        }
        context->setColourRGBA8(kFaintWhite);
        context->strokeRect(cell, 1);
        char name[32] = {};
        mShape->getColourName(i, name, sizeof name);
        context->setColourRGBA8(kLightWhite);
        context->drawText(name, &cell, 1, 1);
    }
}

// Mouse and listeners ---------------------------------------------------------------------------------

bool KT_View_ShapeView::mouseDown(vec2 point, int)
{
    // Without a shape there are no cells to hit, so a press anywhere opens the context menu. The
    // result is true only for a press that starts a parameter drag; the presses that open a menu
    // return false.
    if (!mShape) {
        showMenuAt(point, buildContextMenu());
        return false;
    }
    if (inside(mParameterStrip, point) && mParameterCount > 0) {
        mDraggedParameter = column(mParameterStrip, mParameterCount, point.x);
        mLastMouse = point;
        mShape->adjustParameter(mDraggedParameter, 0);
        return true;
    }
    // Cleared before a menu opens, so that a drag or release arriving afterwards does not move the
    // parameter used last.
    mDraggedParameter = -1;
    const int colours = mShape->getNumColours();
    if (inside(mColourStrip, point) && colours > 0)
        showMenuAt(point, buildColourMenu(column(mColourStrip, colours, point.x)));
    else
        showMenuAt(point, buildContextMenu());
    return false;
}

void KT_View_ShapeView::mouseDrag(vec2 point, int)
{
    if (mDraggedParameter >= 0 && mShape && point.y != mLastMouse.y) {
        // Upward movement raises the parameter: going from y = 50 to y = 45 passes 5. The
        // parameter stays the one picked at the press, even if the pointer leaves its cell, and
        // the last position is updated each time so that only the new movement is passed.
        mShape->adjustParameter(mDraggedParameter, mLastMouse.y - point.y);
        invalidate();
    }
    mLastMouse = point;
}

void KT_View_ShapeView::mouseUp(vec2 point, int modifiers)
{
    // Applies whatever movement came after the last drag event; a release at the same height
    // changes nothing.
    mouseDrag(point, modifiers);
}

void KT_View_ShapeView::mouseWheel(float amount, int)
{
    // The wheel call brings no position, so the view manager's last one picks the cell, or this
    // control's own when there is no manager.
    const vec2 point = mView ? mView->getLastMousePosition() : mLastMouse;
    if (mShape && mParameterCount > 0 && inside(mParameterStrip, point)) {
        mShape->adjustParameter(column(mParameterStrip, mParameterCount, point.x), amount);
        invalidate();
    } else {
        mDraggedParameter = -1;
    }
}

void KT_View_ShapeView::mouseMoved(vec2 point)
{
    const int colours = mShape ? mShape->getNumColours() : 0;
    const int hovered = colours > 0 && inside(mColourStrip, point) ? column(mColourStrip, colours, point.x) : -1;
    // Redraws only when the slot changes, not for each movement within a cell. Leaving the strip
    // gives -1, which brings all colours back in the next draw.
    if (hovered != mHoveredSlot) {
        mHoveredSlot = hovered;
        invalidate();
    }
}

void KT_View_ShapeView::mouseExit()
{
    if (mHoveredSlot != -1) {
        mHoveredSlot = -1;
        invalidate();
    }
}

void KT_View_ShapeView::listenerValueChanged(int slot, const void* value)
{
    // Each slot's value is read as a float, including those of the two stepping slots; null counts
    // as 0.
    const float v = value ? *static_cast<const float*>(value) : 0.0f;
    const float S = mSize;
    switch (slot) {
    case kValue: mValue = v; break;
    case kPreviewWidth:
        mPreviewWidth = v;
        // Resizes the shape itself, not just the preview, to the size centreRect computes: from
        // 0.2 S at 0 up to S at 1. With S = 60, 0.5 gives 24 + 12 = 36.
        if (mShape)
            mShape->setWidth(std::round(v * 0.8f * S + 0.2f * S));
        break;
    case kPreviewHeight:
        mPreviewHeight = v;
        if (mShape)
            mShape->setHeight(std::round(v * 0.8f * S + 0.2f * S));
        break;
    case kPrevGraphic:
        // Steps on a non-zero value only, so a button returning to 0 does not step a second time.
        if (v != 0) {
            debugPrint("PREVIOUS Graphic");
            showPreviousShape();
        }
        break;
    case kNextGraphic:
        if (v != 0) {
            debugPrint("NEXT Graphic");
            showNextShape();
        }
        break;
    default: break;
    }
    invalidate();
}

// Shapes and colours ------------------------------------------------------------------------------------

void KT_View_ShapeView::showShape(KT_Shape* shape)
{
    // Set before the calls below because updateColourViews reads the shape from here. With null
    // the parameter count keeps its old value, so code that uses the count has to test mShape
    // first, as the drawing and mouse methods do.
    mShape = shape;
    if (shape) {
        mParameterCount = shape->getNumParameters();
        setLabelText(shape->getName());
    } else {
        setLabelText("shape lab");
    }
    updateColourViews();
    invalidate();
    if (mView)
        mView->setCurrentShape(shape);
}

void KT_View_ShapeView::showStep(bool forward)
{
    std::vector<KT_Shape*> shapes = editableShapes(mView);
    // Stepping back is stepping forward through the reversed list, so the search and the
    // wrap-around below serve both directions.
    if (!forward)
        std::reverse(shapes.begin(), shapes.end());
    if (shapes.empty()) {
        showShape(nullptr);
        return;
    }
    const auto at = std::find(shapes.begin(), shapes.end(), mShape);
    // Wraps at the end: among A, B and C, next from C is A and previous from A is C. A shape no
    // longer in the list, or none, starts at the front, which is A going forward and C going back.
    // Only addresses are compared, so the old shape is not touched.
    showShape(at != shapes.end() && at + 1 != shapes.end() ? *(at + 1) : shapes.front());
}

void KT_View_ShapeView::showNextShape()
{
    showStep(true);
}

void KT_View_ShapeView::showPreviousShape()
{
    showStep(false);
}

void KT_View_ShapeView::updateColourViews()
{
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    const int colours = mShape ? mShape->getNumColours() : 0;
    // The views are numbered from 1 and the slots from 0, so view n gets slot n - 1. Views beyond
    // the shape's slots are sent a null colour, which replaces what an earlier shape with more
    // slots had sent them. A view that is not found is skipped.
    for (int n = 1; n <= 16; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "*i*Col_Co%d", n);
        KT_GuiObject* view = root ? KT_GuiObject::findByName(root, name) : nullptr;
        if (!view) {
            debugPrint("no colour view %s", name);
            continue;
        }
        KT_Colour* colour = nullptr;
        if (n - 1 < colours) {
            colour = mShape->getColour(n - 1);
            debugPrint("setting colour for shape c #%d", n - 1);
        }
        view->receiveMessage(this, kMessageColourView, n - 1, colour);
    }
}

// The one route for colours picked from this control's menus. The shape is changed first, so that
// the controls told about it and the colour views read the new colour. A null colour is valid and
// empties the slot.
void KT_View_ShapeView::colourChosen(int slot, KT_Colour* colour)
{
    if (!mShape)
        return;
    mShape->setColour(slot, colour);
    announce(mShape);
    updateColourViews();
    if (mView)
        mView->setEditedColour(colour);
    invalidate();
}

void KT_View_ShapeView::setEditedColour(KT_Colour* colour, int index)
{
    colourChosen(index, colour);
}

void KT_View_ShapeView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageGraphicChanged && mShape && data == mShape) {
        if (!mDrawingPreviews)
            invalidate();
    } else if (message == kMessageAddSlotItems && mShape && mView && data) {
        // The sender (a colour) offers itself to each slot's submenu m + i of the menu being built.
        const int first = *static_cast<const int*>(data);
        auto* named = dynamic_cast<KT_GuiObject*>(sender);
        // The slot goes into the high 16 bits of the id and the command into the low 16, which
        // handleMenuItem takes apart again: slot 2 gives 0x20000 plus the command. The data
        // pointer is the KT_Object address, the form that method compares with.
        for (int i = 0; named && i < std::min(mShape->getNumColours(), KT_Shape::kMaxColours); ++i)
            mView->addMenuItem(first + i, (i << 16) | kCommandSlotColour, named->getName(), nullptr,
                KT_ViewMan::kFlagCopyText, static_cast<void*>(sender));
    } else if (message == kMessageAddShapeItem && mView && data) {
        auto* shape = dynamic_cast<KT_Shape*>(sender);
        if (shape && shape->getGraphicClass() == KT_Shape::kClassShape)
            mView->addMenuItem(*static_cast<const int*>(data), kCommandShowShape, shape->getName(), nullptr,
                KT_ViewMan::kFlagCopyText, static_cast<void*>(sender));
    } else if (message == kMessageColourChosen && mShape && value >= 0 && value < mShape->getNumColours()) {
        // Sets and announces the colour but, unlike colourChosen, neither sends the colours out to
        // the colour views again nor changes the view manager's edited colour.
        mShape->setColour(value, static_cast<KT_Colour*>(data));
        announce(mShape);
    }
    // Reached for every message, including those handled above, so the base class sees them all.
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// The kind numbers are shared with the table in buildContextMenu and the 1 to 10 range in
// handleMenuItem, so a new kind needs all three. An unknown kind returns null and leaves the shown
// shape as it is.
KT_Shape* KT_View_ShapeView::createShape(int kind)
{
    const int path = mView ? mView->getThemeIndex() : 0;
    KT_Shape* shape = nullptr;
    switch (kind) {
    case 1: shape = new KT_ShapeCirc(mView, path); break;
    case 2: shape = new KT_ShapeRotateTri(mView, path); break;
    case 3: shape = new KT_RoundRect(mView, path); break;
    case 4: shape = new KT_CellShape(mView, path); break;
    case 5: shape = new KT_CaptionRect(mView, path); break;
    case 6: shape = new KT_ShapeStar(mView, path); break;
    case 7: shape = new KT_ShapeTickRing(mView, path); break;
    case 8: shape = new KT_ShapeHexaRect(mView, path); break;
    case 9: shape = new KT_MiterTest(mView, path); break;
    case 10: shape = new KT_RingTest(mView, path); break;
    default: return nullptr;
    }
    // Puts the new shape in the submenu of path 1 in the context menu, or in the menu itself when
    // there are fewer than two paths.
    shape->setPathIndex(1);
    shape->setEditFlags(true, false, false);
    if (mView)
        mView->addGraphic(shape);
    // Comes after addGraphic so that the shape is already among the view's graphics when it
    // becomes the current one.
    showShape(shape);
    return shape;
}

// Menus -------------------------------------------------------------------------------------------------

void KT_View_ShapeView::fillColourItems(KT_Menu::Menu& menu, int slot, bool byNameOnly)
{
    KT_Colour* current = mShape && slot < mShape->getNumColours() ? mShape->getColour(slot) : nullptr;
    // Builds the action for one colour. Slot and colour are captured by value because the action
    // runs after this method has returned.
    auto choose = [this, slot](KT_Colour* colour) { return [this, slot, colour] { colourChosen(slot, colour); }; };
    menu.addAction("None", true, choose(nullptr));
    menu.addSeparator();
    const std::vector<KT_Colour*> colours = menuColours(mView);
    // The last chosen colour only while it is still one of the view's.
    KT_Colour* last = mView ? mView->getEditedColour() : nullptr;
    if (last && std::find(colours.begin(), colours.end(), last) != colours.end()) {
        menu.addAction(last->getName(), true, choose(last))->setChecked(last == current);
        menu.addSeparator();
    }
    KT_Menu::Menu* standard = menu.addSubMenu("Standard", false);
    KT_Menu::Menu* defaults = menu.addSubMenu("Default", false);
    for (KT_Colour* colour : colours) {
        KT_Menu::Menu* into = &menu;
        // With byNameOnly the name alone sends a colour to "Default"; otherwise it must be mutable
        // as well. An immutable "default red" is therefore under "Default" in the context menu but
        // under "Standard" in a slot's own menu. Mutable colours with other names go straight into
        // the menu.
        if (byNameOnly ? isDefaultName(colour->getName()) : colour->isMutable() && isDefaultName(colour->getName()))
            into = defaults;
        else if (!colour->isMutable())
            into = standard;
        KT_Menu::Action* action = into->addAction(colour->getName(), true, choose(colour));
        if (action && colour == current)
            action->setChecked(true);
    }
}

std::unique_ptr<KT_Menu::Menu> KT_View_ShapeView::buildColourMenu(int slot)
{
    auto menu = std::make_unique<KT_Menu::Menu>(mView);
    fillColourItems(*menu, slot, false);
    return menu;
}

std::unique_ptr<KT_Menu::Menu> KT_View_ShapeView::buildContextMenu()
{
    auto menu = std::make_unique<KT_Menu::Menu>(mView);
    KT_Menu::Menu* create = menu->addSubMenu("Create new", false);
    const std::pair<const char*, int> kinds[] = { { "Circ Shape", 1 }, { "Ticks", 7 }, { "Rot Triangle", 2 },
        { "Star Shape", 6 }, { "Rounded Rect", 3 }, { "Cell Shape", 4 }, { "Captioned Rect", 5 }, { "Hexrect", 8 },
        { "KT_MiterTest", 9 }, { "KT_RingTest", 10 } };
    // The lambda copies kind into a variable of its own, since a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [text, kind] : kinds)
        create->addAction(text, true, [this, kind = kind] { createShape(kind); });
    menu->addSeparator();

    if (mShape) {
        // The slots' colours; the shape itself is neither duplicated nor renamed here.
        for (int i = 0; i < std::min(mShape->getNumColours(), KT_Shape::kMaxColours); ++i) {
            char name[32] = {};
            mShape->getColourName(i, name, sizeof name);
            fillColourItems(*menu->addSubMenu(name, true), i, true);
        }
        menu->addSeparator();
    }
    const std::vector<KT_Shape*> shapes = editableShapes(mView);
    KT_Graphic* current = mView ? mView->getCurrentShape() : nullptr;
    // The current shape is looked up by address in the fresh list before it is cast or asked for
    // its name, so a pointer to a shape that is gone is not followed.
    if (current && std::find(shapes.begin(), shapes.end(), current) != shapes.end()) {
        auto* shape = static_cast<KT_Shape*>(current);
        menu->addAction(shape->getName(), true, [this, shape] { showShape(shape); });
        menu->addSeparator();
    }
    const int paths = mView ? mView->getNumPaths() : 0;
    // Every entry starts as the main menu and those from 1 up are replaced by submenus, so path 0
    // lists its shapes directly. The size is at least 1 so that entry 0 exists even without paths.
    std::vector<KT_Menu::Menu*> pathMenus(size_t(std::max(paths, 1)), menu.get());
    for (int p = 1; p < paths; ++p)
        pathMenus[size_t(p)] = menu->addSubMenu(mView->getPathName(p), true);
    for (KT_Shape* shape : shapes) {
        // An index outside the known paths falls back to 0: with three paths, index 2 goes to its
        // submenu and index 5 to the main menu.
        const int p = shape->getPathIndex() >= 0 && shape->getPathIndex() < paths ? shape->getPathIndex() : 0;
        pathMenus[size_t(p)]->addAction(shape->getName(), true, [this, shape] { showShape(shape); });
    }
    menu->addSeparator();

    std::vector<KT_Graphic*> squares;
    for (KT_Tree* node = mView ? mView->getGraphics() : nullptr; node; node = node->next)
        if (auto* g = dynamic_cast<KT_Graphic*>(node); g && g->isEditable() && g->getWidth() == g->getHeight())
            squares.push_back(g);
    if (!squares.empty()) {
        std::stable_sort(squares.begin(), squares.end(), lessByName);
        KT_Menu::Menu* backgrounds = menu->addSubMenu("Background Squares", false);
        backgrounds->addAction("None", true, [this] { mBackgroundSquare = nullptr; invalidate(); });
        backgrounds->addSeparator();
        for (KT_Graphic* g : squares)
            backgrounds->addAction(g->getName(), true, [this, g] { mBackgroundSquare = g; invalidate(); });
    }
    menu->addAction("Prefer native drawing", false, [this] { runToggle(kCommandNative); })->setChecked(mNative);
    menu->addAction("Supersize", false, [this] { runToggle(kCommandSupersize); })->setChecked(mSupersize);
    menu->addAction("Benchmark", false, [this] { runToggle(kCommandBenchmark); })->setChecked(mBenchmark);
    KT_Menu::Menu* tolerance = menu->addSubMenu("Optimize Tolerance", false);
    const char* tolerances[] = { "Off", "1/16th pixel", "1/8th pixel", "1/4th pixel", "1/2th pixel" };
    for (int i = 0; i < 5; ++i)
        tolerance->addAction(tolerances[i], true, [this, i] { mToleranceIndex = i; invalidate(); })->setChecked(i == mToleranceIndex);
    return menu;
}

int KT_View_ShapeView::showMenuAt(vec2 point, std::unique_ptr<KT_Menu::Menu> menu)
{
    if (!mView || !menu)
        return 0;
    // The view owns the menu, so entries other controls added through messages 58 and 59 reach
    // handleMenuItem; the model's own actions run first.
    mView->beginMenu(this, point, 0);
    // The menu's contents are moved out and the emptied object is freed on return. The 0 given to
    // beginMenu is the tag that handleMenuItem expects.
    return mView->showMenu(std::move(*menu), 0);
}

namespace {

// An entry's object only while it is still one of the view manager's: an entry may outlive what it names.
template <class T> T* listedGraphic(KT_ViewMan* viewMan, void* data)
{
    // Walks the live list and compares addresses, so data itself is never followed. It must be a
    // KT_Object address, because another base of the same object could have a different one. An
    // object of the wrong type gives null, like one that is gone.
    for (KT_Tree* node = viewMan && data ? viewMan->getGraphics() : nullptr; node; node = node->next)
        if (auto* object = dynamic_cast<KT_Object*>(node); object && static_cast<void*>(object) == data)
            return dynamic_cast<T*>(object);
    return nullptr;
}

} // namespace

bool KT_View_ShapeView::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // An index of 0, a missing item or a menu with another tag is not this control's business and
    // goes to the base class.
    if (chosenIndex == 0 || !item || menuTag != 0)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    const int command = item->id & 0xffff;
    const int n = (item->id >> 16) & 0xffff;
    switch (command) {
    case kCommandShowShape:
        // If the shape is gone the lookup gives null, and showShape then leaves the view with no
        // shape selected.
        showShape(listedGraphic<KT_Shape>(mView, item->data));
        return true;
    case kCommandSlotColour: {
        KT_Colour* colour = nullptr;
        // No data means "no colour" and empties the slot. Data that matches none of the offered
        // colours leaves the slot unchanged, so the two cases must stay apart.
        if (item->data) {
            for (KT_Colour* c : menuColours(mView))
                if (static_cast<void*>(static_cast<KT_Object*>(c)) == item->data)
                    colour = c;
            if (!colour)
                return true; // the colour is gone: nothing to put in
        }
        setEditedColour(colour, n);
        return true;
    }
    case kCommandCreate:
        // Here the high half of the id is no slot but a second command: a shape kind, a toggle, a
        // tolerance or the background. The ranges are tested in turn, so a new value must not fall
        // inside an earlier one.
        if (n >= 1 && n <= 10) {
            createShape(n);
            invalidate();
            return true;
        }
        if (n == kCommandNative || n == kCommandSupersize || n == kCommandBenchmark) {
            runToggle(n);
            return true;
        }
        if (n >= kCommandTolerance && n < kCommandTolerance + 5) {
            mToleranceIndex = n - kCommandTolerance;
            invalidate();
            return true;
        }
        if (n == kCommandBackground) {
            mBackgroundSquare = listedGraphic<KT_Graphic>(mView, item->data);
            invalidate();
            return true;
        }
        break;
    default:
        break;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_ShapeView::runToggle(int command)
{
    if (command == kCommandNative) {
        mNative = !mNative;
    } else if (command == kCommandBenchmark) {
        mBenchmark = !mBenchmark;
    } else if (command == kCommandSupersize) {
        mSupersize = !mSupersize;
        if (KT_ViewControl* parent = parentControl()) {
            // Doubling and halving cancel out, so switching on and off again returns the parent to
            // its former scale. Without a parent only the flag changes.
            const float f = mSupersize ? 2.0f : 0.5f;
            parent->scaleBy(false, false, f, f);
        }
    }
    invalidate();
}
