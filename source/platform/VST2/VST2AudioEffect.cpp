// The VST 1 layer and the host-facing trampolines of every plug-in object.
#include "VST2AudioEffect.h"

#include "AEffEditor.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// Each trampoline reports its first fault only, so a throwing process call
// cannot flood the host's console from the audio thread.
struct FaultOnce {
    std::atomic<bool> reported { false };
    // Call this only from inside a catch block: the bare throw below needs a current exception,
    // and without one the program terminates.
    void report(const char* where) noexcept
    {
        // The exchange sets the flag and returns its old value in one step, so when two threads
        // fail together just one of them prints.
        if (reported.exchange(true))
            return;
        try {
            // Rethrowing recovers the exception's type, which lets the trampolines share one list
            // of handlers and pass on only their own name.
            throw;
        } catch (const std::exception& e) {
            vst2ReportFault(where, e.what());
        } catch (const char* text) {
            vst2ReportFault(where, text);
        } catch (...) {
            vst2ReportFault(where, "unknown exception");
        }
    }
};

// These are shared by all instances in the process and are not reset here. A fault in one instance
// silences later faults at the same place in the others, but a dispatcher fault does not hide one
// in process.
FaultOnce gDispatchFault, gProcessFault, gReplacingFault, gDoubleFault, gSetFault, gGetFault;

VstIntPtr dispatchEffect(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) noexcept
{
    AudioEffect* self = AudioEffect::fromAeffect(effect);
    if (!self)
        return 0;
    VstIntPtr answer = 0;
    try {
        // The call is virtual, so a derived dispatcher sees the opcode first.
        answer = self->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        gDispatchFault.report("dispatcher");
        answer = 0;
    }
    // This stands after the try block so that the object is freed even when close() throws. The
    // host gets 1 here whatever the dispatcher answered.
    if (opcode == effClose) {
        // The record dies with the object: the host must not touch it again.
        effect->object = nullptr;
        // The record is a member of the object, so effect dangles from here on and must not be
        // read.
        delete self;
        return 1;
    }
    return answer;
}

void processEffect(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    if (AudioEffect* self = AudioEffect::fromAeffect(effect)) {
        try {
            self->process(inputs, outputs, sampleFrames);
        } catch (...) {
            // Whatever process wrote before it threw stays in the output buffers; nothing is
            // cleared here.
            gProcessFault.report("process");
        }
    }
}

void processReplacingEffect(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    if (AudioEffect* self = AudioEffect::fromAeffect(effect)) {
        try {
            self->processReplacing(inputs, outputs, sampleFrames);
        } catch (...) {
            gReplacingFault.report("processReplacing");
        }
    }
}

void processDoubleReplacingEffect(AEffect* effect, double** inputs, double** outputs,
                                  VstInt32 sampleFrames) noexcept
{
    if (AudioEffect* self = AudioEffect::fromAeffect(effect)) {
        try {
            self->processDoubleReplacing(inputs, outputs, sampleFrames);
        } catch (...) {
            gDoubleFault.report("processDoubleReplacing");
        }
    }
}

void setParameterEffect(AEffect* effect, VstInt32 index, float value) noexcept
{
    if (AudioEffect* self = AudioEffect::fromAeffect(effect)) {
        try {
            self->setParameter(index, value);
        } catch (...) {
            gSetFault.report("setParameter");
        }
    }
}

float getParameterEffect(AEffect* effect, VstInt32 index) noexcept
{
    if (AudioEffect* self = AudioEffect::fromAeffect(effect)) {
        try {
            return self->getParameter(index);
        } catch (...) {
            gGetFault.report("getParameter");
        }
    }
    return 0.0f;
}

} // namespace

void vst2ReportFault(const char* where, const char* what) noexcept
{
    // A null what is replaced by an empty text, because printing null through %s is undefined.
    std::fprintf(stderr, "[VST2] %s failed: %s\n", where, what ? what : "");
}

void vst2CopyText(char* target, const char* text, int size) noexcept
{
    if (!target || size < 1)
        return;
    size_t n = 0;
    if (text) {
        // The bound is tested before the character is read, so text needs no terminator within the
        // first size - 1 bytes. With size 8, "Resonance" becomes "Resonan" plus the terminator.
        while (n < size_t(size - 1) && text[n])
            ++n;
        std::memcpy(target, text, n);
    }
    target[n] = 0;
}

// A derived constructor adjusts these defaults (one input, two outputs, version 1) through the
// setters.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processEffect;
    cEffect.setParameter = setParameterEffect;
    cEffect.getParameter = getParameterEffect;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the same type fromAeffect casts back to, which keeps the
    // trip through void* valid for derived classes. The record also points into this object, which
    // must therefore stay at its address.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEffect;
    cEffect.processDoubleReplacing = processDoubleReplacingEffect;
}

AudioEffect::~AudioEffect()
{
    // The derived parts are already destroyed at this point, so an editor's destructor must not
    // call back into them.
    delete editor;
    editor = nullptr;
    cEffect.object = nullptr;
}

AudioEffect* AudioEffect::fromAeffect(AEffect* effect)
{
    if (!effect || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

// Opcodes that work without an editor are handled first; the editor's own opcodes are reached only
// when one is set.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // The range is tested on the full pointer-sized value, before it is narrowed to 32 bits.
        // With numPrograms 0 no program is accepted.
        if (value >= 0 && value < numPrograms)
            setProgram(VstInt32(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text)
            getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        // The rate arrives in opt, while the block size below arrives in value.
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(VstInt32(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effIdentify:
        return vst2FourCC('N', 'v', 'E', 'f');
    case effGetChunk:
        // ptr receives the address of the block and the answer is its size. A non-zero index asks
        // for the current program instead of the bank.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        // A larger size would turn negative when narrowed: 0x80000000 would become -2147483648.
        if (value < 0 || value > 0x7fffffff)
            return 0;
        return setChunk(ptr, VstInt32(value), index != 0);
    default:
        break;
    }
    if (!editor)
        return 0;
    switch (opcode) {
    case effEditGetRect:
        return ptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        // The display must be handed over before open, so that the editor has it when it opens its
        // window in the parent given by ptr.
        editor->setHostDisplay(reinterpret_cast<void*>(value));
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        editor->close();
        return 0;
    case effEditIdle:
        editor->idle();
        return 0;
    default:
        return 0;
    }
}

void AudioEffect::setProgramName(char*) {}

// The default texts write an empty string, so the host does not read a buffer left unset.
void AudioEffect::getProgramName(char* name) { vst2CopyText(name, "", kVstMaxProgNameLen); }

void AudioEffect::getParameterLabel(VstInt32, char* label) { vst2CopyText(label, "", kVstMaxParamStrLen); }

void AudioEffect::getParameterDisplay(VstInt32, char* text) { vst2CopyText(text, "", kVstMaxParamStrLen); }

void AudioEffect::getParameterName(VstInt32, char* text) { vst2CopyText(text, "", kVstMaxParamStrLen); }

void AudioEffect::setParameter(VstInt32, float) {}

float AudioEffect::getParameter(VstInt32) { return 0.0f; }

VstInt32 AudioEffect::getChunk(void**, bool) { return 0; }

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }

void AudioEffect::process(float**, float**, VstInt32) {}

// The trampoline for this is installed in every record, so a class should set canDoubleReplacing
// only when it overrides this; the default leaves the outputs untouched.
void AudioEffect::processDoubleReplacing(double**, double**, VstInt32) {}

void AudioEffect::setNumParams(VstInt32 params)
{
    // The count is kept twice, for getNumParams and for the host, and both copies must change
    // together.
    numParams = params;
    cEffect.numParams = params;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Setting the same editor again must not delete it, or the pointer stored below would dangle.
    if (editor != newEditor)
        delete editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstInt32 AudioEffect::getMasterVersion()
{
    return VstInt32(callHost(audioMasterVersion));
}

VstInt32 AudioEffect::getCurrentUniqueId() { return VstInt32(callHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The new value is in place before the host hears of it, so a host that reads the parameter
    // back during the callback gets the new one.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}
