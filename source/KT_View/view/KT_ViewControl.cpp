#include "KT_ViewControl.h"
#include "KT_Console.h"

#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ObjectHost.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// The rename in progress: the control whose name field the in-place editor writes, and its old name.
KT_ViewControl* sRenamedControl = nullptr;
char sOldName[32] = {};

bool inside(const KT_Rect& r, vec2 p)
{
    return r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

bool overlaps(const KT_Rect& a, const KT_Rect& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

} // namespace

KT_ViewControl::KT_ViewControl(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_GuiObject(viewMan)
    , mView(viewMan)
{
    if (bounds)
        mBounds = *bounds;
    flags |= kFlagControl;
    setDefaultName("Control");
    resetTyping();
}

KT_ViewControl::~KT_ViewControl()
{
    if (mAnchor)
        *mAnchor = nullptr;
    for (int i = 0; i < mNumPorts; ++i)
        connectParameterPort(i, nullptr);
    if (isDisposed()) {
        if (flags & kFlagTimerClient) {
            flags &= ~kFlagTimerClient;
            KT_STD::consolePrintf("%s ViewMan->updateTimerChain();\n", getName());
            if (mView)
                mView->requestTimerChainRebuild();
        }
        if (flags & kFlagDisplayChain) {
            flags &= ~kFlagDisplayChain;
            KT_STD::consolePrintf("%s ViewMan->updateDisplayChain();\n", getName());
            if (mView)
                mView->requestDisplayChainRebuild();
        }
        sendMessage(0, kMessageGoingAway, 0, nullptr);
    }
    if (mView) {
        // Leave the UI editor's selection chain.
        if (mView->getEditSelection() == this)
            mView->setEditSelection(mNextSelected);
        else
            for (KT_ViewControl* c = mView->getEditSelection(); c; c = c->mNextSelected)
                if (c->mNextSelected == this) {
                    c->mNextSelected = mNextSelected;
                    break;
                }
        if (mView->getSelectedControl() == this)
            mView->setSelectedControl(nullptr, false);
        mView->setOnTopControl(this, false);
        mView->forgetTextInputControl(this);
        if (mView->getTemplateControl() == this)
            mView->setTemplateControl(nullptr);
    }
    if (sRenamedControl == this)
        sRenamedControl = nullptr;
    delete[] mColours;
    delete[] mGraphics;
    delete[] mPorts;
    delete[] mListeners;
}

void KT_ViewControl::initSlots(const KT_ControlClassDescriptor& d)
{
    flags |= d.extraFlags | (d.timerClient ? kFlagTimerClient : 0);
    mNumColours = static_cast<uint8_t>(std::clamp(d.numColours, 0, 255));
    mColourSlotNames = d.colourNames;
    if (mNumColours) {
        mColours = new KT_Colour*[mNumColours];
        for (int i = 0; i < mNumColours; ++i) {
            const std::string name = std::string("default") + d.colourNames[i];
            mColours[i] = mView ? mView->findColour(name.c_str()) : nullptr;
        }
    }
    mNumGraphics = static_cast<uint8_t>(std::clamp(d.numGraphics, 0, 255));
    mGraphicSlotNames = d.graphicNames;
    if (mNumGraphics) {
        mGraphics = new KT_Graphic*[mNumGraphics];
        for (int i = 0; i < mNumGraphics; ++i) {
            mGraphics[i] = nullptr;
            if (mIsContainer || !mView || !mView->areGraphicsEnabled())
                continue;
            const std::string name = std::string("default") + d.graphicNames[i];
            mGraphics[i] = mView->findGraphicInTheme(name.c_str());
            if (mGraphics[i])
                mGraphics[i]->markUsed(this);
        }
    }
    mNumPorts = static_cast<uint8_t>(std::clamp(d.numPorts, 0, 255));
    if (mNumPorts) {
        mPorts = new KT_ViewControlPort[mNumPorts];
        for (int i = 0; i < mNumPorts; ++i) {
            mPorts[i].descriptor = &d.portDescriptors[i];
            mPorts[i].owner = this;
        }
    }
    mNumListeners = static_cast<uint8_t>(std::clamp(d.numListeners, 0, 255));
    mListenerDescriptors = d.listenerDescriptors;
    if (mNumListeners)
        mListeners = new KT_ViewControlPort* [mNumListeners] {};
}

KT_ViewControl* KT_ViewControl::parentControl() const
{
    return dynamic_cast<KT_ViewControl*>(parent);
}

KT_ViewControl* KT_ViewControl::nextControl() const
{
    return dynamic_cast<KT_ViewControl*>(next);
}

KT_ViewControl* KT_ViewControl::firstChildControl() const
{
    return dynamic_cast<KT_ViewControl*>(firstChild);
}

void KT_ViewControl::beginRenaming(KT_ViewControl* control)
{
    sRenamedControl = control;
    std::memcpy(sOldName, control ? control->mName : "", control ? sizeof sOldName : 1);
}

// Messages ---------------------------------------------------------------------------------------

void KT_ViewControl::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    auto* senderControl = dynamic_cast<KT_ViewControl*>(sender);
    switch (message) {
    case kMessageCollectSelection:
        if (isSelected() && sender)
            sender->receiveMessage(this, message, value, data);
        break;
    case kMessageAnnounceDisposal:
        if (isDisposed())
            sendMessage(0, kMessageGoingAway, 0, nullptr);
        break;
    case kMessageGoingAway:
        if (senderControl && senderControl == mPrototype)
            mPrototype = senderControl->mPrototype;
        for (int i = 0; senderControl && i < mNumListeners; ++i)
            if (mListeners[i] && mListeners[i]->owner == senderControl)
                setListener(i, nullptr);
        break;
    case kMessagePrototypeBounds:
        if (senderControl && senderControl == mPrototype && !isSelected() && data) {
            const float* amounts = reinterpret_cast<const float*>(static_cast<const int32_t*>(data) + 1);
            changeBounds(false, amounts[0], amounts[1], amounts[2], amounts[3]);
        }
        break;
    case kMessagePrototypeGraphic:
        if (senderControl && senderControl == mPrototype)
            setGraphic(static_cast<KT_Graphic*>(data), value);
        break;
    case kMessagePrototypeColour:
        if (senderControl && senderControl == mPrototype)
            setColour(static_cast<KT_Colour*>(data), value);
        break;
    case kMessageLayerMenu:
    case kMessageContainerMenu:
        if (isContainer() && !isDisposed() && mView && (message == kMessageContainerMenu || getNumLayers() >= 2))
            mView->addMenuItem(value, 16, getName(), nullptr, data == this ? 0x60000 : 0, this);
        break;
    case kMessageTypeMenu:
        // The root view has no type name and hears this broadcast too.
        if (auto* request = static_cast<const KT_TypeMenuRequest*>(data); request && mView && !isDisposed()
            && getTypeName() && std::strncmp(getTypeName(), request->typeName, sizeof request->typeName) == 0)
            mView->addMenuItem(value, request->command, getName(), nullptr, request->current == this ? 0x60000 : 0,
                this);
        break;
    case kMessageColourMenu:
        if (auto* request = static_cast<const KT_ColourMenuRequest*>(data); request && mView) {
            auto* colour = dynamic_cast<KT_Colour*>(sender);
            const int slot = request->slot;
            if (!colour || slot < 0 || slot >= mNumColours)
                break;
            const bool isDefault = std::strncmp(colour->getName(), "default", 7) == 0;
            const int submenu = request->menu + (!colour->isMutable() ? 1 : isDefault ? 2 : 0);
            mView->addMenuItem(submenu, (slot << 16) | 18, colour->getName(), nullptr,
                0x20000 | (mColours[slot] == colour ? 0x40000 : 0), colour);
        }
        break;
    case kMessageProviderMenu:
        if (senderControl && data && mName[0] == '_' && !isDisposed())
            offerPortsToListener(senderControl, value, *static_cast<const int32_t*>(data));
        break;
    case kMessagePortValue:
        for (int i = 0; senderControl && i < mNumListeners; ++i)
            if (mListeners[i] && mListeners[i]->owner == senderControl && mListeners[i]->descriptor
                && mListeners[i]->descriptor->index == value)
                listenerValueChanged(i, data);
        break;
    case kMessageGraphicChanged:
        for (int i = 0; i < mNumGraphics; ++i)
            if (mGraphics[i] && mGraphics[i] == data)
                invalidate();
        break;
    case kMessageColourChanged:
        for (int i = 0; i < mNumColours; ++i)
            if (mColours[i] && mColours[i] == data)
                invalidate();
        break;
    case kMessageRenameEnded:
        if (isEditModeOn() && sRenamedControl == this && data == mName) {
            sRenamedControl = nullptr;
            if (std::strncmp(mName, sOldName, sizeof mName) == 0)
                break;
            char wanted[32];
            std::memcpy(wanted, mName, sizeof wanted);
            wanted[31] = 0;
            if (std::strlen(wanted) <= 2) {
                setName(sOldName);
            } else {
                setName("###");
                KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
                if (root && KT_GuiObject::findByName(root, wanted)) {
                    KT_STD::consolePrintf("A Control called %s already exists!\n", wanted);
                    setName(sOldName);
                } else {
                    setName(wanted);
                }
            }
            invalidate();
        }
        break;
    case kMessagePortOffset:
        if (data) {
            const int offset = *static_cast<const int32_t*>(data);
            KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
            for (int i = 0; vi && i < mNumPorts; ++i) {
                KT_ViewControlPort& port = mPorts[i];
                if (!port.parameter || port.offset == offset || port.parameter->ParamID - port.offset != value)
                    continue;
                port.offset = offset;
                vi->connect(&port, value + offset, true);
                port.parameter = const_cast<KT_parameter*>(vi->getParamInfo(value + offset, false));
                if (const void* v = vi->getParameterValue(value + offset))
                    setParameterValue(i, v);
            }
        }
        break;
    case kMessagePreferencesChanged:
        refreshPreferences();
        break;
    case kMessageBoundsAgain:
        boundsChanged();
        break;
    case kMessageReveal:
        if (!isVisible(true))
            if (KT_ViewControl* p = parentControl())
                p->receiveMessage(this, kMessageReveal, 0, nullptr);
        break;
    case kMessageColourEdited:
        setColour(static_cast<KT_Colour*>(data), value);
        break;
    case kMessageMemoryStatistic:
        if (data && mView)
            *static_cast<int*>(data) += mView->getControlTypeInstanceSize(mCreator);
        break;
    default:
        break;
    }
    KT_GuiObject::receiveMessage(sender, message, value, data);
}

// Colour and graphic slots -----------------------------------------------------------------------

void KT_ViewControl::setColour(KT_Colour* colour, int index)
{
    if (index < 0 || index >= mNumColours) {
        debugPrint(KT_LogLevel::error, "Error! Index out of bounds in KT_ViewControl::setColour(colour*, index). Call will be ignored. "
                   "Still, please fix this!");
        return;
    }
    if (isSelected()) {
        if (KT_ViewControl* first = mView ? mView->getEditSelection() : nullptr)
            first->setColourForSlotName(colour, mColourSlotNames[index]);
        return;
    }
    mColours[index] = colour;
    invalidate();
    if (mView && mView->canEditSelection())
        sendMessage(kFlagControl, kMessagePrototypeColour, index, colour);
}

void KT_ViewControl::setGraphic(KT_Graphic* graphic, int index)
{
    if (index < 0 || index >= mNumGraphics)
        return;
    if (isSelected()) {
        if (KT_ViewControl* first = mView ? mView->getEditSelection() : nullptr)
            first->setGraphicForSlotName(graphic, mGraphicSlotNames[index]);
        return;
    }
    mGraphics[index] = graphic;
    if (graphic)
        graphic->markUsed(this);
    invalidate();
    if (mView && mView->canEditSelection())
        sendMessage(kFlagControl, kMessagePrototypeGraphic, index, graphic);
}

void KT_ViewControl::setColourForSlotName(KT_Colour* colour, const char* name)
{
    for (int i = 0; name && i < mNumColours; ++i)
        if (std::strncmp(mColourSlotNames[i], name, 32) == 0)
            mColours[i] = colour;
    invalidate();
    if (mNextSelected)
        mNextSelected->setColourForSlotName(colour, name);
}

void KT_ViewControl::setGraphicForSlotName(KT_Graphic* graphic, const char* name)
{
    for (int i = 0; name && i < mNumGraphics; ++i)
        if (std::strncmp(mGraphicSlotNames[i], name, 32) == 0) {
            mGraphics[i] = graphic;
            if (graphic)
                graphic->markUsed(this);
            if (mView && mView->canEditSelection())
                sendMessage(kFlagControl, kMessagePrototypeGraphic, i, graphic);
        }
    invalidate();
    if (mNextSelected)
        mNextSelected->setGraphicForSlotName(graphic, name);
}

const char* KT_ViewControl::getGraphicSlotName(int i) const
{
    return i >= 0 && i < mNumGraphics ? mGraphicSlotNames[i] : nullptr;
}

KT_Graphic* KT_ViewControl::getGraphic(int i) const
{
    return i >= 0 && i < mNumGraphics ? mGraphics[i] : nullptr;
}

const char* KT_ViewControl::getColourSlotName(int i) const
{
    return i >= 0 && i < mNumColours ? mColourSlotNames[i] : nullptr;
}

KT_Colour* KT_ViewControl::getColour(int i) const
{
    return i >= 0 && i < mNumColours ? mColours[i] : nullptr;
}

void KT_ViewControl::copyStyleFrom(KT_ViewControl* other)
{
    if (!other)
        return;
    for (int i = 0; i < mNumColours; ++i)
        for (int j = 0; j < other->mNumColours; ++j)
            if (std::strncmp(mColourSlotNames[i], other->mColourSlotNames[j], 32) == 0) {
                setColour(other->mColours[j], i);
                break;
            }
    for (int i = 0; i < mNumGraphics; ++i)
        for (int j = 0; j < other->mNumGraphics; ++j)
            if (std::strncmp(mGraphicSlotNames[i], other->mGraphicSlotNames[j], 32) == 0) {
                setGraphic(other->mGraphics[j], i);
                break;
            }
    auto* mine = new (std::nothrow) KT_View_Property[KT_View_Property::kTableSize];
    auto* theirs = new (std::nothrow) KT_View_Property[KT_View_Property::kTableSize];
    const int count = mine ? getProperties(mine, KT_View_Property::kTableSize) : 0;
    const int otherCount = theirs ? other->getProperties(theirs, KT_View_Property::kTableSize) : 0;
    for (int i = 0; i < count; ++i) {
        KT_View_Property& to = mine[i];
        for (int j = 0; j < otherCount; ++j) {
            const KT_View_Property& from = theirs[j];
            if (from.kind != to.kind || std::strncmp(from.name, to.name, sizeof to.name) != 0 || !from.value
                || !to.value)
                continue;
            switch (to.kind) {
            case KT_View_Property::kFloat: *static_cast<float*>(to.value) = *static_cast<const float*>(from.value); break;
            case KT_View_Property::kInt:
                *static_cast<int32_t*>(to.value) = *static_cast<const int32_t*>(from.value);
                break;
            case KT_View_Property::kText:
                // Cut to this control's capacity: the other's text may be longer than this buffer.
                if (to.capacity > 0)
                    std::snprintf(static_cast<char*>(to.value), size_t(to.capacity), "%s",
                        static_cast<const char*>(from.value));
                break;
            case KT_View_Property::kBool: *static_cast<bool*>(to.value) = *static_cast<const bool*>(from.value); break;
            default: break;
            }
            break;
        }
    }
    delete[] mine;
    delete[] theirs;
}

// Empty hooks of the base ------------------------------------------------------------------------

void KT_ViewControl::doubleClick(vec2, int) {}
bool KT_ViewControl::mouseDown(vec2, int) { return false; }
void KT_ViewControl::mouseDrag(vec2, int) {}
void KT_ViewControl::mouseUp(vec2, int) {}
void KT_ViewControl::mouseCancel() {}
bool KT_ViewControl::mouseEnter(vec2) { return false; }
void KT_ViewControl::mouseMoved(vec2) {}
void KT_ViewControl::mouseExit() {}
void KT_ViewControl::timer() {}
void KT_ViewControl::draw(KT_Context*) {}
void KT_ViewControl::drawOnTop(KT_Context*) {}
bool KT_ViewControl::coversRect(const KT_Rect&) { return false; }
void KT_ViewControl::boundsChanged() {}
void KT_ViewControl::zOrderListChanged(KT_ViewControl**) {}
void KT_ViewControl::preferencesRefreshed() {}
void KT_ViewControl::selectLayer(int) {}
const char* KT_ViewControl::getLayerName(int) { return nullptr; }
void KT_ViewControl::selectNextLayer() {}
void KT_ViewControl::propertyChanged(const char*) {}
void KT_ViewControl::getPreferences(std::vector<KT_PreferenceDeclaration>&) {}
void KT_ViewControl::notifyPreferenceChanged(const char*, const char*) {}
bool KT_ViewControl::isListeningTo(const char*) { return false; }
void KT_ViewControl::listenerValueChanged(int, const void*) {}

void KT_ViewControl::invalidate()
{
    if (!mVisible || !mView)
        return;
    KT_Rect area;
    getClippedBounds(area);
    if (!isEditModeOn()) {
        if (area.w <= 0 || area.h <= 0)
            return;
        // Under a covering floating control only controls that float themselves need a repaint.
        if (mView->isCoveredByOnTop(area)) {
            bool floats = false;
            for (const KT_ViewControl* c = this; c && !floats; c = c->parentControl())
                floats = c->getZOrder() > 0;
            if (!floats)
                return;
        }
        ++mInvalidateCount;
    }
    mView->invalidateRect(area);
}

void KT_ViewControl::setEnabled(bool enabled)
{
    mEnabled = enabled;
    invalidate();
}

// Tree, visibility, geometry ---------------------------------------------------------------------

const std::shared_ptr<KT_ViewControl*>& KT_ViewControl::lifeAnchor()
{
    if (!mAnchor)
        mAnchor = std::make_shared<KT_ViewControl*>(this);
    return mAnchor;
}

void KT_ViewControl::addControl(KT_ViewControl* child, int layers, bool offsetByParent)
{
    if (!child)
        return;
    add(child);
    if (offsetByParent)
        child->translate({ mBounds.x, mBounds.y });
    child->setLayerMask(layers);
    if (mView)
        mView->addControl(child, this);
    child->setVisible(mVisible, -1, false);
}

void KT_ViewControl::setVisible(bool visible, int layers, bool withSiblings)
{
    if (mLayerMask & layers) {
        if (mVisible && !visible)
            invalidate();
        mVisible = visible;
        mEditState &= ~kEditSelected;
        if (KT_ViewControl* child = firstChildControl())
            child->setVisible(visible, -1, true);
    }
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->setVisible(visible, layers, true);
    invalidate();
}

bool KT_ViewControl::isVisible(bool forInteraction) const
{
    if (forInteraction && (mEditState & kEditExcluded))
        return false;
    return mVisible;
}

void KT_ViewControl::requestReveal()
{
    if (KT_ViewControl* p = parentControl())
        p->revealChild(this);
}

void KT_ViewControl::revealChild(KT_ViewControl*)
{
    if (KT_ViewControl* p = parentControl())
        p->revealChild(this);
}

void KT_ViewControl::reveal()
{
    if (isVisible(true))
        return;
    if (KT_ViewControl* p = parentControl())
        p->receiveMessage(this, kMessageReveal, 0, nullptr);
}

void KT_ViewControl::translate(vec2 origin)
{
    mBounds.x += origin.x;
    mBounds.y += origin.y;
    if (KT_ViewControl* child = firstChildControl())
        child->translate({ mBounds.x, mBounds.y });
    if (KT_ViewControl* sibling = nextControl())
        sibling->translate(origin);
    boundsChanged();
}

void KT_ViewControl::moveBy(bool withSiblings, bool withSelected, float dx, float dy)
{
    const KT_Rect old = mBounds;
    mBounds.x += dx;
    mBounds.y += dy;
    if (KT_ViewControl* child = firstChildControl())
        child->moveBy(true, withSelected, dx, dy);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->moveBy(true, withSelected, dx, dy);
    if (withSelected && isSelected() && mNextSelected)
        mNextSelected->moveBy(false, true, dx, dy);
    boundsChanged();
    if (mVisible) {
        if (mView && old.w > 0 && old.h > 0)
            mView->invalidateRect(old);
        invalidate();
    }
}

void KT_ViewControl::setSize(float width, float height)
{
    if (mBounds.w == width && mBounds.h == height)
        return;
    if (mVisible && mView && mBounds.w > 0 && mBounds.h > 0)
        mView->invalidateRect(mBounds);
    mBounds.w = width;
    mBounds.h = height;
    boundsChanged();
    invalidate();
}

void KT_ViewControl::moveByVector(vec2 point, bool withSelected)
{
    moveBy(false, withSelected, point.x - mBounds.x, point.y - mBounds.y);
}

void KT_ViewControl::changeBounds(bool withSelected, float left, float top, float right, float bottom)
{
    if (mVisible)
        invalidate();
    mBounds.x -= left;
    mBounds.y -= top;
    mBounds.w += left + right;
    mBounds.h += top + bottom;
    mBounds.w = std::max(mBounds.w, 6.0f);
    mBounds.h = std::max(mBounds.h, 6.0f);
    if (withSelected && mNextSelected)
        mNextSelected->changeBounds(true, left, top, right, bottom);
    if (mVisible)
        invalidate();
    if (mView && mView->canEditSelection()) {
        struct {
            int32_t zero;
            float amounts[4];
        } data { 0, { left, top, right, bottom } };
        sendMessage(kFlagControl, kMessagePrototypeBounds, 0, &data);
    }
    boundsChanged();
}

void KT_ViewControl::scaleBy(bool withSiblings, bool withSelected, float sx, float sy)
{
    if (mVisible)
        invalidate();
    mBounds.w *= sx;
    mBounds.h *= sy;
    if (KT_ViewControl* first = firstChildControl()) {
        first->scaleBy(true, false, sx, sy);
        for (KT_ViewControl* child = first; child; child = child->nextControl())
            child->moveBy(false, false, (child->mBounds.x - mBounds.x) * (sx - 1),
                (child->mBounds.y - mBounds.y) * (sy - 1));
    }
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->scaleBy(true, false, sx, sy);
    if (withSelected && isSelected() && mNextSelected)
        mNextSelected->scaleBy(withSiblings, true, sx, sy);
    boundsChanged();
    if (mVisible)
        invalidate();
}

void KT_ViewControl::moveTo(const KT_Rect& rect, int alignment, bool withSelected)
{
    KT_Rect aligned = mBounds;
    aligned.align(rect, alignment);
    moveBy(false, false, aligned.x - mBounds.x, aligned.y - mBounds.y);
    boundsChanged();
    if (withSelected && isSelected() && mNextSelected)
        mNextSelected->moveTo(rect, alignment, true);
}

void KT_ViewControl::selectionMessage(KT_Object* target, int message, int value, void* data)
{
    debugPrint("KT_ViewControl::selectionMessage %s", getName());
    if (target)
        target->receiveMessage(this, message, value, data);
    if (mNextSelected)
        mNextSelected->selectionMessage(target, message, value, data);
}

float KT_ViewControl::getRelativeX() const
{
    const KT_ViewControl* p = parentControl();
    return p ? mBounds.x - p->mBounds.x : mBounds.x;
}

float KT_ViewControl::getRelativeY() const
{
    const KT_ViewControl* p = parentControl();
    return p ? mBounds.y - p->mBounds.y : mBounds.y;
}

void KT_ViewControl::getExtent(KT_Rect& rect, bool accumulate)
{
    if (accumulate) {
        rect.unite(mBounds);
        if (KT_ViewControl* sibling = nextControl())
            sibling->getExtent(rect, true);
    } else {
        rect = mBounds;
    }
    if (isEditModeOn())
        if (KT_ViewControl* child = firstChildControl())
            child->getExtent(rect, true);
}

KT_ViewControl* KT_ViewControl::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    const bool isInside = inside(mBounds, point);
    const int bestZ = best ? best->mZOrder : 0;
    auto laterInList = [&](const KT_ViewControl* a, const KT_ViewControl* b) {
        return mView && b && mView->zOrderIndex(a) > mView->zOrderIndex(b);
    };
    if (KT_ViewControl* sibling = nextControl()) {
        KT_ViewControl* candidate = best;
        if (isVisible(true) && isInside
            && (mZOrder == 0 || mZOrder > bestZ || (mZOrder == bestZ && laterInList(this, best))))
            candidate = this;
        if (KT_ViewControl* found = sibling->findControlAt(point, relative, candidate))
            return found;
    }
    if (!isVisible(true))
        return nullptr;
    if (relative)
        debugPrint("getControlInPoint RELATIVE");
    if (!isInside && !(isEditModeOn() && firstChild))
        return nullptr;
    if (mZOrder != 0 && !(mZOrder > bestZ || (mZOrder == bestZ && laterInList(this, best)) || isEditModeOn()))
        return nullptr;
    if (KT_ViewControl* child = firstChildControl()) {
        if (KT_ViewControl* found = child->findControlAt(point, relative, nullptr))
            return found;
        return isInside ? this : nullptr;
    }
    if (mZOrder == 0 && best) {
        const KT_ViewControl* p = parentControl();
        const int parentZ = p ? p->mZOrder : 0;
        if (parentZ < bestZ || (parentZ == bestZ && p && mView && mView->zOrderIndex(p) < mView->zOrderIndex(best)))
            return best;
    }
    return isInside ? this : nullptr;
}

KT_ViewControl* KT_ViewControl::findPreviousSiblingAt(vec2 point)
{
    for (KT_Tree* node = prev; node; node = node->prev)
        if (auto* c = dynamic_cast<KT_ViewControl*>(node); c && c->isVisible(true) && inside(c->mBounds, point))
            return c;
    return nullptr;
}

KT_ViewControl* KT_ViewControl::intersects(const KT_Rect& rect, bool relative)
{
    if (relative)
        debugPrint("getControlInRect RELATIVE");
    if (isVisible(true)) {
        KT_Rect area = mBounds;
        if (isEditModeOn())
            getExtent(area, false);
        if (overlaps(area, rect)) {
            if (KT_ViewControl* child = firstChildControl())
                if (KT_ViewControl* found = child->intersects(rect, relative))
                    return found;
            return this;
        }
    }
    if (KT_ViewControl* sibling = nextControl())
        return sibling->intersects(rect, relative);
    return nullptr;
}

void KT_ViewControl::offerPortsToListener(KT_ViewControl* listener, int slot, int menu)
{
    if (!mView || slot < 0 || slot >= listener->getNumListeners())
        return;
    const KT_PortDescriptor* wanted = listener->getListenerDescriptor(slot);
    debugPrint("potential PortProvider: %s", getName());
    int submenu = -1;
    for (int i = 0; i < mNumPorts; ++i) {
        debugPrint("testing for Port %d", i);
        const KT_PortDescriptor* offered = mPorts[i].descriptor;
        bool fits = false;
        for (int a = 0; !fits && a < wanted->numKinds; ++a) {
            debugPrint("testing for ListenerParamType %d, being %d", a, wanted->kinds[a]);
            for (int b = 0; !fits && b < offered->numKinds; ++b) {
                debugPrint("testing for ProviderParamType %d which is %d", b, offered->kinds[b]);
                fits = offered->kinds[b] == wanted->kinds[a];
            }
        }
        if (!fits) {
            debugPrint("fail");
            continue;
        }
        debugPrint("found...");
        if (submenu < 0)
            submenu = mView->addSubMenu(menu, getName(), 0, false);
        mView->addMenuItem(submenu, (slot << 16) | 24, offered->name, nullptr, 0, &mPorts[i]);
    }
}

void KT_ViewControl::printSelection()
{
    for (KT_ViewControl* c = this; c; c = c->mNextSelected)
        KT_STD::consolePrintf("selected: %s\n", c->getName());
}
