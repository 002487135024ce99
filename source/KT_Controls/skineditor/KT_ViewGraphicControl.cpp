/*
 * Edits layered stack graphics in place. Menu choices arrive in handleMenuItem, which makes or
 * picks a stack, hands it to editStack, or adds folders, images and effects through attachLayer.
 * draw paints the stack into a kept off-screen picture, copies that to the window and lays two
 * rows of values over it, rebuilding the tables behind them as it goes. The mouse code reads those
 * same tables to decide which value is dragged or wheeled, and otherwise moves or resizes the
 * selected layers. The edited stack, its selection and the cached layer table are the state these
 * parts share.
 */
#include "KT_ViewGraphicControl.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_NumberFit.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"
#include "KT_View_NodeView.h"
#include "KT_View_StackFilters.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char kColourNames[1][32] = { "Background" };
const char kGraphicNames[2][32] = { "GraphicControlBackground", "EditImage" };

// What "Add New..." offers; only the first two make a layer so far.
const KT_NameCell kEffectNames[] = { { "blur" }, { "hsv" }, { "gamma" }, { "noise" }, { "b+c" }, { "turbulence" },
    { "gradient" }, { "mask" }, { "glow" }, { "texture" }, { "" } };

// Views the blend mode table as an array of ItemName so that findEnumIndex can search it. This
// holds only while one KT_NameCell has exactly the size and layout of one ItemName.
const KT_View_Property::ItemName* blendModeItems()
{
    return reinterpret_cast<const KT_View_Property::ItemName*>(kBlendModeNames);
}

// Every layer of the sub-tree, depth first, the node itself first.
template <typename Visit> void forEachLayer(KT_Tree* node, Visit visit)
{
    // The loop walks siblings and the recursion walks children, so siblings that follow the start
    // node are visited too. A null start visits nothing, which lets callers pass an empty stack's
    // root unchecked.
    for (; node; node = node->next) {
        if (auto* layer = dynamic_cast<KT_View_StackElement*>(node))
            visit(layer);
        // Done for nodes that are not layers as well, so layers below such a node are still
        // reached.
        forEachLayer(node->firstChild, visit);
    }
}

// A drag or wheel step applied to a record by its kind; texts are left alone.
void stepRecord(KT_View_Property& record, float amount, bool on)
{
    // Records without storage are shown as "n/a" by valueText and cannot be stepped.
    if (!record.value)
        return;
    switch (record.kind) {
    case KT_View_Property::kBool:
        *static_cast<bool*>(record.value) = on;
        break;
    // The product is cut to a whole number before it is added: amount 3 with step 0.5 gives 1.5
    // and adds 1, and a product below 1 changes nothing. The sum is then held within the record's
    // range.
    case KT_View_Property::kInt: {
        auto* v = static_cast<int32_t*>(record.value);
        *v = std::clamp(*v + int(amount * record.step), int(record.minimum), int(record.maximum));
        break;
    }
    case KT_View_Property::kFloat: {
        auto* v = static_cast<float*>(record.value);
        *v = std::clamp(*v + amount * record.step, record.minimum, record.maximum);
        break;
    }
    default:
        break;
    }
}

} // namespace

void KT_ViewGraphicControl::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_ViewGraphicControl>,
        int(sizeof(KT_ViewGraphicControl)), 128, 128, 0x1700, 6);
}

KT_ViewGraphicControl::KT_ViewGraphicControl(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_ViewGraphicControl>;
    KT_ControlClassDescriptor d;
    d.numColours = 1;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    // The descriptor points at the static name tables, whose order is the slot order. draw reads
    // slot 0 of both, the background colour and the background graphic.
    initSlots(d);
    setDefaultName(kTypeName);
    boundsChanged();
}

KT_ViewGraphicControl::~KT_ViewGraphicControl()
{
    // The layers outlive the control in the view's graphics: they must not call it any more.
    if (mStack)
        forEachLayer(mStack->getRoot(), [this](KT_View_StackElement* layer) {
            // A layer that has since been given another listener is left alone; only links that
            // lead back to this control are cut.
            if (layer->getListener() == this)
                layer->setListener(nullptr);
        });
    mOffscreen.reset();
}

void KT_ViewGraphicControl::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // Neither sender nor data is looked at, so any changed graphic causes a repaint, whether or
    // not the edited stack uses it.
    if (message == kMessageGraphicChanged)
        invalidate();
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_ViewGraphicControl::StackHasChanged()
{
    debugPrint("KT_ViewGraphicControl::StackHasChanged()");
    invalidate();
}

KT_View_NodeView* KT_ViewGraphicControl::getClientNodeView() const
{
    return mClientNodeView.get();
}

void KT_ViewGraphicControl::setClientNodeView(KT_View_NodeView* view)
{
    mClientNodeView.reset(view);
}

// Switches the editor to another stack, or to none when given null. The stack is borrowed, so
// nothing is freed here.
void KT_ViewGraphicControl::editStack(KT_View_StackGraphic* stack)
{
    mStack = stack;
    // The cached table holds pointers into a layer of the former stack. Forgetting the layer
    // forces refreshLayerTable to fill the table again before a row is drawn or dragged.
    mTableLayer = nullptr;
    mNumLayerProperties = 0;
    if (!mStack)
        return;
    mStack->prepare({ 0, 0, mBounds.w, mBounds.h });
    // Layers read from the setup script have no controller yet; this control repaints for them too.
    forEachLayer(mStack->getRoot(), [this](KT_View_StackElement* layer) { layer->setListener(this); });
    if (mClientNodeView)
        mClientNodeView->setRoot(mStack->getRoot());
    invalidate();
}

// Drawing ---------------------------------------------------------------------------------------------------

void KT_ViewGraphicControl::draw(KT_Context* context)
{
    const auto start = std::chrono::steady_clock::now();
    const KT_Rect local { 0, 0, mBounds.w, mBounds.h };
    // The picture is made on the first draw that has a view and kept from then on; boundsChanged
    // only resizes one that already exists.
    if (!mOffscreen && mView)
        mOffscreen.reset(mView->createContext(local));
    if (mOffscreen) {
        // The picture is kept between draws, so it is cleared before the background colour, the
        // background graphic and the stack go in, in that order. Without the clearing, the former
        // frame would show through wherever these leave gaps.
        mOffscreen->setBlendMode(1);
        mOffscreen->clearBitmap();
        if (KT_Colour* back = getColour(0)) {
            mOffscreen->setColour(back);
            mOffscreen->fillRect(local);
        }
        if (KT_Graphic* background = getGraphic(0))
            background->draw(mOffscreen.get(), local, 1);
        // The picture is the control's size with its own origin, so the stack is painted at (0, 0).
        if (mStack)
            mStack->paint(mOffscreen.get(), local, mValue * 0.01f);
        const float s = context->getScale();
        // The target rectangle is in device pixels: at scale 2, bounds of 10, 20, 128, 128 become
        // 20, 40, 256, 256.
        const KT_Rect at { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s };
        mOffscreen->drawContext(context, &at, context->getBlendMode());
    }
    // The rows go straight to the window context after the picture, so they lie on top of the
    // stack and are not part of the picture.
    drawGlobalProperties(context);
    drawLayerProperties(context);
    const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    debugPrint("GraphicControl::draw took %d Microseconds\n", int(took.count() / 1000));
}

// Runs on each draw through drawGlobalProperties, so mX, mY, mW and mH are only a copy of the
// selection's bounds. To change the layers one has to go through moveSelected or resizeSelected.
void KT_ViewGraphicControl::rebuildGlobalProperties()
{
    // Marks whether a first rectangle was taken. Uniting with the empty start rectangle instead
    // would stretch the result to the origin: a lone layer at 50, 50 would be reported as starting
    // at 0, 0. With no image layer selected all four values are 0.
    bool any = false;
    KT_Rect all {};
    if (mStack)
        forEachLayer(mStack->getRoot(), [&](KT_View_StackElement* layer) {
            if (!layer->isSelected() || !layer->isImage())
                return;
            if (any)
                all.unite(layer->getBounds());
            else
                all = layer->getBounds();
            any = true;
        });
    mX = all.x;
    mY = all.y;
    mW = all.w;
    mH = all.h;
    mGlobals[0] = KT_View_Property::make("x", KT_View_Property::kFloat, &mX, -1000, 2000, 0);
    mGlobals[1] = KT_View_Property::make("y", KT_View_Property::kFloat, &mY, -1000, 2000, 0);
    mGlobals[2] = KT_View_Property::make("w", KT_View_Property::kFloat, &mW, 8, 2000, 100);
    mGlobals[3] = KT_View_Property::make("h", KT_View_Property::kFloat, &mH, 8, 2000, 100);
    // Unlike the four above, this value is the control's own state and survives the rebuild. It
    // runs from 0 to 100 and draw scales it by 0.01, so 25 reaches the stack as 0.25.
    mGlobals[4] = KT_View_Property::make("value", KT_View_Property::kFloat, &mValue, 0, 100, 0);
    mNumGlobals = kNumGlobals;
}

std::string KT_ViewGraphicControl::valueText(const KT_View_Property& record)
{
    char text[64] = {};
    if (!record.value)
        return "n/a";
    switch (record.kind) {
    case KT_View_Property::kFloat:
        std::snprintf(text, sizeof text, "%s",
            KT_STD::DecimalText(*static_cast<const float*>(record.value), 6).c_str());
        break;
    case KT_View_Property::kInt: {
        const int32_t v = *static_cast<const int32_t*>(record.value);
        // The value indexes the names directly, counted from 0 and not from the record's minimum.
        // A value outside the list falls through and is shown as a plain number.
        if (record.itemNames && v >= 0 && v < KT_View_Property::countItems(record.itemNames))
            return record.itemNames[v];
        std::snprintf(text, sizeof text, "%d", int(v));
        break;
    }
    case KT_View_Property::kText:
        return static_cast<const char*>(record.value);
    case KT_View_Property::kBool:
        return *static_cast<const bool*>(record.value) ? "On" : "Off";
    default:
        return "n/a";
    }
    return text;
}

void KT_ViewGraphicControl::drawRow(KT_Context* context, const KT_View_Property* records, int count, float top)
{
    if (count <= 0)
        return;
    context->setFontSize(10);
    const float w = mBounds.w / float(count);
    // Each text is measured against its column less a small gap, so neighbours never run into each other:
    // numbers lose fraction digits first, anything else is elided.
    const float room = std::max(0.0f, w - 4);
    for (int i = 0; i < count; ++i) {
        const KT_Rect name { mBounds.x + float(i) * w, top, w, kRowHeight / 2 };
        const KT_Rect value { name.x, top + kRowHeight / 2, w, kRowHeight / 2 };
        context->drawText(context->elideEnd(records[i].name, room).c_str(), &name, 1, 1);
        const std::string text = valueText(records[i]);
        const std::string shown
            = records[i].kind == KT_View_Property::kFloat ? fitNumber(*context, text, room) : context->elideEnd(text, room);
        context->drawText(shown.c_str(), &value, 1, 1);
    }
}

void KT_ViewGraphicControl::drawGlobalProperties(KT_Context* context)
{
    // The records must be rebuilt before they are drawn. Until the first draw has done this
    // mNumGlobals is 0, and the top row does not react to the mouse.
    rebuildGlobalProperties();
    drawRow(context, mGlobals, mNumGlobals, mBounds.y);
}

// Drawing and mouse handling both call this first, so they work on the table of the layer that is
// selected now.
bool KT_ViewGraphicControl::refreshLayerTable()
{
    KT_View_StackElement* layer = mStack ? mStack->getSelectedElement() : nullptr;
    if (!layer) {
        mTableLayer = nullptr;
        mNumLayerProperties = 0;
        return false;
    }
    if (layer != mTableLayer) {
        // The count comes from the layer and is held to the table size, so that later loops and
        // index checks cannot run past mLayerProperties.
        mNumLayerProperties = std::clamp(layer->getProperties(mLayerProperties, KT_View_Property::kTableSize), 0,
            int(KT_View_Property::kTableSize));
        mTableLayer = layer;
    }
    return true;
}

void KT_ViewGraphicControl::drawLayerProperties(KT_Context* context)
{
    if (refreshLayerTable())
        drawRow(context, mLayerProperties, mNumLayerProperties, mBounds.y + mBounds.h - kRowHeight);
}

// Mouse -----------------------------------------------------------------------------------------------------

int KT_ViewGraphicControl::columnAt(float x, int count) const
{
    // The right edge is exclusive, and an empty row has no columns, which also avoids a division
    // by zero below.
    if (count <= 0 || x < mBounds.x || x >= mBounds.x + mBounds.w)
        return -1;
    // With five columns on a width of 128, an offset of 60 gives 60 / 25.6 = 2.34, column 2. The
    // minimum catches a quotient that rounds up to count just before the right edge.
    return std::min(int((x - mBounds.x) / (mBounds.w / float(count))), count - 1);
}

// Decides what the drag that follows will do. The top row is tried first, then the bottom row, and
// a press anywhere else works on the selected layers. In a control lower than 80 the rows overlap
// and the top one wins.
bool KT_ViewGraphicControl::mouseDown(vec2 point, int modifiers)
{
    if (modifiers & 2) {
        openContextMenu(point);
        return true;
    }
    mDraggedGlobal = -1;
    if (mNumGlobals > 0 && point.y >= mBounds.y && point.y <= mBounds.y + kRowHeight) {
        if (const int i = columnAt(point.x, mNumGlobals); i >= 0) {
            debugPrint("DragProperty %d", i);
            mDragMode = kDragGlobalProperty;
            mDraggedGlobal = i;
            mLastPoint = point;
            return true;
        }
    }
    mDraggedLayerProperty = -1;
    const float bottom = mBounds.y + mBounds.h;
    // refreshLayerTable has to run before the count is read, because the selection may have
    // changed since the last draw.
    if (refreshLayerTable() && mNumLayerProperties > 0 && point.y >= bottom - kRowHeight && point.y <= bottom) {
        if (const int i = columnAt(point.x, mNumLayerProperties); i >= 0) {
            mDragMode = kDragLayerProperty;
            mDraggedLayerProperty = i;
            mLastPoint = point;
            return true;
        }
    }
    invalidate();
    mLastPoint = point;
    // Without bit 4 the drag moves the layers. With it the drag resizes them, and bit 1 then
    // chooses the same step for width and height.
    mDragMode = !(modifiers & 4) ? kDragMove : (modifiers & 1) ? kDragUniformResize : kDragResize;
    return true;
}

void KT_ViewGraphicControl::mouseDrag(vec2 point, int)
{
    const float dx = point.x - mLastPoint.x;
    const float dy = point.y - mLastPoint.y;
    // Each event carries on from the last one, so dx and dy are steps and not distances from the
    // press.
    mLastPoint = point;
    switch (mDragMode) {
    case kDragLayerProperty:
        // The index was taken at the press, and the table may have been refilled with fewer
        // records since, so it is checked again. Dragging up raises numbers and turns a flag on.
        if (mDraggedLayerProperty >= 0 && mDraggedLayerProperty < mNumLayerProperties)
            stepRecord(mLayerProperties[mDraggedLayerProperty], -dy, dy < 0);
        invalidate();
        break;
    case kDragMove:
        moveSelected(dx, dy);
        break;
    case kDragResize:
        resizeSelected(dx, -dy, true);
        break;
    // Only the vertical movement counts and it goes to both sides: 6 up adds 6 to width and height
    // alike.
    case kDragUniformResize:
        resizeSelected(-dy, -dy, true);
        break;
    case kDragGlobalProperty:
        switch (mDraggedGlobal) {
        // All cells of the top row are dragged vertically. For x, dragging up moves the layers
        // right; for y, they follow the pointer up or down.
        case 0:
            moveSelected(-dy, 0);
            break;
        case 1:
            moveSelected(0, dy);
            break;
        case 2:
            resizeSelected(-dy, 0, false);
            break;
        case 3:
            resizeSelected(0, -dy, false);
            break;
        // Reached by index 4, the stack's value, which has no layer behind it and is stepped in
        // its record.
        default:
            if (mDraggedGlobal >= 0 && mDraggedGlobal < mNumGlobals)
                stepRecord(mGlobals[mDraggedGlobal], -dy, dy < 0);
            break;
        }
        invalidate();
        break;
    default:
        break;
    }
}

void KT_ViewGraphicControl::moveSelected(float dx, float dy)
{
    if (!mStack)
        return;
    forEachLayer(mStack->getRoot(), [&](KT_View_StackElement* layer) {
        if (layer->isSelected())
            layer->moveBy(dx, dy);
    });
    invalidate();
}

void KT_ViewGraphicControl::resizeSelected(float dw, float dh, bool centred)
{
    if (!mStack)
        return;
    // A first walk finds the smallest selected width and height, because the limit must be known
    // before any layer changes and all layers get the same step. With a smallest width of 15, a
    // step of -8 would leave 7, so it becomes -5. With nothing selected the second walk changes
    // nothing.
    float smallestW = 1000, smallestH = 1000;
    forEachLayer(mStack->getRoot(), [&](KT_View_StackElement* layer) {
        if (!layer->isSelected())
            return;
        smallestW = std::min(smallestW, layer->getBounds().w);
        smallestH = std::min(smallestH, layer->getBounds().h);
    });
    // Shrinking stops where the smallest selected layer would go below 10 pixels.
    if (dw < 0 && dw + smallestW < 10)
        dw = 10 - smallestW;
    if (dh < 0 && dh + smallestH < 10)
        dh = 10 - smallestH;
    forEachLayer(mStack->getRoot(), [&](KT_View_StackElement* layer) {
        if (!layer->isSelected())
            return;
        // When centred, the layer moves back by half the growth, so 10 more in width shifts it 5
        // to the left and its middle stays put.
        layer->resizeBy(dw, dh);
        if (centred)
            layer->moveBy(-dw / 2, -dh / 2);
    });
    invalidate();
}

void KT_ViewGraphicControl::mouseWheel(float amount, int)
{
    // The wheel call brings no position, so the view's last mouse position decides which row and
    // column are meant.
    const vec2 point = mView ? mView->getLastMousePosition() : vec2 {};
    KT_View_Property* record = nullptr;
    if (point.y >= mBounds.y && point.y <= mBounds.y + kRowHeight) {
        if (const int i = columnAt(point.x, mNumGlobals); i >= 0)
            record = &mGlobals[i];
    } else if (point.y >= mBounds.y + mBounds.h - kRowHeight && point.y <= mBounds.y + mBounds.h
        && refreshLayerTable()) {
        if (const int i = columnAt(point.x, mNumLayerProperties); i >= 0)
            record = &mLayerProperties[i];
    }
    // Outside both rows, or over a row without records, the wheel does nothing.
    if (!record)
        return;
    stepRecord(*record, amount, amount > 0);
    invalidate();
}

// Menus -----------------------------------------------------------------------------------------------------

void KT_ViewGraphicControl::openContextMenu(vec2 point)
{
    if (!mView)
        return;
    // Packs the command value above the 16-bit kind: kNewStack gives 500 * 65536 + 5 = 32768005.
    // handleMenuItem takes the two halves apart again, so both places must agree on the layout.
    auto id = [](int value) { return (value << 16) | kCommandStack; };
    mView->beginMenu(this, point, 0);
    // These entries need a stack to put the layer into. Without one, only making or choosing a
    // stack is offered.
    if (mStack) {
        const int effects = mView->addSubMenu(0, "Add New...", nullptr, false);
        for (const KT_NameCell* e = kEffectNames; e->text[0]; ++e)
            mView->addMenuItem(effects, id(kAddEffect), e->text, nullptr, 0, nullptr);
        mView->addMenuItem(0, id(kNewFolder), "New Folder", nullptr, 0, nullptr);
        const int graphics = mView->addSubMenu(0, "Add Graphic", nullptr, false);
        mView->addGraphicsMenu(graphics, (1 << 16) | kCommandGraphic);
    }
    mView->addMenuItem(0, id(kNewStack), "New Stack", nullptr, 0, nullptr);
    for (KT_Tree* t = mView->getGraphics(); t;) {
        if (auto* stack = dynamic_cast<KT_View_StackGraphic*>(t))
            mView->addMenuItem(0, id(kChooseStack), stack->getName(), nullptr,
                KT_ViewMan::kFlagCheckable | (stack == mStack ? KT_ViewMan::kFlagChecked : 0), stack);
        // Depth first over the graphics and their frames.
        if (t->firstChild) {
            t = t->firstChild;
            continue;
        }
        // After a node without children, climb until an ancestor has a next sibling. At the top
        // level there is no parent, so the walk takes the next top node or ends on null.
        while (t && !t->next && t->parent)
            t = t->parent;
        t = t ? t->next : nullptr;
    }
    mView->popUpMenu(0, 0);
}

// Expects mStack to be set; callers check it first.
void KT_ViewGraphicControl::attachLayer(KT_View_StackElement* layer)
{
    mStack->insertElement(layer);
    if (mClientNodeView)
        mClientNodeView->invalidate();
    layer->setListener(this);
    // The deselection comes before the new layer is selected, since the layer is in the tree by
    // now and would be deselected with the others. As the only selected layer it then supplies the
    // bottom row.
    if (mStack->getRoot())
        mStack->getRoot()->deselectAll();
    layer->setSelected(true);
}

void KT_ViewGraphicControl::addImageLayer(KT_Graphic* graphic)
{
    auto* layer = new KT_View_StackImage();
    const KT_Rect area { 0, 0, mBounds.w, mBounds.h };
    layer->setGraphic(graphic, &area);
    attachLayer(layer);
}

bool KT_ViewGraphicControl::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Index 0 or a missing item is no choice of this control's, and the base deals with it.
    if (chosenIndex == 0 || !item)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    const int kind = item->id & 0xFFFF;
    const int value = (item->id >> 16) & 0xFFFF;
    debugPrint("command %d %d", kind, value);
    // Two menus report here: the edit menu under its own tag, and the context menu opened with tag
    // 0. The same kind can mean different things in each, so the tag is tested before the kind.
    if (menuTag == kEditMenuTag) {
        if (kind == kCommandStack)
            return true;
        if (kind == kCommandAttachNodeView && value == 0) {
            // The void pointer is first cast to KT_ViewControl and only then narrowed by
            // dynamic_cast. A null pointer, or a control that is not a node view, ends as null and
            // clears the link.
            mClientNodeView.reset(dynamic_cast<KT_View_NodeView*>(static_cast<KT_ViewControl*>(item->data)));
            debugPrint("Yay! clientNodeView = (KT_View_NodeView*) inKT_MenuItem->data;");
            invalidate();
            return true;
        }
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
    // The commands below use mView without further checks, so they are entered only when there is
    // a view.
    if (menuTag != 0 || !mView)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    if (kind == kCommandGraphic) {
        auto* graphic = static_cast<KT_Graphic*>(item->data);
        debugPrint("setting EditGraphic: %s", graphic ? graphic->getName() : "");
        if (!mStack)
            setGraphic(graphic, value);
        else if (graphic)
            addImageLayer(graphic);
        return true;
    }
    if (kind != kCommandStack || value < kNewStack || value > kAddEffect)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    switch (value) {
    case kNewStack: {
        debugPrint("creating new StackGraphic");
        auto* stack = new KT_View_StackGraphic(mView, mView->findPath("Stacks"));
        auto* root = new KT_View_StackFolder();
        // The root folder goes in before editStack runs, because editStack walks the root and
        // shows it in the node view, and later layers need a folder to go into.
        stack->insertElement(root);
        mView->addGraphic(stack);
        editStack(stack);
        break;
    }
    case kNewFolder:
        debugPrint("creating new Folder");
        if (mStack) {
            auto* folder = new KT_View_StackFolder();
            // The folder is sized to the control before it is attached; editStack prepares only
            // what is in the stack at the time it is called.
            folder->prepare(mView, { 0, 0, mBounds.w, mBounds.h });
            attachLayer(folder);
        }
        break;
    case kChooseStack:
        editStack(dynamic_cast<KT_View_StackGraphic*>(static_cast<KT_Graphic*>(item->data)));
        break;
    case kAddEffect: {
        const char* name = item->text ? item->text : "";
        KT_Graphic* effect = nullptr;
        // The effect is recognised by its menu text, so these strings must match the entries of
        // kEffectNames. A name without a branch here leaves effect null and nothing is added.
        if (std::strcmp(name, "blur") == 0)
            effect = new KT_View_StackBlur(mView, 0);
        else if (std::strcmp(name, "hsv") == 0)
            effect = new KT_View_StackHSV(mView, 0);
        if (!effect)
            break;
        // Until addGraphic takes the effect over it belongs to this branch, so with no stack to
        // receive it, it is deleted here.
        if (!mStack) {
            delete effect;
            break;
        }
        mView->addGraphic(effect);
        addImageLayer(effect);
        break;
    }
    default:
        break;
    }
    return true;
}

bool KT_ViewGraphicControl::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base adds its items with ownMenu false, because the begin and end of the menu are
    // handled in this call.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int attach = mView->addSubMenu(0, "Attach NodeView", nullptr, false);
    // Zeroed first, so the name copied with one byte to spare is terminated whatever its length.
    // The request is a local and holds only for the duration of the sendMessage call.
    KT_TypeMenuRequest request {};
    std::strncpy(request.typeName, KT_View_NodeView::kTypeName, sizeof request.typeName - 1);
    request.current = mClientNodeView.get();
    request.command = kCommandAttachNodeView;
    sendMessage(kFlagControl, kMessageTypeMenu, attach, &request);
    return endEditMenu(ownMenu);
}

// Bounds and setup ------------------------------------------------------------------------------------------

void KT_ViewGraphicControl::boundsChanged()
{
    // Called from the constructor as well, when there is neither picture nor stack and nothing
    // happens.
    if (mOffscreen) {
        const float s = mView ? mView->getGuiScale() : 1.0f;
        // The picture is measured in device pixels with fractions dropped: a width of 101 at scale
        // 1.5 gives 151. The stack below is prepared in unscaled control units instead.
        const int w = int(mBounds.w * s), h = int(mBounds.h * s);
        mOffscreen->setSize(w, h);
        mOffscreen->setScale(s, float(w), float(h));
        invalidate();
    }
    if (mStack)
        mStack->prepare({ 0, 0, mBounds.w, mBounds.h });
}

void KT_ViewGraphicControl::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    // The upper bound keeps the index inside the name table.
    if (file && mBlendMode > 0 && mBlendMode < kNumBlendModes)
        std::fprintf(file, "\nPROPERTY control='%s' name='blendMode' id='0' value='%s'", getName(),
            kBlendModeNames[mBlendMode].text);
}

void KT_ViewGraphicControl::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (file && mClientNodeView)
        std::fprintf(file, "\nPROPERTY control='%s' name='clientNodeView' id='1' value='%s'", getName(),
            mClientNodeView->getName());
}

void KT_ViewGraphicControl::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (!name)
        return;
    if (std::strcmp(name, "blendMode") == 0) {
        // Only a name found in the table changes the mode, so mBlendMode stays a valid index for
        // outputSetup.
        const int mode = KT_View_Property::findEnumIndex(blendModeItems(), value ? value : "");
        // The writer names the mode from the table: a mode it has no name for keeps the one there was.
        if (mode < 0 || mode >= kNumBlendModes)
            debugPrint("%s: blendMode '%s' is not a blend mode, keeping %d", getName(), value ? value : "",
                mBlendMode);
        else
            mBlendMode = mode;
    } else if (std::strcmp(name, "clientNodeView") == 0) {
        // The name is looked up at once from the root control, so the node view must already be in
        // the tree when this property is read. If it is not, an existing link is dropped as well.
        KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
        mClientNodeView.reset(
            root && value ? dynamic_cast<KT_View_NodeView*>(KT_GuiObject::findByName(root, value)) : nullptr);
        if (!mClientNodeView)
            KT_STD::consolePrintf("WOOOPS... %s wants clientNodeView %s, but it doesn't exist...\n", getName(),
                value ? value : "");
    }
}
