/*
 * Connects an editor view to an audio unit through the host's property and parameter calls.
 * buildConnections copies the module and parameter tables out of the unit, and
 * buildNativeConnections then subscribes to each parameter in that table, so it has to come
 * second. Automatable parameters that are not data blocks travel as ordinary unit parameters; the
 * others travel as properties numbered k_ComplexValue plus their index, and mListenerObjects
 * records which route applies. Edits leave through view_setParameter, while changes in the unit
 * come back through the listener functions into extern_setParameter. mConnected gates most traffic
 * with the unit, and mSkipNextPreset holds back the echo of a preset change made from here.
 */
#include "KT_AU_View_Interface.h"
#include "KT_Console.h"

#include "AudioComponent.h"
#include "Brindlesky_EditorControls.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFPropertyList.h"
#include "CFString.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_Brindlesky_CocoaViewFactoryAUv2.h"
#include "KT_FxpProgram.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetListBase.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "PlatformRunLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace ids = KT_ViewProtocol::AU;
using KT_ViewProtocol::kModuleRecordSize;
using KT_ViewProtocol::kParameterRecordSize;

bool isAutomatable(const KT_parameter& p)
{
    return p.flags & KT_parameter::kAutomatable;
}

// For a data parameter the max field holds the size of its block in bytes: 1024.0 gives 1024, and
// zero or a negative value gives 0.
UInt32 dataSize(const KT_parameter& p)
{
    return int32_t(p.max) > 0 ? UInt32(int32_t(p.max)) : 0;
}

// The host knows a parameter by its published index, which may differ from its position in the
// full list that the editor uses.
AudioUnitParameter hostParameter(AudioUnit unit, const KT_parameter& p)
{
    return AudioUnitParameter { unit, AudioUnitParameterID(p.publishedIndex), kAudioUnitScope_Global, 0 };
}

void propertyListener(void* self, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
    static_cast<KT_AU_View_Interface*>(self)->propertyChanged(id, scope, element);
}

// The first argument is the bridge given to AUListenerCreate; the second is the object registered
// with the parameter and is not needed.
void parameterListener(void* self, void*, const AudioUnitParameter* parameter, AudioUnitParameterValue value)
{
    if (!self) {
        KT_STD::consolePrintf("dead end call - NULL!\n");
        return;
    }
    auto* bridge = static_cast<KT_AU_View_Interface*>(self);
    // removeNativeConnections sets the tag to 0 and buildNativeConnections sets it back, so a
    // change delivered in between is dropped here.
    if (bridge->liveTag() != KT_AU_View_Interface::kLiveTag) {
        KT_STD::consolePrintf("dead end call!\n");
        return;
    }
    if (parameter)
        bridge->parameterChanged(parameter->mParameterID, value);
}

// AUEventListenerCreate needs a callback, but no event type is ever added to this listener: it
// exists so that setParameterGesture has something to send through.
void eventListener(void*, void*, const AudioUnitEvent*, UInt64, AudioUnitParameterValue)
{
}

} // namespace

KT_AU_View_Interface::KT_AU_View_Interface(AudioUnit unit)
    : mUnit(unit)
{
    // The extension presentPresetChanged reports when the patch file parameter does not match the
    // preset's name.
    mPatchExtension = "aupreset";
}

KT_AU_View_Interface::~KT_AU_View_Interface()
{
    // The listeners go before the bridge: none may deliver into freed memory.
    if (mParameterListener || mEventListener)
        KT_AU_View_Interface::removeNativeConnections();
    // Comes last because removing the listeners still walks the parameter table and the listener
    // objects that this call frees.
    KT_AU_View_Interface::releaseParameterListeners();
}

// Reads on the global scope, element 0. Callers learn only the status; the size the unit writes
// back is dropped.
OSStatus KT_AU_View_Interface::readProperty(AudioUnitPropertyID id, void* data, UInt32 size)
{
    UInt32 io = size;
    return AudioUnitGetProperty(mUnit, id, kAudioUnitScope_Global, 0, data, &io);
}

// True when parameter index is heard through the parameter listener, false when it is heard as a
// property. An index outside the table also gives false.
bool KT_AU_View_Interface::hasListenerObject(int index) const
{
    return index >= 0 && size_t(index) < mListenerObjects.size() && mListenerObjects[size_t(index)];
}

// Each table is fetched in two steps, first its size and then its content. If a size query fails
// the method returns early, and mInitialized is not set by that call.
void KT_AU_View_Interface::buildConnections(KT_ViewMan* viewMan)
{
    if (!mUnit)
        return;
    UInt32 size = 0;
    OSStatus status = AudioUnitGetPropertyInfo(mUnit, ids::k_ModuleList, kAudioUnitScope_Global, 0, &size, nullptr);
    if (status != noErr) {
        KT_STD::consolePrintf("well... AudioUnitGetProperty( editAU, 100002, 0, 0, NULL, &numModules ) says %d\n", int(status));
        return;
    }
    // The record count follows from the byte size: three records' worth of bytes gives 3, and a
    // partial record at the end is dropped by the division.
    const int modules = int(size / kModuleRecordSize);
    if (modules > 0) {
        if (mModules)
            debugPrint(KT_LogLevel::warning, "Warning: Probably a double Initialize of KT_AU_View_Interface ( ModuleInfo != nullptr )");
        allocateModuleTable(modules);
        status = readProperty(ids::k_ModuleList, mModules, UInt32(modules) * kModuleRecordSize);
        if (status != noErr)
            KT_STD::consolePrintf("well... AudioUnitGetProperty( editAU, 100002, 0, 0, &ModuleInfo, &size ) says %d\n",
                int(status));
        for (uint32_t& flags : mModuleFlags)
            flags |= kModuleInUse;
    }

    // A pointer means something only in the process it comes from, so the unit's process id is
    // compared with this one before the address is requested. Both outcomes continue; only the log
    // line differs.
    int64_t ownProcess = int64_t(KT_STD::getProcessID());
    int64_t unitProcess = 0;
    KT_AudioMan* address = nullptr;
    // The address is only looked at: this editor works through the unit's properties alone.
    if (readProperty(ids::k_ProcessID, &unitProcess, sizeof unitProcess) == noErr && unitProcess == ownProcess
        && readProperty(ids::k_AudioMan, &address, sizeof address) == noErr)
        debugPrint("Fetched AudioMan sucessfully");
    else
        debugPrint(KT_LogLevel::error, "Failed to fetch KT_AudioMan");

    status = AudioUnitGetPropertyInfo(mUnit, ids::k_ParamInfoList, kAudioUnitScope_Global, 0, &size, nullptr);
    if (status != noErr) {
        KT_STD::consolePrintf("well... AudioUnitGetProperty( editAU, 100001, 0, 0, NULL, &numParams ) says %d\n", int(status));
        return;
    }
    const int n = int(size / kParameterRecordSize);
    if (n > 0) {
        if (mNumParameters > 0)
            debugPrint(KT_LogLevel::warning, "Warning: Probably a double Initialize of KT_AU_View_Interface ( ParamInfo != nullptr )");
        // Listener objects from an earlier build belong to the old table's indices, so they go
        // together with it before the new table is allocated.
        releaseParameterListeners();
        KT_parameterFields* records = allocateParameterCopy(n);
        // Runs parallel to the parameter table: slot i belongs to full-list parameter i. The slots
        // are filled further down, once the records have been read.
        mListenerObjects.resize(size_t(n));
        status = readProperty(ids::k_ParamInfoList, records, UInt32(n) * kParameterRecordSize);
        if (status != noErr)
            KT_STD::consolePrintf("well... AudioUnitGetProperty( editAU, 100001, 0, 0, &myAudioMan, &size ) says %d\n",
                int(status));
    }

    KT_View_Interface::buildConnections(viewMan);

    if (mAutomationTable)
        debugPrint(KT_LogLevel::warning, "Warning: Probably a double Initialize of KT_AU_View_Interface ( automatableTable != nullptr )");
    const KT_parameter* candidate = indexParameterCopy();
    for (int i = 0; i < mNumParameters; ++i) {
        const KT_parameter& p = *getParamInfo(i, false);
        // Decides the route for each parameter. The object is allocated on its own so that its
        // address stays fixed: the listener is registered with that address and must be given the
        // same one on removal. An empty slot means the property route.
        if (isAutomatable(p) && p.kind() != KT_parameter::kKindData)
            mListenerObjects[size_t(i)] = std::make_unique<AudioUnitParameter>(hostParameter(mUnit, p));
        else
            mListenerObjects[size_t(i)].reset();
    }
    // Set before the modulator list is made, since getParameterValue answers null and
    // view_setParameter does nothing while it is false.
    mConnected = true;
    if (candidate)
        createModulatorList(candidate);
    // presentPresetChanged ignores notifications until this is set.
    mInitialized = true;
}

// Needs the table from buildConnections, since it subscribes parameter by parameter. A
// registration that fails is logged and the loop goes on, so one refused parameter does not cost
// the others their updates.
void KT_AU_View_Interface::buildNativeConnections()
{
    if (!mUnit)
        return;
    // A bridge that left its window and comes back is live again.
    mLiveTag = kLiveTag;
    // Listener callbacks arrive on the run loop of the thread that calls this method.
    platform::RunLoop* loop = &platform::RunLoop::current();
    OSStatus status = AUEventListenerCreate(eventListener, this, loop, platform::RunLoopMode::Default, 0.1f, 0.1f,
        &mEventListener);
    if (status != noErr)
        KT_STD::consolePrintf("KT_AU_View_Interface::buildNativeConnections - AUEventListenerCreate failed with error code %d\n",
            int(status));
    status = AudioUnitAddPropertyListener(mUnit, kAudioUnitProperty_PresentPreset, propertyListener, this);
    if (status != noErr)
        KT_STD::consolePrintf("KT_AU_View_Interface::buildNativeConnections - AudioUnitAddPropertyListener %d, Property "
                    "kAudioUnitProperty_PresentPreset\n",
            int(status));
    // The interval of 0.1 seconds lets the listener merge quick changes of one parameter, so a
    // fast automation ramp arrives as about ten updates a second.
    status = AUListenerCreate(parameterListener, this, loop, platform::RunLoopMode::Default, 0.1f,
        &mParameterListener);
    if (status != noErr)
        KT_STD::consolePrintf("KT_AU_View_Interface::buildNativeConnections - AUListenerCreate %d, Property "
                    "kCFRunLoopDefaultMode\n",
            int(status));
    for (int i = 0; i < mNumParameters; ++i) {
        const KT_parameter& p = *getParamInfo(i, false);
        if (hasListenerObject(i)) {
            // The same address serves as the registered object and as the parameter description.
            status = AUListenerAddParameter(mParameterListener, mListenerObjects[size_t(i)].get(),
                mListenerObjects[size_t(i)].get());
            if (status != noErr)
                KT_STD::consolePrintf("KT_AU_View_Interface::buildNativeConnections - AUListenerAddParameter %d paramID: %d "
                            "AU: %d\n",
                    int(status), i, int(p.publishedIndex));
        } else {
            // Each of these parameters has a property id of its own: parameter 5 is watched at
            // k_ComplexValue + 5, and propertyChanged subtracts the base again.
            status = AudioUnitAddPropertyListener(mUnit, ids::k_ComplexValue + AudioUnitPropertyID(i),
                propertyListener, this);
            if (status != noErr)
                KT_STD::consolePrintf("KT_AU_View_Interface::buildNativeConnections - AudioUnitAddPropertyListener err: %d "
                            "paramID: %d\n",
                    int(status), int(ids::k_ComplexValue) + i);
        }
    }
    mConnected = true;
}

// Undoes buildNativeConnections with the same per-parameter choice, so the table and
// mListenerObjects must still be as they were when the listeners were added. Both disposed
// listeners are set to null, so that a second call does not dispose them again.
void KT_AU_View_Interface::removeNativeConnections()
{
    // Cleared before anything is removed, so that a parameter callback arriving during the
    // teardown is ignored.
    mLiveTag = 0;
    if (mEventListener) {
        const OSStatus status = AUListenerDispose(mEventListener);
        if (status != noErr)
            KT_STD::consolePrintf("KT_AU_View_Interface::~KT_AU_View_Interface() AUListenerDispose error: %d\n", int(status));
        mEventListener = nullptr;
    }
    if (!mUnit)
        return;
    OSStatus status = AudioUnitRemovePropertyListenerWithUserData(mUnit, kAudioUnitProperty_PresentPreset,
        propertyListener, this);
    if (status != noErr)
        KT_STD::consolePrintf("AudioUnitRemovePropertyListenerWithUserData error %d (kAudioUnitProperty_PresentPreset)\n",
            int(status));
    for (int i = 0; i < mNumParameters; ++i) {
        if (hasListenerObject(i)) {
            if (!mParameterListener)
                continue;
            status = AUListenerRemoveParameter(mParameterListener, mListenerObjects[size_t(i)].get(),
                mListenerObjects[size_t(i)].get());
            if (status != noErr)
                KT_STD::consolePrintf("AUListenerRemoveParameter error %d (paramID: %d)\n", int(status),
                    int(mListenerObjects[size_t(i)]->mParameterID));
        } else {
            // Matching on the user data removes only this bridge's registration; another bridge on
            // the same unit uses the same callback and keeps its own.
            status = AudioUnitRemovePropertyListenerWithUserData(mUnit, ids::k_ComplexValue + AudioUnitPropertyID(i),
                propertyListener, this);
            if (status != noErr)
                KT_STD::consolePrintf("AudioUnitRemovePropertyListenerWithUserData error %d (paramID: %d)\n", int(status),
                    int(ids::k_ComplexValue) + i);
        }
    }
    if (mParameterListener) {
        status = AUListenerDispose(mParameterListener);
        if (status != noErr)
            KT_STD::consolePrintf("AUListenerDispose error %d\n", int(status));
        mParameterListener = nullptr;
    }
    // From here on edits are no longer sent to the unit, and value reads return null.
    mConnected = false;
}

// The objects and the parameter copy share their indices, so they are dropped together.
void KT_AU_View_Interface::releaseParameterListeners()
{
    mListenerObjects.clear();
    releaseParameterCopy();
}

void KT_AU_View_Interface::propertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
    if (scope != kAudioUnitScope_Global || element != 0)
        return;
    if (id == kAudioUnitProperty_PresentPreset) {
        presentPresetChanged();
        return;
    }
    // Accepts k_ComplexValue up to, but not including, k_ComplexValue + kParameterRange; other
    // properties are not parameter values.
    if (id < ids::k_ComplexValue || id >= ids::k_ComplexValue + ids::kParameterRange)
        return;
    const int index = int(id - ids::k_ComplexValue);
    if (!getParamInfo(index, false)) {
        debugPrint("WTF? - KT_AUPropertyListenProc for non-existing Param %d", index);
        return;
    }
    // The notification says only which property changed, so the value is fetched from the unit.
    // The false marks the index as a full-list one.
    if (const void* value = getParameterValue(index))
        extern_setParameter(index, value, false);
}

void KT_AU_View_Interface::parameterChanged(AudioUnitParameterID id, float value)
{
    // Mirrors the unit's id scheme: id 3 is published entry 3, id 10003 is full-list entry 3.
    const bool published = id < 10000;
    const int index = published ? int(id) : int(id - 10000);
    const KT_parameter* p = getParamInfo(index, published);
    if (!p) {
        debugPrint("WTF? - KT_AUParameterListenerProc for non-existing Param %d", index);
        return;
    }
    if (p->kind() == KT_parameter::kKindData)
        debugPrint("WTF? - KT_AUParameterListenerProc for k_complex Param %d", index);
    // A host change of the control the keyboard works on shows as its value hint.
    if (mViewMan && mViewMan->isKeyControlEnabled())
        if (KT_ViewControl* selected = mViewMan->getSelectedControl(); selected && selected->getNumPorts() > 0)
            if (const KT_parameter* bound = selected->getParamInfo(0); bound && bound->ParamID == p->ParamID)
                selected->showValueHint(0, &value);
    extern_setParameter(index, &value, published);
}

// The value is untyped and the parameter's kind decides how it is read: a block of dataSize bytes
// for data, one float otherwise. With a null value or an unknown id nothing goes to the unit, but
// the base class is still called.
void KT_AU_View_Interface::view_setParameter(int id, const void* value)
{
    if (!mConnected)
        return;
    const KT_parameter* p = value ? getParamInfo(id, false) : nullptr;
    if (p) {
        if (p->kind() == KT_parameter::kKindData) {
            const OSStatus status = AudioUnitSetProperty(mUnit, ids::k_ComplexValue + AudioUnitPropertyID(id),
                kAudioUnitScope_Global, 0, value, dataSize(*p));
            if (status != noErr)
                KT_STD::consolePrintf("setting complex param err: %d\n", int(status));
        } else {
            float number = 0;
            // Copied byte by byte because the untyped pointer promises no alignment for a float.
            std::memcpy(&number, value, sizeof number);
            if (isAutomatable(*p)) {
                const AudioUnitParameter parameter = hostParameter(mUnit, *p);
                // AUParameterSet both sets the value and notifies parameter listeners, so the host
                // and other views hear of the edit. AudioUnitSetParameter alone would not tell
                // them.
                const OSStatus status = AUParameterSet(mParameterListener, this, &parameter, number, 0);
                if (status != noErr)
                    KT_STD::consolePrintf("got an error: %d\n", int(status));
            } else {
                // A parameter that is not automatable has no host parameter to set, so its float
                // goes out through its own property.
                const OSStatus status = AudioUnitSetProperty(mUnit, ids::k_ComplexValue + AudioUnitPropertyID(id),
                    kAudioUnitScope_Global, 0, &number, sizeof number);
                if (status != noErr)
                    KT_STD::consolePrintf("setting private param err: %d\n", int(status));
            }
        }
    }
    KT_View_Interface::view_setParameter(id, value);
}

// Null means disconnected or unknown id. A number is returned as a pointer to mValueCell, which
// the next read of a number overwrites, so callers must use or copy it before then. A number the
// unit fails to deliver reads as 0.
const void* KT_AU_View_Interface::getParameterValue(int id)
{
    if (!mConnected) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_AU_View_Interface::getParameterValue() but AU is disconnected");
        return nullptr;
    }
    const KT_parameter* p = getParamInfo(id, false);
    if (!p)
        return nullptr;
    // A data block is as long as dataSize says and is read into a buffer from valueBuffer; the
    // caller gets a pointer to it and not a copy of its own.
    if (p->kind() == KT_parameter::kKindData) {
        const UInt32 size = dataSize(*p);
        unsigned char* buffer = valueBuffer(size);
        readProperty(ids::k_ComplexValue + AudioUnitPropertyID(id), buffer, size);
        return buffer;
    }
    mValueCell = 0;
    if (isAutomatable(*p)) {
        if (AudioUnitGetParameter(mUnit, AudioUnitParameterID(p->publishedIndex), kAudioUnitScope_Global, 0,
                &mValueCell)
            != noErr)
            mValueCell = 0;
    } else if (readProperty(ids::k_ComplexValue + AudioUnitPropertyID(id), &mValueCell, sizeof mValueCell) != noErr) {
        mValueCell = 0;
    }
    return &mValueCell;
}

KT_ValueToString::Result KT_AU_View_Interface::valueText(AudioUnitPropertyID record, int index,
    const KT_ValueToString::Value* value, int32_t alternativeOrUnit, int flags)
{
    if (!getParamInfo(index, false) || !value)
        return KT_ValueToString::Result("", "");
    // One record carries the question and the answer: index, value, flags and unit go in with the
    // read request, and the unit writes its text into result.
    KT_ViewProtocol::AUValueTextRecord text {};
    text.index = index;
    text.value = *value;
    text.result = KT_ValueToString::Result("", "");
    text.formatFlags = flags;
    text.alternativeUnit = alternativeOrUnit;
    // A failed read yields two empty strings, as do an unknown index and a null value, so callers
    // need not tell these cases apart.
    if (readProperty(record, &text, sizeof text) != noErr)
        return KT_ValueToString::Result("", "");
    return text.result;
}

KT_ValueToString::Result KT_AU_View_Interface::getEngineValueString(int index, const KT_ValueToString::Value* value,
    int flags)
{
    const KT_parameter* p = getParamInfo(index, false);
    // For the plain text the shared field carries the parameter's own unit; the alternative form
    // below sends the number of the alternative instead. An unknown index passes 0 here and is
    // then turned away by valueText.
    return valueText(ids::k_ValueString, index, value, p ? p->unit : 0, flags);
}

KT_ValueToString::Result KT_AU_View_Interface::getEngineAlternativeValueString(int index,
    const KT_ValueToString::Value* value, int alternative, int flags)
{
    return valueText(ids::k_AlternativeValueString, index, value, alternative, flags);
}

// Hosts use the begin and end events to know how long the user holds a control, for example while
// recording automation, so each begin needs its end. Parameters the host cannot automate send
// none.
void KT_AU_View_Interface::setParameterGesture(int id, bool begin)
{
    const KT_parameter* p = getParamInfo(id, false);
    if (!mConnected || !p || !isAutomatable(*p) || p->kind() == KT_parameter::kKindData)
        return;
    AudioUnitEvent event {};
    event.mEventType = begin ? kAudioUnitEvent_BeginParameterChangeGesture : kAudioUnitEvent_EndParameterChangeGesture;
    event.mArgument.mParameter = hostParameter(mUnit, *p);
    // Sent through mEventListener, which exists only between buildNativeConnections and
    // removeNativeConnections.
    const OSStatus status = AUEventListenerNotify(mEventListener, this, &event);
    if (status != noErr)
        KT_STD::consolePrintf("setParameterGesture couldn't send... %d param: %d\n", int(status), int(p->publishedIndex));
}

// The unit writes straight into the caller's structure. When disconnected, out is left as the
// caller passed it.
void KT_AU_View_Interface::getProcessDescription(KT_ProcessDescription& out)
{
    if (!mConnected) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_AU_View_Interface::getProcessDescription() but AU is disconnected");
        return;
    }
    if (readProperty(ids::k_ProcessDescription, &out, KT_ViewProtocol::kProcessDescriptionSize) != noErr)
        KT_STD::consolePrintf("unable to retrieve plugin info...\n");
}

void KT_AU_View_Interface::nativePresetChanged(const char* name)
{
    // Set before the property, because setting it makes the unit announce a preset change, and
    // that announcement would otherwise come back to the preset list as news.
    mSkipNextPreset = true;
    AUPreset preset {};
    // A negative number marks a user preset, identified by its name, as opposed to a numbered
    // factory preset.
    preset.presetNumber = -1;
    preset.presetName = CFStringCreateWithCString(nullptr, name ? name : "", kCFStringEncodingUTF8);
    AudioUnitSetProperty(mUnit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset, sizeof preset);
    if (preset.presetName)
        CFRelease(preset.presetName);
}

void KT_AU_View_Interface::presentPresetChanged()
{
    if (!mInitialized) {
        debugPrint("KT_AU_View_Interface::presentPresetChanged: I am not initialized!");
        return;
    }
    if (!mConnected)
        return;
    AUPreset preset {};
    std::string name;
    if (readProperty(kAudioUnitProperty_PresentPreset, &preset, sizeof preset) == noErr && preset.presetName) {
        // Four bytes per UTF-16 unit plus the closing zero is more than UTF-8 can need: a name of
        // length 10 gets 41 bytes.
        std::vector<char> buffer(size_t(CFStringGetLength(preset.presetName)) * 4 + 1, 0);
        if (CFStringGetCString(preset.presetName, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8))
            name = buffer.data();
        // Reading this property hands over a reference to the name, so it is released here, ahead
        // of the early return below.
        CFRelease(preset.presetName);
    }
    if (mSkipNextPreset) {
        // The flag covers a single notification; the next one is passed on to the list again.
        mSkipNextPreset = false;
        return;
    }
    std::string extension = mPatchExtension;
    if (const KT_parameter* file = findParameter("PCore", "PFile")) {
        const char* block = static_cast<const char*>(getParameterValue(file->ParamID));
        // Reads no more than 255 bytes and no more than the block holds. The block need not end in
        // a zero, hence the bounded length.
        const size_t capacity = std::min<size_t>(255, dataSize(*file));
        const std::string text = block ? std::string(block, strnlen(block, capacity)) : std::string();
        KT_PresetFileName::Split split;
        // The file's extension is used only when its name equals the announced preset. Otherwise
        // the file parameter speaks of some other patch and the default extension stands.
        if (KT_PresetFileName::splitVST2(text, split) && split.name == name)
            extension = split.extension;
    }
    if (KT_PresetListBase* list = getModulePresetList("Presets"))
        list->presentPresetChanged(name.c_str(), extension.c_str());
}

// The module is selected before the size is asked for and reset after the read, so that both
// answers concern the same state. A failed size query gives an empty result, a failed read a block
// of zeros of the announced size.
std::vector<uint8_t> KT_AU_View_Interface::getStateInfo(const char* moduleName)
{
    const bool perModule = selectStateModule(moduleName, true);
    UInt32 size = 0;
    std::vector<uint8_t> state;
    if (AudioUnitGetPropertyInfo(mUnit, ids::k_State, kAudioUnitScope_Global, 0, &size, nullptr) == noErr && size) {
        state.assign(size, 0);
        if (readProperty(ids::k_State, state.data(), size) != noErr)
            std::fill(state.begin(), state.end(), 0);
    }
    if (perModule)
        resetStateModule();
    return state;
}

void KT_AU_View_Interface::setInstanceFlag(bool on)
{
    const UInt32 value = on ? 1 : 0;
    const OSStatus status
        = AudioUnitSetProperty(mUnit, ids::k_InstanceFlag, kAudioUnitScope_Global, 0, &value, sizeof value);
    if (status != noErr)
        debugPrint(KT_LogLevel::error, "KT_AU_View_Interface: the instance flag was refused (%d)", int(status));
}

// Null data or a size of zero or less is refused without setting the state. The module selection
// is undone whether or not the load succeeds.
bool KT_AU_View_Interface::setStateInfo(const void* data, int size, const char* moduleName)
{
    mSkipNextPreset = true;
    const bool perModule = selectStateModule(moduleName, false);
    const bool loaded = data && size > 0
        && AudioUnitSetProperty(mUnit, ids::k_State, kAudioUnitScope_Global, 0, data, UInt32(size)) == noErr;
    if (perModule)
        resetStateModule();
    return loaded;
}

// Builds the content of a preset file: the unit's class info with its name replaced by the file's,
// written as an XML property list. An empty result means the class info or its copy could not be
// had.
std::vector<uint8_t> KT_AU_View_Interface::getNativePatch(const char* path)
{
    CFPropertyListRef classInfo = nullptr;
    if (readProperty(kAudioUnitProperty_ClassInfo, &classInfo, sizeof classInfo) != noErr || !classInfo)
        return {};
    std::string name = path ? path : "";
    // Reduces the path to a bare name: "Pads/Warm.aupreset" becomes "Warm". A leading dot is kept,
    // so ".pad" stays ".pad" and does not turn into an empty name.
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // The unit's dictionary is not edited in place. The copy receives the name, and the original
    // reference that came with the property read is released right after.
    CFMutableDictionaryRef named
        = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(classInfo));
    CFRelease(classInfo);
    if (!named)
        return {};
    CFStringRef nameString = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    CFDictionarySetValue(named, CFSTR("name"), nameString);
    if (nameString)
        CFRelease(nameString);
    std::vector<uint8_t> bytes;
    if (CFDataRef xml = CFPropertyListCreateData(nullptr, named, kCFPropertyListXMLFormat_v1_0, 0, nullptr)) {
        bytes.assign(CFDataGetBytePtr(xml), CFDataGetBytePtr(xml) + CFDataGetLength(xml));
        CFRelease(xml);
    }
    CFRelease(named);
    return bytes;
}

// ---- the form the editor view builds ------------------------------------------------------------------

KT_CocoaViewInterface::KT_CocoaViewInterface(KT_Brindlesky_CocoaViewAUv2* view, AudioUnit unit)
    : KT_AU_View_Interface(unit)
    , mView(view)
{
}

// Only the size changes; the view keeps its present origin.
void KT_CocoaViewInterface::resizeHostView(float width, float height)
{
    KT_STD::consolePrintf("KT_CocoaViewInterface::resize( %f, %f )\n", double(width), double(height));
    if (!mView)
        return;
    const cg::Rect frame = mView->platformView().frame();
    mView->setFrame(KT_Rect { float(frame.x), float(frame.y), width, height });
    mView->setResized(height);
}

void* KT_CocoaViewInterface::getNativeView()
{
    return mView;
}

// Registers the editor controls and the view factory first, then supplies the function that makes
// a bridge for each new view. A second call leaves the function installed by the first in place.
void KT_CocoaViewInterface::install()
{
    Brindlesky_registerEditorControls();
    KT_Brindlesky_CocoaViewFactoryAUv2::registerFactory();
    // One already installed (a stand-in) stays.
    if (KT_Brindlesky_CocoaViewAUv2::getViewInterfaceFactory())
        return;
    KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(
        [](KT_Brindlesky_CocoaViewAUv2* view, KT_Brindlesky_CocoaViewAUv2::AudioUnitRef unit) -> KT_View_Interface* {
            // Nothing here keeps the new bridge; it goes to the calling view as a plain pointer.
            return new KT_CocoaViewInterface(view, unit);
        });
}
