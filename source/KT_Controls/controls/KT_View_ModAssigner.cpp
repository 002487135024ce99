/*
 * Draws a modulation source that the user drags onto other controls to assign it, and highlights
 * what that source already modulates. A press starts the beam, each drag step asks the control
 * under the pointer whether it accepts the source, and the release either hands the source to that
 * control or writes a matrix slot. Matrix slots are engine modules whose names begin with "MM",
 * read and written through the view interface. mSourceIndex caches the engine's index for
 * mSourceName, so a change of name must set it to -1. While highlighting is on, the timer follows
 * changes in the matrix and in the depths.
 */
#include "KT_View_ModAssigner.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModMatrix.h"
#include "KT_ModuleInfo.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_ModClient.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The constructor passes these two tables with fixed counts of 5 and 3, so adding or removing a
// row means changing the count there as well.
constexpr char kColourNames[][32] = { "ModAssignerBackground", "Text", "Text Hilite", "ModColour", "BeamHighlight" };
constexpr char kGraphicNames[][32] = { "Background", "Foreground", "Highlight" };
// Built when the program loads: the property table points at it.
constexpr KT_View_Property::ItemName kAlignNames[] = { "left", "center", "right", "" };

// The short name may fill its whole array without a terminator, so the length is bounded by the
// array size. The copy is also what supplies the terminated string that findParameter is given.
std::string moduleName(const KT_ModuleInfo* module)
{
    return std::string(module->shortNames, strnlen(module->shortNames, sizeof module->shortNames));
}

// A parameter the slot lacks reads as 0, which callers treat as an unused destination or no via.
// Fractions are cut off towards zero.
int intValue(KT_View_Interface* vi, const KT_parameter* p)
{
    return p ? int(vi->getParameterValue(p->ParamID, false)) : 0;
}

// Every module whose name begins with "MM" and that has a "Source", in module order, until the visit answers
// true. The count is asked again after every module: a visit may change the module table.
template <typename Visit>
void forEachSlot(KT_View_Interface* vi, Visit&& visit)
{
    for (int i = 0; vi && i < vi->getNumModules(); ++i) {
        const KT_ModuleInfo* module = vi->getModuleInfo(i);
        if (!module || std::strncmp(module->shortNames, "MM", 2) != 0)
            continue;
        // The name is copied before the visit, because a visit may change the module table that
        // the module pointer leads into.
        const std::string name = moduleName(module);
        if (KT_parameter* source = vi->findParameter(name.c_str(), "Source"))
            if (visit(name, source))
                return;
    }
}

} // namespace

KT_View_ModAssigner::KT_View_ModAssigner(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_View_ModAssigner::create;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    // The slots are set up before the text colour is tested. Only a text colour that is still
    // unset afterwards gets black.
    initSlots(d);
    if (!mColours[kColourText] && mView)
        setColour(mView->findColour("black"), kColourText);
}

// Clients that are still listed are told to forget this assigner before it goes, so they aren't
// left referring to a destroyed object.
KT_View_ModAssigner::~KT_View_ModAssigner()
{
    for (KT_View_ModClient* client : mClients)
        client->forgetAssigner(this);
}

KT_GuiObject* KT_View_ModAssigner::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_ModAssigner(static_cast<KT_ViewMan*>(viewMan), &rect);
}

void KT_View_ModAssigner::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_ModAssigner)), kDefaultWidth, kDefaultHeight, 0,
        1);
}

// The base's records come first and the three own ones follow while there is room: if the base
// filled 10 of 12 places, "Display Text" and "mouseOverAlign" are added and "showMatrix" is
// dropped.
int KT_View_ModAssigner::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    KT_View_Property own[3] = {
        P::make("Display Text", P::kText, mDisplayText, 0, 0, 0),
        P::make("mouseOverAlign", P::kInt, &mMouseOverAlign, 0, 2, 1, kAlignNames),
        P::make("showMatrix", P::kBool, &mShowMatrix, 0, 1, 1),
    };
    // Gives the text record the size of the member's buffer, which bounds what can be stored in
    // it.
    own[0].capacity = int32_t(sizeof mDisplayText);
    int count = KT_FontControl::getProperties(records, capacity);
    for (const KT_View_Property& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

// Source, clients, colours -----------------------------------------------------------------------------

int KT_View_ModAssigner::resolveSourceIndex()
{
    // Only an index above 0 counts as cached. Both -1 (name changed) and 0 (not found, or the
    // first entry) lead to a new search, so a name that the engine's table gains later is still
    // picked up.
    if (mSourceIndex > 0)
        return mSourceIndex;
    mSourceIndex = 0;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const KT_View_Interface::NameCell* names = vi ? vi->getModSourceNames() : nullptr;
    // The engine's first source may have an empty name: the count bounds the table, not the first empty cell.
    for (int i = 0; names && i < vi->getModSourceCount(); ++i)
        if (std::strncmp(names[i], mSourceName, sizeof mSourceName) == 0) {
            mSourceIndex = i;
            break;
        }
    return mSourceIndex;
}

// The client is appended before the size is compared, so a false answer tells that the list has
// passed kMaxClients, not that the client was left out. Duplicates are not filtered here.
bool KT_View_ModAssigner::addClient(KT_View_ModClient* client)
{
    if (!client)
        return false;
    mClients.push_back(client);
    return mClients.size() <= size_t(kMaxClients);
}

// Removes every entry for this client, so one call is enough even if it was added more than once.
void KT_View_ModAssigner::removeClient(KT_View_ModClient* client)
{
    std::erase(mClients, client);
}

KT_Colour* KT_View_ModAssigner::modulationColour() const
{
    if (mColours[kColourMod])
        return mColours[kColourMod];
    return KT_View_ModClient::beamOverColour(mView, "orange");
}

// Falls back in steps: the highlight colour, then the modulation colour, then white. With only
// "ModColour" set, both passes of the beam and the crosshair therefore have the same colour.
KT_Colour* KT_View_ModAssigner::highlightColour() const
{
    if (mColours[kColourBeamHighlight])
        return mColours[kColourBeamHighlight];
    if (mColours[kColourMod])
        return mColours[kColourMod];
    return KT_View_ModClient::beamOverColour(mView, "white");
}

// The matrix -------------------------------------------------------------------------------------------

template <typename Visit>
void KT_View_ModAssigner::forEachUsedSlot(Visit&& visit)
{
    // Visits slots with at least one destination above 0. A destination holds the id of the target
    // parameter, and 0 or less means unused. The inner visit answers false throughout, so the walk
    // reaches the last slot.
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    forEachSlot(vi, [&](const std::string& name, const KT_parameter* source) {
        const int d1 = intValue(vi, vi->findParameter(name.c_str(), "Dest1"));
        const int d2 = intValue(vi, vi->findParameter(name.c_str(), "Dest2"));
        if (d1 > 0 || d2 > 0)
            visit(name, intValue(vi, source), d1, d2);
        return false;
    });
}

// Rebuilds the highlight from nothing: the client list is emptied, -1 clears the old highlight,
// then one message goes out for each used destination of this source, carrying the target's
// parameter id and the slot's depth parameter. Clearing the list first means that it holds only
// clients added from here on.
void KT_View_ModAssigner::highlightTargets()
{
    mClients.clear();
    sendMessage(KT_View_ModClient::kMessageClass, KT_View_ModClient::kMessageModulation, -1, nullptr);
    mHighlighting = true;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    forEachUsedSlot([&](const std::string& name, int source, int d1, int d2) {
        if (source != resolveSourceIndex())
            return;
        if (d1 > 0)
            sendMessage(KT_View_ModClient::kMessageClass, KT_View_ModClient::kMessageModulation, d1,
                vi->findParameter(name.c_str(), "Depth1"));
        if (d2 > 0)
            sendMessage(KT_View_ModClient::kMessageClass, KT_View_ModClient::kMessageModulation, d2,
                vi->findParameter(name.c_str(), "Depth2"));
    });
}

// Folds the destinations of this source's slots into one number, so the timer can notice a change
// without keeping a copy of the matrix. Depths are not part of it; the timer compares those per
// client. No matching slot gives 0.
uint32_t KT_View_ModAssigner::computeAssignmentSignature()
{
    uint32_t h = 0;
    forEachUsedSlot([&](const std::string&, int source, int d1, int d2) {
        if (source == resolveSourceIndex())
            h = uint32_t(d2) + 1012051u * (uint32_t(d1) + 1012051u * h);
    });
    return h;
}

// Picks the destination parameter for a new assignment and prepares its slot, but leaves writing
// the target to the caller. A slot that already carries this source wins over an empty one. For
// source 7: slot A has source 3 and Dest1 12, so it is skipped; slot B has source 0 and is
// remembered; slot C has source 7, no via, Dest1 40 and Dest2 -1, so its Dest2 is returned and B
// stays untouched.
KT_parameter* KT_View_ModAssigner::findFreeMatrixTarget()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return nullptr;
    auto setValue = [vi](const KT_parameter* p, float value) {
        if (p)
            vi->view_setParameter(p->ParamID, &value);
    };
    std::string candidate;
    KT_parameter* candidateSource = nullptr;
    KT_parameter* candidateDest = nullptr;
    KT_parameter* answer = nullptr;
    forEachSlot(vi, [&](const std::string& name, KT_parameter* source) {
        KT_parameter* via = vi->findParameter(name.c_str(), "Via");
        if (!via)
            return false;
        KT_parameter* dest1 = vi->findParameter(name.c_str(), "Dest1");
        KT_parameter* dest2 = vi->findParameter(name.c_str(), "Dest2");
        const int d1 = intValue(vi, dest1);
        const int d2 = intValue(vi, dest2);
        const int s = intValue(vi, source);
        // Only the first free slot is remembered. Free means source 0, or no destination in use
        // whatever the source is. The walk goes on afterwards, since a later slot may already
        // carry this source.
        if (!candidateSource) {
            if (s == 0 || (d1 <= 0 && d2 <= 0)) {
                candidate = name;
                candidateSource = source;
                candidateDest = dest1;
            } else {
                debugPrint("not free");
            }
        }
        // A slot already carrying this source without a via takes a second target first.
        if (intValue(vi, via) != 0 || s != resolveSourceIndex())
            return false;
        if (d1 <= 0 && dest1) {
            // The depth is set to 0 before the destination is handed out, so the new assignment
            // starts without effect instead of taking over a depth left in the slot.
            setValue(vi->findParameter(name.c_str(), "Depth1"), 0);
            answer = dest1;
        } else if (dest2 && d2 <= 0) {
            setValue(vi->findParameter(name.c_str(), "Depth2"), 0);
            answer = dest2;
        }
        // A true answer ends the walk, so the first slot that shares this source and has room is
        // the one used.
        return answer != nullptr;
    });
    if (answer || !candidateSource)
        return answer;
    // Reached only when no slot shares the source. The undo entry is added while the source still
    // has its old value, then the slot is emptied, and only then is the new source written.
    mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Modulation Source", candidateSource, this));
    resetMatrixSlot(candidate.c_str());
    setValue(candidateSource, float(resolveSourceIndex()));
    return candidateDest;
}

// Empties a slot except for its "Source", which the caller sets itself. Destinations are written
// as -1, though the readers here take 0 as unused as well. Parameters that the module lacks are
// skipped.
void KT_View_ModAssigner::resetMatrixSlot(const char* slotModuleName)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi || !slotModuleName)
        return;
    static constexpr struct {
        const char* name;
        float value;
    } kReset[] = { { "Via", 0 }, { "Dest1", -1 }, { "Dest2", -1 }, { "Depth1", 0 }, { "Depth2", 0 } };
    for (const auto& r : kReset)
        if (const KT_parameter* p = vi->findParameter(slotModuleName, r.name))
            vi->view_setParameter(p->ParamID, &r.value);
}

// Does nothing unless "showMatrix" is on. The whole control tree is walked without stopping at the
// first match, so every control with a port bound to this parameter is revealed.
void KT_View_ModAssigner::revealControlsBoundTo(int parameterId)
{
    if (!mShowMatrix || !mView)
        return;
    visitViewControls(mView->getRootControl(), [parameterId](KT_ViewControl* c) {
        for (int port = 0; port < c->getNumPorts(); ++port)
            if (const KT_parameter* p = c->getParamInfo(port); p && p->ParamID == parameterId)
                c->revealChild(c);
    });
}

// Assigns the source to a target through the matrix: find a destination, add the undo entry while
// it still has its old value, then store the target's parameter id there as a float. A target with
// id 300 is written as 300.0 and read back by intValue as 300.
void KT_View_ModAssigner::connectAMatrix(KT_parameter* target)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi || !target)
        return;
    const KT_ModuleInfo* module = vi->getModuleInfo(target->moduleIndex);
    const std::string display = module ? std::string(module->displayName,
                                             strnlen(module->displayName, sizeof module->displayName))
                                       : std::string();
    debugPrint("setting up Matrix for %s on %s:%s", mSourceName, display.c_str(), target->longName);
    KT_parameter* dest = findFreeMatrixTarget();
    if (!dest) {
        debugPrint("MatrixTarget is nullptr :-(");
        return;
    }
    mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Modulation Dest", dest, this));
    const float value = float(target->ParamID);
    vi->view_setParameter(dest->ParamID, &value);
    revealControlsBoundTo(dest->ParamID);
}

// Messages and timer -----------------------------------------------------------------------------------

void KT_View_ModAssigner::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageBackgroundPress) {
        // A press on the background ends the highlight. The test keeps an assigner that isn't
        // highlighting from sending the clearing message to everyone.
        if (mHighlighting) {
            mHighlighting = false;
            sendMessage(KT_View_ModClient::kMessageClass, KT_View_ModClient::kMessageModulation, -1, nullptr);
            invalidate();
        }
    } else if (message == kMessageRenameEnded) {
        // The displayed text may have changed, so the control is drawn again.
        invalidate();
    } else if (message == KT_View_ModClient::kMessageModulation && sender != this) {
        // Another sender's clearing message (-1), or one that carries a depth parameter, means
        // that the highlight now belongs to someone else, so this one only drops its own state. A
        // value without data that equals this source's index asks it to highlight. Its own
        // messages are kept out by the sender test; otherwise the -1 sent by highlightTargets
        // could undo the highlight being built.
        if (value < 0 || data) {
            if (mHighlighting) {
                mHighlighting = false;
                invalidate();
            }
        } else if (value == mSourceIndex) {
            highlightTargets();
            invalidate();
        }
    }
    KT_FontControl::receiveMessage(sender, message, value, data);
}

// Works only while highlighting. A changed signature rebuilds the highlight first, so the loop
// below runs over the renewed client list. The loop then redraws just those clients whose depth
// differs from the one they last showed.
void KT_View_ModAssigner::timer()
{
    if (!mHighlighting)
        return;
    const uint32_t signature = computeAssignmentSignature();
    if (signature != mSignature) {
        mSignature = signature;
        highlightTargets();
    }
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    for (int i = 0; vi && i < getClientCount(); ++i) {
        KT_View_ModClient* client = mClients[size_t(i)];
        const KT_parameter* depth = client->getDepthParameter();
        if (!depth) {
            debugPrint("KT_View_ModClient::checkMC_ModValueUpdate /w nullptr");
            continue;
        }
        const float value = vi->getParameterValue(depth->ParamID, false);
        if (value != client->getCachedDepth()) { // NaN on either side counts as a change
            client->setCachedDepth(value);
            client->invalidate();
        }
    }
}

// Pointer ----------------------------------------------------------------------------------------------

bool KT_View_ModAssigner::mouseDown(vec2 point, int modifiers)
{
    mPointer = point;
    // With the control modifier the press highlights the targets and opens the menu. The false
    // answer and the early return mean that no beam is started.
    if (modifiers & kModControl) {
        highlightTargets();
        displayContextMenu(point, modifiers);
        return false;
    }
    // The beam starts at the control's centre. The origin must be set before updateBeamRect, which
    // spans the rectangle from it to the pointer.
    mBeamOrigin = { mBounds.x + mBounds.w / 2, mBounds.y + mBounds.h / 2 };
    if (mView)
        mView->setOnTopControl(this, true);
    updateBeamRect(true);
    if (mView)
        mView->invalidateRect(mBeamRect);
    mDropTarget = nullptr;
    mAcceptsModulation = false;
    mAcceptsMeta = false;
    highlightTargets();
    // Turns off the small hover crosshair, as the large one at the pointer takes its place during
    // the drag.
    mHover = false;
    return true;
}

void KT_View_ModAssigner::mouseDrag(vec2 point, int)
{
    // Done before the hit test below, so that overlay panes don't stand between the pointer and
    // the controls beneath. mouseUp passes the same mOverlayState with false.
    hideOverlayPanes(mOverlayState, true, mView);
    // This order makes the redraw cover both the old and the new beam. The rectangle is first
    // rebuilt from the old pointer and old drop target, then both change, and the call with false
    // adds the new area. With the origin at x 20 and the pointer going from 100 to 140, the first
    // call spans 17 to 116 and the second widens it to 156. Moving the pointer first would leave
    // traces of the old beam.
    updateBeamRect(true);
    mPointer = point;
    mDropTarget = nullptr;
    mAcceptsModulation = false;
    mAcceptsMeta = false;
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    KT_ViewControl* found = root ? root->findControlAt(point, false, nullptr) : nullptr;
    if (found && found != this) {
        const int index = resolveSourceIndex();
        // Both questions are asked, and a control may say yes to both; mouseUp then prefers the
        // direct modulation. The assigner itself is no target, so a release over it assigns
        // nothing.
        if (found->acceptsModSource(0, mSourceName, &index)) {
            mAcceptsModulation = true;
            mDropTarget = found;
        }
        if (found->acceptsMetaSource(1, mSourceName, &index)) {
            mAcceptsMeta = true;
            mDropTarget = found;
        }
    }
    updateBeamRect(false);
    if (mView)
        mView->invalidateRect(mBeamRect);
}

void KT_View_ModAssigner::mouseUp(vec2, int)
{
    hideOverlayPanes(mOverlayState, false, mView);
    // Runs while the drop target is still set, so its frame is inside the area that is redrawn
    // once the control is no longer on top.
    updateBeamRect(true);
    if (mView) {
        mView->setOnTopControl(this, false);
        mView->invalidateRect(mBeamRect);
    }
    if (mDropTarget) {
        const int index = resolveSourceIndex();
        if (mAcceptsModulation) {
            mDropTarget->assignModSource(0, mSourceName, &index);
        } else if (mAcceptsMeta) {
            KT_parameter* p = mDropTarget->findMetaTargetParameter(1, mSourceName, &index);
            // The matrix route is taken only for a parameter that exists and has the
            // kMidiLearnable flag. Otherwise the release changes nothing in the matrix.
            if (p && (p->flags & KT_parameter::kMidiLearnable))
                connectAMatrix(p);
        }
    }
    mDropTarget = nullptr;
    mAcceptsModulation = false;
    mAcceptsMeta = false;
    // Comes after the assignment, so the new target is included. Highlighting stays on after the
    // release until a message ends it.
    highlightTargets();
}

bool KT_View_ModAssigner::mouseEnter(vec2)
{
    mHover = true;
    invalidate();
    return true;
}

void KT_View_ModAssigner::mouseExit()
{
    if (!mHover)
        return;
    mHover = false;
    invalidate();
}

// Computes the area that the beam, the large crosshair and the drop target's frame cover. With
// reset it replaces the old rectangle and includes the control's own bounds; without it the area
// is added to what is there.
void KT_View_ModAssigner::updateBeamRect(bool reset)
{
    KT_Rect r;
    r.setFromPoints(mPointer, mBeamOrigin);
    r = { r.x - 3, r.y - 3, r.w + 6, r.h + 6 };
    if (reset)
        r.unite(mBounds);
    // The large crosshair's arms end 15 from the pointer, so 16 on each side covers them. Changing
    // the radii in drawCrosshair means changing this margin.
    r.include({ mPointer.x - 16, mPointer.y - 16 });
    r.include({ mPointer.x + 16, mPointer.y + 16 });
    if (mDropTarget) {
        const KT_Rect& t = *mDropTarget->getPosition();
        r.unite({ t.x - 3, t.y - 3, t.w + 6, t.h + 6 });
    }
    if (reset)
        mBeamRect = r;
    else
        mBeamRect.unite(r);
}

// Menus ------------------------------------------------------------------------------------------------

void KT_View_ModAssigner::displayContextMenu(vec2 point, int modifiers)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    // Lists the source's present assignments as actions that remove them. The submenu is added
    // only if it has entries, but the menu is shown either way.
    mView->beginMenu(this, point, 0);
    auto root = std::make_unique<KT_Menu::Menu>(mView);
    auto sub = std::make_unique<KT_Menu::Menu>(mView, translate("remove modulation"), true, nullptr, 2);
    if (KT_ModMatrix* matrix = vi->getModulationMatrix())
        for (const KT_ModMatrix::Assignment& a : matrix->findAssignmentsForSource(resolveSourceIndex())) {
            const std::string module = a.targetModule ? std::string(a.targetModule->displayName,
                                                            strnlen(a.targetModule->displayName,
                                                                sizeof a.targetModule->displayName))
                                                      : std::string();
            // The destination index counts from 0 and is shown from 1, so index 0 appears as
            // ":1)".
            const std::string text = module + " " + a.target->longName + " (" + a.getName() + ":"
                + std::to_string(a.destinationIndex + 1) + ")";
            const KT_parameter* dest = a.slot.getParameter(KT_ModMatrix::kDest, a.destinationIndex);
            const int destId = dest ? dest->ParamID : -1;
            // The action runs after this loop has ended, so it holds its own copy of the
            // assignment and the destination's id instead of references to them.
            sub->addAction(text.c_str(), false, [this, a, destId] {
                a.slot.clearDestination(a.destinationIndex);
                revealControlsBoundTo(destId);
            });
        }
    if (!sub->getEntries().empty())
        root->addSubMenu(std::move(*sub));
    mView->showMenu(std::move(*root), modifiers);
}

bool KT_View_ModAssigner::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base gets false for ownMenu, so its items join the menu already begun here; endEditMenu
    // then gets the caller's own flag.
    KT_FontControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, kItemDisplayText, "Display Text", nullptr, 0, nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    KT_View_Interface* vi = mView->getViewInterface();
    const KT_View_Interface::NameCell* names = vi ? vi->getModSourceNames() : nullptr;
    for (int i = 0; names && i < vi->getModSourceCount(); ++i) {
        // Sources without a name are left out, as there would be nothing to show or to store. The
        // loop still runs to the engine's count, because named ones may follow.
        if (!names[i][0])
            continue;
        const bool ticked = std::strncmp(names[i], mSourceName, sizeof mSourceName) == 0;
        // The item's data is the engine's name cell itself. handleMenuItem only reads it and
        // copies the text into mSourceName.
        mView->addMenuItem(0, kItemSource, names[i], nullptr,
            KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText | (ticked ? KT_ViewMan::kFlagChecked : 0),
            const_cast<char*>(names[i]));
    }
    return endEditMenu(ownMenu);
}

bool KT_View_ModAssigner::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // An item id holds the command in its low 16 bits and the choice above them: with 2 in the
    // upper part the text panel opens, with 1 the item's data becomes the new source name.
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == kCommandEdit) {
        const int value = item->id >> 16;
        if (value == 2 && mView) {
            mView->openTextInputPanel(this, int(sizeof mDisplayText), mDisplayText, nullptr, 0);
        } else if (value == 1 && item->data) {
            std::snprintf(mSourceName, sizeof mSourceName, "%.31s", static_cast<const char*>(item->data));
            // The cached index belongs to the old name. Setting -1 makes the next
            // resolveSourceIndex search the table again.
            mSourceIndex = -1;
            invalidate();
        }
        return true;
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Drawing ----------------------------------------------------------------------------------------------

vec2 KT_View_ModAssigner::crosshairCentre() const
{
    const KT_Rect& b = mBounds;
    const float y = b.y + b.h / 2;
    switch (mMouseOverAlign) {
    case 0:
        return { b.x + b.h / 2, y };
    case 2:
        return { b.x + b.w - b.h / 2, y };
    default:
        return { b.x + b.w / 2, y };
    }
}

void KT_View_ModAssigner::draw(KT_Context* context)
{
    if (!context)
        return;
    // The order of drawing is the order of layers: the background colour goes over the background
    // graphic, then foreground, highlight graphic, text and crosshair. An opaque background colour
    // therefore hides the background graphic.
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    if (mGraphics[kGraphicBackground])
        mGraphics[kGraphicBackground]->draw(context, mBounds, 1.0f);
    if (mColours[kColourBackground]) {
        context->setColour(mColours[kColourBackground]);
        context->fillRect(mBounds);
    }
    if (mGraphics[kGraphicForeground])
        mGraphics[kGraphicForeground]->draw(context, mBounds, 1.0f);
    if (mHighlighting && mGraphics[kGraphicHighlight])
        mGraphics[kGraphicHighlight]->draw(context, mBounds, 1.0f);
    if (mHighlighting && mColours[kColourTextHilite])
        context->setColour(mColours[kColourTextHilite]);
    else if (mColours[kColourText])
        context->setColour(mColours[kColourText]);
    else
        context->setColourRGBA8(0x808080ff);
    if (mDisplayText[0]) {
        const KT_Rect r { mBounds.x, mBounds.y + mFontVOffset, mBounds.w, mBounds.h };
        context->drawText(mDisplayText, &r, mFontAlignment, mFontVAlignment);
    }
    if (mHover)
        drawCrosshair(context, true, crosshairCentre());
    // Index 0 is what a free slot carries: the source is unknown, or the table's first entry.
    if (resolveSourceIndex() == 0) {
        context->setColourRGBA8(0xff800080);
        context->fillRect(mBounds);
    }
}

// Draws the parts of a drag that reach beyond the control's bounds; mouseDown puts the control on
// top and mouseUp takes it off again. The area painted here must stay within what updateBeamRect
// computes.
void KT_View_ModAssigner::drawOnTop(KT_Context* context)
{
    if (!context)
        return;
    if (mDropTarget) {
        context->setColour(modulationColour());
        mDropTarget->drawKeyFocus(context, false, nullptr, nullptr);
    }
    drawBeamLine(context, mPointer, mBeamOrigin);
    drawCrosshair(context, false, mPointer);
}

void KT_View_ModAssigner::drawBeamLine(KT_Context* context, vec2 from, vec2 to)
{
    context->setColour(modulationColour());
    // The wide line goes first and the narrow one over it, which leaves the modulation colour as
    // an edge on both sides of the highlight.
    context->drawLine(from, to, 3);
    context->setColour(highlightColour());
    context->drawLine(from, to, 1);
}

// Draws four arms with a gap in the middle and a circle that crosses them halfway: for the large
// one the arms run from 5 to 15 and the circle's radius is 10. The second pass repeats it at half
// the width on top.
void KT_View_ModAssigner::drawCrosshair(KT_Context* context, bool small, vec2 p)
{
    const float r1 = small ? 3.0f : 5.0f;
    const float r2 = small ? 7.0f : 15.0f;
    const float rc = small ? 5.0f : 10.0f;
    const float lw = small ? 1.5f : 3.0f;
    auto pass = [&](KT_Colour* colour, float width) {
        context->setColour(colour);
        context->drawLine({ p.x, p.y - r1 }, { p.x, p.y - r2 }, width);
        context->drawLine({ p.x + r1, p.y }, { p.x + r2, p.y }, width);
        context->drawLine({ p.x, p.y + r1 }, { p.x, p.y + r2 }, width);
        context->drawLine({ p.x - r1, p.y }, { p.x - r2, p.y }, width);
        context->strokeCircle(p, rc, width);
    };
    pass(modulationColour(), lw);
    pass(highlightColour(), lw / 2);
}

// Setup text -------------------------------------------------------------------------------------------

void KT_View_ModAssigner::outputSetup(std::FILE* file)
{
    KT_FontControl::outputSetup(file);
    // Written only when a source is set, and under the same name that setProperty looks for, so a
    // saved setup restores the source.
    if (file && mSourceName[0])
        std::fprintf(file, "\nPROPERTY control='%s' name='ModSource' id='0' value='%s'", getName(), mSourceName);
}

void KT_View_ModAssigner::setProperty(const char* name, int id, const char* value)
{
    // The base sees every property, "ModSource" included. A null value clears the source name, and
    // a longer one is cut to 31 characters.
    KT_FontControl::setProperty(name, id, value);
    if (name && std::strcmp(name, "ModSource") == 0) {
        std::snprintf(mSourceName, sizeof mSourceName, "%.31s", value ? value : "");
        mSourceIndex = -1;
    }
}
