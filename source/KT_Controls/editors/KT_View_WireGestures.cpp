// The mouse gestures and menus of the wire jacks: dragging cables out of either jack, dropping and
// stacking plugs, cloning and moving wires, colour clicks, and the source, weight and transparency menus.

#include "KT_View_Wire.h"

#include "KT_Colour.h"
#include "KT_Log.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_WireState.h"
#include "KT_parameter.h"

#include <cstring>
#include <string>

using namespace KT_WireState;

namespace {

// A press and release on the jack within this time counts as a click that changes the colour; a
// longer hold leaves the colour as it is.
constexpr auto kColourClick = std::chrono::milliseconds(250);

vec2 centre(const KT_Rect* r) { return { r->x + r->w / 2, r->y + r->h / 2 }; }

// The edges count as inside: with x 10 and w 20, both 10 and 30 are hits.
bool inside(const KT_Rect* r, vec2 p) { return p.x >= r->x && p.x <= r->x + r->w && p.y >= r->y && p.y <= r->y + r->h; }

// Gives null without a view, a root control or a hit. Callers pass the result straight to
// dynamic_cast, which turns null into null, so a drop on empty space needs no test of its own.
KT_ViewControl* controlAt(KT_ViewMan* view, vec2 point)
{
    KT_ViewControl* root = view ? view->getRootControl() : nullptr;
    return root ? root->findControlAt(point, false, nullptr) : nullptr;
}

KT_ViewControl* findControl(KT_ViewMan* view, const std::string& name)
{
    KT_ViewControl* root = view ? view->getRootControl() : nullptr;
    return root ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, name.c_str())) : nullptr;
}

} // namespace

// ---- Source jack --------------------------------------------------------------------------------

bool KT_View_WireOut::mouseDown(vec2 point, int modifiers)
{
    // Stays set until mouseUp clears it, so each path that ends the gesture has to reset it.
    gesture = true;
    mCableStart = centre(getPosition());
    mCableEnd = point;
    if (modifiers & kModControl) {
        // The receivers add to this local through the message's data pointer. It is read as soon
        // as sendMessage returns, so they must write it during the call.
        int32_t count = 0;
        sendMessage(0, KT_View_WireIn::kMessageCountWires, 0, &count);
        debugPrint("numWires: %d", count);
        mMoveAllWires = true;
    } else {
        mMoveAllWires = false;
        mColourIndex = nextColourNumber();
        // Colour names count from 1 while the index counts from 0: index 2 looks up "WireC3", and
        // mouseUp later hands "2" to the jack it wires. If the view lacks that colour, the
        // previous wire colour stays.
        const std::string name = "WireC" + std::to_string(mColourIndex + 1);
        if (KT_Colour* c = mView ? mView->findColour(name.c_str()) : nullptr)
            setWireColour(c);
        updateCable(true);
        invalidate();
    }
    if (mView)
        mView->setOnTop(this, true, true);
    return true;
}

void KT_View_WireOut::mouseDrag(vec2 point, int)
{
    if (mMoveAllWires) {
        // The area is invalidated once before the end point moves and once after, so that both the
        // old line and the new one are redrawn.
        if (mView)
            mView->invalidateRect(lineArea());
        mCableEnd = point;
        updateCable(true);
        if (mView)
            mView->invalidateRect(lineArea());
        return;
    }
    // Called without recomputing, this invalidates the area the cable still covers. Moving the end
    // first would lose that area and leave traces of the old cable on screen.
    updateCable(false);
    mCableEnd = point;
    updateCable(true);
}

// Also called by a Wire In jack, which passes on the release when its plug is moved or its wire is
// cloned. The wiring of the jack under the point therefore happens here for those gestures too.
void KT_View_WireOut::mouseUp(vec2 point, int)
{
    KT_ViewControl* target = controlAt(mView, point);
    if (mMoveAllWires) {
        if (mView)
            mView->invalidateRect(lineArea());
        auto* other = dynamic_cast<KT_View_WireOut*>(target);
        // The data is the name of the source jack under the point, or null when the drop hit
        // anything else. The string still belongs to that jack; the cast only fits it to the
        // message's untyped pointer.
        sendMessage(0, KT_View_WireIn::kMessageWireSourceMoved, 0,
            other ? const_cast<char*>(other->getName()) : nullptr);
    } else {
        updateCable(true);
        if (auto* in = dynamic_cast<KT_View_WireIn*>(target)) {
            // The receiving jack does the connecting itself: it gets this jack's name first, then
            // the colour number as text.
            in->setProperty("WireUp!", 0, getName());
            in->setProperty("WireColor", 0, std::to_string(mColourIndex).c_str());
        }
    }
    gesture = false;
    if (mView)
        mView->removeOnTop(this);
    mMoveAllWires = false;
}

bool KT_View_WireOut::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return false;
    addEditorMenuItems();
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // The source names come from the Wire In jack whose source menu was built last, as this jack
    // has no list of its own. If that jack is gone or no menu was built yet, the reference is null
    // and no names are offered.
    KT_View_WireIn* jack = lastMenuJack.get();
    const KT_parameter* p = jack ? jack->getParamInfo(KT_View_WireIn::kWirePort) : nullptr;
    if (p && !jack->getSourceNames().empty()) {
        const auto& names = jack->getSourceNames();
        for (int k = 0; k <= int(p->max) - int(p->min) && k < int(names.size()); ++k) {
            // Names that already have a jack are left out, because wires find their source by name
            // and a second jack of the same name would be ambiguous.
            if (findControl(mView, "Wire@" + names[size_t(k)]))
                debugPrint("%s already exists", ("Wire@" + names[size_t(k)]).c_str());
            else
                mView->addMenuItem(0, (1 << 16) | KT_View_WireIn::kCommandOptions, names[size_t(k)].c_str(),
                    nullptr, KT_ViewMan::kFlagCopyText, nullptr);
        }
    }
    return endEditMenu(ownMenu);
}

bool KT_View_WireOut::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return false;
    const int command = item->id & 0xffff, argument = item->id >> 16;
    if (menuTag == kEditMenuTag && command == KT_View_WireIn::kCommandOptions && argument == 1 && item->text) {
        // The item's text is the bare source name, so the prefix is put back here. The argument 1
        // tested above is the one performEditMenu packs into the high 16 bits.
        const std::string name = std::string("Wire@") + item->text;
        debugPrint("%s", name.c_str());
        setName(name);
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// ---- Destination jack -------------------------------------------------------------------------

bool KT_View_WireIn::mouseDown(vec2 point, int modifiers)
{
    // Both flags are reset before any early return, so a press that starts no drag cannot inherit
    // them from the last gesture.
    newCable = false;
    mDraggingPlug = false;
    mLastMouseDown = now();
    const KT_parameter* p = mPorts[kWirePort].parameter;
    if (!p || p->type != KT_parameter::kKindInteger)
        return false;
    // The menu is handled before the gesture flags are set, so opening it does not mark a cable as
    // being dragged.
    if (modifiers & kModControl) {
        showContextMenu(point);
        return true;
    }
    gesture = true;
    mBeingDragged = true;
    cloning = false;
    KT_View_WireOut* source = mSource.get();
    if (!source) {
        // Tells mouseUp that a missing source is expected here and that the drop should look for
        // one.
        newCable = true;
        mChainedFrom.reset();
        nextWireColour();
    } else if (modifiers & kModShift) {
        debugPrint("cloning Wire form source");
        cloning = true;
        nextWireColour();
        mBeingDragged = false;
        // The source jack draws and drops the cloned cable, so this jack is no longer marked as
        // dragged. Control was handled above, which means the source takes its single-cable path
        // and not the one that moves all wires.
        return source->mouseDown(point, modifiers);
    } else {
        source->setWireColour(getColour(kWire));
    }
    const KT_Rect* origin = getPosition();
    if (source) {
        // A stacked plug is drawn from the jack it hangs on, any other from the source jack
        // itself.
        origin = mChainedFrom ? mChainedFrom->getPosition() : source->getPosition();
        mDraggingPlug = true;
    } else {
        setOnTop(true);
    }
    mCableStart = centre(origin);
    mCableEnd = point;
    return true;
}

void KT_View_WireIn::mouseDrag(vec2 point, int modifiers)
{
    if (cloning && mSource) {
        mSource->mouseDrag(point, modifiers);
        return;
    }
    updateCable(false);
    mCableEnd = point;
    updateCable(true);
}

// The outcome depends on whether a source is set and where the point lies. With a source, a
// release on this jack is a click and one elsewhere moves or removes the plug; without one, a new
// cable looks for something to connect to.
void KT_View_WireIn::mouseUp(vec2 point, int modifiers)
{
    mDraggingPlug = false;
    mBeingDragged = false;
    if (KT_View_WireOut* source = mSource.get()) {
        KT_ViewControl* target = controlAt(mView, point);
        auto* targetIn = dynamic_cast<KT_View_WireIn*>(target);
        // The other jack already has this source, so moving the plug there would add nothing.
        // Clearing the target makes a moved plug count as dropped on empty space: this jack is
        // disconnected and the other keeps its wire.
        if (targetIn && targetIn != this && targetIn->mSource.get() == source) {
            debugPrint("circular, eh?");
            target = nullptr;
            targetIn = nullptr;
        } else {
            source->mouseUp(point, modifiers);
            // The source's mouseUp has just cleared the flag, but this jack's own gesture runs on
            // to the end of the method. A clone has nothing left to do and ends here.
            gesture = true;
            if (cloning) {
                gesture = false;
                return;
            }
        }
        if (inside(getPosition(), point)) {
            const bool quick = mLastMouseDown && now() - *mLastMouseDown < kColourClick;
            // A stacked plug is excluded because it took its colour number from the jack it hangs
            // on.
            if (quick && mSource && !mChainedFrom) {
                const int before = mColourIndex;
                // Draws until the number differs from the old one, since the shared counter may
                // hand out the same colour again. The limit of 6 ends the loop if no other number
                // turns up.
                for (int i = 0; i < 6 && mColourIndex == before; ++i)
                    nextWireColour();
            }
            invalidateCable();
            updateCable(true);
            invalidateCable();
        } else {
            // Read before the parameter is zeroed below, because the hint shown on the target at
            // the end needs the old value.
            const float before = getValue(kWirePort);
            if (targetIn) {
                // Sent while this jack still holds its source and wire value; both are cleared
                // just below. Null data means the plug landed on no usable jack.
                sendMessage(0, kMessageWirePlugMoved, 0, targetIn);
                targetIn->setProperty("WireColor", 0, std::to_string(mColourIndex).c_str());
            } else {
                sendMessage(0, kMessageWirePlugMoved, 0, nullptr);
            }
            setSource(nullptr);
            mChainedFrom.reset();
            const float zero = 0;
            ParameterValueSet(kWirePort, &zero);
            setProperty("WireColor", 0, nullptr);
            // Runs after the source, the stacking link and the colour are cleared, so the rebuilt
            // texts no longer count this jack as wired. The early return then skips the rebuild at
            // the end of the method.
            if (KT_View_WireIn* boss = mBoss.get())
                boss->rebuildWireSequence(this);
            gesture = false;
            if (target && target != this)
                target->showValueHint(0, &before);
            return;
        }
    } else if (!newCable) {
        // Reached when there is no source although the press began no new cable, for instance
        // because the source jack vanished during the drag. A release on the jack itself changes
        // nothing.
        if (!inside(getPosition(), point)) {
            debugPrint("we dragged the cable somewhere else... disconnecting");
            setSource(nullptr);
            const float zero = 0;
            ParameterValueSet(kWirePort, &zero);
            setProperty("WireColor", 0, nullptr);
        }
    } else {
        KT_ViewControl* target = controlAt(mView, point);
        updateCable(true);
        if (auto* out = dynamic_cast<KT_View_WireOut*>(target)) {
            mChainedFrom.reset();
            setProperty("WireUp!", 0, out->getName());
            setProperty("WireColor", 0, std::to_string(mColourIndex).c_str());
        } else if (auto* in = dynamic_cast<KT_View_WireIn*>(target); in && in != this) {
            // Dropping on another Wire In jack stacks this plug on it and takes over that jack's
            // source and colour number. If that jack has no source there is nothing to share, and
            // the link is withdrawn again.
            mChainedFrom.reset(in);
            if (KT_View_WireOut* theirs = in->mSource.get()) {
                setProperty("WireUp!", 0, theirs->getName());
                setProperty("WireColor", 0, std::to_string(in->mColourIndex).c_str());
            } else {
                mChainedFrom.reset();
            }
        }
        // mouseDown raised this jack to draw the new cable. It is lowered only if the drop
        // connected nothing; a connected cable stays on top.
        if (!mSource && mView)
            mView->removeOnTop(this);
    }
    if (KT_View_WireIn* boss = mBoss.get())
        boss->rebuildWireSequence(this);
    gesture = false;
}

void KT_View_WireIn::doubleClick(vec2, int)
{
    if (!mPorts[kWirePort].parameter || !mSource)
        return;
    // Done first, while the cable still has its area; once the wire value is 0 that area may no
    // longer be known.
    invalidateCable();
    if (mView)
        mView->removeOnTop(this);
    // Removing a wire is a change like any other: it can be undone.
    addParameterUndo(kWirePort);
    const float zero = 0;
    ParameterValueSet(kWirePort, &zero);
    setProperty("WireColor", 0, nullptr);
}

// ---- Menus -------------------------------------------------------------------------------------

int KT_View_WireIn::addSourceMenuItems()
{
    // Remembered so that a source jack's edit menu can offer the same names.
    lastMenuJack.reset(this);
    int checked = 0;
    // At most 21 items are listed: a range of 0 to 20 still gets a menu, 0 to 21 does not. The
    // result 0 then means that no item is preselected.
    if (!mPorts[kWirePort].parameter || mSourceNames.empty() || mValueMin > mValueMax || mValueMax - mValueMin >= 21)
        return 0;
    for (int k = 0; k <= mValueMax - mValueMin && k < int(mSourceNames.size()); ++k) {
        const bool on = k == mValue - mValueMin;
        // The id holds the offset from the minimum, not the value. With a minimum of 1 and a value
        // of 3, the checked item has k = 2, and handleMenuItem adds the minimum back to get 3.
        const int index = mView->addMenuItem(0, (k << 16) | kCommandSource, mSourceNames[size_t(k)].c_str(), nullptr,
            KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText | (on ? KT_ViewMan::kFlagChecked : 0), nullptr);
        if (on)
            checked = index;
    }
    return checked;
}

void KT_View_WireIn::showContextMenu(vec2 point)
{
    // Also covers addSourceMenuItems, which uses the view without testing it.
    if (!mView)
        return;
    mView->beginMenu(this, point, 0);
    const int selected = addSourceMenuItems();
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // Weights use arguments 50 to 54 and transparencies 60 to 63, so one command number serves
    // both groups. Choosing the third weight gives 52, which handleMenuItem turns back into 2.
    for (int i = 0; i < 5; ++i)
        mView->addMenuItem(0, ((50 + i) << 16) | kCommandOptions, kWeightNames[i], nullptr,
            KT_ViewMan::kFlagCheckable | (getWireWeight() == i ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    for (int i = 0; i < 4; ++i)
        mView->addMenuItem(0, ((60 + i) << 16) | kCommandOptions, kTransparencyNames[i], nullptr,
            KT_ViewMan::kFlagCheckable | (getWireTransparency() == i ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    addMIDIandLockMenu(0);
    mView->popUpMenu(selected, 0);
}

bool KT_View_WireIn::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Index 0 means that the menu was closed without a choice.
    if (chosenIndex == 0 || !item)
        return false;
    const int command = item->id & 0xffff, argument = item->id >> 16;
    if (menuTag == 0 && command == kCommandSource) {
        const float v = float(argument + mValueMin);
        // Choosing the current source again adds no undo step. For a real change the undo is
        // recorded first, while the parameter still holds the old value.
        if (int(v) != mValue) {
            if (mPorts[kWirePort].parameter)
                addParameterUndo(kWirePort);
            ParameterValueSet(kWirePort, &v);
        }
        return true;
    }
    if (command != kCommandOptions)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    if (menuTag == 0 && argument >= 50 && argument < 55) {
        setWireWeight(argument - 50);
        if (mView)
            mView->setPreference(kTypeName, "WireWeight", kWeightNames[argument - 50], 0, 1, true);
        // The weight is shared by the jacks, so the others are told to pick up the change; this
        // jack redraws its own cable below.
        sendMessage(0, kMessagePreferencesChanged, argument, nullptr);
        invalidateCable();
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
    if (menuTag == 0 && argument >= 60 && argument < 64) {
        setWireTransparency(argument - 60);
        if (mView)
            mView->setPreference(kTypeName, "WireTransparency", kTransparencyNames[argument - 60], 0, 1, true);
        sendMessage(0, kMessagePreferencesChanged, argument, nullptr);
        if (getWireWeight() == kWireNatural && mSequenced)
            requestPaintWireJob();
        invalidateCable();
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
    if (menuTag == kEditMenuTag && argument == 1) {
        KT_View_WireOut* source = mSource.get();
        for (int k = 0; source && !mSourceNames.empty() && mValueMax > mValueMin && k < mValueMax - mValueMin
             && k < int(mSourceNames.size());
             ++k) {
            const std::string name = "Wire@" + mSourceNames[size_t(k)];
            // Existing jacks are skipped, so repeating the command creates no second jack of the
            // same name.
            if (findControl(mView, name))
                continue;
            if (KT_ViewControl* copy = source->clone(false, nullptr, 0, 0)) {
                copy->setName(name);
                copy->setLabelText(mSourceNames[size_t(k)].c_str());
            }
        }
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
    // Other option arguments from the jack's own menu are consumed here; those of other menus go
    // on to the base class.
    if (menuTag == 0)
        return true;
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

bool KT_View_WireIn::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return false;
    addEditorMenuItems();
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // Offered only with a connected source, because the clones are copies of that jack.
    if (mSource)
        mView->addMenuItem(0, (1 << 16) | kCommandOptions, "Create WireSource clones", nullptr, 0, nullptr);
    return endEditMenu(ownMenu);
}
