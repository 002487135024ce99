/*
 * Lets a control show and edit the depth of the modulation on its first port's parameter. An
 * announcement through receiveMessage stores the depth parameter and the announcing assigner; a
 * clear drops both. While a depth parameter is held and the control is visible, the spot is live:
 * it is drawn, wins hit tests outside edit mode and takes drags, wheel steps and resets. The edits
 * that change the depth go through sendDepth, which clamps and forwards them to the view
 * interface. The assigner link is two-way, so it is undone on both sides whenever one of them goes
 * or changes.
 */
#include "KT_View_ModClient.h"

#include "KT_ControlHelpers.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModMatrix.h"
#include "KT_ViewControlVisit.h"
#include "KT_View_ModAssigner.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <string>

KT_View_ModClient::KT_View_ModClient(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
}

KT_View_ModClient::~KT_View_ModClient()
{
    if (mAssigner)
        mAssigner->removeClient(this);
}

void KT_View_ModClient::forgetAssigner(KT_View_ModAssigner* assigner)
{
    // The comparison keeps an assigner that is going away from cutting the link to another one
    // taken since.
    if (mAssigner == assigner)
        mAssigner = nullptr;
}

void KT_View_ModClient::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageLinkMenu) {
        addToLinkMenu(this, value, data);
        return;
    }
    // (source index, null) is meant for the assigners only.
    if (message == kMessageModulation && !(value >= 0 && !data)) {
        // Only port 0 counts: modulation of a parameter on a further port is not shown. A control
        // without ports has no own parameter and ignores announcements, but still obeys a clear.
        KT_parameter* own = mPorts && getNumPorts() > 0 ? mPorts[0].parameter : nullptr;
        // An announcement for some other parameter matches neither branch, so a highlight already
        // shown survives the rest of a broadcast and ends only with a clear.
        if (data && own && own->ParamID == value) {
            mDepthParameter = static_cast<KT_parameter*>(data);
            // A sender that is not an assigner gives null here: the depth is still shown, but no
            // timer list holds the control and the fallback colours apply.
            auto* assigner = dynamic_cast<KT_View_ModAssigner*>(sender);
            if (mAssigner && mAssigner != assigner)
                mAssigner->removeClient(this);
            mAssigner = assigner;
            invalidate();
            if (mAssigner)
                mAssigner->addClient(this);
        } else if (!data && mDepthParameter) {
            mDepthParameter = nullptr;
            // Out of the list too, so that it never holds a control that has gone.
            if (mAssigner)
                mAssigner->removeClient(this);
            mAssigner = nullptr;
            invalidate();
        }
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

int KT_View_ModClient::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // All or nothing: with room for fewer than four records none is written. The records point at
    // the fields themselves, so they are valid only as long as the control is.
    if (!records || capacity < 4)
        return 0;
    records[0] = P::make("MatrixSpot X", P::kFloat, &mSpotX, 0, 100, 90);
    records[1] = P::make("MatrixSpot Y", P::kFloat, &mSpotY, 0, 100, 10);
    records[2] = P::make("MatrixSpot Radius", P::kFloat, &mSpotRadius, 4, 30, 8);
    records[2].step = 0.2f;
    records[3] = P::make("MatrixSpot Active", P::kFloat, &mActiveRadius, 5, 50, 10);
    return 4;
}

float KT_View_ModClient::depthValue() const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return vi && mDepthParameter ? vi->getParameterValue(mDepthParameter->ParamID, false) : 0.0f;
}

void KT_View_ModClient::sendDepth(float value)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi || !mDepthParameter)
        return;
    // The clamp lets callers add a step to the current depth without checking the range: at a
    // maximum of 100, a depth of 98 plus 5 is sent as 100.
    const float v = std::clamp(value, mDepthParameter->min, mDepthParameter->max);
    vi->view_setParameter(mDepthParameter->ParamID, &v);
    invalidate();
}

void KT_View_ModClient::beginWheelGesture()
{
    KT_ViewControl::beginWheelGesture();
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi || !spotIsLive() || !acceptsMouseWheel())
        return;
    vi->setParameterGesture(mDepthParameter->ParamID, true);
    // The undo record is created before the first wheel step, while the parameter still has its
    // old value.
    mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Mod Depth", mDepthParameter, this));
    // Remembered by id, because a clear message may null mDepthParameter before the gesture ends,
    // and the end must go to the same parameter as the begin.
    mTouchedDepthId = mDepthParameter->ParamID;
}

void KT_View_ModClient::endWheelGesture()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (mTouchedDepthId >= 0 && vi)
        vi->setParameterGesture(mTouchedDepthId, false);
    // Back to -1, so a second end without a begin does not close the depth gesture twice.
    mTouchedDepthId = -1;
    KT_ViewControl::endWheelGesture();
}

KT_Colour* KT_View_ModClient::beamOverColour(KT_ViewMan* viewMan, const char* fallback)
{
    if (!viewMan)
        return nullptr;
    KT_Colour* c = viewMan->findColour("ModMatrixBeamOver");
    return c ? c : viewMan->findColour(fallback);
}

KT_Colour* KT_View_ModClient::modulationColour() const
{
    return mAssigner ? mAssigner->modulationColour() : beamOverColour(mView, "orange");
}

KT_Colour* KT_View_ModClient::highlightColour() const
{
    return mAssigner ? mAssigner->highlightColour() : modulationColour();
}

void KT_View_ModClient::drawPostOverlay(KT_Context* context)
{
    if (context && spotIsLive())
        drawModulationRange(context, depthValue(), false, modulationColour(), highlightColour());
    KT_ViewControl::drawPostOverlay(context);
}

void KT_View_ModClient::drawModulationRange(KT_Context*, float, bool, KT_Colour*, KT_Colour*) {}

vec2 KT_View_ModClient::getSpotCentre() const
{
    const KT_Rect& b = *getPosition();
    // The spot settings are percentages of the bounds. With the defaults 90 and 10, a control at
    // (10, 20) sized 50 by 50 has its spot at (55, 25).
    return { b.x + mSpotX * 0.01f * b.w, b.y + mSpotY * 0.01f * b.h };
}

bool KT_View_ModClient::MC_isOnMatrixSpot(vec2 point) const
{
    const vec2 c = getSpotCentre();
    // The distances lose their fraction before squaring, and the edge is excluded: at radius 10 an
    // offset of (9.9, 0) counts as 9 and hits, while (6, 8) gives 100 and misses.
    const long dx = long(point.x - c.x);
    const long dy = long(point.y - c.y);
    return dx * dx + dy * dy < long(mActiveRadius * mActiveRadius);
}

KT_ViewControl* KT_View_ModClient::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    // The base search runs first, but a hit on the live spot overrides its result. The active
    // circle may reach past the control's bounds, so points outside them can be claimed too.
    KT_ViewControl* found = KT_ViewControl::findControlAt(point, relative, best);
    if (!(getEditState() & kEditMode) && spotIsLive() && MC_isOnMatrixSpot(point))
        return this;
    return found;
}

void KT_View_ModClient::MC_drawMatrixSpot(KT_Context* context)
{
    if (!context || !spotIsLive())
        return;
    context->setColour(modulationColour());
    // The drawn radius is a percentage of the width, unlike the active radius, which is in pixels:
    // 8 on a 50-pixel control draws 4 pixels, and resizing leaves the clickable area unchanged.
    context->fillCircle(getSpotCentre(), mSpotRadius * getPosition()->w * 0.01f);
}

bool KT_View_ModClient::MC_beginDepthDrag(vec2 point, int modifiers)
{
    if (!spotIsLive() || !MC_isOnMatrixSpot(point))
        return false;
    mDepthDragging = true;
    // Shift is read at the press, not at each drag step.
    mDepthFine = (modifiers & kModShift) != 0;
    mDepthLastPoint = point;
    if (mView)
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Mod Depth", mDepthParameter, this));
    return true;
}

bool KT_View_ModClient::MC_adjustMatrixParameter(vec2 point)
{
    if (!mDepthDragging)
        return false;
    // Moving up lowers y and so raises the depth: 5 pixels up add 5, or 0.05 in fine mode. Each
    // step starts from the current value, so after overshooting a limit the depth responds as soon
    // as the pointer turns back.
    if (mDepthParameter)
        sendDepth(depthValue() + (mDepthLastPoint.y - point.y) * (mDepthFine ? 0.01f : 1.0f));
    else
        debugPrint("KT_View_ModClient::MC_adjustMatrixParameter /w nullptr");
    // The point advances even when the depth parameter was cleared during the drag, so a later
    // announcement causes no jump.
    mDepthLastPoint = point;
    return true;
}

bool KT_View_ModClient::MC_endDepthDrag()
{
    const bool was = mDepthDragging;
    mDepthDragging = false;
    return was;
}

bool KT_View_ModClient::MC_adjustDepthByWheel(float delta, int modifiers)
{
    if (!mView || !spotIsLive() || !MC_isOnMatrixSpot(mView->getLastMousePoint()))
        return false;
    mDepthFine = (modifiers & kModShift) != 0;
    sendDepth(depthValue() + delta * (mDepthFine ? 0.01f : 1.0f));
    mView->parameterGesturePending = true;
    return true;
}

bool KT_View_ModClient::MC_resetDepth(vec2 point)
{
    if (!spotIsLive() || !MC_isOnMatrixSpot(point))
        return false;
    if (mView)
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Reset Parameter", mDepthParameter, this));
    sendDepth(mDepthParameter->defaultValue);
    return true;
}

std::unique_ptr<KT_Menu::Menu> KT_View_ModClient::MC_createMenu(KT_parameter* parameter)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_ModMatrix* matrix = vi ? vi->getModulationMatrix() : nullptr;
    if (!parameter || !matrix)
        return nullptr;
    auto sub = std::make_unique<KT_Menu::Menu>(mView, translate("remove modulation"), true, nullptr, 2);
    for (const KT_ModMatrix::Assignment& a : matrix->findAssignments(parameter->ParamID)) {
        const std::string text = matrix->getSourceName(a.sourceIndex) + " (" + a.getName() + ":"
            + std::to_string(a.destinationIndex + 1) + ")";
        const KT_parameter* dest = a.slot.getParameter(KT_ModMatrix::kDest, a.destinationIndex);
        const int destId = dest ? dest->ParamID : -1;
        // The action keeps its own copy of the assignment and the plain id of its Dest parameter,
        // but uses the control through this, so the menu must not outlive the control.
        sub->addAction(text.c_str(), true, [this, a, destId] {
            a.slot.clearDestination(a.destinationIndex);
            // The assignment is already cleared at this point; these conditions, tested when the
            // item is chosen, only decide whether the bound controls are revealed.
            if (!mView || !mAssigner || !mAssigner->showsMatrix())
                return;
            visitViewControls(mView->getRootControl(), [destId](KT_ViewControl* c) {
                for (int port = 0; port < c->getNumPorts(); ++port)
                    if (const KT_parameter* p = c->getParamInfo(port); p && p->ParamID == destId)
                        c->revealChild(c);
            });
        });
    }
    // Returning null spares the caller an empty submenu.
    if (sub->getEntries().empty())
        return nullptr;
    auto root = std::make_unique<KT_Menu::Menu>(mView);
    root->addSubMenu(std::move(*sub));
    return root;
}
