#include "KT_ViewMan.h"
#include "KT_View_Label.h"

#include "KT_ValueToString.h"

#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_UndoObject.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxOnTop = 128;

void copyText(char (&cell)[32], const char* text)
{
    std::snprintf(cell, sizeof cell, "%s", text ? text : "");
}

} // namespace

void KT_DisplayRecord::setName(const char* text)
{
    copyText(name, text);
}

void KT_DisplayRecord::setValue(const char* text)
{
    copyText(value, text);
    extra[0] = 0;
}

KT_ViewMan::KT_ViewMan(KT_View_Interface* viewInterface)
    : mViewInterface(viewInterface)
{
    flags |= kFlagViewManager;
    if (mViewInterface)
        mViewInterface->buildConnections(this);
}

KT_ViewMan::~KT_ViewMan()
{
    mBeingDeleted = true;
    if (mViewInterface)
        mViewInterface->viewManClosing();
    flushUndo();
    delete mRoot;
    mRoot = nullptr;
    delete mGraphics;
}

KT_Colour* KT_ViewMan::findColour(const char* name)
{
    if (!name)
        return nullptr;
    for (auto& colour : mColours)
        if (std::strcmp(colour->getName(), name) == 0)
            return colour.get();
    return nullptr;
}

void KT_ViewMan::addColour(KT_Colour* colour)
{
    mColours.emplace_back(colour);
}

KT_Graphic* KT_ViewMan::findGraphicInTheme(const char* name)
{
    if (!mGraphics || !name)
        return nullptr;
    if (KT_Graphic* found = mGraphics->findGraphic(name, mTheme))
        return found;
    return mGraphics->findGraphic(name, 0);
}

const char* KT_ViewMan::getPathName(int index) const
{
    return index >= 0 && index < getNumPaths() ? mGraphicsPaths[size_t(index)].c_str() : "";
}

void KT_ViewMan::addGraphic(KT_Graphic* graphic)
{
    if (!mGraphics)
        mGraphics = graphic;
    else
        mGraphics->addSibling(graphic);
}

void KT_ViewMan::addControl(KT_ViewControl* control, KT_ViewControl* parent)
{
    if (!control)
        return;
    control->setHost(getObjectHost());
    if (!parent) {
        if (!mRoot)
            mRoot = control;
        else
            mRoot->addSibling(control);
    }
    if (control->capturesKeyboard())
        mKeyCapture = control;
}

void KT_ViewMan::invalidateRect(const KT_Rect&)
{
    ++mInvalidateCount;
}

void KT_ViewMan::setOnTopControl(KT_ViewControl* control, bool add)
{
    mOnTop.erase(std::remove(mOnTop.begin(), mOnTop.end(), control), mOnTop.end());
    if (!add || !control || mOnTop.size() >= kMaxOnTop)
        return;
    auto at = std::find_if(mOnTop.begin(), mOnTop.end(),
        [&](KT_ViewControl* c) { return c->getZOrder() > control->getZOrder(); });
    mOnTop.insert(at, control);
}

int KT_ViewMan::zOrderIndex(const KT_ViewControl* control) const
{
    auto at = std::find(mOnTop.begin(), mOnTop.end(), control);
    return at == mOnTop.end() ? -1 : static_cast<int>(at - mOnTop.begin());
}

KT_DisplayRecord* KT_ViewMan::getDisplayRecord(int index)
{
    return index >= 0 && index < 2 ? &mDisplayRecords[index] : nullptr;
}

void KT_ViewMan::commitDisplayRecord(int index, int state)
{
    KT_DisplayRecord* record = getDisplayRecord(index);
    if (!record)
        return;
    record->state = state;
    if (mDisplayHead)
        mDisplayHead->receiveMessage(this, 61, index, record);
}

void KT_ViewMan::setEditMode(bool on)
{
    mEditMode = on;
    if (mRoot)
        if (KT_ViewControl* first = mRoot->firstChildControl())
            first->setEditMode(on);
}

bool KT_ViewMan::canEditSelection() const
{
    if (!mPropagation || mUndoing)
        return false;
    return !(mEditSelection && mEditSelection->getNextSelected());
}

void KT_ViewMan::snapToGrid(vec2 point, vec2& offset) const
{
    offset = { 0, 0 };
    if (mGrid <= 0)
        return;
    offset.x = std::round(point.x / mGrid) * mGrid - point.x;
    offset.y = std::round(point.y / mGrid) * mGrid - point.y;
}

void KT_ViewMan::setSelectedControl(KT_ViewControl* control, bool)
{
    if (moveGestureOpen || parameterGesturePending)
        commitUndo();
    mSelectedControl = control;
}

bool KT_ViewMan::isKeyControlEnabled()
{
    const char* value = getPreference("AllViews", "KeyControl", 0);
    return value && std::strcmp(value, "YES") == 0;
}

void KT_ViewMan::addUndo(KT_UndoObject* record)
{
    if (!record)
        return;
    if (mOpenUndo)
        mOpenUndo->add(record);
    else
        mOpenUndo = record;
    record->prepareAll(true);
}

void KT_ViewMan::commitUndo()
{
    moveGestureOpen = false;
    parameterGesturePending = false;
    if (!mOpenUndo)
        return;
    KT_UndoObject* group = mOpenUndo;
    mOpenUndo = nullptr;
    if (!group->finishAll(true)) {
        delete group;
        return;
    }
    // A new step discards every undone step after the last done one.
    if (mHistory) {
        if (KT_UndoObject* undone = mHistory->firstUndone()) {
            if (undone == mHistory) {
                mHistory = nullptr;
            } else {
                undone->prev->next = nullptr;
                undone->prev = nullptr;
            }
            delete undone;
        }
    }
    if (mHistory)
        mHistory->addSibling(group);
    else
        mHistory = group;
    while (getUndoHistorySize() > kMaxUndoGroups) {
        KT_UndoObject* oldest = mHistory;
        mHistory = static_cast<KT_UndoObject*>(oldest->next);
        oldest->remove();
        delete oldest;
    }
    updateUndoButtons();
}

int KT_ViewMan::getUndoHistorySize() const
{
    int count = 0;
    for (const KT_Tree* node = mHistory; node; node = node->next)
        ++count;
    return count;
}

void KT_ViewMan::undo()
{
    if (mOpenUndo)
        commitUndo();
    if (KT_UndoObject* group = mHistory ? mHistory->lastDone() : nullptr) {
        mUndoing = true;
        group->undoAll(true);
        mUndoing = false;
    }
    updateUndoButtons();
}

void KT_ViewMan::redo()
{
    if (mOpenUndo)
        commitUndo();
    if (KT_UndoObject* group = mHistory ? mHistory->firstUndone() : nullptr) {
        mUndoing = true;
        group->redoAll(true);
        mUndoing = false;
    }
    updateUndoButtons();
}

void KT_ViewMan::flushUndo()
{
    debugPrint("flushing Undo History");
    delete mOpenUndo;
    mOpenUndo = nullptr;
    delete mHistory;
    mHistory = nullptr;
    updateUndoButtons();
}

void KT_ViewMan::updateUndoButtons()
{
}

void KT_ViewMan::update()
{
    if (!mViewInterface)
        return;
    if (mViewInterface->isConnected()) {
        if (mReconnectRequested) {
            mReconnectRequested = false;
            mViewInterface->connectAll();
        }
        mViewInterface->pollInterComMessages();
        if (const KT_parameter* p = mViewInterface->findParameter("PCore", "updCplx")) {
            const void* value = mViewInterface->getParameterValue(p->ParamID);
            int32_t changed = 0;
            if (value)
                std::memcpy(&changed, value, sizeof changed);
            if (changed > 0 && changed < mViewInterface->getNumParameters())
                mViewInterface->extern_setParameter(changed, mViewInterface->getParameterValue(changed), false);
        }
    }
    mViewInterface->idleTick();
}

void KT_ViewMan::selectPage(const char* name)
{
    const std::string page = name ? name : "";
    if (page == mCurrentPage) {
        sendMessage(KT_ViewControl::kFlagControl, kMessageTouchSelect, 1, const_cast<char*>(mCurrentPage.c_str()));
        return;
    }
    if (!mCurrentPage.empty())
        sendMessage(KT_ViewControl::kFlagControl, kMessageTouchSelect, 0, const_cast<char*>(mCurrentPage.c_str()));
    mCurrentPage = page;
    sendMessage(KT_ViewControl::kFlagControl, kMessageTouchSelect, 1, const_cast<char*>(mCurrentPage.c_str()));
}

void KT_ViewMan::setGraphicsLEDLevel(float level)
{
    mLedLevel = level;
    if (mGraphics)
        mGraphics->setLEDLevel(level);
}

void KT_ViewMan::scheduleModulatorActivityUpdate(bool force)
{
    mModulatorUpdatePending = true;
    mModulatorUpdateForced = force || mModulatorUpdateForced;
}

void KT_ViewMan::receiveCom(const char*, const char*)
{
}

namespace {

void sendMidiCommand(KT_View_Interface* vi, int parameterId, int command)
{
    const KT_parameter* p = vi ? vi->findParameter("PCore", "MidiC") : nullptr;
    if (!p)
        return;
    const int32_t words[2] = { parameterId, command };
    vi->view_setParameter(p->ParamID, words);
}

} // namespace

void KT_ViewMan::midiLearn(int parameterId)
{
    sendMidiCommand(mViewInterface, parameterId, 1);
    mMidiLearnTargets.assign(1, parameterId);
}

void KT_ViewMan::midiUnlearn(int parameterId)
{
    sendMidiCommand(mViewInterface, parameterId, 0);
    mMidiLearnTargets.erase(std::remove(mMidiLearnTargets.begin(), mMidiLearnTargets.end(), parameterId),
        mMidiLearnTargets.end());
}

bool KT_ViewMan::isMidiLearnTarget(int parameterId) const
{
    return std::find(mMidiLearnTargets.begin(), mMidiLearnTargets.end(), parameterId) != mMidiLearnTargets.end();
}

void KT_ViewMan::handleMidiLearnChange(const int64_t*, int)
{
    mMidiLearnTargets.clear();
}

void KT_ViewMan::beginMenu(KT_ViewControl* control, vec2 point, int menuNumber)
{
    mMenuControl = control;
    mMenuPoint = point;
    mMenuNumber = menuNumber;
    mMenuItems.clear();
    mSubMenus.clear();
}

int KT_ViewMan::addMenuItem(int menu, int id, const char* text, void* icon, int flags, void* data)
{
    if ((flags & kFlagSeparator) && !mMenuItems.empty() && (mMenuItems.back().flags & kFlagSeparator)
        && mMenuItems.back().menu == menu)
        return static_cast<int>(mMenuItems.size()) - 1;
    MenuItem item { menu, id, std::string(text ? text : "").substr(0, 63), icon, flags, data };
    if (static_cast<int>(mMenuItems.size()) >= kMaxMenuItems) {
        std::printf("WARNING: more than max MenuItems! (%d)\n", kMaxMenuItems);
        mMenuItems.back() = item;
        return kMaxMenuItems - 1;
    }
    mMenuItems.push_back(item);
    return static_cast<int>(mMenuItems.size()) - 1;
}

int KT_ViewMan::addSubMenu(int parent, const char* title, int64_t userValue, bool)
{
    if (static_cast<int>(mSubMenus.size()) >= kMaxSubMenus) {
        std::printf("WARNING: more than max SubMenus!\n");
        return static_cast<int>(mSubMenus.size());
    }
    mSubMenus.push_back({ parent, title ? title : "", userValue });
    addMenuItem(parent, 0, title, nullptr, 0x10000, nullptr);
    return static_cast<int>(mSubMenus.size());
}

void KT_ViewMan::rebuildTimerChain()
{
    mTimerRebuildRequested = false;
    mTimerHead = nullptr;
    KT_ViewControl** tail = &mTimerHead;
    if (mRoot)
        mRoot->collectTimerClients(tail);
}

void KT_ViewMan::rebuildDisplayChain()
{
    mDisplayRebuildRequested = false;
    mDisplayHead = nullptr;
    KT_ViewControl** tail = &mDisplayHead;
    if (mRoot)
        mRoot->collectDisplayControls(tail);
}

void KT_ViewMan::runTimers()
{
    if (mTimerRebuildRequested)
        rebuildTimerChain();
    if (mDisplayRebuildRequested)
        rebuildDisplayChain();
    if (mTimerHead)
        mTimerHead->runTimerChain();
}

int KT_ViewMan::popUpMenu()
{
    // No window to show the menu in: nothing is chosen.
    mMenuControl = nullptr;
    return 0;
}

bool KT_ViewMan::performMenu(KT_ViewControl* control, int menuNumber, int chosenIndex, const MenuItem* item)
{
    if (!control)
        return false;
    if (item && (item->flags & kFlagAllSelected) && control->isSelected()) {
        bool handled = false;
        for (KT_ViewControl* c = mEditSelection; c; c = c->getNextSelected())
            handled = c->handleMenuItem(mMenuPoint, menuNumber, chosenIndex, item) || handled;
        return handled;
    }
    return control->handleMenuItem(mMenuPoint, menuNumber, chosenIndex, item);
}

const KT_ValueToString::Converter* KT_ViewMan::findValueToStringObject(const char* name) const
{
    if (!name)
        return nullptr;
    for (const KT_ValueToString::Converter* c : mConverters)
        if (c->getName() == name)
            return c;
    return nullptr;
}

void KT_ViewMan::addValueToStringObject(const KT_ValueToString::Converter* converter)
{
    if (converter)
        mConverters.push_back(converter);
}

KT_ViewControl* KT_ViewMan::createControl(const char* type, const KT_Rect* bounds)
{
    if (!type || std::strcmp(type, KT_View_Label::kTypeName) != 0)
        return nullptr;
    const KT_Rect fallback { 0, 0, KT_View_Label::kDefaultWidth, KT_View_Label::kDefaultHeight };
    return KT_View_Label::create(this, bounds ? bounds : &fallback);
}

const std::string& KT_ViewMan::getPath(int kind) const
{
    static const std::string none;
    const auto it = mPaths.find(kind);
    return it == mPaths.end() ? none : it->second;
}

std::shared_ptr<KT::Copy::Session> KT_ViewMan::createCopySession()
{
    if (auto open = mCopySession.lock())
        return open;
    auto session = std::make_shared<KT::Copy::Session>();
    mCopySession = session;
    return session;
}

std::shared_ptr<KT::Paste::Session> KT_ViewMan::createPasteSession()
{
    if (auto open = mPasteSession.lock())
        return open;
    auto session = std::make_shared<KT::Paste::Session>();
    mPasteSession = session;
    return session;
}

KT_ViewMan::PreferenceKey KT_ViewMan::keyOf(const char* section, const char* name, int id)
{
    return { section ? section : "", name ? name : "", id };
}

const char* KT_ViewMan::getPreference(const char* section, const char* name, int id)
{
    auto at = mPreferences.find(keyOf(section, name, id));
    return at == mPreferences.end() ? nullptr : at->second.value.c_str();
}

void KT_ViewMan::setPreference(const char* section, const char* name, const char* value, int id, int kind, bool)
{
    Preference& p = mPreferences[keyOf(section, name, id)];
    const std::string text = value ? value : "";
    const bool changed = p.value != text;
    p.value = text;
    p.kind = kind;
    if (!changed)
        return;
    // A copy: a listener may unregister itself while it hears of the change.
    const std::vector<KT_View_IPreferenceListener*> listeners = p.listeners;
    for (KT_View_IPreferenceListener* listener : listeners)
        listener->notifyPreferenceChanged(name, text.c_str());
}

void KT_ViewMan::setPreferenceGUIInfo(const char* section, const char* name, int id, const KT_PreferenceDeclaration& d)
{
    auto at = mPreferences.find(keyOf(section, name, id));
    if (at == mPreferences.end()) {
        debugPrint("KT_ViewMan::setPreferenceGUIInfo -> no such prederence found: %s %s %d", section, name, id);
        return;
    }
    at->second.options.clear();
    for (int i = 0; d.options && i < d.numOptions; ++i)
        at->second.options.emplace_back(d.options[i], strnlen(d.options[i], 32));
}

void KT_ViewMan::registerListenerToPreference(const char* section, const char* name, int id,
    KT_View_IPreferenceListener* listener)
{
    auto at = mPreferences.find(keyOf(section, name, id));
    if (at == mPreferences.end() || !listener)
        return;
    auto& listeners = at->second.listeners;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void KT_ViewMan::unregisterListenerToPreference(const char* section, const char* name, int id,
    KT_View_IPreferenceListener* listener)
{
    auto at = mPreferences.find(keyOf(section, name, id));
    if (at == mPreferences.end())
        return;
    auto& listeners = at->second.listeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

int KT_ViewMan::getPreferenceKind(const char* section, const char* name, int id) const
{
    auto at = mPreferences.find(keyOf(section, name, id));
    return at == mPreferences.end() ? -1 : at->second.kind;
}

std::vector<std::string> KT_ViewMan::getPreferenceOptions(const char* section, const char* name, int id) const
{
    auto at = mPreferences.find(keyOf(section, name, id));
    return at == mPreferences.end() ? std::vector<std::string> {} : at->second.options;
}

int KT_ViewMan::getPreferenceInt(const char* type, const char* property, int id, int fallback, int kind)
{
    if (const char* value = getPreference(type, property, id))
        return std::atoi(value);
    char text[32];
    std::snprintf(text, sizeof text, "%d", fallback);
    setPreference(type, property, text, id, kind, false);
    return fallback;
}

float KT_ViewMan::getPreferenceFloat(const char* type, const char* property, int id, float fallback, int kind)
{
    if (const char* value = getPreference(type, property, id))
        return std::strtof(value, nullptr);
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(fallback));
    setPreference(type, property, text, id, kind, false);
    return fallback;
}
