#pragma once
// The VST 2.x layer of a plug-in object: the extension opcodes (events,
// pins, speaker arrangements, identity, can-do, process start and stop,
// chunks of programs and banks) as virtual operations with neutral defaults,
// the speaker-arrangement helpers, and the host services of VST 2.

#include "VST2AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~AudioEffectX() override = default;

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    /** The block's events before its process call; answers 1 when used. [audio] */
    virtual VstInt32 processEvents(VstEvents* events);
    virtual bool canParameterBeAutomated(VstInt32 index);
    virtual bool string2parameter(VstInt32 index, char* text);
    virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties);
    /** The name of program index (category -1: any); text holds kVstMaxProgNameLen bytes. [main] */
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text);
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    /** -1 refuses the bank or program the host is about to load, 1 accepts, 0 does not know. [main] */
    virtual VstInt32 beginLoadBank(VstPatchChunkInfo* info);
    virtual VstInt32 beginLoadProgram(VstPatchChunkInfo* info);

    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties);
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties);
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output);
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output);
    virtual void inputConnected(VstInt32 index, bool state);
    virtual void outputConnected(VstInt32 index, bool state);

    virtual bool setBypass(bool onOff);
    virtual bool setProcessPrecision(VstInt32 precision);
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }
    /** 0 for the default tail, 1 for none, else samples. */
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual bool setPanLaw(VstInt32 type, float value);
    virtual bool setTotalSampleToProcess(VstInt32 value);

    /** The identity texts: effect name kVstMaxEffectNameLen bytes, vendor and product kVstMaxVendorStrLen. */
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstPlugCategory getPlugCategory();
    /** 1 yes, -1 no, 0 do not know. */
    virtual VstInt32 canDo(char* text);
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    /** A shell's next sub-plug-in id and name; 0 when there is none. */
    virtual VstInt32 getNextShellPlugin(char* name);
    virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // The record. [main]
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

    // Speaker arrangements the effect owns. [main]
    /** Replaces *arrangement by a zeroed record of channels speakers (type user-defined); false for a count
        outside 0..kMaxArrangementChannels. */
    virtual bool allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 channels);
    virtual bool deallocateArrangement(VstSpeakerArrangement** arrangement);
    /** Replaces *to by a copy of from; false (nothing changed) for null or an impossible channel count. */
    virtual bool matchArrangement(VstSpeakerArrangement** to, VstSpeakerArrangement* from);
    static constexpr VstInt32 kMaxArrangementChannels = 64;

    // Host services of VST 2. Without a host callback they answer 0, false or null.
    /** The host's transport for this block, or null; filter asks for the valid fields wanted. [audio] */
    virtual VstTimeInfo* getTimeInfo(VstInt32 filter);
    virtual VstInt32 getCurrentProcessLevel();
    virtual VstInt32 getAutomationState();
    virtual bool sendVstEventsToHost(VstEvents* events);
    /** The host's texts (64 bytes with the terminator); false when the host does not answer. [main] */
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual VstInt32 getHostVendorVersion();
    virtual VstIntPtr hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);
    /** 1 yes, -1 no, 0 do not know. */
    virtual VstInt32 canHostDo(char* text);
    /** The I/O counts or the initial delay changed; true when the host read them again. [main] */
    virtual bool ioChanged();
    virtual bool updateDisplay();
    virtual bool sizeWindow(VstInt32 width, VstInt32 height);
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
};
