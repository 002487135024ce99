#pragma once
// The VST 1 layer of a plug-in object: it owns the AEffect record handed to
// the host, routes the host's calls through noexcept trampolines to virtual
// operations (an exception never reaches the host: it is reported once on
// standard error and the call answers 0), and offers the record setters and
// the few host services of VST 1. The object deletes itself when the host
// sends effClose.

#include "VST2Records.h"

class AEffEditor;

class AudioEffect {
public:
    /** Builds the record (magic, trampolines, counts) with no flags set. [main] */
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    /** Deletes the editor still set. [main] */
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    /** The record the entry point returns. [any] */
    AEffect* getAeffect() { return &cEffect; }
    /** The object a record belongs to; null for null or a foreign record. [any] */
    static AudioEffect* fromAeffect(AEffect* effect);

    /** Answers one host opcode; unknown opcodes answer 0. [the host's thread for the opcode] */
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    virtual void open() {}
    /** The host is done with the instance; the object is deleted right after. [main] */
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }

    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* name);
    /** Writes at most kVstMaxProgNameLen bytes with the terminator. */
    virtual void getProgramName(char* name);
    /** The three parameter texts: at most kVstMaxParamStrLen bytes each by the letter of the interface. */
    virtual void getParameterLabel(VstInt32 index, char* label);
    virtual void getParameterDisplay(VstInt32 index, char* text);
    virtual void getParameterName(VstInt32 index, char* text);
    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);

    /** The plug-in's state block (bank, or the current program with isPreset); its size, 0 without one. */
    virtual VstInt32 getChunk(void** data, bool isPreset = false);
    /** Restores a block getChunk handed out; the answer goes back to the host. */
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

    /** The deprecated accumulating process; adds nothing unless overridden. [audio] */
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

    // The record as the host reads it. [main]
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setVersion(VstInt32 version) { cEffect.version = version; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void setNumParams(VstInt32 params);
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    /** Sets (or with null clears) the editor and the record's has-editor flag; the effect owns it. */
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() { return editor; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }
    VstInt32 getNumParams() const { return numParams; }

    // Host services of VST 1. [main] unless noted; without a host callback they answer 0.
    /** The host's VST version (2400 for VST 2.4; 0 for hosts before VST 2). */
    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();
    /** Sets the parameter, then tells the host (audioMasterAutomate). [main] */
    virtual void setParameterAutomated(VstInt32 index, float value);

protected:
    /** One call of the host callback with this effect's record; 0 without a callback. [any] */
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    void setFlag(VstInt32 flag, bool state);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect {};
};

/** Reports a fault caught at the host boundary on standard error, once per place. [any] */
void vst2ReportFault(const char* where, const char* what) noexcept;

/** Copies text into a host buffer of size bytes (at least 1), cut to fit and terminated. [any] */
void vst2CopyText(char* target, const char* text, int size) noexcept;
