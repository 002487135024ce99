// Running a circuit on the audio thread: the active list, one module's
// sub-block with its modulation, the bypass crossfade, the output cleaners.
// Nothing here allocates or locks.

#include "KT_CircuitObject.h"

#include "KT_Log.h"
#include "KT_ModuleSlot.h"
#include "KT_ParameterProcessor.h"
#include "KT_ProcessInfo.h"

#include <cmath>
#include <cstring>

// Each section holds sixteen floats, so value j of section s sits at 16 * s + j, which is one
// value per four samples of a 64-sample block. The functions below test this pointer for null
// before reading through it.
float* modulationSections(KT_ProcessInfo* info)
{
    return info->freeModulationSection;
}

float* currentModulationValues(KT_ProcessInfo* info)
{
    // The section table holds one 32-bit word per section: the current value of its source.
    return reinterpret_cast<float*>(info->sectionTable);
}

// Rebuilds the list held in the slot's own parameter values, in processing order, and recurses so
// that each listed sub-circuit fills the list behind its own slot. A slot without parameter values
// is left untouched.
void KT_CircuitObject::collectActiveModules(KT_ModuleSlot* ownSlot, KT_ProcessInfo* info)
{
    Values* v = static_cast<Values*>(ownSlot->paramValues);
    if (!v)
        return;
    int active = 0;
    for (int e = 0; e < v->orderCount; ++e) {
        KT_ModuleSlot& slot = v->slots[v->order[e]];
        KT_AudioObject* module = slot.module;
        if (!module)
            continue;
        // This comes before the on/off test, so a processor's modulation is updated even while its
        // module is switched off.
        if (auto* processor = dynamic_cast<KT_ParameterProcessor*>(module))
            processor->updateModulation(info);
        const bool on = (slot.state & KT_ModuleSlot::kStateActive) != 0;
        // A module that was switched off stays listed while it fades, because the crossfade still
        // needs its output. Entries beyond kMaxActiveEntries are dropped, and a dropped circuit is
        // not descended into either.
        if ((on || slot.fading) && slot.processFunction && active < kMaxActiveEntries) {
            const bool holds = (module->flags & kKindHoldsSubModules) != 0;
            v->activeList[active] = static_cast<uint8_t>(v->order[e]);
            // The flag is 0 for a module that holds sub-modules; its children get flags of their
            // own in the nested list.
            v->runFlags[active] = module->isUsed() && !holds ? 1 : 0;
            ++active;
            if (holds) {
                if (auto* circuit = dynamic_cast<KT_CircuitObject*>(module))
                    circuit->collectActiveModules(&slot, info);
            }
        }
    }
    // The terminator goes after the last entry, so a full list needs room for kMaxActiveEntries +
    // 1 bytes, and kEndOfList must never equal a slot index.
    v->activeList[active] = kEndOfList;
}

// Takes the same arguments as a slot's processFunction and works entirely from the slot. It walks
// the whole order rather than the active list, because runModule also refreshes the modulation
// source values of modules that are off.
void KT_CircuitObject::processCircuit(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    auto* circuit = static_cast<KT_CircuitObject*>(slot->module);
    if (State* state = static_cast<State*>(slot->paramStruct)) {
        state->count = *count;
        state->start = *start;
    }
    Values* v = static_cast<Values*>(slot->paramValues);
    for (int e = 0; e < v->orderCount; ++e)
        circuit->runModule(*start, *count, &v->slots[v->order[e]], info);
}

void KT_CircuitObject::captureSourceValues(KT_AudioObject* module, int start, int count, KT_ProcessInfo* info)
{
    const float* sections = modulationSections(info);
    float* current = currentModulationValues(info);
    if (!sections || !current)
        return;
    // Start and count are in units of 16 samples, each covering four section values, and the last
    // value of the sub-block is taken. With start 1 and count 2 the samples are 16 to 47 and the
    // position is 4 * 3 - 1 = 11.
    const int position = 4 * (start + count) - 1;
    for (int i = 0; i < module->numModSources; ++i) {
        const int s = module->firstModSource + i;
        float value = sections[16 * s + position];
        // A reading of exactly -5 is reported and replaced by 0, so it never gets into the current
        // values.
        if (value == -5.0f) {
            debugPrint(KT_LogLevel::warning, "ALERT! ModSource value <-> buffer section mismatch %s %d", module->fullName, s);
            value = 0.0f;
        }
        current[s] = value;
    }
}

// Runs one module for a sub-block: modulate its parameters, process or crossfade, publish its
// source values, then put the parameters back. Later modules in the order therefore find this
// module's fresh values in the table.
void KT_CircuitObject::runModule(int start, int count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    KT_AudioObject* module = slot->module;
    const bool snapshot = module->usesParameterSnapshot();
    void* own = slot->paramValues;
    void* runValues = own;
    const bool on = (slot->state & KT_ModuleSlot::kStateActive) != 0;
    const bool used = on && module->isUsed();
    const bool holds = (module->flags & kKindHoldsSubModules) != 0;
    alignas(16) uint8_t copy[kSnapshotBytes];
    bool copied = false;
    KT_ParameterProcessor* chain = nullptr;

    if (on || slot->fading) {
        // Modulation then writes into a stack copy, which the process function sees through
        // slot->paramValues. The copy is bytewise and thrown away, so anything the module writes
        // into its parameter values during this call is lost.
        if (used && !holds && snapshot) {
            const int size = module->getParamValuesSize();
            // Values that do not fit are modulated in place instead; copied stays false, so
            // undoModulation restores them further down.
            if (size > kSnapshotBytes) {
                debugPrint(KT_LogLevel::warning, "ALERT! KT_CircuitObject::runModule param size of %s larger than sizeof tmpParams: %d",
                           module->fullName, size);
            } else if (own) {
                std::memcpy(copy, own, static_cast<size_t>(size));
                slot->paramValues = copy;
                runValues = copy;
                copied = true;
            }
        }
        if (used)
            chain = applyModulation(start, count, module, runValues, slot->modulationVoice, info);
        if (slot->fading)
            bypassCrossfade(start, count, slot, info);
        else if (slot->processFunction) {
            // The process function gets pointers to local copies, so changing them cannot shift
            // the position used for the source values below.
            int s = start;
            int c = count;
            slot->processFunction(&s, &c, slot, info);
        }
    }

    // Such a module refreshes the current value of every section, not just of the sources it owns.
    if (module->flags & kKindCapturesAllSections) {
        const float* sections = modulationSections(info);
        float* current = currentModulationValues(info);
        const int position = 4 * (start + count) - 1;
        for (int s = 0; sections && current && s < info->numSections; ++s)
            current[s] = sections[16 * s + position];
    } else {
        captureSourceValues(module, start, count, info);
    }

    // With a snapshot the originals were never touched, so only modulation done in place has to be
    // undone.
    if (!copied && chain)
        undoModulation(module, chain);
    // This must run on every path: copy lives on this stack frame, and the slot would otherwise
    // keep a dangling pointer.
    slot->paramValues = own;
}

// Lets each link to the module modify values_ and returns the processor from which undoModulation
// has to start, or null when no link reported a change. A null info falls back to the circuit's
// own processInfo.
KT_ParameterProcessor* KT_CircuitObject::applyModulation(int start, int count, KT_AudioObject* module, void* values_,
                                                         int voice, KT_ProcessInfo* info)
{
    if (!module->isUsed() || (module->flags & kKindHoldsSubModules))
        return nullptr;
    if (!info)
        info = processInfo;
    // An empty sub-block reads position 0, since the formula would give -1 for start 0.
    const int position = count == 0 ? 0 : 4 * (start + count) - 1;
    bool any = false;
    KT_ProcessorSlot* link = module->getFirstLink();
    // The visit limit ends the walk even if the links form a loop. The walk does not stop at the
    // first success, because several links may add to the same module.
    for (int visited = 0; link && visited < KT_ParameterProcessor::kMaxLinks; ++visited, link = link->nextLink) {
        if (link->owner->modulateLink(link, voice, position, info, values_, 0))
            any = true;
    }
    if (!any)
        return nullptr;
    KT_ProcessorSlot* last = module->getLastLink();
    return last ? last->owner : nullptr;
}

void KT_CircuitObject::undoModulation(KT_AudioObject* module, KT_ParameterProcessor* processor)
{
    if (!module->isUsed() || (module->flags & kKindHoldsSubModules))
        return;
    // Walks backwards from the owner of the last link, so the processors restore in the reverse of
    // their chain order.
    for (; processor; processor = processor->previousProcessor)
        processor->restoreValues(module);
}

// Mixes the module's output with its unprocessed input. The fade position is the share of the dry
// signal: 0 is module output alone, 1 is full bypass. It is kept in the slot, so one fade can span
// many sub-blocks.
void KT_CircuitObject::bypassCrossfade(int start, int count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
{
    KT_AudioObject* module = slot->module;
    int n = 16 * count;
    if (n < 1)
        n = 1;
    const bool towardBypass = slot->fadeTowardBypass;
    float p0 = slot->fadePosition;
    if (!(p0 > 0.0f && p0 < 1.0f)) {
        // A switch older than this sub-block takes effect at once.
        if (slot->switchTime < static_cast<uint64_t>(info->renderedBlocks))
            p0 = towardBypass ? 1.0f : 0.0f;
    }
    // Coming back from full bypass, the module starts from a fresh state. The test reads the
    // slot's position rather than p0, which the jump above may already have set to 0.
    if (slot->fadePosition >= 1.0f && !towardBypass)
        module->init();

    const int channels = module->getNumChannels();
    float* block = info->circuitInputBlock;
    float* dry = info->channelBlock;
    const int offset = 16 * start;
    // The input has to be saved before processing, because the module may write its output over
    // the same channels of the block.
    for (int c = 0; c < channels; ++c)
        std::memcpy(dry + 64 * c + offset, block + 64 * (slot->inputChannel + c) + offset,
                    sizeof(float) * static_cast<size_t>(n));

    if (slot->processFunction) {
        int s = start;
        int cnt = count;
        slot->processFunction(&s, &cnt, slot, info);
    }

    // The fade length is cut to whole samples, and a length of 0 counts as one sample, which
    // avoids a division by zero.
    const double length = static_cast<double>(static_cast<int>(info->sampleRate * slot->fadeTime));
    const float step = static_cast<float>((towardBypass ? 1.0 : -1.0) / (length > 0.0 ? length : 1.0));
    const float end = p0 + static_cast<float>(n) * step;
    const bool running = towardBypass ? p0 < 1.0f : p0 > 0.0f;

    int mixed = 0; // samples mixed; the rest are dry (toward bypass) or kept (toward the output)
    if (running) {
        // Stops mixing where the fade reaches its end inside the sub-block. For a 128-sample fade
        // toward bypass at p0 = 0.9375 with n = 16, step is 0.0078125 and end is 1.0625, so 8
        // samples are mixed and the other 8 are plain dry signal.
        if (towardBypass && end > 1.0f)
            mixed = static_cast<int>(std::floor((1.0f - p0) / step));
        else if (!towardBypass && end < 0.0f)
            mixed = static_cast<int>(std::floor(p0 / -step));
        else
            mixed = n;
        if (mixed > n)
            mixed = n;
    }
    for (int c = 0; c < channels; ++c) {
        float* out = block + 64 * (slot->outputChannel + c) + offset;
        const float* in = dry + 64 * c + offset;
        for (int k = 0; k < mixed; ++k) {
            const double p = static_cast<double>(p0) + k * static_cast<double>(step);
            out[k] = static_cast<float>((1.0 - p) * out[k] + p * in[k]);
        }
        if (towardBypass)
            std::memcpy(out + mixed, in + mixed, sizeof(float) * static_cast<size_t>(n - mixed));
    }

    // The clamped position is where the next sub-block continues; reaching either end also clears
    // fading, so runModule returns to the plain path.
    slot->fadePosition = end < 0.0f ? 0.0f : (end > 1.0f ? 1.0f : end);
    if (end <= 0.0f || end >= 1.0f)
        slot->fading = false;
}

namespace {

constexpr uint32_t kExponentBits = 0x7f800000u;

inline float keepFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // An exponent of zero means zero or a denormal, and all ones means infinity or NaN. Testing
    // bits instead of comparing floats keeps the check working under fast-math settings.
    const uint32_t exponent = bits & kExponentBits;
    return (exponent == 0 || exponent == kExponentBits) ? 0.0f : value;
}

} // namespace

void flushNonFinite(float* buffer, const int* count)
{
    for (int i = 0; i < *count; ++i)
        buffer[i] = keepFinite(buffer[i]);
}

void flushNonFiniteBlocks(float* buffer, int groups)
{
    // Here denormals are kept: only zero magnitudes and the all-ones exponent are cleared.
    for (int i = 0; i < 4 * groups; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &buffer[i], sizeof bits);
        const uint32_t magnitude = bits & 0x7fffffffu;
        // With the sign removed, the bare exponent mask is the pattern of infinity and NaNs lie
        // above it, so one comparison catches both. A negative zero is rewritten as positive zero.
        if (magnitude == 0 || magnitude >= kExponentBits)
            buffer[i] = 0.0f;
    }
}
