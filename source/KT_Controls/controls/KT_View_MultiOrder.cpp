/*
 * Shows the waves of an attached multipoint control as a strip of small previews, and selects,
 * blends, copies and reorders them with the mouse. The mouse handlers change the selection, the
 * target positions and the client's waves; the timer then eases the cells to their targets, walks
 * the highlight to the selection and fetches flagged previews. mPositions and mTargets are
 * fractions of the strip, and mCells holds the rectangles derived from the positions, used for
 * drawing and hit tests. Code that changes a position must therefore lay the cell out again or
 * leave a distance for the timer to close.
 */
#include "KT_View_MultiOrder.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "KT_View_Multipoint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kCurveKinds[] = { 516 };
constexpr int32_t kClusterKinds[] = { 772 };
constexpr int32_t kSelectKinds[] = { 1 };
constexpr int32_t kModeKinds[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Curve", 1, kCurveKinds },
    { 1, "Cluster", 1, kClusterKinds },
    { 2, "Select", 1, kSelectKinds },
    { 3, "Mode", 1, kModeKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Dot", "Line", "Text", "SelectBorder", "TweenBorder" };
constexpr char kGraphicNames[][32] = { "Background" };
constexpr int kCommandAttach = 16;
constexpr float kRestPosition = 8.0f / 17.0f;

bool inRange(int index) { return index >= 0 && index < KT_View_MultiOrder::kPoints; }

} // namespace

KT_View_MultiOrder::KT_View_MultiOrder(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_MultiOrder>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 4;
    d.portDescriptors = kPorts;
    d.numColours = 7;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    // The timer does the cell animation, the highlight walk and the loading of previews, so the
    // strip depends on being a timer client.
    d.timerClient = true;
    initSlots(d);
    // 0.5 is the middle of a cell's height, so each cell shows a flat line until its preview is
    // loaded.
    for (auto& thumbnail : mThumbnails)
        thumbnail.fill(0.5f);
    resetPositions();
    layoutCells();
}

void KT_View_MultiOrder::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_MultiOrder>,
        int(sizeof(KT_View_MultiOrder)), 200, 16, 0x1700, 3);
}

KT_View_Multipoint* KT_View_MultiOrder::getClient() const { return mClient.get(); }

void KT_View_MultiOrder::resetPositions()
{
    for (int i = 0; i < kPoints; ++i) {
        mPositions[size_t(i)] = kRestPosition; // the cells spread out from the middle
        mTargets[size_t(i)] = float(i) / kPoints;
    }
}

void KT_View_MultiOrder::layoutCell(int index)
{
    // The pitch is u / kPoints while the width is (u - 30) / kPoints, which leaves the gaps. With
    // 16 points and a width of 206, u is 200: cells are 10.625 wide and start 12.5 apart. A strip
    // of 36 pixels or less gives no positive cell width.
    const float u = mBounds.w - 6;
    mCells[size_t(index)] = { mBounds.x + 3.5f + mPositions[size_t(index)] * u, mBounds.y + 0.5f, (u - 30) / kPoints,
        mBounds.h - 1 };
}

void KT_View_MultiOrder::layoutCells()
{
    for (int i = 0; i < kPoints; ++i)
        layoutCell(i);
}

void KT_View_MultiOrder::flag(int index)
{
    // mPending must equal the number of set entries in mRefresh, so an index already flagged is
    // not counted again. The timer takes one off for each flag it clears.
    if (!inRange(index) || mRefresh[size_t(index)])
        return;
    mRefresh[size_t(index)] = 1;
    ++mPending;
}

void KT_View_MultiOrder::flagAll()
{
    for (int i = 0; i < kPoints; ++i)
        flag(i);
}

void KT_View_MultiOrder::flagBetween(int a, int b)
{
    // Both ends are left out and may come in either order: (5, 2) flags 3 and 4, and neighbours
    // flag nothing. This suits interpolation, where the end waves are the sources.
    for (int i = std::min(a, b) + 1; i < std::max(a, b); ++i)
        flag(i);
}

void KT_View_MultiOrder::markPoint(int index)
{
    if (!inRange(index)) {
        debugPrint("MultiOrder: point %d out of range, not marked", index);
        return;
    }
    flag(index);
}

void KT_View_MultiOrder::setSelectedPoint(int index)
{
    if (!inRange(index)) {
        debugPrint("MultiOrder: point %d out of range, not selected", index);
        return;
    }
    // Setting both together means there is no distance for the timer to walk. The client is not
    // told of the change.
    mSelected = mHighlight = index;
    invalidate();
}

void KT_View_MultiOrder::setClient(KT_View_Multipoint* client)
{
    // The old client is released before the new one is linked. In the other order, attaching the
    // same control again would end with its strip pointer cleared.
    if (KT_View_Multipoint* old = mClient.get())
        old->setOrderStrip(nullptr);
    mClient.reset(client);
    // Flags stay pending while there is no client, so the previews load once one is attached.
    flagAll();
    if (client)
        client->setOrderStrip(this);
}

void KT_View_MultiOrder::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // Only the attached client is listened to. The selection is taken over without calling
    // setCurrentWave, so the notice is not echoed to its sender.
    if (message == kMessageLayerChanged && sender && sender == static_cast<KT_Object*>(mClient.get()) && inRange(value)) {
        mSelected = mHighlight = value;
        invalidate();
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_MultiOrder::setVisible(bool visible, int layers, bool withSiblings)
{
    // Each change of visibility restarts the spread from the middle. The rectangles are not laid
    // out here: the rest position equals none of the targets, so the next timer tick moves and
    // lays out every cell.
    resetPositions();
    flagAll();
    KT_ViewControl::setVisible(visible, layers, withSiblings);
}

int KT_View_MultiOrder::cellAt(vec2 point) const
{
    for (int i = 0; i < kPoints; ++i) {
        const KT_Rect& c = mCells[size_t(i)];
        // Edges count as inside, and where moving cells overlap the lowest index wins. A point in
        // a gap gives -1.
        if (point.x >= c.x && point.x <= c.x + c.w && point.y >= c.y && point.y <= c.y + c.h)
            return i;
    }
    return -1;
}

void KT_View_MultiOrder::timer()
{
    bool moved = false;
    for (int i = 0; i < kPoints; ++i) {
        float& p = mPositions[size_t(i)];
        const float d = mTargets[size_t(i)] - p;
        if (d == 0)
            continue;
        float step;
        // Far cells cover 40% of the remaining distance per tick, near ones a fixed 0.005, and the
        // last bit is done in one jump so the movement ends. A distance of 0.02 shrinks to 0.012,
        // 0.0072, 0.0022 and then 0.
        if (std::fabs(d) > 0.01f)
            step = 0.4f * d;
        else if (std::fabs(d) < 0.005f)
            step = d;
        else
            step = d > 0 ? 0.005f : -0.005f;
        p += step;
        layoutCell(i);
        moved = true;
    }
    // The walk waits while a range is dragged, because mHighlight is then the range's fixed end. A
    // countdown of 2 puts the first step on the second tick.
    if (mDragMode == kDragPlain && mHighlight != mSelected) {
        const int before = mCountdown--;
        if (before <= 1) {
            // At least 1, since the branch requires the two to differ, so the division below is
            // valid.
            const int n = std::abs(mSelected - mHighlight);
            mHighlight += mSelected > mHighlight ? 1 : -1;
            mCountdown = (3 / n + 1) / 2; // the last steps of the walk are the slowest
            invalidate();
        }
    }
    if (mPending > 0)
        if (KT_View_Multipoint* client = mClient.get())
            for (int i = 0; i < kPoints; ++i) {
                if (!mRefresh[size_t(i)])
                    continue;
                // Previews are loaded in index order, lowest flagged index first.
                const float* summary = client->getWavePreview(i, kThumbnail);
                // Turns a sample into a height fraction measured from the top: 1 becomes 0.1, 0
                // becomes 0.5 and -1 becomes 0.9, which leaves a margin above and below.
                for (int k = 0; k < kThumbnail; ++k)
                    mThumbnails[size_t(i)][size_t(k)] = 0.5f - 0.4f * summary[k];
                mRefresh[size_t(i)] = 0;
                --mPending;
                invalidate();
                break; // one thumbnail per tick
            }
    if (moved)
        invalidate();
}

void KT_View_MultiOrder::draw(KT_Context* context)
{
    if (!context)
        return;
    if (mGraphics[0])
        mGraphics[0]->draw(context, mBounds, 1);
    // A colour set on the control wins over the view manager's named one. The result can be null,
    // so fill and edge are tested before use.
    auto colourOr = [&](int slot, const char* name) { return mColours[slot] ? mColours[slot] : mView ? mView->findColour(name) : nullptr; };
    KT_Colour* fill = colourOr(kBackground, "trans black");
    KT_Colour* border = colourOr(kBorder, "grey");
    KT_Colour* selectBorder = colourOr(kSelectBorder, "orange");
    KT_Colour* tweenBorder = colourOr(kTweenBorder, "yellow");
    const int lo = std::min(mSelected, mHighlight), hi = std::max(mSelected, mHighlight);
    auto drawCell = [&](int i) {
        const KT_Rect& c = mCells[size_t(i)];
        if (fill) {
            context->setColour(fill);
            context->fillRect(c);
        }
        // The selection comes first because it is itself one end of lo to hi. The tween colour
        // thus marks the highlight and the cells between, and shows nothing extra once both
        // indices meet.
        KT_Colour* edge = i == mSelected ? selectBorder : (i >= lo && i <= hi) ? tweenBorder : border;
        if (!edge)
            return;
        context->setColour(edge);
        context->strokeRect(c, 1);
        const auto& t = mThumbnails[size_t(i)];
        // Maps the samples into the cell less a 1-pixel border. Dividing by kThumbnail - 1 puts
        // the last sample exactly on the right inner edge.
        auto at = [&](int k) {
            return vec2 { c.x + 1 + float(k) * (c.w - 2) / (kThumbnail - 1), c.y + 1 + t[size_t(k)] * (c.h - 2) };
        };
        for (int k = 0; k + 1 < kThumbnail; ++k)
            context->drawLine(at(k), at(k + 1), 0.5f);
    };
    for (int i = 0; i < kPoints; ++i)
        if (i != mSelected)
            drawCell(i);
    drawCell(mSelected); // on top of its neighbours
}

void KT_View_MultiOrder::showPointMenu(vec2 point)
{
    KT_Menu::Menu menu(mView);
    // The actions read mMenuPoint and mSelected when an item is chosen, not when the menu is
    // built, so mMenuPoint must keep the pressed cell until then.
    menu.addAction("Morph", [this] {
        mCountdown = 2;
        // Moving the highlight to the pressed cell gives the timer a distance to walk, so the
        // border runs from there to the selection.
        mHighlight = mMenuPoint;
        if (KT_View_Multipoint* client = mClient.get()) {
            client->interpolateWaves(mMenuPoint, mSelected);
            flagBetween(mMenuPoint, mSelected);
        }
        invalidate();
    });
    menu.addAction("Duplicate", [this] {
        if (KT_View_Multipoint* client = mClient.get()) {
            client->copyWave(mSelected, mMenuPoint);
            // Only the pressed cell needs a new preview; the selected wave is the source and stays
            // as it is.
            flag(mMenuPoint);
        }
        invalidate();
    });
    menu.addAction("Exchange", [this] {
        if (KT_View_Multipoint* client = mClient.get()) {
            client->moveWave(mSelected, mMenuPoint);
            flag(mSelected);
            flag(mMenuPoint);
        }
        invalidate();
    });
    mView->showMenuAt(point, 0, std::move(menu));
}

bool KT_View_MultiOrder::mouseDown(vec2 point, int modifiers)
{
    mLastMouse = point;
    const int hit = cellAt(point);
    if (modifiers & kModControl) {
        mMenuPoint = hit;
        // A control press on the selected cell or in a gap opens no menu and goes on as an
        // ordinary press.
        if (hit >= 0 && hit != mSelected && mView) {
            showPointMenu(point);
            return false;
        }
    }
    KT_View_Multipoint* client = mClient.get();
    if ((modifiers & kModOption) && (modifiers & kModCommand)) {
        if (hit >= 0 && client)
            client->copyWave(mSelected, hit);
        return false;
    }
    mDragMode = kDragPlain;
    // Saves the old selection before it is replaced. With 3 selected, a command press on 9 gives
    // highlight 3 and selection 9; the release then interpolates between them and flags 4 to 8.
    mHighlight = mSelected;
    if (hit >= 0) {
        mSelected = hit;
        if (client)
            client->setCurrentWave(hit);
        invalidate();
    }
    if (modifiers & kModCommand) {
        mDragMode = kDragRange; // the previous selection stays as the range's other end
    } else {
        mHighlight = mSelected;
        if (modifiers & kModOption) {
            mDragMode = kDragReorder;
            mDropSlot = mSelected;
            // With its target equal to its position the dragged cell has no distance left, so the
            // timer does not pull it away from the pointer.
            mTargets[size_t(mSelected)] = mPositions[size_t(mSelected)];
        }
    }
    return true;
}

void KT_View_MultiOrder::mouseDrag(vec2 point, int)
{
    // Only x is compared, so a drag continues when the pointer leaves the strip above or below.
    // Over a gap the current selection stays.
    int hit = mSelected;
    for (int i = 0; i < kPoints; ++i) {
        const KT_Rect& c = mCells[size_t(i)];
        if (point.x > c.x && point.x < c.x + c.w) {
            hit = i;
            break;
        }
    }
    KT_View_Multipoint* client = mClient.get();
    if (mDragMode == kDragPlain && hit != mSelected) {
        mSelected = mHighlight = hit;
        invalidate();
        if (client)
            client->setCurrentWave(hit);
    } else if (mDragMode == kDragRange && hit != mSelected) {
        mSelected = hit;
        if (client)
            client->setCurrentWave(hit);
        invalidate();
    } else if (mDragMode == kDragReorder) {
        KT_Rect& cell = mCells[size_t(mSelected)];
        // The drag moves the rectangle directly and leaves mPositions alone until the release. The
        // max keeps the upper limit from falling below the lower one, which std::clamp requires.
        cell.x = std::clamp(cell.x + point.x - mLastMouse.x, mBounds.x, std::max(mBounds.x, mBounds.x + mBounds.w - cell.w));
        // Kept in 0 ... 15 also for strips too narrow for cells of positive width.
        const float slot = mBounds.w > 0 ? (cell.x + cell.w / 2 - mBounds.x) * kPoints / mBounds.w : 0;
        mDropSlot = std::clamp(int(slot), 0, kPoints - 1);
        // The other cells keep their order and close up around the drop slot. Dragging cell 2 to
        // slot 5 sends 3, 4 and 5 to slots 2, 3 and 4, skips 5 and leaves 6 where it is.
        int s = 0;
        for (int i = 0; i < kPoints; ++i) {
            if (i == mSelected)
                continue;
            if (s == mDropSlot)
                ++s;
            mTargets[size_t(i)] = float(s++) / kPoints;
        }
        invalidate();
    }
    mLastMouse = point;
}

void KT_View_MultiOrder::mouseUp(vec2, int)
{
    KT_View_Multipoint* client = mClient.get();
    if (mDragMode == kDragReorder) {
        const int e = mSelected, d = mDropSlot;
        // Both values are saved before the shift overwrites entry e. The dropped position comes
        // from the rectangle, because mPositions did not follow the drag.
        const auto kept = mThumbnails[size_t(e)];
        const float dropped = mBounds.w > 0 ? (mCells[size_t(e)].x - mBounds.x) / mBounds.w : 0;
        auto take = [&](int to, int from) {
            mPositions[size_t(to)] = mPositions[size_t(from)];
            mTargets[size_t(to)] = mTargets[size_t(from)];
            mThumbnails[size_t(to)] = mThumbnails[size_t(from)];
        };
        // Moves the entries between the two places by one towards the vacated end: from 2 to 5,
        // entries 3, 4 and 5 go to 2, 3 and 4. Dropping on the same index runs neither loop.
        if (e < d)
            for (int i = e; i < d; ++i)
                take(i, i + 1);
        else
            for (int i = e; i > d; --i)
                take(i, i - 1);
        if (client) {
            // The wave is moved first, because index d stands for the dragged wave only after
            // that.
            client->moveWave(e, d);
            client->setCurrentWave(d);
        }
        mSelected = mHighlight = d;
        mThumbnails[size_t(d)] = kept;
        mPositions[size_t(d)] = dropped;
        // Index and place agree again after the shift, so each cell returns to its regular target
        // and the timer eases it there from where it was dropped.
        for (int i = 0; i < kPoints; ++i)
            mTargets[size_t(i)] = float(i) / kPoints;
        // All cells are laid out because the indices changed meaning and the dragged rectangle was
        // edited directly; the timer lays out only cells that still have a distance to go.
        layoutCells();
        invalidate();
    } else if (mDragMode == kDragRange) {
        mCountdown = 2;
        if (client) {
            client->interpolateWaves(mHighlight, mSelected);
            flagBetween(mHighlight, mSelected);
        }
    }
    // Plain mode also releases the highlight walk in the timer, which starts from the range's
    // other end.
    mDragMode = kDragPlain;
}

void KT_View_MultiOrder::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    // The client is saved by name, which setProperty looks up again from the root control, so a
    // renamed or duplicated name affects what is attached on loading.
    if (file)
        if (KT_View_Multipoint* client = mClient.get())
            std::fprintf(file, "\nPROPERTY control='%s' name='clientmultipoint' id='1' value='%s'", getName(),
                client->getName());
}

void KT_View_MultiOrder::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (!name || std::strcmp(name, "clientmultipoint") != 0)
        return;
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    // The multipoint must already be in the control tree when this property is set. A missing name
    // and a control of another type both give null, which detaches the present client and prints
    // the message.
    auto* found = root && value ? dynamic_cast<KT_View_Multipoint*>(KT_GuiObject::findByName(root, value)) : nullptr;
    setClient(found);
    if (!found)
        KT_STD::consolePrintf("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value ? value : "");
}

bool KT_View_MultiOrder::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Called with false so that the base adds its items to the menu already begun here, which this
    // method then finishes.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int attach = mView->addSubMenu(0, "Attach MultiPoint", nullptr, false);
    KT_TypeMenuRequest request {};
    // The request is zeroed and one byte is held back, so the copied name stays terminated. The
    // request lives on the stack, so a receiver must not keep its address after sendMessage
    // returns.
    std::strncpy(request.typeName, "MultiPoint", sizeof request.typeName - 1);
    request.current = mClient.get();
    request.command = kCommandAttach;
    sendMessage(kFlagControl, kMessageTypeMenu, attach, &request);
    return endEditMenu(ownMenu);
}

bool KT_View_MultiOrder::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (!item)
        return true;
    // The command is in the low 16 bits of the id, so 0x10010 also matches command 16.
    if (menuTag == kEditMenuTag && (item->id & 0xFFFF) == kCommandAttach) {
        // The item's data must have been stored as a KT_ViewControl pointer for this cast to be
        // valid. Null data, or a control of another type, detaches the client.
        setClient(dynamic_cast<KT_View_Multipoint*>(static_cast<KT_ViewControl*>(item->data)));
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
