// The VST 2.x opcodes, the speaker-arrangement helpers and the host services.
#include "AudioEffectX.h"

#include "AEffEditor.h"

#include <cstdlib>
#include <cstring>

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

// Unpacks the untyped arguments of a host call, calls the matching virtual method and turns a bool
// answer into 1 or 0. Numeric answers go back unchanged. Opcodes without a case here go to the
// base class.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Each case that reads text tests it first, so an override reached from here does not get a
    // null text.
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return text && string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The order is swapped: value becomes the first argument and the host's index the second.
        return text && getProgramNameIndexed(VstInt32(value), index, text) ? 1 : 0;
    case effConnectInput:
        inputConnected(index, value != 0);
        // The hook returns nothing, so the host gets 1 whatever an override does.
        return 1;
    case effConnectOutput:
        outputConnected(index, value != 0);
        return 1;
    case effGetInputProperties:
        return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        // The two arrangements travel in different arguments: the input's address as the integer
        // value, the output's as ptr.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
            ? 1
            : 0;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // The answer stays a number rather than 1 or 0, so an override can also return a negative
        // one.
        return text ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effGetSpeakerArrangement:
        // Both are addresses to write to, and the default method stores through them without a
        // test of its own.
        if (!value || !ptr)
            return 0;
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
            ? 1
            : 0;
    case effShellGetNextPlugin:
        return text ? getNextShellPlugin(text) : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(VstInt32(value)) ? 1 : 0;
    case effSetPanLaw:
        return setPanLaw(VstInt32(value), opt) ? 1 : 0;
    case effBeginLoadBank:
        return ptr ? beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effBeginLoadProgram:
        return ptr ? beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effSetProcessPrecision:
        return setProcessPrecision(VstInt32(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    case effEditKeyDown:
    case effEditKeyUp:
    case effSetEditKnobMode: {
        // A plug-in without an editor answers 0, as for a key that was not used.
        if (!editor)
            return 0;
        if (opcode == effSetEditKnobMode)
            return editor->setKnobMode(VstInt32(value)) ? 1 : 0;
        // The host spreads one key over three arguments: the character in index, the virtual key
        // in value and the modifier bits in the float opt, where 2.0 becomes 2.
        VstKeyCode key {};
        key.character = index;
        key.virt = static_cast<unsigned char>(value);
        key.modifier = static_cast<unsigned char>(opt);
        return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
    }
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// From here on stand the defaults for a plug-in that overrides nothing; most decline with 0 or
// false.
VstInt32 AudioEffectX::processEvents(VstEvents*) { return 0; }

// Parameters can be automated unless an override excludes them.
bool AudioEffectX::canParameterBeAutomated(VstInt32) { return true; }

bool AudioEffectX::string2parameter(VstInt32, char*) { return false; }

bool AudioEffectX::getParameterProperties(VstInt32, VstParameterProperties*) { return false; }

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }

VstInt32 AudioEffectX::beginLoadBank(VstPatchChunkInfo*) { return 0; }

VstInt32 AudioEffectX::beginLoadProgram(VstPatchChunkInfo*) { return 0; }

bool AudioEffectX::getInputProperties(VstInt32, VstPinProperties*) { return false; }

bool AudioEffectX::getOutputProperties(VstInt32, VstPinProperties*) { return false; }

bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) { return false; }

// Both pointers are cleared even though the answer is false, so the caller is not left with stale
// addresses. Neither argument may be null.
bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = nullptr;
    *output = nullptr;
    return false;
}

void AudioEffectX::inputConnected(VstInt32, bool) {}

void AudioEffectX::outputConnected(VstInt32, bool) {}

bool AudioEffectX::setBypass(bool) { return false; }

// Single precision is the only one accepted; a plug-in that also processes doubles has to override
// this.
bool AudioEffectX::setProcessPrecision(VstInt32 precision) { return precision == kVstProcessPrecision32; }

bool AudioEffectX::setPanLaw(VstInt32, float) { return false; }

bool AudioEffectX::setTotalSampleToProcess(VstInt32) { return false; }

bool AudioEffectX::getEffectName(char*) { return false; }

bool AudioEffectX::getVendorString(char*) { return false; }

bool AudioEffectX::getProductString(char*) { return false; }

VstPlugCategory AudioEffectX::getPlugCategory()
{
    // The category follows the synth flag, so that flag has to be set before the host asks.
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstInt32 AudioEffectX::canDo(char*) { return 0; }

VstInt32 AudioEffectX::getNextShellPlugin(char* name)
{
    // An empty name together with 0 tells the host that there are no further plug-ins to list.
    vst2CopyText(name, "", kVstMaxProductStrLen);
    return 0;
}

VstIntPtr AudioEffectX::vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }

// Replaces *arrangement with a new record for the given number of channels. The old pointer is
// freed, so it must be null or come from these helpers; an uninitialised one would be passed to
// free. Zero channels is valid.
bool AudioEffectX::allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 channels)
{
    if (!arrangement || channels < 0 || channels > kMaxArrangementChannels)
        return false;
    // The old record goes first, so when the allocation below fails the caller is left with null
    // and not with a freed address.
    deallocateArrangement(arrangement);
    // calloc clears the record, so the fields not set below read as zero.
    auto* record = static_cast<VstSpeakerArrangement*>(std::calloc(1, vst2ArrangementBytes(channels)));
    if (!record)
        return false;
    record->type = kSpeakerArrUserDefined;
    record->numChannels = channels;
    for (VstInt32 i = 0; i < channels; ++i)
        record->speakers[i].type = kSpeakerUndefined;
    *arrangement = record;
    return true;
}

bool AudioEffectX::deallocateArrangement(VstSpeakerArrangement** arrangement)
{
    if (!arrangement)
        return false;
    // free accepts null and the pointer is cleared afterwards, so a second call does nothing and
    // still returns true.
    std::free(*arrangement);
    *arrangement = nullptr;
    return true;
}

// Makes *to an independent copy of from, which the caller releases with deallocateArrangement. On
// failure *to keeps its old record, unlike in allocateArrangement.
bool AudioEffectX::matchArrangement(VstSpeakerArrangement** to, VstSpeakerArrangement* from)
{
    // The channel count decides both the allocation and the copy size, so it is checked before
    // either is computed.
    if (!to || !from || from->numChannels < 0 || from->numChannels > kMaxArrangementChannels)
        return false;
    // Copy first: the host may hand back the very record we gave it.
    const VstInt32 channels = from->numChannels;
    auto* record = static_cast<VstSpeakerArrangement*>(std::calloc(1, vst2ArrangementBytes(channels)));
    if (!record)
        return false;
    // The 8 bytes are the type and the channel count ahead of the speakers; two channels copy 8
    // plus two speaker records.
    std::memcpy(record, from, 8 + size_t(channels) * sizeof(VstSpeakerProperties));
    // from may be the record *to points at, so it is freed only once its contents are copied.
    deallocateArrangement(to);
    *to = record;
    return true;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host returns an address as an integer, and an answer of 0 becomes a null pointer that
    // callers must test for. The record belongs to the host, so it must not be freed.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::getCurrentProcessLevel() { return VstInt32(callHost(audioMasterGetCurrentProcessLevel)); }

VstInt32 AudioEffectX::getAutomationState() { return VstInt32(callHost(audioMasterGetAutomationState)); }

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as success here, while the other yes-or-no services
    // accept any nonzero value.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // Emptied first, so a host that writes nothing leaves an empty text and not old buffer
    // contents. With a null text the host is not called at all.
    if (text)
        text[0] = 0;
    return text && callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    // Cleared before the call for the same reason as in getHostVendorString.
    if (text)
        text[0] = 0;
    return text && callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() { return VstInt32(callHost(audioMasterGetVendorVersion)); }

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

// The host's number is passed on rather than a bool, so callers can tell a negative answer from 0.
VstInt32 AudioEffectX::canHostDo(char* text) { return VstInt32(callHost(audioMasterCanDo, 0, 0, text)); }

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // The width travels in the index argument and the height in the value argument.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

// Opens an edit gesture on a parameter; endEdit with the same index has to close it, so that the
// host records the changes between them as one gesture.
bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }
