/*
 * Turns the parameter ids in a processor's values block into links on the target modules, and
 * applies those links around each target's render. updateModulation compares the ids with the
 * slots, lets setSlotSource resolve changed ones, and chains every slot that has a target behind
 * the target's previous link. modulateLink then walks from link to link, and performSlot adds the
 * amount to the target value. savedValue and writtenAt carry the undo from performSlot to
 * restoreValues, so a slot's value has to be restored before that slot is performed again.
 */
#include "KT_ParameterProcessor.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The slot gives back its use of the target module and forgets target and parameter.
void releaseSlot(KT_ProcessorSlot& slot)
{
    // setSlotSource takes one use for each target it stores, and this gives back exactly that one.
    // Clearing the pointer makes a second release a no-op, so releaseTargets followed by the
    // destructor does not count twice.
    if (slot.targetModule)
        slot.targetModule->changeUseCount(false);
    slot.targetModule = nullptr;
    slot.parameter = nullptr;
}

} // namespace

KT_ParameterProcessor::KT_ParameterProcessor(KT_AudioMan* owner_, const char* name, KT_ParameterProcessor* previous)
    : KT_AudioObject(owner_, name)
    , previousProcessor(previous)
{
    // The id starts at -1, so even a 0 in the values block counts as a change at the first
    // refresh.
    for (int i = 0; i < kMaxSlots; ++i)
        slots[i] = { this, i, nullptr, -1, nullptr, nullptr, nullptr };
    // When previous already has a successor, only this side of the link is set, and init looks for
    // the end of the chain.
    if (previous && !previous->nextProcessor)
        previous->nextProcessor = this;
}

KT_ParameterProcessor::~KT_ParameterProcessor()
{
    releaseTargets();
    // Each neighbour is patched only if it really points here, since a processor that has not been
    // through init may name a predecessor that links to another one.
    if (previousProcessor && previousProcessor->nextProcessor == this)
        previousProcessor->nextProcessor = nextProcessor;
    if (nextProcessor && nextProcessor->previousProcessor == this)
        nextProcessor->previousProcessor = previousProcessor;
}

void KT_ParameterProcessor::releaseTargets()
{
    for (KT_ProcessorSlot& slot : slots)
        releaseSlot(slot);
}

int KT_ParameterProcessor::getParamStructSize()
{
    return 1;
}

int KT_ParameterProcessor::getParamValuesSize()
{
    return kValuesBytes;
}

KT_ProcessFunction KT_ParameterProcessor::getProcessFunction(KT_ProcessInfo*)
{
    return nullptr;
}

void KT_ParameterProcessor::init()
{
    // Example: A is followed by B, and C was built with A as predecessor. The walk passes A and B
    // without finding C, so C goes behind B and init returns without announcing. If the chain
    // already leads to this processor, the walk only corrects previousProcessor and goes on to the
    // announcement.
    if (!nextProcessor && previousProcessor) {
        KT_ParameterProcessor* last = previousProcessor;
        bool found = false;
        for (KT_ParameterProcessor* p = previousProcessor; p; p = p->nextProcessor) {
            if (p->nextProcessor == this) {
                previousProcessor = p;
                found = true;
                break;
            }
            last = p;
        }
        if (!found) {
            previousProcessor = last;
            last->nextProcessor = this;
            return;
        }
    }
    if (!announced) {
        announced = true;
        sendMessage(0, kMessageProcessorsAnnounced, 0, nullptr);
    }
}

void KT_ParameterProcessor::updateModulation(KT_ProcessInfo* info)
{
    const int32_t* words = reinterpret_cast<const int32_t*>(paramValues);
    const int count = getNumSlots();
    for (int i = 0; i < count && i < kMaxSlots; ++i) {
        KT_ProcessorSlot& slot = slots[i];
        if (words && words[kSlotIdWord + i] != slot.parameterId)
            setSlotSource(owner, words[kSlotIdWord + i], i);
        if (!slot.targetModule)
            continue;
        const uint64_t generation_ = info ? static_cast<uint64_t>(info->renderedBlocks) : 0;
        KT_ProcessorSlot* previous = slot.targetModule->registerLink(&slot, generation_);
        // A second rebuild within the same 16-sample block would link the slot again and close the list
        // into a loop (modulating the target repeatedly): keep the links as they are.
        bool linkedAlready = false;
        for (KT_ProcessorSlot* l = previous; l && !linkedAlready; l = l->previousLink)
            linkedAlready = l == &slot;
        if (linkedAlready) {
            slot.targetModule->registerLink(previous, generation_); // the list's last link stays
            continue;
        }
        // The slot is now the end of the target's list. A successor left from an earlier rebuild
        // would send modulateLink's walk into links that no longer belong to it.
        slot.nextLink = nullptr;
        slot.previousLink = previous;
        if (previous)
            previous->nextLink = &slot;
    }
}

bool KT_ParameterProcessor::setSlotSource(KT_AudioMan* engine, int parameterId, int index)
{
    if (index < 0 || index >= kMaxSlots)
        return false;
    KT_ProcessorSlot& slot = slots[index];
    releaseSlot(slot);
    // The id is stored even when it gets no target. updateModulation then sees no difference at
    // the next rebuild, so a wrong id is looked up and logged once and not at every refresh.
    slot.parameterId = parameterId;
    if (parameterId <= 0 || !engine)
        return false;
    const KT_parameter* p = engine->getParamInfo(parameterId);
    const bool accepted = p
        && ((p->kind() == KT_parameter::kKindContinuous && (p->flags & KT_parameter::kMidiLearnable))
            || ((p->flags & KT_parameter::kAutomatable) && (p->flags2 & KT_parameter::kHostModulatable)));
    KT_AudioObject* module = accepted ? engine->getModule(p->moduleIndex) : nullptr;
    if (!module) {
        // The three numbers tell why: no such parameter, not continuous, not MIDI-learnable. An
        // unknown id prints 1 0 0; a continuous parameter without the learn flag prints 0 0 1.
        debugPrint(KT_LogLevel::warning, "ALERT! - Wrong parameter for KT_ParameterProcessor %d %d %d", p ? 0 : 1,
                   p && p->kind() != KT_parameter::kKindContinuous ? 1 : 0,
                   p && !(p->flags & KT_parameter::kMidiLearnable) ? 1 : 0);
        return false;
    }
    slot.parameter = p;
    slot.targetModule = module;
    module->changeUseCount(true);
    return true;
}

bool KT_ParameterProcessor::performSlot(KT_AudioObject* module, int voice, int index, int position,
                                        KT_ProcessInfo* info, void* values_, void* ownValues)
{
    // Cleared before the early returns, so a slot that writes nothing leaves nothing for
    // restoreValues to put back.
    writtenAt[index] = nullptr;
    const KT_ProcessorSlot& slot = slots[index];
    const KT_parameter* p = slot.parameter;
    if (!p || !values_)
        return true;
    // A module flagged as modulating to its parent is measured against the parent's values block,
    // so the offset below is relative to that block.
    KT_AudioObject* holder = module;
    if ((module->flags & kKindModulationToParent) && module->getParentModule())
        holder = module->getParentModule();
    const uint8_t* start = static_cast<const uint8_t*>(holder->getParameterValues());
    const int size = holder->getParamValuesSize();
    const uint8_t* storage = static_cast<const uint8_t*>(module->getParameterPointer(p->indexInModule));
    // The position of the parameter's storage in the live block is reused in values_, which may be
    // a copy: storage 24 bytes behind start means values_ + 24. In a block of 128 bytes, 124 is
    // the last offset that still has room for a float.
    const long offset = storage && start ? static_cast<long>(storage - start) : -1;
    if (offset < 0 || offset + static_cast<long>(sizeof(float)) > size) {
        debugPrint("Param %d Module %s - %s is outside param data struct", p->indexInModule, module->fullName,
                   p->longName);
        debugPrint("paramSize %d, offsetInParamdata %d", size, static_cast<int>(offset));
        return true;
    }
    float* target = reinterpret_cast<float*>(static_cast<uint8_t*>(values_) + offset);
    float v = *target;
    const bool clamp = module->clampModulation();
    const float m = getModulation(module, voice, index, position, info, &v, ownValues);
    writtenAt[index] = target;
    // Saved after getModulation, which received v by address: if it changes v, the changed value
    // is both the base of the sum and what restoreValues writes back.
    savedValue[index] = v;
    float r = v + m;
    // Checked before the clamp, which would turn a NaN into the maximum: the live values (and the
    // snapshot) keep the last good value.
    if (std::isnan(r)) {
        debugPrint("isnan %s KT_ModMatrix::performSlot %s %s %d %d %f -> %f", fullName, module->fullName, p->longName,
                   index, position, savedValue[index], r);
        r = savedValue[index];
    } else if (clamp) {
        r = std::min(p->max, r);
        if (p->min > r)
            r = p->min;
    }
    *target = r;
    return true;
}

bool KT_ParameterProcessor::modulateLink(KT_ProcessorSlot* link, int voice, int position, KT_ProcessInfo* info,
                                         void* values_, int depth)
{
    alignas(16) uint8_t local[kValuesBytes] {};
    if (paramValues)
        std::memcpy(local, paramValues, kValuesBytes);
    // Incoming links change only the local copy, which performSlot then hands to getModulation as
    // the processor's own values. The depth test ends the recursion when processors target each
    // other: calls at depth 0 to 3 follow their incoming links, one at depth 4 does not.
    if (depth <= kMaxDepth && isUsed()) {
        KT_ProcessorSlot* incoming = getFirstLink();
        for (int visited = 0; incoming && visited < kMaxLinks; ++visited, incoming = incoming->nextLink)
            incoming->owner->modulateLink(incoming, voice, position, info, local, depth + 1);
    }
    return performSlot(link->targetModule, voice, link->slotIndex, position, info, values_, local);
}

void KT_ParameterProcessor::restoreValues(KT_AudioObject* module)
{
    // Runs backwards for slots that share a target. If slot 0 saved 0.5 and wrote 0.7, and slot 1
    // then saved 0.7 and wrote 0.9, undoing slot 1 first gives 0.7 and slot 0 then brings back
    // 0.5.
    for (int i = kMaxSlots - 1; i >= 0; --i) {
        if (writtenAt[i] && slots[i].targetModule == module) {
            *writtenAt[i] = savedValue[i];
            writtenAt[i] = nullptr;
        }
    }
}
