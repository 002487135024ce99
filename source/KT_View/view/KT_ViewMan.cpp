/*
 * Holds the state of one plug-in view and joins its control tree, colours, graphics, undo history
 * and text entry to the engine behind the view interface. Undo records gather in an open group
 * through addUndo, become one step of the history in commitUndo, and are then walked by undo and
 * redo. Preferences live in process-wide records, one per plug-in name, which the views of that
 * plug-in share and count. The process-wide lists have no lock of their own and rely on the main
 * thread. Tear-down runs once, from beforeDelete or from the destructor, and the last view to go
 * frees the shared records.
 */
#include "KT_ViewMan.h"

#include "KT_Animation.h"
#include "KT_AudioMan.h"
#include "KT_CocoaClipboard.h"
#include "KT_View_Label.h"
#include "KT_View_Pane.h"

#include "KT_ValueToString.h"

#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Cursor.h"
#include "KT_Dialog.h"
#include "KT_DialogDelegate.h"
#include "KT_DragDrop.h"
#include "KT_Graphic.h"
#include "KT_HiddenEditors.h"
#include "KT_Locale.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
#include "KT_ObjectHost.h"
#include "KT_Preferences.h"
#include "KT_PreferencesView.h"
#include "KT_UndoObject.h"
#include "KT_Unicode.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {


// A text longer than the cell loses whole characters at its end, never part of a letter.
void copyText(char (&cell)[32], const char* text)
{
    // A null text counts as empty. At most 31 bytes are kept so that the terminator fits: 40 ASCII
    // letters leave 31, and a two-byte letter starting at the 31st byte is dropped whole, leaving
    // 30.
    const std::string_view whole = text ? text : "";
    const size_t kept = KT_STD::utf8PrefixWithin(whole, sizeof cell - 1);
    std::memcpy(cell, whole.data(), kept);
    cell[kept] = 0;
}

} // namespace

void KT_DisplayRecord::setName(const char* text)
{
    copyText(name, text);
}

void KT_DisplayRecord::setValue(const char* text)
{
    copyText(value, text);
    // The extra text belongs to the former value and must not stay beside the new one.
    extra[0] = 0;
}

// Returns the length when the text fitted and 0 when it was cut: 31 bytes give 31, 32 bytes give
// 0. An empty text gives 0 as well, so 0 alone does not prove a cut.
int KT_DisplayRecord::setValue(const std::string& text)
{
    setValue(text.c_str());
    return text.size() < sizeof value ? static_cast<int>(text.size()) : 0;
}

namespace {
// The bound comes from kNumPaths: more names than paths do not compile, while too few leave null
// pointers at the end, which the constructor would then copy into mGraphicsPaths.
constexpr const char* kGraphicCategories[KT_ViewMan::kNumPaths] = { "no path", "Shapes", "Controls", "Panes",
    "Animations", "Icons", "Stickers", "Other", "Stacks", "Cursors" };

// Process-wide bookkeeping of the views; main thread only. The two flags only feed warnings.
KT_ViewInstanceRecord* sInstanceRecords = nullptr;
// Raised in the constructor and lowered in tearDown; at zero the registrar and the instance
// records are destroyed.
int sLiveViewManagers = 0;
bool sConstructing = false;
bool sDestroying = false;

// The engine hands out a raw pointer whose meaning depends on the low byte of the type: 1 is a
// float, everything else is read as a 32 bit integer. A float of 3.7 gives 3, and a parameter
// without a value gives 0. The copy through memcpy asks nothing of the pointer's alignment.
int readIntParameter(KT_View_Interface* vi, const KT_parameter* p)
{
    const void* value = vi->getParameterValue(p->ParamID);
    if (!value)
        return 0;
    if ((p->type & 0xff) == 1) {
        float f = 0;
        std::memcpy(&f, value, sizeof f);
        return static_cast<int>(f);
    }
    int32_t i = 0;
    std::memcpy(&i, value, sizeof i);
    return i;
}
} // namespace

// The view as a receiver of a preferences file. A member rather than a base: the receiver's getPreference
// answers a record where the view's answers a text.
class KT_ViewMan::PreferencesBridge : public KT_IPreferencesStorage {
public:
    explicit PreferencesBridge(KT_ViewMan& owner)
        : mOwner(owner)
    {
    }
    virtual ~PreferencesBridge() = default;
    void setPreference(const char* type, const char* key, const char* value, int id, int kind, bool store) override
    {
        mOwner.setPreference(type, key, value, id, kind, store);
    }
    // Reading does not create an instance record, so the answer is null until one exists. Writing
    // through setPreference does create it.
    PrefRec* getPreference(const char* type, const char* key, int id) override
    {
        KT_PreferencesView* store = mOwner.findInstanceRecord() ? mOwner.findInstanceRecord()->preferences : nullptr;
        return store ? store->findPreference(type, key, id) : nullptr;
    }
    void setAuthor(const char* text) override { KT_ViewMan::setAuthor(text); }

private:
    KT_ViewMan& mOwner;
};

// The view interface may be null; the view then runs without an engine, and the blocks that need
// one are skipped.
KT_ViewMan::KT_ViewMan(KT_View_Interface* viewInterface, int64_t hostArg, void* hostData)
    : mViewInterface(viewInterface)
    , mHostArg(hostArg)
    , mHostData(hostData)
    , mPreferencesBridge(std::make_unique<PreferencesBridge>(*this))
    , mAnimations(std::make_unique<KT::Animation::Manager>())
    , mGraphicsPaths(std::begin(kGraphicCategories), std::end(kGraphicCategories))
{
    // The steady clock never jumps with the system time, so differences taken from this start stay
    // valid.
    mLifeWatchStart = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    if (sConstructing)
        debugPrint(KT_LogLevel::warning, "ALERT: MultiThreaded UI constrcution");
    sConstructing = true;
    if (sDestroying)
        debugPrint(KT_LogLevel::warning, "ALERT: MultiThreaded UI deconstrcution/constrcution");
    ++sLiveViewManagers;
    flags = kFlagViewManager;
    // The host and the registrar must stand before buildConnections, which is handed this
    // half-built object. The view's own audio man does not exist yet at that point.
    mObjectHost = new KT_ObjectHost(10000);
    mObjectHost->setHostName("ViewHost");
    setHost(mObjectHost);
    mRegistrar = getControlsRegistrar();
    if (mViewInterface)
        mViewInterface->buildConnections(this);
    mModulatorUpdatePending = true;
    mOwnAudioMan = new KT_AudioMan(mObjectHost, 2, 0);
    mOwnAudioMan->engage();
    if (mViewInterface) {
        // The engine counts the editors opened on it.
        if (const KT_parameter* p = mViewInterface->findParameter("PCore", "UI_op")) {
            // The member keeps the count found before this view, and the engine receives one more:
            // a stored 2 leaves mUiOpenCount at 2 and sends 3. view_setParameter takes an untyped
            // pointer, so the number has to be passed in the parameter's own kind, float or
            // integer.
            mUiOpenCount = readIntParameter(mViewInterface, p);
            const int32_t opened = mUiOpenCount + 1;
            const float openedFloat = static_cast<float>(opened);
            mViewInterface->view_setParameter(p->ParamID,
                (p->type & 0xff) == 1 ? static_cast<const void*>(&openedFloat) : static_cast<const void*>(&opened));
        }
        const KT_parameter* refresh = mViewInterface->findParameter("PCore", "updCplx");
        // 0 stands for an engine without this parameter, or for no engine when the enclosing test
        // fails and the member keeps its initial value.
        mRefreshParameterId = refresh ? refresh->ParamID : 0;
    }
    debugPrint("create viewMan 0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    sConstructing = false;
    mInputBlocked = false;
    debugPrint(mViewInterface && mViewInterface->getAudioMan() ? "Running View with AudioMan access."
                                                               : "Running View w/o AudioMan.");
}

// The flags are only looked at for the warnings; destruction goes on in every case. After an
// earlier beforeDelete the call to tearDown returns at once.
KT_ViewMan::~KT_ViewMan()
{
    if (sDestroying)
        debugPrint(KT_LogLevel::warning, "ALERT: MultiThreaded UI deconstruction");
    if (mInUpdate)
        debugPrint(KT_LogLevel::warning, "ALERT: UI deconstruction druing timer");
    sDestroying = true;
    if (sConstructing)
        debugPrint(KT_LogLevel::warning, "ALERT: MultiThreaded UI constrcution/deconstruction");
    // An owner that deleted the view without beforeDelete still gets a complete tear-down.
    tearDown();
    sDestroying = false;
}

void KT_ViewMan::beforeDelete()
{
    tearDown();
}

// The order of the steps matters: what refers to controls, graphics or the host ends before these
// are deleted. Pointers are cleared after each delete, so code called later in the sequence finds
// null rather than a dead object.
void KT_ViewMan::tearDown()
{
    if (mTornDown)
        return;
    // Set before any work, so that a call coming back in from one of the steps below does not
    // start a second tear-down.
    mTornDown = true;
    debugPrint("KT_ViewMan::beforeDelete()");
    // The preset lists made for this view manager hold it: they go while it is whole, even when its owner
    // did not release them first.
    if (mViewInterface)
        mViewInterface->releaseModulePresetListsOf(this);
    mBeingDeleted = true;
    if (mOwnAudioMan)
        mOwnAudioMan->disengage();
    // Questions asked from now on get the safe answer, not a box over a view being torn down.
    editorClosed();
    KT_HiddenEditors::forget(this);
    // A dialog may hold controls of the tree and a drop job the view manager: both end first.
    mModalHandler.reset();
    mDropReceiver.reset();
    mDragSession.reset();
    // The controls leave the preferences while the tree and the store both still exist.
    if (mRoot)
        mRoot->unregisterPreferences(true);
    unregisterViewsPreferenceListeners();
    mTextInputSession.reset(); // an answer to a text dialog still open now finds nobody
    forgetScriptReader();
    // Giving back the last count writes the preferences file, which needs the record; the records
    // themselves are deleted further down.
    releaseInstanceRecord();
    if (mViewInterface)
        mViewInterface->viewManClosing();
    // The loader has to be finished before the graphics are deleted below.
    joinImageLoader();
    // The history goes before the tree: a done removal record owns the control it took out, and
    // flushUndo still looks up the undo buttons under mRoot.
    flushUndo();
    freeMenuTexts(false);
    mShownMenu.reset();
    mCurrentCursor = nullptr;
    mCursors.clear();
    delete mRoot;
    mRoot = nullptr;
    mEditRootView = nullptr;
    mErrorPane = nullptr;
    delete mGraphics;
    mGraphics = nullptr;
    delete mColoursHead;
    mColoursHead = nullptr;
    delete mOwnAudioMan;
    mOwnAudioMan = nullptr;
    freeOnTopLists();
    --sLiveViewManagers;
    // The view lets go of its host first, since the host is deleted on the next line.
    setHost(nullptr);
    delete mObjectHost;
    mObjectHost = nullptr;
    // Only the last view in the process gets here. The other views share the registrar and the
    // records, so an earlier one must leave them alone.
    if (sLiveViewManagers == 0) {
        destroyControlsRegistrar();
        while (KT_ViewInstanceRecord* record = sInstanceRecords) {
            // The head moves on before the record is deleted, because its next pointer is gone
            // afterwards.
            sInstanceRecords = record->next;
            debugPrint("~KT_ViewInstanceRecord for %s", record->name);
            KT_PreferencesView::destroy(record->preferences);
            delete record;
        }
    }
    mRegistrar = nullptr;
}

int KT_ViewMan::getNumInstances()
{
    return sLiveViewManagers;
}

// Finds the record of this plug-in's name or appends a new one, so the result is not null. The key
// is the name cut to 31 characters. The count is not touched here; holdInstanceRecord raises it.
KT_ViewInstanceRecord* KT_ViewMan::getPreferencesRecord()
{
    char name[32];
    std::snprintf(name, sizeof name, "%s", mPluginInfo.sub);
    // Points at the link to fill: the list head while the list is empty, otherwise the next
    // pointer of the last record visited.
    KT_ViewInstanceRecord** tail = &sInstanceRecords;
    for (KT_ViewInstanceRecord* r = sInstanceRecords; r; r = r->next) {
        if (std::strcmp(r->name, name) == 0)
            return r;
        tail = &r->next;
    }
    auto* record = new KT_ViewInstanceRecord;
    std::memcpy(record->name, name, sizeof name);
    record->preferences = KT_PreferencesView::getInstance(name);
    *tail = record;
    return record;
}

// Looks without creating. The comparison stops after the 31 characters a record can hold, so a
// plug-in name of 40 characters still matches its shortened record.
const KT_ViewInstanceRecord* KT_ViewMan::findInstanceRecord() const
{
    for (const KT_ViewInstanceRecord* r = sInstanceRecords; r; r = r->next)
        if (std::strncmp(r->name, mPluginInfo.sub, sizeof r->name - 1) == 0)
            return r;
    return nullptr;
}

int KT_ViewMan::getNumViewsOfPlugin()
{
    const KT_ViewInstanceRecord* record = findInstanceRecord();
    return record ? record->count : 0;
}

// A view holds at most one count, however often this is called; the flag pairs it with
// releaseInstanceRecord.
void KT_ViewMan::holdInstanceRecord()
{
    if (mHoldsInstanceCount)
        return;
    KT_ViewInstanceRecord* record = getPreferencesRecord();
    ++record->count;
    mHoldsInstanceCount = true;
    debugPrint("numInstances %d", record->count);
}

void KT_ViewMan::releaseInstanceRecord()
{
    auto* record = const_cast<KT_ViewInstanceRecord*>(findInstanceRecord());
    if (!record) {
        debugPrint("NO RECORD");
        return;
    }
    // A view gives back only the count it holds: a detach followed by the close must not count twice.
    if (!mHoldsInstanceCount)
        return;
    mHoldsInstanceCount = false;
    // The last view of the plug-in saves the preferences. The record stays in the list with a
    // count of 0, so a view that attaches again finds the same store.
    if (--record->count == 0) {
        if (record->preferences)
            record->preferences->writePreferencesFile(&mPluginInfo);
    }
    else
        debugPrint("Records Still existing: %d", record->count);
}

// Creates the record when there is none, unlike findPreferencesView, which answers null.
KT_PreferencesView* KT_ViewMan::getPreferencesView()
{
    return getPreferencesRecord()->preferences;
}

KT_IPreferencesStorage* KT_ViewMan::getPreferencesStorage()
{
    return mPreferencesBridge.get();
}

const char* KT_ViewMan::getAuthor()
{
    return KT_PreferencesView::getAuthorText();
}

void KT_ViewMan::setAuthor(const char* text)
{
    KT_PreferencesView::setAuthorText(text);
}

void KT_ViewMan::windowDetached()
{
    if (mRoot)
        mRoot->sendMessage(KT_ViewControl::kFlagControl, kMessageWindowDetached, 0, nullptr);
    // Read before the release, which clears the flag. The memory in mRetakeOnAttach is only added
    // to: after a second detach without an attach between them, held is false but the count is
    // still taken back on attach.
    const bool held = mHoldsInstanceCount;
    releaseInstanceRecord();
    mRetakeOnAttach = mRetakeOnAttach || held;
    if (mViewInterface)
        mViewInterface->viewManClosing();
}

void KT_ViewMan::windowAttached()
{
    if (mRoot)
        mRoot->sendMessage(KT_ViewControl::kFlagControl, kMessageWindowAttached, 0, nullptr);
    // Back in a window: the view counts again (windowDetached gave its count back).
    if (mRetakeOnAttach) {
        mRetakeOnAttach = false;
        holdInstanceRecord();
    }
}

// A null name asks for the head of the list, which is itself null when there are no colours.
KT_Colour* KT_ViewMan::findColour(const char* name)
{
    if (!name)
        return mColoursHead;
    if (!mColoursHead)
        return nullptr;
    return static_cast<KT_Colour*>(KT_GuiObject::findByName(mColoursHead, name));
}

void KT_ViewMan::addColour(KT_Colour* colour)
{
    if (!colour)
        return;
    colour->setHost(mObjectHost);
    if (mColoursHead)
        mColoursHead->addSibling(colour);
    else
        mColoursHead = colour;
}

KT_Graphic* KT_ViewMan::findGraphic(const char* name, int theme)
{
    return mGraphics && name ? mGraphics->findGraphic(name, theme) : nullptr;
}

// A graphic missing from the current theme is taken from theme 0; null means that neither has it.
KT_Graphic* KT_ViewMan::findGraphicInTheme(const char* name)
{
    if (KT_Graphic* found = findGraphic(name, mThemeIndex))
        return found;
    return findGraphic(name, 0);
}

void KT_ViewMan::addGraphic(KT_Graphic* graphic)
{
    if (!graphic)
        return;
    graphic->setHost(mObjectHost);
    // The test for an empty list and the change to it happen under one lock, so two threads adding
    // at once cannot both become the head.
    std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
    if (!mGraphics)
        mGraphics = graphic;
    else
        mGraphics->addSibling(graphic);
}

// Only a control without a parent is linked here, as the root or as its sibling. One with a parent
// must already hang in the tree, because the chains below are collected from mRoot and would
// otherwise miss it.
void KT_ViewMan::addControl(KT_ViewControl* control, KT_ViewControl* parent)
{
    if (!control)
        return;
    control->setHost(mObjectHost);
    if (!parent) {
        if (!mRoot)
            mRoot = control;
        else
            mRoot->addSibling(control);
    }
    // The control added last among those that capture the keyboard wins.
    if (control->capturesKeyboard())
        mKeyCapture = control;
    if (control->getFlags() & KT_ViewControl::kFlagTimerClient)
        rebuildTimerChain();
    if (control->getFlags() & KT_ViewControl::kFlagDisplayChain)
        rebuildDisplayChain();
}

// There are two records, 0 and 1; any other index gives null.
KT_DisplayRecord* KT_ViewMan::getDisplayRecord(int index)
{
    return index >= 0 && index < 2 ? &mDisplayRecords[index] : nullptr;
}

// The caller fills the record first. The state is stored before the message goes out, so the head
// of the display chain reads a complete record.
void KT_ViewMan::commitDisplayRecord(int index, int state)
{
    KT_DisplayRecord* record = getDisplayRecord(index);
    if (!record)
        return;
    record->state = state;
    if (mDisplayHead)
        mDisplayHead->receiveMessage(this, 61, index, record);
}

// Without an edit root view nothing happens, and without a control under it the switch keeps its
// value. The timer chain is collected anew in both modes once there is an edit root view.
void KT_ViewMan::setEditMode(bool on)
{
    if (!mEditRootView)
        return;
    if (KT_ViewControl* top = mEditRootView->firstChildControl()) {
        if (top->isEditModeOn() != on)
            top->setEditMode(on);
        // Also when the skin already was in that state (an editable skin is read in edit mode): the
        // view's switch follows the tree.
        mEditMode = on;
    }
    rebuildTimerChain();
    mEditRootView->invalidate();
}

int KT_ViewMan::getEditSelectionCount() const
{
    const auto* rootView = dynamic_cast<const KT_RootView*>(mEditRootView);
    return rootView ? rootView->getEditSelectionCount() : 0;
}

// False while a step is being undone or redone and while propagation is off. Otherwise an empty
// selection or a single control passes, and two or more do not.
bool KT_ViewMan::canEditSelection() const
{
    if (!mPropagation || mUndoing)
        return false;
    return !(mEditSelection && mEditSelection->getNextSelected());
}

void KT_ViewMan::snapToGrid(vec2 point, vec2& offset) const
{
    // Cleared first, so the offset is zero when the edit root is absent or is not a KT_RootView.
    offset = { 0, 0 };
    if (const auto* rootView = dynamic_cast<const KT_RootView*>(mEditRootView))
        rootView->snapToGrid(point, offset);
}

// A mode outside 0 to kNumCloningModes - 1 falls back to 0. Each call also resets the two settings
// that go with the mode, so a caller wanting others must set them afterwards.
void KT_ViewMan::setCloningMode(int mode)
{
    mCloningMode = mode >= 0 && mode < kNumCloningModes ? mode : 0;
    mCloneKeepsParameters = false;
    mCloneParameterOffset = mCloningMode;
}

// Only the exact text YES enables it; a missing preference counts as off and is not stored.
bool KT_ViewMan::isKeyControlEnabled()
{
    const char* value = getPreference("AllViews", "KeyControl", 0);
    return value && std::strcmp(value, "YES") == 0;
}

// Text input -----------------------------------------------------------------------------------------

// What the dialog's answer may still reach: the view drops the session when it goes, a control going away
// clears its part, so a late answer touches neither.
struct KT_ViewMan::TextInputSession {
    KT_ViewControl* control = nullptr;
    char* buffer = nullptr;
    int size = 0;
    void* data = nullptr;
};

// Copies at most size - 1 bytes and always terminates a usable buffer. The three bytes of "aé"
// into a size of 3: n starts at 2, the byte at 2 continues the é, so n drops to 1 and only "a" is
// copied. A text that fits whole skips the loop.
void KT_ViewMan::copyEnteredText(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    size_t n = std::min(text.size(), size_t(size - 1));
    // Whole characters only: never end inside a UTF-8 sequence.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

void KT_ViewMan::startTextInputInplace(KT_ViewControl* control, int size, char* buffer, void* data)
{
    // One entry at a time: a second request is ignored, and its control hears nothing.
    if (mTextInputState != kTextInputNone)
        return;
    mTextInputState = kTextInputInplace;
    auto session = std::make_shared<TextInputSession>(TextInputSession { control, buffer, size, data });
    mTextInputSession = session;
    // strnlen stops at the buffer's size, so a buffer without a terminator is not read past its
    // end.
    const std::string current = buffer && size > 0 ? std::string(buffer, strnlen(buffer, size_t(size))) : std::string();
    const KT_Dialog::Values arguments { { "NameText", current }, { "NameSize", std::to_string(size) } };
    // The dialog holds the session weakly, and the view is its lasting owner. Once the view has
    // dropped it the lock fails, and the callback returns before it uses this.
    std::weak_ptr<TextInputSession> weak = session;
    const bool shown = showDialog("KT_View.TextInput",
        [this, weak](const std::string& button, const KT_Dialog::Values& results) {
            const std::shared_ptr<TextInputSession> open = weak.lock();
            if (!open)
                return; // the view went away while the dialog was open
            // The entry is closed before the control hears of it, so the control may start the
            // next one from its message handler.
            mTextInputState = kTextInputNone;
            if (mTextInputSession == open)
                mTextInputSession.reset();
            const bool cancelled = button != "OK";
            const auto typed = results.find("NameText");
            // Without a text in the answer, or with the control gone, nothing is copied and no
            // message is sent; the state has already been reset above.
            if (typed == results.end() || !open->control)
                return;
            if (!cancelled)
                copyEnteredText(open->buffer, open->size, typed->second);
            open->control->receiveMessage(this, KT_ViewControl::kMessageRenameEnded, cancelled ? 1 : 0, open->data);
        },
        arguments);
    // Nothing can answer: the entry ends at once, or the control would wait for it forever.
    if (!shown && mTextInputSession == session) {
        mTextInputState = kTextInputNone;
        mTextInputSession.reset();
        if (control)
            control->receiveMessage(this, KT_ViewControl::kMessageRenameEnded, 1, data);
    }
}

// Only notes who is to be told and where the text lives. mTextInputState stays as it is, and the
// end comes through commitTextInput or cancelTextInput.
void KT_ViewMan::openTextInputPanel(KT_ViewControl* control, int size, char* buffer, void* data, int)
{
    mTextInputTarget = control;
    mTextInputSize = size;
    mTextInputBuffer = buffer;
    mTextInputData = data;
    ++mTextInputOpenCount;
}

// Both ends of a panel entry meet here. A commit passes false and the control receives 0, a cancel
// passes true and it receives 1, each with the data pointer given at the opening. No text is
// copied here.
void KT_ViewMan::abortTextInput(bool cancelled)
{
    mTextInputState = kTextInputNone;
    debugPrint("KT_ViewMan::abortTextInput()");
    if (KT_ViewControl* target = mTextInputTarget) {
        mTextInputTarget = nullptr; // the control may open the next entry while it hears of this one
        target->receiveMessage(this, KT_ViewControl::kMessageRenameEnded, cancelled ? 1 : 0, mTextInputData);
    }
    mTextInputTarget = nullptr;
    mTextInputSize = 0;
    mTextInputBuffer = nullptr;
    mTextInputData = nullptr;
    // Keeps the count from falling below zero when the end comes without an opening.
    if (mTextInputOpenCount > 0)
        --mTextInputOpenCount;
    debugPrint("KT_ViewMan::abortTextInput called");
}

void KT_ViewMan::commitTextInput(int, int)
{
    abortTextInput(false);
}

void KT_ViewMan::cancelTextInput(int, int)
{
    abortTextInput(true);
}

// To be called before a control is deleted during an entry. The session itself stays open, so the
// dialog's answer still resets the state but writes no text and sends no message.
void KT_ViewMan::forgetTextInputControl(KT_ViewControl* control)
{
    if (mTextInputSession && mTextInputSession->control == control) {
        mTextInputSession->control = nullptr;
        mTextInputSession->buffer = nullptr;
    }
    if (mTextInputTarget == control) {
        mTextInputTarget = nullptr;
        mTextInputBuffer = nullptr;
    }
}

// Takes over the record. The first one becomes the open group and later ones join it until
// commitUndo, so a change made of several records is undone in one step.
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
    // Detached before the records finish, so that a record added meanwhile opens a new group
    // instead of joining this one.
    mOpenUndo = nullptr;
    // A group that reports nothing to undo is dropped here, ahead of the discarding below, so the
    // undone steps can still be redone.
    if (!group->finishAll(true)) {
        if (group == mHistory)
            mHistory = nullptr;
        delete group;
        updateUndoButtons();
        return;
    }
    // A new step discards every undone step after the last done one.
    if (KT_UndoObject* undone = mHistory ? mHistory->firstUndone() : nullptr) {
        // With the steps A done, B and C undone, the list is cut before B; A stays, and deleting B
        // takes C along. When the first step is already undone, the whole history goes.
        if (undone == mHistory) {
            mHistory = nullptr;
        } else {
            undone->prev->next = nullptr;
            undone->prev = nullptr;
        }
        delete undone;
    }
    if (mHistory)
        mHistory->addSibling(group);
    else
        mHistory = group;
    // Undone steps are gone by now, so the excess is taken from the oldest end. One step over the
    // limit moves keep by one: the second step becomes the head and the first is deleted. At least
    // one move happens, so keep has a predecessor to cut from.
    const int steps = getUndoHistorySize();
    if (steps > kMaxUndoGroups) {
        KT_Tree* keep = mHistory;
        for (int i = 0; i < steps - kMaxUndoGroups; ++i)
            keep = keep->next;
        KT_UndoObject* oldest = mHistory;
        mHistory = static_cast<KT_UndoObject*>(keep);
        keep->prev->next = nullptr;
        keep->prev = nullptr;
        delete oldest;
    }
    updateUndoButtons();
}

// Counts steps, done and undone alike; the records inside a group are not counted.
int KT_ViewMan::getUndoHistorySize() const
{
    int count = 0;
    for (const KT_Tree* node = mHistory; node; node = node->next)
        ++count;
    return count;
}

void KT_ViewMan::undo()
{
    debugPrint("undo!\n");
    // A move still in progress is closed first, so that undo takes back this move and not the step
    // before it.
    if (moveGestureOpen)
        commitUndo();
    if (KT_UndoObject* step = mHistory ? mHistory->lastDone() : nullptr) {
        // Propagation is off while a group with children is undone, since each of its records
        // restores its own part. The former value is put back afterwards, as it may have been off
        // already.
        const bool broadcast = mPropagation;
        if (step->firstChild)
            mPropagation = false;
        mUndoing = true;
        step->undoAll(true);
        mUndoing = false;
        mPropagation = broadcast;
    }
    // Shows the result at once if the step left anything to redraw.
    if (mDirtyStarted)
        paint(nullptr);
    updateUndoButtons();
}

void KT_ViewMan::redo()
{
    debugPrint("redo!\n");
    // An open move that changed something becomes a new step, which discards the undone ones;
    // there is then nothing left to redo.
    if (moveGestureOpen)
        commitUndo();
    if (KT_UndoObject* step = mHistory ? mHistory->firstUndone() : nullptr) {
        const bool broadcast = mPropagation;
        if (step->firstChild)
            mPropagation = false;
        mUndoing = true;
        step->redoAll(true);
        mUndoing = false;
        mPropagation = broadcast;
    }
    if (mDirtyStarted)
        paint(nullptr);
    updateUndoButtons();
}

// Drops the open group as well as the history. The buttons are refreshed at the end, when both are
// null, so they show neither undo nor redo.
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
    if (!mRoot)
        return;
    const bool canUndo = mHistory && mHistory->lastDone();
    const bool canRedo = mHistory && mHistory->firstUndone();
    auto show = [&](const char* buttonName, const char* highlightName, bool available) {
        auto* button = dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(mRoot, buttonName));
        if (!button)
            return;
        // An unavailable step takes the highlight away. An available one without a highlight
        // graphic leaves the button's graphic unchanged, and a skin without the button is passed
        // over.
        if (!available)
            button->setGraphic(nullptr, 0);
        else if (KT_Graphic* highlight = findGraphicInTheme(highlightName))
            button->setGraphic(highlight, 0);
        button->invalidate();
    };
    show("UndoButton", "UndoHighlight", canUndo);
    show("RedoButton", "RedoHighlight", canRedo);
}


void KT_ViewMan::selectPage(const char* name)
{
    if (!mRoot)
        return;
    char page[32];
    // The name goes through a 32 byte cell before it is compared or stored, so both uses see the
    // same form.
    copyName(page, name);
    if (mCurrentPage == page) {
        // Choosing the current page again repeats its select message without deselecting it first.
        // A change from A to B sends 0 with A and then 1 with B, and the very first page sends
        // only the 1.
        mRoot->sendMessage(KT_ViewControl::kFlagControl, kMessageTouchSelect, 1, const_cast<char*>(mCurrentPage.c_str()));
        return;
    }
    if (!mCurrentPage.empty())
        mRoot->sendMessage(KT_ViewControl::kFlagControl, kMessageTouchSelect, 0, const_cast<char*>(mCurrentPage.c_str()));
    mCurrentPage = page;
    mRoot->sendMessage(KT_ViewControl::kFlagControl, kMessageTouchSelect, 1, const_cast<char*>(mCurrentPage.c_str()));
}

void KT_ViewMan::setGraphicsLEDLevel(float level)
{
    mLedLevel = level;
    if (mGraphics)
        mGraphics->setLEDLevel(level);
}

// A forced request stays forced: a later call with false does not take it back.
void KT_ViewMan::scheduleModulatorActivityUpdate(bool force)
{
    mModulatorUpdatePending = true;
    mModulatorUpdateForced = force || mModulatorUpdateForced;
}

void KT_ViewMan::createControlsForModule(KT_ViewControl*, int)
{
}


namespace {

// The pair goes to "PCore" "MidiC"; false when the engine has no such parameter.
bool sendMidiCommand(KT_View_Interface* vi, int parameterId, int command)
{
    const KT_parameter* p = vi ? vi->findParameter("PCore", "MidiC") : nullptr;
    if (!p)
        return false;
    const int32_t words[2] = { parameterId, command };
    vi->view_setParameter(p->ParamID, words);
    return true;
}

// Asked before the view's own list changes, so the list is not altered for an engine that cannot
// receive the command.
bool hasMidiCommand(KT_View_Interface* vi)
{
    return vi && vi->findParameter("PCore", "MidiC");
}

} // namespace

void KT_ViewMan::clearMidiLearnSelection()
{
    mMidiLearnIds[0] = -1;
    // The count alone decides what is selected; ids left beyond it are ignored.
    mNumMidiLearnIds = 0;
}

void KT_ViewMan::clearMidiLearn()
{
    if (!hasMidiCommand(mViewInterface))
        return;
    clearMidiLearnSelection();
    // The same command as for learning a parameter, with -1 in place of an id.
    sendMidiCommand(mViewInterface, -1, 1);
}

void KT_ViewMan::setMidiLearnParameter(int parameterId)
{
    if (!hasMidiCommand(mViewInterface))
        return;
    setSingleMidiLearnParameter(parameterId);
    sendMidiCommand(mViewInterface, parameterId, 1);
}

void KT_ViewMan::addMidiLearnParameter(int parameterId)
{
    if (!hasMidiCommand(mViewInterface))
        return;
    // The bound keeps the write inside the array; the command goes to the engine either way.
    if (mNumMidiLearnIds < kMaxMidiLearnIds)
        mMidiLearnIds[mNumMidiLearnIds++] = parameterId;
    sendMidiCommand(mViewInterface, parameterId, 3);
}

void KT_ViewMan::removeMidiAssign(int parameterId)
{
    if (!hasMidiCommand(mViewInterface))
        return;
    clearMidiLearnSelection();
    sendMidiCommand(mViewInterface, parameterId, 0);
}

void KT_ViewMan::clearMidiAssigns()
{
    if (!hasMidiCommand(mViewInterface))
        return;
    clearMidiLearnSelection();
    sendMidiCommand(mViewInterface, 0, 4);
}

// Changes only the view's list and tells the engine nothing; setMidiLearnParameter does both.
void KT_ViewMan::setSingleMidiLearnParameter(int parameterId)
{
    mMidiLearnIds[0] = parameterId;
    mNumMidiLearnIds = 1;
}

bool KT_ViewMan::isMidiLearnParameter(int parameterId) const
{
    return std::find(mMidiLearnIds, mMidiLearnIds + mNumMidiLearnIds, parameterId) != mMidiLearnIds + mNumMidiLearnIds;
}

// Whatever changed, the selection ends; the arguments are not looked at.
void KT_ViewMan::handleMidiLearnChange(const int64_t*, int)
{
    clearMidiLearnSelection();
}

void KT_ViewMan::rebuildTimerChain()
{
    // Cleared before the walk, so a request made while the clients are being collected is not
    // lost.
    mTimerRebuildRequested = false;
    // The chain is built from nothing each time, so controls that left the tree drop out. Without
    // a root it stays empty.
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


// The view's own converters are searched first and so hide one of the same name in the registrar.
const KT_ValueToString::Converter* KT_ViewMan::findValueToStringObject(const char* name) const
{
    if (!name)
        return nullptr;
    for (const KT_ValueToString::Converter* c : mConverters)
        if (c->getName() == name)
            return c;
    return mRegistrar ? mRegistrar->findValueToStringObject(name) : nullptr;
}

// Ownership passes with the call: without a registrar to take the converter it is deleted, and the
// caller must not use it afterwards.
void KT_ViewMan::registerValueToStringObject(KT_ValueToString::Converter* converter)
{
    if (mRegistrar)
        mRegistrar->registerValueToStringObject(converter);
    else
        delete converter;
}

// Only the pointer is kept, so the converter must live as long as it can be looked up here.
void KT_ViewMan::addValueToStringObject(const KT_ValueToString::Converter* converter)
{
    if (converter)
        mConverters.push_back(converter);
}



// Only a weak reference is kept: callers share one session while somebody holds it, and the next
// call after the last holder lets go makes a new one. createPasteSession works the same way.
std::shared_ptr<KT::Copy::Session> KT_ViewMan::createCopySession()
{
    if (auto open = mCopySession.lock())
        return open;
    auto session = std::make_shared<KT_Cocoa::CopySession>(&KT_Clipboard::processClipboard(), mPasteboardChangeCount);
    mCopySession = session;
    return session;
}

std::shared_ptr<KT::Paste::Session> KT_ViewMan::createPasteSession()
{
    if (auto open = mPasteSession.lock())
        return open;
    auto session = std::make_shared<KT_Cocoa::PasteSession>(&KT_Clipboard::processClipboard(), mPasteboardChangeCount);
    mPasteSession = session;
    return session;
}

// An empty wanted list accepts every type. Entries of the types 5, 2 and 5 give 2, 5 with an empty
// list, and just 5 when only 5 is wanted.
std::vector<int> KT_ViewMan::getClipboardTypes(const std::vector<int>& wanted) const
{
    std::vector<int> types;
    for (const KT_Clipboard::Item& item : KT_Clipboard::processClipboard().getItems())
        for (const KT_Clipboard::Item::Entry& entry : item.getEntries())
            if (wanted.empty() || std::find(wanted.begin(), wanted.end(), entry.type) != wanted.end())
                types.push_back(entry.type);
    std::sort(types.begin(), types.end());
    // unique removes only neighbours that are equal, which is why the types are sorted first.
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

KT_PreferencesView* KT_ViewMan::findPreferencesView() const
{
    const KT_ViewInstanceRecord* record = findInstanceRecord();
    if (!record) {
        debugPrint("no Inst rec to provide for prefs");
        return nullptr;
    }
    return record->preferences;
}

// Null means either no record yet or no such preference; neither is created by asking.
const char* KT_ViewMan::getPreference(const char* section, const char* name, int id)
{
    KT_PreferencesView* store = findPreferencesView();
    return store ? store->getPreferenceValue(section, name, id) : nullptr;
}

// Creates the plug-in's record on first use. It differs from setPreferenceSilently only in the
// last argument handed to the store.
void KT_ViewMan::setPreference(const char* section, const char* name, const char* value, int id, int kind, bool save)
{
    if (KT_PreferencesView* store = getPreferencesView())
        store->setPreference(section, name, value, id, kind, &mPluginInfo, save, true);
}

void KT_ViewMan::setPreferenceSilently(const char* section, const char* name, const char* value, int id, int kind,
    bool save)
{
    if (KT_PreferencesView* store = getPreferencesView())
        store->setPreference(section, name, value, id, kind, &mPluginInfo, save, false);
}

// A missing preference is stored with the fallback, so the next call finds it. The first call
// returns the caller's own pointer, which is valid only as long as the caller's text.
const char* KT_ViewMan::getPreferenceOrDefault(const char* section, const char* name, int id, const char* fallback,
    int kind)
{
    if (const char* value = getPreference(section, name, id))
        return value;
    setPreference(section, name, fallback, id, kind, true);
    return fallback;
}

// Describes an entry that already exists, so the preference has to be set before this call.
// Without an instance record it does nothing and gives no warning.
void KT_ViewMan::setPreferenceGUIInfo(const char* section, const char* name, int id, const KT_PreferenceDeclaration& d)
{
    KT_PreferencesView* store = findPreferencesView();
    if (!store)
        return;
    KT_PreferenceEntry* entry = store->findPreference(section, name, id);
    if (!entry) {
        debugPrint(KT_LogLevel::warning, "KT_ViewMan::setPreferenceGUIInfo -> no such prederence found: %s %s %d", section, name, id);
        return;
    }
    KT_PreferencesView::setPreferenceUIInf(entry, &d);
}

// Without an instance record the call is dropped silently, so the record must exist before
// listeners register.
void KT_ViewMan::registerListenerToPreference(const char* section, const char* name, int id,
    KT_View_IPreferenceListener* listener)
{
    if (KT_PreferencesView* store = findPreferencesView())
        KT_PreferencesView::registerListenerToPreference(store->findPreference(section, name, id), listener);
}

void KT_ViewMan::unregisterListenerToPreference(const char* section, const char* name, int id,
    KT_View_IPreferenceListener* listener)
{
    if (KT_PreferencesView* store = findPreferencesView())
        KT_PreferencesView::unregisterListenerToPreference(store->findPreference(section, name, id), listener);
}

// -1 tells a missing preference from one of kind 0.
int KT_ViewMan::getPreferenceKind(const char* section, const char* name, int id) const
{
    KT_PreferencesView* store = findPreferencesView();
    const KT_PreferenceEntry* entry = store ? store->findPreference(section, name, id) : nullptr;
    return entry ? entry->kind : -1;
}

// The texts are copied, so the result does not depend on the entry afterwards. An empty list means
// no options or no such preference.
std::vector<std::string> KT_ViewMan::getPreferenceOptions(const char* section, const char* name, int id) const
{
    KT_PreferencesView* store = findPreferencesView();
    const KT_PreferenceEntry* entry = store ? store->findPreference(section, name, id) : nullptr;
    std::vector<std::string> options;
    if (entry)
        for (const KT_NameCell& cell : entry->options)
            options.emplace_back(cell.text);
    return options;
}

int KT_ViewMan::getPreferenceInt(const char* type, const char* property, int id, int fallback, int kind)
{
    if (const char* value = getPreference(type, property, id)) {
        int number = 0;
        // The fallback serves only a missing preference. A stored "12abc" gives 12, and a stored
        // "abc" gives 0, not the fallback.
        return std::sscanf(value, "%d", &number) == 1 ? number : 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d", fallback);
    setPreference(type, property, text, id, kind, true);
    return fallback;
}

float KT_ViewMan::getPreferenceFloat(const char* type, const char* property, int id, float fallback, int kind)
{
    if (const char* value = getPreference(type, property, id)) {
        float number = 0;
        // As with the integers, a stored text that cannot be read gives 0 and not the fallback.
        return KT_STD::scanDecimal(value, number) ? number : 0.0f;
    }
    // The temporary text lives until the end of this statement, so its pointer is valid during the
    // call only.
    setPreference(type, property, KT_STD::DecimalText(fallback, 6).c_str(), id, kind, true);
    return fallback;
}
