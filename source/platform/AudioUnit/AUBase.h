#pragma once
// The in-process Audio Unit base classes (namespace ausdk): scopes holding
// elements (buses) with stream formats, parameter stores and buffers; the
// unit base with its lifecycle, property and parameter dispatch, state
// dictionary, render entry and host musical-context callbacks. Units derive
// from AUEffectBase, AUMIDIEffectBase or MusicDeviceBase and override what
// they need; everything else keeps the behaviour here. Operations may throw
// an OSStatus; the AudioUnit* calls (AudioComponent.h) turn every exception
// into a status for the host.

#include "AudioUnitTypes.h"
#include "CFArray.h"
#include "CFDictionary.h"

#include <map>
#include <memory>
#include <vector>

using CFPropertyListRef = CFTypeRef;

using AudioUnitPropertyListenerProc = void (*)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                               AudioUnitScope inScope, AudioUnitElement inElement);

namespace ausdk {

class AUBase;

/** One element of a scope: its parameter store and its name. */
class AUElement {
public:
    explicit AUElement(AUBase& audioUnit);
    virtual ~AUElement();
    AUElement(const AUElement&) = delete;
    AUElement& operator=(const AUElement&) = delete;

    AUBase& GetAudioUnit() const { return mAudioUnit; }
    /** The stored value; 0 for a parameter never set. [any] */
    AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
    /** Stores a value. [main] (a new id allocates) [audio] for ids already stored. */
    void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
    bool HasParameterID(AudioUnitParameterID id) const { return mParameters.count(id) != 0; }
    /** The ids stored so far, ascending. [main] */
    std::vector<AudioUnitParameterID> GetParameterIDs() const;

    /** The element's name (not retained for the caller), null when it has none. [main] */
    CFStringRef GetName() const { return mName; }
    /** Names the element (the string is retained; null clears). [main] */
    void SetName(CFStringRef name);
    bool HasName() const { return mName != nullptr; }

private:
    AUBase& mAudioUnit;
    std::map<AudioUnitParameterID, AudioUnitParameterValue> mParameters;
    CFStringRef mName = nullptr;
};

/** A bus: an element with a stream format and a buffer list for rendering. */
class AUIOElement : public AUElement {
public:
    static constexpr UInt32 kMaxBuffers = 64;

    explicit AUIOElement(AUBase& audioUnit);
    ~AUIOElement() override;

    const AudioStreamBasicDescription& GetStreamFormat() const { return mStreamFormat; }
    /** Takes a new format (the buffers follow at the next allocation). [main] */
    virtual OSStatus SetStreamFormat(const AudioStreamBasicDescription& format);
    UInt32 NumberChannels() const { return mStreamFormat.mChannelsPerFrame; }

    /** Makes room for maxFrames frames of every channel when the bus allocates its own buffers. [main] */
    void AllocateBuffer(UInt32 maxFrames);
    void DeallocateBuffer();
    /** Points the buffer list at the bus's own memory for frames frames. [audio]
        Throws kAudioUnitErr_InvalidPropertyValue when the bus does not allocate its own buffers,
        kAudioUnitErr_TooManyFramesToProcess beyond the allocated frames. */
    AudioBufferList& PrepareBuffer(UInt32 frames);
    /** Uses someone else's buffers (pointers copied, at most kMaxBuffers). [audio] */
    void SetBufferList(const AudioBufferList& list);
    AudioBufferList& GetBufferList() { return *reinterpret_cast<AudioBufferList*>(mList.data()); }
    /** Copies the buffer pointers into list (at most as many as list has). [audio] */
    void CopyBufferListTo(AudioBufferList& list) const;
    /** Copies the samples into list's buffers where they are other memory. [audio] */
    void CopyBufferContentsTo(AudioBufferList& list) const;

    bool WillAllocateBuffer() const { return mWillAllocate; }
    void SetWillAllocateBuffer(bool allocate) { mWillAllocate = allocate; }

private:
    const AudioBufferList& list() const { return *reinterpret_cast<const AudioBufferList*>(mList.data()); }
    AudioStreamBasicDescription mStreamFormat;
    std::vector<float> mMemory;
    std::vector<unsigned char> mList; // an AudioBufferList of kMaxBuffers buffers
    UInt32 mAllocatedFrames = 0;
    bool mWillAllocate = true;
};

/** An input bus: connected to a host render callback or to another unit's output. */
class AUInputElement : public AUIOElement {
public:
    using AUIOElement::AUIOElement;

    void SetInputCallback(AURenderCallback proc, void* refCon);
    void SetConnection(const AudioUnitConnection& connection);
    /** True when a render callback or a source unit is attached. [any] */
    bool IsActive() const { return mCallback.inputProc != nullptr || mConnection.sourceAudioUnit != nullptr; }
    bool IsCallback() const { return mCallback.inputProc != nullptr; }
    /** Fetches this bus's input for the time stamp into its buffer list. [audio]
        kAudioUnitErr_NoConnection without a source; otherwise the source's status. */
    OSStatus PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, AudioUnitElement element,
                       UInt32 frames);

private:
    AURenderCallbackStruct mCallback { nullptr, nullptr };
    AudioUnitConnection mConnection { nullptr, 0, 0 };
};

class AUOutputElement : public AUIOElement {
public:
    using AUIOElement::AUIOElement;
};

/** The elements of one scope. */
class AUScope {
public:
    AUScope(AUBase& audioUnit, AudioUnitScope scope);
    AudioUnitScope GetScope() const { return mScope; }
    UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
    /** The element, or null beyond the count. [any] */
    AUElement* GetElement(UInt32 index) const;
    AUIOElement* GetIOElement(UInt32 index) const;
    /** Grows or shrinks the scope; new elements come from AUBase::CreateElement. [main] */
    void SetNumberOfElements(UInt32 count);
    /** Names elements from a dictionary of element number text → name; true when any was named. [main] */
    bool RestoreElementNames(CFDictionaryRef names);
    /** Adds the named elements to dict under their number text; false when none has a name. [main] */
    bool AddElementNamesToDict(CFMutableDictionaryRef dict) const;

private:
    AUBase& mAudioUnit;
    AudioUnitScope mScope;
    std::vector<std::unique_ptr<AUElement>> mElements;
};

class AUBase {
public:
    static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;
    static constexpr Float64 kDefaultSampleRate = 44100.0;

    /** A unit for a component instance with its initial bus counts; the elements are made by
        CreateElements (the constructor of the final class or the factory's post-construction). [main] */
    AUBase(AudioComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements,
           UInt32 numGroupElements = 0);
    virtual ~AUBase();
    AUBase(const AUBase&) = delete;
    AUBase& operator=(const AUBase&) = delete;

    /** Creates the scopes' elements once (later calls do nothing). [main] */
    void CreateElements();
    /** Called by the factory after construction. [main] */
    virtual void PostConstructor() { CreateElements(); }
    /** Called by the factory before destruction. [main] */
    virtual void PreDestructor() {}
    /** The element for a scope position: an input or output bus, or a plain element. [main] */
    virtual std::unique_ptr<AUElement> CreateElement(AudioUnitScope scope, AudioUnitElement element);

    AudioComponentInstance GetComponentInstance() const { return mComponentInstance; }
    const AudioComponentDescription& GetComponentDescription() const { return mDescription; }

    // Lifecycle -----------------------------------------------------------------------------------------
    /** Initialize once (nothing when already initialised), then allocates the buses' buffers. [main] */
    OSStatus DoInitialize();
    /** Cleanup when initialised. [main] */
    void DoCleanup();
    bool IsInitialized() const { return mInitialized; }
    virtual OSStatus Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope scope, AudioUnitElement element);

    // Properties ----------------------------------------------------------------------------------------
    /** The standard properties; kAudioUnitErr_InvalidProperty for others. [main] */
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& outDataSize, bool& outWritable);
    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void* outData);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* inData, UInt32 inDataSize);
    /** Tells the unit's property listeners and the event listeners of the property. [the caller's thread] */
    void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);
    OSStatus AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon);
    OSStatus RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon);

    // Parameters ----------------------------------------------------------------------------------------
    /** The stored value of the element. [any] kAudioUnitErr_InvalidElement for a missing element. */
    virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& outValue);
    /** Stores the value in the element. [any] kAudioUnitErr_InvalidElement for a missing element. */
    virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 bufferOffset);
    virtual bool CanScheduleParameters() const { return false; }
    /** The ids stored in element 0 of the scope (written to outList when given). [main] */
    virtual OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& outNumParameters);
    virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& outInfo);
    virtual OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* outStrings);

    // State and presets ---------------------------------------------------------------------------------
    /** The class-info dictionary: version, type, subtype, manufacturer, the global parameters ("data"),
        the preset name, render quality and element names. [main] */
    virtual OSStatus SaveState(CFPropertyListRef* outData);
    /** Restores such a dictionary; kAudioUnitErr_InvalidPropertyValue for another component's. [main] */
    virtual OSStatus RestoreState(CFPropertyListRef plist);
    virtual OSStatus GetPresets(CFArrayRef* outData) const;
    virtual OSStatus NewFactoryPresetSet(const AUPreset& preset);
    /** Makes a preset the present one (its name retained). [main] */
    OSStatus SetAFactoryPresetAsCurrent(const AUPreset& preset);
    /** The present preset; its name is not retained for the caller. [main] */
    const AUPreset& GetCurrentPreset() const { return mCurrentPreset; }

    // Formats and buses ---------------------------------------------------------------------------------
    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }
    virtual bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element);
    /** The supported channel pairs; 0 when any matching pair is fine. [main] */
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);
    /** Gives the element the new format and tells the listeners. [main] */
    virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        const AudioStreamBasicDescription& previous,
                                        const AudioStreamBasicDescription& format);
    /** The element's format. [any] Throws kAudioUnitErr_InvalidElement for a missing bus. */
    const AudioStreamBasicDescription& GetStreamFormat(AudioUnitScope scope, AudioUnitElement element);
    /** Sets the number of buses of the input or output scope. [main]
        kAudioUnitErr_InvalidScope for other scopes, kAudioUnitErr_Initialized while initialised. */
    OSStatus SetBusCount(AudioUnitScope scope, UInt32 count);
    AUScope& GetScope(AudioUnitScope scope);
    AUScope& Inputs() { return mInputs; }
    AUScope& Outputs() { return mOutputs; }
    AUElement* Globals() { return mGlobals.GetElement(0); }
    /** The bus, or null. [any] */
    AUInputElement* GetInput(UInt32 index);
    AUOutputElement* GetOutput(UInt32 index);
    bool HasInput(UInt32 index) { return GetInput(index) != nullptr; }
    UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }

    // Rendering -----------------------------------------------------------------------------------------
    /** The host's render call for one output bus. [audio] kAudioUnitErr_Uninitialized,
        kAudioUnitErr_TooManyFramesToProcess, kAudioUnitErr_InvalidElement, or the render's status. */
    OSStatus DoRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 bus, UInt32 frames,
                      AudioBufferList& ioData);
    /** Renders once per time stamp, whichever bus is pulled first. [audio] */
    virtual OSStatus RenderBus(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 bus,
                               UInt32 frames);
    virtual OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames);
    /** True for a time stamp other than the last rendered one. [audio] */
    bool NeedsToRender(const AudioTimeStamp& timeStamp);

    // MIDI and notes ------------------------------------------------------------------------------------
    virtual OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
    virtual OSStatus SysEx(const UInt8* data, UInt32 length);
    virtual OSStatus StartNote(MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                               NoteInstanceID* outNoteInstanceID, UInt32 offsetSampleFrame,
                               const MusicDeviceNoteParams& params);
    virtual OSStatus StopNote(MusicDeviceGroupID group, NoteInstanceID noteInstanceID, UInt32 offsetSampleFrame);

    // Host musical context; kAudioUnitErr_CannotDoInCurrentContext when the host gave no such callback.
    OSStatus CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo) const;
    OSStatus CallHostMusicalTimeLocation(UInt32* outDeltaSampleOffsetToNextBeat, Float32* outNumerator,
                                         UInt32* outDenominator, Float64* outCurrentMeasureDownBeat) const;
    OSStatus CallHostTransportState(Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                                    Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                    Float64* outCycleStartBeat, Float64* outCycleEndBeat) const;

protected:
    /** Allocates every bus's buffers for the maximum frames. [main] */
    void ReallocateBuffers();

private:
    struct PropertyListener {
        AudioUnitPropertyID id;
        AudioUnitPropertyListenerProc proc;
        void* refCon;
    };

    AudioComponentInstance mComponentInstance;
    AudioComponentDescription mDescription;
    UInt32 mInitialCounts[3];
    bool mElementsCreated = false;
    bool mInitialized = false;
    AUScope mGlobals;
    AUScope mInputs;
    AUScope mOutputs;
    AUScope mGroups;
    UInt32 mMaxFramesPerSlice = kDefaultMaxFramesPerSlice;
    HostCallbackInfo mHostCallbacks { nullptr, nullptr, nullptr, nullptr };
    AUPreset mCurrentPreset { -1, nullptr };
    UInt32 mRenderQuality = 127;
    Float32 mCPULoad = 0.0f;
    UInt32 mOfflineRender = 0;
    Float64 mLastRenderTime = -1.0;
    bool mRenderedOnce = false;
    std::vector<PropertyListener> mPropertyListeners;
};

} // namespace ausdk
