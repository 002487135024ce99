/*
 * Turns the controls' edits into events for the owner's ring and answers the controls' value
 * reads. Value changes and gesture ends are held in two maps, at most one entry per parameter,
 * until sendHeldEvents pushes them. Two more tables work as a pair: the value the engine showed at
 * an edit, and the value the user chose. getParameterValue answers with the second until idleTick
 * sees the engine move off the first. Reading or loading a state settles waiting edits beforehand.
 */
#include "KT_CLAP_View_Interface.h"

#include "KT_AudioMan.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_FxpProgram.h"
#include "KT_Log.h"
#include "KT_PresetListBase.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstring>

namespace {

// Bit of a record's second flag word: every change goes to the host at once, not at the end of the tick.
constexpr uint32_t kSendAtOnce = 0x100;
// Tested against the record's first flag word, unlike kSendAtOnce.
constexpr uint32_t kReconnectAfterChange = 0x2000;

// A NaN on either side counts as a difference, even against another NaN, so an in-flight entry
// recorded over a NaN does not stay for good.
bool differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

KT_CLAP_Plugin::GuiParameterEvent makeEvent(int32_t id, int32_t type)
{
    KT_CLAP_Plugin::GuiParameterEvent event;
    event.parameterIndex = id;
    event.eventType = type;
    return event;
}

} // namespace

KT_CLAP_View_Interface::KT_CLAP_View_Interface(KT_CLAP_Plugin* owner)
    : mOwner(owner)
{
    if (mOwner)
        mOwner->guiEventSource = this;
}

KT_CLAP_View_Interface::~KT_CLAP_View_Interface()
{
    debugPrint("KT_CLAP_View_Interface::~KT_CLAP_View_Interface()");
    // Cleared only while it still points here; a bridge that registered later keeps its place.
    if (mOwner && mOwner->guiEventSource == this)
        mOwner->guiEventSource = nullptr;
    mPendingValueEvents.clear();
    mPendingGestureEnds.clear();
}

KT_AudioMan* KT_CLAP_View_Interface::getAudioMan()
{
    return mOwner ? mOwner->getAudioMan() : nullptr;
}

void KT_CLAP_View_Interface::buildConnections(KT_ViewMan* viewMan)
{
    KT_Base_View_Interface::buildConnections(viewMan);
    // Set after the base has filled its tables; from now on view_setParameter leaves setting
    // numbers to the event ring.
    mConnected = true;
}

bool KT_CLAP_View_Interface::hostHasParams() const
{
    return mOwner && mOwner->host().canUseParams();
}

void KT_CLAP_View_Interface::requestFlush() const
{
    if (hostHasParams())
        mOwner->host().paramsRequestFlush();
}

void KT_CLAP_View_Interface::pushGuiEvent(const GuiParameterEvent& event)
{
    if (!mOwner)
        return;
    // One try without a request, then up to 100 rounds of a flush request and another try, ending
    // as soon as the event fits.
    bool written = mOwner->pushGuiEvent(event);
    for (int attempt = 0; !written && attempt < kFlushAttempts; ++attempt) {
        requestFlush();
        written = mOwner->pushGuiEvent(event);
    }
    if (!written) {
        mOwner->hostMisbehaving("Host didn't react to our request to flush the parameters. Parameter changes via "
                                "GUI will be dropped.");
        // The host never hears of this one, but the edit is not lost: after the values waiting in the ring,
        // it goes to the engine the way other threads' changes do.
        if (event.hasValue) {
            mOwner->settleQueuedGuiEdits();
            mOwner->applyGuiValue(event.parameterIndex, event.value);
        }
    }
    // Asked for after a success as well, because a host that is not processing audio empties the
    // ring only through a flush.
    requestFlush();
}

void KT_CLAP_View_Interface::view_setParameter(int id, const void* value)
{
    KT_AudioMan* engine = getAudioMan();
    // A null value leaves p null, so the check below covers a missing engine, an unknown id and a
    // missing value.
    const KT_parameter* p = value ? getParamInfo(id, false) : nullptr;
    if (!engine || !p)
        return;
    if (p->kind() == KT_parameter::kKindData) {
        engine->setParameterValueComplex(id, value, int(p->max));
    } else {
        float v = 0;
        std::memcpy(&v, value, sizeof v);
        GuiParameterEvent event = makeEvent(p->ParamID, CLAP_EVENT_PARAM_VALUE);
        event.value = v;
        event.hasValue = true;
        // Held events are keyed by parameter, so a later one replaces the earlier: 0.2, 0.3 and
        // 0.5 within one tick send only 0.5.
        if (p->flags2 & kSendAtOnce)
            pushGuiEvent(event);
        else
            mPendingValueEvents[event.parameterIndex] = event;
        if (mConnected) {
            // The ring delivers the value; until the engine shows it, the controls are answered with it.
            const float now = engine->getParameterValue(id, false);
            // No entry is made for a value the engine already shows: idleTick drops an entry when
            // the engine's value moves, and here it may have no reason to.
            if (differs(now, v)) {
                const std::lock_guard<std::mutex> lock(mValueRingMutex);
                // With the engine at 0.2 and an edit to 0.8, this stores 0.2 here and 0.8 in the
                // other table. idleTick looks up this table with the other's key, so id and
                // p->ParamID must be the same number for the pair to be found.
                mEngineValueAtEdit[id] = now;
                mGuiValueInFlight[p->ParamID] = v;
            }
        } else {
            // Done in addition to the event above, which is pushed or held in either case.
            engine->setParameterValue(id, false, v);
        }
    }
    if ((p->flags & kReconnectAfterChange) && mViewMan)
        mViewMan->requestReconnect();
    editorEdited(id);
    KT_View_Interface::view_setParameter(id, value);
}

void KT_CLAP_View_Interface::markHostStateDirty()
{
    if (mOwner)
        mOwner->markHostStateDirty();
}

void KT_CLAP_View_Interface::setParameterGesture(int id, bool begin)
{
    if (!hostHasParams())
        return;
    const KT_parameter* p = getParamInfo(id, false);
    if (!p || p->kind() == KT_parameter::kKindData)
        return;
    const GuiParameterEvent event
        = makeEvent(p->ParamID, begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END);
    // A begin goes out now so that it precedes the values still held. An end may skip the wait
    // only where the values did too.
    if (begin || (p->flags2 & kSendAtOnce))
        pushGuiEvent(event);
    else
        mPendingGestureEnds.emplace(event.parameterIndex, event); // an end already waiting stays
}

void KT_CLAP_View_Interface::sendHeldEvents()
{
    // Taken out first: a push that meets a full ring settles, which must not find them again.
    std::unordered_map<int32_t, GuiParameterEvent> values;
    std::unordered_map<int32_t, GuiParameterEvent> ends;
    values.swap(mPendingValueEvents);
    ends.swap(mPendingGestureEnds);
    // Values go first so that a gesture's end follows its last value. The order among different
    // parameters is not defined.
    for (const auto& [id, event] : values)
        pushGuiEvent(event);
    for (const auto& [id, event] : ends)
        pushGuiEvent(event);
}

void KT_CLAP_View_Interface::idleTick()
{
    // Runs before the mutex is taken: a push calls out to the host, and std::mutex cannot be
    // locked twice by one thread if such a call led back to getParameterValue.
    sendHeldEvents();

    KT_AudioMan* engine = getAudioMan();
    const std::lock_guard<std::mutex> lock(mValueRingMutex);
    for (auto it = mGuiValueInFlight.begin(); it != mGuiValueInFlight.end();) {
        const auto seen = mEngineValueAtEdit.find(it->first);
        if (seen == mEngineValueAtEdit.end()) {
            debugPrint(KT_LogLevel::warning, "Gesturing value from view not found in hashmap from audio man!");
            it = mGuiValueInFlight.erase(it);
            continue;
        }
        // Any move away from the recorded value ends the entry, not just arrival at the edited
        // one: after 0.2 edited to 0.8, automation to 0.5 makes the controls show 0.5.
        if (engine && differs(engine->getParameterValue(it->first, false), seen->second)) {
            mEngineValueAtEdit.erase(seen);
            it = mGuiValueInFlight.erase(it);
            continue;
        }
        ++it;
    }
}

size_t KT_CLAP_View_Interface::valuesInFlight()
{
    const std::lock_guard<std::mutex> lock(mValueRingMutex);
    return mGuiValueInFlight.size();
}

const void* KT_CLAP_View_Interface::getParameterValue(int id)
{
    KT_AudioMan* engine = getAudioMan();
    const KT_parameter* p = getParamInfo(id, false);
    if (engine && p && p->kind() == KT_parameter::kKindData)
        return engine->getParameterValueComplex(id);
    const std::lock_guard<std::mutex> lock(mValueRingMutex);
    // Separate slots keep several returned pointers valid side by side. The index wraps from 999
    // to 0, so the 1000th further call reuses this slot.
    mValueRingIndex = (mValueRingIndex + 1) % kValueRingSize;
    float& slot = mValueRing[mValueRingIndex];
    slot = 0.0f;
    if (engine && id >= 0)
        slot = engine->getParameterValue(id, false);
    // The edited value wins over what the engine has just answered.
    if (const auto edited = mGuiValueInFlight.find(id); edited != mGuiValueInFlight.end())
        slot = edited->second;
    return &slot;
}

void KT_CLAP_View_Interface::nativePresetChanged(int)
{
    if (!mViewMan)
        return;
    mViewMan->requestReconnect();
    mViewMan->handlePresetNameChanged();
}

void KT_CLAP_View_Interface::presentPresetChanged()
{
    presentPresetFileWithDot();
}

std::vector<uint8_t> KT_CLAP_View_Interface::getStateInfo(const char* moduleName)
{
    KT_AudioMan* engine = getAudioMan();
    if (!engine)
        return {};
    settleEdits();
    selectModuleForState(moduleName, true);
    int length = 0;
    const char* state = engine->getStateInfo(length, false, nullptr);
    std::vector<uint8_t> out;
    // Copied before the module selection is set back, so the result does not depend on what the
    // engine does with its buffer afterwards.
    if (state && length > 0)
        out.assign(state, state + length);
    selectModuleForState(moduleName, false);
    return out;
}

void KT_CLAP_View_Interface::settleEdits()
{
    // The owner sends this bridge's held-back events first (it is the owner's registered source).
    if (mOwner)
        mOwner->settleGuiEdits();
}

bool KT_CLAP_View_Interface::setStateInfo(const void* data, int size, const char* moduleName)
{
    // An empty call is refused below and leaves the waiting edits untouched.
    if (data && size > 0)
        settleEdits();
    if (!loadStateForModule(data, size, moduleName))
        return false;
    if (hostHasParams())
        mOwner->host().paramsRescan(CLAP_PARAM_RESCAN_VALUES);
    return true;
}

void KT_CLAP_View_Interface::resizeHostView(float width, float height)
{
    if (!mOwner)
        return;
    // Only a refusal stops here; a host without the GUI extension is not asked and the view
    // resizes anyway. The cast drops fractions, so 800.6 is requested as 800.
    if (mOwner->host().canUseGui() && !mOwner->host().guiRequestResize(uint32_t(width), uint32_t(height)))
        return;
    if (KT_Brindlesky_CocoaViewAUv2* view = mOwner->editorView()) {
        view->setFrame({ 0, 0, width, height });
        view->setResized(height);
    }
    if (mViewMan) {
        mViewMan->sendMessage(0, KT_ViewControl::kMessageBoundsAgain, 0, nullptr);
        mViewMan->repaint();
    }
}
