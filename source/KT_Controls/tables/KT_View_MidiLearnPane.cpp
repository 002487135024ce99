/*
 * Routes mouse input on the overlay to what lies beneath it, and paints the wash and the
 * assignment marks. The mouse handlers ask controlAt() for the control under a point; it raises
 * mPassThrough for one tree search, so the pane drops out of its own hit test. Learn clicks end in
 * calls on the view manager, while racks and through selectors get the event itself. While
 * mRedrawCountdown runs, timer() rebuilds mLearnable and marks the cached wash dirty, and draw()
 * works from both.
 */
#include "KT_View_MidiLearnPane.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_Printf.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewMan.h"
#include "KT_View_Button.h"
#include "KT_View_ControlLink.h"
#include "KT_View_LayerSelector.h"
#include "KT_View_MidiAssignMenu.h"
#include "KT_parameter.h"

#include <cstring>
#include <random>

namespace {


bool isType(KT_ViewControl* control, const char* type)
{
    return control && control->getTypeName() && std::strcmp(control->getTypeName(), type) == 0;
}

bool isLinkOrButton(KT_ViewControl* control)
{
    return dynamic_cast<KT_View_ControlLink*>(control) || dynamic_cast<KT_View_Button*>(control);
}

} // namespace

KT_View_MidiLearnPane::KT_View_MidiLearnPane(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_Pane(viewMan, bounds)
{
    setDefaultName(kTypeName);
    mCreator = &KT_View_MidiLearnPane::create;
    setTimerClient(true);
    setZOrder(kZOrder);
    // Spread the polls of several editors over the ticks.
    static std::minstd_rand spread { std::random_device {}() };
    mTimerCount = int(spread() % 50);
}

// Defaulted here and not in the header, where KT_Context is only forward declared: the unique_ptr
// members need the complete type to delete their bitmaps.
KT_View_MidiLearnPane::~KT_View_MidiLearnPane() = default;

KT_GuiObject* KT_View_MidiLearnPane::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_MidiLearnPane(static_cast<KT_ViewMan*>(viewMan), &rect);
}

void KT_View_MidiLearnPane::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_MidiLearnPane)), 200, 200, 0, 1);
}

// Returns 1 even when nothing was written, so a call with null records just asks for the count.
// The record points at mClickThroughAlpha itself, and draw() notices a new value by comparing it
// with mCachedAlpha.
int KT_View_MidiLearnPane::getProperties(KT_View_Property* records, int capacity)
{
    KT_View_Property p = KT_View_Property::make("clickThroughAlpha", KT_View_Property::kFloat, &mClickThroughAlpha,
        0, 1.0f, 0.2f);
    p.step = 0.1f;
    if (records && capacity > 0)
        records[0] = p;
    return 1;
}

bool KT_View_MidiLearnPane::isLearnable(KT_ViewControl* control)
{
    if (auto* link = dynamic_cast<KT_View_ControlLink*>(control))
        return link->isMidiLearnable();
    return control && control->acceptsMidiLearnClick();
}

bool KT_View_MidiLearnPane::isThroughSelector(KT_ViewControl* control)
{
    auto* selector = dynamic_cast<KT_View_LayerSelector*>(control);
    return selector && selector->isThroughMidiLearn();
}

// Only a hit on the pane itself is replaced; a child that the base search finds is returned
// unchanged. In edit mode the flag has no effect.
KT_ViewControl* KT_View_MidiLearnPane::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    KT_ViewControl* found = KT_View_Pane::findControlAt(point, relative, best);
    // Let through: what lies below (an earlier sibling found so far) is the answer.
    return found == this && mPassThrough && !isEditModeOn() ? best : found;
}

// The flag is up only for the length of the search. Left on, later hit tests would miss the pane
// and reach the controls below. Returns null without a view or root.
KT_ViewControl* KT_View_MidiLearnPane::controlAt(vec2 point)
{
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    mPassThrough = true;
    KT_ViewControl* found = root ? root->findControlAt(point, false, nullptr) : nullptr;
    mPassThrough = false;
    return found;
}

// The list also holds controls that cannot learn, such as the through selectors draw() needs for
// its mask, so users filter it with isLearnable(). The entries are plain pointers the pane does
// not own and go stale when the layout changes.
void KT_View_MidiLearnPane::rebuildLearnableControls()
{
    mLearnable.clear();
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    mPassThrough = true;
    if (root)
        root->collectVisibleControls(mLearnable, getZOrder() - 1);
    mPassThrough = false;
}

void KT_View_MidiLearnPane::setVisible(bool visible, int layers, bool withSiblings)
{
    KT_View_Pane::setVisible(visible, layers, withSiblings);
    hideOverlayPanes(mOverlayMemory, visible, mView);
    if (visible)
        rebuildLearnableControls();
    if (mView)
        mView->clearMidiLearn();
}

// Returns true when a rack or through selector takes the press and becomes the drag target, false
// when it refuses or a menu opens, and otherwise the base pane's answer. A click on nothing, or on
// another control that cannot learn, cancels a pending learn.
bool KT_View_MidiLearnPane::mouseDown(vec2 point, int modifiers)
{
    KT_ViewControl* c = controlAt(point);
    if (!c) {
        mView->clearMidiLearn();
    } else if (!isLearnable(c)) {
        if (isThroughSelector(c) || isType(c, "Rack")) {
            // Set before the press is forwarded, since the press may change which controls are
            // visible. For the next 30 ticks timer() keeps the learnable list and the wash up to
            // date.
            mRedrawCountdown = kRedrawTicks;
            if (c->mouseDown(point, modifiers)) {
                mDragTarget = c;
                return true;
            }
            return false;
        }
        mView->clearMidiLearn();
    } else {
        std::vector<KT_parameter*> params;
        c->getAssignableParameters(params);
        if (params.size() == 1) {
            mView->setMidiLearnParameter(params[0]->ParamID);
        } else if (params.size() > 1) {
            if (isLinkOrButton(c)) {
                debugPrint("weird control with many learnable params is KT_View_ControlLink...");
                // The set comes first and the adds extend it: three connected parameters give one
                // set and two adds.
                mView->setMidiLearnParameter(params[0]->ParamID);
                for (size_t i = 1; i < params.size(); ++i)
                    mView->addMidiLearnParameter(params[i]->ParamID);
            } else {
                debugPrint("weird control has many learnable params...");
                mView->beginMenu(this, point, 0);
                KT_ViewControl::addMIDILearnMenuItems(0, mView, params.data(), int(params.size()));
                mView->popUpMenu(0, 0);
                invalidate();
                return false;
            }
        } else {
            debugPrint("weird control has no learnable params connected?");
        }
    }
    invalidate();
    mRedrawCountdown = kRedrawTicks;
    return KT_View_Pane::mouseDown(point, modifiers);
}

void KT_View_MidiLearnPane::mouseDrag(vec2 point, int modifiers)
{
    if (!mDragTarget)
        return;
    mDragTarget->mouseDrag(point, modifiers);
    invalidate();
    mRedrawCountdown = kRedrawTicks;
}

void KT_View_MidiLearnPane::mouseUp(vec2 point, int modifiers)
{
    if (KT_ViewControl* target = mDragTarget) {
        // Cleared before the call, so the drag is already over while the target handles the
        // release.
        mDragTarget = nullptr;
        target->mouseUp(point, modifiers);
    }
}

// A control with several parameters that is neither link nor button keeps its assignments, as the
// click does not say which one to drop. The pending learn is cleared for it all the same.
void KT_View_MidiLearnPane::doubleClick(vec2 point, int)
{
    KT_ViewControl* c = controlAt(point);
    if (!isLearnable(c))
        return;
    std::vector<KT_parameter*> params;
    c->getAssignableParameters(params);
    if (params.size() == 1) {
        mView->removeMidiAssign(params[0]->ParamID);
    } else if (params.size() > 1) {
        if (isLinkOrButton(c)) {
            debugPrint("weird control is KT_View_ControlLink, will unlearn all midi assigns of connected controls");
            for (KT_parameter* p : params)
                mView->removeMidiAssign(p->ParamID);
        } else {
            debugPrint("weird control has many learnable params...don't know what to do..");
        }
    }
    mView->clearMidiLearn();
    invalidate();
}

void KT_View_MidiLearnPane::mouseWheel(float amount, int modifiers)
{
    debugPrint("KT_View_MidiLearnPane::mouseWheel( int amount, UInt32 inModifiers )");
    // The event brings no position, so the pane's centre picks the rack: a pane at x 100 with
    // width 400 probes x 300. The hit may be the rack or a control inside it.
    KT_ViewControl* c = controlAt({ mBounds.x + mBounds.w / 2, mBounds.y + mBounds.h / 2 });
    KT_ViewControl* rack = c ? (isType(c, "Rack") ? c : c->findParentRack()) : nullptr;
    if (!rack)
        return;
    rack->mouseWheel(amount, modifiers);
    mView->setWheelGestureControl(this);
    invalidate();
    mRedrawCountdown = kRedrawTicks;
}

bool KT_View_MidiLearnPane::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    return KT_View_Pane::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Recording the version makes timer() and receiveCom() treat this state as known, so whichever
// notices the change second does not load it again.
void KT_View_MidiLearnPane::reload(int version)
{
    mView->loadMidiAssignments();
    invalidate();
    mLastFileVersion = version;
}

void KT_View_MidiLearnPane::timer()
{
    KT_View_Pane::timer();
    if (mRedrawCountdown > 0) {
        --mRedrawCountdown;
        mDirty = true;
        rebuildLearnableControls();
        invalidate();
    }
    // The counter wraps even while the pane is hidden, but the version is fetched only while it is
    // visible. A change made in the meantime is picked up by the first poll after showing.
    if (++mTimerCount >= kPollTicks) {
        mTimerCount = 0;
        if (isVisible(false) && mView)
            if (const int version = MidiAssignMap::getFileVersion(); version != mLastFileVersion)
                reload(version);
    }
}

void KT_View_MidiLearnPane::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message != kMessageMidiAssignChanged) {
        KT_View_Pane::receiveMessage(sender, message, value, data);
        return;
    }
    if (isVisible(false))
        debugPrint("KT_View_MidiLearnPane::receiveMessage KT_Message_MidiAssignChanged will redraw");
    mRedrawCountdown = 5;
}

// A text without a readable version leaves the assignments alone. So does the version already
// loaded, and a learn in progress then survives the message.
void KT_View_MidiLearnPane::receiveCom(const char* subject, const char* text)
{
    debugPrint("KT_View_MidiLearnPane::receiveCom: %s %s", subject ? subject : "", text ? text : "");
    if (!subject || std::strcmp(subject, "MIDI_ASSIGN_MAP_CHANGED") != 0 || !mView)
        return;
    int version = 0;
    if (!KT_View_MidiAssignMenu::readVersion(text, version)) {
        debugPrint(KT_LogLevel::warning, "format error.. will not do anything");
        return;
    }
    if (version == mLastFileVersion)
        return;
    reload(version);
    mView->clearMidiLearn();
}

// Drawing -----------------------------------------------------------------------------------------------------

void KT_View_MidiLearnPane::draw(KT_Context* context)
{
    if (!context || !mView)
        return;
    if (KT_Colour* background = getColour(0)) {
        const int w = int(mBounds.w), h = int(mBounds.h);
        // The bitmaps are kept between draws and rendered anew only on one of these conditions.
        // The cast comes before the multiplication, so the product is formed in 64 bits.
        if (mDirty || !mMask || int64_t(w) * h != mCachedArea || mClickThroughAlpha != mCachedAlpha) {
            mCachedArea = int64_t(w) * h;
            mCachedAlpha = mClickThroughAlpha;
            const KT_Rect r { 0, 0, float(w), float(h) };
            mMask.reset(mView->createContext(r));
            mOverlay.reset(mView->createContext(r));
            ++mWashBuilds;
            if (mOverlay) {
                mOverlay->setColour(background);
                mOverlay->fillRect(r);
            }
            if (mMask && mOverlay && mClickThroughAlpha < 1.0f) {
                if (KT_Colour* white = mView->findColour("white"))
                    mMask->setColour(white);
                else
                    mMask->setColourRGBA(1, 1, 1, 1);
                mMask->fillRect(r);
                // White areas keep the full wash and grey ones thin it. The default alpha 0.5
                // gives int(127.5) = 127, about half strength; at 1.0 the whole mask step is
                // skipped.
                const uint8_t v = uint8_t(int(mClickThroughAlpha * 255) & 0xff);
                KT_Colour grey;
                grey.setRGBA8(v, v, v, 255);
                for (KT_ViewControl* c : mLearnable) {
                    if (isLearnable(c) || !isType(c, "LayerSelector") || !isThroughSelector(c))
                        continue;
                    const KT_Rect* p = c->getPosition();
                    mMask->setColour(&grey);
                    // The mask starts at 0,0 while control positions share the space of mBounds:
                    // with the pane at x 100, a selector at x 130 is filled at x 30.
                    mMask->fillRect({ p->x - mBounds.x, p->y - mBounds.y, p->w, p->h });
                }
                mMask->alphaFromRed();
                mMask->smearEdges(0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f);
                mOverlay->maskWithAlpha(mMask.get(), false, 1.0f);
            }
            mDirty = false;
        }
        if (mOverlay) {
            const KT_Rect target { mBounds.x, mBounds.y, float(w), float(h) };
            mOverlay->drawContext(context, &target, 0);
        }
    }
    // The marks go straight to the target after the wash, so they lie on top of it and appear even
    // without a background colour.
    for (KT_ViewControl* c : mLearnable) {
        if (!isLearnable(c))
            continue;
        if (KT_ViewControl* rack = c->findParentRack()) {
            // The clip keeps the mark of a partly scrolled-out control inside its rack, and
            // restoring the state lifts it before the next control.
            context->saveState();
            context->setClipRect(*rack->getPosition());
            c->drawMidiAssignIndicator(context);
            context->restoreState();
        } else {
            c->drawMidiAssignIndicator(context);
        }
    }
}
