/*
 * Implements the common base of an audio unit: elements grouped in scopes, with their properties,
 * parameters, saved state and rendering. CreateElements builds the elements from the counts given
 * to the constructor, DoInitialize sizes the sample memory of inputs and outputs, and DoRender is
 * refused until that has succeeded and again after DoCleanup. For a render the output element is
 * pointed at the host's memory or its own, and input elements fetch samples through PullInput from
 * a callback or a connected unit. Most errors return as status codes, but scope lookup and buffer
 * preparation throw them, so they can leave these methods as exceptions.
 */
#include "AUBase.h"

#include "AUListener.h"
#include "AudioComponent.h"
#include "CFData.h"
#include "CFNumber.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// 32-bit float samples with one buffer per channel. Because the format is non-interleaved, the
// byte counts describe a single channel: 4 bytes per frame, whether channels is 1 or 8.
AudioStreamBasicDescription makeCanonicalFormat(Float64 sampleRate, UInt32 channels)
{
    AudioStreamBasicDescription f;
    f.mSampleRate = sampleRate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    f.mBytesPerPacket = sizeof(float);
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = sizeof(float);
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 32;
    return f;
}

namespace ausdk {

namespace {

// The caller owns the number and releases it.
CFNumberRef newInt32(SInt32 value)
{
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

// False when the key is missing, the value is not a number, or it cannot be read as 32 bits;
// callers use the result to tell an absent entry from a stored 0.
bool readInt32(CFDictionaryRef dict, const char* key, SInt32& out)
{
    CFTypeRef value = CFDictionaryGetValue(dict, platform::constantString(key));
    return value && CFGetTypeID(value) == CFNumberGetTypeID()
        && CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &out);
}

// Shifting makes the stored order independent of the machine: 0x01020304 is appended as 01 02 03
// 04. getBigEndian is the inverse.
void putBigEndian(std::vector<UInt8>& out, UInt32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<UInt8>(v >> shift));
}

UInt32 getBigEndian(const UInt8* p)
{
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}

// Copies the value out of a host's untyped pointer, so the pointer need not be aligned for T. The
// caller checks the size first.
template <typename T>
T readData(const void* data)
{
    T out;
    std::memcpy(&out, data, sizeof(T));
    return out;
}

} // namespace

// AUElement -----------------------------------------------------------------------------------------------

AUElement::AUElement(AUBase& audioUnit)
    : mAudioUnit(audioUnit)
{
}

AUElement::~AUElement()
{
    CFRelease(mName);
}

// A parameter that was not set reads as 0 and is not created by the reading, so it stays out of
// GetParameterIDs and of the saved state.
AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID id) const
{
    auto found = mParameters.find(id);
    return found == mParameters.end() ? 0.0f : found->second;
}

void AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value)
{
    mParameters[id] = value;
}

std::vector<AudioUnitParameterID> AUElement::GetParameterIDs() const
{
    std::vector<AudioUnitParameterID> ids;
    for (auto& [id, value] : mParameters)
        ids.push_back(id);
    return ids;
}

void AUElement::SetName(CFStringRef name)
{
    // Retained before the old name is released, so setting the name the element already has cannot
    // destroy it in between.
    CFRetain(name);
    CFRelease(mName);
    mName = name;
}

// AUIOElement ---------------------------------------------------------------------------------------------

AUIOElement::AUIOElement(AUBase& audioUnit)
    : AUElement(audioUnit)
    , mStreamFormat(makeCanonicalFormat(AUBase::kDefaultSampleRate, 2))
    , mList(audioBufferListSize(kMaxBuffers), 0)
{
}

AUIOElement::~AUIOElement() = default;

OSStatus AUIOElement::SetStreamFormat(const AudioStreamBasicDescription& format)
{
    mStreamFormat = format;
    return noErr;
}

void AUIOElement::AllocateBuffer(UInt32 maxFrames)
{
    // An element told not to allocate gives up memory it got under an earlier setting;
    // PrepareBuffer then refuses to work for it.
    if (!mWillAllocate) {
        DeallocateBuffer();
        return;
    }
    const UInt32 channels = std::min(NumberChannels(), kMaxBuffers);
    // One block holds every channel in turn: 2 channels of 512 frames make 1024 floats, all
    // zeroed. Channels beyond kMaxBuffers get no memory.
    mMemory.assign(static_cast<size_t>(channels) * maxFrames, 0.0f);
    mAllocatedFrames = maxFrames;
}

void AUIOElement::DeallocateBuffer()
{
    mMemory.clear();
    mMemory.shrink_to_fit();
    mAllocatedFrames = 0;
}

AudioBufferList& AUIOElement::PrepareBuffer(UInt32 frames)
{
    // Both failures are thrown, not returned: the first when the element has no memory by choice,
    // the second when the slice is longer than what AllocateBuffer provided.
    if (!mWillAllocate)
        throw kAudioUnitErr_InvalidPropertyValue;
    if (frames > mAllocatedFrames)
        throw kAudioUnitErr_TooManyFramesToProcess;
    AudioBufferList& abl = GetBufferList();
    const UInt32 channels = std::min(NumberChannels(), kMaxBuffers);
    abl.mNumberBuffers = channels;
    for (UInt32 c = 0; c < channels; ++c) {
        abl.mBuffers[c].mNumberChannels = 1;
        abl.mBuffers[c].mDataByteSize = frames * sizeof(float);
        // The step between channels is the allocated length, not the requested one. With 512
        // frames allocated and 64 requested, channel 1 starts at float 512 and each buffer reports
        // 256 bytes.
        abl.mBuffers[c].mData = mMemory.data() + static_cast<size_t>(c) * mAllocatedFrames;
    }
    return abl;
}

void AUIOElement::SetBufferList(const AudioBufferList& source)
{
    // Takes over the pointers without copying samples, so the source's memory has to stay valid
    // for as long as this list is used. Buffers past kMaxBuffers are dropped.
    AudioBufferList& abl = GetBufferList();
    abl.mNumberBuffers = std::min(source.mNumberBuffers, kMaxBuffers);
    for (UInt32 i = 0; i < abl.mNumberBuffers; ++i)
        abl.mBuffers[i] = source.mBuffers[i];
}

void AUIOElement::CopyBufferListTo(AudioBufferList& target) const
{
    // Hands out pointers into this element's list, not samples. The target's buffer count is an
    // upper bound on entry and is lowered to what was filled in.
    const UInt32 n = std::min(target.mNumberBuffers, list().mNumberBuffers);
    for (UInt32 i = 0; i < n; ++i)
        target.mBuffers[i] = list().mBuffers[i];
    target.mNumberBuffers = n;
}

void AUIOElement::CopyBufferContentsTo(AudioBufferList& target) const
{
    const UInt32 n = std::min(target.mNumberBuffers, list().mNumberBuffers);
    for (UInt32 i = 0; i < n; ++i) {
        const AudioBuffer& from = list().mBuffers[i];
        AudioBuffer& to = target.mBuffers[i];
        // Equal pointers mean that the samples were rendered straight into the target, so there is
        // nothing to copy. Otherwise the smaller of the two sizes limits the copy; null buffers
        // are passed over.
        if (from.mData && to.mData && from.mData != to.mData)
            std::memcpy(to.mData, from.mData, std::min(from.mDataByteSize, to.mDataByteSize));
    }
}

// AUInputElement -------------------------------------------------------------------------------------------

void AUInputElement::SetInputCallback(AURenderCallback proc, void* refCon)
{
    // An input has one source at a time. A real callback therefore clears the connection, while a
    // null one removes just the callback and leaves a connection in place.
    mCallback = { proc, refCon };
    if (proc)
        mConnection = { nullptr, 0, 0 };
}

void AUInputElement::SetConnection(const AudioUnitConnection& connection)
{
    mConnection = connection;
    // The mirror of SetInputCallback: a real source unit displaces the callback, and a null one
    // merely disconnects.
    if (connection.sourceAudioUnit)
        mCallback = { nullptr, nullptr };
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp,
                                   AudioUnitElement element, UInt32 frames)
{
    // An input with neither source reports this error and leaves its buffers as they were.
    if (!IsActive())
        return kAudioUnitErr_NoConnection;
    AudioBufferList* abl = &GetBufferList();
    // With memory of its own the element offers buffers to fill, and PrepareBuffer may throw for a
    // slice that is too long. Without it the buffers carry sizes but null data pointers, which
    // asks the source to supply its own memory.
    if (WillAllocateBuffer()) {
        abl = &PrepareBuffer(frames);
    } else {
        abl->mNumberBuffers = std::min(NumberChannels(), kMaxBuffers);
        for (UInt32 c = 0; c < abl->mNumberBuffers; ++c)
            abl->mBuffers[c] = { 1, frames * static_cast<UInt32>(sizeof(float)), nullptr };
    }
    // The callback is told the number of our input bus, whereas a connected unit is asked for the
    // output bus recorded in the connection.
    if (IsCallback())
        return mCallback.inputProc(mCallback.inputProcRefCon, &flags, &timeStamp, element, frames, abl);
    return AudioUnitRender(mConnection.sourceAudioUnit, &flags, &timeStamp, mConnection.sourceOutputNumber, frames,
                           abl);
}

// AUScope --------------------------------------------------------------------------------------------------

AUScope::AUScope(AUBase& audioUnit, AudioUnitScope scope)
    : mAudioUnit(audioUnit)
    , mScope(scope)
{
}

AUElement* AUScope::GetElement(UInt32 index) const
{
    // An index past the end gives null, which callers turn into an invalid-element error.
    return index < mElements.size() ? mElements[index].get() : nullptr;
}

AUIOElement* AUScope::GetIOElement(UInt32 index) const
{
    // Null as well for an element that exists but carries no stream, such as the plain elements
    // CreateElement makes for the global and group scopes.
    return dynamic_cast<AUIOElement*>(GetElement(index));
}

void AUScope::SetNumberOfElements(UInt32 count)
{
    // Shrinking drops elements from the end, with their names, formats and parameters; growing
    // keeps the existing ones and asks the unit for each new one. From 2 to 4, elements 0 and 1
    // stay and CreateElement is called for 2 and 3.
    if (count < mElements.size()) {
        mElements.resize(count);
        return;
    }
    for (UInt32 i = static_cast<UInt32>(mElements.size()); i < count; ++i)
        mElements.push_back(mAudioUnit.CreateElement(mScope, i));
}

bool AUScope::RestoreElementNames(CFDictionaryRef names)
{
    // A null dictionary is a normal case: RestoreState passes one when a scope has no entry.
    if (!names || CFGetTypeID(names) != CFDictionaryGetTypeID())
        return false;
    bool restored = false;
    const CFIndex count = CFDictionaryGetCount(names);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(names, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        if (CFGetTypeID(keys[i]) != CFStringGetTypeID() || CFGetTypeID(values[i]) != CFStringGetTypeID())
            continue;
        const std::string key = platform::toUTF8(static_cast<CFStringRef>(keys[i]));
        char* end = nullptr;
        // The whole key has to be a decimal number: "3" names element 3, while "3a" stops at the
        // letter and is skipped, as is an empty key.
        const unsigned long index = std::strtoul(key.c_str(), &end, 10);
        if (key.empty() || *end != 0)
            continue;
        // A name for an element that does not exist now is ignored, so a state saved with more
        // buses still restores the rest.
        if (AUElement* element = GetElement(static_cast<UInt32>(index))) {
            element->SetName(static_cast<CFStringRef>(values[i]));
            restored = true;
        }
    }
    return restored;
}

bool AUScope::AddElementNamesToDict(CFMutableDictionaryRef dict) const
{
    // Keys are the element indexes as decimal text, the form RestoreElementNames parses. The
    // result tells SaveState whether the scope has a name worth storing.
    bool any = false;
    for (size_t i = 0; i < mElements.size(); ++i) {
        if (!mElements[i]->HasName())
            continue;
        CFStringRef key = CFStringCreateWithCString(nullptr, std::to_string(i).c_str(), kCFStringEncodingUTF8);
        CFDictionarySetValue(dict, key, mElements[i]->GetName());
        CFRelease(key);
        any = true;
    }
    return any;
}

// AUBase ---------------------------------------------------------------------------------------------------

AUBase::AUBase(AudioComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements,
               UInt32 numGroupElements)
    : mComponentInstance(instance)
    , mInitialCounts { numInputElements, numOutputElements, numGroupElements }
    , mGlobals(*this, kAudioUnitScope_Global)
    , mInputs(*this, kAudioUnitScope_Input)
    , mOutputs(*this, kAudioUnitScope_Output)
    , mGroups(*this, kAudioUnitScope_Group)
{
    // Without an instance the description keeps its initial value; RestoreState compares saved
    // states with it.
    if (instance)
        mDescription = instance->mDescription;
}

AUBase::~AUBase()
{
    CFRelease(mCurrentPreset.presetName);
}

void AUBase::CreateElements()
{
    // The constructor merely records the counts, so the scopes are empty until this has run. A
    // second call does nothing and keeps counts changed since then through SetBusCount.
    if (mElementsCreated)
        return;
    mElementsCreated = true;
    mGlobals.SetNumberOfElements(1);
    mInputs.SetNumberOfElements(mInitialCounts[0]);
    mOutputs.SetNumberOfElements(mInitialCounts[1]);
    mGroups.SetNumberOfElements(mInitialCounts[2]);
}

std::unique_ptr<AUElement> AUBase::CreateElement(AudioUnitScope scope, AudioUnitElement)
{
    // GetInput and GetOutput cast to these types without a check, and ReallocateBuffers uses each
    // input and output as an AUIOElement. Whatever is made for those two scopes has to derive from
    // the matching class.
    if (scope == kAudioUnitScope_Input)
        return std::make_unique<AUInputElement>(*this);
    if (scope == kAudioUnitScope_Output)
        return std::make_unique<AUOutputElement>(*this);
    return std::make_unique<AUElement>(*this);
}

OSStatus AUBase::DoInitialize()
{
    // Initializing twice succeeds without calling Initialize again.
    if (mInitialized)
        return noErr;
    const OSStatus result = Initialize();
    if (result != noErr)
        return result;
    // Memory is allocated after Initialize has succeeded, so a unit that refuses gets none and
    // stays uninitialized, and the call can be repeated.
    ReallocateBuffers();
    mInitialized = true;
    // Forgets the last render time, so the first slice is rendered even if it carries the same
    // sample time as the last one before.
    mRenderedOnce = false;
    return noErr;
}

void AUBase::DoCleanup()
{
    if (!mInitialized)
        return;
    // Cleanup still sees the unit as initialized. The sample buffers are not freed here; the next
    // DoInitialize allocates them anew.
    Cleanup();
    mInitialized = false;
}

OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement)
{
    // Makes NeedsToRender accept the next time stamp even if it repeats the last one. Scope and
    // element are ignored: the render time belongs to the unit as a whole.
    mRenderedOnce = false;
    return noErr;
}

void AUBase::ReallocateBuffers()
{
    // Sizes each bus for the largest slice, so that rendering itself has no need to allocate here.
    for (AUScope* scope : { &mInputs, &mOutputs })
        for (UInt32 i = 0; i < scope->GetNumberOfElements(); ++i)
            scope->GetIOElement(i)->AllocateBuffer(mMaxFramesPerSlice);
}

AUScope& AUBase::GetScope(AudioUnitScope scope)
{
    // Throws for any other scope instead of returning null, so the callers below use the result
    // unchecked and leave the error to whoever called them.
    switch (scope) {
    case kAudioUnitScope_Global: return mGlobals;
    case kAudioUnitScope_Input: return mInputs;
    case kAudioUnitScope_Output: return mOutputs;
    case kAudioUnitScope_Group: return mGroups;
    default: throw kAudioUnitErr_InvalidScope;
    }
}

AUInputElement* AUBase::GetInput(UInt32 index)
{
    // The cast relies on the input scope holding AUInputElement objects; null for an index out of
    // range stays null.
    return static_cast<AUInputElement*>(mInputs.GetIOElement(index));
}

AUOutputElement* AUBase::GetOutput(UInt32 index)
{
    return static_cast<AUOutputElement*>(mOutputs.GetIOElement(index));
}

const AudioStreamBasicDescription& AUBase::GetStreamFormat(AudioUnitScope scope, AudioUnitElement element)
{
    // Reports a missing element by throwing, because the return value has no room for a status.
    AUIOElement* io = GetScope(scope).GetIOElement(element);
    if (!io)
        throw kAudioUnitErr_InvalidElement;
    return io->GetStreamFormat();
}

OSStatus AUBase::SetBusCount(AudioUnitScope scope, UInt32 count)
{
    // Only inputs and outputs can change in number, and only before initialization, since elements
    // added later would have missed the buffer allocation in DoInitialize.
    if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
        return kAudioUnitErr_InvalidScope;
    if (mInitialized)
        return kAudioUnitErr_Initialized;
    GetScope(scope).SetNumberOfElements(count);
    return noErr;
}

bool AUBase::StreamFormatWritable(AudioUnitScope, AudioUnitElement)
{
    // By default SetProperty refuses a new stream format with kAudioUnitErr_PropertyNotWritable; a
    // unit that lets the host choose formats answers true.
    return false;
}

UInt32 AUBase::SupportedNumChannels(const AUChannelInfo** outInfo)
{
    // A count of 0 means that the unit states no channel configurations, and GetPropertyInfo then
    // reports the property as invalid.
    if (outInfo)
        *outInfo = nullptr;
    return 0;
}

OSStatus AUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription&, const AudioStreamBasicDescription& format)
{
    AUIOElement* io = GetScope(scope).GetIOElement(element);
    if (!io)
        return kAudioUnitErr_InvalidElement;
    // Listeners hear of the change after the element has taken the format, so one that reads the
    // property sees the new value; a refused format notifies no one.
    const OSStatus result = io->SetStreamFormat(format);
    if (result == noErr)
        PropertyChanged(kAudioUnitProperty_StreamFormat, scope, element);
    return result;
}

// Properties ------------------------------------------------------------------------------------------------

OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 UInt32& size, bool& writable)
{
    // The caller gets false unless a case below says otherwise. On an error the size may be left
    // untouched, so it counts only together with noErr.
    writable = false;
    switch (id) {
    case kAudioUnitProperty_ClassInfo:
        size = sizeof(CFPropertyListRef);
        writable = true;
        return scope == kAudioUnitScope_Global ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_StreamFormat:
        if (!GetScope(scope).GetIOElement(element))
            return kAudioUnitErr_InvalidElement;
        size = sizeof(AudioStreamBasicDescription);
        writable = true;
        return noErr;
    case kAudioUnitProperty_SampleRate:
        size = sizeof(Float64);
        writable = true;
        return noErr;
    case kAudioUnitProperty_ElementCount:
        size = sizeof(UInt32);
        writable = scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output;
        // Called just for its check: an unknown scope throws here.
        GetScope(scope);
        return noErr;
    case kAudioUnitProperty_ParameterList: {
        UInt32 count = 0;
        // With a null list GetParameterList only counts: 3 parameters give a size of 12 bytes.
        const OSStatus r = GetParameterList(scope, nullptr, count);
        size = count * sizeof(AudioUnitParameterID);
        return r;
    }
    case kAudioUnitProperty_ParameterInfo:
        size = sizeof(AudioUnitParameterInfo);
        return noErr;
    case kAudioUnitProperty_ParameterValueStrings: {
        // The element argument carries the parameter's ID for this property. The null output asks
        // whether there are strings at all, so an override has to accept null.
        const OSStatus r = GetParameterValueStrings(scope, element, nullptr);
        size = sizeof(CFArrayRef);
        return r;
    }
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
        // A unit without a tail does not have the property at all, which is different from a tail
        // time of 0.
        if (id == kAudioUnitProperty_TailTime && !SupportsTail())
            return kAudioUnitErr_InvalidProperty;
        size = sizeof(Float64);
        return scope == kAudioUnitScope_Global ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_SupportedNumChannels: {
        // The list's length is the return value, so the size follows from the count without
        // fetching the list.
        const UInt32 n = SupportedNumChannels(nullptr);
        if (n == 0)
            return kAudioUnitErr_InvalidProperty;
        size = n * sizeof(AUChannelInfo);
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
    case kAudioUnitProperty_RenderQuality:
    case kAudioUnitProperty_OfflineRender:
        size = sizeof(UInt32);
        writable = true;
        return noErr;
    case kAudioUnitProperty_CPULoad:
        size = sizeof(Float32);
        writable = true;
        return noErr;
    case kAudioUnitProperty_SetRenderCallback:
        if (scope != kAudioUnitScope_Input)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(AURenderCallbackStruct);
        writable = true;
        return noErr;
    case kAudioUnitProperty_MakeConnection:
        if (scope != kAudioUnitScope_Input)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(AudioUnitConnection);
        writable = true;
        return noErr;
    case kAudioUnitProperty_HostCallbacks:
        size = sizeof(HostCallbackInfo);
        writable = true;
        return noErr;
    case kAudioUnitProperty_PresentPreset:
    case kAudioUnitProperty_CurrentPreset:
        size = sizeof(AUPreset);
        writable = true;
        return noErr;
    case kAudioUnitProperty_FactoryPresets: {
        // As with the value strings, null asks only whether the unit has factory presets.
        const OSStatus r = GetPresets(nullptr);
        size = sizeof(CFArrayRef);
        return r;
    }
    case kAudioUnitProperty_ElementName:
        if (!GetScope(scope).GetElement(element))
            return kAudioUnitErr_InvalidElement;
        size = sizeof(CFStringRef);
        writable = true;
        return noErr;
    case kAudioUnitProperty_ShouldAllocateBuffer:
        if (!GetScope(scope).GetIOElement(element))
            return kAudioUnitErr_InvalidElement;
        size = sizeof(UInt32);
        writable = true;
        return noErr;
    default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData)
{
    // No buffer size is passed in: outData needs room for what GetPropertyInfo reports, which the
    // caller has to check beforehand. Values are written with memcpy, so the buffer need not be
    // aligned.
    switch (id) {
    case kAudioUnitProperty_ClassInfo:
        // The dictionary comes newly created, and the caller releases it.
        return SaveState(static_cast<CFPropertyListRef*>(outData));
    case kAudioUnitProperty_StreamFormat: {
        const AudioStreamBasicDescription f = GetStreamFormat(scope, element);
        std::memcpy(outData, &f, sizeof f);
        return noErr;
    }
    case kAudioUnitProperty_SampleRate: {
        // In the global scope the unit's rate is that of output 0; in other scopes it is that of
        // the given element. A missing element makes GetStreamFormat throw.
        const Float64 rate = GetStreamFormat(scope == kAudioUnitScope_Global ? kAudioUnitScope_Output : scope,
                                             scope == kAudioUnitScope_Global ? 0 : element)
                                 .mSampleRate;
        std::memcpy(outData, &rate, sizeof rate);
        return noErr;
    }
    case kAudioUnitProperty_ElementCount: {
        const UInt32 n = GetScope(scope).GetNumberOfElements();
        std::memcpy(outData, &n, sizeof n);
        return noErr;
    }
    case kAudioUnitProperty_ParameterList: {
        UInt32 count = 0;
        // The count stays local: the host learns the number of IDs from the size in
        // GetPropertyInfo.
        return GetParameterList(scope, static_cast<AudioUnitParameterID*>(outData), count);
    }
    case kAudioUnitProperty_ParameterInfo:
        return GetParameterInfo(scope, element, *static_cast<AudioUnitParameterInfo*>(outData));
    case kAudioUnitProperty_ParameterValueStrings:
        return GetParameterValueStrings(scope, element, static_cast<CFArrayRef*>(outData));
    case kAudioUnitProperty_Latency: {
        const Float64 v = GetLatency();
        std::memcpy(outData, &v, sizeof v);
        return noErr;
    }
    case kAudioUnitProperty_TailTime: {
        const Float64 v = GetTailTime();
        std::memcpy(outData, &v, sizeof v);
        return noErr;
    }
    case kAudioUnitProperty_SupportedNumChannels: {
        const AUChannelInfo* info = nullptr;
        const UInt32 n = SupportedNumChannels(&info);
        // Without a list the buffer is left as it was, though the status is still noErr.
        if (n && info)
            std::memcpy(outData, info, n * sizeof(AUChannelInfo));
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice: std::memcpy(outData, &mMaxFramesPerSlice, sizeof(UInt32)); return noErr;
    case kAudioUnitProperty_RenderQuality: std::memcpy(outData, &mRenderQuality, sizeof(UInt32)); return noErr;
    case kAudioUnitProperty_OfflineRender: std::memcpy(outData, &mOfflineRender, sizeof(UInt32)); return noErr;
    case kAudioUnitProperty_CPULoad: std::memcpy(outData, &mCPULoad, sizeof(Float32)); return noErr;
    case kAudioUnitProperty_HostCallbacks: std::memcpy(outData, &mHostCallbacks, sizeof mHostCallbacks); return noErr;
    case kAudioUnitProperty_PresentPreset:
    case kAudioUnitProperty_CurrentPreset: {
        AUPreset p = mCurrentPreset;
        // The host receives its own reference to the name and releases it, so a later preset
        // change here does not take the name away from it.
        CFRetain(p.presetName);
        std::memcpy(outData, &p, sizeof p);
        return noErr;
    }
    case kAudioUnitProperty_FactoryPresets: return GetPresets(static_cast<CFArrayRef*>(outData));
    case kAudioUnitProperty_ElementName: {
        AUElement* e = GetScope(scope).GetElement(element);
        if (!e)
            return kAudioUnitErr_InvalidElement;
        // An element without a name is a separate answer from a missing element.
        if (!e->HasName())
            return kAudioUnitErr_PropertyNotInUse;
        // Retained for the host, which releases it.
        CFStringRef name = static_cast<CFStringRef>(CFRetain(e->GetName()));
        std::memcpy(outData, &name, sizeof name);
        return noErr;
    }
    case kAudioUnitProperty_ShouldAllocateBuffer: {
        const UInt32 v = GetScope(scope).GetIOElement(element)->WillAllocateBuffer() ? 1 : 0;
        std::memcpy(outData, &v, sizeof v);
        return noErr;
    }
    default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* data, UInt32 size)
{
    // Null data fails for every size. Data longer than needed is accepted and its tail ignored.
    auto needs = [&](size_t bytes) { return data && size >= bytes; };
    switch (id) {
    case kAudioUnitProperty_ClassInfo:
        if (!needs(sizeof(CFPropertyListRef)))
            return kAudio_ParamError;
        return RestoreState(readData<CFPropertyListRef>(data));
    case kAudioUnitProperty_StreamFormat: {
        if (!needs(sizeof(AudioStreamBasicDescription)))
            return kAudio_ParamError;
        AUIOElement* io = GetScope(scope).GetIOElement(element);
        if (!io)
            return kAudioUnitErr_InvalidElement;
        // Asked before the data is examined, so a fixed bus reports that it cannot be written
        // whatever the format is.
        if (!StreamFormatWritable(scope, element))
            return kAudioUnitErr_PropertyNotWritable;
        const auto format = readData<AudioStreamBasicDescription>(data);
        // Rendering works on float buffers, so 16-bit integer PCM, for instance, is turned down
        // here whatever its rate or channel count.
        if (format.mFormatID != kAudioFormatLinearPCM || !(format.mFormatFlags & kAudioFormatFlagIsFloat)
            || format.mBitsPerChannel != 32 || format.mSampleRate <= 0)
            return kAudioUnitErr_FormatNotSupported;
        // A copy, since SetStreamFormat overwrites the element's format while ChangeStreamFormat
        // may still need the old one.
        const AudioStreamBasicDescription previous = io->GetStreamFormat();
        return ChangeStreamFormat(scope, element, previous, format);
    }
    case kAudioUnitProperty_SampleRate: {
        if (!needs(sizeof(Float64)))
            return kAudio_ParamError;
        const auto rate = readData<Float64>(data);
        // Written as a negation so that NaN, for which every comparison is false, is refused along
        // with zero and negative rates.
        if (!(rate > 0))
            return kAudio_ParamError;
        // A global rate goes to all outputs and leaves the inputs alone; in another scope the loop
        // changes just the given element.
        AUScope& s = GetScope(scope == kAudioUnitScope_Global ? kAudioUnitScope_Output : scope);
        for (UInt32 i = 0; i < s.GetNumberOfElements(); ++i) {
            AUIOElement* io = s.GetIOElement(i);
            if (scope != kAudioUnitScope_Global && i != element)
                continue;
            AudioStreamBasicDescription f = io->GetStreamFormat();
            const AudioStreamBasicDescription previous = f;
            f.mSampleRate = rate;
            // Uses the same path as a format change, so a unit can refuse the rate and listeners
            // hear of it. The first refusal ends the loop, and outputs handled before it keep the
            // new rate.
            const OSStatus r = ChangeStreamFormat(s.GetScope(), i, previous, f);
            if (r != noErr)
                return r;
        }
        return noErr;
    }
    case kAudioUnitProperty_ElementCount:
        if (!needs(sizeof(UInt32)))
            return kAudio_ParamError;
        return SetBusCount(scope, readData<UInt32>(data));
    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (!needs(sizeof(UInt32)))
            return kAudio_ParamError;
        // The slice size decides how much memory DoInitialize allocates, so it is fixed while the
        // unit is initialized.
        if (mInitialized)
            return kAudioUnitErr_Initialized;
        mMaxFramesPerSlice = readData<UInt32>(data);
        return noErr;
    case kAudioUnitProperty_RenderQuality:
        if (!needs(sizeof(UInt32)))
            return kAudio_ParamError;
        mRenderQuality = readData<UInt32>(data);
        return noErr;
    case kAudioUnitProperty_OfflineRender:
        if (!needs(sizeof(UInt32)))
            return kAudio_ParamError;
        mOfflineRender = readData<UInt32>(data);
        return noErr;
    case kAudioUnitProperty_CPULoad:
        if (!needs(sizeof(Float32)))
            return kAudio_ParamError;
        mCPULoad = readData<Float32>(data);
        return noErr;
    case kAudioUnitProperty_SetRenderCallback: {
        if (!needs(sizeof(AURenderCallbackStruct)))
            return kAudio_ParamError;
        // A scope other than input and an index out of range both end as an invalid element.
        AUInputElement* in = scope == kAudioUnitScope_Input ? GetInput(element) : nullptr;
        if (!in)
            return kAudioUnitErr_InvalidElement;
        const auto cb = readData<AURenderCallbackStruct>(data);
        in->SetInputCallback(cb.inputProc, cb.inputProcRefCon);
        return noErr;
    }
    case kAudioUnitProperty_MakeConnection: {
        if (!needs(sizeof(AudioUnitConnection)))
            return kAudio_ParamError;
        AUInputElement* in = scope == kAudioUnitScope_Input ? GetInput(element) : nullptr;
        if (!in)
            return kAudioUnitErr_InvalidElement;
        in->SetConnection(readData<AudioUnitConnection>(data));
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
        if (!data)
            return kAudio_ParamError;
        // Cleared first, because the host may pass a shorter structure. With 8-byte pointers, a
        // size of 16 sets the user data and the beat callback and leaves the other two null, which
        // the CallHost methods below check for.
        mHostCallbacks = { nullptr, nullptr, nullptr, nullptr };
        std::memcpy(&mHostCallbacks, data, std::min<size_t>(size, sizeof mHostCallbacks));
        return noErr;
    case kAudioUnitProperty_PresentPreset:
    case kAudioUnitProperty_CurrentPreset: {
        if (!needs(sizeof(AUPreset)))
            return kAudio_ParamError;
        const auto preset = readData<AUPreset>(data);
        // Numbers from 0 up are factory presets, which the unit itself has to load. A negative
        // number is a user preset: the host has set the values already, so just its number and
        // name are recorded.
        if (preset.presetNumber >= 0)
            return NewFactoryPresetSet(preset);
        return SetAFactoryPresetAsCurrent(preset);
    }
    case kAudioUnitProperty_ElementName: {
        if (!needs(sizeof(CFStringRef)))
            return kAudio_ParamError;
        AUElement* e = GetScope(scope).GetElement(element);
        if (!e)
            return kAudioUnitErr_InvalidElement;
        e->SetName(readData<CFStringRef>(data));
        return noErr;
    }
    case kAudioUnitProperty_ShouldAllocateBuffer: {
        if (!needs(sizeof(UInt32)))
            return kAudio_ParamError;
        // The choice takes effect when buffers are allocated, so it has to be made before
        // DoInitialize.
        if (mInitialized)
            return kAudioUnitErr_Initialized;
        AUIOElement* io = GetScope(scope).GetIOElement(element);
        if (!io)
            return kAudioUnitErr_InvalidElement;
        io->SetWillAllocateBuffer(readData<UInt32>(data) != 0);
        return noErr;
    }
    default: return kAudioUnitErr_InvalidProperty;
    }
}

void AUBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
    const auto listeners = mPropertyListeners; // a listener may add or remove listeners
    // The loop runs over the copy, so a listener removed by another one during this round is still
    // called in it, and one added now is first called for the next change.
    for (const PropertyListener& l : listeners)
        if (l.id == id)
            l.proc(l.refCon, mComponentInstance, id, scope, element);
    // The same change also goes to listeners registered through the event API, which are not in
    // mPropertyListeners.
    AudioUnitEvent event {};
    event.mEventType = kAudioUnitEvent_PropertyChange;
    event.mArgument.mProperty = { mComponentInstance, id, scope, element };
    AUEventListenerNotify(nullptr, nullptr, &event);
}

OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon)
{
    if (!proc)
        return kAudio_ParamError;
    // Duplicates are kept: the same function added twice is called twice per change.
    mPropertyListeners.push_back({ id, proc, refCon });
    return noErr;
}

OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon)
{
    // Removes every entry in which property, function and refCon all match, duplicates included.
    // Finding none is no error.
    std::erase_if(mPropertyListeners, [&](const PropertyListener& l) {
        return l.id == id && l.proc == proc && l.refCon == refCon;
    });
    return noErr;
}

// Parameters -------------------------------------------------------------------------------------------------

OSStatus AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& outValue)
{
    AUElement* e = GetScope(scope).GetElement(element);
    if (!e)
        return kAudioUnitErr_InvalidElement;
    // An ID that was not set in this element gives 0 and noErr, not an error.
    outValue = e->GetParameter(id);
    return noErr;
}

OSStatus AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, UInt32)
{
    // The last argument, the offset within the slice, is not used: the value holds from now on. No
    // range is applied, and an unknown ID is created with this value.
    AUElement* e = GetScope(scope).GetElement(element);
    if (!e)
        return kAudioUnitErr_InvalidElement;
    e->SetParameter(id, value);
    return noErr;
}

OSStatus AUBase::GetParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& outNumParameters)
{
    // Element 0 stands for its whole scope. The count is given with or without a list, so a caller
    // can ask with null first and then pass room for that many IDs; an empty scope has 0
    // parameters.
    AUElement* e = GetScope(scope).GetElement(0);
    const auto ids = e ? e->GetParameterIDs() : std::vector<AudioUnitParameterID>();
    outNumParameters = static_cast<UInt32>(ids.size());
    if (outList && !ids.empty())
        std::memcpy(outList, ids.data(), ids.size() * sizeof(AudioUnitParameterID));
    return noErr;
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
{
    // The base stores values without knowing what they mean, so a unit with parameters has to
    // describe them itself.
    return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*)
{
    return kAudioUnitErr_InvalidProperty;
}

// State and presets -------------------------------------------------------------------------------------------

OSStatus AUBase::SaveState(CFPropertyListRef* outData)
{
    if (!outData)
        return kAudio_ParamError;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // Releases its own reference at once, since the dictionary's value callbacks retain the
    // number.
    auto putInt = [&](const char* key, SInt32 value) {
        CFNumberRef n = newInt32(value);
        CFDictionarySetValue(dict, platform::constantString(key), n);
        CFRelease(n);
    };
    putInt("version", 0);
    // The codes are unsigned but stored as signed numbers, so one from 0x80000000 up is saved as
    // negative; the casts in RestoreState bring back the same bits.
    putInt("type", static_cast<SInt32>(mDescription.componentType));
    putInt("subtype", static_cast<SInt32>(mDescription.componentSubType));
    putInt("manufacturer", static_cast<SInt32>(mDescription.componentManufacturer));

    // Global parameters: scope, count, then (id, value bits) pairs, all big-endian.
    std::vector<UInt8> bytes;
    const auto ids = Globals()->GetParameterIDs();
    putBigEndian(bytes, kAudioUnitScope_Global);
    putBigEndian(bytes, static_cast<UInt32>(ids.size()));
    // A single parameter with ID 0 and value 0.5 gives 16 bytes: 00000000 00000001 00000000
    // 3F000000. Each further one adds 8. The float is copied bit by bit, so it returns exactly as
    // it was.
    for (AudioUnitParameterID id : ids) {
        const float v = Globals()->GetParameter(id);
        UInt32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        putBigEndian(bytes, id);
        putBigEndian(bytes, bits);
    }
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFDictionarySetValue(dict, CFSTR("data"), data);
    CFRelease(data);

    CFDictionarySetValue(dict, CFSTR("name"), mCurrentPreset.presetName ? mCurrentPreset.presetName : CFSTR("Untitled"));
    putInt("render-quality", static_cast<SInt32>(mRenderQuality));

    CFMutableDictionaryRef names = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    bool anyName = false;
    // Scopes are numbered without gaps from global to group, and each one with a named element
    // gets its own dictionary under its number as text.
    for (AudioUnitScope s = kAudioUnitScope_Global; s <= kAudioUnitScope_Group; ++s) {
        CFMutableDictionaryRef scopeNames = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
        if (GetScope(s).AddElementNamesToDict(scopeNames)) {
            CFStringRef key = CFStringCreateWithCString(nullptr, std::to_string(s).c_str(), kCFStringEncodingUTF8);
            CFDictionarySetValue(names, key, scopeNames);
            CFRelease(key);
            anyName = true;
        }
        CFRelease(scopeNames);
    }
    // The entry is left out when nothing is named, which RestoreState accepts.
    if (anyName)
        CFDictionarySetValue(dict, CFSTR("element-name"), names);
    CFRelease(names);
    *outData = dict;
    return noErr;
}

OSStatus AUBase::RestoreState(CFPropertyListRef plist)
{
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    auto dict = static_cast<CFDictionaryRef>(plist);
    SInt32 type = 0, subtype = 0, manufacturer = 0;
    // The state has to come from the same type, subtype and manufacturer. This is checked before
    // anything is changed, so a state refused here leaves the unit as it was. A dictionary with a
    // "part" entry is refused too.
    if (CFDictionaryContainsKey(dict, CFSTR("part")) || !readInt32(dict, "type", type)
        || !readInt32(dict, "subtype", subtype) || !readInt32(dict, "manufacturer", manufacturer)
        || static_cast<OSType>(type) != mDescription.componentType
        || static_cast<OSType>(subtype) != mDescription.componentSubType
        || static_cast<OSType>(manufacturer) != mDescription.componentManufacturer)
        return kAudioUnitErr_InvalidPropertyValue;

    CFTypeRef data = CFDictionaryGetValue(dict, CFSTR("data"));
    if (data && CFGetTypeID(data) == CFDataGetTypeID()) {
        const UInt8* p = CFDataGetBytePtr(static_cast<CFDataRef>(data));
        CFIndex left = CFDataGetLength(static_cast<CFDataRef>(data));
        // The data may hold several blocks, each an 8-byte header of scope and count followed by
        // 8-byte pairs. Fewer than 8 bytes left over at the end are ignored.
        while (left >= 8) {
            const UInt32 scope = getBigEndian(p);
            const UInt32 count = getBigEndian(p + 4);
            p += 8;
            left -= 8;
            // Dividing the remaining length avoids a product that could overflow. With 16 bytes
            // left, a count of 3 exceeds 16 / 8 = 2 and is refused; blocks read before this one
            // have been applied by then.
            if (static_cast<CFIndex>(count) > left / 8)
                return kAudioUnitErr_InvalidPropertyValue;
            for (UInt32 i = 0; i < count; ++i, p += 8, left -= 8) {
                const UInt32 bits = getBigEndian(p + 4);
                float v;
                std::memcpy(&v, &bits, sizeof v);
                // Pairs of other scopes are stepped over but not applied, since SaveState writes
                // global parameters alone. Values go through SetParameter, the same way as a
                // host's changes.
                if (scope == kAudioUnitScope_Global)
                    SetParameter(getBigEndian(p), scope, 0, v, 0);
            }
        }
    }
    CFTypeRef name = CFDictionaryGetValue(dict, CFSTR("name"));
    if (name && CFGetTypeID(name) == CFStringGetTypeID())
        SetAFactoryPresetAsCurrent({ -1, static_cast<CFStringRef>(name) });
    SInt32 quality = 0;
    // Without the entry the current quality stays; it is not reset.
    if (readInt32(dict, "render-quality", quality))
        mRenderQuality = static_cast<UInt32>(quality);
    CFTypeRef names = CFDictionaryGetValue(dict, CFSTR("element-name"));
    if (names && CFGetTypeID(names) == CFDictionaryGetTypeID()) {
        for (AudioUnitScope s = kAudioUnitScope_Global; s <= kAudioUnitScope_Group; ++s) {
            CFStringRef key = CFStringCreateWithCString(nullptr, std::to_string(s).c_str(), kCFStringEncodingUTF8);
            auto scopeNames = static_cast<CFDictionaryRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(names), key));
            CFRelease(key);
            // A scope missing from the saved names gives a null dictionary and the answer false,
            // so its listeners are not disturbed.
            if (GetScope(s).RestoreElementNames(scopeNames))
                PropertyChanged(kAudioUnitProperty_ElementCount, s, 0);
        }
    }
    return noErr;
}

OSStatus AUBase::GetPresets(CFArrayRef*) const
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::NewFactoryPresetSet(const AUPreset&)
{
    // A unit that answers GetPresets with a list has to handle the choice here as well;
    // SetProperty sends each preset number from 0 up to this method.
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetAFactoryPresetAsCurrent(const AUPreset& preset)
{
    // Retained before the old name is released, because both can be the same string when the
    // current preset is set again.
    CFRetain(preset.presetName);
    CFRelease(mCurrentPreset.presetName);
    mCurrentPreset = preset;
    return noErr;
}

// Rendering ----------------------------------------------------------------------------------------------------

bool AUBase::NeedsToRender(const AudioTimeStamp& timeStamp)
{
    // Not a plain query: answering true records the time as rendered. Asked twice for sample time
    // 512 it says true, then false. mRenderedOnce covers the first call, when the stored time
    // means nothing yet.
    if (mRenderedOnce && timeStamp.mSampleTime == mLastRenderTime)
        return false;
    mRenderedOnce = true;
    mLastRenderTime = timeStamp.mSampleTime;
    return true;
}

OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 bus,
                          UInt32 frames, AudioBufferList& ioData)
{
    if (!mInitialized)
        return kAudioUnitErr_Uninitialized;
    // Checked before any buffer is touched, since the elements' memory holds no more than this
    // many frames per channel.
    if (frames > mMaxFramesPerSlice)
        return kAudioUnitErr_TooManyFramesToProcess;
    AUOutputElement* output = GetOutput(bus);
    if (!output)
        return kAudioUnitErr_InvalidElement;
    // The first buffer decides for the whole list: a non-null pointer means the host supplies the
    // memory, a null one asks the unit to lend its own.
    const bool hostBuffers = ioData.mNumberBuffers > 0 && ioData.mBuffers[0].mData != nullptr;
    if (hostBuffers)
        output->SetBufferList(ioData);
    else
        output->PrepareBuffer(frames);
    const OSStatus result = RenderBus(flags, timeStamp, bus, frames);
    // After a failure the host's list is not updated, so it must not expect samples in it.
    if (result != noErr)
        return result;
    // When Render wrote straight into the host's memory the copy finds equal pointers and does
    // nothing; it matters when the output list was pointed elsewhere during the render. In the
    // other case the host gets pointers into the unit's memory, which the next render overwrites.
    if (hostBuffers)
        output->CopyBufferContentsTo(ioData);
    else
        output->CopyBufferListTo(ioData);
    return noErr;
}

OSStatus AUBase::RenderBus(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32,
                           UInt32 frames)
{
    // Render produces the unit's whole slice, not one bus, so a further request with the same
    // sample time returns noErr without running it again.
    return NeedsToRender(timeStamp) ? Render(flags, timeStamp, frames) : noErr;
}

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32)
{
    // The base makes no sound: it leaves the output buffers as it finds them and reports success.
    return noErr;
}

// MIDI, notes, host context --------------------------------------------------------------------------------------

OSStatus AUBase::MIDIEvent(UInt32, UInt32, UInt32, UInt32)
{
    // An effect or generator that takes no MIDI can leave this as it is; the same answer is the
    // default for system exclusive data and notes below.
    return kAudio_UnimplementedError;
}

OSStatus AUBase::SysEx(const UInt8*, UInt32)
{
    return kAudio_UnimplementedError;
}

OSStatus AUBase::StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID*, UInt32,
                           const MusicDeviceNoteParams&)
{
    return kAudio_UnimplementedError;
}

OSStatus AUBase::StopNote(MusicDeviceGroupID, NoteInstanceID, UInt32)
{
    return kAudio_UnimplementedError;
}

OSStatus AUBase::CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo) const
{
    // The host may have given no callbacks, or just some of them. In that case the outputs are not
    // written, so the caller has to look at the status before using them.
    if (!mHostCallbacks.beatAndTempoProc)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return mHostCallbacks.beatAndTempoProc(mHostCallbacks.hostUserData, outCurrentBeat, outCurrentTempo);
}

OSStatus AUBase::CallHostMusicalTimeLocation(UInt32* outDelta, Float32* outNumerator, UInt32* outDenominator,
                                             Float64* outDownBeat) const
{
    // Checked separately from the beat callback, since a host can provide one without the other.
    if (!mHostCallbacks.musicalTimeLocationProc)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return mHostCallbacks.musicalTimeLocationProc(mHostCallbacks.hostUserData, outDelta, outNumerator, outDenominator,
                                                  outDownBeat);
}

OSStatus AUBase::CallHostTransportState(Boolean* outIsPlaying, Boolean* outChanged, Float64* outSample,
                                        Boolean* outIsCycling, Float64* outCycleStart, Float64* outCycleEnd) const
{
    if (!mHostCallbacks.transportStateProc)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return mHostCallbacks.transportStateProc(mHostCallbacks.hostUserData, outIsPlaying, outChanged, outSample,
                                             outIsCycling, outCycleStart, outCycleEnd);
}

} // namespace ausdk
