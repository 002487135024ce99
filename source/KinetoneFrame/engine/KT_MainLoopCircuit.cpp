/*
 * Runs the root of the module tree for each block: it records the block's range, ramps four
 * controller values into the modulation buffer and then runs the member modules in order. MIDI
 * events only set a controller's target; the ramp towards it happens in the next processing call,
 * with target, current value and slope kept in the state block between calls. The circuit's own
 * three parameters come first, and higher indices are shifted down and handed to the base circuit.
 * resetState has to run before processing, because it stores the buffer section the ramps are
 * written to.
 */
#include "KT_MainLoopCircuit.h"
#include "KT_Console.h"

#include "KT_Log.h"
#include "KT_ModuleSlot.h"
#include "KT_Printf.h"
#include "KT_ProcessInfo.h"
#include "KT_SharedValue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int roundUp16(int bytes)
{
    // Adding 15 and clearing the low four bits rounds up: 16 stays 16, 20 becomes 32.
    return (bytes + 15) & ~15;
}

KT_parameter makeOwn(const char* shortName, const char* longName, int type, float max, float defaultValue,
                     uint32_t flags)
{
    KT_parameter p(shortName, longName, type, 0, 0.0f, max, defaultValue);
    p.flags = flags;
    return p;
}

KT_parameter* ownParameters()
{
    // One table serves all instances, and callers get pointers into it, so a change made through
    // such a pointer shows in every engine.
    static KT_parameter table[KT_MainLoopCircuit::kOwnParameters] = {
        makeOwn("BsOp", "Output", KT_parameter::kKindContinuous, 200.0f, 100.0f, 0x7),
        makeOwn("RnDm", "Random", KT_parameter::kKindContinuous, 100.0f, 10.0f, 0x403),
        makeOwn("RnDmB", "Randomize", KT_parameter::kKindInteger, 1.0f, 0.0f, 0x2480),
    };
    return table;
}

struct SourceEntry {
    const char* name;
    int32_t kind;
};
// The order is that of the indices controllerOfEvent returns; both have to change together.
constexpr SourceEntry kSources[KT_MainLoopCircuit::kControllers] = {
    { "ModWhl", 0x60002 },
    { "PitchW", 0x50003 },
    { "CtrlA", 0x70006 },
    { "CtrlB", 0x70006 },
};

// Event types that drive a controller: modulation wheel, pitch bend, controllers A and B.
int controllerOfEvent(int type)
{
    switch (type) {
    case 5:
        return 0;
    case 4:
        return 1;
    case 18:
        return 2;
    case 19:
        return 3;
    default:
        return -1;
    }
}

} // namespace

KT_MainLoopCircuit::KT_MainLoopCircuit(KT_AudioMan* owner_, const char* name, int channels, int channelOffset_)
    : KT_CircuitObject(owner_, name, channels, channelOffset_)
    , processorList(new KT_ParaModPool)
{
    configure(kKindHoldsSubModules | kKindMidiEvents, kOwnParameters, channels, kControllers, kControllers);
}

KT_MainLoopCircuit::~KT_MainLoopCircuit()
{
    delete processorList;
}

KT_MainLoopCircuit::Controllers* KT_MainLoopCircuit::controllers() const
{
    // The controllers lie behind the state at a 16-byte boundary. getParamStructSize rounds the
    // base circuit's size instead of sizeof(State), so that size must not be the smaller one.
    return paramStruct ? reinterpret_cast<Controllers*>(paramStruct + roundUp16(sizeof(State))) : nullptr;
}

KT_MainLoopCircuit::OwnValues* KT_MainLoopCircuit::ownValues() const
{
    return values() && values()->end ? reinterpret_cast<OwnValues*>(values()->end) : nullptr;
}

int KT_MainLoopCircuit::getParamStructSize()
{
    return roundUp16(KT_CircuitObject::getParamStructSize()) + static_cast<int>(sizeof(Controllers));
}

int KT_MainLoopCircuit::getParamValuesSize()
{
    return circuitValuesSize() + static_cast<int>(sizeof(OwnValues));
}

KT_parameter* KT_MainLoopCircuit::getOwnParameterInfo(int index)
{
    // Indices from 3 on belong to the base circuit: 5 here is its parameter 2. Negative indices
    // give null.
    if (index >= 0 && index < kOwnParameters)
        return &ownParameters()[index];
    return index >= kOwnParameters ? KT_CircuitObject::getOwnParameterInfo(index - kOwnParameters) : nullptr;
}

int KT_MainLoopCircuit::getValueStrings(int index, const KT_NameCell** out)
{
    if (index >= 0 && index < kOwnParameters)
        return 0;
    return index >= kOwnParameters ? KT_CircuitObject::getValueStrings(index - kOwnParameters, out) : 0;
}

void* KT_MainLoopCircuit::getParameterPointer(int index)
{
    OwnValues* own = ownValues();
    switch (index) {
    case 0:
        // The output level is a member of the object, so its address exists even while the values
        // block behind the other two does not.
        return &outputLevel;
    case 1:
        return own ? &own->random : nullptr;
    case 2:
        return own ? &own->randomize : nullptr;
    default:
        return index > 2 ? KT_CircuitObject::getParameterPointer(index - kOwnParameters) : nullptr;
    }
}

void KT_MainLoopCircuit::setParameter(const int* index, float* value, int* extra)
{
    if (*index == 2) {
        OwnValues* own = ownValues();
        // The trigger is read from the values block and not from the value argument, so the caller
        // must have stored it there first.
        if (own && own->randomize != 0) {
            KT_STD::consolePrintf("randomizing...\n");
            randomizeTree(own->random);
        }
        return;
    }
    if (*index < kOwnParameters)
        return;
    const int circuitIndex_ = *index - kOwnParameters;
    KT_CircuitObject::setParameter(&circuitIndex_, value, extra);
}

void KT_MainLoopCircuit::getModSourceInfo(int source, KT_ModSourceInfo* out)
{
    std::memset(out->name, 0, sizeof out->name);
    if (source >= 0 && source < kControllers) {
        KT_STD::sprintv(out->name, sizeof out->name, "%s", kSources[source].name);
        out->kind = kSources[source].kind;
    } else {
        KT_STD::sprintv(out->name, sizeof out->name, "%s %d", fullName, source);
        out->kind = KT_ModSourceInfo::kKindModule;
    }
    out->available = 1;
}

void KT_MainLoopCircuit::resetState(KT_ProcessInfo* info)
{
    KT_CircuitObject::resetState(info);
    // smoothControllers takes its section from this copy, while the clear message uses
    // firstBufferSection directly.
    if (OwnValues* own = ownValues())
        own->firstSection = firstBufferSection;
}

void KT_MainLoopCircuit::receiveMidiFields(int type, int id, int sampleOffset, float value1, float value2)
{
    setController(type, id, sampleOffset, value1, value2);
}

void KT_MainLoopCircuit::setController(int type, int, int, float, float value2)
{
    const int c = controllerOfEvent(type);
    Controllers* ctl = controllers();
    if (c < 0 || !ctl)
        return;
    ctl->target[c] = value2;
    // A zero slope makes the next block work out a new one for the new target; the old slope could
    // point the wrong way.
    ctl->slope[c] = 0.0f;
}

int KT_MainLoopCircuit::getNumOwnParameters()
{
    return kOwnParameters;
}

void KT_MainLoopCircuit::setProcessMode(int mode)
{
    processMode = mode;
}

float KT_MainLoopCircuit::getOutputLevel()
{
    return unityOutput ? 100.0f : outputLevel;
}

void KT_MainLoopCircuit::setUnityOutput(bool unity)
{
    unityOutput = unity;
}

KT_ParaModPool* KT_MainLoopCircuit::getModulatorPool()
{
    return processorList;
}

void KT_MainLoopCircuit::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // Clears targets, current values and slopes together with the buffer contents, so that the
    // controllers stand at 0 at once and do not ramp down. The base circuit gets the message in
    // any case.
    if (message == kMessageClearControllers) {
        if (Controllers* ctl = controllers())
            std::memset(ctl, 0, sizeof *ctl);
        KT_ProcessInfo* info = processInfo;
        float* sections = info ? modulationSections(info) : nullptr;
        float* current = info ? currentModulationValues(info) : nullptr;
        for (int i = 0; i < kControllers; ++i) {
            const int s = firstBufferSection + i;
            // A section is 16 floats, so section 3 starts at float 48.
            if (sections)
                std::memset(sections + 16 * s, 0, 16 * sizeof(float));
            if (current)
                current[s] = 0.0f;
        }
    }
    KT_CircuitObject::receiveMessage(sender, message, value, data);
}

KT_ProcessFunction KT_MainLoopCircuit::getProcessFunction(KT_ProcessInfo*)
{
    // The mode counts at the moment this is called; setProcessMode only stores it.
    return processMode != 0 ? &KT_MainLoopCircuit::processMain : &KT_MainLoopCircuit::processSimple;
}

void KT_MainLoopCircuit::smoothControllers(int start, int count, KT_ProcessInfo* info, bool keepSlope)
{
    Controllers* ctl = controllers();
    OwnValues* own = ownValues();
    float* sections = modulationSections(info);
    float* current = currentModulationValues(info);
    if (!ctl || !own || !sections)
        return;
    // Each unit of count covers four buffer positions. A section holds 16, so start + count must
    // not exceed 4 or the ramp runs into the next section.
    const int positions = 4 * count;
    const int mode = keepSlope ? 2 : KT_Shared::load(info->midiControlSmoothing);
    for (int i = 0; i < kControllers; ++i) {
        const int s = own->firstSection + i;
        float* out = sections + 16 * s + 4 * start;
        const float target = ctl->target[i];
        float value = ctl->current[i];
        const float d = target - value;
        float step = 0.0f;
        // Also keeps an empty block away from the divisions by positions below.
        if (d == 0.0f || std::fabs(d) < kSettled || positions == 0) {
            value = target;
        } else if (mode == 1) {
            // Covers 30 percent of the remaining distance per call: from 0 towards 1 the calls end
            // at 0.3, then 0.51.
            step = static_cast<float>(static_cast<double>(d) * 0.3 / positions);
        } else if (mode == 2) {
            // The slope grows steeply with the distance: |d| = 0.05 gives a root of 0.5 and 2.4 ×
            // sampleTime per position, |d| = 1 gives 0.025 and 19200 × sampleTime. The 1.05 keeps
            // the root above zero for distances up to 1.
            const float root = (1.05f - std::fabs(d)) * 0.5f;
            const float k = 12.0f * info->sampleTime * d / (root * root);
            const float slope = ctl->slope[i];
            // As the distance shrinks, so does k; keeping the stored slope makes the ramp a
            // straight line instead of one that slows down near the target.
            if (keepSlope)
                step = slope != 0.0f ? slope : k;
            else
                step = std::fabs(slope) < std::fabs(k) ? k : slope;
            // If this block would overshoot, it is filled with the target throughout: from 0.9
            // towards 1 with a step of 0.02, 16 positions would reach 1.22.
            const float projected = value + step * positions;
            if ((d > 0.0f && projected > target) || (d < 0.0f && projected < target)) {
                value = target;
                step = 0.0f;
            }
        } else {
            // Every other mode reaches the target at the last position of this block.
            step = d / positions;
        }
        if (step == 0.0f) {
            for (int p = 0; p < positions; ++p)
                out[p] = value;
        } else {
            // The step is added before the write, so the last position holds the value the next
            // block continues from.
            for (int p = 0; p < positions; ++p) {
                value += step;
                out[p] = value;
            }
        }
        // Snaps away the rounding error left by repeated adding, so that a finished ramp really
        // stops.
        if (std::fabs(target - value) < kSettled) {
            value = target;
            ctl->slope[i] = 0.0f;
        } else {
            ctl->slope[i] = step;
        }
        ctl->current[i] = value;
        if (current)
            current[s] = value;
    }
}

void KT_MainLoopCircuit::processMain(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    auto* main = static_cast<KT_MainLoopCircuit*>(slot->module);
    if (State* state = static_cast<State*>(slot->paramStruct)) {
        state->count = *count;
        state->start = *start;
    }
    main->smoothControllers(*start, *count, info, false);

    Values* v = static_cast<Values*>(slot->paramValues);
    for (int e = 0; e < v->orderCount && e < 64; ++e) {
        // A list entry of 128 or more ends the run early. The run flags go by position in the
        // list, the slots by module number.
        const uint8_t n = v->activeList[e];
        if (n >= 128)
            break;
        KT_ModuleSlot* member = &v->slots[n];
        if (v->runFlags[e] == 1) {
            main->runModule(*start, *count, member, info);
            continue;
        }
        // Fading is tested first, so a slot in the middle of a fade is crossfaded whatever its
        // active bit says.
        if (member->fading) {
            main->bypassCrossfade(*start, *count, member, info);
        } else if ((member->state & KT_ModuleSlot::kStateActive) && member->processFunction) {
            // The function receives pointers; with copies, nothing it writes there can shift the
            // range for later modules.
            int s = *start;
            int c = *count;
            member->processFunction(&s, &c, member, info);
        }
        // This does not depend on the module having run, so sources of an inactive one are
        // captured too.
        if (member->module->numModSources > 0)
            captureSourceValues(member->module, *start, *count, info);
    }
}

void KT_MainLoopCircuit::processSimple(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    auto* main = static_cast<KT_MainLoopCircuit*>(slot->module);
    main->tracePoint("in");
    if (State* state = static_cast<State*>(slot->paramStruct)) {
        state->count = *count;
        state->start = *start;
    }
    main->smoothControllers(*start, *count, info, true);
    Values* v = static_cast<Values*>(slot->paramValues);
    // Unlike processMain, this walks the full order list and leaves each module to runModule.
    for (int e = 0; e < v->orderCount; ++e)
        main->runModule(*start, *count, &v->slots[v->order[e]], info);
    main->tracePoint("out");
}
